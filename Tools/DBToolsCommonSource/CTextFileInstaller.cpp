#include "Tools/DBToolsCommonSource/CTextFileInstaller.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "Tools/DBToolsCommonSource/CChangedProductIDList.h"
#include "Tools/DBToolsCommonSource/InstallSteps.h"
#include "Tools/DBToolsCommonSource/private/InstallSupport.h"
#include "foundation/CIniFile.h"
#include "foundation/FileUtils.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/eventloop.h"
#include "platform/paths.h"
#include "platform/stopsignals.h"
#include "platform/stringlist.h"

namespace DBTools {

namespace fp = plat::path;

namespace {

constexpr char kInstallFailed[] = "インストールに失敗しました。;;";

// The recycle bin's reason on a line of its own, as the system's reasons are.
std::string binCause(const install::WorkFolder::Result& placed) {
  return placed.cause.empty() ? std::string() : "\r\n" + placed.cause;
}

}  // namespace

CTextFileInstaller::CTextFileInstaller(std::string name, std::string caption)
    : name_(std::move(name)), caption_(std::move(caption)), changeList_(CChangedProductIDList::getInstance()) {}

CTextFileInstaller::~CTextFileInstaller() = default;

void CTextFileInstaller::setOptions(const std::string& commaText) { options_ = plat::commaTextSplit(commaText); }

bool CTextFileInstaller::hasOption(const std::string& word) const {
  for (const std::string& o : options_)
    if (plat::cp932::equalsIgnoreCase(o, word)) return true;
  return false;
}

void CTextFileInstaller::fillFileList() {
  groupFolder_ = fp::join(kitFolder_, resourceDir_);
  if (list_) listFiles(*list_, groupFolder_);
}

void CTextFileInstaller::listFiles(ICheckList& list, const std::string& folder) { listFolder(list, folder, ""); }

void CTextFileInstaller::listFolder(ICheckList& list, const std::string& folder, const std::string& prefix) {
  for (const install::DirEntry& e : install::listFolder(folder)) {
    plat::processMessages();
    if (!e.isFolder)
      list.add(prefix + e.name);
    else if (hasOption(kSearchUnderSubDir))
      listFolder(list, fp::join(folder, e.name), prefix + e.name + "/");
  }
}

void CTextFileInstaller::fail(const std::string& text) {
  if (failure_.empty()) failure_ = text;
}

void CTextFileInstaller::installFiles() {
  if (!list_) return;
  recoverDestinations();
  for (int i = 0; i < list_->count(); ++i) {
    failure_.clear();
    plat::processMessages();
    if (plat::stopRequested()) return;
    if (list_->state(i) != CheckState::Checked) continue;
    list_->select(i);
    Outcome outcome = Outcome::Failed;
    try {
      outcome = installOne(list_->text(i));
    } catch (const install::Stopped&) {
      return;  // taken back whole: still pending
    }
    switch (outcome) {
      case Outcome::Installed:
        markInstalled(*list_, i);
        plat::processMessages();
        break;
      case Outcome::Skipped:
        if (skipList_) skipList_->add(kSkipMark + source_);
        break;
      case Outcome::Failed:
        if (errorList_) errorList_->add(kErrorMark + source_);
        if (reasonList_) reasonList_->add(failure_.empty() ? std::string(kInstallFailed) : failure_);
        break;
    }
    failure_.clear();
  }
}

// Before anything is installed: the work an earlier run left in the
// folders this group installs into is rolled back or finished (see
// install::WorkFolder), so that a half-made item is made again whole. The
// group's folders are searched for it too: a later kit without the item
// must not leave a half-placed pair (a new sub-folder beside the old file)
// for good.
void CTextFileInstaller::recoverDestinations() {
  if (!install::isSafeRelativePath(resourceDir_)) return;
  std::set<std::string> folders;
  try {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root = fp::toOsPath(fp::join(target_, resourceDir_));
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name;
      try {
        name = fp::fromOsPath(it->path().filename());
      } catch (const plat::EPlatformError&) {
        continue;
      }
      if (!isProgramWorkName(name)) continue;
      it.disable_recursion_pending();
      folders.insert(fp::fromOsPath(it->path().parent_path()));
    }
  } catch (const plat::EPlatformError&) {
    // A target that has no OS path has nothing to recover.
  }
  for (int i = 0; i < list_->count(); ++i) {
    std::string relative = list_->text(i);
    if (relative.rfind(kInstalledMark, 0) == 0) relative.erase(0, std::string(kInstalledMark).size());
    if (install::isSafeRelativePath(relative)) folders.insert(fp::parent(fp::join(target_, resourceDir_, relative)));
  }
  // A folder of another kind below (a database's, whose record only its
  // own recovery redoes) is left to it; one of ours that cannot be settled
  // is a failed item.
  for (const std::string& folder : folders) {
    if (!fp::directoryExists(folder)) continue;
    for (const install::WorkFolder::Unsettled& u : install::WorkFolder::recoverFolder(folder, nullptr)) {
      if (errorList_) errorList_->add(kErrorMark + u.item);
      if (reasonList_) reasonList_->add(kInstallFailed + u.text());
    }
  }
}

CTextFileInstaller::Outcome CTextFileInstaller::installOne(const std::string& relative) {
  source_ = fp::join(groupFolder_, relative);
  destination_.clear();
  if (!install::isSafeRelativePath(relative) || !install::isSafeRelativePath(resourceDir_)) {
    fail("ファイル名が不正です。;;ファイル名：" + source_);
    return Outcome::Failed;
  }
  if (!fp::fileExists(source_)) {
    fail((install::present(source_) ? "インストール元のファイルが通常のファイルではありません。;;ファイル名："
                                    : "インストール元のファイルが見つかりません。;;ファイル名：") +
         source_);
    return Outcome::Failed;
  }
  destination_ = fp::join(target_, resourceDir_, relative);
  if ((fp::fileExists(destination_) || fp::directoryExists(destination_)) && decideExisting()) return Outcome::Skipped;
  return copyFile() ? Outcome::Installed : Outcome::Failed;
}

bool CTextFileInstaller::decideExisting() {
  switch (mode_) {
    case kNewName: {
      const std::string folder = fp::parent(destination_);
      const std::string name = makeUniqueFileCopyName(fp::fileName(source_), folder);
      if (name.empty()) return true;
      destination_ = fp::join(folder, name);
      return false;
    }
    case kReplace:
      return false;
    case kReplaceIfNewer:
      return !(getFileWriteTime(destination_) < getFileWriteTime(source_));
    default:
      return true;
  }
}

// The item is made whole in a work folder beside its destination (the
// file copied and rewritten, its sub-folder copied), then put in place:
// the sub-folder first, the file last; the file's rename is the commit of
// the item. The replaced file and sub-folder go to the recycle bin after
// it, all in install::WorkFolder::place (which owns the order and the
// recovery rules).
bool CTextFileInstaller::copyFile() {
  try {
    const bool replacing = fp::fileExists(destination_);
    if (fp::directoryExists(destination_)) {
      fail("インストール先のファイルの削除に失敗しました。;;ファイル名：" + destination_);
      return false;
    }
    const std::string folder = fp::parent(destination_);
    if (int err = 0; !fp::forceDirectories(folder, err)) {
      fail("インストール先フォルダの作成に失敗しました。;;インストール先フォルダ：" + folder + "\r\n" +
           plat::systemErrorText(err));
      return false;
    }
    install::WorkFolder work(folder);
    if (int err = 0; !::copyFile(source_, work.newFile(), "", "", &err)) {
      install::stopIfCancelled(err);
      fail("ファイルのコピーに失敗しました。;;コピー元ファイル名：" + source_ + "\r\nコピー先ファイル名：" + destination_ +
           (err ? "\r\n" + plat::systemErrorText(err) : std::string()));
      return false;
    }
    setOwnerWritable(work.newFile());
    if (!rewriteProductIDs(work.newFile())) {
      fail("製品IDの書き換えに失敗しました。;;ファイル名：" + destination_);
      return false;
    }
    if (!writeNameKey(work.newFile(), fp::fileName(destination_))) return false;
    install::reachStep("file.copied");
    SubDir sub;
    if (!prepareSubDir(work, sub)) return false;

    install::WorkFolder::Placing placing;
    placing.plan = {fp::fileName(destination_), sub.name, ""};
    placing.replacesDir = sub.replaces;
    if (replacing) placing.replacedFile = fp::fileName(destination_);
    placing.planned = "file.planned";
    placing.dirPlaced = "file.dir-placed";
    placing.dirParked = "file.dir-parked";
    placing.fileParked = "file.parked";
    placing.renamed = "file.renamed";
    placing.trashed = "file.trashed";
    placing.unparked = "file.unparked";
    const install::WorkFolder::Result placed = work.place(placing);
    const std::string destDir = sub.name.empty() ? std::string() : fp::join(folder, sub.name);
    const std::string copyFailed =
        "ファイルのコピーに失敗しました。;;コピー元ファイル名：" + source_ + "\r\nコピー先ファイル名：" + destination_;
    switch (placed.placed) {
      case install::WorkFolder::Placed::Done:
        return true;
      case install::WorkFolder::Placed::DirNotParked:
        fail("インストール先フォルダの削除に失敗しました。;;インストール先フォルダ：" + destDir);
        return false;
      case install::WorkFolder::Placed::DirNotPlaced:
        fail("サブフォルダのコピーに失敗しました。;;コピー元フォルダ：" + sub.source + "\r\nコピー先フォルダ：" + destDir);
        return false;
      case install::WorkFolder::Placed::FileNotParked:
        fail("インストール先のファイルの削除に失敗しました。;;ファイル名：" + destination_);
        return false;
      case install::WorkFolder::Placed::NotCommitted:
        fail(copyFailed);
        return false;
      case install::WorkFolder::Placed::NotTrashed:
        if (placed.refused == sub.name)
          fail("インストール先フォルダの削除に失敗しました。;;インストール先フォルダ：" + destDir + binCause(placed));
        else
          fail("インストール先のファイルの削除に失敗しました。;;ファイル名：" + destination_ + binCause(placed));
        return false;
      case install::WorkFolder::Placed::PartlyTrashed:
        // The new file and sub-folder are in place; what the bin refused is
        // kept aside until a later run moves it there.
        fail("インストールしましたが、置き換えた" +
             std::string(placed.refused == sub.name ? "フォルダ" : "ファイル") +
             "を「ごみ箱」へ移動できません。次回のインストールで移動します。;;" +
             (placed.refused == sub.name ? "インストール先フォルダ：" + destDir : "ファイル名：" + destination_) +
             binCause(placed));
        return false;
    }
    return false;
  } catch (const plat::EPlatformError& e) {
    fail(kInstallFailed + std::string(e.what()));
    return false;
  }
}

bool CTextFileInstaller::rewriteProductIDs(const std::string& file) {
  if (changeList_->isEmpty()) return true;
  std::string bytes;
  try {
    bytes = plat::loadTextFromFile(file);
  } catch (const plat::EPlatformError&) {
    return false;
  }
  // Not text: installed byte for byte.
  if (bytes.find('\0') != std::string::npos) return true;
  std::vector<install::Line> lines = install::splitKeepingEnds(bytes);
  bool changed = false;
  for (install::Line& l : lines) changed = changeList_->rewriteLine(l.text) || changed;
  return !changed || install::rewriteFile(file, install::joinLines(lines));
}

bool CTextFileInstaller::readSubDirName(std::string& name) const {
  name.clear();
  std::string section, key;
  if (!install::splitSectionKey(subDirKey_, section, key)) return true;
  try {
    CIniFile ini(source_);
    ini.load();
    name = ini.readString(section, key);
    return true;
  } catch (const plat::EPlatformError&) {
    return false;
  }
}

// Copies the sub-folder the kit file names into the work folder and
// settles the name it takes: its own, or in mode 0 beside an installed one
// a free copy name, written into the new file's key. Modes 1 and 2 replace
// an installed folder of that name.
bool CTextFileInstaller::prepareSubDir(install::WorkFolder& work, SubDir& sub) {
  if (subDirKey_.empty()) return true;
  std::string name;
  if (!readSubDirName(name)) {
    fail("サブフォルダ名の読み込みに失敗しました。;;ファイル名：" + source_);
    return false;
  }
  if (name.empty()) return true;
  if (!install::isAcceptedName(name)) {
    fail("サブフォルダ名が不正です。;;サブフォルダ名：" + name);
    return false;
  }
  sub.source = fp::join(fp::parent(source_), name);
  if (!fp::directoryExists(sub.source)) return true;
  const std::string parent = fp::parent(destination_);
  std::string destDir = fp::join(parent, name);
  auto copyFailed = [&](int err = 0) {
    fail("サブフォルダのコピーに失敗しました。;;コピー元フォルダ：" + sub.source + "\r\nコピー先フォルダ：" + destDir +
         (err ? "\r\n" + plat::systemErrorText(err) : std::string()));
    return false;
  };
  const bool exists = install::present(destDir);
  if (exists && mode_ == kNewName) {
    name = makeUniqueFolderCopyName(name, parent);
    if (name.empty()) return copyFailed();
    destDir = fp::join(parent, name);
    std::string section, key;
    install::splitSectionKey(subDirKey_, section, key);
    if (!install::writeIniValue(work.newFile(), section, key, name)) {
      fail("設定の書き込みに失敗しました。;;ファイル名：" + destination_ + "\r\nキー：" + subDirKey_);
      return false;
    }
  } else if (exists && !fp::directoryExists(destDir)) {
    fail("インストール先フォルダの削除に失敗しました。;;インストール先フォルダ：" + destDir);
    return false;
  }
  if (int err = 0; !copyDir(sub.source, work.newDir(), "", &err)) {
    install::stopIfCancelled(err);
    return copyFailed(err);
  }
  work.shareMade();
  install::reachStep("file.dir-copied");
  sub.name = name;
  sub.replaces = exists && mode_ != kNewName;
  return true;
}

bool CTextFileInstaller::writeNameKey(const std::string& file, const std::string& installedName) {
  std::string section, key;
  if (rewriteNameKey_.empty() || !install::splitSectionKey(rewriteNameKey_, section, key)) return true;
  if (install::writeIniValue(file, section, key, fp::stem(installedName))) return true;
  fail("設定の書き込みに失敗しました。;;ファイル名：" + destination_ + "\r\nキー：" + rewriteNameKey_);
  return false;
}

}  // namespace DBTools
