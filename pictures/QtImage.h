#pragma once
// The bridge between TBitmap and QImage, for the preview, the clipboard
// and the tests.
//
// TBitmap's pixel layouts and the QImage formats that show them unchanged:
//   1 bpp   Format_Mono with the palette as colour table
//   4 bpp   none: shown through a converted Format_Indexed8 copy
//   8 bpp   Format_Indexed8 with the palette as colour table
//   15 bpp  Format_RGB555
//   16 bpp  Format_RGB16
//   24 bpp  Format_BGR888 (blue, green, red in memory)
//   32 bpp  Format_RGB32: the fourth byte is kept in the bitmap as it came
//           but not shown; the picture always shows opaque.  Readers fill
//           it inconsistently (zero in most BMP files), so showing it as
//           alpha would hide whole pictures.
// Colour tables are padded with black to all the indices the depth can
// hold, as palette indices past the end draw black.

#include <QImage>

#include "pictures/Bitmap.h"

namespace koyomaru {

// A QImage over the bitmap's own rows where a format above allows, else a
// converted copy; a null image for an empty bitmap.
//
// The view shares the bitmap's memory, so it is valid only while the
// bitmap lives and is not resized, reloaded, cleared or moved from; drop
// it (or take a copy()) before any of these.  It is read-only: Qt copies
// the pixels before the first write through it, and the bitmap never sees
// that write.  Use ToQImage for an image that outlives the bitmap.
QImage BitmapView(const TBitmap& bitmap);

// The same picture as a QImage that owns its pixels.
QImage ToQImage(const TBitmap& bitmap);

// Any QImage as a bitmap: indexed images with their colour table become
// 8 bits with a palette, mono ones 1 bit, RGB555 and RGB16 stay 15 and 16
// bits, RGB32 keeps its fourth byte in 32 bits, other images with an alpha
// channel become 32 bits with straight alpha in the fourth byte, and
// everything else 24 bits.  A null image gives the empty bitmap.
TBitmap FromQImage(const QImage& image);

}  // namespace koyomaru
