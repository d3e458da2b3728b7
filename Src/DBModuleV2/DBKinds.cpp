#include "Src/DBModuleV2/DBKinds.h"

#include <stdexcept>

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
}  // namespace

int getDBKind(std::string_view extension) {
  for (const auto& k : kKinds)
    if (extension == k.extension) return k.code;
  return kNoKind;
}

std::string getDBExtension(int kind) {
  for (const auto& k : kKinds)
    if (kind == k.code) return k.extension;
  return {};
}

bool isPathCodedDB(std::string_view filePath) {
  // Neither "/" nor "." is ever a trail byte, so the bytes find the name's
  // extension as a CP932 reading would (run for every cached record).
  std::string_view name = filePath.substr(filePath.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const int kind = getDBKind(plat::cp932::toUpperAscii(name.substr(dot + 1)));
  return kind == kFieldDB || kind == kNTN;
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

}  // namespace VantrelDBModuleV2
