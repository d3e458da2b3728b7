#pragma once
// The automatic mode's error list for the notice program:
// "dravolin/TriskErrorList.ini" beside the target installation, one section
// per kit with the failed entries and their reasons.
#include <string>

#include "Tools/DBToolsCommonSource/InstallerViews.h"

class CTriskErrorManager {
 public:
  // target: the installation folder with a trailing delimiter.
  explicit CTriskErrorManager(const std::string& target);

  // The kit name up to its first blank, at most 255 bytes, escaped for a
  // section name.
  void setSection(const std::string& kitName);
  // The program file's folder; the value is the name of its parent.
  void setKitName(const std::string& programFolder);
  void setErrorList(const DBTools::ITextList* list) { errors_ = list; }
  void setReasonList(const DBTools::ITextList* list) { reasons_ = list; }

  // Replaces the kit's section; false (silently) on any failure, whose
  // reason (the system's text, without the path) failure() then gives.
  bool write();
  const std::string& failure() const { return failure_; }

  // "&" -> "&and", then every line break (CR LF, a lone CR, a lone LF) ->
  // "&crlf": one entry stays one line.
  static std::string escape(const std::string& text);
  // escape, plus "[" -> "&lsb", "]" -> "&rsb" and other control bytes ->
  // "&x" + two hex digits: the name stays one section header.
  static std::string escapeSection(const std::string& text);
  static std::string errorListPath(const std::string& target);

  const std::string& path() const { return path_; }
  const std::string& section() const { return section_; }

 private:
  std::string path_;
  std::string section_;
  std::string kitName_;
  std::string failure_;
  const DBTools::ITextList* errors_ = nullptr;
  const DBTools::ITextList* reasons_ = nullptr;
};
