#pragma once
// The table-module interface: one class per table derives from it, binds a
// record to the parameters of named statements by field id and copies the
// columns of result rows back into records. Implemented once here: binding
// every cell, reading every column, choosing the database of an item and
// opening the database of a code; plus the entry points the rest of the
// program calls and the family's write and read sequences.
#include <functional>
#include <memory>
#include <string>

#include "Src/DBModuleV2/CDatabaseModuleExt.h"

class CDataItem;

namespace VantrelDBModuleV2 {

class CDatabaseModule : public CDatabaseModuleExt {
 public:
  using CDatabaseModuleExt::CDatabaseModuleExt;
  ~CDatabaseModule() override = default;

  // ---- table operations (each table implements them)
  virtual void getData(CDataItem& item) = 0;
  // Writes run in one transaction each; a failure of the program's own
  // family is shown and rolled back and does not reach the caller.
  virtual void appendData(CDataItem& item) = 0;
  virtual void modifyData(CDataItem& item) = 0;
  virtual void deleteData(CDataItem& item) = 0;
  // existData ? (overwrite ? modifyData : nothing) : appendData.
  virtual void writeData(CDataItem& item, bool overwrite) = 0;
  virtual bool existData(CDataItem& item) = 0;
  virtual void selectMulti() = 0;
  virtual void selectAll() = 0;
  virtual bool selectSingle() = 0;
  virtual void selectBySQL(std::string sql) = 0;
  virtual void setParams(CDataItem& item) = 0;
  virtual void setFields(CDataItem& item) = 0;
  // A new record of the table's kind filled from the current row.
  virtual std::unique_ptr<CDataItem> createData() = 0;
  virtual void reservedData() {}
  // Group tables copy a group's rows; the others do nothing.
  virtual void copyGroup(CDataItem& source, CDataItem& destination) {
    (void)source;
    (void)destination;
  }

  // ---- shared implementations
  // Every cell of the item to the parameter named after its field,
  // right-trimmed.
  virtual void setAllParams(CDataItem& item);
  // Every column of the current row into the item's field of that name
  // (field 0 for a column that names no field).
  virtual void setAllFields(CDataItem& item);
  // openDB with the item's ProductID.
  virtual void selectDBOfItem(CDataItem& item);
  // Makes the shared connection work on the database of the code. Nothing
  // happens when it is connected and the code is the module's DB code, even
  // when another module (or the import) has moved the shared connection
  // since; otherwise the file the file list gives for the code is switched
  // to. An unknown code or a missing file changes nothing.
  virtual void openDB(const std::string& code);

  // A new module of the same class on the same library, without connecter.
  virtual std::unique_ptr<CDatabaseModule> clone() const = 0;

  // ---- entry points
  void execSQL();
  void getCurrentData(CDataItem& item) { getData(item); }
  void appendItem(CDataItem& item);
  void modifyItem(CDataItem& item);
  void deleteItem(CDataItem& item);
  void writeItem(CDataItem& item, bool overwrite);
  void runSelectMulti() { selectMulti(); }
  bool runSelectSingle() { return selectSingle(); }
  void useDB(const std::string& code) { openDB(code); }
  // createData(), then ProductID := the module's DB code and the item's
  // own text := its Script field.
  std::unique_ptr<CDataItem> createItem();

  // ---- binding by field id (names from the field registry)
  // The item's field := the current row's column of the field's name; empty
  // when the field has no name or the row no such column.
  void getField(int id, CDataItem& item);
  void setParam(int id, const std::string& text);                // as is
  void setParamFromItem(int id, const CDataItem& item);          // right-trimmed
  void setParamTrimmed(int id, const std::string& text);         // right-trimmed

  // How a write reports a failure of the program's family after its
  // rollback: shown in its box, or raised as the platform's base exception
  // carrying the message alone.
  enum class WriteFailure { Show, Raise };

  // Whether the last write of this module failed (rolled back and
  // reported), and the message of its failure; cleared by every write.
  bool lastWriteFailed() const { return writeFailed_; }
  const std::string& lastWriteError() const { return writeError_; }

 protected:
  // Close, start the transaction, the steps, commit retaining: one
  // transaction. A failure of the program's family is rolled back and
  // reported as the mode says; the write state records it either way.
  // Other exceptions pass without a rollback. True when it ran.
  bool runWriteSteps(const std::function<void()>& steps, WriteFailure mode = WriteFailure::Show);

  // The family's write: close, start the transaction, set the named
  // statement, prepare, bind, execute, commit retaining. An exception of
  // the program's family on the way is shown and rolled back; it ends
  // there. Other exceptions pass without a rollback. True when it ran.
  bool runWrite(const std::string& statementName, const std::function<void()>& bind);
  // The family's read: close, start the transaction, set the named
  // statement (or the literal text), prepare, bind, execute. Failures pass.
  void runRead(const std::string& statementName, const std::function<void()>& bind);
  void runReadSQL(const std::string& sql, const std::function<void()>& bind);

 private:
  bool writeFailed_ = false;
  std::string writeError_;
};

// A pseudo-random integer from 0 to n - 1; 0 when n is not positive.
int randomIndex(int n);

}  // namespace VantrelDBModuleV2
