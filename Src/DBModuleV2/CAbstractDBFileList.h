#pragma once
// What a table module asks of its kind folder's file list: the file of a
// database code. The file list of a kind folder implements it; the modules
// hold it without owning it.
#include <string>

namespace VantrelDBModuleV2 {

class CAbstractDBFileList {
 public:
  virtual ~CAbstractDBFileList() = default;
  // The file path listed for the code; empty when the code is not listed.
  virtual std::string getFileOfCode(const std::string& code) const = 0;
};

}  // namespace VantrelDBModuleV2
