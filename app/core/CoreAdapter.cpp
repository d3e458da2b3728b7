/*
 * Implements IInstallerCore by forwarding each call to one of four shared objects, all fetched
 * once in the constructor through getInstance. These are the tool settings from "Brellmark.ini" in
 * the program folder, the changed-product-ID list, the database importer rooted at the default kit
 * folder, and the other-file installer list. The constructor hands the importer the addresses of
 * the condition dialog's error, reason, skip and per-kind lists, and hands the other-file list the
 * dialog's pages. From then on, what the core does shows up in those dialog widgets.
 */
#include "app/core/CoreAdapter.h"

#include "Tools/DBToolsCommonSource/CChangedProductIDList.h"
#include "Tools/DBToolsCommonSource/CDBImport.h"
#include "Tools/DBToolsCommonSource/CDBInformationFile.h"
#include "Tools/DBToolsCommonSource/CTextFileInstallerList.h"
#include "Tools/DBToolsCommonSource/CTextFileInstaller.h"
#include "Tools/DBToolsCommonSource/CVantrelInstallerConfig.h"
#include "app/control/CMainController.h"
#include "platform/paths.h"

namespace {

using namespace DBTools;

class CoreAdapter : public IInstallerCore {
 public:
  // Each kind list is paired with its setter through the KindIndex enum, so the dialog's page
  // order and these six setter calls must stay in step.
  CoreAdapter(IConditionsView& cond, const std::string& programFolder) {
    settings_ = CVantrelInstallerConfig::getInstance(plat::path::join(programFolder, "Brellmark.ini"));
    changes_ = CChangedProductIDList::getInstance();
    import_ = CDBImport::getInstance(CMainController::defaultKitFolder(programFolder));
    import_->useErrorList(&cond.errorList());
    import_->useReasonList(&cond.reasonList());
    import_->useSkipList(&cond.skipList());
    import_->setKisoTankaList(&cond.kindList(KisoTanka));
    import_->setKoujiKousyuList(&cond.kindList(KoujiKousyu));
    import_->setTankahyouList(&cond.kindList(Tankahyou));
    import_->setSyokeihiList(&cond.kindList(Syokeihi));
    import_->setReportList(&cond.kindList(Report));
    import_->setSekouPackageList(&cond.kindList(SekouPackage));
    others_ = CTextFileInstallerList::getInstance(&cond.otherFilePages());
  }

  std::string defaultSearchPath() override { return settings_->getDefaultSearchPath(); }
  std::string searchPath(int n) override { return settings_->getSearchPath(n); }

  // The identity is filled in only after a successful read; when the information file cannot be
  // read, out is left untouched and the caller gets false.
  bool readKitInformation(const std::string& folder, KitIdentity& out) override {
    CDBInformationFile info(folder);
    if (!info.read()) return false;
    out = KitIdentity{info.getKitID(),   info.getKitName(),  info.getIDPart1(),
                      info.getIDPart2(), info.getIDPart3(), info.getIDPart4()};
    return true;
  }

  bool checkToolResources() override { return import_->checkToolResources(); }
  void checkDirs(const std::string& folder) override { import_->checkDirs(folder); }
  void fillKindLists() override { import_->fillKindLists(); }
  void setAllChecked(bool on) override { import_->setAllChecked(on); }
  void setAutoMode(bool on) override { import_->setAutoMode(on); }
  void setImportMode(int mode) override { import_->setImportMode(mode); }
  bool prepareTarget(const std::string& target) override { return import_->prepareTarget(target); }
  void installKind(ICheckList& list, const std::string& kind) override { import_->installKind(list, kind); }
  void clearChangedProductIDs() override { changes_->clear(); }

  void setOtherKitFolder(const std::string& folder) override { others_->setKitFolder(folder); }
  void buildOtherInstallers() override { others_->buildInstallers(); }
  void attachOtherLists(ITextList* errors, ITextList* reasons, ITextList* skips) override {
    others_->attachErrorList(errors);
    others_->attachReasonList(reasons);
    others_->attachSkipList(skips);
  }
  void setOtherAllChecked(bool on) override { others_->setAllChecked(on); }
  void setOtherMode(int mode) override { others_->setMode(mode); }
  void setOtherTarget(const std::string& target) override { others_->setTarget(target); }
  void installOtherFiles() override { others_->installAll(); }
  // Pairs each installer's name with its list box, in the order installers() returns them. The
  // result holds plain pointers, so it owns none of the lists.
  std::vector<std::pair<std::string, const ICheckList*>> otherGroups() override {
    std::vector<std::pair<std::string, const ICheckList*>> out;
    for (const auto& installer : others_->installers()) out.emplace_back(installer->getName(), installer->getListBox());
    return out;
  }

 private:
  // Holding the shared pointers keeps each object alive for at least as long as the adapter.
  std::shared_ptr<CVantrelInstallerConfig> settings_;
  std::shared_ptr<CChangedProductIDList> changes_;
  std::shared_ptr<CDBImport> import_;
  std::shared_ptr<CTextFileInstallerList> others_;
};

}  // namespace

// CoreAdapter sits in an anonymous namespace, so this factory is the only way other files can
// create one.
std::unique_ptr<IInstallerCore> makeInstallerCore(IConditionsView& conditions, const std::string& programFolder) {
  return std::make_unique<CoreAdapter>(conditions, programFolder);
}
