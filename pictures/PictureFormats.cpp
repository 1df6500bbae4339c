/*
 * Keeps one fixed table of the formats the program reads itself, and turns a file name into a row
 * of it and a row into a new reader. A row with its own factory builds that reader. A row without
 * one (here only ico) uses the factory a program stored with RegisterReader. That factory sits in
 * a parallel array at the same index, so registration must come before MakeReader is called for
 * that format.
 */
#include "pictures/PictureFormats.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "engine/AsciiText.h"
#include "engine/Messages.h"
#include "pictures/Jpeg.h"
#include "pictures/Mag.h"
#include "pictures/Q0Bmp.h"
#include "pictures/png/PngGraphic.h"

namespace koyomaru {
namespace {

// A TBitmap seen as a picture reader.
class TBitmapReader : public TBitmapGraphic {
 public:
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override { bitmap_.LoadFromBytes(bytes); }
  // Reads the headers first and the rows into the picture, never the whole file.
  void LoadFromFile(const std::filesystem::path& path) override { bitmap_.LoadFromFile(path); }
};

// Takes no captures, so Make<T> converts to the plain function pointer TReaderFactory.
template <typename T>
std::unique_ptr<TGraphic> Make() {
  return std::make_unique<T>();
}

// The columns are extension, name, factory, NeedsQt, CanStream and HidesPlugins; jpeg and jpg
// share a reader, as do q0 and rgb, and only png leaves plug-in entries listed.
constexpr std::array<TReaderFormat, 8> kFormats = {{
    {"ico", KOYOMARU_TRANSLATABLE("PictureFormats", "アイコン"), nullptr, true, false, true},
    {"bmp", KOYOMARU_TRANSLATABLE("PictureFormats", "ビットマップ"), Make<TBitmapReader>, false, false, true},
    {"jpeg", KOYOMARU_TRANSLATABLE("PictureFormats", "JPEG イメージファイル"), Make<TJPEGImage>, false, true, true},
    {"jpg", KOYOMARU_TRANSLATABLE("PictureFormats", "JPEG イメージファイル"), Make<TJPEGImage>, false, true, true},
    {"q0", KOYOMARU_TRANSLATABLE("PictureFormats", "フルカラーベタ"), Make<TQ0Bitmap>, false, false, true},
    {"rgb", KOYOMARU_TRANSLATABLE("PictureFormats", "フルカラーベタ"), Make<TQ0Bitmap>, false, false, true},
    {"mag", "MAki chan Graphic format", Make<TMAGImage>, false, false, true},
    {"png", "PNG Format", Make<TPngGraphic>, false, false, false},
}};

// The readers registered at start-up, by the table's rows.  Written before
// any thread starts, read only after.
std::array<TReaderFactory, kFormats.size()>& Registered() {
  // Starts all null; slot i belongs to kFormats[i].
  static std::array<TReaderFactory, kFormats.size()> registered{};
  return registered;
}

const TReaderFormat* FormatNamed(std::string_view extension) {
  auto it =
      std::find_if(kFormats.begin(), kFormats.end(), [&](const TReaderFormat& f) { return f.Extension == extension; });
  return it == kFormats.end() ? nullptr : &*it;
}

}  // namespace

std::span<const TReaderFormat> ReaderFormats() { return kFormats; }

const TReaderFormat* ReaderFormatOf(const std::filesystem::path& path) {
  const std::string ext = LowerAscii(path.extension().string());
  // Refuses names with no extension or a bare dot; "photo.JPG" gives ".jpg", and "jpg" is looked
  // up.
  if (ext.size() < 2) return nullptr;
  return FormatNamed(std::string_view(ext).substr(1));
}

void RegisterReader(std::string_view extension, TReaderFactory create) {
  // The lookup is case-sensitive, and unlike ReaderFormatOf nothing lowers the extension here.
  const TReaderFormat* format = FormatNamed(extension);
  if (!format) throw std::logic_error("no picture format ." + std::string(extension));
  Registered()[static_cast<std::size_t>(format - kFormats.data())] = create;
}

std::unique_ptr<TGraphic> MakeReader(const TReaderFormat& format) {
  if (format.Create) return format.Create();
  // The index comes from the row's address, so format must be a row of kFormats, as ReaderFormats
  // and ReaderFormatOf hand out; a copied row would give a wrong index.
  const TReaderFactory registered = Registered()[static_cast<std::size_t>(&format - kFormats.data())];
  if (!registered) throw std::logic_error("." + std::string(format.Extension) + " files are read by koyomaru-qt");
  return registered();
}

}  // namespace koyomaru
