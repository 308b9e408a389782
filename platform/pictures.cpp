// Pictures: made from the built-in pixel data without parsing anything, once a run each.
#include "pictures.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QList>

namespace {
QHash<QString, const PictureData *> &registered()
{
    static QHash<QString, const PictureData *> pictures;
    return pictures;
}

// Pixmaps live no longer than the application object: they go when it does.
struct Made {
    QHash<QString, QPixmap> pixmaps;
    QHash<QString, QIcon> icons;
};

Made &made()
{
    static Made made;
    static const bool cleared = [] {
        qAddPostRoutine([] { made = {}; });
        return true;
    }();
    Q_UNUSED(cleared);
    return made;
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
    auto found = made().pixmaps.constFind(name);
    if (found == made().pixmaps.constEnd()) {
        const PictureData *d = registered().value(name);
        found = made().pixmaps.insert(name, d ? fromData(*d) : QPixmap(name));
    }
    return *found;
}

QIcon pictureIcon(const QString &name)
{
    auto found = made().icons.constFind(name);
    if (found == made().icons.constEnd())
        found = made().icons.insert(name, QIcon(picture(name)));
    return *found;
}
