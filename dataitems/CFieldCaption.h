#pragma once
// The field vocabulary: every field id (1..511) that has a name, the name
// being at the same time the database column the table modules bind and the
// name macros use for the cell. Built once on first use, read-only after.
#include <map>
#include <memory>
#include <string>

#include "foundation/stx_symbol.h"

class CFieldCaption {
 public:
  // The process-wide registry; the first call builds it.
  static std::shared_ptr<CFieldCaption> getInstance();
  // Test-only: drops the process-wide instance (the next call rebuilds it).
  static void resetForTest();

  // Registered name of the id; empty for an id without a name.
  std::string getName(int id) const;
  // Id of the name, compared without regard to ASCII letter case; not
  // trimmed. 0 when no field has that name.
  int getID(const std::string& name) const;
  // Field carrying the macro text of a split-block value field; 0 for none.
  int getScriptField(int id) const;
  // Japanese caption of the id; empty when it has none.
  std::string getCaption(int id) const;

  // Registers one field while the registry is built: the id's name is
  // replaced, the upper-cased name points at the id of its last
  // registration.
  void add(int id, const std::string& name);

  CFieldCaption();
  CFieldCaption(const CFieldCaption&) = delete;
  CFieldCaption& operator=(const CFieldCaption&) = delete;

 private:
  std::map<int, std::string> names_;
  std::map<int, std::string> captions_;
  std::map<stx::ansistring_symbol, int> ids_;
};

// Start and stop hooks of the data-items layer; the registry is built on its
// first use and is neither created nor destroyed here.
void initializeFieldRegistry();
void finalizeFieldRegistry();
