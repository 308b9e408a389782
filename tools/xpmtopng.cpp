// Build-time tool: writes the program icon, drawn as XPM, as the PNG that desktops show.
#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xpmtopng ICON.xpm ICON.png\n");
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]), "XPM");
    if (icon.isNull()) {
        std::fprintf(stderr, "xpmtopng: cannot read %s as XPM\n", argv[1]);
        return 1;
    }
    // The transparent background stays transparent: None in the XPM becomes alpha 0.
    if (!icon.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "xpmtopng: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
