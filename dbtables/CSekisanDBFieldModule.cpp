/*
 * Keeps each field database as its own file below a root folder and runs the field table's
 * operations on whichever file a record names. CSekisanDBTanaInterface turns the shelf codes and
 * Name into a path and remembers the last folder it built. The module's writes and existence check
 * first resolve the record's path and switch the shared connection to that file. Only then do they
 * call the CTableModule behaviour driven by makeDef. The other reads work on the file already open
 * or on the file list.
 */
#include "dbtables/CSekisanDBFieldModule.h"

#include <stdexcept>

#include "Src/DBModuleV2/CDBFileList.h"
#include "Src/DBModuleV2/DBKinds.h"
#include "dataitems/CDataItem.h"
#include "dataitems/FieldIDs.h"
#include "foundation/CException.h"
#include "platform/cp932.h"
#include "platform/datetime.h"
#include "platform/paths.h"

namespace VantrelDBModuleV2 {

namespace {

const std::vector<int> kFieldRecord = {
    fid::RowIndex,        fid::RefKisoTankaDB1, fid::RefKisoTankaDB2, fid::RefTankahyouDB,  fid::RefKoujiKousyuDB,
    fid::RefSyokeihiDB,   fid::RefPrtFormatDB,  fid::RefLocateCode1,  fid::RefLocateCode2,  fid::LocateCode,
    fid::KisoTankaName1,  fid::KisoTankaName2,  fid::KoujiKousyuName, fid::TankahyouName,   fid::SyokeihiName,
    fid::PrtFormatName,   fid::LocateName1,     fid::LocateName2,     fid::Name,            fid::JobMode,
    fid::UchiwakeCaption, fid::TankahyouCaption, fid::RefMemo,        fid::Reserve,         fid::RoundList,
    fid::Method,          fid::Sector,          fid::Genre,           fid::Substance,       fid::Caption,
    fid::InitTemplateName, fid::Mode};

TableDef makeDef() {
  TableDef s;
  s.paramFields = kFieldRecord;
  s.readFields = kFieldRecord;
  s.readFields.insert(s.readFields.end(), {fid::StartDate, fid::LastEditDate});
  s.insert = {"InsertFieldDB", false, ParamSource::Params, {}};
  s.remove = {"DeleteFieldDB", false, ParamSource::None, {}};
  // A modify runs DeleteFieldDB, bound with nothing, and then the insert. rewriteSelectsDB stays
  // off because the module has already switched to the record's file before it rewrites.
  s.rewrite = true;
  s.rewriteSelectsDB = false;
  s.multi = {"SelectFieldDB", false, ParamSource::None, {}};
  s.bySQLRunsMulti = true;
  return s;
}

constexpr const char* kNoShelfCode = "0000";

}  // namespace

// ---- paths ------------------------------------------------------------------------

bool CSekisanDBTanaInterface::isSafeName(const std::string& name) {
  // The cp932 helpers scan by character, so a double-byte character whose trail byte equals '\\'
  // is not taken for a separator.
  return name.find('\0') == std::string::npos && plat::cp932::findChar(name, '/') == std::string::npos &&
         plat::cp932::findChar(name, '\\') == std::string::npos && !plat::cp932::contains(name, "..");
}

std::string CSekisanDBTanaInterface::makeFolder(const std::string& large, const std::string& small) const {
  if (plat::cp932::trim(root_).empty()) return std::string();
  std::string folder = plat::path::includeTrailingDelimiter(root_);
  for (const std::string* code : {&large, &small}) {
    // With large "0000" and small "12" the folder is root/12/. A blank code adds no level, and an
    // unsafe code refuses the whole folder.
    if (*code == kNoShelfCode || plat::cp932::trim(*code).empty()) continue;
    if (!isSafeName(*code)) return std::string();
    folder += *code + "/";
  }
  return folder;
}

std::string CSekisanDBTanaInterface::makePath(CDataItem& item) {
  std::string folder;
  bool built = false;
  if (item.findAtom(fid::TanaLCode) && item.findAtom(fid::TanaSCode)) {
    folder = makeFolder(item.getFieldText(fid::TanaLCode), item.getFieldText(fid::TanaSCode));
    built = true;
  } else if (item.findAtom(fid::TanaCode)) {
    const std::string code = item.getFieldText(fid::TanaCode);
    // TanaCode "00010002" splits by bytes into "0001" and "0002"; a code of four characters or
    // fewer gives a blank small code.
    folder = makeFolder(code.substr(0, 4), code.size() > 4 ? code.substr(4, 4) : std::string());
    built = true;
  } else {
    // With no shelf cells, the folder of the last built path is used again. Before any path has
    // been built that folder is empty, so the path is refused.
    folder = current_;
  }
  if (folder.empty()) return std::string();
  if (built) current_ = folder;
  const std::string name = item.getFieldText(fid::Name);
  if (name.empty() || !isSafeName(name)) return std::string();
  return folder + name + "." + extension_;
}

// ---- module -----------------------------------------------------------------------

CSekisanDBFieldModule::CSekisanDBFieldModule(std::shared_ptr<CSQLLibrary> library)
    : CTableModuleOf(std::move(library)) {
  setExtension(getDBExtension(kFieldDB));
}

CSekisanDBFieldModule::CSekisanDBFieldModule(std::shared_ptr<CDBConnecter> connecter,
                                             std::shared_ptr<CSQLLibrary> library)
    : CTableModuleOf(std::move(connecter), std::move(library)) {
  setExtension(getDBExtension(kFieldDB));
}

const TableDef& CSekisanDBFieldModule::tableDef() {
  static const TableDef def = makeDef();
  return def;
}

std::string CSekisanDBFieldModule::switchToFileOf(CDataItem& item, bool writing) {
  const std::string path = makePath(item);
  if (path.empty()) {
    if (!writing) return std::string();
    // Raising the refusal inside runWriteSteps sends it through the same failure handling as a
    // write that fails.
    runWriteSteps([&] {
      throw OtherFileException("フィールドデータベースの名前またはフォルダが不正です。\r\n[ " +
                                   item.getFieldText(fid::Name) + " ]",
                               "CSekisanDBFieldModule::makePath");
    });
    return std::string();
  }
  // A valid path whose file does not exist is no error: the call returns empty, and the write or
  // check is skipped.
  if (!plat::path::fileExists(path)) return std::string();
  changeDBFile(path);
  return path;
}

void CSekisanDBFieldModule::appendData(CDataItem& item) {
  if (!switchToFileOf(item, true).empty()) CTableModule::appendData(item);
}

void CSekisanDBFieldModule::modifyData(CDataItem& item) {
  if (!switchToFileOf(item, true).empty()) rewriteData(item);
}

void CSekisanDBFieldModule::deleteData(CDataItem& item) {
  if (!switchToFileOf(item, true).empty()) CTableModule::deleteData(item);
}

void CSekisanDBFieldModule::writeData(CDataItem& item, bool overwrite) {
  if (switchToFileOf(item, true).empty()) return;
  // After the switch, a select over that file decides the case. If any row comes back, the record
  // counts as present and is rewritten only when overwrite is set; otherwise it is appended.
  runSelectMulti();
  if (!eof()) {
    if (overwrite) rewriteData(item);
  } else {
    CTableModule::appendData(item);
  }
}

bool CSekisanDBFieldModule::existData(CDataItem& item) {
  if (switchToFileOf(item, false).empty()) return false;
  selectMulti();
  return !eof();
}

void CSekisanDBFieldModule::selectMulti() {
  changeDBFile(getDBFileName());
  runRead(tableDef().multi.statement, nullptr);
}

void CSekisanDBFieldModule::selectAll() {
  auto* list = dynamic_cast<CDBFileList*>(getFileList());
  if (!list) throw std::logic_error("CSekisanDBFieldModule::selectAll: no database file list");
  list->setDepth(0);
  // Depth 0 and the folder of the TanaLCode and TanaSCode properties limit the scan to that
  // shelf's field databases. An empty folder from a refused code is passed to the list as it is.
  list->setFolder(makeFolder(getTanaLCode(), getTanaSCode()));
  list->setKind(kFieldDB);
  list->scan();
}

bool CSekisanDBFieldModule::selectSingle() {
  runSelectMulti();
  return !eof();
}

void CSekisanDBFieldModule::selectBySQL(std::string sql) {
  (void)sql;
  selectMulti();
}

void CSekisanDBFieldModule::setParams(CDataItem& item) {
  CTableModule::setParams(item);
  // LastEditDate is not among the bound fields; it is added here, after the base binding, with
  // today's date.
  setParam(fid::LastEditDate, plat::DateTime::today().toDateText());
}

void CSekisanDBFieldModule::setFields(CDataItem& item) {
  item.setFieldText(fid::TanaLCode, getTanaLCode());
  item.setFieldText(fid::TanaSCode, getTanaSCode());
  item.setFieldText(fid::ProductID, getDBFileName());
  CTableModule::setFields(item);
}

}  // namespace VantrelDBModuleV2
