#pragma once
// The platform's own exception family, kept apart from the program's
// CException family so that catch sites can tell the two apart.
#include <stdexcept>
#include <string>

namespace plat {

class EPlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that is no number, a value that does not convert.
class EConvertError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// File input/output failed.
class EInOutError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// An operation called in a state that does not allow it.
class EInvalidOperation : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

}  // namespace plat
