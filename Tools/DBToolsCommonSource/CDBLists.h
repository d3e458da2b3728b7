#pragma once
// The kit catalogue: one entry per kit database under the kit's "Database"
// folder, as its manifest describes it, keyed by the file's upper-cased
// extension (".NSD", ...). Entries of one key keep their scan order; the
// catalogue owns them, list items only borrow them.
#include <map>
#include <memory>
#include <string>

#include "dataitems/CStdData.h"

namespace DBTools {

class CDBLists {
 public:
  CDBLists() = default;
  CDBLists(const CDBLists&) = delete;
  CDBLists& operator=(const CDBLists&) = delete;

  // Lists the file when its manifest names it; FileName then holds the full
  // path. The database-list cache, the program's work files and files
  // without a manifest or with one naming another file are passed over. A
  // file whose manifest is there but cannot be read is listed all the same,
  // with its problem (problemOf): the install makes it an error entry, so a
  // kit is never recorded as applied without it.
  void examineFile(const std::string& path);
  // The manifest's record copied into the item; true when it was read.
  static bool readSystemInfo(const std::string& path, CStdData& item);

  void clear();
  void setFilter(const std::string& extension);
  void first();
  void next();
  bool eof() const;
  std::string currentFile() const;
  // The entry at the cursor, null at the end.
  CStdData* current() const;
  std::size_t size() const { return entries_.size(); }
  // Why an entry cannot be installed (its failure text); null when it can.
  const std::string* problemOf(const CStdData* entry) const;

 private:
  std::multimap<std::string, std::unique_ptr<CStdData>> entries_;
  std::multimap<std::string, std::unique_ptr<CStdData>>::const_iterator cursor_ = entries_.end();
  std::string filter_;
  std::map<const CStdData*, std::string> problems_;
};

}  // namespace DBTools
