// Pictures: made from the built-in pixel data without parsing anything, once a run each.
#include "pictures.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>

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
    // The image reads the compiled-in rows where they are. They are in the pixmap's own
    // format, so the pixmap shares them rather than taking a converted copy.
    const QImage image(reinterpret_cast<const uchar *>(d.pixels), d.width, d.height,
                       d.width * int(sizeof *d.pixels), QImage::Format(d.format));
    return QPixmap::fromImage(image);
}
}

void registerPictures(std::span<const PictureData> pictures)
{
    for (const PictureData &d : pictures)
        registered().insert(QLatin1String(d.name), &d);
}

const PictureData *compiledPicture(const QString &name)
{
    return registered().value(name);
}

QPixmap picture(const QString &name)
{
    auto found = made().pixmaps.constFind(name);
    if (found == made().pixmaps.constEnd()) {
        const PictureData *d = compiledPicture(name);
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
