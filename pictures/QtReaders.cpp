/*
 * Registers a factory under "ico" that makes a new TIcon each time it is called.
 */
#include "pictures/QtReaders.h"

#include <memory>

#include "pictures/Icon.h"
#include "pictures/PictureFormats.h"

namespace koyomaru {

void RegisterQtReaders() {
  RegisterReader("ico", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TIcon>(); });
}

}  // namespace koyomaru
