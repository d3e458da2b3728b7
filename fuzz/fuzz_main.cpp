// The driver of every harness. Built by afl-g++-fast: AFL++'s persistent
// mode, the test case in shared memory, many inputs per process. Built by a
// plain compiler: runs each file named on the command line once, to replay
// a finding or the seeds.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/fuzz_support.h"

namespace fuzz {

const std::string& scratchFolder() {
  // Never destroyed: the exit handler that removes the folder runs after
  // the destructors of statics made before it was registered.
  static const std::string* const folder = [] {
    char name[] = "/tmp/vt_fuzz_XXXXXX";
    if (!mkdtemp(name)) fuzzFail("mkdtemp", __FILE__, __LINE__);
    const std::string* made = new std::string(name);
    std::atexit([] { std::filesystem::remove_all(scratchFolder()); });
    return made;
  }();
  return *folder;
}

void writeBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fuzzFail("write scratch file", __FILE__, __LINE__);
}

std::vector<std::string> splitAt(std::string_view data, char sep) {
  std::vector<std::string> out;
  for (;;) {
    const std::size_t at = data.find(sep);
    out.emplace_back(data.substr(0, at));
    if (at == std::string_view::npos) return out;
    data.remove_prefix(at + 1);
  }
}

}  // namespace fuzz

#ifdef __AFL_FUZZ_TESTCASE_LEN

__AFL_FUZZ_INIT();

int main() {
  __AFL_INIT();
  const unsigned char* buf = __AFL_FUZZ_TESTCASE_BUF;
  while (__AFL_LOOP(100000)) {
    const int len = __AFL_FUZZ_TESTCASE_LEN;
    fuzzOne(std::string_view(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(len)));
  }
  return 0;
}

#else

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 2;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fuzzOne(data);
  }
  return 0;
}

#endif
