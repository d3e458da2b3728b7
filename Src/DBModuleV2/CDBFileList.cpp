#include "Src/DBModuleV2/CDBFileList.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "Src/DBModuleV2/CDBSandBox.h"
#include "Src/DBModuleV2/CFileListV2.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "dataitems/FieldIDs.h"
#include "foundation/CException.h"
#include "foundation/CSysLogger.h"
#include "foundation/FileUtils.h"
#include "foundation/IBErrors.h"
#include "foundation/ProjectConstants.h"
#include "foundation/Scrambler.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"
#include "platform/paths.h"
#include "platform/stringlist.h"

namespace VantrelDBModuleV2 {

namespace {

// Engine codes that say the file is no database or a damaged one.
constexpr long kBadDBFormat = 335544323;
constexpr long kDBCorrupt = 335544335;
constexpr long kBadPageType = 335544403;
constexpr long kBadPage = 335544405;
constexpr long kBadChecksum = 335544649;
constexpr long kPageTypeError = 335544650;
constexpr long kIOError = 335544344;
constexpr long kUnknownObjectSqlCode = -204;

// The cached fields of a record line, in order; 0 stands for the
// accessible flag.
constexpr int kCacheFields[] = {fid::RowIndex,  0,          fid::Name,       fid::FileName,   fid::ProductID,
                                fid::TanaLCode, fid::TanaSCode, fid::Mode,   fid::AuthorityCode, fid::ETB,
                                kFileDateField, kFileSizeField, fid::Data1,  fid::BuildDate,  fid::InstallDate,
                                fid::SysData,   fid::UpdateDate};

// RowIndex as the sort reads it: an integer text, anything else 0.
long long sortKeyOf(std::string_view rowIndex) {
  // Plain digits, as the list writes row numbers, need no more.
  if (!rowIndex.empty() && rowIndex.size() <= 18 &&
      std::all_of(rowIndex.begin(), rowIndex.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    long long n = 0;
    for (char c : rowIndex) n = n * 10 + (c - '0');
    return n;
  }
  const std::string text = plat::cp932::trim(rowIndex);
  if (text.empty()) return 0;
  std::size_t used = 0;
  try {
    const long long n = std::stoll(text, &used);
    return used == text.size() ? n : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

// RowIndex as a number for the next free row: commas dropped, the fraction
// cut; none for a text that is no number or none a 64-bit integer holds.
std::optional<long long> rowNumberOf(std::string_view rowIndex) {
  std::string text(rowIndex);
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  text = plat::cp932::trim(text);
  long long whole = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
  if (error == std::errc() && end == text.data() + text.size()) return whole;  // exact, also past 2^53
  const std::optional<double> value = plat::tryStrToFloat(text);
  if (!value || !(*value >= -0x1p63 && *value < 0x1p63)) return std::nullopt;
  return static_cast<long long>(*value);
}

// The fields of one cache line after another, the storage reused.
struct LineFields {
  std::vector<std::string_view> values;  // into text or scratch
  void split(std::string_view line) {
    static const Unscrambler unscrambler(ProjectConstants::kFileListCacheKey);
    text.clear();
    unscrambler.append(line, text);
    plat::commaTextSplit(text, values, scratch);
  }

 private:
  std::string text, scratch;
};

// The place of a field in a cache line.
constexpr std::size_t placeOf(int field) {
  for (std::size_t i = 0; i < std::size(kCacheFields); ++i)
    if (kCacheFields[i] == field) return i;
  return std::size(kCacheFields);
}

template <int field>
std::string_view valueOf(const std::vector<std::string_view>& values) {
  constexpr std::size_t i = placeOf(field);
  return i < values.size() ? values[i] : std::string_view();
}

// A date or size field's number, when its text is exactly how a number is
// written (what the scan compares the file's with).
std::optional<std::int64_t> integerOf(std::string_view text) {
  std::int64_t n = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, n);
  if (error != std::errc() || at != end) return std::nullopt;
  // from_chars takes no "+" or blank; what is left to refuse is a leading
  // zero and "-0".
  const char* digits = text.data() + (text.front() == '-');
  if (*digits == '0' && (end - digits > 1 || digits != text.data())) return std::nullopt;
  return n;
}

std::unique_ptr<CStdData> recordOfValues(const std::vector<std::string_view>& values) {
  auto record = std::make_unique<CStdData>();
  const std::size_t n = std::min(values.size(), std::size(kCacheFields));
  for (std::size_t i = 0; i < n; ++i) {
    if (kCacheFields[i] == 0) {
      const std::optional<double> flag =
          values[i] == "0" ? std::optional<double>(0) : plat::tryStrToFloat(values[i]);
      record->setAccessible(flag && *flag == 1);
    } else {
      record->setFieldText(kCacheFields[i], std::string(values[i]));
    }
  }
  record->setFieldText(fid::TanaCode, record->getFieldText(fid::TanaLCode) + record->getFieldText(fid::TanaSCode));
  const std::string file = record->getFieldText(fid::FileName);
  if (isPathCodedDB(file)) record->setFieldText(fid::ProductID, file);
  return record;
}

std::unique_ptr<CStdData> decodeLine(std::string_view line) {
  LineFields fields;
  fields.split(line);
  return recordOfValues(fields.values);
}

}  // namespace

// ---- entries -----------------------------------------------------------------------

CDBFileList::Entry::Entry(std::unique_ptr<CStdData> record) : record_(std::move(record)) { keysFromRecord(); }

// The keys as recordOfValues would give them.
CDBFileList::Entry::Entry(const std::shared_ptr<CacheText>& cache, std::size_t index,
                          const std::vector<std::string_view>& values)
    : keyText_(cache), lines_(cache.get()), line_(index) {
  std::string& keys = cache->keys;
  const auto keep = [&keys](std::string_view text) {
    const std::size_t at = keys.size();
    keys.append(text);
    return std::string_view(keys).substr(at);
  };
  file = keep(valueOf<fid::FileName>(values));
  rowIndex = keep(valueOf<fid::RowIndex>(values));
  code = isPathCodedDB(file) ? file : keep(valueOf<fid::ProductID>(values));
  order = sortKeyOf(rowIndex);
  date = integerOf(valueOf<kFileDateField>(values));
  size = integerOf(valueOf<kFileSizeField>(values));
}

void CDBFileList::Entry::refreshKeys() {
  if (record_) keysFromRecord();  // else still its line: unchanged
}

void CDBFileList::Entry::keysFromRecord() {
  // The text the keys pointed into stays with the new one: the maps may
  // still hold views of it.
  struct Keys {
    std::string text;
    std::shared_ptr<const void> before;
  };
  const std::string fileText = record_->getFieldText(fid::FileName);
  const std::string rowText = record_->getFieldText(fid::RowIndex);
  const std::string codeText = record_->getFieldText(fid::ProductID);
  auto keys = std::make_shared<Keys>();
  keys->text = fileText + rowText + codeText;
  keys->before = std::move(keyText_);
  const std::string_view all = keys->text;
  file = all.substr(0, fileText.size());
  rowIndex = all.substr(fileText.size(), rowText.size());
  code = all.substr(fileText.size() + rowText.size());
  order = sortKeyOf(rowIndex);
  date = integerOf(record_->getFieldText(kFileDateField));
  size = integerOf(record_->getFieldText(kFileSizeField));
  keyText_ = std::move(keys);
}

CStdData* CDBFileList::Entry::get() const {
  if (!record_ && lines_) {
    record_ = decodeLine(lines_->lines[line_]);
    lines_ = nullptr;
  }
  return record_.get();
}

DBOpenFailure classifyOpenFailure(const CException& e) {
  IBErrorCodes codes;
  if (!readIBErrorCodes(e.getMessage(), codes)) return DBOpenFailure::Environment;
  switch (codes.errorCode) {
    case kBadDBFormat:
    case kDBCorrupt:
    case kBadPageType:
    case kBadPage:
    case kBadChecksum:
    case kPageTypeError:
      return DBOpenFailure::Damaged;
    case kIOError:
      // Reading the file's pages failed; opening or locking it is the
      // environment's business.
      return plat::cp932::contains(codes.engineMessage, "\"read\"") ? DBOpenFailure::Damaged
                                                                     : DBOpenFailure::Environment;
    default:
      break;
  }
  if (codes.sqlCode == kUnknownObjectSqlCode &&
      plat::cp932::contains(plat::cp932::toUpperAscii(codes.engineMessage), "SYSINFORMATION"))
    return DBOpenFailure::Damaged;
  return DBOpenFailure::Environment;
}

CDBFileList::CDBFileList() = default;

CDBFileList::~CDBFileList() = default;

void CDBFileList::clearRecords() {
  records_.clear();
  codeMap_.clear();
  byFile_.clear();
  byRowIndex_.clear();
  cursor_ = 0;
  changed_ = false;
}

// ---- walk and search ----------------------------------------------------------

CStdData* CDBFileList::find(int fieldID, const std::string& text) {
  if (records_.empty()) return nullptr;
  // The keys answer without decoding a record.
  const std::string_view Entry::*key = fieldID == fid::ProductID ? &Entry::code
                                  : fieldID == fid::FileName ? &Entry::file
                                  : fieldID == fid::RowIndex ? &Entry::rowIndex
                                                             : nullptr;
  for (cursor_ = 0; cursor_ < records_.size(); ++cursor_) {
    const Entry& e = records_[cursor_];
    if (key ? e.*key == text : e->getFieldText(fieldID) == text) return e.get();
  }
  return nullptr;
}

std::string CDBFileList::getFileOfItem(const CDataItem& item) const {
  return getFileOfCode(item.getFieldText(fid::ProductID));
}

void CDBFileList::remove(const std::string& code) {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].code == code) {
      dropRecord(i);
      fromCache_ = false;
      sortRecords();
      saveCache();
      return;
    }
  }
}

// ---- records -------------------------------------------------------------------

void CDBFileList::addRecord(std::unique_ptr<CStdData> record) { addEntry(Entry(std::move(record))); }

void CDBFileList::addEntry(Entry entry) {
  try {
    codeMap_.add(entry.file, entry.code);
  } catch (const std::runtime_error&) {
    return;  // the first file met with a code keeps it
  }
  byFile_.assign(entry.file, records_.size());
  byRowIndex_.add(entry.rowIndex, records_.size());
  records_.push_back(std::move(entry));
  cursor_ = records_.size() - 1;
  changed_ = true;
}

void CDBFileList::dropRecord(std::size_t index) {
  codeMap_.remove(records_[index].code);
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
  reindex();
  cursor_ = 0;
  changed_ = true;
}

void CDBFileList::reindex() {
  byFile_.clear();
  byRowIndex_.clear();
  for (std::size_t i = 0; i < records_.size(); ++i) {
    byFile_.assign(records_[i].file, i);
    byRowIndex_.add(records_[i].rowIndex, i);
  }
}

void CDBFileList::sortRecords() {
  cursor_ = 0;
  // A list read back from its cache is in order already.
  const auto before = [](const Entry& a, const Entry& b) { return a.order < b.order; };
  if (std::is_sorted(records_.begin(), records_.end(), before)) return;
  std::stable_sort(records_.begin(), records_.end(), before);
  reindex();
  cursor_ = 0;
}

long long CDBFileList::nextFreeRowIndex() const {
  if (records_.size() == 9999) return -1;
  long long largest = 0;
  for (const Entry& r : records_)
    if (const std::optional<long long> n = rowNumberOf(r.rowIndex)) largest = std::max(largest, *n);
  return largest == std::numeric_limits<long long>::max() ? -1 : largest + 1;
}

void CDBFileList::checkRowIndex(CStdData& record) {
  const std::string rowIndex = record.getFieldText(fid::RowIndex);
  const std::size_t* first = byRowIndex_.find(rowIndex);  // the first listed record of that text
  if (!first) return;
  const std::string file = record.getFieldText(fid::FileName);
  if (records_[*first].file == file) return;
  const long long number = nextFreeRowIndex();
  record.setFieldText(fid::RowIndex, std::to_string(number));
  CSysLogger::getInstance()->add("行番号重複のため[ " + record.getFieldText(fid::Name) + " ]は " +
                                 std::to_string(number) + " 行目に移動しました。");
  // A listed record moved: its keys and the index of row numbers follow it.
  if (const std::size_t* listed = byFile_.find(file)) {
    records_[*listed].refreshKeys();
    reindex();
  }
  changed_ = true;
}

void CDBFileList::checkRowIndex(Entry& entry) {
  const std::size_t* first = byRowIndex_.find(entry.rowIndex);
  if (!first || records_[*first].file == entry.file) return;
  checkRowIndex(*entry);
}

// ---- scan ------------------------------------------------------------------------

void CDBFileList::scan() {
  // Records that are exactly the cache's lines of this folder, from the last
  // scan; they stand for those lines while the cache file is unchanged.
  std::vector<Entry> kept;
  std::shared_ptr<const CacheText> keptLines;
  ViewIndex keptByFile, keptByRowIndex;
  if (fromCache_ && keptFolder_ == folder_ && keptKind_ == kind_ && keptDepth_ == depth_) {
    kept = std::move(records_);
    keptLines = std::move(cacheLines_);
    keptByFile = std::move(byFile_);
    keptByRowIndex = std::move(byRowIndex_);
  }
  fromCache_ = false;
  clearRecords();
  skipped_.clear();
  unknownVersion_.clear();
  opened_ = 0;
  cacheLines_.reset();

  CFileList lister;
  lister.setDepth(depth_);
  lister.setExtension(getDBExtension(kind_));
  std::exception_ptr listingFailure;
  try {
    lister.getFileList(folder_);
  } catch (...) {
    listingFailure = std::current_exception();
  }
  static const std::vector<TFileInfo> kNone;
  const std::vector<TFileInfo>& files = listingFailure ? kNone : lister.entries();

  // The cache names files the listing has met: their records come first,
  // without opening the files.
  ViewIndex listed;
  listed.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) listed.add(files[i].path, i);
  const auto exists = [&](std::string_view path) {
    return listingFailure ? plat::path::fileExists(path) : listed.contains(path);
  };
  bool cached = false;
  TFileInfo cacheFile;
  if (!kept.empty() && readFileInfo(getCachePath(), cacheFile) && cacheFile.size == keptCacheFile_.size &&
      cacheFile.dosTime == keptCacheFile_.dosTime && cacheFileTime() == keptCacheTime_ &&
      keptByFile.allKeys(exists)) {
    records_ = std::move(kept);
    cacheLines_ = std::move(keptLines);
    byFile_ = std::move(keptByFile);
    byRowIndex_ = std::move(keptByRowIndex);
    for (const Entry& r : records_) codeMap_.add(r.file, r.code);
    cached = true;
  } else {
    cached = loadCacheOf(exists);
  }
  if (listingFailure) std::rethrow_exception(listingFailure);
  if (!files.empty() && !readers_) throw std::logic_error("CDBFileList::scan: no table modules to read with");

  // The modules that read new files are made when the first one is met.
  std::vector<std::unique_ptr<CDatabaseModule>> readers;
  for (const TFileInfo& f : files) handleFile(f.path, f.dosTime, f.size, readers);
  readers.clear();

  sortRecords();
  const bool onlyCache = cached && !changed_;
  saveCache();
  fromCache_ = onlyCache && readFileInfo(getCachePath(), keptCacheFile_);
  keptCacheTime_ = cacheFileTime();
  keptFolder_ = folder_;
  keptKind_ = kind_;
  keptDepth_ = depth_;
  reportLeftInPlace();
}

void CDBFileList::handleFile(const std::string& path, std::int64_t date, std::int64_t size,
                             std::vector<std::unique_ptr<CDatabaseModule>>& readers) {
  if (const std::size_t* at = byFile_.find(path)) {
    const std::size_t i = *at;
    Entry& known = records_[i];
    if (known.date == date && known.size == size) {
      checkRowIndex(known);
      cursor_ = i;
      runProgress();
      return;
    }
    dropRecord(i);  // the file changed since it was cached: read it again
  }

  if (readers.empty()) readers = readers_->createReaders(kind_, connecter_, library_);
  CStdData record;
  std::string opened = path;
  if (readNewFile(record, path, opened, readers)) {
    record.setFieldText(fid::FileName, opened);
    checkRowIndex(record);
    // Opening a database touches its file: keep the date and size it has
    // now, so that the next scan meets it unchanged.
    TFileInfo after;
    const bool known = readFileInfo(opened, after);
    record.setFieldText(kFileDateField, std::to_string(known ? after.dosTime : date));
    record.setFieldText(kFileSizeField, std::to_string(known ? after.size : size));
    addRecord(std::make_unique<CStdData>(std::move(record)));
  }
  runProgress();
}

bool CDBFileList::readNewFile(CStdData& record, const std::string& path, std::string& opened,
                              std::vector<std::unique_ptr<CDatabaseModule>>& readers) {
  CDatabaseModule& sys = *readers.front();
  auto finish = [&sys] {
    try {
      sys.commit();
    } catch (...) {
    }
    try {
      sys.close();
    } catch (...) {
    }
    try {
      sys.logout();
    } catch (...) {
    }
  };
  try {
    bool listedRow = false;
    bool switching = false;
    try {
      sys.logout();
      ++opened_;
      switching = true;
      sys.changeDBFile(path);
      opened = sys.getDBFileName();
      listedRow = readRows(record, opened, readers);
    } catch (...) {
      // The login may have trimmed a blank-padded name before it failed.
      if (switching && !sys.getDBFileName().empty()) opened = sys.getDBFileName();
      finish();
      throw;
    }
    finish();
    return listedRow;
  } catch (IBExeInfoMissmatch&) {
    return false;  // made for a newer program: left alone
  } catch (SQLVersionNotFoundException& e) {
    unknownVersion_.emplace_back(opened, e.version());  // a version the tool does not know: left alone
  } catch (SQLSequenceNotFoundException&) {
    throw;  // the library is at fault, not the file
  } catch (CException& e) {
    if (classifyOpenFailure(e) == DBOpenFailure::Damaged)
      CDBSandBox::getInstance()->move(opened);
    else
      skipped_.push_back(opened);
  } catch (const std::exception&) {
    skipped_.push_back(opened);
  }
  runProgress();
  return false;
}

bool CDBFileList::readRows(CStdData& record, const std::string& path,
                           std::vector<std::unique_ptr<CDatabaseModule>>& readers) {
  CDatabaseModule& sys = *readers.front();
  sys.runSelectMulti();
  if (sys.eof()) return false;
  record.clear();
  sys.getCurrentData(record);
  for (std::size_t i = 1; i < readers.size(); ++i) {
    CDatabaseModule& more = *readers[i];
    more.runSelectMulti();
    if (!more.eof()) more.getCurrentData(record);
    more.commit();
  }
  if (kind_ == kFieldDB || kind_ == kNTN) record.setFieldText(fid::ProductID, path);
  return true;
}

// ---- a database just installed ---------------------------------------------------

bool CDBFileList::readOpenDatabase(CStdData& record) {
  if (!readers_) throw std::logic_error("CDBFileList::readOpenDatabase: no table modules to read with");
  std::vector<std::unique_ptr<CDatabaseModule>> readers = readers_->createReaders(kind_, connecter_, library_);
  const bool read = readRows(record, "", readers);
  readers.front()->commit();
  readers.front()->close();
  return read;
}

bool CDBFileList::addStamped(CStdData record, const std::string& path) {
  // A login trims a blank-padded name (renaming the file): that is a
  // scan's to do.
  const std::string name = plat::path::fileName(path);
  const std::string stem = plat::path::stem(name), extension = plat::path::extension(name);
  TFileInfo info;
  if (plat::cp932::trim(stem) != stem || plat::cp932::trim(extension) != extension || !readFileInfo(path, info))
    return false;
  record.setFieldText(fid::FileName, path);
  if (kind_ == kFieldDB || kind_ == kNTN) record.setFieldText(fid::ProductID, path);
  checkRowIndex(record);
  record.setFieldText(kFileDateField, std::to_string(info.dosTime));
  record.setFieldText(kFileSizeField, std::to_string(info.size));
  addRecord(std::make_unique<CStdData>(std::move(record)));
  fromCache_ = false;
  sortRecords();
  return true;
}

namespace {
// Files reported as left in place, by reason and path, in this run.
std::unordered_set<std::string>& reportedFiles() {
  static std::unordered_set<std::string> reported;
  return reported;
}
bool firstReport(const char* reason, const std::string& path) {
  return reportedFiles().insert(std::string(reason) + '\n' + path).second;
}
}  // namespace

void CDBFileList::reportLeftInPlace() const {
  std::string locked, unknown;
  for (const std::string& path : skipped_) {
    if (!firstReport("open", path)) continue;
    CSysLogger::getInstance()->add("データベースファイルを開けませんでした[ " + path + " ]");
    locked += "\r\n" + path;
  }
  for (const auto& [path, version] : unknownVersion_) {
    if (!firstReport("version", path)) continue;
    CSysLogger::getInstance()->add("DBVersionに対応するSQLがないため開きませんでした[ " + path + " ]（DBVersion：" +
                                   version + "）");
    unknown += "\r\n" + path + "（DBVersion：" + version + "）";
  }
  if (locked.empty() && unknown.empty()) return;
  std::string text;
  if (!locked.empty())
    text = "次のデータベースファイルを開けなかったため、一覧に加えていません。\r\n"
           "ファイルはそのまま残してあります。\r\n" + locked;
  if (!unknown.empty())
    text += (text.empty() ? "" : "\r\n\r\n") +
            std::string("次のデータベースファイルはDBVersionに対応するSQLシーケンスライブラリがないため、"
                        "一覧に加えていません。\r\nファイルはそのまま残してあります。\r\n") +
            unknown;
  plat::showMessage("CDBFileList::scan", text, plat::MsgIcon::Warning);
}

// ---- cache -----------------------------------------------------------------------

std::string CDBFileList::getCachePath() const {
  return plat::path::includeTrailingDelimiter(folder_) + kCacheFileName;
}

std::string CDBFileList::encodeCacheLine(const CDataItem& record) {
  const bool pathCoded = isPathCodedDB(record.getFieldText(fid::FileName));
  std::vector<std::string> values;
  values.reserve(std::size(kCacheFields));
  for (int id : kCacheFields) {
    if (id == 0)
      values.push_back(record.isAccessible() ? "1" : "0");
    else if (id == fid::ProductID && pathCoded)
      values.push_back(record.getFieldText(fid::FileName));
    else
      values.push_back(record.getFieldText(id));
  }
  return scrambleText(plat::commaTextJoin(values), ProjectConstants::kFileListCacheKey);
}

std::unique_ptr<CStdData> CDBFileList::decodeCacheLine(const std::string& line) {
  std::unique_ptr<CStdData> record = decodeLine(line);
  if (!plat::path::fileExists(record->getFieldText(fid::FileName))) return nullptr;
  return record;
}

void CDBFileList::saveCache() {
  const std::string path = getCachePath();
  if (records_.empty()) {
    // No cache is written for an empty list, but the one there must not
    // outlive the records it names: a database replaced under its name
    // within the two seconds the cached date tells apart, and of the same
    // size, would be taken for the one it replaced.
    std::error_code ec;
    if (cacheLines_ || plat::path::fileExists(path)) std::filesystem::remove(plat::path::toOsPath(path), ec);
    cacheLines_.reset();
    changed_ = false;
    return;
  }
  // A list that is what the cache file said keeps that file.
  if (!changed_ && cacheLines_ && plat::path::fileExists(path)) return;
  if (!isFixedDrive(path)) return;
  std::vector<std::string> lines;
  lines.reserve(records_.size() + 1);
  lines.push_back(kCacheMarker);
  for (const Entry& r : records_) {
    lines.push_back(encodeCacheLine(*r));
    runProgress();
  }
  auto text = std::make_shared<CacheText>(plat::linesToText(lines));
  if (!cacheLines_ || !std::equal(lines.begin(), lines.end(), cacheLines_->lines.begin(), cacheLines_->lines.end()) ||
      !plat::path::fileExists(path)) {
    try {
      plat::saveTextToFile(path, text->text);
    } catch (const plat::EInOutError&) {
      // The cache only spares reading the databases again: a folder that
      // takes no file (read-only, full) is listed without it, and an older
      // cache must not stay behind to name records it no longer matches.
      std::error_code ec;
      std::filesystem::remove(plat::path::toOsPath(path), ec);
      cacheLines_.reset();
      return;
    }
  }
  cacheLines_ = std::move(text);
  changed_ = false;
}

bool CDBFileList::loadCache() {
  return loadCacheOf([](std::string_view path) { return plat::path::fileExists(path); });
}

std::int64_t CDBFileList::cacheFileTime() const {
  struct stat st;
  if (::stat(plat::path::toOsPath(getCachePath()).c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

CDBFileList::CacheText::CacheText(std::string bytes) : text(std::move(bytes)), lines(plat::textToLineViews(text)) {}

std::shared_ptr<CDBFileList::CacheText> CDBFileList::readCacheText() const {
  const std::string path = getCachePath();
  if (!plat::path::fileExists(path)) return std::make_shared<CacheText>();
  try {
    return std::make_shared<CacheText>(plat::loadTextFromFile(path));
  } catch (const plat::EInOutError&) {
    return std::make_shared<CacheText>();
  }
}

// A record read back stays its line until it is used: only the keys are
// taken here.
bool CDBFileList::loadCacheOf(const std::function<bool(std::string_view)>& exists) {
  cacheLines_.reset();
  std::shared_ptr<CacheText> cache = readCacheText();
  const std::vector<std::string_view>& lines = cache->lines;
  if (lines.size() < 2 || lines[0] != kCacheMarker) return false;
  cache->keys.reserve(cache->text.size() / 2 + 1);
  bool dropped = false;
  LineFields fields;
  const std::size_t most = records_.size() + lines.size() - 1;
  records_.reserve(most);
  byFile_.reserve(most);
  byRowIndex_.reserve(most);
  codeMap_.reserve(most);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    fields.split(lines[i]);
    Entry entry(cache, i, fields.values);
    const std::size_t before = records_.size();
    if (exists(entry.file)) addEntry(std::move(entry));
    dropped = dropped || records_.size() == before;
    runProgress();
  }
  sortRecords();
  // The list is the cache file's until something changes.
  changed_ = dropped;
  cacheLines_ = std::move(cache);
  return true;
}

void CDBFileList::deleteCache() {
  const std::string path = getCachePath();
  if (!plat::path::fileExists(path)) return;
  std::error_code ec;
  std::filesystem::remove(plat::path::toOsPath(path), ec);
  if (ec) throw plat::EInOutError(path + " を削除できません。");
}

}  // namespace VantrelDBModuleV2
