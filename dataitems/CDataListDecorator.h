#pragma once
// The face a list of rows shows to the macro language. An item that owns
// rows builds one over its list and hands it to the macro host before it
// runs macros; the data functions ("cell", "kingaku", "send" ...) then reach
// the rows only through it.
//
// The current row number is kept apart from the list's cursor: only first,
// next, setRow and setRowByDataType change it, while the by-position and
// find operations move the list's cursor alone. Labels are sheet column
// labels ("D") or field names; "VR" and "MR" stand for a row's quantity and
// amount rounding. Quantities and amounts are rounded by the row's own
// roundings on read and on write.
//
// Writes apply only the cell's own refusal (fixed item, fixed quantity,
// fixed price); they never create a cell. Everything that finds no row, no
// field or no cell is a silent no-op or gives the empty text, 0, -1, null
// or false. The decorator never frees the list or its rows.
#include <cstdint>
#include <memory>
#include <string>

class CDataAtom;
class CDataItem;
class CDataList;
class CGUIInitData;

class CDataListDecorator {
 public:
  explicit CDataListDecorator(CDataList* list);
  virtual ~CDataListDecorator();
  CDataListDecorator(const CDataListDecorator&) = delete;
  CDataListDecorator& operator=(const CDataListDecorator&) = delete;

  CDataList* getList() const { return list_; }

  // ---- navigation
  void first();
  void next();
  bool isEnd() const;
  int getRow() const { return row_; }
  int currentRow() const { return row_; }
  int count() const;
  // Clamps to 0 .. count-1 (false when clamped) and seeks the list there;
  // an empty list gives row -1.
  bool setRow(int r);
  // To the first row whose DataType is the text; false, nothing changed,
  // when there is none.
  bool setRowByDataType(const std::string& dataType);
  // The list's cursor; the row number is not saved.
  void pushPosition();
  void popPosition();
  // Puts back a row number read with getRow(); the list's cursor stays
  // (pair it with pushPosition / popPosition).
  void restoreRow(int r) { row_ = r; }
  CDataItem* getOwner() const;

  // ---- rows
  // The row at the list's cursor (not necessarily the current row).
  CDataItem* currentItem() const;
  // Seeks the list's cursor to i; null (cursor kept) outside the list.
  CDataItem* itemAt(int i);
  // First row whose field text, right-trimmed, equals the text
  // right-trimmed; the list's cursor is kept.
  CDataItem* findItem(int fieldId, const std::string& text);
  CDataItem* findItemByLabel(const std::string& label, const std::string& text);
  int findRowByLabel(const std::string& label, const std::string& text);
  // The list's refresh of the row at its cursor (CDataList::updateCurrent):
  // the item comes back when the row did not take it; without a list it
  // comes back untouched; the other form answers whether the row took the
  // item (false without a list).
  [[nodiscard]] std::unique_ptr<CDataItem> updateCurrent(std::unique_ptr<CDataItem> item);
  bool updateCurrent(const CDataItem* item);

  // ---- cell values; "VR"/"MR" are the roundings here, not in readCell
  std::string getCell(const std::string& label);
  std::string getCellAt(int i, const std::string& label);
  std::string getCellOfDataType(const std::string& dataType, const std::string& label);
  void setCell(const std::string& label, const std::string& value);
  void setCellAt(int i, const std::string& label, const std::string& value);
  void setCellOfDataType(const std::string& dataType, const std::string& label, const std::string& value);
  std::string readCell(const std::string& label);
  std::string readCellAt(int i, const std::string& label);
  std::string readCellOfDataType(const std::string& dataType, const std::string& label);

  // ---- cell expressions
  void setCellMacro(const std::string& label, const std::string& text);
  void setCellMacroAt(int i, const std::string& label, const std::string& text);
  void setCellMacroOfDataType(const std::string& dataType, const std::string& label, const std::string& text);

  // ---- amount sums
  double sumKingaku();
  // Rows 0 .. i, both included; a negative i sums every row.
  double sumKingakuUpTo(int i);
  double sumKingakuWhere(const std::string& label, const std::string& text);
  // Rows whose flag field has bit n (1 .. 8); 0 for any other n.
  double sumKingakuByFlag(const std::string& label, int n);
  double sumKingakuByAttribute(const std::string& code);
  double sumKingakuByMaterial(const std::string& material);
  double sumKingakuMarkup1();
  double sumKingakuMarkup2();
  double sumKingakuExt1();
  double sumKingakuExt(int n);
  // The sum a "kingaku" key selects: "*" all, "!" the rows above the
  // current one, "=M", "=S", "=E", "=E1".."=E3" the flagged rows,
  // "#" + Attribute code, "%" + Material; any other key the Kingaku of
  // the row of that DataType read as a plain decimal number (0 for a text
  // with thousands separators or no number, and for no such row); 0 for
  // the empty key.
  double sumKingakuOfKey(const std::string& key);

  // ---- input form of the current row's target: the sheet a line node
  // links, or the item a breakdown line references. Writes the value into
  // the control (by position in key order, or by name; a leading "#" is
  // ignored) and the form's text into the target's GUIInitData, then
  // notifies the row. True also when the value is already there (blanks
  // aside) and for a row of another kind (nothing done). False without a
  // row, a target, a form or the control. A value the control does not
  // accept raises GUIListIndexException before anything is written.
  bool sendGUIValueAt(int position, const std::string& value);
  bool sendGUIValue(const std::string& name, const std::string& value);

  // ---- one item
  // RefScript gives its expression; Suuryou and TaniSuuryou are rounded by
  // the quantity rounding, Kingaku by the amount rounding.
  static std::string readCellValue(CDataItem* item, const std::string& fieldName);
  static std::string getCellOf(CDataItem* item, const std::string& label);
  static void writeCellValue(CDataItem* item, const std::string& fieldName, const std::string& value);
  static void setCellOf(CDataItem* item, const std::string& label, const std::string& value);
  static void setCellSourceOf(CDataItem* item, const std::string& fieldName, const std::string& text);

 private:
  CDataItem* rowOfDataType(const std::string& dataType);
  // The control is picked from the form data loaded for the target.
  template <class PickControl>
  bool sendGUIValueTo(const std::string& value, PickControl pick);

  CDataList* list_;
  int row_ = 0;
  std::string lastFormText_;
  // The form data last loaded; reloaded when another form text comes in.
  std::unique_ptr<CGUIInitData> form_;
};
