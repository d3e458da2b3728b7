#include "Src/DBModuleV2/CDBConnecter.h"

#include <sys/stat.h>

#include "foundation/AdminCredentials.h"
#include "foundation/CException.h"
#include "Src/DBModuleV2/CSQLAccess.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "foundation/CSysConfig.h"
#include "Src/DBModuleV2/DBKinds.h"
#include "Src/DBModuleV2/FBErrorAdapter.h"
#include "dataitems/FieldIDs.h"
#include "foundation/FileUtils.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/fb/fb_database.h"
#include "platform/paths.h"

namespace VantrelDBModuleV2 {

namespace {

std::string& serverPrefix() {
  static std::string prefix = "localhost:";
  return prefix;
}

constexpr const char* kAdminUser = "SYSDBA";
constexpr const char* kRefMemoVersion = "2.01";

}  // namespace

std::shared_ptr<CDBConnecter> CDBConnecter::create() {
  return std::shared_ptr<CDBConnecter>(new CDBConnecter());
}

CDBConnecter::CDBConnecter()
    : database_(std::make_shared<fb::Database>()),
      model_(std::make_shared<TModel>()),
      alive_(std::make_shared<char>(0)) {
  fb::ParamList& tp = database_->defaultTransaction().params();
  tp.add("read_committed");
  tp.add("rec_version");
  tp.add("nowait");
  database_->setSqlDialect(sqlDialect_);
}

CDBConnecter::~CDBConnecter() {
  try {
    logout();
  } catch (...) {
    // Nothing can be reported from here; the component closes regardless.
  }
}

void CDBConnecter::setServerPrefix(const std::string& prefix) { serverPrefix() = prefix; }

std::string CDBConnecter::getServerPrefix() { return serverPrefix(); }

std::string CDBConnecter::makeDatabaseName(const std::string& prefix, const std::string& path) {
  const bool needsColon = !prefix.empty() && prefix.back() != ':';
  return prefix + (needsColon ? ":" : "") + path;
}

bool CDBConnecter::isConnected() const { return database_->connected(); }

void CDBConnecter::trimPaddedFileName() {
  const std::string folder = plat::path::parent(fileName_);
  const std::string name = plat::path::fileName(fileName_);
  const std::string base = plat::path::stem(name);
  const std::string ext = plat::path::extension(name);
  const std::string trimmedBase = plat::cp932::trim(base);
  if (trimmedBase == base) return;
  const std::string newPath = plat::path::join(folder, trimmedBase + plat::cp932::trim(ext));
  if (!plat::path::fileExists(newPath)) {
    if (!renameFile(fileName_, newPath, "CDBConnecter::login"))
      throw plat::EInOutError(fileName_ + " のファイル名変更に失敗しました。");
  }
  fileName_ = newPath;
}

void CDBConnecter::login() {
  if (!database_->connected()) {
    if (fileName_.empty()) throw plat::EInOutError("ファイル名が空です。");
    // A file copied from read-only media may carry no write permission; the
    // engine needs to write. A failure here is the open's to report.
    setOwnerWritable(fileName_);
    trimPaddedFileName();

    // The account of the configuration in use, or the administrator's. A
    // password setting that cannot be used (a file others may read, an
    // unreadable file) fails the login like any other login failure.
    try {
      if (auto config = CSysConfig::instance()) {
        userName_ = config->getUserName();
        password_ = config->getPassWord();
      } else {
        userName_ = kAdminUser;
        password_ = AdminCredentials::adminPassword();
      }
    } catch (const plat::EPlatformError& e) {
      throw OtherFileException(std::string("データベース管理者のパスワード設定を使えません。\r\n") + e.what(),
                               "CDBConnecter::login");
    }

    translateAllErrors("CDBConnecter::login", [&] {
      database_->setName(makeDatabaseName(serverPrefix(), fileName_));
      fb::ParamList& p = database_->params();
      p.clear();
      p.add("user_name=" + userName_);
      // The embedded engine checks no password; handing it one only costs
      // the client's authentication work on every attach.
      if (!serverPrefix().empty()) p.add("password=" + password_);
      p.add("lc_ctype=SJIS_0208");
      database_->setSqlDialect(sqlDialect_);
      database_->open();
    });
  }

  readSysInformation();
  if (sysInfo_.getFieldText(fid::ExeVersion) > kAcceptedExeVersion) {
    logout();
    throw IBExeInfoMissmatch("データベースファイルと実行環境の情報が一致しません。", "CDBConnecter::login");
  }
}

void CDBConnecter::readSysInformation() {
  sysInfo_.clearAtoms();
  refMemo_ = RefMemo::NotAsked;
  CSQLAccess q;
  q.bindConnecter(this);
  q.startTransaction();
  q.setSQL("SELECT * FROM SysInformation");
  q.prepare();
  q.execSQL();
  if (!q.eof()) {
    static constexpr struct {
      const char* column;
      int id;
    } kColumns[] = {
        {"DBVersion", fid::DBVersion},         {"ExeVersion", fid::ExeVersion},
        {"Attribute", fid::Attribute},         {"BuildDate", fid::BuildDate},
        {"InstallDate", fid::InstallDate},     {"ProductID", fid::ProductID},
        {"RowIndex", fid::RowIndex},           {"Name", fid::Name},
        {"SysInformation", fid::SysInformation}, {"SysData", fid::SysData},
    };
    for (const auto& c : kColumns) sysInfo_.setFieldText(c.id, q.getFieldByName(c.column));

    const std::string ext = plat::cp932::toUpperAscii(plat::path::extension(fileName_));
    // Databases of this kind gained Tanka.RefMemo in a patch; their
    // statements are those of version 2.01. Whether the column is there is
    // asked when a statement of the two versions differs (probeRefMemo).
    if (ext.size() > 1 && getDBKind(ext.substr(1)) == kKisoTanka && sysInfo_.getFieldText(fid::Attribute) == "SD")
      refMemo_ = RefMemo::Unknown;
  }
  q.commitRetaining();
}

void CDBConnecter::probeRefMemo() const {
  if (refMemo_ != RefMemo::Unknown) return;
  if (!database_->connected()) {
    // Asked after the logout: the file is looked at through a connection
    // of its own (rare; a statement chosen without a connection does not
    // run). A file that cannot be opened leaves the DBVersion's answer.
    try {
      auto look = create();
      look->setFileName(fileName_);
      look->login();
      refMemo_ = look->getDBVersion() == kRefMemoVersion ? RefMemo::Patched : RefMemo::Unpatched;
    } catch (const CException&) {
      refMemo_ = RefMemo::Unpatched;
    } catch (const plat::EPlatformError&) {
      refMemo_ = RefMemo::Unpatched;
    }
    return;
  }
  CSQLAccess q;
  q.bindConnecter(const_cast<CDBConnecter*>(this));
  q.startTransaction();
  q.setSQL("SELECT * FROM Tanka");
  q.prepare();
  q.execSQL();
  const bool patched = q.hasField("RefMemo");
  q.commitRetaining();
  refMemo_ = patched ? RefMemo::Patched : RefMemo::Unpatched;
}

std::string CDBConnecter::getDBVersion() const {
  probeRefMemo();
  if (refMemo_ == RefMemo::Patched) return kRefMemoVersion;
  return sysInfo_.getFieldText(fid::DBVersion);
}

std::string CDBConnecter::getSQL(const CSQLLibrary& library, const std::string& name) const {
  if (refMemo_ == RefMemo::Unknown) {
    // Where both versions have the same statement, the answer of the probe
    // changes nothing.
    try {
      std::string plain = library.getSQL(name, sysInfo_.getFieldText(fid::DBVersion));
      if (plain == library.getSQL(name, kRefMemoVersion)) return plain;
    } catch (const CException&) {
      // The probe decides which version's failure is the one to report.
    }
  }
  return library.getSQL(name, getDBVersion());
}

void CDBConnecter::logout() {
  if (!database_->connected()) return;
  model_->Notify();
  translateAllErrors("CDBConnecter::logout", [&] { database_->close(); });
}

}  // namespace VantrelDBModuleV2
