#pragma once
// A canvas over a TBitmap that draws text with Qt's font engine.

#include <QFont>
#include <QFontMetrics>
#include <optional>
#include <string>

#include "engine/Canvas.h"
#include "pictures/Bitmap.h"
#include "pictures/Graphic.h"

namespace koyomaru {

// The font family that draws a face named in a settings file: the Windows
// Japanese faces map to their metric twins, an uninstalled face to IPAPGothic.
QString FontFamilyFor(const std::string& faceName);
// Whether two family names draw with the same face.  fontconfig names a
// face in the locale's language ("IPA Pゴシック" under Japanese, "IPAPGothic"
// otherwise) and Qt lists only that name, so names are compared through the
// face Qt resolves each to.
bool SameFace(const QString& a, const QString& b);
// Points to pixels at 96 dots per inch, rounded as MulDiv rounds.
int PointsToPixels(int points);
// The Qt font for a font description (colour aside).
QFont MakeQFont(const TFont& font);

class TBitmapCanvas : public Canvas {
 public:
  // The bitmap must outlive the canvas.  Text drawn on 1, 4 and 8-bit
  // pictures is not antialiased and takes the nearest palette entry.
  explicit TBitmapCanvas(TBitmap& bitmap);

  void SetFont(const TFont& font) override;
  const TFont& Font() const override { return font_; }
  void SetFontSize(int points) override;
  void SetFontColor(TColor color) override { font_.Color = color; }
  void SetFontStyle(int style) override;
  void SetBrushStyle(TBrushStyle style) override { brushStyle_ = style; }
  void SetBrushColor(TColor color) override { brushColor_ = color; }
  int TextWidth(std::string_view text) override;
  int TextHeight(std::string_view text) override;
  void TextOut(int x, int y, std::string_view text) override;
  void FillRoundRect(const TBox& box, int radius, TColor color, int alpha) override;

  // Fills the rectangle with the brush colour, clipped to the picture.
  void FillRect(const TRect& r);
  // Copies `source` with its top-left corner at (x, y), clipped.
  void Draw(int x, int y, const TBitmap& source);

 private:
  const QFontMetrics& Metrics();
  // A measure of qfont_ in the pixels of the font as drawn.
  long long Scaled(int measure) const;
  // A colour with its nearest palette entry, looked up once per drawing.
  struct Ink {
    TColor color;
    std::uint8_t index;
  };
  Ink InkFor(TColor color) const;
  void WritePixel(int x, int y, const Ink& ink, int coverage);
  void FillClipped(long long left, long long top, long long right, long long bottom);

  TBitmap& bitmap_;
  TFont font_;
  TBrushStyle brushStyle_ = TBrushStyle::bsSolid;
  TColor brushColor_ = clWhite;
  std::optional<QFont> qfont_;
  std::optional<QFontMetrics> metrics_;
  double scale_ = 1;  // drawn size over the size of qfont_
};

}  // namespace koyomaru
