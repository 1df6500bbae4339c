/*
 * Puts the PNG reader and writer behind TGraphic, feeding them buffered streams over memory, a
 * file, or an atomic file writer. Load decodes into local bitmaps and a copy of the properties and
 * commits picture, mask and properties only after the reader returns, so a throw leaves the object
 * as it was. Save picks an 8-bit alpha bitmap of the picture's size, if any, and writes it with
 * the picture. Both bracket the work with the progress meter, ending it on success and on failure
 * alike.
 */
#include "pictures/png/PngGraphic.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/FileIO.h"
#include "pictures/png/PngStreams.h"

namespace koyomaru {
namespace {

// A MacBinary header is 128 bytes whose first and 75th bytes are zero; a PNG
// file starts with 137.
void SkipMacBinary(TBufferedReadStream& in) {
  std::uint8_t first = 0, name = 0;
  // Only peeks, so a stream of 128 bytes or less, or a window too short to reach byte 74, is left
  // untouched.
  if (in.Size() <= 128 || !in.PeekByte(0, first) || !in.PeekByte(74, name)) return;
  if (first == 0 && name == 0) in.Skip(128);
}

// Only what the file says; the writing options stay as the caller set them.
void ResetReadProperties(TPngProperties& p) {
  // Takes defaults from a fresh TPngProperties for the fields reading fills; IDATSize,
  // Compression, Filter and MacBinaryCheck keep the caller's values.
  const TPngProperties defaults;
  p.HasAlpha = defaults.HasAlpha;
  p.Interlaced = defaults.Interlaced;
  p.Grayscale = defaults.Grayscale;
  p.Comment.clear();
  p.Gamma = defaults.Gamma;
  p.BackgroundColor = defaults.BackgroundColor;
  p.TransparentColor = defaults.TransparentColor;
  p.PhysicalUnit = defaults.PhysicalUnit;
  p.PixelsPerUnitX = defaults.PixelsPerUnitX;
  p.PixelsPerUnitY = defaults.PixelsPerUnitY;
  p.SignificantBits = defaults.SignificantBits;
  p.SourceBitDepth = defaults.SourceBitDepth;
}

}  // namespace

void TPngGraphic::Load(TBufferedReadStream& in) {
  // Progress names picture_, which still holds the previous picture until this load succeeds.
  png::ProgressMeter meter([this](TProgressStage stage, std::uint8_t percent) {
    if (OnProgress) OnProgress(&picture_, stage, percent, false, TRect{}, {});
  });
  TBitmap picture, mask;
  // Starting from the current properties keeps the writing options; only what reading sets is then
  // cleared.
  TPngProperties props = *this;
  ResetReadProperties(props);
  if (MacBinaryCheck) SkipMacBinary(in);
  meter.Start();
  try {
    png::TPngReadStream reader(in, meter);
    reader.Read(picture, mask, props);
  } catch (...) {
    // The progress display must not stay up after a failed load.
    meter.End();
    throw;
  }
  meter.End();
  in.Finish();
  picture_ = std::move(picture);
  (AlphaBitmap ? *AlphaBitmap : mask_) = std::move(mask);
  // Assigns only the TPngProperties base, leaving the TGraphic part and the bitmaps just stored
  // alone.
  static_cast<TPngProperties&>(*this) = props;
}

void TPngGraphic::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  TBufferedReadStream in(bytes);
  Load(in);
}

void TPngGraphic::LoadFromFile(const std::filesystem::path& path) {
  RequireReadableFile(path);  // a FIFO would block the stream
  std::ifstream file(path, std::ios::binary);
  if (!file) throw EFileError(path.string() + ": cannot open: " + std::strerror(errno));
  TBufferedReadStream in(file);
  Load(in);
}

void TPngGraphic::Save(const TBitmap& picture, TBufferedWriteStream& out) const {
  png::ProgressMeter meter([this, &picture](TProgressStage stage, std::uint8_t percent) {
    if (OnProgress) OnProgress(const_cast<TBitmap*>(&picture), stage, percent, false, TRect{}, {});
  });
  // The mask is written only when HasAlpha is set and the candidate is a different bitmap of the
  // same size at 8 bits; any other candidate is silently dropped and the picture is written
  // without alpha.
  const TBitmap* mask = nullptr;
  if (HasAlpha) {
    const TBitmap* candidate = AlphaBitmap ? AlphaBitmap : (mask_.Empty() ? nullptr : &mask_);
    if (candidate && candidate != &picture && candidate->Width() == picture.Width() &&
        candidate->Height() == picture.Height() && candidate->BitsPerPixel() == 8)
      mask = candidate;
  }
  meter.Start();
  try {
    png::TPngWriteStream writer(out, meter, *this);
    writer.Write(picture, mask);
    out.Flush();
  } catch (...) {
    meter.End();
    throw;
  }
  meter.End();
}

std::vector<std::uint8_t> TPngGraphic::SaveToBytes() const {
  // Checked before anything is encoded: an IDATSize of 200 or 200000 throws IdatSize.
  if (IDATSize < 256 || IDATSize > 100000) throw EPngError(PngError::IdatSize);
  std::vector<std::uint8_t> bytes;
  TBufferedWriteStream out(
      [&bytes](std::span<const std::uint8_t> b) { bytes.insert(bytes.end(), b.begin(), b.end()); });
  Save(picture_, out);
  return bytes;
}

void TPngGraphic::SaveToFile(const std::filesystem::path& path) const { SaveToFile(picture_, path); }

void TPngGraphic::SaveToFile(const TBitmap& picture, const std::filesystem::path& path) const {
  if (IDATSize < 256 || IDATSize > 100000) throw EPngError(PngError::IdatSize);
  if (picture.Empty()) {
    // Fails as SaveToBytes does, progress included, before the file is touched.
    TBufferedWriteStream nowhere([](std::span<const std::uint8_t>) {});
    Save(picture, nowhere);
  }
  // Bytes reach the temporary file as they are encoded; a throw from Save skips Commit, so `path`
  // is replaced only after a complete write.
  TAtomicFileWriter file(path);
  TBufferedWriteStream out([&file](std::span<const std::uint8_t> b) { file.Write(b); });
  Save(picture, out);
  file.Commit();
}

// Only the picture is replaced; the mask and the properties stay as they were.
void TPngGraphic::Assign(const TBitmap& source) { picture_ = source; }

}  // namespace koyomaru
