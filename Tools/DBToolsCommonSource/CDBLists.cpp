/*
 * Builds the kit catalogue from file paths fed one by one to examineFile, which reads the manifest
 * beside each file and stores an owned entry under the file's upper-cased extension. Callers walk
 * it with setFilter, first, then next until eof. Because the multimap's keys are sorted, a filter
 * needs only a lower_bound start and a stop at the first greater key. problems_ keys entries by
 * pointer, so its texts stay valid only while entries_ holds those entries; clear drops both
 * together.
 */
#include "Tools/DBToolsCommonSource/CDBLists.h"

#include "Src/DBModuleV2/CDBFileList.h"
#include "Tools/DBToolsCommonSource/CDBManifestFile.h"
#include "dataitems/FieldIDs.h"
#include "foundation/FileUtils.h"
#include "platform/errors.h"
#include "platform/cp932.h"
#include "platform/paths.h"

namespace DBTools {

namespace cp = plat::cp932;

void CDBLists::examineFile(const std::string& path) {
  const std::string name = plat::path::fileName(path);
  // The database-list cache of a kind folder is no kit database.
  if (cp::equalsIgnoreCase(name, VantrelDBModuleV2::CDBFileList::kCacheFileName)) return;
  if (isProgramWorkName(name)) return;
  const std::string key = cp::toUpperAscii(plat::path::extension(path));
  // Made before the read so that an entry can still be listed when the read throws.
  auto entry = std::make_unique<CStdData>();
  try {
    if (!readSystemInfo(path, *entry)) return;
  } catch (const plat::EPlatformError& e) {
    // Drops whatever part of the record was copied, so the error entry carries only its path.
    entry->clearAtoms();
    entry->setFieldText(fid::FileName, path);
    problems_.emplace(entry.get(), "インストール元のデータベースの情報ファイルを読み込めません。\r\nファイル名：" + path +
                                       CDBManifestFile::kSuffix + "\r\n" + e.what());
    entries_.emplace(key, std::move(entry));
    return;
  }
  // A manifest that names another file does not belong to this one.
  if (entry->getFieldText(fid::FileName) != name) return;
  // The bare name is swapped for the full path, which currentFile returns later.
  entry->setFieldText(fid::FileName, path);
  entries_.emplace(key, std::move(entry));
}

bool CDBLists::readSystemInfo(const std::string& path, CStdData& item) {
  CDBManifestFile manifest;
  manifest.manifestName(path);
  const bool ok = manifest.read();
  item.assignItem(manifest.getRecord());
  return ok;
}

const std::string* CDBLists::problemOf(const CStdData* entry) const {
  const auto it = problems_.find(entry);
  return it == problems_.end() ? nullptr : &it->second;
}

void CDBLists::clear() {
  problems_.clear();
  entries_.clear();
  // The old cursor pointed into the cleared map, so it is reset to the new end.
  cursor_ = entries_.end();
}

void CDBLists::setFilter(const std::string& extension) { filter_ = cp::toUpperAscii(extension); }

// Example: with filter ".NSD" and keys ".ABC", ".NSD", ".NSD", ".XYZ", the cursor starts at the
// first ".NSD", and eof turns true at ".XYZ".
void CDBLists::first() { cursor_ = filter_.empty() ? entries_.begin() : entries_.lower_bound(filter_); }

void CDBLists::next() {
  // At the end this does nothing, so extra calls are harmless.
  if (cursor_ != entries_.end()) ++cursor_;
}

bool CDBLists::eof() const {
  if (cursor_ == entries_.end()) return true;
  return !filter_.empty() && cursor_->first > filter_;
}

std::string CDBLists::currentFile() const {
  return cursor_ == entries_.end() ? std::string() : cursor_->second->getFieldText(fid::FileName);
}

CStdData* CDBLists::current() const { return cursor_ == entries_.end() ? nullptr : cursor_->second.get(); }

}  // namespace DBTools
