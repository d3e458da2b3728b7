#include "foundation/CIniFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/readonly.h"
#include "platform/stringlist.h"

namespace cp = plat::cp932;

namespace {

// Key part of a line: everything before its first "=", or nothing when the
// line has none. "=" (0x3D) is never a trail byte, still go by characters.
bool splitKey(std::string_view line, std::string_view& key, std::string_view& value) {
  std::size_t eq = cp::findChar(line, '=');
  if (eq == std::string_view::npos) return false;
  key = line.substr(0, eq);
  value = line.substr(eq + 1);
  return true;
}

bool isSectionLine(std::string_view line) {
  // The closing "]" must be a character of its own, not the trail byte of a
  // double-byte character (0x5D is a valid trail byte).
  return line.size() >= 2 && line.front() == '[' && line.back() == ']' &&
         cp::byteType(line, line.size() - 1) == cp::ByteType::Single;
}

}  // namespace

const CIniFile::Section* CIniFile::findSection(std::string_view name) const {
  for (const auto& s : sections_)
    if (cp::equalsIgnoreCase(s.name, name)) return &s;
  return nullptr;
}

CIniFile::Section* CIniFile::findSection(std::string_view name) {
  return const_cast<Section*>(static_cast<const CIniFile*>(this)->findSection(name));
}

std::size_t CIniFile::findKey(const Section& s, std::string_view key) {
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    std::string_view k, v;
    if (splitKey(s.lines[i], k, v) && cp::equalsIgnoreCase(k, key)) return i;
  }
  return std::string::npos;
}

void CIniFile::loadFromText(std::string_view text) {
  sections_.clear();
  Section* current = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Line ends: CR LF, LF or a lone CR. CR and LF are never trail bytes.
    std::size_t end = text.find_first_of("\r\n", pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (end == std::string_view::npos) {
      pos = text.size();
    } else {
      pos = end + 1;
      if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }

    if (line.empty() || line.front() == ';') continue;
    if (isSectionLine(line)) {
      std::string_view name = line.substr(1, line.size() - 2);
      current = findSection(name);
      if (!current) {
        sections_.push_back(Section{std::string(name), {}});
        current = &sections_.back();
      }
      continue;
    }
    if (current) current->lines.emplace_back(line);
  }
}

void CIniFile::load() {
  std::error_code ec;
  const auto os = plat::path::toOsPath(path_);
  const auto st = std::filesystem::status(os, ec);
  if (st.type() == std::filesystem::file_type::not_found) {
    sections_.clear();
    return;
  }
  if (ec) throw plat::EInOutError(path_ + ": " + ec.message());
  if (std::filesystem::is_directory(st)) throw plat::EInOutError(path_ + ": " + plat::systemErrorText(EISDIR));
  std::ifstream f(os, std::ios::binary);
  if (!f) throw plat::EInOutError(path_ + ": " + plat::systemErrorText(errno));
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) throw plat::EInOutError(path_ + ": " + plat::systemErrorText(errno));
  loadFromText(bytes);
}

std::string CIniFile::toText() const {
  std::string out;
  for (const auto& s : sections_) {
    out += '[';
    out += s.name;
    out += "]\r\n";
    for (const auto& line : s.lines) {
      out += line;
      out += "\r\n";
    }
    out += "\r\n";
  }
  return out;
}

// Through the platform's save: a temporary beside the file takes its place
// in one rename, so a kill or a full disk never leaves half a file. Where no
// temporary can be made, the file is written over rather than left old.
void CIniFile::save() const { plat::saveTextToFile(path_, toText(), plat::SaveFallback::writeOver); }

std::string CIniFile::readString(std::string_view section, std::string_view key) const {
  const Section* s = findSection(section);
  if (!s) return {};
  std::size_t i = findKey(*s, key);
  if (i == std::string::npos) return {};
  std::string_view k, v;
  splitKey(s->lines[i], k, v);
  return std::string(v);
}

void CIniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  Section* s = findSection(section);
  if (!s) {
    sections_.push_back(Section{std::string(section), {}});
    s = &sections_.back();
  }
  std::string line = std::string(key) + "=" + std::string(value);
  std::size_t i = findKey(*s, key);
  if (i == std::string::npos)
    s->lines.push_back(std::move(line));
  else
    s->lines[i] = std::move(line);
}

bool CIniFile::sectionExists(std::string_view section) const { return findSection(section) != nullptr; }

void CIniFile::eraseSectionValues(std::string_view section) {
  if (Section* s = findSection(section)) s->lines.clear();
}

bool CIniFile::valueExists(std::string_view section, std::string_view key) const {
  const Section* s = findSection(section);
  return s && findKey(*s, key) != std::string::npos;
}

std::vector<std::string> CIniFile::sectionNames() const {
  std::vector<std::string> out;
  for (const auto& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> CIniFile::sectionKeys(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = findSection(section)) {
    for (const auto& line : s->lines) {
      std::string_view k, v;
      if (splitKey(line, k, v)) out.emplace_back(k);
    }
  }
  return out;
}
