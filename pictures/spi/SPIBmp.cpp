#include "pictures/spi/SPIBmp.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/AsciiText.h"
#include "engine/FileIO.h"
#include "engine/Messages.h"
#include "pictures/ByteCursor.h"
#include "pictures/SizeLimits.h"

namespace koyomaru {

namespace fs = std::filesystem;

namespace {

// Plug-ins look at the beginning of a file through a buffer of this size.
constexpr std::size_t kProbeBytes = 2048;
// A MacBinary header in front of the data.
constexpr std::size_t kMacBinaryHeader = 128;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kRle8 = 1, kRle4 = 2;

std::unique_ptr<TGraphic> MakeSPIBitmap() { return std::make_unique<TSPIBitmap>(); }

// Loading this unit makes plug-in formats register as TSPIBitmap.
[[maybe_unused]] const bool kRegistered = (PluginGraphicClass = &MakeSPIBitmap, true);

// A malloc block handed over by a plug-in; freed on every path.
struct FreeBlock {
  void operator()(void* p) const { std::free(p); }
};
using BlockPtr = std::unique_ptr<void, FreeBlock>;

TSPIBlock BlockOf(const BlockPtr& p) {
  return {static_cast<const std::uint8_t*>(p.get()), ::malloc_usable_size(p.get())};
}

// Clears the file name and extension when a load ends, however it ends.
class LoadNameScope {
 public:
  LoadNameScope(TInSPIAble& loader, const fs::path& fileName) : loader_(loader) {
    loader_.FileName = fileName;
    loader_.Ext = fileName.extension().string();
  }
  ~LoadNameScope() {
    loader_.FileName.clear();
    loader_.Ext.clear();
  }
  LoadNameScope(const LoadNameScope&) = delete;
  LoadNameScope& operator=(const LoadNameScope&) = delete;

 private:
  TInSPIAble& loader_;
};

}  // namespace

std::uint8_t PluginProgressPercent(int num, int denom) {
  // 98 * num / denom rounded to nearest, plus one; a plug-in's odd counts
  // stay inside 1..99.
  if (denom <= 0) return 1;
  std::int64_t n = std::clamp<std::int64_t>(num, 0, denom);
  std::int64_t percent = (n * 98 + denom / 2) / denom + 1;
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(percent, 1, 99));
}

// ---- TInSPIAble

void TInSPIAble::LoadFromFile(const fs::path& fileName) {
  LoadNameScope scope(*this, fileName);
  std::vector<std::uint8_t> data = ReadFileBytes(fileName);
  Load(data);
}

void TInSPIAble::LoadFromStream(std::span<const std::uint8_t> data) { Load(data); }

void TInSPIAble::LoadFromStreamWithName(std::span<const std::uint8_t> data, const fs::path& fileName) {
  LoadNameScope scope(*this, fileName);
  Load(data);
}

void TInSPIAble::Load(std::span<const std::uint8_t> data) {
  stop_ = nullptr;
  const bool bmpFirst = Ext.empty() || EqualsIgnoringAsciiCase(std::string_view(Ext).substr(1), DefaultExt);
  const bool loaded = bmpFirst ? TryBmp(data) || TryPlugins(data) : TryPlugins(data) || TryBmp(data);
  if (!loaded) throw EPictureError(Translate("Pictures", "認識できない画像形式です"));
}

bool TInSPIAble::TryBmp(std::span<const std::uint8_t> data) {
  if (!ReadBmp) return false;
  try {
    ReadBmp(data);
    return true;
  } catch (const EPictureTooLarge&) {
    throw;  // a size beyond the limits is the answer, not an unknown format
  } catch (const EPictureError&) {
    return false;
  }
}

bool TInSPIAble::TryPlugins(std::span<const std::uint8_t> data) {
  if (SPI) return TryPlugin(*SPI, data);
  TSPIs* host = TSPIs::Instance();
  if (!host) return false;
  std::vector<TSPI*> candidates;
  host->GetSPIs({TSPI::Class<TInSPI>()}, candidates, FileName);
  for (TSPI* spi : candidates)
    if (TryPlugin(static_cast<TInSPI&>(*spi), data)) return true;
  return false;
}

bool TInSPIAble::TryPlugin(TInSPI& spi, std::span<const std::uint8_t> data) {
  if (OnProgress) OnProgress(TProgressStage::psStarting, 0, false);
  bool ok = false;
  try {
    ok = Decode(spi, data);
    if (!ok && MacBinaryCheck && data.size() > kMacBinaryHeader) ok = Decode(spi, data.subspan(kMacBinaryHeader));
  } catch (...) {
    if (OnProgress) OnProgress(TProgressStage::psEnding, 100, true);
    throw;
  }
  if (OnProgress) OnProgress(TProgressStage::psEnding, 100, true);
  return ok;
}

bool TInSPIAble::Decode(TInSPI& spi, std::span<const std::uint8_t> piece) {
  // Plug-ins may look at the first 2048 bytes whatever the file's length.
  std::vector<std::uint8_t> padded;
  const std::uint8_t* data = piece.data();
  if (piece.size() < kProbeBytes) {
    padded.assign(kProbeBytes, 0);
    std::copy(piece.begin(), piece.end(), padded.begin());
    data = padded.data();
  }
  if (spi.IsSupported(FileName.string(), data) == 0) return false;

  TPictureInfoRec record;
  KoyomaruSpiPictureInfo info{};
  if (spi.GetPictureInfo(data, piece.size(), info) == SPI_SUCCESS) {
    record = {info.left,      info.top,          info.width, info.height, info.x_density,
              info.y_density, info.colour_depth, {},         true};
    // Refused before the plug-in decodes a picture no reader may hold.
    CheckPictureSize(info.width, info.height);
  }

  void* infoHandle = nullptr;
  void* bitsHandle = nullptr;
  const int result = spi.GetPicture(data, piece.size(), &infoHandle, &bitsHandle, &TInSPIAble::ProgressCallback,
                                    reinterpret_cast<std::intptr_t>(this));
  // The handles are ours only when the plug-in reports success.
  BlockPtr infoBlock(result == SPI_SUCCESS ? infoHandle : nullptr);
  BlockPtr bitsBlock(result == SPI_SUCCESS ? bitsHandle : nullptr);
  if (stop_) std::rethrow_exception(stop_);
  if (result != SPI_SUCCESS || !infoBlock || !bitsBlock) return false;
  bool success = false;
  if (OnConvert) OnConvert(BlockOf(infoBlock), BlockOf(bitsBlock), success, record);
  // Freed here and now, before a caller copies the converted picture.
  bitsBlock.reset();
  return success;
}

int TInSPIAble::ProgressCallback(int num, int denom, std::intptr_t user) {
  if (user == 0) return 0;
  auto* self = reinterpret_cast<TInSPIAble*>(user);
  if (self->stop_) return 1;
  if (!self->OnProgress) return 0;
  // Nothing may unwind through the plug-in's C frames: keep the exception
  // and let the plug-in stop instead.
  try {
    self->OnProgress(TProgressStage::psRunning, PluginProgressPercent(num, denom), false);
    return 0;
  } catch (...) {
    self->stop_ = std::current_exception();
    return 1;
  }
}

// ---- TSPIBitmap

TSPIBitmap::TSPIBitmap() : loader_(std::make_unique<TInSPIAble>()) { Wire(); }

TSPIBitmap::TSPIBitmap(const TSPIBitmap& other)
    : TBitmapGraphic(other),
      SPI(other.SPI),
      MacBinaryCheck(other.MacBinaryCheck),
      loader_(std::make_unique<TInSPIAble>()) {
  Wire();
}

TSPIBitmap& TSPIBitmap::operator=(const TSPIBitmap& other) {
  if (this != &other) {
    bitmap_ = other.bitmap_;
    SPI = other.SPI;
    MacBinaryCheck = other.MacBinaryCheck;
  }
  return *this;
}

void TSPIBitmap::Wire() {
  loader_->ReadBmp = [this](std::span<const std::uint8_t> data) { bitmap_.LoadFromBytes(data); };
  loader_->OnConvert = [this](TSPIBlock info, TSPIBlock bits, bool& success, const TPictureInfoRec&) {
    Convert(info, bits, success);
  };
  loader_->OnProgress = [this](TProgressStage stage, std::uint8_t percent, bool redrawNow) {
    if (OnProgress) OnProgress(this, stage, percent, redrawNow, TRect{0, 0, Width(), Height()}, {});
  };
}

void TSPIBitmap::Prepare() {
  loader_->SPI = SPI;
  loader_->MacBinaryCheck = MacBinaryCheck;
}

void TSPIBitmap::LoadFromFile(const fs::path& path) {
  Prepare();
  loader_->LoadFromFile(path);
}

void TSPIBitmap::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  Prepare();
  loader_->LoadFromStream(bytes);
}

void TSPIBitmap::LoadFromStreamWithName(std::span<const std::uint8_t> bytes, const fs::path& fileName) {
  Prepare();
  loader_->LoadFromStreamWithName(bytes, fileName);
}

// Reads a plug-in's bitmap information and bits straight into the bitmap:
// no copy of the picture is made on the way.  The BMP reader bounds every
// read by the blocks' real sizes.
void TSPIBitmap::Convert(TSPIBlock bitmapInfo, TSPIBlock bits, bool& success) {
  success = false;
  ByteCursor in({bitmapInfo.Data, bitmapInfo.Size});
  std::uint32_t headerSize = 0, compression = 0, sizeImage = 0, coloursUsed = 0;
  std::int32_t width = 0, height = 0, ignored = 0;
  std::uint16_t planes = 0, bitCount = 0;
  if (!in.U32LE(headerSize) || !in.I32LE(width) || !in.I32LE(height) || !in.U16LE(planes) || !in.U16LE(bitCount) ||
      !in.U32LE(compression) || !in.U32LE(sizeImage) || !in.I32LE(ignored) || !in.I32LE(ignored) ||
      !in.U32LE(coloursUsed))
    return;
  const std::int64_t absHeight = height < 0 ? -static_cast<std::int64_t>(height) : height;
  CheckPictureSize(width, absHeight);
  if (headerSize < kInfoHeaderBytes || headerSize > 4096 || !TBitmap::ValidBitsPerPixel(bitCount) || bitCount == 15 ||
      width <= 0 || absHeight <= 0)
    return;
  const std::size_t masks = compression == kBitFields && headerSize == kInfoHeaderBytes ? 12 : 0;
  std::span<const std::uint8_t> pixels(bits.Data, bits.Size);
  // Run-length pixels end where the header says, not at the block's end.
  if ((compression == kRle8 || compression == kRle4) && sizeImage < pixels.size()) pixels = pixels.first(sizeImage);
  try {
    TBitmap loaded;
    loaded.LoadFromDib({bitmapInfo.Data, bitmapInfo.Size}, pixels);
    // A 4-bit picture takes its palette from the colour table as well.
    std::size_t colours = coloursUsed == 0 ? 16 : coloursUsed;
    const std::size_t tableStart = headerSize + masks;
    if (bitCount == 4 && tableStart < bitmapInfo.Size) {
      std::vector<TRGBQuad> palette(std::min({colours, std::size_t{16}, (bitmapInfo.Size - tableStart) / 4}));
      const std::uint8_t* entry = bitmapInfo.Data + tableStart;
      for (std::size_t i = 0; i < palette.size(); ++i, entry += 4) palette[i] = {entry[0], entry[1], entry[2], 0};
      if (!palette.empty()) loaded.SetPalette(std::move(palette));
    }
    bitmap_ = std::move(loaded);
    success = true;
  } catch (const EPictureTooLarge&) {
    throw;
  } catch (const EPictureError&) {
    // A block the BMP reader refuses is this plug-in's failure.
  }
}

}  // namespace koyomaru
