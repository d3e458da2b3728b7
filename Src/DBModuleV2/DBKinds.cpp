#include "Src/DBModuleV2/DBKinds.h"

#include <stdexcept>

#include "Src/DBModuleV2/ViewIndex.h"
#include "platform/cp932.h"
#include "platform/paths.h"

namespace VantrelDBModuleV2 {

namespace {
struct KindEntry {
  int code;
  const char* extension;
};
constexpr KindEntry kKinds[] = {{kKisoTanka, "NSD"}, {kKoujiKousyu, "NZZ"}, {kTankahyou, "NST"},
                                {kSyokeihi, "NSK"},  {kReport, "NRP"},      {kFieldDB, "NJB"},
                                {kNTN, "NTN"},       {kSekouPackage, "NSP"}};
std::string_view extensionOf(int kind) {
  for (const auto& k : kKinds)
    if (kind == k.code) return k.extension;
  return {};
}
}  // namespace

int getDBKind(std::string_view extension) {
  for (const auto& k : kKinds)
    if (extension == k.extension) return k.code;
  return kNoKind;
}

std::string getDBExtension(int kind) { return std::string(extensionOf(kind)); }

bool isPathCodedDB(std::string_view filePath) {
  // Neither "/" nor "." is ever a trail byte, so the bytes find the name's
  // extension as a CP932 reading would (run for every cached record).
  std::string_view name = filePath.substr(filePath.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  // Only ASCII can match an extension, and ASCII bytes compare as they are.
  const std::string_view extension = name.substr(dot + 1);
  const auto is = [extension](std::string_view wanted) {
    if (extension.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      const char c = extension[i];
      if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != wanted[i]) return false;
    }
    return true;
  };
  return is(extensionOf(kFieldDB)) || is(extensionOf(kNTN));
}

void CDBFileAndCodeMap::add(const std::string& filePath, const std::string& code) {
  if (!codeMap_.try_emplace(code, filePath).second) throw std::runtime_error("コードが重複しています。");
  const auto [file, added] = fileMap_.try_emplace(filePath, code);
  if (added) return;
  codeMap_.erase(file->second);  // the file's earlier code
  file->second = code;
}

std::string CDBFileAndCodeMap::getFileOfCode(const std::string& code) const {
  auto it = codeMap_.find(code);
  return it == codeMap_.end() ? std::string() : it->second;
}

void CDBFileAndCodeMap::remove(const std::string& code) {
  auto it = codeMap_.find(code);
  if (it == codeMap_.end()) return;
  fileMap_.erase(it->second);
  codeMap_.erase(it);
}

void CDBFileAndCodeMap::clear() {
  codeMap_.clear();
  fileMap_.clear();
}

void ViewFileAndCodeMap::add(std::string_view filePath, std::string_view code) {
  if (!codeMap_.add(code, filePath)) throw std::runtime_error("コードが重複しています。");
  if (fileMap_.add(filePath, code)) return;
  codeMap_.erase(*fileMap_.find(filePath));  // the file's earlier code
  // Keyed by this text of the path now: the one listed before may go first.
  fileMap_.erase(filePath);
  fileMap_.add(filePath, code);
}

void ViewFileAndCodeMap::remove(std::string_view code) {
  const std::string_view* file = codeMap_.find(code);
  if (!file) return;
  fileMap_.erase(*file);
  codeMap_.erase(code);
}

}  // namespace VantrelDBModuleV2
