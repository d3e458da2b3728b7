/*
 * Holds macro texts in a map keyed by field name and converts them to and from one flat text of
 * alternating key and text pieces, each followed by the separator. pack walks the map in ascending
 * key order, resolves each name through labels_, checks both key and text, and appends them.
 * unpack scans with the double-byte-aware find and takes the pieces alternately as key and text,
 * resolving each key through labels_.
 */
#include "dataitems/CScriptPackage.h"

#include "foundation/CException.h"
#include "dataitems/CFieldCaption.h"
#include "platform/cp932.h"

namespace DataConverter {

namespace {

const char kSeparator[] = "{#}";
const char kPackLocation[] = "CScriptPackage::pack";

// The separator placed right after `text` must be found exactly there when
// the packed text is read back.
void checkPackable(const std::string& key, const std::string& text) {
  if (plat::cp932::find(text, kSeparator) != std::string::npos)
    throw RunTimeException("セル[ " + key + " ]のマクロに区切り文字「{#}」が含まれているため、" +
                               "マクロを保存できません。",
                           kPackLocation);
  // With the separator appended, a double-byte-aware find must stop exactly at text.size(): for
  // "ab" the probe "ab{#}" gives 2, while a trailing lead byte pairs with "{" and shifts the match
  // or hides it.
  std::string probe = text + kSeparator;
  if (plat::cp932::find(probe, kSeparator) != text.size())
    throw RunTimeException("セル[ " + key + " ]のマクロの末尾が不完全な2バイト文字のため、" +
                               "マクロを保存できません。",
                           kPackLocation);
}

}  // namespace

void CScriptPackage::clear() { texts_.clear(); }

void CScriptPackage::setScriptByName(const std::string& fieldName, const std::string& text) {
  if (text.empty()) return;
  texts_.emplace(fieldName, text);  // an existing text is kept
}

void CScriptPackage::setScript(int fieldID, const std::string& text) {
  if (text.empty()) return;
  setScriptByName(CFieldCaption::getInstance()->getName(fieldID), text);
}

std::string CScriptPackage::getScriptByName(const std::string& fieldName) const {
  auto it = texts_.find(fieldName);
  return it == texts_.end() ? std::string() : it->second;
}

std::string CScriptPackage::getScript(int fieldID) const {
  return getScriptByName(CFieldCaption::getInstance()->getName(fieldID));
}

std::string CScriptPackage::pack() const {
  std::string out;
  for (const auto& [name, text] : texts_) {
    std::string key = labels_.resolve("*" + name);
    // The key is checked too, because a key holding the separator would split on reading back.
    checkPackable(key, key);
    checkPackable(key, text);
    out += key;
    out += kSeparator;
    out += text;
    out += kSeparator;
  }
  return out;
}

void CScriptPackage::unpack(const std::string& packed) {
  std::string work = packed;
  bool keyPiece = true;
  std::string current;
  for (;;) {
    std::size_t pos = plat::cp932::find(work, kSeparator);
    if (pos == std::string::npos) break;
    std::string piece = work.substr(0, pos);
    // The 3 is the separator's length; text after the last separator is dropped, so an odd count
    // of pieces leaves its last key without a text.
    work.erase(0, pos + 3);
    if (keyPiece) {
      current = labels_.resolve(piece);
    } else {
      // Texts are trimmed on reading although pack stores them untrimmed, so "A{#} x {#}" gives
      // "x" under A's resolved name.
      setScriptByName(current, plat::cp932::trim(piece));
      current.clear();
    }
    keyPiece = !keyPiece;
  }
}

}  // namespace DataConverter
