/*
 * Implements the base table module by forwarding each step to the module's own CSQLAccess and then
 * running the matching virtual hook. The connecter and library are shared with other modules; the
 * CSQLAccess is owned here and bound to the connecter only when one is given. login, logout and
 * changeDBFile chain these steps into the connection's lifecycle.
 */
#include "Src/DBModuleV2/TAbstractDatabaseModule.h"

#include <exception>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "platform/paths.h"

namespace VantrelDBModuleV2 {

TAbstractDatabaseModule::TAbstractDatabaseModule(std::shared_ptr<CSQLLibrary> library)
    : TAbstractDatabaseModule(nullptr, std::move(library)) {}

TAbstractDatabaseModule::TAbstractDatabaseModule(std::shared_ptr<CDBConnecter> connecter)
    : TAbstractDatabaseModule(std::move(connecter), nullptr) {}

TAbstractDatabaseModule::TAbstractDatabaseModule(std::shared_ptr<CDBConnecter> connecter,
                                                 std::shared_ptr<CSQLLibrary> library)
    : connecter_(std::move(connecter)),
      library_(std::move(library)),
      sql_(std::make_unique<CSQLAccess>(library_)) {
  if (connecter_) sql_->bindConnecter(connecter_.get());
}

TAbstractDatabaseModule::~TAbstractDatabaseModule() = default;

void TAbstractDatabaseModule::close() { sql_->close(); }

void TAbstractDatabaseModule::next() {
  sql_->next();
  afterNext();
}

bool TAbstractDatabaseModule::eof() const { return sql_->eof(); }

void TAbstractDatabaseModule::startTransaction() {
  sql_->startTransaction();
  afterStartTransaction();
}

void TAbstractDatabaseModule::commit() {
  sql_->commit();
  afterCommit();
}

void TAbstractDatabaseModule::commitRetaining() {
  sql_->commitRetaining();
  afterCommitRetaining();
}

void TAbstractDatabaseModule::rollback() {
  sql_->rollback();
  afterRollback();
}

void TAbstractDatabaseModule::prepare() { sql_->prepare(); }

void TAbstractDatabaseModule::setNoTransaction(bool on) { sql_->setNoTransaction(on); }

void TAbstractDatabaseModule::setSQLByName(const std::string& name) { sql_->setSQLByName(name); }

void TAbstractDatabaseModule::setSQL(const std::string& sql) { sql_->setSQL(sql); }

void TAbstractDatabaseModule::login() {
  sql_->login();
  // Calls this class's close and startTransaction, so afterStartTransaction runs after every
  // login.
  close();
  startTransaction();
}

void TAbstractDatabaseModule::logout() {
  std::exception_ptr first;
  // Each stage runs even when an earlier one threw; only the first exception is rethrown, once all
  // stages have run.
  try {
    commit();
    close();
  } catch (...) {
    first = std::current_exception();
  }
  try {
    sql_->close();
  } catch (...) {
    if (!first) first = std::current_exception();
  }
  try {
    if (connecter_) connecter_->logout();
  } catch (...) {
    if (!first) first = std::current_exception();
  }
  if (first) std::rethrow_exception(first);
}

void TAbstractDatabaseModule::setDBFileName(const std::string& path) { sql_->setFileName(path); }

std::string TAbstractDatabaseModule::getDBFileName() const { return sql_->getFileName(); }

void TAbstractDatabaseModule::changeDBFile(const std::string& path) {
  // For the same path there is no logout, but login still runs on the current file.
  if (path != getDBFileName()) {
    logout();
    const std::string folder = plat::path::parent(path);
    // A bare file name has an empty parent, so no folder is created.
    if (!folder.empty()) plat::path::forceDirectories(folder);
    setDBFileName(path);
  }
  login();
}

std::string TAbstractDatabaseModule::getDBPathOfCode(const std::string& code) const {
  return fileList_ ? fileList_->getFileOfCode(code) : std::string();
}

}  // namespace VantrelDBModuleV2
