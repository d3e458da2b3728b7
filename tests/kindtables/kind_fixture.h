#pragma once
// Real kit databases of one kind and library version for the data table
// modules: a home database the connection works on and the module's own
// database (its DB code), both from the reference schema; records with a
// distinct value in every field a table binds.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Src/DBModuleV2/CAbstractDBFileList.h"
#include "Src/DBModuleV2/CDBConnecter.h"
#include "Src/DBModuleV2/CSQLAccess.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "dataitems/CFieldCaption.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "platform/cp932.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/kindtables/kind_modules.h"
#include "tests/support/db_env.h"
#include "tests/support/kind_table_ops.h"
#include "tests/support/test_env.h"

namespace vt_kind_fixture {

using namespace VantrelDBModuleV2;


inline int idOf(const std::string& name) { return CFieldCaption::getInstance()->getID(name); }

inline std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string w; in >> w;) result.push_back(w);
  return result;
}

inline bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

inline const vt_kind_tables::Binding& bindingOf(const std::string& kind, const std::string& table) {
  for (const auto& b : vt_kind_tables::bindings()) {
    if (kind == b.kind && table == b.table) return b;
  }
  throw std::runtime_error("no binding for " + kind + " " + table);
}

// A value for every field a table binds: codes for the keys, numbers for
// the integer columns, double-byte texts for the rest, each distinct.
inline std::string valueOf(const std::string& field) {
  static const std::map<std::string, std::string> fixed = {
      {"GroupCodeL", "L1"},  {"GroupCodeM", "M1"},   {"GroupCodeS", "S1"},  {"DataCode", "D1"},
      {"Hash", "H1"},        {"LocateCode", "LC1"},  {"CategoryL", "CL1"},  {"CategoryM", "CM1"},
      {"JokenCode", "J1"},   {"ItemCode", "I1"},     {"Combination", "C1"}, {"RowIndex", "7"},
      {"TreeLevel", "3"},    {"UsingCount", "12"},   {"Attribute", "AT"},   {"Layer", "2"},
  };
  auto it = fixed.find(field);
  if (it != fixed.end()) return it->second;
  return "値" + field;
}

inline std::unique_ptr<CStdData> fullRecord(const vt_kind_tables::Binding& b) {
  auto item = std::make_unique<CStdData>(static_cast<std::uint8_t>(b.dataType));
  for (const std::string& f : words(b.params)) item->setFieldText(idOf(f), valueOf(f));
  item->setText("本文スクリプト");
  return item;
}

// The physical table of each module, and a column an update changes.
struct TableFacts {
  const char* physical;
  const char* changed;
};

inline const TableFacts& factsOf(const std::string& kind, const std::string& table) {
  static const std::map<std::string, TableFacts> facts = {
      {"KisoTanka Groups", {"KisoTankaGroups", "GroupName"}},
      {"KisoTanka Datas", {"KisoTankaDatas", "Meisyou"}},
      {"KisoTanka Tanka", {"Tanka", "Tanka"}},
      {"KisoTanka Locate", {"KisoTankaLocate", "LocateName"}},
      {"KoujiKousyu Datas", {"KoujiKousyuDatas", "Meisyou"}},
      {"Report Datas", {"ReportDatas", "FormName"}},
      {"Syokeihi Sheets", {"SyokeihiSheets", "Meisyou"}},
      {"Tankahyou Groups", {"TankahyouGroups", "GroupName"}},
      {"Tankahyou Datas", {"TankahyouDatas", "Meisyou"}},
      {"SekouPackage GroupsL", {"GroupsL", "GroupName"}},
      {"SekouPackage GroupsM", {"GroupsM", "GroupName"}},
      {"SekouPackage DataCapter", {"DataCapter", "Meisyou"}},
      {"SekouPackage JokenName", {"JokenName", "Meisyou"}},
      {"SekouPackage JokenElement", {"JokenElement", "Meisyou"}},
      {"SekouPackage JokenMatrix", {"JokenMatrix", "DataCode"}},
      {"SekouPackage Datas", {"Datas", "Meisyou"}},
      {"SekouPackage Sheets", {"Sheets", "Meisyou"}},
      {"SekouPackage Parameters", {"Parameters", "Meisyou"}},
      {"SekouPackage StdTanka", {"StdTanka", "Meisyou"}},
      {"SekouPackage Environment", {"Environment", "Source"}},
      {"SekouPackage TankaCorrTable", {"TankaCorrTable", "Attribute"}},
  };
  return facts.at(kind + " " + table);
}

// Points the module at the database of its code.
class FileList : public CAbstractDBFileList {
 public:
  std::string getFileOfCode(const std::string& code) const override {
    auto it = files.find(code);
    return it == files.end() ? std::string() : it->second;
  }
  std::map<std::string, std::string> files;
};

class KindDatabases : public ::testing::Test {
 protected:
  void SetUp() override {
    CSQLLibrary::resetInstanceForTest();
    library_ = CSQLLibrary::getInstance(dbtest::resourcesDir() + "/Resources/SQLLib");
    connecter_ = CDBConnecter::create();
  }
  void TearDown() override {
    module_.reset();
    connecter_->logout();
    CSQLLibrary::resetInstanceForTest();
  }

  // A database of the kind and library version, with its system row.
  std::string database(const std::string& file, const std::string& kind, const std::string& version,
                       const char* productID, const std::vector<std::string>& extra = {}) {
    const std::string path = dir_.file(file);
    std::vector<std::string> scripts{kind};
    if (version == "2.01") scripts.push_back(kind + "_2.01_patch");
    dbtest::SysRow row;
    row.productID = productID;
    std::vector<std::string> statements = extra;
    statements.push_back(dbtest::sysInformationStatement(row));
    dbtest::createDatabase(path, scripts, statements);
    return path;
  }

  CDatabaseModule& open(const std::string& kind, const std::string& table, const std::string& version = "2.00",
                        const std::vector<std::string>& extra = {}) {
    module_.reset();
    connecter_->logout();
    kind_ = kind;
    version_ = version;
    // The kind's extension: a KisoTanka file is looked at for version 2.01.
    static const std::map<std::string, std::string> extensions = {
        {"KisoTanka", ".NSD"}, {"KoujiKousyu", ".NZZ"}, {"Tankahyou", ".NST"},
        {"Syokeihi", ".NSK"},  {"Report", ".NRP"},      {"SekouPackage", ".NSP"}};
    const std::string n = std::to_string(++opened_);
    home_ = database("home" + n + extensions.at(kind), kind, version, "PA", extra);
    own_ = dir_.file("own" + n + extensions.at(kind));  // made when a test needs it
    files_.files = {{"PA", home_}, {"PB", own_}};
    module_ = vt_kind_modules::make(kind, table, connecter_, library_);
    module_->setFileList(&files_);
    module_->changeDBFile(home_);
    EXPECT_EQ(connecter_->getDBVersion() == "2.01", version == "2.01");
    return *module_;
  }

  // The module's own database, from the same schema.
  const std::string& own() {
    if (!plat::path::fileExists(own_)) database(own_.substr(dir_.file("").size()), kind_, version_, "PB");
    return own_;
  }

  // The module's code names its own database and the connection is closed:
  // an operation that opens its database logs in there; any other finds no
  // connection.
  void closeOnOwnDatabase() {
    own();
    module_->useDB("PB");
    ASSERT_EQ(connecter_->getFileName(), own_);
    connecter_->logout();
  }

  static std::string count(const std::string& path, const std::string& table, const std::string& where = "") {
    return dbtest::scalar(path, "SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
  }

  std::string statementText(const std::string& name) {
    return library_->getSQL(name, connecter_->getDBVersion());
  }

  vt_test::TempDir dir_;
  plat::ScopedRecordingMessageBox box_;
  std::shared_ptr<CSQLLibrary> library_;
  std::shared_ptr<CDBConnecter> connecter_;
  FileList files_;
  std::string kind_, version_;
  std::string home_, own_;
  std::unique_ptr<CDatabaseModule> module_;
  int opened_ = 0;
};

}  // namespace vt_kind_fixture
