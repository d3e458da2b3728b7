#pragma once
// Database kinds: codes, file extensions and the two-way map between
// database codes and the files of one kind folder.
#include <map>
#include <unordered_map>
#include <string>
#include <string_view>

namespace VantrelDBModuleV2 {

enum DBKindCode {
  kNoKind = 0,
  kKisoTanka = 1,    // NSD
  kKoujiKousyu = 2,  // NZZ
  kTankahyou = 3,    // NST
  kSyokeihi = 4,     // NSK
  kReport = 5,       // NRP
  kFieldDB = 6,      // NJB, identified by its path
  kNTN = 7,          // NTN, identified by its path, no tables here
  kSekouPackage = 8  // NSP
};

// Extension (upper case, no dot; compared exactly) -> kind code, 0 if none.
int getDBKind(std::string_view extension);
// Kind code -> extension, empty for an unknown code.
std::string getDBExtension(int kind);
// Kinds 6 and 7 are identified by their file path instead of a ProductID.
bool isPathCodedDB(std::string_view filePath);

// Database code (ProductID, or the path for path-coded kinds) <-> file path.
class CDBFileAndCodeMap {
 public:
  // Throws std::runtime_error("コードが重複しています。") when the code is
  // already listed; a file listed under another code is re-keyed.
  void add(const std::string& filePath, const std::string& code);
  std::string getFileOfCode(const std::string& code) const;
  void remove(const std::string& code);
  int count() const { return static_cast<int>(fileMap_.size()); }
  void clear();

 private:
  std::unordered_map<std::string, std::string> codeMap_;  // code -> file
  std::unordered_map<std::string, std::string> fileMap_;  // file -> code
};

}  // namespace VantrelDBModuleV2
