#pragma once
// The drawing surface the calendar engine writes text on.  The engine knows
// nothing else about it, so its layout can be tested with fixed metrics.

#include <string_view>

#include "engine/Types.h"

namespace koyomaru {

enum class TBrushStyle { bsSolid, bsClear };

// A box in canvas pixels, right and bottom exclusive.
struct TBox {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TBox&) const = default;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Takes over face, size, colour, style and pitch; the character set is
  // always reset to the default one so that Japanese and Latin text render.
  virtual void SetFont(const TFont& font) = 0;
  virtual const TFont& Font() const = 0;
  virtual void SetFontSize(int points) = 0;
  virtual void SetFontColor(TColor color) = 0;
  virtual void SetFontStyle(int style) = 0;

  virtual void SetBrushStyle(TBrushStyle style) = 0;
  virtual void SetBrushColor(TColor color) = 0;

  // Width and full line height (ascent plus descent) in pixels of a UTF-8
  // text in the current font.
  virtual int TextWidth(std::string_view text) = 0;
  virtual int TextHeight(std::string_view text) = 0;
  // Draws with the top-left corner at (x, y); an empty text draws nothing.
  virtual void TextOut(int x, int y, std::string_view text) = 0;
  // Lays `color` over the box with its corners rounded to `radius` pixels,
  // at an opacity of `alpha` (0 leaves the box as it was, 255 covers it).
  // Fonts and brush stay as they are.
  virtual void FillRoundRect(const TBox& box, int radius, TColor color, int alpha) = 0;
};

// Passes every call on to another canvas; a canvas that watches or lists
// what is drawn overrides only those calls.
class TForwardingCanvas : public Canvas {
 public:
  explicit TForwardingCanvas(Canvas& inner) : inner_(inner) {}
  void SetFont(const TFont& font) override { inner_.SetFont(font); }
  const TFont& Font() const override { return inner_.Font(); }
  void SetFontSize(int points) override { inner_.SetFontSize(points); }
  void SetFontColor(TColor color) override { inner_.SetFontColor(color); }
  void SetFontStyle(int style) override { inner_.SetFontStyle(style); }
  void SetBrushStyle(TBrushStyle style) override { inner_.SetBrushStyle(style); }
  void SetBrushColor(TColor color) override { inner_.SetBrushColor(color); }
  int TextWidth(std::string_view text) override { return inner_.TextWidth(text); }
  int TextHeight(std::string_view text) override { return inner_.TextHeight(text); }
  void TextOut(int x, int y, std::string_view text) override { inner_.TextOut(x, y, text); }
  void FillRoundRect(const TBox& box, int radius, TColor color, int alpha) override {
    inner_.FillRoundRect(box, radius, color, alpha);
  }

 protected:
  Canvas& Inner() { return inner_; }

 private:
  Canvas& inner_;
};

}  // namespace koyomaru
