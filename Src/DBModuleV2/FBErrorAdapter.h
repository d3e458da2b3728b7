#pragma once
// Bridge from the Firebird layer's errors to the program's typed database
// exceptions (IBErrors.h). Server errors carry the SQL code, the engine's
// error code and its message; the layer's own state checks carry neither
// code and only their text.
#include <exception>
#include <string>

#include "foundation/IBErrors.h"

namespace fb {
class EDatabaseError;
}

namespace VantrelDBModuleV2 {

DBComponentError toComponentError(const fb::EDatabaseError& error);
// Any other error of the layer (client-side checks): codes 0, its text.
DBComponentError toComponentError(const std::exception& error);

// Throws the translated exception of the error; `sql` may be empty.
[[noreturn]] void raiseFBException(const fb::EDatabaseError& error, const std::string& location,
                                   const std::string& sql);
[[noreturn]] void raiseFBExceptionWithoutSQL(const std::exception& error, const std::string& location);

// Runs f; a server error of the Firebird layer leaves as the translated
// exception with the SQL text, everything else passes unchanged.
template <class F>
decltype(auto) translateServerErrors(const std::string& location, const std::string& sql, F&& f);

// Runs f; every error of the Firebird layer (server or client side) leaves
// as the translated exception without SQL text.
template <class F>
decltype(auto) translateAllErrors(const std::string& location, F&& f);

}  // namespace VantrelDBModuleV2

#include "platform/fb/fb_errors.h"

namespace VantrelDBModuleV2 {

template <class F>
decltype(auto) translateServerErrors(const std::string& location, const std::string& sql, F&& f) {
  try {
    return f();
  } catch (const fb::EDatabaseError& e) {
    raiseFBException(e, location, sql);
  }
}

template <class F>
decltype(auto) translateAllErrors(const std::string& location, F&& f) {
  try {
    return f();
  } catch (const fb::EDatabaseError& e) {
    raiseFBExceptionWithoutSQL(e, location);
  } catch (const fb::EClientError& e) {
    raiseFBExceptionWithoutSQL(e, location);
  }
}

}  // namespace VantrelDBModuleV2
