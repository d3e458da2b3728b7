/*
 * Gives every table module the shared binding, opening and transaction code, so subclasses only
 * supply their statements and mappings. Each entry point first switches the shared connection to
 * the item's database through openDB, then calls the table's virtual operation. Writes wrap the
 * read sequence in runWriteSteps, which commits or rolls back and records the outcome in
 * writeFailed_ and writeError_ for lastWriteFailed and lastWriteError.
 */
#include "Src/DBModuleV2/CDatabaseModule.h"

#include <random>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "dataitems/CDataItem.h"
#include "foundation/CException.h"
#include "dataitems/CFieldCaption.h"
#include "dataitems/FieldIDs.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace VantrelDBModuleV2 {

// ---- shared implementations -----------------------------------------------

void CDatabaseModule::setAllParams(CDataItem& item) {
  for (item.firstAtom(); !item.isAtomEnd(); item.nextAtom()) {
    const CDataAtom* atom = item.currentAtom();
    setParamTrimmed(atom->getID(), atom->getValue());
  }
}

void CDatabaseModule::setAllFields(CDataItem& item) {
  CSQLAccess& q = getSQLAccess();
  auto registry = CFieldCaption::getInstance();
  // Walks the current row's columns; each column name goes through the field registry to find the
  // id it is stored under.
  for (q.firstField(); !q.isFieldEnd(); q.nextField())
    item.setFieldText(registry->getID(q.getFieldName()), q.getFieldValue());
}

void CDatabaseModule::selectDBOfItem(CDataItem& item) { openDB(item.getFieldText(fid::ProductID)); }

void CDatabaseModule::openDB(const std::string& code) {
  auto connecter = getConnecter();
  if (!connecter) return;
  // The code, not the file, decides: the import moves the shared connection
  // to a fresh copy itself and relies on its modules staying there.
  if (connecter->isConnected() && getDBCode() == code) return;

  const std::string path = getDBPathOfCode(code);
  if (path.empty() || !plat::path::fileExists(path)) return;

  // The code is recorded only after changeDBFile returns, so if it throws the old code stays and
  // the next openDB tries again.
  changeDBFile(path);
  setDBCode(code);
}

// ---- entry points -------------------------------------------------------------

void CDatabaseModule::execSQL() { getSQLAccess().execSQL(); }

void CDatabaseModule::appendItem(CDataItem& item) {
  selectDBOfItem(item);
  appendData(item);
}

void CDatabaseModule::modifyItem(CDataItem& item) {
  selectDBOfItem(item);
  modifyData(item);
}

void CDatabaseModule::deleteItem(CDataItem& item) {
  selectDBOfItem(item);
  deleteData(item);
}

void CDatabaseModule::writeItem(CDataItem& item, bool overwrite) {
  selectDBOfItem(item);
  writeData(item, overwrite);
}

std::unique_ptr<CDataItem> CDatabaseModule::createItem() {
  std::unique_ptr<CDataItem> item = createData();
  if (item) {
    // Overwrites whatever ProductID createData set, tying the record to the database this module
    // is on.
    item->setFieldText(fid::ProductID, getDBCode());
    item->setText(item->getFieldText(fid::Script));
  }
  return item;
}

// ---- binding --------------------------------------------------------------------

void CDatabaseModule::getField(int id, CDataItem& item) {
  const std::string name = CFieldCaption::getInstance()->getName(id);
  item.setFieldText(id, name.empty() ? std::string() : getSQLAccess().getFieldByName(name));
}

void CDatabaseModule::setParam(int id, const std::string& text) { getSQLAccess().setParamById(id, text); }

void CDatabaseModule::setParamFromItem(int id, const CDataItem& item) {
  getSQLAccess().setParamById(id, plat::cp932::trimRight(item.getFieldText(id)));
}

void CDatabaseModule::setParamTrimmed(int id, const std::string& text) {
  getSQLAccess().setParamById(id, plat::cp932::trimRight(text));
}

// ---- the family's sequences ------------------------------------------------------

bool CDatabaseModule::runWrite(const std::string& statementName, const std::function<void()>& bind) {
  // Runs the same close, start, set, prepare, bind and execute steps as a read, followed by
  // commitRetaining, inside one guarded transaction.
  return runWriteSteps([&] { runRead(statementName, bind); });
}

bool CDatabaseModule::runWriteSteps(const std::function<void()>& steps, WriteFailure mode) {
  // Cleared first so the state describes this write alone.
  writeFailed_ = false;
  writeError_.clear();
  try {
    steps();
    commitRetaining();
    return true;
  } catch (CException& e) {
    writeFailed_ = true;
    writeError_ = e.getMessage();
    if (mode == WriteFailure::Show) e.show();
    // A failing rollback is shown whatever the mode and then swallowed, so the original failure is
    // still returned or raised.
    try {
      rollback();
    } catch (CException& r) {
      // The connection is in trouble; say so, but the caller still goes on.
      r.show();
    }
    // Raise skips e.show(); the caller gets only the message, and writeFailed_ stays true.
    if (mode == WriteFailure::Raise) throw plat::EPlatformError(writeError_);
    return false;
  }
}

void CDatabaseModule::runRead(const std::string& statementName, const std::function<void()>& bind) {
  close();
  startTransaction();
  setSQLByName(statementName);
  prepare();
  if (bind) bind();
  execSQL();
}

void CDatabaseModule::runReadSQL(const std::string& sql, const std::function<void()>& bind) {
  close();
  startTransaction();
  setSQL(sql);
  prepare();
  if (bind) bind();
  execSQL();
}

int randomIndex(int n) {
  if (n <= 0) return 0;
  // Seeded once from random_device and shared by every call; for n = 3 the result is 0, 1 or 2.
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, n - 1)(generator);
}

}  // namespace VantrelDBModuleV2
