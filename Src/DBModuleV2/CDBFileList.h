#pragma once
// The catalogue of the database files of one kind in one folder: one
// record per database (its system-information row, for some kinds one more
// row, the file path, date and size), sorted by RowIndex, with the two-way
// map between database code and file. A cache file in the folder
// ("Chache.nch") spares opening the files already listed.
//
// A scan opens each file the cache does not name (or whose date or size no
// longer match it). A file the engine calls damaged or no database goes to
// the sandbox; a file that cannot be opened for another reason (engine,
// account, rights, a lock held elsewhere), or whose DBVersion the statement
// library does not know, stays where it is and is not listed. Such files
// are reported at the end of the scan, each once per run of the program
// (the installer rescans a folder many times).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Src/DBModuleV2/CAbstractDBFileList.h"
#include "Src/DBModuleV2/CDatabaseModule.h"
#include "Src/DBModuleV2/CFileListV2.h"
#include "Src/DBModuleV2/DBKinds.h"
#include "Src/DBModuleV2/ViewIndex.h"
#include "dataitems/CStdData.h"

class CSQLLibrary;
class CException;

namespace VantrelDBModuleV2 {

class CDBConnecter;

// The table modules a scan reads a new file with; the tables layer
// implements it.
class CDBScanReaders {
 public:
  virtual ~CDBScanReaders() = default;
  // Built on the connecter and library: the system-information module
  // first, then the modules whose first row fills the record as well.
  virtual std::vector<std::unique_ptr<CDatabaseModule>> createReaders(
      int kind, std::shared_ptr<CDBConnecter> connecter, std::shared_ptr<CSQLLibrary> library) const = 0;
};

// Why a database file could not be opened or read.
enum class DBOpenFailure {
  Damaged,      // the engine says it is no database, or a damaged one
  Environment,  // engine, account, rights or a lock held elsewhere
};
DBOpenFailure classifyOpenFailure(const CException& e);

// Field ids of the file's date (packed DOS date-time) and size; no
// registered names.
inline constexpr int kFileDateField = 420;
inline constexpr int kFileSizeField = 421;

class CDBFileList : public CAbstractDBFileList {
 public:
  static constexpr const char* kCacheFileName = "Chache.nch";
  static constexpr const char* kCacheMarker = "XJRy";

  CDBFileList();
  ~CDBFileList() override;
  CDBFileList(const CDBFileList&) = delete;
  CDBFileList& operator=(const CDBFileList&) = delete;

  void setConnecter(std::shared_ptr<CDBConnecter> connecter) { connecter_ = std::move(connecter); }
  void setSQLLibrary(std::shared_ptr<CSQLLibrary> library) { library_ = std::move(library); }
  void setReaders(std::shared_ptr<const CDBScanReaders> readers) { readers_ = std::move(readers); }
  void setKind(int kind) { kind_ = kind; }
  int getKind() const { return kind_; }
  void setFolder(const std::string& folder) { folder_ = folder; }
  const std::string& getFolder() const { return folder_; }
  void setDepth(int depth) { depth_ = depth; }
  // Run after every record and file of a scan (the message queue).
  void setProgress(std::function<void()> progress) { progress_ = std::move(progress); }

  // Rebuilds the list. Raises plat::EInOutError for a kind without
  // extension, and SQLSequenceNotFoundException when the statement library
  // lacks a statement the reading needs for a version it knows (the tool is
  // at fault, not the file): then nothing is moved and the cache is not
  // written.
  void scan();

  bool isEmpty() const { return records_.empty(); }
  int count() const { return static_cast<int>(records_.size()); }
  void first() { cursor_ = 0; }
  void next() { ++cursor_; }
  bool isEnd() const { return cursor_ >= records_.size(); }
  CStdData* getCurrent() const { return isEnd() ? nullptr : records_[cursor_].get(); }
  // Records are read, not changed, through the pointers the list hands out.
  // The first record whose field equals the text; the cursor is left on it
  // (at the end when none; unchanged for an empty list).
  CStdData* find(int fieldID, const std::string& text);
  std::string getFileOfCode(const std::string& code) const override { return codeMap_.getFileOfCode(code); }
  std::string getFileOfItem(const CDataItem& item) const;
  // Drops the record of the code, sorts and writes the cache.
  void remove(const std::string& code);

  // ---- a database just installed, without a rescan
  // The record a scan reads from the database the connecter has open (the
  // same table modules, through that attachment); the attachment stays.
  // False when it has no system-information row (a scan lists no record).
  bool readOpenDatabase(CStdData& record);
  // Lists `record` (from readOpenDatabase) as the file at `path`, which no
  // longer changes: its date and size as the file has them now, its row
  // number checked as a scan would. The cache is not written (saveCache,
  // once for many). False, and nothing listed, where a scan would list it
  // otherwise (the file is gone, or its name is blank-padded).
  bool addStamped(CStdData record, const std::string& path);
  const ViewFileAndCodeMap& getCodeMap() const { return codeMap_; }

  // ---- cache
  std::string getCachePath() const;
  void saveCache();
  // True when the marker matched and a record line was read.
  bool loadCache();
  // plat::EInOutError when the file stays.
  void deleteCache();
  static std::string encodeCacheLine(const CDataItem& record);
  // The record of a line; null when its file no longer exists.
  static std::unique_ptr<CStdData> decodeCacheLine(const std::string& line);

  // ---- what the last scan did
  // Files left in place because they could not be opened (environment).
  const std::vector<std::string>& getSkippedFiles() const { return skipped_; }
  // Files left in place because the statement library has no statements
  // for their DBVersion: (path, version).
  const std::vector<std::pair<std::string, std::string>>& getUnknownVersionFiles() const { return unknownVersion_; }
  // Database files the last scan opened.
  int getOpenedCount() const { return opened_; }

 private:
  // A cache file's text and its lines; beside them the keys of the records
  // read back from it.
  struct CacheText {
    CacheText() = default;
    explicit CacheText(std::string bytes);
    CacheText(const CacheText&) = delete;  // views point into it
    CacheText& operator=(const CacheText&) = delete;
    std::string text;
    std::vector<std::string_view> lines;  // into text
    // Reserved once, half the text: a record's keys are never longer than
    // half its line (two characters a byte), so the entries' views into it
    // stay put.
    std::string keys;
  };

  // A listed record. One read back from the cache stays its cache line
  // until something asks for the record; beside it the keys a scan and the
  // maps need, the date and size as numbers (kept in step by the list
  // whenever it changes a record).
  class Entry {
   public:
    Entry() = default;
    // Keys taken from the record.
    Entry(std::unique_ptr<CStdData> record);  // NOLINT: a record is an entry
    // Line `index` of the cache's lines; `values` is the line's fields,
    // already split (it is not kept). The keys go to the cache's key text.
    Entry(const std::shared_ptr<CacheText>& cache, std::size_t index, const std::vector<std::string_view>& values);
    // The record, decoded from its line on first use.
    CStdData* get() const;
    CStdData& operator*() const { return *get(); }
    CStdData* operator->() const { return get(); }
    // The keys again from the record, after the list changed it.
    void refreshKeys();

    // Into text the entry keeps: they stay valid while it lives, moved or
    // not, also when its keys are taken again.
    std::string_view file;      // FileName
    std::string_view rowIndex;  // RowIndex as written
    std::string_view code;      // ProductID
    long long order = 0;        // RowIndex as the sort reads it
    // kFileDateField and kFileSizeField, none unless the text is an integer
    // as written by the list.
    std::optional<std::int64_t> date, size;

   private:
    void keysFromRecord();
    std::shared_ptr<const void> keyText_;  // what the keys point into
    mutable std::unique_ptr<CStdData> record_;
    mutable const CacheText* lines_ = nullptr;  // while record_ is null; keyText_ holds it
    std::size_t line_ = 0;
  };

  bool loadCacheOf(const std::function<bool(std::string_view)>& exists);
  // Empty when there is none or it cannot be read.
  std::shared_ptr<CacheText> readCacheText() const;
  // The cache file's last-write time in nanoseconds; -1 when there is none.
  std::int64_t cacheFileTime() const;
  void handleFile(const std::string& path, std::int64_t date, std::int64_t size,
                  std::vector<std::unique_ptr<CDatabaseModule>>& readers);
  // `opened` becomes the name the file has after the login (which trims a
  // blank-padded name).
  bool readNewFile(CStdData& record, const std::string& path, std::string& opened,
                   std::vector<std::unique_ptr<CDatabaseModule>>& readers);
  // The first rows of the readers into the record, the open database's
  // path standing in for its code where the kind says so; false when
  // there is no system-information row.
  bool readRows(CStdData& record, const std::string& path, std::vector<std::unique_ptr<CDatabaseModule>>& readers);
  void addRecord(std::unique_ptr<CStdData> record);
  void addEntry(Entry entry);
  void dropRecord(std::size_t index);
  void reindex();
  void checkRowIndex(CStdData& record);
  // The same for a listed record, decoding it only when it moves.
  void checkRowIndex(Entry& entry);
  // -1 when no row number is free.
  long long nextFreeRowIndex() const;
  void sortRecords();
  void reportLeftInPlace() const;
  void clearRecords();
  void runProgress() const {
    if (progress_) progress_();
  }

  int kind_ = 0;
  std::string folder_;
  int depth_ = 0;
  std::shared_ptr<CDBConnecter> connecter_;
  std::shared_ptr<CSQLLibrary> library_;
  std::shared_ptr<const CDBScanReaders> readers_;
  std::vector<Entry> records_;
  std::size_t cursor_ = 0;
  ViewFileAndCodeMap codeMap_;  // over the records' keys
  std::function<void()> progress_;
  std::vector<std::string> skipped_;
  std::vector<std::pair<std::string, std::string>> unknownVersion_;
  int opened_ = 0;
  // As read or last written; shared with the records still undecoded.
  std::shared_ptr<const CacheText> cacheLines_;
  // Place of each record by FileName, and of the first record of each
  // RowIndex text.
  ViewIndex byFile_;
  ViewIndex byRowIndex_;
  bool changed_ = false;  // since the cache was read or written
  // The records are the cache lines of the last scan, unchanged.
  bool fromCache_ = false;
  TFileInfo keptCacheFile_;         // the cache file they stand for
  std::int64_t keptCacheTime_ = -1;
  std::string keptFolder_;
  int keptKind_ = 0;
  int keptDepth_ = 0;
};

}  // namespace VantrelDBModuleV2
