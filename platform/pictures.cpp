// Pictures: made from the built-in pixel data without parsing anything, once a run each.
#include "pictures.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPalette>

namespace {
// Pixmaps live no longer than the application object: they go when it does.
struct Made {
    QHash<const PictureData *, QPixmap> pixmaps;
    QHash<const PictureData *, QIcon> icons;
    QHash<std::pair<qint64, int>, QPixmap> sharp;   // by picture and width in device pixels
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

QPixmap picture(const PictureData &data)
{
    auto found = made().pixmaps.constFind(&data);
    if (found == made().pixmaps.constEnd())
        found = made().pixmaps.insert(&data, fromData(data));
    return *found;
}

QIcon pictureIcon(const PictureData &data)
{
    auto found = made().icons.constFind(&data);
    if (found == made().icons.constEnd())
        found = made().icons.insert(&data, QIcon(picture(data)));
    return *found;
}

QPixmap sharpPicture(const QPixmap &picture, qreal devicePixelRatio)
{
    if (picture.isNull() || devicePixelRatio == picture.devicePixelRatio())
        return picture;
    const QSize size = (picture.deviceIndependentSize() * devicePixelRatio).toSize();
    const std::pair key(picture.cacheKey(), size.width());
    auto found = made().sharp.constFind(key);
    if (found == made().sharp.constEnd()) {
        // Each device pixel takes the picture's pixel under its centre.
        const QImage from = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage to(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y) {
            const int fromY = (2 * y + 1) * from.height() / (2 * size.height());
            const auto *in = reinterpret_cast<const QRgb *>(from.constScanLine(fromY));
            auto *out = reinterpret_cast<QRgb *>(to.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                out[x] = in[(2 * x + 1) * from.width() / (2 * size.width())];
        }
        to.setDevicePixelRatio(devicePixelRatio);
        found = made().sharp.insert(key, QPixmap::fromImage(to));
    }
    return *found;
}

QColor pictureGround(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    if (window.lightness() >= palette.color(QPalette::WindowText).lightness())
        return window;
    return QColor(0xef, 0xef, 0xef);        // the window colour of Qt's built-in light palette
}
