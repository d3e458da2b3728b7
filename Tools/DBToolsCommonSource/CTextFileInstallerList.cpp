/*
 * Holds one text-file installer per complete [OptionNN] group of the tool settings, each with a
 * page on the page control when one is given. buildInstallers reads the groups in order through
 * addInstaller. The attach calls and setMode pass the same list or mode to every installer already
 * built, and installAll runs them in list order against target_. The installing_ flag is set only
 * while installAll runs, and it makes clear and addInstaller refuse to change the list during a
 * run.
 */
#include "Tools/DBToolsCommonSource/CTextFileInstallerList.h"

#include <cctype>

#include "Tools/DBToolsCommonSource/CVantrelInstallerConfig.h"
#include "foundation/CException.h"
#include "foundation/CSysConfig.h"
#include "platform/errors.h"
#include "platform/eventloop.h"
#include "platform/stopsignals.h"

namespace DBTools {

namespace {

// Accepts only ASCII letters, digits and "_", with no leading digit: "Opt_2" passes, while "2Opt",
// "a-b" and "" fail.
bool isComponentName(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  // The c >= 0x80 test rejects high bytes even where the locale's isalnum would count them.
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_') || c >= 0x80) return false;
  return true;
}

}  // namespace

std::shared_ptr<CTextFileInstallerList> CTextFileInstallerList::getInstance(IPageControl* pages) {
  static std::shared_ptr<CTextFileInstallerList> inst;
  // Created once, so the pages and settings of the first call stay for the process. With no
  // settings loaded yet, every addInstaller returns false.
  if (!inst) inst = std::make_shared<CTextFileInstallerList>(pages, CVantrelInstallerConfig::instance());
  return inst;
}

CTextFileInstallerList::CTextFileInstallerList(IPageControl* pages,
                                               std::shared_ptr<CVantrelInstallerConfig> settings)
    : pages_(pages), settings_(std::move(settings)) {}

CTextFileInstallerList::~CTextFileInstallerList() = default;

void CTextFileInstallerList::buildInstallers() {
  clear();
  // Stops at the first incomplete group: with Option01 and Option02 complete and Option03 lacking
  // a Caption, two installers are built. An exception keeps the installers built before it.
  for (int n = 1; n <= 99 && addInstaller(n); ++n) {
  }
}

bool CTextFileInstallerList::addInstaller(int n) {
  refuseWhileInstalling();
  if (!settings_) return false;
  const std::string name = settings_->getOptionName(n);
  const std::string caption = settings_->getOptionCaption(n);
  const std::string resourceDir = settings_->getOptionResourceDir(n);
  // A group lacking Name, Caption or ResourceDir marks the end of the list, not an error.
  if (name.empty() || caption.empty() || resourceDir.empty()) return false;
  if (!isComponentName(name)) throw plat::EInvalidOperation("\"" + name + "\" は正しいコンポーネント名ではありません。");
  for (const auto& i : installers_)
    if (i->getName() == name)
      throw plat::EInvalidOperation("\"" + name + "\" という名前のコンポーネントはすでに存在します。");

  // Built only after every check passes, and kept only once fillFileList returns.
  auto installer = std::make_unique<CTextFileInstaller>(name, caption);
  installer->setKitFolder(kitFolder_);
  installer->setResourceDir(resourceDir);
  installer->setRewriteNameKey(settings_->getOptionRewriteName(n));
  installer->setCopySubDirKey(settings_->getOptionCopySubDirName(n));
  installer->setOptions(settings_->getOptionOptions(n));
  if (pages_) installer->setListBox(pages_->addPage(name, caption));
  installer->fillFileList();
  installers_.push_back(std::move(installer));
  return true;
}

void CTextFileInstallerList::attachErrorList(ITextList* list) {
  for (auto& i : installers_) i->useErrorList(list);
}
void CTextFileInstallerList::attachReasonList(ITextList* list) {
  for (auto& i : installers_) i->useReasonList(list);
}
void CTextFileInstallerList::attachSkipList(ITextList* list) {
  for (auto& i : installers_) i->useSkipList(list);
}
void CTextFileInstallerList::setMode(int mode) {
  for (auto& i : installers_) i->setMode(mode);
}

void CTextFileInstallerList::setTarget(const std::string& folder) { target_ = resolveBinFolder(folder); }

void CTextFileInstallerList::installAll() {
  refuseWhileInstalling();
  installing_ = true;
  // Clears installing_ on every way out: a stop, the loop's end or an exception from an installer.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{installing_};
  for (auto& i : installers_) {
    // A stop request is checked only between installers, so the one running finishes.
    if (plat::stopRequested()) return;
    if (pages_ && i->getListBox()) pages_->showPage(i->getListBox());
    plat::processMessages();
    i->setTarget(target_);
    i->installFiles();
  }
}

void CTextFileInstallerList::setAllChecked(bool checked) {
  for (auto& i : installers_)
    if (i->getListBox()) setPendingChecked(*i->getListBox(), checked);
}

void CTextFileInstallerList::refuseWhileInstalling() const {
  if (installing_) throw plat::EInvalidOperation("ファイルのインストール中は、インストールするファイルの一覧を変更できません。");
}

void CTextFileInstallerList::clear() {
  refuseWhileInstalling();
  // Pages are removed first, while the installers still hold their list boxes.
  for (auto& i : installers_)
    if (pages_ && i->getListBox()) pages_->removePage(i->getListBox());
  installers_.clear();
}

}  // namespace DBTools
