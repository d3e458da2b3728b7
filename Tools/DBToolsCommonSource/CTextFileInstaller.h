#pragma once
// Installs one group of a kit's other files: every file of the group's
// folder under the kit's "OtherData" goes to the same place under the
// target's ResourceDir folder, under a rule for files that exist there
// already. Copies get the changed ProductIDs rewritten; a group may also
// write the installed file's name into an INI key of the file and copy a
// sub-folder the file names.
#include <memory>
#include <string>
#include <vector>

#include "Tools/DBToolsCommonSource/InstallerViews.h"

namespace DBTools {

class CChangedProductIDList;
namespace install {
class WorkFolder;
}

class CTextFileInstaller {
 public:
  // Rules for a destination that exists.
  enum Mode : int {
    kNewName = 0,        // install under the first free copy name; none free: skip
    kReplace = 1,        // replace
    kReplaceIfNewer = 2  // replace when the installed file is older; else skip
  };
  static constexpr const char* kSearchUnderSubDir = "SearchUnderSubDir";

  CTextFileInstaller(std::string name, std::string caption);
  virtual ~CTextFileInstaller();

  void setKitFolder(const std::string& folder) { kitFolder_ = folder; }
  void setResourceDir(const std::string& dir) { resourceDir_ = dir; }
  // "Section,Key": receives the installed file's name without extension.
  void setRewriteNameKey(const std::string& key) { rewriteNameKey_ = key; }
  // "Section,Key": names a sub-folder beside the kit file to copy with it.
  void setCopySubDirKey(const std::string& key) { subDirKey_ = key; }
  void setOptions(const std::string& commaText);
  void setTarget(const std::string& folder) { target_ = folder; }
  void setMode(int mode) { mode_ = mode; }
  void setListBox(ICheckList* list) { list_ = list; }
  ICheckList* getListBox() const { return list_; }
  void useErrorList(ITextList* list) { errorList_ = list; }
  void useReasonList(ITextList* list) { reasonList_ = list; }
  void useSkipList(ITextList* list) { skipList_ = list; }

  const std::string& getName() const { return name_; }
  const std::string& getCaption() const { return caption_; }
  const std::string& getGroupFolder() const { return groupFolder_; }
  bool hasOption(const std::string& word) const;

  // Group folder := kit folder + ResourceDir; its files are added to the
  // check list (with "SearchUnderSubDir" also those of its sub-folders,
  // by their path below the group folder).
  void fillFileList();
  void listFiles(ICheckList& list, const std::string& folder);
  // Installs every checked, pending file; marks each item installed,
  // skipped or failed. A stop request (plat::stopRequested) ends it between
  // items, or takes back the item whose copy it cut short: the items left
  // stay pending, none counted failed.
  void installFiles();

 private:
  enum class Outcome { Installed, Skipped, Failed };
  // The sub-folder an item brings: where it comes from, the name it takes
  // (empty: none) and whether it replaces an installed one.
  struct SubDir {
    std::string source;
    std::string name;
    bool replaces = false;
  };
  void recoverDestinations();
  Outcome installOne(const std::string& relative);
  // True for "skip"; in mode 0 moves the destination to a free copy name.
  bool decideExisting();
  bool copyFile();
  bool rewriteProductIDs(const std::string& file);
  bool prepareSubDir(install::WorkFolder& work, SubDir& sub);
  bool readSubDirName(std::string& name) const;
  bool writeNameKey(const std::string& file, const std::string& installedName);
  void listFolder(ICheckList& list, const std::string& folder, const std::string& prefix);
  void fail(const std::string& text);

  std::string groupFolder_;
  std::string name_;
  std::string caption_;
  std::string target_;
  std::string kitFolder_;
  std::string resourceDir_;
  std::string source_;
  std::string destination_;
  std::string rewriteNameKey_;
  std::string subDirKey_;
  ITextList* errorList_ = nullptr;
  ITextList* reasonList_ = nullptr;
  ITextList* skipList_ = nullptr;
  int mode_ = kNewName;
  ICheckList* list_ = nullptr;
  std::shared_ptr<CChangedProductIDList> changeList_;
  std::vector<std::string> options_;
  std::string failure_;
};

}  // namespace DBTools
