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
  std::string ext = plat::path::extension(filePath);
  if (ext.empty()) return false;
  int kind = getDBKind(plat::cp932::toUpperAscii(ext.substr(1)));
  return kind == kFieldDB || kind == kNTN;
}

void CDBFileAndCodeMap::add(const std::string& filePath, const std::string& code) {
  if (codeMap_.count(code)) throw std::runtime_error("コードが重複しています。");
  auto old = fileMap_.find(filePath);
  if (old != fileMap_.end()) codeMap_.erase(old->second);
  fileMap_[filePath] = code;
  codeMap_[code] = filePath;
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
