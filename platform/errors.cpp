/*
 * Turns caught exceptions and system error numbers into CP932 texts for display. Library and
 * locale texts are converted through UTF-8, and whatever CP932 cannot hold becomes '?'.
 */
#include "platform/errors.h"

#include <cxxabi.h>
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "platform/cp932.h"
#include "platform/msgbox.h"

namespace plat {

std::string exceptionMessage(const std::exception& e) {
  // Platform exceptions already carry CP932 text. Other messages are read as UTF-8, and if that
  // conversion fails the raw bytes are returned.
  if (dynamic_cast<const EPlatformError*>(&e) != nullptr) return e.what();
  try {
    return cp932::fromUtf8(e.what());
  } catch (...) {
    return e.what();
  }
}

std::string exceptionClassName(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
  std::free(demangled);
  // Only the last "::" part is kept: "plat::EConvertError" gives "EConvertError". If demangling
  // fails, the mangled name is used.
  const std::size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

namespace {
// The locale's text as UTF-8 (a codeset iconv knows); a byte that does not
// convert becomes '?'.
std::string localeToUtf8(const std::string& text) {
  const char* codeset = ::nl_langinfo(CODESET);
  // UTF-8 and plain ASCII locales need no conversion, and neither does a codeset iconv cannot
  // open.
  if (!codeset || !*codeset || std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0)
    return text;
  iconv_t cd = ::iconv_open("UTF-8", codeset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string in = text;
  // Four output bytes per input byte plus slack bound any conversion, so only an invalid byte
  // stops iconv; that byte is replaced by '?' and skipped. At the end, ol counts the unused tail,
  // which is cut off.
  std::string out(in.size() * 4 + 16, '\0');
  char* ip = in.data();
  char* op = out.data();
  std::size_t il = in.size(), ol = out.size();
  while (il > 0 && ::iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) {
    if (errno == E2BIG || ol == 0) break;  // four bytes out per byte in: not reached
    *op++ = '?';
    --ol;
    ++ip;
    --il;
  }
  ::iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

// Length of the UTF-8 sequence at `pos`: 1 to 4, or 0 when it is broken.
std::size_t utf8SequenceLength(std::string_view s, std::size_t pos) {
  const unsigned char c = static_cast<unsigned char>(s[pos]);
  // The lead byte's high bits give the length: 0xE3, which is 1110xxxx, means 3. Each following
  // byte must have the form 10xxxxxx.
  const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || pos + n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[pos + i]) & 0xC0) != 0x80) return 0;
  return n;
}
}  // namespace

std::string utf8ToCp932Lossy(std::string_view utf8) {
  // The whole text is tried first; only if that fails is it converted one character at a time.
  try {
    return cp932::fromUtf8(utf8);
  } catch (const EConvertError&) {
  }
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = utf8SequenceLength(utf8, i);
    if (n == 0) {
      out += '?';
      ++i;
      continue;
    }
    try {
      out += cp932::fromUtf8(utf8.substr(i, n));
    } catch (const EConvertError&) {
      out += '?';
    }
    i += n;
  }
  return out;
}

std::string reasonAfterPath(const std::string& failure, const std::string& path) {
  const std::string named = path + ": ";
  // A failure "/a/b: No such file" with path "/a/b" gives "No such file".
  return failure.rfind(named, 0) == 0 ? failure.substr(named.size()) : failure;
}

std::string systemErrorText(int err) {
  char buf[512];
  // GNU strerror_r: the text may be a static one instead of buf.
  const std::string text = ::strerror_r(err, buf, sizeof buf);
  const std::string converted = utf8ToCp932Lossy(localeToUtf8(text));
  // A text that converts to nothing becomes "errno " followed by the number.
  return converted.empty() ? "errno " + std::to_string(err) : converted;
}

void showPlatformException(const std::exception& e) {
  showMessage(exceptionClassName(e), exceptionMessage(e), MsgIcon::Warning, MsgButtons::Ok);
}

}  // namespace plat
