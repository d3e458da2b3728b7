#pragma once
// The installer of kit databases. At kit load it scans the kit's "Database"
// folder into the kit catalogue and fills the six kind lists; at install it
// prepares one target (its configuration read-only, the tool's statement
// library, one module manager per kind) and installs the checked kit
// databases of one kind at a time under the product-ID rule, recording the
// changed ProductIDs and the kind folder's "Installed.Log".
//
// Crash consistency (the rules are install::WorkFolder's, private/
// InstallSupport.h): each database is copied and stamped in a work folder
// of the kind folder, the database it replaces parked there, the copy
// renamed to its final name (the commit), the parked one moved to the
// recycle bin and the database's "Installed.Log" record saved at once, so
// the log never lags the folder by more than the database in flight.
// prepareTarget recovers every kind folder before its scan: work folders
// of killed runs are rolled back (a parked database returns under its
// name) or, when their commit was done, finished (the log record from the
// plan, the parked database to the recycle bin); one that cannot be
// settled is reported as a failed item. A later change of this road (fewer
// rescans, one attachment) keeps that order and those rules.
#include <array>
#include <memory>
#include <string>

#include "Tools/DBToolsCommonSource/CDBLists.h"
#include "Tools/DBToolsCommonSource/InstallerViews.h"

class CSysConfig;
class CSQLLibrary;
class CStdData;

namespace VantrelDBModuleV2 {
class CAbstractDBModuleManager;
class CDBConnecter;
}  // namespace VantrelDBModuleV2

namespace DBTools {

class CChangedProductIDList;

class CDBImport {
 public:
  // Product-ID rules for a kit database whose ProductID is installed.
  enum ImportMode : int {
    kNewProductID = 0,    // install beside it under a new ProductID (and Name)
    kReplaceIfNewer = 1,  // replace it when the kit's BuildDate is newer, else skip
    kReplace = 2          // replace it
  };
  struct Kind {
    const char* name;       // "KisoTanka", ...
    const char* extension;  // "NSD", ...
  };
  static constexpr std::array<Kind, 6> kKinds = {{{"KisoTanka", "NSD"},
                                                  {"KoujiKousyu", "NZZ"},
                                                  {"Tankahyou", "NST"},
                                                  {"Syokeihi", "NSK"},
                                                  {"Report", "NRP"},
                                                  {"SekouPackage", "NSP"}}};

  // The process-wide installer; the first call fixes the tool's data folder
  // (whose Resources/SQLLib is the statement library for every target).
  static std::shared_ptr<CDBImport> getInstance(const std::string& dataFolder);
  // An installer of its own (tests, runs without windows).
  explicit CDBImport(std::string dataFolder);
  ~CDBImport();
  CDBImport(const CDBImport&) = delete;
  CDBImport& operator=(const CDBImport&) = delete;

  // ---- kit load
  // False (after a message) when the data folder has no Resources/SQLLib.
  bool checkToolResources();
  // Empties the catalogue and scans the folder tree (the kit's "Database").
  void checkDirs(const std::string& folder);
  void fillKindLists();
  void fillKindList(ICheckList& list, const std::string& extension);
  void setAllChecked(bool checked);
  CDBLists& getCatalogue() { return catalogue_; }

  // ---- views and rules
  void useErrorList(ITextList* list) { errorList_ = list; }
  void useReasonList(ITextList* list) { reasonList_ = list; }
  void useSkipList(ITextList* list) { skipList_ = list; }
  void setKisoTankaList(ICheckList* list) { lists_[0] = list; }
  void setKoujiKousyuList(ICheckList* list) { lists_[1] = list; }
  void setTankahyouList(ICheckList* list) { lists_[2] = list; }
  void setSyokeihiList(ICheckList* list) { lists_[3] = list; }
  void setReportList(ICheckList* list) { lists_[4] = list; }
  void setSekouPackageList(ICheckList* list) { lists_[5] = list; }
  // The list of a kind name (any case); null for another name.
  ICheckList* getKindList(const std::string& kindName) const;
  void setImportMode(int mode) { mode_ = mode; }
  int getImportMode() const { return mode_; }
  // Automatic mode: failure texts go to the reason list instead of boxes.
  void setAutoMode(bool on) { autoMode_ = on; }

  // ---- install
  // Reads the target's configuration and makes the six managers, each
  // rescanning its kind folder. False after a message when the target
  // cannot be installed into, and without one when a stop request
  // (plat::stopRequested) came first.
  bool prepareTarget(const std::string& target);
  bool loadTargetConfig(const std::string& target);
  bool createModuleManagers();
  // Installs the checked, pending items of the list into the kind's folder.
  // A stop request ends it between items, or takes back the item whose
  // copy it cut short: the items left stay pending, none counted failed.
  void installKind(ICheckList& list, const std::string& kindName);

  std::shared_ptr<VantrelDBModuleV2::CAbstractDBModuleManager> getModuleManager(const std::string& kindName) const;
  std::string destinationFolder(const std::string& kindName) const;
  // The installed database of that ProductID: its record copied into item.
  static bool findInstalledByProductID(VantrelDBModuleV2::CAbstractDBModuleManager& manager,
                                       const std::string& productID, CStdData& item);
  const std::string& getTargetFolder() const { return target_; }
  const std::string& getDataFolder() const { return dataFolder_; }

 private:
  void checkDirsCore(const std::string& folder);
  // The work earlier runs left in a kind folder, before it is scanned. A
  // committed one's "Installed.Log" record is put back once, never again
  // (install::WorkFolder marks it): its work folder may outlive later runs
  // (a bin that refuses what it parked), and by then a later install of
  // that Name may have put a newer record a second put would replace.
  void recoverKindFolder(const std::string& folder);
  // The failure of one item: shown, or its text for the reason list.
  void reportFailure(const std::string& text, bool& reasonGiven);
  static int kindIndex(const std::string& kindName);

  std::string dataFolder_;
  std::shared_ptr<CSysConfig> config_;
  CDBLists catalogue_;
  std::shared_ptr<CSQLLibrary> library_;
  std::string target_;
  ITextList* errorList_ = nullptr;
  ITextList* reasonList_ = nullptr;
  ITextList* skipList_ = nullptr;
  int mode_ = kNewProductID;
  std::shared_ptr<CChangedProductIDList> changes_;
  bool autoMode_ = false;
  std::array<std::shared_ptr<VantrelDBModuleV2::CDBConnecter>, 6> connecters_;
  std::array<std::shared_ptr<VantrelDBModuleV2::CAbstractDBModuleManager>, 6> managers_;
  std::array<ICheckList*, 6> lists_{};
};

}  // namespace DBTools
