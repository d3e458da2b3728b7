#pragma once
// The cell macro texts of one record, by field name, packed into the one
// text stored in the record's CellScript field and unpacked from it.
//
// Packed form: for each field in ascending byte order of its name, the
// field's column label (its name when it has none), "{#}", the macro text,
// "{#}". This is a stored format.
#include <map>
#include <string>

#include "dataitems/CFieldLabelMap.h"

namespace DataConverter {

class CScriptPackage {
 public:
  CScriptPackage() = default;

  void clear();
  // An empty text is ignored; a field that already has a text keeps it.
  void setScriptByName(const std::string& fieldName, const std::string& text);
  void setScript(int fieldID, const std::string& text);
  // Text stored under exactly that name; empty when none.
  std::string getScriptByName(const std::string& fieldName) const;
  std::string getScript(int fieldID) const;

  // The packed text; empty for an empty package. A macro text that holds
  // the separator "{#}" itself (or ends in half a double-byte character,
  // which would swallow the separator) cannot be packed so that it reads
  // back: RunTimeException, and nothing is packed.
  std::string pack() const;
  // Adds the entries of a packed text to those held (callers clear first).
  void unpack(const std::string& packed);

  const std::map<std::string, std::string>& scripts() const { return texts_; }

 private:
  CFieldLabelMap labels_;
  std::map<std::string, std::string> texts_;
};

}  // namespace DataConverter
