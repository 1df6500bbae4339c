#pragma once
// Every picture reader and writer fails by throwing EPictureError (or a class
// derived from it) with a message for the user, in UTF-8.

#include <stdexcept>
#include <string>

namespace koyomaru {

class EPictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace koyomaru
