#pragma once
// The code registry of one construction's estimate: every sheet under its
// eight-digit code, the sheet's DataCode with blanks trimmed at both ends.
// "00000000" is the top node, "99999999" the dust box; ordinary sheets take
// 00000001 up to the highest ordinary code (99999997).
//
// The registry holds a share of each sheet and lets it go only once no
// line node links to the sheet. Whoever else holds a share (a calculation
// in progress holds one of its sheet) keeps the sheet alive after that.
//
// A cursor stands on one entry; every lookup and the entry walk move it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CDataItem;
class CSekisanData;

class CSekisanDataCodeMap {
 public:
  static constexpr int kHighestCode = 99999997;
  static const char kTopNodeCode[];
  static const char kDustBoxCode[];

  // A code as the registry prints it ("%08d").
  static std::string codeText(int number);
  // The top node or the dust box: a sheet whose trimmed DataCode is one of
  // the two fixed codes. No line links to them and nothing removes them.
  static bool isFixedSheet(const CDataItem& sheet);

  // The sheet of the code (blanks trimmed), or null; the cursor moves to
  // the entry found (to the end when none).
  CSekisanData* find(const std::string& code);
  CSekisanDataCodeMap();
  // The sheets it still holds are in no registry from here; they keep its
  // books (their nodes' records are still in its tables).
  ~CSekisanDataCodeMap();
  CSekisanDataCodeMap(const CSekisanDataCodeMap&) = delete;
  CSekisanDataCodeMap& operator=(const CSekisanDataCodeMap&) = delete;

  // Registers the sheet under its trimmed DataCode; a code already taken
  // keeps its sheet (false). A sheet is in one registry once: one already
  // registered, here or in another, is refused (false). Null: false.
  bool add(std::shared_ptr<CSekisanData> sheet);
  // Whether the very sheet is registered (under any code).
  bool contains(const CSekisanData* sheet) const;
  // Lets the sheet go when no line node links to it: the entry is erased
  // and the cursor moves to the entry after it. A linked sheet stays
  // (false).
  bool remove(const CSekisanData* sheet);
  // The smallest ordinary code that no sheet holds, as text; the empty text
  // when every ordinary code is taken.
  std::string nextFreeCode() const;

  // The entries in code order.
  void first();
  void next();
  bool isEnd() const;
  // The sheet of the cursor's entry; null at the end.
  CSekisanData* currentSheet() const;
  std::size_t count() const { return sheets_.size(); }

  // The books this registry keeps: a number no other registry of the run
  // has (CSekisanData::books).
  std::uint64_t booksId() const { return booksId_; }

  // The highest ordinary code (tests lower it to reach the limit).
  int getHighestCode() const { return highest_; }
  void setHighestCode(int code) { highest_ = code; }

 private:
  using Map = std::map<std::string, std::shared_ptr<CSekisanData>>;

  // The entry of the very sheet; the end when it is not registered.
  Map::iterator entryOf(const CSekisanData* sheet);

  Map sheets_;
  Map::iterator cursor_ = sheets_.end();
  int highest_ = kHighestCode;
  const std::uint64_t booksId_;
  // Every ordinary code below it is taken: the search for a free code
  // starts there.
  mutable int lowestFree_ = 1;
};
