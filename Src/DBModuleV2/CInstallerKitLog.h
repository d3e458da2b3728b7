#pragma once
// "Brellmark.Log" of an installation folder: the data kits applied to it,
// one line per kit name. A line is the comma text of six values: kit name,
// install moment, then the kit id's fourth, first, second and third parts.
// One process-wide object, bound to the target folder of each install run.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace VantrelDBModuleV2 {

class CInstallerKitLog {
 public:
  struct ST_LogData {
    std::string kitName;      // the key of the log
    std::string installTime;  // date-time text, "yyyy/mm/dd[ hh:nn:ss]"
    std::string kitIdPart4;   // kit id characters 11-18
    std::string kitIdPart1;   // characters 1-2
    std::string kitIdPart2;   // characters 3-8
    std::string kitIdPart3;   // characters 9-10

    bool operator==(const ST_LogData&) const = default;
  };

  // The process-wide log bound to folder + "/Brellmark.Log". Another folder
  // than the bound one rebinds it: path and fixed-drive flag anew, no
  // records until the next load.
  static std::shared_ptr<CInstallerKitLog> getInstance(const std::string& folder);
  static void resetInstanceForTest();

  // Replaces the records by those of the file (none when it is missing),
  // entering each line with add (a later line of a kit name replaces the
  // earlier one in its place), then sorts. A faulty line (five or six values
  // needed, and an install moment that is a date) is reported in a warning
  // box and left out; the next save drops it. An unreadable file raises
  // plat::EInOutError.
  void load();
  // Writes every record, in order, when the log is on a fixed drive and its
  // folder exists; otherwise does nothing. The old file stays whole when the
  // write fails (plat::EInOutError).
  void save() const;
  // Latest day first; within one day greatest id second part first; within
  // one id second part smallest name key first (the kit name before its last
  // blank, trimmed, half-width; empty without a blank). Records equal in a
  // pass keep their order. The cursor goes back to the first record.
  // plat::EConvertError (records unchanged) when an install moment is no
  // date.
  void sort();

  // Cursor to the first record of the same kit name (exact); false leaves it
  // at the end.
  bool find(const ST_LogData& data);
  // Replaces the record of the same kit name in its place, or appends; the
  // cursor then stands on it.
  void add(const ST_LogData& data);

  void first() { cursor_ = 0; }
  void next() {
    if (cursor_ < records_.size()) ++cursor_;
  }
  bool isEnd() const { return cursor_ >= records_.size(); }
  // Copy of the record at the cursor; plat::EInvalidOperation at the end.
  ST_LogData getCurrent() const;

  // One line -> record; five values give an empty sixth text; any other
  // count raises plat::EInOutError("CInstallerKitLog::convToStruct").
  static ST_LogData convToStruct(const std::string& line);
  // One line whatever the texts hold: a control character (a line break
  // among them) is written as a blank.
  static std::string toText(const ST_LogData& data);
  // The sort's name key of a kit name.
  static std::string nameKey(const std::string& kitName);

  const std::string& getFolder() const { return folder_; }
  const std::string& getLogPath() const { return logPath_; }
  bool isOnFixedDrive() const { return fixedDrive_; }

 private:
  explicit CInstallerKitLog(const std::string& folder);
  void bind(const std::string& folder);

  std::string folder_;
  std::string logPath_;
  std::vector<ST_LogData> records_;
  std::size_t cursor_ = 0;
  bool fixedDrive_ = false;
};

}  // namespace VantrelDBModuleV2
