// Statement library files: a file read into the map (or refused with the
// library's own error) is written back in the file format, and that file
// reads to the same version and statements.
#include <cstdio>
#include <memory>

#include "Src/DBModuleV2/CSQLLibrary.h"
#include "foundation/CException.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"

namespace {

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Header and body from the bytes; false when the library refuses them.
bool read(std::string_view bytes, CSQLLibraryMap& map) {
  std::string copy(bytes);
  // fmemopen refuses a buffer of size 0.
  copy.push_back('\0');
  std::unique_ptr<std::FILE, Closer> file(fmemopen(copy.data(), bytes.size() + 1, "rb"));
  FUZZ_CHECK(file != nullptr);
  try {
    map.loadHeader(file.get());
    map.loadBody(file.get());
    return true;
  } catch (const CException&) {
    return false;
  }
}

std::string write(const CSQLLibraryMap& map) {
  std::string out = "Version 0.99\nDBVersion " + map.getDBVersion() + "\n";
  for (const auto& [name, text] : map.statements()) {
    // A word after the name keeps its trailing control bytes from being
    // trimmed away with the line's end.
    out += "BEGINSQL " + name + " -\n";
    // The stored text opens with a line end and ends each line with one.
    std::string_view body(text);
    FUZZ_CHECK(body.substr(0, 2) == "\r\n");
    out.append(body.substr(2));
    out += "ENDSQL\n";
  }
  return out;
}

}  // namespace

void fuzzOne(std::string_view data) {
  CSQLLibraryMap map;
  if (!read(data, map)) return;
  const std::string written = write(map);
  CSQLLibraryMap back;
  FUZZ_CHECK(read(written, back));
  FUZZ_CHECK(back.getDBVersion() == map.getDBVersion());
  FUZZ_CHECK(back.statements() == map.statements());
}
