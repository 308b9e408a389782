// Build-time tool: decodes XPM pictures with Qt's own reader into a C++ source of pixel data,
// which the program registers at start and shows without parsing anything.
//
//   bakepictures OUT.cpp NAME=FILE.xpm...
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <cstdio>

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
        const QImage image(file, "XPM");
        if (image.isNull()) {
            std::fprintf(stderr, "bakepictures: cannot read %s as XPM\n", qPrintable(file));
            return 1;
        }
        const int n = i - 2;
        out << "const unsigned int kColors" << n << "[] = {";
        const QList<QRgb> colors = image.colorTable();
        for (qsizetype c = 0; c < colors.size(); ++c)
            out << (c % 6 ? " " : "\n    ") << QStringLiteral("0x%1u,").arg(colors[c], 8, 16, QChar(u'0'));
        if (colors.isEmpty())
            out << " 0u";
        out << "\n};\nalignas(4) const unsigned char kBits" << n << "[] = {";
        const qsizetype size = image.sizeInBytes();
        for (qsizetype b = 0; b < size; ++b)
            out << (b % 16 ? " " : "\n    ") << int(image.constBits()[b]) << ',';
        out << "\n};\n";
        entries << QStringLiteral("    { \"%1\", %2, %3, %4, %5, kColors%6, %7, kBits%6 },\n")
                       .arg(name).arg(image.width()).arg(image.height()).arg(image.bytesPerLine())
                       .arg(int(image.format())).arg(n).arg(colors.size());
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
