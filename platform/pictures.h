// Pictures compiled in as pixel data, decoded from their XPM files when the program was built.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <span>

// One picture as Qt's XPM reader decoded it: the image's format, its rows and its colour table.
struct PictureData {
    const char *name;                   // what the windows ask for, ":/icon.xpm"
    int width, height, bytesPerLine;
    int format;                         // a QImage::Format
    const unsigned int *colors;         // the colour table of an indexed image, as QRgb
    int colorCount;
    const unsigned char *bits;
};

// Done by the built-in picture data when the program starts.
void registerPictures(std::span<const PictureData> pictures);

// The picture by name, made the first time it is asked for and shared after that. A name that
// is not compiled in is read as a file or resource; a null pixmap when there is none.
QPixmap picture(const QString &name);
QIcon pictureIcon(const QString &name);
