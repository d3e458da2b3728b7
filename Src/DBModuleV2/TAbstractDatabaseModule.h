#pragma once
// Base of the table modules: the shared connection, the statement library,
// the module's one statement, the table name and the kind folder's file
// list, with hooks run after row and transaction steps.
#include <memory>
#include <string>

#include "Src/DBModuleV2/CAbstractDBFileList.h"
#include "Src/DBModuleV2/CSQLAccess.h"

class CSQLLibrary;

namespace VantrelDBModuleV2 {

class CDBConnecter;

class TAbstractDatabaseModule {
 public:
  // Library only: a prototype for clone(); it runs no statement.
  explicit TAbstractDatabaseModule(std::shared_ptr<CSQLLibrary> library);
  // Connecter only: it can run literal SQL texts only.
  explicit TAbstractDatabaseModule(std::shared_ptr<CDBConnecter> connecter);
  // The normal form.
  TAbstractDatabaseModule(std::shared_ptr<CDBConnecter> connecter, std::shared_ptr<CSQLLibrary> library);
  TAbstractDatabaseModule(const TAbstractDatabaseModule&) = delete;
  TAbstractDatabaseModule& operator=(const TAbstractDatabaseModule&) = delete;

  // Hooks, in this order; empty here.
  virtual void afterNext() {}
  virtual bool isSubModuleEof() { return true; }
  virtual void afterStartTransaction() {}
  virtual void afterCommit() {}
  virtual void afterCommitRetaining() {}
  virtual void afterRollback() {}
  virtual ~TAbstractDatabaseModule();

  std::shared_ptr<CSQLLibrary> getLibrary() const { return library_; }
  std::shared_ptr<CDBConnecter> getConnecter() const { return connecter_; }
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }
  void setFileList(CAbstractDBFileList* list) { fileList_ = list; }
  CAbstractDBFileList* getFileList() const { return fileList_; }
  CSQLAccess& getSQLAccess() { return *sql_; }

  void close();
  void next();  // then afterNext()
  bool eof() const;
  // Each step, then its hook.
  void startTransaction();
  void commit();
  void commitRetaining();
  void rollback();
  void prepare();
  void setNoTransaction(bool on);
  void setSQLByName(const std::string& name);
  void setSQL(const std::string& sql);

  // Connecter login, then close and start the transaction.
  void login();
  // Commit and close; then, whatever failed, close and log the connecter
  // out. The first failure is passed on.
  void logout();
  void setDBFileName(const std::string& path);
  std::string getDBFileName() const;
  // Switches the shared connection to the file (logout, folder created,
  // new path) unless it is the file already; logs in in every case.
  void changeDBFile(const std::string& path);
  // The file the file list gives for the code; empty without a list or
  // when the list does not know the code.
  std::string getDBPathOfCode(const std::string& code) const;

 private:
  std::shared_ptr<CDBConnecter> connecter_;
  std::shared_ptr<CSQLLibrary> library_;
  std::unique_ptr<CSQLAccess> sql_;
  std::string name_;
  CAbstractDBFileList* fileList_ = nullptr;
};

}  // namespace VantrelDBModuleV2
