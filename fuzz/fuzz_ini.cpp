// INI files: the text written from a loaded file loads to the same contents
// and writes the same text; a value written under a section and key reads
// back after saving and loading. Input: INI text, or section NUL key NUL value.
#include "foundation/CIniFile.h"
#include "fuzz/fuzz_support.h"
#include "platform/cp932.h"

namespace {

bool hasLineEnd(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

void fuzzOne(std::string_view data) {
  CIniFile loaded;
  loaded.loadFromText(data);
  const std::string text = loaded.toText();
  CIniFile again;
  again.loadFromText(text);
  FUZZ_CHECK(again.toText() == text);
  FUZZ_CHECK(again.sectionNames() == loaded.sectionNames());
  for (const std::string& section : loaded.sectionNames())
    for (const std::string& key : loaded.sectionKeys(section))
      FUZZ_CHECK(again.readString(section, key) == loaded.readString(section, key));

  const std::vector<std::string> parts = fuzz::splitAt(data, '\0');
  if (parts.size() < 3) return;
  const std::string &section = parts[0], &key = parts[1], &value = parts[2];
  // Names the format cannot carry: line ends anywhere; a key that is empty,
  // holds "=" or would read as a comment or section line; a section whose
  // last character is half a double-byte character (its "]" would become
  // that character's trail byte).
  if (hasLineEnd(section) || hasLineEnd(key) || hasLineEnd(value)) return;
  if (key.empty() || key.find('=') != std::string::npos || key[0] == ';' || key[0] == '[') return;
  if (plat::cp932::byteType("[" + section + "]", section.size() + 1) != plat::cp932::ByteType::Single) return;
  CIniFile written;
  written.loadFromText(text);
  written.writeString(section, key, value);
  CIniFile back;
  back.loadFromText(written.toText());
  FUZZ_CHECK(back.readString(section, key) == value);
}
