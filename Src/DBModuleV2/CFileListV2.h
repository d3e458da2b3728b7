#pragma once
// The plain lister under the database file lists: walks a folder tree to a
// fixed depth and reports every file with a given extension (compared
// without regard to case) that lies at exactly that depth. The program's
// own work files and folders (isProgramWorkName) are passed over. Entries of a
// folder are taken in name order, so a listing is the same on every run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/TModel.h"

namespace VantrelDBModuleV2 {

struct TFileInfo {
  std::string path;             // folder + "/" + name
  std::int64_t dosTime = 0;     // local last-write time, packed DOS date-time
  std::int64_t size = 0;        // bytes
};

// The packed DOS date-time (two-second resolution) of a local time.
std::int64_t packDosDateTime(int year, int month, int day, int hour, int minute, int second);

// The date and size of a regular file; false when the path names none.
bool readFileInfo(const std::string& path, TFileInfo& info);

class CFileList {
 public:
  CFileList();
  ~CFileList();
  CFileList(const CFileList&) = delete;
  CFileList& operator=(const CFileList&) = delete;

  // Kept without one leading ".".
  void setExtension(const std::string& extension);
  // A negative depth is a caller error (std::invalid_argument).
  void setDepth(int depth);
  // Lists the folder; an empty or missing folder lists nothing.
  // plat::EInOutError "CFileList::getFileList：拡張子が未設定です。" when no
  // extension is set. The model is told of each file as it is found, while
  // it is the current file; the cursor is on the first entry afterwards.
  void getFileList(const std::string& folder);

  std::shared_ptr<TModel> getModel() const { return model_; }
  const std::vector<TFileInfo>& entries() const { return entries_; }
  void first() { cursor_ = 0; }
  void next() { ++cursor_; }
  bool isEnd() const { return cursor_ >= entries_.size(); }
  // The file being reported (during the listing) or at the cursor (after).
  std::string getCurrentPath() const;
  std::int64_t getCurrentTime() const;
  std::int64_t getCurrentSize() const;

 private:
  void listFolder(int fd, const std::string& folder, int level, const std::string& wanted);

  std::string extension_;
  int depth_ = 0;
  std::vector<TFileInfo> entries_;
  std::size_t cursor_ = 0;
  const TFileInfo* reporting_ = nullptr;
  std::shared_ptr<TModel> model_;
};

}  // namespace VantrelDBModuleV2
