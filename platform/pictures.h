// Pictures compiled in as pixel data, decoded from their XPM files when the program was built.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <span>

class QPalette;

// One picture as Qt's XPM reader decoded it, in the format a pixmap keeps: its rows of pixels.
struct PictureData {
    const char *name;                   // what the windows ask for, ":/icon.xpm"
    int width, height;
    int format;                         // QImage::Format_ARGB32_Premultiplied or Format_RGB32
    const unsigned int *pixels;         // width * height of them, as QRgb, row after row
};

// Done by the built-in picture data when the program starts.
void registerPictures(std::span<const PictureData> pictures);

// The compiled-in data of a picture; null for a name that is not compiled in.
const PictureData *compiledPicture(const QString &name);

// The picture by name, made the first time it is asked for and shared after that. A name that
// is not compiled in is read as a file or resource; a null pixmap when there is none.
QPixmap picture(const QString &name);
QIcon pictureIcon(const QString &name);

// The picture as a screen of `devicePixelRatio` device pixels to a pixel shows it: each of its
// pixels a sharp block of whole device pixels in its own colour, never a blend of neighbours.
// At a ratio between whole numbers the blocks are of the two nearest sizes. The picture itself
// at its own ratio; each other size is made once.
QPixmap sharpPicture(const QPixmap &picture, qreal devicePixelRatio);

// The colour the pictures are shown on. They were drawn for a light face colour, on which their
// black and dark blue show: the palette's own window colour where that is light, and Qt's own
// light face colour where the window is darker than its text, as in a dark theme.
QColor pictureGround(const QPalette &palette);
