#include "dataitems/CExtDatas.h"

#include "platform/cp932.h"

namespace {

bool isBlankOrControl(unsigned char c) { return c >= 1 && c <= 32; }

// Double-quoted with inner quotes doubled.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  plat::cp932::forEachChar(s, [&](std::string_view ch, std::size_t) {
    out += ch;
    if (ch.size() == 1 && ch[0] == '"') out += '"';
  });
  out += '"';
  return out;
}

// Reads a quoted text starting at `pos` (on the opening quote); doubled
// quotes become single. Returns the position after the closing quote. A
// missing closing quote takes the rest of the text.
std::size_t readQuoted(const std::string& s, std::size_t pos, std::string& out) {
  out.clear();
  std::size_t i = pos + 1;
  while (i < s.size()) {
    std::size_t n = plat::cp932::charLen(s, i);
    if (n == 1 && s[i] == '"') {
      if (i + 1 < s.size() && s[i + 1] == '"') {
        out += '"';
        i += 2;
        continue;
      }
      return i + 1;
    }
    out.append(s, i, n);
    i += n;
  }
  return i;
}

bool needsQuotes(const std::string& entry) {
  bool need = false;
  plat::cp932::forEachChar(entry, [&](std::string_view ch, std::size_t) {
    if (ch.size() != 1) return;
    unsigned char c = static_cast<unsigned char>(ch[0]);
    if (isBlankOrControl(c) || c == '"' || c == ',') need = true;
  });
  return need;
}

}  // namespace

void CExtDatas::setText(const std::string& input) {
  entries_.clear();
  // A NUL ends the text, as it did for the platform's string lists; it would
  // otherwise stop every entry without ever being stepped over.
  const std::string text = input.substr(0, input.find('\0'));
  std::size_t i = 0;
  while (i < text.size() && isBlankOrControl(static_cast<unsigned char>(text[i]))) ++i;
  while (i < text.size()) {
    std::string entry;
    if (text[i] == '"') {
      i = readQuoted(text, i, entry);
    } else {
      std::size_t start = i;
      while (i < text.size() && static_cast<unsigned char>(text[i]) > 32 && text[i] != ',') ++i;
      entry = text.substr(start, i - start);
    }
    entries_.push_back(entry);
    while (i < text.size() && isBlankOrControl(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && text[i] == ',') {
      // A comma as the very last byte still separates an empty last entry,
      // so a list ending in an empty entry survives writing and reading.
      if (i + 1 == text.size()) entries_.push_back(std::string());
      ++i;
      while (i < text.size() && isBlankOrControl(static_cast<unsigned char>(text[i]))) ++i;
    }
  }
}

std::string CExtDatas::getText() const {
  if (entries_.size() == 1 && entries_[0].empty()) return "\"\"";
  std::string out;
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    if (k > 0) out += ',';
    out += needsQuotes(entries_[k]) ? quoted(entries_[k]) : entries_[k];
  }
  return out;
}

int CExtDatas::indexOfName(const std::string& name) const {
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    std::size_t eq = plat::cp932::findChar(entries_[k], '=');
    if (eq == std::string::npos) continue;
    if (plat::cp932::equalsIgnoreCase(std::string_view(entries_[k]).substr(0, eq), name))
      return static_cast<int>(k);
  }
  return -1;
}

void CExtDatas::setValue(const std::string& name, const std::string& value) {
  int k = indexOfName(name);
  if (k >= 0) entries_.erase(entries_.begin() + k);
  entries_.push_back(name + "=" + quoted(value));
}

std::string CExtDatas::getValue(const std::string& name) const {
  int k = indexOfName(name);
  if (k < 0) return std::string();
  const std::string& entry = entries_[static_cast<std::size_t>(k)];
  std::size_t eq = plat::cp932::findChar(entry, '=');
  std::string rest = entry.substr(eq + 1);
  if (rest.empty() || rest[0] != '"') return std::string();
  std::string out;
  readQuoted(rest, 0, out);
  return out;
}
