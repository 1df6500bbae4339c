#pragma once
// Between TBitmap and QImage: a view that paints from the bitmap's own
// memory where Qt has a matching format, and a copy back for pastes.

#include <QImage>

#include "pictures/Bitmap.h"

namespace koyomaru {

// Shares the bitmap's pixels for 1, 8, 24 and 32 bits per pixel (the
// bitmap must outlive the image and keep its size); converts the others.
QImage ImageView(const TBitmap& bitmap);
// A 24-bit bitmap, or an 8-bit one with its palette for an indexed image.
TBitmap BitmapFromImage(const QImage& image);

}  // namespace koyomaru
