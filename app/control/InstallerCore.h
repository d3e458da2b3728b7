#pragma once
// What the window asks of the installer core: tool settings, kit identity,
// kit databases (catalogue, kind lists, install) and the other-file groups.
// The core's adapter implements it; tests use a recording fake.
#include <string>

#include <utility>
#include <vector>

#include "Tools/DBToolsCommonSource/InstallerViews.h"

struct KitIdentity {
  std::string kitId;
  std::string kitName;
  std::string part1;  // characters 1-2
  std::string part2;  // 3-8
  std::string part3;  // 9-10
  std::string part4;  // 11-18
};

class IInstallerCore {
 public:
  virtual ~IInstallerCore() = default;

  // Tool settings: section Search.
  virtual std::string defaultSearchPath() = 0;
  virtual std::string searchPath(int n) = 0;  // 1..9

  // "Information.file" of the kit folder; false when missing or malformed.
  virtual bool readKitInformation(const std::string& kitFolder, KitIdentity& out) = 0;

  // Kit databases.
  virtual bool checkToolResources() = 0;
  virtual void checkDirs(const std::string& databaseFolder) = 0;
  virtual void fillKindLists() = 0;
  virtual void setAllChecked(bool checked) = 0;
  virtual void setAutoMode(bool on) = 0;
  virtual void setImportMode(int mode) = 0;
  virtual bool prepareTarget(const std::string& target) = 0;
  virtual void installKind(DBTools::ICheckList& list, const std::string& kindName) = 0;
  virtual void clearChangedProductIDs() = 0;

  // Other-file groups.
  virtual void setOtherKitFolder(const std::string& folder) = 0;
  virtual void buildOtherInstallers() = 0;
  virtual void attachOtherLists(DBTools::ITextList* errors, DBTools::ITextList* reasons,
                                DBTools::ITextList* skips) = 0;
  virtual void setOtherAllChecked(bool checked) = 0;
  virtual void setOtherMode(int mode) = 0;
  virtual void setOtherTarget(const std::string& target) = 0;
  virtual void installOtherFiles() = 0;
  // The groups in page order: Name and file list.
  virtual std::vector<std::pair<std::string, const DBTools::ICheckList*>> otherGroups() = 0;
};
