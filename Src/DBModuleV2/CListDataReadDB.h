#pragma once
// Reads the breakdown lines of a unit-price sheet from its Tankahyou
// database ("Sheets") and resolves every line to the item it refers to
// ("Datas" of the line's attribute); a referenced sheet is read the same
// way one level deeper, through the accessor's getItem.
//
// The reading never raises: a failure is shown and ends the branch it hit,
// and what was read stays in its lists. A line that refers to the sheet the
// reader started on is left alone (self-reference box); a chain deeper than
// kDepthLimit levels ends there (depth box). The message queue runs after
// every row and every line.
#include <string>

class CDataItem;
class CLineData;
class CTankahyouData;

namespace VantrelDBModuleV2 {

class CDBAccess;

class CListDataReadDB {
 public:
  static constexpr int kDepthLimit = 10;

  // Window: the main window is locked (disabled, wait cursor) through the
  // busy indicator while the reading runs.
  enum class Lock { None, Window };

  // startDepth: 0 from outside a reading; the accessor's reading depth for
  // a reader started while a line is resolved.
  CListDataReadDB(Lock lock, CTankahyouData* root, CDBAccess* access, int startDepth = 0);
  CListDataReadDB(const CListDataReadDB&) = delete;
  CListDataReadDB& operator=(const CListDataReadDB&) = delete;

  // The root's lines and everything they refer to. Nothing without a root
  // or an accessor.
  void read();
  bool isDone() const { return done_; }

 private:
  void readItem(CTankahyouData& item);
  void readLines(CTankahyouData& item);
  void resolveLine(CLineData* line);
  void resolveReference(CLineData& line);
  bool refersToRoot(const CLineData& line) const;

  Lock lock_;
  CTankahyouData* root_;
  CDBAccess* access_;
  int startDepth_;
  int depth_ = 0;
  bool done_ = false;
  // The root's keys, taken when the reading starts.
  std::string groupCodeL_, groupCodeM_, groupCodeS_, dataCode_;
};

}  // namespace VantrelDBModuleV2
