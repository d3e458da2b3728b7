#pragma once
// Finds installed copies of the product: folders holding its executable.
// Walks folder trees without following symbolic links, passes over folders
// it may not read, and appends every folder where the executable lies to the
// result list.
#include <memory>
#include <string>

#include "Tools/DBToolsCommonSource/InstallerViews.h"
#include "platform/eventloop.h"
#include "platform/ui.h"

class CVantrelEnvSearch {
 public:
  explicit CVantrelEnvSearch(DBTools::ICheckList& results) : results_(results) {}

  // 0: "Pelmora.exe", 1: "Pelmora2.exe", other values look for nothing.
  void setExeGeneration(int generation) { generation_ = generation; }
  void clear() { results_.clear(); }

  // Every fixed drive (local mount point) once, each walk staying on its own
  // filesystem, under a progress dialog that locks nothing. A stop request
  // (plat::stopRequested) ends every walk when the pending events next run.
  void searchAll();
  // A configured path ("\" delimiters allowed). A relative path, or one of
  // Windows form with a drive letter, has no place of its own: it is tried
  // under every fixed mount point; an absolute path is searched as it is.
  void searchPath(const std::string& path);
  // The recursive walk of one folder (CP932).
  void searchFile(const std::string& folder, const std::string& exeName);

  std::string exeName() const;

 private:
  void walk(const std::string& osFolder, const std::string& exeName, unsigned long device);
  void walkOpen(int fd, std::string& osPath, const std::string& exeName, unsigned long device,
                plat::MessagePacer& pacer);

  DBTools::ICheckList& results_;
  int generation_ = 0;
  // A stop request seen by a walk: every walk ends at once from then on.
  bool stopped_ = false;
  std::unique_ptr<plat::IBusyIndicator> busy_;
};
