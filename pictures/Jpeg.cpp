#include "pictures/Jpeg.h"

// jpeglib.h needs size_t and FILE declared first.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <csetjmp>
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "engine/FileIO.h"
#include "pictures/ByteCursor.h"
#include "pictures/SizeLimits.h"

namespace koyomaru {
namespace {

// libjpeg reports fatal errors through a callback that must not return; we
// jump back to the caller's setjmp and throw from there, so no C++ object
// is ever unwound by longjmp.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Real progressive files have a few dozen scans at most; thousands of
// repeated scans cost minutes of decoding and mean a hostile file.
// libjpeg-turbo's own tools stop at a scan limit for the same reason.
constexpr int kMaxScans = 100;

void FailWith(j_common_ptr cinfo, const char* message) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::snprintf(err->message, sizeof err->message, "%s", message);
  std::longjmp(err->jump, 1);
}

// A file cut short fails as one whose end marker is missing too, whatever
// follows the cut: the library would fill the rest with grey.
[[noreturn]] void FailCutShort(j_common_ptr cinfo) {
  cinfo->err->msg_code = JWRN_JPEG_EOF;
  ErrorExit(cinfo);
}

// A picture cut short would otherwise decode with a grey bottom and count as
// success, and a bogus progression lets a file repeat scans without end;
// these warnings are errors.  Huffman-coded data that meet a marker while
// bits are still wanted were cut (JWRN_HIT_MARKER).  Other warnings are
// kept quiet.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  const int code = cinfo->err->msg_code;
  if (code == JWRN_HIT_MARKER) FailCutShort(cinfo);
  if (code == JWRN_JPEG_EOF || code == JWRN_BOGUS_PROGRESSION) ErrorExit(cinfo);
}

// Arithmetic-coded data may meet the marker after them a little early: the
// encoder leaves out its last zero bytes and the decoder supplies them.  A
// marker met while whole rows of MCUs of the scan are still to come means
// the data stop short; the library would say nothing.  The two cannot be
// told apart when a picture's last rows of MCUs code to no data at all (a
// flat band at its foot): such a rare file is refused too, rather than every
// cut file shown with a grey foot.  Restart markers end their intervals in
// the same way and are left to the library.
bool ArithmeticDataCutShort(const jpeg_decompress_struct& cinfo) {
  const int marker = cinfo.unread_marker;
  return cinfo.arith_code && marker != 0 && (marker < JPEG_RST0 || marker > JPEG_RST0 + 7) &&
         cinfo.input_iMCU_row < cinfo.total_iMCU_rows;
}

void InitErrors(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.message[0] = '\0';
}

struct ProgressMonitor {
  jpeg_progress_mgr pub;
  void* sender;
  const TProgressEvent* handler;
  int lastPercent;
};

void ReportProgress(j_common_ptr cinfo) {
  auto* p = reinterpret_cast<ProgressMonitor*>(cinfo->progress);
  // Called before every row the library reads or decodes, for every scan.
  if (cinfo->is_decompressor) {
    const auto& d = *reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d.input_scan_number > kMaxScans) FailWith(cinfo, "too many progressive scans (more than 100)");
    if (ArithmeticDataCutShort(d)) FailCutShort(cinfo);
  }
  if (!p->handler) return;
  if (p->pub.total_passes <= 0 || p->pub.pass_limit <= 0) return;
  double done = (p->pub.completed_passes + double(p->pub.pass_counter) / p->pub.pass_limit) / p->pub.total_passes;
  int percent = std::clamp(static_cast<int>(done * 100), 0, 100);
  if (percent == p->lastPercent) return;
  p->lastPercent = percent;
  (*p->handler)(p->sender, TProgressStage::psRunning, static_cast<std::uint8_t>(percent), false, TRect{}, {});
}

// Converts Adobe CMYK (stored inverted) or plain CMYK to blue, green, red.
void CmykRowToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    bgr[0] = static_cast<std::uint8_t>(y * k / 255);
    bgr[1] = static_cast<std::uint8_t>(m * k / 255);
    bgr[2] = static_cast<std::uint8_t>(c * k / 255);
  }
}

constexpr const char* kDataShort = "the file is far too small for the picture it declares";
// Progressive pictures keep every coefficient until the last scan: 128
// bytes per 8 x 8 block, besides the bitmap decoded from them.  Together
// they stay within this.
constexpr std::uint64_t kDecodeBudget = std::uint64_t{3} << 29;  // 1.5 GiB

std::uint64_t BlocksOf(const jpeg_decompress_struct& cinfo, int component) {
  const jpeg_component_info& c = cinfo.comp_info[component];
  return std::uint64_t{c.width_in_blocks} * c.height_in_blocks;
}

bool WithinMemoryBudget(const jpeg_decompress_struct& cinfo) {
  if (!cinfo.progressive_mode) return true;
  std::uint64_t bytes = std::uint64_t{cinfo.image_width} * cinfo.image_height * 3;
  for (int i = 0; i < cinfo.num_components; ++i) bytes += BlocksOf(cinfo, i) * 128;
  return bytes <= kDecodeBudget;
}

// Huffman-coded data spends at least one bit on every block of the first
// component (its DC difference), so a file's size bounds its block count.
// Arithmetic coding can spend less on a picture all of one colour, but a
// file under a bit a block is held to the same bound: otherwise a few
// hundred bytes declare a picture of gigabytes.
bool DataCanHold(const jpeg_decompress_struct& cinfo, std::size_t fileBytes) {
  if (cinfo.num_components < 1) return true;
  return BlocksOf(cinfo, 0) <= std::uint64_t{fileBytes} * 8;
}

// The Exif orientation (1 to 8) of a parsed header; 1 when there is none.
// Only the first IFD is read, where every camera puts the tag.
int ExifOrientation(const jpeg_decompress_struct& cinfo) {
  static constexpr std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < 14 || !std::equal(kExif, kExif + 6, m->data)) continue;
    ByteCursor tiff(std::span<const std::uint8_t>(m->data + 6, m->data_length - 6));
    std::uint16_t order = 0, magic = 0, count = 0;
    std::uint32_t ifd = 0;
    if (!tiff.U16BE(order) || (order != 0x4949 && order != 0x4D4D)) return 1;
    const bool big = order == 0x4D4D;
    auto u16 = [&](std::uint16_t& v) { return big ? tiff.U16BE(v) : tiff.U16LE(v); };
    auto u32 = [&](std::uint32_t& v) { return big ? tiff.U32BE(v) : tiff.U32LE(v); };
    if (!u16(magic) || magic != 42 || !u32(ifd) || !tiff.Seek(ifd) || !u16(count)) return 1;
    for (std::uint16_t i = 0; i < count; ++i) {
      std::uint16_t tag = 0, type = 0, value = 0;
      std::uint32_t n = 0;
      if (!u16(tag) || !u16(type) || !u32(n) || !u16(value) || !tiff.Skip(2)) return 1;
      if (tag == 0x0112 && type == 3 && n == 1) return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
  }
  return 1;
}

// Orientations 5 to 8 turn rows into columns; these are decoded a band of
// rows at a time, so that each target row gets a run of pixels per band.
constexpr int kBandRows = 16;

// Reverses the order of the pixels of a 24-bit row.
void MirrorRow(std::uint8_t* row, int width) {
  for (std::uint8_t *l = row, *r = row + 3 * static_cast<std::size_t>(width - 1); l < r; l += 3, r -= 3) {
    std::swap(l[0], r[0]);
    std::swap(l[1], r[1]);
    std::swap(l[2], r[2]);
  }
}

// Writes `count` decoded rows from `first` on, of a stored picture w x h,
// into the columns orientation 5 to 8 turns them into: 5 transposes, 6 turns
// a quarter clockwise, 7 transverses, 8 turns a quarter anticlockwise.  The
// band's rows lie `stride` bytes apart.
void TurnBand(const std::uint8_t* band, std::size_t stride, int first, int count, int w, int h, int orientation,
              TBitmap& out) {
  const bool lastRowLeft = orientation == 6 || orientation == 7;
  const bool lastColumnTop = orientation == 7 || orientation == 8;
  for (int sx = 0; sx < w; ++sx) {
    std::uint8_t* dst = out.ScanLine(lastColumnTop ? w - 1 - sx : sx);
    const std::uint8_t* src = band + 3 * static_cast<std::size_t>(sx);
    for (int i = 0; i < count; ++i, src += stride) {
      const int sy = first + i;
      // Byte by byte: a three-byte copy_n becomes a call to memmove.
      std::uint8_t* p = dst + 3 * static_cast<std::size_t>(lastRowLeft ? h - 1 - sy : sy);
      p[0] = src[0];
      p[1] = src[1];
      p[2] = src[2];
    }
  }
}

struct DecodeBuffers {
  std::vector<JSAMPLE> cmykRow;
  std::vector<JSAMPLE> band;
};

// Reads a file through a buffer as the library asks for more, so the file
// is never held whole.  At its end it does what the library's memory source
// does: warns of the early end and supplies an end-of-image marker.
struct FileSource {
  jpeg_source_mgr pub;
  TFileReader* file;
  std::exception_ptr failure;
  bool started;
  JOCTET buffer[1 << 16];
};

void InitFileSource(j_decompress_ptr) {}
void TermFileSource(j_decompress_ptr) {}

// The exception is kept and rethrown once the library has let go; the jump
// is taken outside the handler, which must end normally.
bool ReadPiece(FileSource& src, std::size_t& n) {
  try {
    n = src.file->Read(src.buffer);
    return true;
  } catch (...) {
    src.failure = std::current_exception();
    return false;
  }
}

boolean FillFromFile(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<FileSource*>(cinfo->src);
  std::size_t n = 0;
  if (!ReadPiece(*src, n)) FailWith(reinterpret_cast<j_common_ptr>(cinfo), "read failed");
  if (n == 0) {
    if (!src->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->started = true;
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  return TRUE;
}

void SkipInFile(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* src = cinfo->src;
  if (count <= 0) return;
  while (static_cast<unsigned long>(count) > src->bytes_in_buffer) {
    count -= static_cast<long>(src->bytes_in_buffer);
    FillFromFile(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

// What Decode reads: bytes in memory, or a file.
struct Input {
  std::span<const std::uint8_t> bytes;
  FileSource* file = nullptr;
  std::size_t Size() const { return file ? static_cast<std::size_t>(file->file->Size()) : bytes.size(); }
};

void SetSource(j_decompress_ptr cinfo, const Input& input) {
  if (!input.file) {
    jpeg_mem_src(cinfo, input.bytes.data(), static_cast<unsigned long>(input.bytes.size()));
    return;
  }
  FileSource& src = *input.file;
  src.pub.init_source = InitFileSource;
  src.pub.fill_input_buffer = FillFromFile;
  src.pub.skip_input_data = SkipInFile;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = TermFileSource;
  src.pub.next_input_byte = nullptr;
  src.pub.bytes_in_buffer = 0;
  cinfo->src = &src.pub;
}

// Decodes into `out`, turned and mirrored as the Exif orientation asks, so
// that it looks as every viewer shows it; orientations 5 to 8 swap width
// and height.  Returns false with `err.message` set on failure.  Keeps every
// C++ object outside the setjmp frame.  The watch hears of rows only when
// they land where they stay, in a picture that needs no turning.
bool Decode(const Input& input, TBitmap& out, DecodeBuffers& buffers, ProgressMonitor* progress, ErrorManager& err,
            std::pair<std::int64_t, std::int64_t>* tooLarge, const TJpegRowWatch* watch) {
  jpeg_decompress_struct cinfo;
  InitErrors(err);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    // The library's own side limit gets the message every reader gives.
    if (err.pub.msg_code == JERR_IMAGE_TOO_BIG) *tooLarge = {cinfo.image_width, cinfo.image_height};
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress->pub;
  SetSource(&cinfo, input);
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  const int orientation = ExifOrientation(cinfo);
  // Refuse huge pictures, and pictures the data cannot hold, before the
  // library allocates for them.
  if (!PictureSizeAllowed(cinfo.image_width, cinfo.image_height) || !WithinMemoryBudget(cinfo)) {
    *tooLarge = {cinfo.image_width, cinfo.image_height};
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (!DataCanHold(cinfo, input.Size())) FailWith(reinterpret_cast<j_common_ptr>(&cinfo), kDataShort);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  // The picture is turned as it is decoded: at most a band of rows besides
  // the bitmap itself.
  const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  const bool turns = orientation >= 5;
  const bool upsideDown = orientation == 3 || orientation == 4;
  const bool mirrored = orientation == 2 || orientation == 3;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  out.SetSize(turns ? h : w, turns ? w : h, 24);
  if (cmyk) buffers.cmykRow.resize(static_cast<std::size_t>(w) * 4);
  if (turns) buffers.band.resize(rowBytes * kBandRows);
  const TJpegRowWatch* rows = orientation == 1 ? watch : nullptr;
  if (rows && rows->started) rows->started(out);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int first = static_cast<int>(cinfo.output_scanline);
    const int count = turns ? std::min(kBandRows, h - first) : 1;
    for (int i = 0; i < count; ++i) {
      const int sy = first + i;
      std::uint8_t* bgr = turns ? buffers.band.data() + static_cast<std::size_t>(i) * rowBytes
                                : out.ScanLine(upsideDown ? h - 1 - sy : sy);
      JSAMPROW row = cmyk ? buffers.cmykRow.data() : bgr;
      jpeg_read_scanlines(&cinfo, &row, 1);
      if (cmyk) CmykRowToBgr(buffers.cmykRow.data(), bgr, cinfo.output_width, cinfo.saw_Adobe_marker);
      if (mirrored) MirrorRow(bgr, w);
    }
    if (turns) TurnBand(buffers.band.data(), rowBytes, first, count, w, h, orientation, out);
    if (rows && rows->decoded) rows->decoded(static_cast<int>(cinfo.output_scanline));
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Decodes into `out` with the progress reported and the errors thrown.
void DecodeReporting(const Input& input, TBitmap& out, void* sender, const TProgressEvent& onProgress,
                     const TJpegRowWatch* watch) {
  DecodeBuffers buffers;
  ErrorManager err;
  std::pair<std::int64_t, std::int64_t> tooLarge{0, 0};
  // Installed always: it also counts the scans.
  ProgressMonitor monitor{};
  monitor.pub.progress_monitor = ReportProgress;
  auto report = [&](TProgressStage stage, std::uint8_t percent) {
    onProgress(sender, stage, percent, false, TRect{}, {});
  };
  if (onProgress) {
    monitor.sender = sender;
    monitor.handler = &onProgress;
    monitor.lastPercent = -1;
    report(TProgressStage::psStarting, 0);
  }
  bool ok = Decode(input, out, buffers, &monitor, err, &tooLarge, watch);
  if (onProgress) report(TProgressStage::psEnding, 100);
  if (input.file && input.file->failure) std::rethrow_exception(input.file->failure);
  if (tooLarge.first != 0 || tooLarge.second != 0) throw EPictureTooLarge(tooLarge.first, tooLarge.second);
  if (!ok) throw EJPEG(std::string("JPEG error: ") + err.message);
}

}  // namespace

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  TBitmap decoded;
  DecodeReporting(Input{bytes}, decoded, this, OnProgress, nullptr);
  bitmap_ = std::move(decoded);
}

// Read in pieces: a declared size beyond the limit is refused at the frame
// header, before the rest of the file is read.
void TJPEGImage::LoadFromFile(const std::filesystem::path& path) {
  TFileReader file(path);
  auto source = std::make_unique<FileSource>();
  source->file = &file;
  TBitmap decoded;
  DecodeReporting(Input{{}, source.get()}, decoded, this, OnProgress, nullptr);
  bitmap_ = std::move(decoded);
}

void DecodeJpegFile(const std::filesystem::path& path, TBitmap& picture, const TJpegRowWatch& watch,
                    const TProgressEvent& onProgress) {
  TFileReader file(path);
  auto source = std::make_unique<FileSource>();
  source->file = &file;
  DecodeReporting(Input{{}, source.get()}, picture, nullptr, onProgress, &watch);
}

namespace {

// Hands the compressed bytes on a buffer at a time.  A sink that throws
// stops the library through its error exit; the exception is rethrown
// after the library has let go.
struct Destination {
  jpeg_destination_mgr pub;
  const TJpegSink* sink;
  std::exception_ptr failure;
  JOCTET buffer[1 << 16];
};

bool Deliver(j_compress_ptr cinfo, std::size_t count) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  try {
    (*dest->sink)(std::span<const std::uint8_t>(dest->buffer, count));
  } catch (...) {
    dest->failure = std::current_exception();
  }
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = sizeof dest->buffer;
  return !dest->failure;
}

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = sizeof dest->buffer;
}

boolean EmptyOutput(j_compress_ptr cinfo) {
  if (!Deliver(cinfo, sizeof Destination::buffer)) FailWith(reinterpret_cast<j_common_ptr>(cinfo), "output failed");
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  if (!Deliver(cinfo, sizeof dest->buffer - dest->pub.free_in_buffer))
    FailWith(reinterpret_cast<j_common_ptr>(cinfo), "output failed");
}

// False when the caller stops the encoding, by its answer or an exception.
bool RowReady(const TJpegRowWait& waitForRow, int y, Destination& dest) {
  try {
    return waitForRow(y);
  } catch (...) {
    dest.failure = std::current_exception();
    return false;
  }
}

bool Encode(const TBitmap& bitmap, int quality, bool progressive, std::vector<std::uint8_t>& rgbRow, Destination& dest,
            const TJpegRowWait& waitForRow, ErrorManager& err) {
  jpeg_compress_struct cinfo;
  InitErrors(err);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  dest.pub.init_destination = InitDestination;
  dest.pub.empty_output_buffer = EmptyOutput;
  dest.pub.term_destination = TermDestination;
  cinfo.dest = &dest.pub;
  cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
  cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
  cinfo.input_components = 3;
  // 24-bit rows go in as they are; other formats are converted row by row.
  const bool direct = bitmap.BitsPerPixel() == 24;
  cinfo.in_color_space = direct ? JCS_EXT_BGR : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  if (!direct) rgbRow.resize(static_cast<std::size_t>(bitmap.Width()) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    int y = static_cast<int>(cinfo.next_scanline);
    if (waitForRow && !RowReady(waitForRow, y, dest)) {
      jpeg_destroy_compress(&cinfo);
      return false;
    }
    JSAMPROW row;
    if (direct) {
      row = const_cast<JSAMPROW>(bitmap.ScanLine(y));
    } else {
      bitmap.RowToRGB(y, rgbRow.data());
      row = rgbRow.data();
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

void EncodeJpeg(const TBitmap& bitmap, int quality, bool progressive, const TJpegSink& sink,
                const TJpegRowWait& waitForRow) {
  if (bitmap.Empty()) throw EJPEG("Cannot save an empty picture as JPEG");
  std::vector<std::uint8_t> rgbRow;
  auto dest = std::make_unique<Destination>();
  dest->sink = &sink;
  ErrorManager err;
  err.message[0] = '\0';
  const bool ok = Encode(bitmap, quality, progressive, rgbRow, *dest, waitForRow, err);
  if (dest->failure) std::rethrow_exception(dest->failure);
  if (!ok && err.message[0] != '\0') throw EJPEG(std::string("JPEG error: ") + err.message);
}

std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality, bool progressive) {
  std::vector<std::uint8_t> out;
  EncodeJpeg(bitmap, quality, progressive,
             [&out](std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); });
  return out;
}

void SaveJpegFile(const TBitmap& bitmap, const std::filesystem::path& path, int quality, bool progressive) {
  if (bitmap.Empty()) throw EJPEG("Cannot save an empty picture as JPEG");
  TAtomicFileWriter file(path);
  EncodeJpeg(bitmap, quality, progressive, [&file](std::span<const std::uint8_t> bytes) { file.Write(bytes); });
  file.Commit();
}

}  // namespace koyomaru
