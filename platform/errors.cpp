#include "platform/errors.h"

#include <cxxabi.h>
#include <iconv.h>
#include <langinfo.h>

#include <cstring>

#include <cstdlib>
#include <typeinfo>

#include "platform/cp932.h"
#include "platform/msgbox.h"

namespace plat {

std::string exceptionMessage(const std::exception& e) {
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
  const std::size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

namespace {
// The locale's text as UTF-8 (a codeset iconv knows); empty when it does
// not convert.
std::string localeToUtf8(const std::string& text) {
  const char* codeset = ::nl_langinfo(CODESET);
  if (!codeset || !*codeset || std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0)
    return text;
  iconv_t cd = ::iconv_open("UTF-8", codeset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = text;
  std::string out(in.size() * 4 + 16, '\0');
  char* ip = in.data();
  char* op = out.data();
  std::size_t il = in.size(), ol = out.size();
  const bool ok = ::iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1);
  ::iconv_close(cd);
  if (!ok) return {};
  out.resize(out.size() - ol);
  return out;
}
}  // namespace

std::string systemErrorText(int err) {
  char buf[512];
  // GNU strerror_r: the text may be a static one instead of buf.
  const std::string text = ::strerror_r(err, buf, sizeof buf);
  try {
    return cp932::fromUtf8(localeToUtf8(text));
  } catch (...) {
  }
  std::string ascii;
  for (char c : text) ascii += static_cast<unsigned char>(c) < 0x80 ? c : '?';
  return ascii.empty() ? "errno " + std::to_string(err) : ascii;
}

void showPlatformException(const std::exception& e) {
  showMessage(exceptionClassName(e), exceptionMessage(e), MsgIcon::Warning, MsgButtons::Ok);
}

}  // namespace plat
