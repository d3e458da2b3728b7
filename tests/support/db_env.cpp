#include "tests/support/db_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "tests/support/ddl_script.h"
#include "tests/support/fb_engine_env.h"
#include "platform/fb/fb_client.h"
#include "platform/fb/fb_database.h"
#include "platform/fb/fb_statement.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

namespace dbtest {

namespace {

// The engine as every database test program sets it up; every connecter
// attaches embedded.
class EngineEnvironment : public vt_test::FirebirdEngineEnvironment {
 public:
  void SetUp() override {
    vt_test::FirebirdEngineEnvironment::SetUp();
    VantrelDBModuleV2::CDBConnecter::setServerPrefix("");
  }
};

[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

void setParams(fb::Database& db) {
  db.params().clear();
  db.params().add("user_name=SYSDBA");
  db.params().add("lc_ctype=SJIS_0208");
}

}  // namespace

std::vector<std::string> readSchema(const std::string& name) {
  return vt_ddl::readScript(VT_RESOURCES_DIR, name);
}

void createDatabase(const std::string& path, const std::string& kind,
                    const std::vector<std::string>& extra) {
  fb::Database db;
  db.setName(path);
  setParams(db);
  db.createDatabase(8192, "SJIS_0208");
  if (!kind.empty())
    for (const auto& s : readSchema(kind)) db.executeImmediate(s);
  for (const auto& s : extra) db.executeImmediate(s);
  db.close();
}

void run(const std::string& path, const std::string& sql,
         std::initializer_list<std::pair<const char*, const char*>> values) {
  fb::Database db;
  db.setName(path);
  setParams(db);
  db.open();
  {
    fb::Statement s(&db);
    s.setSql(sql);
    s.prepare();
    for (const auto& [name, value] : values) {
      if (value == nullptr)
        s.paramByName(name).setNull();
      else
        s.paramByName(name).setText(value);
    }
    s.execute();
  }
  db.defaultTransaction().commit();
  db.close();
}

std::string scalar(const std::string& path, const std::string& sql) {
  fb::Database db;
  db.setName(path);
  setParams(db);
  db.open();
  std::string result;
  {
    fb::Statement s(&db);
    s.setSql(sql);
    s.execute();
    result = s.eof() ? "<none>" : s.column(0).isNull() ? "<null>" : s.column(0).asText();
  }
  db.close();
  return result;
}

void insertSysInformation(const std::string& path, const SysRow& row) {
  run(path,
      "INSERT INTO SysInformation (DBVersion, ExeVersion, Attribute, BuildDate, InstallDate, "
      "ProductID, RowIndex, Name, SysInformation, SysData) VALUES (:DBVersion, :ExeVersion, "
      ":Attribute, '2009/04/01', '', :ProductID, :RowIndex, :Name, 'info', 'data')",
      {{"DBVersion", row.dbVersion},
       {"ExeVersion", row.exeVersion},
       {"Attribute", row.attribute},
       {"ProductID", row.productID},
       {"RowIndex", row.rowIndex},
       {"Name", row.name}});
}

void writeLibrary(const std::string& folder,
                  std::initializer_list<std::pair<const char*, std::string>> files) {
  plat::path::forceDirectories(folder);
  for (const auto& [name, text] : files) vt_test::writeFile(plat::path::join(folder, name), text);
}

}  // namespace dbtest
