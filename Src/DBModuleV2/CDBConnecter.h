#pragma once
// One connection to one database file, opened as the database administrator
// (character set SJIS_0208, SQL dialect 3), with its default transaction
// ("read_committed", "rec_version", "nowait"). Before it closes it tells the
// observers of its model (every statement bound to it commits retaining and
// closes). Every login reads the file's system-information row and refuses a
// file made for a newer program.
//
// Always held by a shared pointer (create()); statements and table modules
// that use it never free it.
#include <memory>
#include <string>

#include "dataitems/CStdData.h"
#include "foundation/TModel.h"

class CSQLLibrary;

namespace fb {
class Database;
}

namespace VantrelDBModuleV2 {

class CDBConnecter {
 public:
  static std::shared_ptr<CDBConnecter> create();
  ~CDBConnecter();
  CDBConnecter(const CDBConnecter&) = delete;
  CDBConnecter& operator=(const CDBConnecter&) = delete;

  // Put before every database path at login: "" attaches the file with the
  // embedded engine, "localhost:" goes through the local server. Set once at
  // start-up; "localhost:" until then.
  static void setServerPrefix(const std::string& prefix);
  static std::string getServerPrefix();
  // The name handed to the client for a path under a prefix: a prefix that
  // does not end in ":" gets one.
  static std::string makeDatabaseName(const std::string& prefix, const std::string& path);

  void setFileName(const std::string& path) { fileName_ = path; }
  const std::string& getFileName() const { return fileName_; }
  // Replaced at every login by the account of the open configuration, or by
  // the administrator account when none is open.
  void setUserName(const std::string& name) { userName_ = name; }
  void setPassword(const std::string& password) { password_ = password; }
  const std::string& getUserName() const { return userName_; }

  // Opens the file when closed, then reads and checks its system
  // information. plat::EInOutError for an empty path or a failed rename of
  // a blank-padded file name; the typed database exception when the open
  // fails; IBExeInfoMissmatch (and logged out) when the file's ExeVersion is
  // greater than "2.0.0.0".
  void login();
  // When connected: tells the observers, then closes.
  void logout();
  bool isConnected() const;

  // The statement-library version of the open database: its DBVersion, but
  // "2.01" for a KisoTanka database of Attribute "SD" whose Tanka table has
  // RefMemo. The Tanka table is looked at on the first call that needs it
  // (after the logout, through a connection of its own).
  std::string getDBVersion() const;
  // The library's statement `name` for the open database. The Tanka table
  // is looked at only when the two versions it decides between differ in
  // that statement.
  std::string getSQL(const CSQLLibrary& library, const std::string& name) const;
  // The system-information row read at the last login (empty without one).
  const CStdData& getSysInformation() const { return sysInfo_; }

  std::shared_ptr<TModel> getModel() const { return model_; }
  std::shared_ptr<fb::Database> getDatabase() const { return database_; }
  // Expires when the connecter is destroyed; statements check it.
  std::weak_ptr<const void> lifeline() const { return alive_; }

  static constexpr const char* kAcceptedExeVersion = "2.0.0.0";

 private:
  CDBConnecter();
  void trimPaddedFileName();
  void readSysInformation();
  void probeRefMemo() const;

  std::shared_ptr<fb::Database> database_;
  std::shared_ptr<TModel> model_;
  std::string fileName_;
  std::string userName_;
  std::string password_;
  int sqlDialect_ = 3;
  CStdData sysInfo_;
  // Whether the Tanka table has RefMemo, for the databases it matters for.
  enum class RefMemo { NotAsked, Unknown, Patched, Unpatched };
  mutable RefMemo refMemo_ = RefMemo::NotAsked;
  std::shared_ptr<const void> alive_;
};

}  // namespace VantrelDBModuleV2
