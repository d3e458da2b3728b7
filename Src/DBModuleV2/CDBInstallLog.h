#pragma once
// "Installed.Log" of one kind folder: the kit databases installed into it,
// one line per database Name. A line is the comma text of six values: install
// date, BuildDate, ProductID, Name, InstallInfo, "TRUE"/"FALSE" (installed
// under an overwriting product-ID rule).
#include <cstddef>
#include <string>
#include <vector>

namespace VantrelDBModuleV2 {

class CDBInstallLog {
 public:
  struct ST_LogData {
    std::string installDate;  // "yyyy/mm/dd"
    std::string buildDate;
    std::string productID;
    std::string name;         // the kit database's Name; the key of the log
    std::string installInfo;
    bool overWrite = false;

    bool operator==(const ST_LogData&) const = default;
  };

  // Binds the log to folder + "/Installed.Log"; nothing is read yet. Only a
  // non-empty folder on a fixed drive is ever written to.
  explicit CDBInstallLog(const std::string& folder);

  // Replaces the records by those of the file (none when it is missing) and
  // sorts them. A faulty line (not six values, or an install date that is no
  // date) is reported in a warning box and left out; the next save drops it.
  // An unreadable file raises plat::EInOutError.
  void load();
  // Writes every record, in order, when the log is on a fixed drive and its
  // folder exists; otherwise does nothing. The old file stays whole when the
  // write fails (plat::EInOutError).
  void save() const;
  // Latest day first; within one day greatest InstallInfo first; within
  // one InstallInfo greatest ProductID first, then smallest Name (byte-wise),
  // so that the order never depends on the order the records came in (a log
  // saved after every install equals one saved once at the end). The cursor
  // goes back to the first record. plat::EConvertError (records unchanged)
  // when an install date is no date.
  void sort();

  // Cursor to the first record of that Name (exact); false leaves it at the
  // end.
  bool find(const std::string& name);
  // Replaces the record at the cursor; plat::EInvalidOperation at the end.
  void update(const ST_LogData& data);
  // Appends; the cursor keeps its position (at the end it then stands on the
  // new record).
  void add(const ST_LogData& data);
  // The installer's record of one database: replaces the record of its Name
  // (find, update) or appends it.
  void put(const ST_LogData& data);

  void first() { cursor_ = 0; }
  void next() {
    if (cursor_ < records_.size()) ++cursor_;
  }
  bool isEnd() const { return cursor_ >= records_.size(); }
  bool isEmpty() const { return records_.empty(); }
  // Copy of the record at the cursor; plat::EInvalidOperation at the end.
  ST_LogData getCurrent() const;

  // One line -> record; plat::EInOutError("CDBInstallLog::convToStruct")
  // unless the line holds exactly six values.
  static ST_LogData convToStruct(const std::string& line);
  // One line whatever the values hold: a control character (a line break
  // among them) is written as a blank.
  static std::string toText(const ST_LogData& data);

  const std::string& getLogPath() const { return logPath_; }
  bool isOnFixedDrive() const { return fixedDrive_; }

 private:
  std::string logPath_;
  std::vector<ST_LogData> records_;
  std::size_t cursor_ = 0;
  bool fixedDrive_ = false;
};

}  // namespace VantrelDBModuleV2
