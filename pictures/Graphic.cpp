/*
 * Reads the whole file into memory and passes it to the reader's byte decoder, so each reader only
 * has to implement LoadFromBytes.
 */
#include "pictures/Graphic.h"

#include "engine/FileIO.h"

namespace koyomaru {

void TGraphic::LoadFromFile(const std::filesystem::path& path) { LoadFromBytes(ReadFileBytes(path)); }

}  // namespace koyomaru
