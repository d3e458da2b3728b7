#include "Tools/DBToolsCommonSource/CTextFileInstaller.h"

#include "Tools/DBToolsCommonSource/CChangedProductIDList.h"
#include "Tools/DBToolsCommonSource/private/InstallSupport.h"
#include "foundation/CIniFile.h"
#include "foundation/FileUtils.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/eventloop.h"
#include "platform/paths.h"
#include "platform/stringlist.h"

namespace DBTools {

namespace fp = plat::path;

namespace {

constexpr char kInstallFailed[] = "インストールに失敗しました。;;";

// Removes the new copy unless it was put in place.
struct TemporaryCopy {
  std::string path;
  ~TemporaryCopy() {
    if (!path.empty()) install::removeTree(path);
  }
};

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
  for (int i = 0; i < list_->count(); ++i) {
    failure_.clear();
    plat::processMessages();
    if (list_->state(i) != CheckState::Checked) continue;
    list_->select(i);
    const Outcome outcome = installOne(list_->text(i));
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

CTextFileInstaller::Outcome CTextFileInstaller::installOne(const std::string& relative) {
  source_ = fp::join(groupFolder_, relative);
  destination_.clear();
  if (!install::isSafeRelativePath(relative) || !install::isSafeRelativePath(resourceDir_)) {
    fail("ファイル名が不正です。;;ファイル名：" + source_);
    return Outcome::Failed;
  }
  if (!fp::fileExists(source_)) {
    fail("インストール元のファイルが見つかりません。;;ファイル名：" + source_);
    return Outcome::Failed;
  }
  destination_ = fp::join(target_, resourceDir_, relative);
  if ((fp::fileExists(destination_) || fp::directoryExists(destination_)) && decideExisting()) return Outcome::Skipped;
  if (!copyFile()) return Outcome::Failed;
  if (!copySubDir()) return Outcome::Failed;
  return Outcome::Installed;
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

bool CTextFileInstaller::copyFile() {
  try {
    const bool replacing = fp::fileExists(destination_);
    if (fp::directoryExists(destination_)) {
      fail("インストール先のファイルの削除に失敗しました。;;ファイル名：" + destination_);
      return false;
    }
    const std::string folder = fp::parent(destination_);
    if (!fp::forceDirectories(folder)) {
      fail("インストール先フォルダの作成に失敗しました。;;インストール先フォルダ：" + folder);
      return false;
    }
    // The new copy is made and stamped beside the installed file; the old
    // one leaves only when the new one is complete.
    TemporaryCopy copy{install::temporarySibling(destination_)};
    if (!::copyFile(source_, copy.path, "")) {
      fail("ファイルのコピーに失敗しました。;;コピー元ファイル名：" + source_ + "\r\nコピー先ファイル名：" + destination_);
      return false;
    }
    setOwnerWritable(copy.path);
    if (!rewriteProductIDs(copy.path)) {
      fail("製品IDの書き換えに失敗しました。;;ファイル名：" + destination_);
      return false;
    }
    if (!writeNameKey(copy.path, fp::fileName(destination_))) return false;
    if (replacing && !moveFileToDustBox(destination_, "")) {
      fail("インストール先のファイルの削除に失敗しました。;;ファイル名：" + destination_);
      return false;
    }
    if (!install::renameTo(copy.path, destination_)) {
      fail("ファイルのコピーに失敗しました。;;コピー元ファイル名：" + source_ + "\r\nコピー先ファイル名：" + destination_);
      return false;
    }
    copy.path.clear();
    return true;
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

bool CTextFileInstaller::copySubDir() {
  if (subDirKey_.empty()) return true;
  std::string sub;
  if (!readSubDirName(sub)) {
    fail("サブフォルダ名の読み込みに失敗しました。;;ファイル名：" + source_);
    return false;
  }
  if (sub.empty()) return true;
  if (!install::isSafeComponent(sub)) {
    fail("サブフォルダ名が不正です。;;サブフォルダ名：" + sub);
    return false;
  }
  const std::string sourceDir = fp::join(fp::parent(source_), sub);
  if (!fp::directoryExists(sourceDir)) return true;
  const std::string parent = fp::parent(destination_);
  std::string destDir = fp::join(parent, sub);
  auto copyFailed = [&] {
    fail("サブフォルダのコピーに失敗しました。;;コピー元フォルダ：" + sourceDir + "\r\nコピー先フォルダ：" + destDir);
    return false;
  };
  const bool exists = fp::directoryExists(destDir) || fp::fileExists(destDir);
  if (!exists) return copyDir(sourceDir, destDir, "") || copyFailed();

  if (mode_ == kNewName) {
    const std::string newName = makeUniqueFolderCopyName(sub, parent);
    if (newName.empty()) return copyFailed();
    destDir = fp::join(parent, newName);
    if (!copyDir(sourceDir, destDir, "")) return copyFailed();
    std::string section, key;
    install::splitSectionKey(subDirKey_, section, key);
    if (!install::writeIniValue(destination_, section, key, newName)) {
      fail("設定の書き込みに失敗しました。;;ファイル名：" + destination_ + "\r\nキー：" + subDirKey_);
      return false;
    }
    return true;
  }
  // Replaced as a whole: the new copy first, then the old one to the bin.
  TemporaryCopy copy{install::temporarySibling(destDir)};
  if (!copyDir(sourceDir, copy.path, "")) return copyFailed();
  if (!moveDirToDustBox(destDir, "")) {
    fail("インストール先フォルダの削除に失敗しました。;;インストール先フォルダ：" + destDir);
    return false;
  }
  if (!install::renameTo(copy.path, destDir)) return copyFailed();
  copy.path.clear();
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
