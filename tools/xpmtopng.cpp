// Build-time tool: writes the program icon, drawn as XPM, as the PNG that desktops show, at its
// own size or enlarged to another with every picture pixel kept a sharp block.
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace {

// Each pixel of the enlarged icon takes the colour of one picture pixel, with no smoothing: a
// 32-pixel icon drawn at 64 is 2x2 blocks, and at 48 blocks of 2 and 1 in turn, from the left
// and from the top.
QImage enlarged(const QImage &icon, int size)
{
    QImage out(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        const int sy = y * icon.height() / size;
        for (int x = 0; x < size; ++x) {
            const int sx = x * icon.width() / size;
            out.setPixel(x, y, icon.pixel(sx, sy));
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: xpmtopng ICON.xpm ICON.png [SIZE]\n");
        return 2;
    }
    // The transparent background stays transparent: None in the XPM becomes alpha 0.
    const QImage icon = QImage(QString::fromLocal8Bit(argv[1]), "XPM").convertToFormat(QImage::Format_ARGB32);
    if (icon.isNull()) {
        std::fprintf(stderr, "xpmtopng: cannot read %s as XPM\n", argv[1]);
        return 1;
    }
    int size = icon.width();
    if (argc == 4) {
        char *end = nullptr;
        const long asked = std::strtol(argv[3], &end, 10);
        if (*argv[3] == '\0' || *end != '\0' || asked < icon.width() || asked > 1024) {
            std::fprintf(stderr, "xpmtopng: SIZE must be a number of pixels from %d to 1024, not %s\n",
                         icon.width(), argv[3]);
            return 2;
        }
        size = int(asked);
    }
    if (icon.width() != icon.height()) {
        std::fprintf(stderr, "xpmtopng: %s is %dx%d, not square\n", argv[1], icon.width(), icon.height());
        return 1;
    }
    const QImage out = size == icon.width() ? icon : enlarged(icon, size);
    if (!out.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "xpmtopng: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
