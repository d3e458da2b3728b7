#pragma once
// The field database (kind 6): one small database per construction field,
// placed by two shelf codes under a root folder and named after the
// field's Name. Its one table module works on the file a record points to
// and switches the shared connection to it before every write.
#include <string>

#include "dbtables/CTableModule.h"

namespace VantrelDBModuleV2 {

// Builds the folder and file paths of field databases. Paths are only ever
// built below a non-empty root: a shelf code or Name holding "/", "\", ".."
// or NUL, or an empty Name, is refused (an empty path comes back).
class CSekisanDBTanaInterface {
 public:
  void setRootFolder(const std::string& root) { root_ = root; }
  const std::string& getRootFolder() const { return root_; }
  void setExtension(const std::string& extension) { extension_ = extension; }
  const std::string& getCurrentFolder() const { return current_; }

  // root/ + L/ (unless "0000" or blank) + S/ (the same); empty when refused.
  std::string makeFolder(const std::string& large, const std::string& small) const;
  // The folder of the record's TanaLCode and TanaSCode cells (or of its
  // TanaCode split 4 + 4), else the folder of the last call, + Name + "." +
  // extension; empty when refused. A built folder becomes the current one.
  std::string makePath(CDataItem& item);

  // Whether a text may name a folder or file below the root.
  static bool isSafeName(const std::string& name);

 private:
  std::string root_;
  std::string current_;
  std::string extension_;
};

class CSekisanDBFieldModule : public CTableModuleOf<CSekisanDBFieldModule>, public CSekisanDBTanaInterface {
 public:
  explicit CSekisanDBFieldModule(std::shared_ptr<CSQLLibrary> library);
  CSekisanDBFieldModule(std::shared_ptr<CDBConnecter> connecter, std::shared_ptr<CSQLLibrary> library);
  static const TableDef& tableDef();

  // The writes and existData act only when the record's file exists; they
  // switch the connection to it first (a failed login passes to the
  // caller). modifyData rewrites the record in one transaction. A refused
  // path is shown and noted as a failed write; existData, a read, just
  // answers false for it.
  void appendData(CDataItem& item) override;
  void modifyData(CDataItem& item) override;
  void deleteData(CDataItem& item) override;
  void writeData(CDataItem& item, bool overwrite) override;
  bool existData(CDataItem& item) override;
  // Logs in again on the connection's current file, then "SelectFieldDB".
  void selectMulti() override;
  // Rescans the module's file list (a CDBFileList) on the shelf folder of
  // the TanaLCode and TanaSCode properties; runs no statement.
  void selectAll() override;
  bool selectSingle() override;
  void selectBySQL(std::string sql) override;
  // The 32 fields, trimmed; LastEditDate := today.
  void setParams(CDataItem& item) override;
  // TanaLCode, TanaSCode := the properties; ProductID := the open file; the
  // 34 columns.
  void setFields(CDataItem& item) override;

 private:
  // The record's file when it exists, switched to; empty otherwise. A
  // refused path goes through the write steps as a failure when `writing`.
  std::string switchToFileOf(CDataItem& item, bool writing);
};

}  // namespace VantrelDBModuleV2
