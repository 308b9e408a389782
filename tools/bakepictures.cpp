// Build-time tool: decodes XPM pictures with Qt's own reader into a C++ source of pixel data in
// the format a pixmap keeps, which the program registers at start and shows without parsing or
// converting anything.
//
//   bakepictures OUT.cpp NAME=FILE.xpm...
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <cstdio>

namespace {
// The format a pixmap keeps on a true-colour display: stored in it, the pixels need no
// conversion at run time, and the pixmap shows them where they are compiled in.
QImage::Format pixmapFormat(const QImage &image)
{
    if (image.hasAlphaChannel())
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) < 255)
                    return QImage::Format_ARGB32_Premultiplied;
    return QImage::Format_RGB32;
}
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bakepictures OUT.cpp NAME=FILE.xpm...\n");
        return 2;
    }
    QString text;
    QTextStream out(&text);
    out << "// Made by bakepictures from the XPM files in resources/; do not edit.\n"
           "#include \"pictures.h\"\n\nnamespace {\n";
    QStringList entries;
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const qsizetype eq = arg.indexOf(u'=');
        if (eq <= 0) {
            std::fprintf(stderr, "bakepictures: %s is not NAME=FILE\n", argv[i]);
            return 2;
        }
        const QString name = arg.left(eq), file = arg.mid(eq + 1);
        const QImage decoded(file, "XPM");
        if (decoded.isNull()) {
            std::fprintf(stderr, "bakepictures: cannot read %s as XPM\n", qPrintable(file));
            return 1;
        }
        const QImage image = decoded.convertToFormat(pixmapFormat(decoded));
        const int n = i - 2;
        // Pixels as 0xAARRGGBB words, row after row, whatever the byte order of the machine.
        out << "const unsigned int kPixels" << n << "[] = {";
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                out << (count++ % 6 ? " " : "\n    ") << QStringLiteral("0x%1u,").arg(row[x], 8, 16, QChar(u'0'));
        }
        out << "\n};\n";
        entries << QStringLiteral("    { \"%1\", %2, %3, %4, kPixels%5 },\n")
                       .arg(name).arg(image.width()).arg(image.height()).arg(int(image.format())).arg(n);
    }
    out << "\nconstexpr PictureData kPictures[] = {\n" << entries.join(QString())
        << "};\n\nconst struct Register {\n    Register() { registerPictures(kPictures); }\n} registerAtStart;\n"
           "}\n";
    out.flush();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "bakepictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
