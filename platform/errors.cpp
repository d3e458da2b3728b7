#include "platform/errors.h"

#include <cxxabi.h>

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

void showPlatformException(const std::exception& e) {
  showMessage(exceptionClassName(e), exceptionMessage(e), MsgIcon::Warning, MsgButtons::Ok);
}

}  // namespace plat
