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
// Over std::string_view (BasicDBFileAndCodeMap<std::string_view>) it keeps
// views of texts that the owner keeps alive while they are listed.
template <class Text>
class BasicDBFileAndCodeMap {
 public:
  // Throws std::runtime_error("コードが重複しています。") when the code is
  // already listed; a file listed under another code is re-keyed.
  void add(const Text& filePath, const Text& code);
  std::string getFileOfCode(const Text& code) const;
  void remove(const Text& code);
  int count() const { return static_cast<int>(fileMap_.size()); }
  void clear();
  // Room for that many entries without rehashing.
  void reserve(std::size_t entries) {
    codeMap_.reserve(entries);
    fileMap_.reserve(entries);
  }

 private:
  std::unordered_map<Text, Text> codeMap_;  // code -> file
  std::unordered_map<Text, Text> fileMap_;  // file -> code
};
using CDBFileAndCodeMap = BasicDBFileAndCodeMap<std::string>;
extern template class BasicDBFileAndCodeMap<std::string>;
extern template class BasicDBFileAndCodeMap<std::string_view>;

}  // namespace VantrelDBModuleV2
