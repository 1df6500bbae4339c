#pragma once
// A picture read through the picture plug-ins, with the BMP reader as the
// fallback, and the object that drives the plug-in calls for it.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "pictures/Bitmap.h"
#include "pictures/Graphic.h"
#include "pictures/spi/SPIs.h"

namespace koyomaru {

// Thrown by a progress handler to stop a load quietly.
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

// What GetPictureInfo reported.
struct TPictureInfoRec {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int XDensity = 0, YDensity = 0;
  int ColorDepth = 0;
  std::string Info;
  bool Filled = false;
};

// A memory block a plug-in handed over: its address and usable size.
struct TSPIBlock {
  const std::uint8_t* Data = nullptr;
  std::size_t Size = 0;
};

class TSPIBitmap;

class TInSPIAble {
 public:
  using TConvertEvent =
      std::function<void(TSPIBlock bitmapInfo, TSPIBlock bits, bool& success, const TPictureInfoRec& info)>;
  using TReadEvent = std::function<void(std::span<const std::uint8_t> data)>;
  using TNotifyProgress = std::function<void(TProgressStage stage, std::uint8_t percent, bool redrawNow)>;

  TInSPIAble() = default;
  TInSPIAble(const TInSPIAble&) = delete;
  TInSPIAble& operator=(const TInSPIAble&) = delete;

  void LoadFromFile(const std::filesystem::path& fileName);
  void LoadFromStream(std::span<const std::uint8_t> data);
  void LoadFromStreamWithName(std::span<const std::uint8_t> data, const std::filesystem::path& fileName);

  // Set only while a load runs.
  std::string Ext;
  std::filesystem::path FileName;
  std::string DefaultExt = "BMP";

  TReadEvent ReadBmp;  // the bitmap's built-in reader; throws on failure
  TConvertEvent OnConvert;
  TNotifyProgress OnProgress;
  // Copied from the bitmap at the start of each load.
  TInSPI* SPI = nullptr;
  bool MacBinaryCheck = true;

 private:
  void Load(std::span<const std::uint8_t> data);
  bool TryBmp(std::span<const std::uint8_t> data);
  bool TryPlugins(std::span<const std::uint8_t> data);
  bool TryPlugin(TInSPI& spi, std::span<const std::uint8_t> data);
  bool Decode(TInSPI& spi, std::span<const std::uint8_t> piece);
  static int ProgressCallback(int num, int denom, std::intptr_t user);

  // What a progress handler threw; the load stops and rethrows it.
  std::exception_ptr stop_;
};

// The progress percentage for num of denom: 1 at the start, 99 at the end.
std::uint8_t PluginProgressPercent(int num, int denom);

class TSPIBitmap : public TBitmapGraphic {
 public:
  TSPIBitmap();
  TSPIBitmap(const TSPIBitmap& other);
  TSPIBitmap& operator=(const TSPIBitmap& other);

  void LoadFromFile(const std::filesystem::path& path) override;
  // Loads data without a name: the BMP reader first.
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  void LoadFromStreamWithName(std::span<const std::uint8_t> bytes, const std::filesystem::path& fileName);

  const TBitmap& Bitmap() const { return bitmap_; }

  TInSPI* SPI = nullptr;  // when set, only this plug-in is used
  bool MacBinaryCheck = true;

 private:
  void Wire();
  void Prepare();
  void Convert(TSPIBlock bitmapInfo, TSPIBlock bits, bool& success);

  std::unique_ptr<TInSPIAble> loader_;
};

}  // namespace koyomaru
