#pragma once
// Where database files that cannot be read go: the sandbox folder of the
// open configuration, keeping their place below the database root. Every
// move adds a block to an in-memory report.
#include <memory>
#include <string>
#include <vector>

namespace VantrelDBModuleV2 {

class CDBSandBox {
 public:
  static std::shared_ptr<CDBSandBox> getInstance();

  // Copies the file to its place under the sandbox root and deletes it.
  // True when both happened, or for an empty path. A file outside the
  // database root (or with no sandbox root configured) is not touched and
  // the move fails; a failed copy leaves the file where it was.
  bool move(const std::string& path);

  // The sandbox place of a file: the leading database root replaced by the
  // sandbox root; empty when the file is not below the database root or
  // either root is empty.
  static std::string destinationOf(const std::string& path, const std::string& databaseRoot,
                                   const std::string& sandBoxRoot);

  const std::vector<std::string>& getReport() const { return report_; }
  const std::string& getDetail() const { return detail_; }

 private:
  std::vector<std::string> report_;
  std::string detail_;
};

}  // namespace VantrelDBModuleV2
