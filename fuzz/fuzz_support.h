#pragma once
// Shared by the fuzz harnesses: each defines fuzzOne, which runs one input
// and calls FUZZ_CHECK on the round-trip property its parser must keep. A
// broken property aborts, so AFL++ records the input as a crash.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/stringlist.h"

void fuzzOne(std::string_view data);

[[noreturn]] inline void fuzzFail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : fuzzFail(#cond, __FILE__, __LINE__))

namespace fuzz {

// A folder of this process for harnesses whose parser reads a file; removed
// when the process ends.
const std::string& scratchFolder();

// Writes the bytes to the file, replacing it.
void writeBytes(const std::string& path, std::string_view bytes);

// The input cut at every `sep` byte (one piece when there is none).
std::vector<std::string> splitAt(std::string_view data, char sep);

// Each non-blank line of a log text through `parse`; `good` gets every
// record parsed. Returns the number of lines `parse` refused
// (plat::EInOutError), as a log's load reports them.
template <class Parse, class Good>
std::size_t parseLogLines(std::string_view data, Parse parse, Good good) {
  std::size_t bad = 0;
  for (const std::string& line : plat::textToLines(data)) {
    if (plat::cp932::trim(line).empty()) continue;
    try {
      good(parse(line));
    } catch (const plat::EInOutError&) {
      ++bad;
    }
  }
  return bad;
}

}  // namespace fuzz
