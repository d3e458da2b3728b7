#pragma once
// Kind databases in temporary folders for the table and file-list tests.
#include <memory>
#include <string>
#include <vector>

#include "Src/DBModuleV2/CSQLLibrary.h"
#include "Src/DBModuleV2/DBKinds.h"
#include "dbtables/CAbstractDBModuleManager.h"
#include "tests/support/db_env.h"

namespace tables_test {

struct Kind {
  const char* name;           // reference schema and kind folder
  int code;
  const char* propertyTable;  // "" for none
  const char* attribute;
};

// The six kit database kinds.
const std::vector<Kind>& kitKinds();
const Kind& fieldDBKind();

// The shipped statement library (the process-wide one).
std::shared_ptr<CSQLLibrary> shippedLibrary();

// A manager of the kind on its own connecter (not the process-wide one).
std::unique_ptr<VantrelDBModuleV2::CAbstractDBModuleManager> makeManager(int kind);

// folder/name.<extension of the kind>, made from the kind's schema with a
// system-information row, and a Property row when the kind has one.
std::string makeKindDatabase(const std::string& folder, const Kind& kind, const std::string& name,
                             const std::string& productID, const std::string& rowIndex);

}  // namespace tables_test
