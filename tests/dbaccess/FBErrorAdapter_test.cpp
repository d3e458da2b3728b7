// The Firebird layer's errors turned into the program's database exceptions.
#include "Src/DBModuleV2/FBErrorAdapter.h"

#include <gtest/gtest.h>

#include "foundation/CException.h"
#include "platform/fb/fb_errors.h"

using namespace VantrelDBModuleV2;

namespace {

// The component error keeps both codes and joins the message lines with newlines. SQL code -902
// raises IBCriticalError whatever the error code, and its message sets out the SQL code, error
// code, message lines and executed SQL in separate sections.
TEST(FBErrorAdapter, ServerErrorKeepsItsCodesAndMessageLines) {
  const fb::EDatabaseError e(-902, 335544344, {"I/O error during \"open\"", "-No such file"});
  const DBComponentError c = toComponentError(e);
  EXPECT_EQ(c.sqlCode, -902);
  EXPECT_EQ(c.errorCode, 335544344);
  EXPECT_EQ(c.message, "I/O error during \"open\"\n-No such file");
  try {
    raiseFBException(e, "Where::now", "SELECT 1");
  } catch (const IBCriticalError& x) {  // -902 decides before the code
    EXPECT_EQ(x.getLocation(), "Where::now");
    EXPECT_NE(x.getMessage().find("<SQL CODE>\n-902\n\n<InterBaseのエラーコード>\n335544344\n"), std::string::npos);
    EXPECT_NE(x.getMessage().find("-No such file\n\n<実行されたSQL>\nSELECT 1"), std::string::npos);
    return;
  }
  ADD_FAILURE() << "not translated";
}

// A client error has no server codes, so the message shows SQL code 0 followed by the error's
// text. The without-SQL call adds no SQL section.
TEST(FBErrorAdapter, ClientErrorCarriesNoCodesButItsText) {
  try {
    raiseFBExceptionWithoutSQL(fb::EClientError("database is not connected"), "CSQLAccess::commit");
  } catch (const IBSystemError& x) {
    EXPECT_EQ(x.getLocation(), "CSQLAccess::commit");
    EXPECT_NE(x.getMessage().find("<SQL CODE>\n0\n"), std::string::npos);
    EXPECT_NE(x.getMessage().find("database is not connected"), std::string::npos);
    EXPECT_EQ(x.getMessage().find("<実行されたSQL>"), std::string::npos);
    return;
  }
  ADD_FAILURE() << "not translated";
}

// translateServerErrors maps only server errors, here -204 to IBDBDynamicSQLError, and lets client
// errors pass through unchanged. translateAllErrors maps client errors to IBSystemError as well,
// and returns the callable's result when nothing throws.
TEST(FBErrorAdapter, ExecutionTranslatesOnlyServerErrors) {
  EXPECT_THROW(translateServerErrors("L", "S", []() -> int { throw fb::EDatabaseError(-204, 335544569, {"x"}); }),
               IBDBDynamicSQLError);
  EXPECT_THROW(translateServerErrors("L", "S", []() -> int { throw fb::EClientError("not prepared"); }),
               fb::EClientError);
  EXPECT_THROW(translateAllErrors("L", []() -> int { throw fb::EClientError("not prepared"); }), IBSystemError);
  EXPECT_EQ(translateAllErrors("L", [] { return 7; }), 7);
}

}  // namespace
