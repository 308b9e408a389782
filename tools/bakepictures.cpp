// Build-time tool: decodes XPM pictures with Qt's own reader into pixel data in the format a
// pixmap keeps, compiled in and shown without parsing or converting anything, and a header that
// names each picture once, after its file: resources/exit.xpm is `pictures::exit`.
//
//   bakepictures OUT.h OUT.cpp FILE.xpm...
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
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

bool write(const char *path, const QString &text)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "bakepictures: cannot write %s\n", path);
        return false;
    }
    return true;
}
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bakepictures OUT.h OUT.cpp FILE.xpm...\n");
        return 2;
    }
    const QString made = QStringLiteral("// Made by bakepictures from the XPM files in resources/; do not edit.\n");
    QString header, source;
    QTextStream h(&header), out(&source);
    h << made << "// The compiled-in pictures, each named after its file.\n"
                 "#pragma once\n\n#include \"pictures.h\"\n\nnamespace pictures {\n";
    out << made << "#include \"" << QFileInfo(QString::fromLocal8Bit(argv[1])).fileName() << "\"\n\nnamespace {\n";
    QStringList names, entries;
    const QRegularExpression identifier(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    for (int i = 3; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(path);
        const QString name = info.completeBaseName();
        if (info.suffix() != QLatin1String("xpm") || !identifier.match(name).hasMatch()) {
            std::fprintf(stderr, "bakepictures: %s: a picture's file is NAME.xpm, NAME in a-z, 0-9 and _\n",
                         qPrintable(path));
            return 2;
        }
        if (names.contains(name)) {
            std::fprintf(stderr, "bakepictures: %s is given twice\n", qPrintable(path));
            return 2;
        }
        const QImage decoded(path, "XPM");
        if (decoded.isNull()) {
            std::fprintf(stderr, "bakepictures: cannot read %s as XPM\n", qPrintable(path));
            return 1;
        }
        const QImage image = decoded.convertToFormat(pixmapFormat(decoded));
        // Pixels as 0xAARRGGBB words, row after row, whatever the byte order of the machine.
        out << "const unsigned int " << name << "Pixels[] = {";
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                out << (count++ % 6 ? " " : "\n    ") << QStringLiteral("0x%1u,").arg(row[x], 8, 16, QChar(u'0'));
        }
        out << "\n};\n";
        h << QStringLiteral("extern const PictureData %1;%2// %3, %4 x %5\n")
                 .arg(name, QString(qMax(1, 12 - int(name.size())), u' '), info.fileName())
                 .arg(image.width()).arg(image.height());
        entries << QStringLiteral("const PictureData %1 = { \"%2\", %3, %4, %5, %1Pixels };\n")
                       .arg(name, info.fileName()).arg(image.width()).arg(image.height()).arg(int(image.format()));
        names << name;
    }
    QStringList addresses;
    for (const QString &name : names)
        addresses << u'&' + name;
    h << "\n// Every one of them, in the order of their files' names.\n"
         "inline constexpr const PictureData *all[] = { " << addresses.join(QStringLiteral(", ")) << " };\n"
         "\n} // namespace pictures\n";
    out << "} // namespace\n\nnamespace pictures {\n" << entries.join(QString()) << "} // namespace pictures\n";
    h.flush();
    out.flush();
    return write(argv[1], header) && write(argv[2], source) ? 0 : 1;
}
