/*
 * Converts Firebird layer errors into DBComponentError values and throws them through
 * raiseIBException or raiseIBExceptionWithoutSQL.
 */
#include "Src/DBModuleV2/FBErrorAdapter.h"

namespace VantrelDBModuleV2 {

DBComponentError toComponentError(const fb::EDatabaseError& error) {
  DBComponentError e;
  e.sqlCode = static_cast<int>(error.sqlCode());
  e.errorCode = error.errorCode();
  e.message = error.message();
  return e;
}

DBComponentError toComponentError(const std::exception& error) {
  // A server error passed as std::exception still keeps its SQL and engine codes; any other error
  // carries only its text.
  if (auto* db = dynamic_cast<const fb::EDatabaseError*>(&error)) return toComponentError(*db);
  DBComponentError e;
  e.message = error.what();
  return e;
}

void raiseFBException(const fb::EDatabaseError& error, const std::string& location, const std::string& sql) {
  raiseIBException(toComponentError(error), location, sql);
}

void raiseFBExceptionWithoutSQL(const std::exception& error, const std::string& location) {
  raiseIBExceptionWithoutSQL(toComponentError(error), location);
}

}  // namespace VantrelDBModuleV2
