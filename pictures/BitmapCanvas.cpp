#include "pictures/BitmapCanvas.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>

#include "engine/Messages.h"
#include "pictures/GuiApplication.h"
#include "pictures/PictureError.h"

namespace koyomaru {
namespace {

QString ToQString(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Blends one 8-bit channel: coverage 255 gives `src`, 0 keeps `dst`.
std::uint8_t Blend(std::uint8_t dst, std::uint8_t src, int coverage) {
  return static_cast<std::uint8_t>((src * coverage + dst * (255 - coverage) + 127) / 255);
}

}  // namespace

int PointsToPixels(int points) {
  // MulDiv(points, 96, 72): the exact quotient rounded half away from zero.
  long long n = static_cast<long long>(points) * 96;
  long long q = (std::llabs(n) + 36) / 72;
  return static_cast<int>(n < 0 ? -q : q);
}

namespace {

// The font database lists a face under its name in the locale's language
// and learns its other names only when Qt loads that family, which it does
// lazily: a name stored under another locale ("IPA明朝" read where
// "IPAMincho" is listed) would be found or not by what was asked before.
// At the first miss every family is loaded, so the answer is the same in
// every locale and every order.
bool IsInstalledFamily(const QString& family) {
  if (QFontDatabase::hasFamily(family)) return true;
  static std::once_flag everyFamilyLoaded;
  std::call_once(everyFamilyLoaded, [] {
    for (const QString& each : QFontDatabase::families()) QFontDatabase::styles(each);
  });
  return QFontDatabase::hasFamily(family);
}

}  // namespace

QString FontFamilyFor(const std::string& faceName) {
  static const std::map<std::string, QString> twins = {
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"}, {"MS UI Gothic", "IPAPGothic"},
      {"ＭＳ ゴシック", "IPAGothic"},    {"MS Gothic", "IPAGothic"},   {"ＭＳ Ｐ明朝", "IPAPMincho"},
      {"MS PMincho", "IPAPMincho"},      {"ＭＳ 明朝", "IPAMincho"},   {"MS Mincho", "IPAMincho"},
  };
  RequireGuiApplication();
  // Asking the font database costs a fontconfig query, and a calendar asks
  // for the same few faces over a hundred times; fonts installed while the
  // program runs are seen by the next run.
  static std::mutex mutex;
  static std::map<std::string, QString> known;
  const std::lock_guard lock(mutex);
  if (auto it = known.find(faceName); it != known.end()) return it->second;
  auto twin = twins.find(faceName);
  QString family = twin != twins.end() ? twin->second : ToQString(faceName);
  if (!IsInstalledFamily(family)) family = QStringLiteral("IPAPGothic");
  known.emplace(faceName, family);
  return family;
}

bool SameFace(const QString& a, const QString& b) {
  if (a == b) return true;
  RequireGuiApplication();
  return QFontInfo(QFont(a)).family() == QFontInfo(QFont(b)).family();
}

namespace {

// The font machinery measures and draws glyphs up to about 16000 pixels; a
// larger font is drawn at this size and scaled, so text of any size is
// measured and drawn as it should be.
constexpr int kLargestFontPixels = 4096;

int FontPixels(const TFont& font) { return std::max(1, PointsToPixels(font.Size)); }

}  // namespace

QFont MakeQFont(const TFont& font) {
  QFont q(FontFamilyFor(font.Name));
  q.setPixelSize(std::min(FontPixels(font), kLargestFontPixels));
  q.setBold(font.Style & fsBold);
  q.setItalic(font.Style & fsItalic);
  q.setUnderline(font.Style & fsUnderline);
  q.setStrikeOut(font.Style & fsStrikeOut);
  if (font.Pitch == 2) q.setFixedPitch(true);
  return q;
}

TBitmapCanvas::TBitmapCanvas(TBitmap& bitmap) : bitmap_(bitmap) { RequireGuiApplication(); }

void TBitmapCanvas::SetFont(const TFont& font) {
  font_ = font;
  font_.Charset = DEFAULT_CHARSET;
  metrics_.reset();
}

void TBitmapCanvas::SetFontSize(int points) {
  if (points == font_.Size) return;
  font_.Size = points;
  metrics_.reset();
}

void TBitmapCanvas::SetFontStyle(int style) {
  if (style == font_.Style) return;
  font_.Style = style;
  metrics_.reset();
}

const QFontMetrics& TBitmapCanvas::Metrics() {
  if (!metrics_) {
    // Measures never depend on the picture: the same font measures both ways.
    qfont_ = MakeQFont(font_);
    metrics_.emplace(*qfont_);
    scale_ = static_cast<double>(FontPixels(font_)) / qfont_->pixelSize();
  }
  return *metrics_;
}

long long TBitmapCanvas::Scaled(int measure) const { return std::llround(measure * scale_); }

int TBitmapCanvas::TextWidth(std::string_view text) {
  const int advance = Metrics().horizontalAdvance(ToQString(text));
  return static_cast<int>(std::min<long long>(Scaled(advance), std::numeric_limits<int>::max()));
}

int TBitmapCanvas::TextHeight(std::string_view) {
  const int height = Metrics().height();
  return static_cast<int>(std::min<long long>(Scaled(height), std::numeric_limits<int>::max()));
}

TBitmapCanvas::Ink TBitmapCanvas::InkFor(TColor color) const {
  return {color, bitmap_.BitsPerPixel() <= 8 ? NearestPaletteIndex(bitmap_.Palette(), color) : std::uint8_t{0}};
}

void TBitmapCanvas::WritePixel(int x, int y, const Ink& ink, int coverage) {
  if (x < 0 || y < 0 || x >= bitmap_.Width() || y >= bitmap_.Height() || coverage <= 0) return;
  std::uint8_t* row = bitmap_.ScanLine(y);
  const TColor color = ink.color;
  const std::uint8_t r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
  switch (bitmap_.BitsPerPixel()) {
    case 1:
    case 4:
    case 8: {
      if (coverage < 128) return;
      const std::uint8_t index = ink.index;
      if (bitmap_.BitsPerPixel() == 8) {
        row[x] = index;
      } else if (bitmap_.BitsPerPixel() == 4) {
        std::uint8_t& byte = row[x >> 1];
        byte = (x & 1) ? (byte & 0xF0) | index : static_cast<std::uint8_t>((byte & 0x0F) | (index << 4));
      } else {
        std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = index ? row[x >> 3] | bit : row[x >> 3] & ~bit;
      }
      return;
    }
    case 15:
    case 16: {
      TColor old = bitmap_.PixelColor(x, y);
      unsigned nr = Blend(RedOf(old), r, coverage), ng = Blend(GreenOf(old), g, coverage),
               nb = Blend(BlueOf(old), b, coverage);
      unsigned w = bitmap_.BitsPerPixel() == 15 ? ((nr >> 3) << 10) | ((ng >> 3) << 5) | (nb >> 3)
                                                : ((nr >> 3) << 11) | ((ng >> 2) << 5) | (nb >> 3);
      row[2 * x] = static_cast<std::uint8_t>(w);
      row[2 * x + 1] = static_cast<std::uint8_t>(w >> 8);
      return;
    }
    case 24:
    case 32: {
      std::uint8_t* p = row + x * (bitmap_.BitsPerPixel() / 8);
      p[0] = Blend(p[0], b, coverage);
      p[1] = Blend(p[1], g, coverage);
      p[2] = Blend(p[2], r, coverage);
      return;
    }
  }
}

void TBitmapCanvas::TextOut(int x, int y, std::string_view text) {
  if (text.empty()) return;
  const QFontMetrics& fm = Metrics();
  const QString s = ToQString(text);
  const long long width = Scaled(fm.horizontalAdvance(s));
  const long long height = Scaled(fm.height());
  // Positions come from settings files and may lie anywhere in int's
  // range, so every sum is taken in 64 bits before it is clipped.
  const long long left = x, top = y;
  if (brushStyle_ == TBrushStyle::bsSolid) FillClipped(left, top, left + width, top + height);
  // Room on both sides of the text for italic overhang and glyphs that
  // reach past their advance.
  const long long margin = height;
  // The mask covers only what lands on the picture, so text of any size
  // costs no more than the picture itself.
  const long long clipLeft = std::max(left - margin, 0LL);
  const long long clipRight = std::min<long long>(left + width + margin, bitmap_.Width());
  const long long clipTop = std::max(top, 0LL);
  const long long clipBottom = std::min<long long>(top + height, bitmap_.Height());
  if (bitmap_.Empty() || clipLeft >= clipRight || clipTop >= clipBottom) return;

  QImage mask(static_cast<int>(clipRight - clipLeft), static_cast<int>(clipBottom - clipTop), QImage::Format_Alpha8);
  if (mask.isNull()) throw EPictureError(Translate("Pictures", "文字を描画できません: メモリが足りません"));
  mask.fill(0);
  {
    QPainter painter;
    if (!painter.begin(&mask)) throw EPictureError(Translate("Pictures", "文字を描画できません"));
    QFont drawing = *qfont_;
    // Indexed pictures get hard edges: a blend would need colours the
    // palette lacks.
    if (bitmap_.BitsPerPixel() <= 8) drawing.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(drawing);
    painter.setPen(Qt::black);
    painter.translate(static_cast<double>(left - clipLeft), static_cast<double>(top - clipTop));
    painter.scale(scale_, scale_);
    painter.drawText(QPointF(0, fm.ascent()), s);
  }
  const Ink ink = InkFor(ResolveSystemColor(font_.Color));
  for (int my = 0; my < mask.height(); ++my) {
    const uchar* coverage = mask.constScanLine(my);
    const int py = static_cast<int>(clipTop + my);
    for (int mx = 0; mx < mask.width(); ++mx)
      if (coverage[mx]) WritePixel(static_cast<int>(clipLeft + mx), py, ink, coverage[mx]);
  }
}

void TBitmapCanvas::FillRoundRect(const TBox& box, int radius, TColor color, int alpha) {
  alpha = std::clamp(alpha, 0, 255);
  if (box.Empty() || alpha == 0) return;
  const Ink ink = InkFor(ResolveSystemColor(color));
  const long long width = static_cast<long long>(box.Right) - box.Left;
  const long long height = static_cast<long long>(box.Bottom) - box.Top;
  const double r = static_cast<double>(std::clamp<long long>(radius, 0, std::min(width, height) / 2));
  const int fromX = static_cast<int>(std::clamp<long long>(box.Left, 0, bitmap_.Width()));
  const int toX = static_cast<int>(std::clamp<long long>(box.Right, 0, bitmap_.Width()));
  const int fromY = static_cast<int>(std::clamp<long long>(box.Top, 0, bitmap_.Height()));
  const int toY = static_cast<int>(std::clamp<long long>(box.Bottom, 0, bitmap_.Height()));
  // Each pixel depends on its own place alone, so a band of rows fills as
  // it would within the whole box.
  for (int py = fromY; py < toY; ++py) {
    const double cy = py + 0.5;
    const double dy = std::max({box.Top + r - cy, cy - (box.Bottom - r), 0.0});
    for (int px = fromX; px < toX; ++px) {
      const double cx = px + 0.5;
      const double dx = std::max({box.Left + r - cx, cx - (box.Right - r), 0.0});
      int coverage = alpha;
      if (dx > 0 && dy > 0) {
        // In a corner: the part of the pixel inside the arc, edge smoothed
        // over one pixel.
        const double inside = std::clamp(r - std::hypot(dx, dy) + 0.5, 0.0, 1.0);
        coverage = static_cast<int>(std::lround(alpha * inside));
      }
      WritePixel(px, py, ink, coverage);
    }
  }
}

void TBitmapCanvas::FillRect(const TRect& r) { FillClipped(r.Left, r.Top, r.Right, r.Bottom); }

void TBitmapCanvas::FillClipped(long long left, long long top, long long right, long long bottom) {
  const Ink ink = InkFor(ResolveSystemColor(brushColor_));
  const int fromX = static_cast<int>(std::clamp<long long>(left, 0, bitmap_.Width()));
  const int toX = static_cast<int>(std::clamp<long long>(right, 0, bitmap_.Width()));
  const int fromY = static_cast<int>(std::clamp<long long>(top, 0, bitmap_.Height()));
  const int toY = static_cast<int>(std::clamp<long long>(bottom, 0, bitmap_.Height()));
  for (int py = fromY; py < toY; ++py)
    for (int px = fromX; px < toX; ++px) WritePixel(px, py, ink, 255);
}

void TBitmapCanvas::Draw(int x, int y, const TBitmap& source) {
  // Wide for the same reason as in TextOut; the results lie within source.
  const long long wx = x, wy = y;
  const int left = static_cast<int>(std::clamp<long long>(-wx, 0, source.Width()));
  const int right = static_cast<int>(std::clamp<long long>(bitmap_.Width() - wx, 0, source.Width()));
  const int top = static_cast<int>(std::clamp<long long>(-wy, 0, source.Height()));
  const int bottom = static_cast<int>(std::clamp<long long>(bitmap_.Height() - wy, 0, source.Height()));
  if (left >= right || top >= bottom) return;
  const int bpp = bitmap_.BitsPerPixel();
  const bool sameBytes = bpp == source.BitsPerPixel() && bpp >= 8 && (bpp > 8 || source.Palette() == bitmap_.Palette());
  if (sameBytes) {
    const int bytesPerPixel = bpp == 15 ? 2 : bpp / 8;
    for (int sy = top; sy < bottom; ++sy)
      std::copy_n(source.ScanLine(sy) + left * bytesPerPixel, (right - left) * bytesPerPixel,
                  bitmap_.ScanLine(y + sy) + (x + left) * bytesPerPixel);
    return;
  }
  for (int sy = top; sy < bottom; ++sy)
    for (int sx = left; sx < right; ++sx) WritePixel(x + sx, y + sy, InkFor(source.PixelColor(sx, sy)), 255);
}

}  // namespace koyomaru
