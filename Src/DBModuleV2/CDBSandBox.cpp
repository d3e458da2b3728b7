/*
 * Moves a problem database file into the sandbox folder by copying it to its mirrored place and
 * deleting the original. One process-wide instance keeps a running report of every attempt.
 * destinationOf maps the path using the configured roots; move creates the destination's parent,
 * copies, removes, and then appends a report block.
 */
#include "Src/DBModuleV2/CDBSandBox.h"

#include <filesystem>
#include <system_error>

#include "foundation/CSysConfig.h"
#include "foundation/FileUtils.h"
#include "platform/paths.h"

namespace VantrelDBModuleV2 {

std::shared_ptr<CDBSandBox> CDBSandBox::getInstance() {
  // A function-local static is built on the first call and shared by every later caller, so
  // report_ grows across the whole run.
  static const std::shared_ptr<CDBSandBox> sandbox(new CDBSandBox);
  return sandbox;
}

std::string CDBSandBox::destinationOf(const std::string& path, const std::string& databaseRoot,
                                      const std::string& sandBoxRoot) {
  const std::string from = plat::path::excludeTrailingDelimiter(databaseRoot);
  const std::string to = plat::path::excludeTrailingDelimiter(sandBoxRoot);
  if (from.empty() || to.empty() || from == "/" || to == "/") return std::string();
  const std::string prefix = plat::path::includeTrailingDelimiter(from);
  // With roots "/db" and "/sb", "/db/a/x.mdb" has prefix "/db/" and becomes "/sb/a/x.mdb";
  // "/dbx/y", or "/db/" itself, gives empty.
  if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) return std::string();
  const std::string destination = plat::path::includeTrailingDelimiter(to) + path.substr(prefix.size());
  // Equal roots would copy a file onto itself and then delete it, so that case is refused.
  return destination == path ? std::string() : destination;
}

bool CDBSandBox::move(const std::string& path) {
  if (path.empty()) return true;
  detail_.clear();

  std::string destination;
  if (auto config = CSysConfig::instance())
    destination = destinationOf(path, config->getDatabasePath(), config->getSandBoxPath());

  bool moved = false;
  if (destination.empty()) {
    detail_ = "移動先がデータベースフォルダの外です";
  } else {
    plat::path::forceDirectories(plat::path::parent(destination));
    if (!copyFile(path, destination, "CDBSandBox::move")) {
      detail_ = "ファイルの移動に失敗";
    } else {
      std::error_code ec;
      // The copy already exists here, so a failed removal leaves the file in both places and the
      // move reports failure.
      if (!std::filesystem::remove(plat::path::toOsPath(path), ec) || ec)
        detail_ = path + " の削除に失敗";
      else
        moved = true;
    }
  }

  if (report_.empty()) report_.push_back("下記の問題のあるファイルを別フォルダへ移動させました");
  report_.push_back("*");
  if (!moved) report_.push_back("<!!! この処理は失敗しました。!!!>");
  report_.push_back("問題のあったファイル[ " + path + " ]");
  report_.push_back("→移動先[ " + destination + " ]");
  if (!moved) report_.push_back("問題の発生箇所：" + detail_);
  return moved;
}

}  // namespace VantrelDBModuleV2
