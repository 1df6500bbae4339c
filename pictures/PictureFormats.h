#pragma once
// The picture formats the program reads itself, in one table: what
// --formats and the Open dialog list, the reader each takes, which are read
// through Qt (koyomaru hands those to koyomaru-qt) and which --render
// decodes a row at a time.  The plug-ins' formats come after these.

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "pictures/Graphic.h"

namespace koyomaru {

using TReaderFactory = std::unique_ptr<TGraphic> (*)();

struct TReaderFormat {
  std::string_view Extension;  // lower case, without the dot
  // In Japanese, null-terminated; shown translated (TEffectBitmap::Formats).
  std::string_view Name;
  // Null for a format read through Qt: the program that loads Qt registers
  // its reader at start-up (RegisterReader).
  TReaderFactory Create;
  bool NeedsQt;
  // DecodeJpegFile reads it a row at a time, as --render's pipeline wants.
  bool CanStream;
  // A plug-in's format of this name, or of a piece of it, is not listed.
  // PNG lets a plug-in's entry stand, as the list always has.
  bool HidesPlugins;
};

// In the order the formats are listed.
std::span<const TReaderFormat> ReaderFormats();

// The format of a file name's extension (case ignored); nullptr for any
// other, which the plug-ins may read.
const TReaderFormat* ReaderFormatOf(const std::filesystem::path& path);

// Called by a program's main before anything reads: the reader of a format
// that needs Qt.
void RegisterReader(std::string_view extension, TReaderFactory create);

// A new reader of the format.  Throws std::logic_error for a format through
// Qt in a program that registered no reader for it: koyomaru hands such
// files on before reading them.
std::unique_ptr<TGraphic> MakeReader(const TReaderFormat& format);

}  // namespace koyomaru
