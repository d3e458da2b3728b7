#pragma once
// Errors of the database layer. A server error keeps the codes and the
// interpreted message lines of the status vector; the layer's own checks
// (wrong state, unknown names, bad arguments) raise EClientError.
#include <string>
#include <vector>

#include "platform/errors.h"

namespace fb {

class EDatabaseError : public plat::EPlatformError {
 public:
  EDatabaseError(long sqlCode, long errorCode, std::vector<std::string> lines);

  // The SQL code of the status vector (isc_sqlcode), e.g. -204.
  long sqlCode() const noexcept { return sqlCode_; }
  // The first engine code of the status vector, e.g. 335544569.
  long errorCode() const noexcept { return errorCode_; }
  // The interpreted lines joined with "\n" (CP932).
  const std::string& message() const noexcept { return message_; }
  const std::vector<std::string>& messageLines() const noexcept { return lines_; }

 private:
  long sqlCode_;
  long errorCode_;
  std::vector<std::string> lines_;
  std::string message_;
};

// A client-side error: the call is not valid in the current state or with
// the given arguments. Derived from EInvalidOperation so that state errors
// can be caught as the platform's invalid-operation error.
class EClientError : public plat::EInvalidOperation {
 public:
  using plat::EInvalidOperation::EInvalidOperation;
};

}  // namespace fb
