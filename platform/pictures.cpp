// Pictures: made from the built-in pixel data without parsing anything, once a run each.
#include "pictures.h"

#include <QHash>
#include <QImage>
#include <QList>

namespace {
QHash<QString, const PictureData *> &registered()
{
    static QHash<QString, const PictureData *> pictures;
    return pictures;
}

QPixmap fromData(const PictureData &d)
{
    // The image reads the compiled-in rows where they are; the pixmap takes its own copy.
    QImage image(d.bits, d.width, d.height, d.bytesPerLine, QImage::Format(d.format));
    if (d.colorCount > 0)
        image.setColorTable(QList<QRgb>(d.colors, d.colors + d.colorCount));
    return QPixmap::fromImage(image);
}
}

void registerPictures(std::span<const PictureData> pictures)
{
    for (const PictureData &d : pictures)
        registered().insert(QLatin1String(d.name), &d);
}

QPixmap picture(const QString &name)
{
    static QHash<QString, QPixmap> made;
    auto found = made.constFind(name);
    if (found == made.constEnd()) {
        const PictureData *d = registered().value(name);
        found = made.insert(name, d ? fromData(*d) : QPixmap(name));
    }
    return *found;
}

QIcon pictureIcon(const QString &name)
{
    static QHash<QString, QIcon> made;
    auto found = made.constFind(name);
    if (found == made.constEnd())
        found = made.insert(name, QIcon(picture(name)));
    return *found;
}
