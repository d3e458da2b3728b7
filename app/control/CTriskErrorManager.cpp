/*
 * Writes the automatic mode's error list. The constructor fixes the list path from the target;
 * setSection, setKitName and the two list setters supply the section, the kit name, the failed
 * entries and their reasons; write then replaces only that kit's section in the INI file. Values
 * go through escape so each stays on one line, and the section name goes through escapeSection so
 * it stays one header.
 */
#include "app/control/CTriskErrorManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/CIniFile.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/readonly.h"

namespace cp = plat::cp932;
namespace fp = plat::path;

// Joining ".." and expanding it lands the file in a "dravolin" folder beside the target
// installation, not inside it.
std::string CTriskErrorManager::errorListPath(const std::string& target) {
  return fp::join(fp::expand(fp::join(target, "..")), "dravolin", "TriskErrorList.ini");
}

CTriskErrorManager::CTriskErrorManager(const std::string& target) : path_(errorListPath(target)) {}

void CTriskErrorManager::setSection(const std::string& kitName) {
  // The cut is at 255 bytes on a character boundary, so a double-byte character is never split;
  // escaping afterwards may lengthen the name again.
  const std::size_t blank = cp::findChar(kitName, ' ');
  section_ = escapeSection(cp::cutAtCharBoundary(kitName.substr(0, blank), 255));
}

void CTriskErrorManager::setKitName(const std::string& programFolder) {
  // For "/opt/kit/Bin/", the trailing delimiter is dropped, the parent is "/opt/kit", and the kit
  // name becomes "kit".
  kitName_ = fp::fileName(fp::parent(fp::excludeTrailingDelimiter(programFolder)));
}

std::string CTriskErrorManager::escape(const std::string& text) {
  std::string out;
  cp::forEachChar(text, [&](std::string_view ch, std::size_t pos) {
    if (ch == "&") {
      out += "&and";
    } else if (ch == "\r") {
      out += "&crlf";
    } else if (ch == "\n") {
      // pos is a byte offset, so the byte before it is checked: in "a\r\nb" the CR already wrote
      // "&crlf" and the LF adds nothing, giving "a&crlfb".
      if (pos == 0 || text[pos - 1] != '\r') out += "&crlf";
    } else {
      out += ch;
    }
  });
  return out;
}

std::string CTriskErrorManager::escapeSection(const std::string& text) {
  std::string out;
  // Escaping first means the "&" in "&lsb" or "&x" added here is never doubled. Only single-byte
  // characters are tested, so a tab becomes "&x09" while double-byte characters pass through
  // whole.
  cp::forEachChar(escape(text), [&](std::string_view ch, std::size_t) {
    const unsigned char c = static_cast<unsigned char>(ch[0]);
    static const char hex[] = "0123456789ABCDEF";
    if (ch == "[") {
      out += "&lsb";
    } else if (ch == "]") {
      out += "&rsb";
    } else if (ch.size() == 1 && (c < 0x20 || c == 0x7F)) {
      out += "&x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  });
  return out;
}

bool CTriskErrorManager::write() {
  failure_.clear();
  // Refuses before touching the file, so a section is never written with a blank kit name or with
  // no lists.
  if (section_.empty() || kitName_.empty() || !errors_ || !reasons_) {
    failure_ = "キット名またはエラーの一覧がありません";
    return false;
  }
  try {
    // No empty list is made first: a save that fails leaves no list rather
    // than an empty one.
    CIniFile ini(path_);
    ini.load();
    // The kit's old keys are erased first, so a shorter list leaves no stale FileNameN or
    // MessageN; other kits' sections stay as loaded.
    ini.eraseSectionValues(section_);
    ini.writeString(section_, "KitName", kitName_);
    for (int i = 0; i < errors_->count(); ++i) {
      const std::string n = std::to_string(i + 1);
      ini.writeString(section_, "FileName" + n, escape(errors_->at(i)));
      // A missing reason writes an empty Message key, so the FileName and Message numbering stays
      // in step.
      ini.writeString(section_, "Message" + n, escape(i < reasons_->count() ? reasons_->at(i) : std::string()));
    }
    ini.save();
    return true;
  } catch (const std::exception& e) {
    // The file layer's texts begin with the path, which the caller names.
    failure_ = plat::reasonAfterPath(plat::exceptionMessage(e), path_);
  } catch (...) {
    failure_ = "不明なエラー";
  }
  return false;
}
