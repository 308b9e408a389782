// Twips to pixels: the one conversion between the forms' layouts and the screen.
#pragma once

// Layouts are in twips, 1440 to the inch, so 15 to a pixel at 96 dpi.
// Qt places widgets in device-independent pixels and scales them on high-DPI screens itself.
constexpr int twipsToPixels(int twips) { return (twips + 7) / 15; }   // to the nearest pixel

static_assert(twipsToPixels(3450) == 230 && twipsToPixels(4920) == 328);
static_assert(twipsToPixels(1455) == 97 && twipsToPixels(300) == 20);
