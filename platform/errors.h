#pragma once
// The platform's own exception family, kept apart from the program's
// CException family so that catch sites can tell the two apart.
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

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

// The message of a caught exception in CP932: the platform's own carry
// CP932 texts, other standard exceptions library texts (ASCII or UTF-8).
std::string exceptionMessage(const std::exception& e);
// The class name of an exception without its namespaces ("EConvertError").
std::string exceptionClassName(const std::exception& e);
// The system's text for an errno value as the user's locale words it
// (strerror under the locale the program set at its start), in CP932.
std::string systemErrorText(int err);
// The reason in a file failure's text, which is the path, ": " and the
// system's text; the text unchanged when it does not begin with the path.
std::string reasonAfterPath(const std::string& failure, const std::string& path);
// UTF-8 text in CP932, character by character: each character CP932 cannot
// hold, and each byte of a broken sequence, becomes one '?'.
std::string utf8ToCp932Lossy(std::string_view utf8);
// The platform's display of an exception it caught: the message in a
// warning box captioned with the class name.
void showPlatformException(const std::exception& e);

}  // namespace plat
