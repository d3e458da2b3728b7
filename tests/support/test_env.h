#pragma once
// Helpers shared by the test programs.
#include <string>

namespace vt_test {

// A fresh temporary folder, removed with its contents when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }  // CP932 == UTF-8 here (ASCII)
  std::string file(const std::string& name) const;  // path() + "/" + name

 private:
  std::string path_;
};

// Writes/reads raw bytes of a file named in CP932.
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

}  // namespace vt_test
