// Pictures compiled in as pixel data, decoded from their XPM files when the program was built.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPalette;

// One picture as Qt's XPM reader decoded it, in the format a pixmap keeps: its rows of pixels.
// The build makes one constant of these for each picture file, named after it.
struct PictureData {
    const char *file;                   // the file it was decoded from, "icon.xpm"
    int width, height;
    int format;                         // QImage::Format_ARGB32_Premultiplied or Format_RGB32
    const unsigned int *pixels;         // width * height of them, as QRgb, row after row
};

// The picture, made the first time it is asked for and shared after that.
QPixmap picture(const PictureData &data);
QIcon pictureIcon(const PictureData &data);

// The picture as a screen of `devicePixelRatio` device pixels to a pixel shows it: each of its
// pixels a sharp block of whole device pixels in its own colour, never a blend of neighbours.
// At a ratio between whole numbers the blocks are of the two nearest sizes. The picture itself
// at its own ratio; each other size is made once.
QPixmap sharpPicture(const QPixmap &picture, qreal devicePixelRatio);

// The colour the pictures are shown on. They were drawn for a light face colour, on which their
// black and dark blue show: the palette's own window colour where that is light, and Qt's own
// light face colour where the window is darker than its text, as in a dark theme.
QColor pictureGround(const QPalette &palette);
