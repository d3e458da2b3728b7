#pragma once
// The two-split implementation of an estimate item. Exactly two CSplitData
// blocks, index 0 and 1, each owned by the list, with Split = its index and
// the owner item as its owner. A split's information sender always reports
// on the owner, so the owner's fixed flags (for a line node: its sub-sheet's)
// decide whether a split's cells take a value.
//
// Routing: a split field (CSekisanSplitItemList) is read from the effective
// split, and reads give nothing while that is the blank split; a value goes
// to the effective split; an expression goes to every split, and for a
// field with a macro field also into the owner's cell of that macro field.
// Every other field is the owner's own cell. Writes pass the edit guard
// (isEditBlocked) first. Calls on the owner's own cells name CDataItem
// explicitly, never the owner's overrides.
//
// Bulk operations restore force edit, the active split and change marking
// on every way out.
#include <memory>
#include <string>

#include "estimate/CAbstractSekisanData.h"

class CNormalSekisanDataImp : public CAbstractSekisanDataImp {
 public:
  // Two new splits.
  explicit CNormalSekisanDataImp(CAbstractSekisanData* owner);
  // Copies of the source's two splits, refreshed from the source owner first.
  CNormalSekisanDataImp(CAbstractSekisanData* owner, CAbstractSekisanDataImp& source);
  // Frees both splits and empties the owner's own cells and text.
  ~CNormalSekisanDataImp() override;

  // The reference forms take only estimate items (std::bad_cast otherwise).
  void assign(const CDataObject& source) override;
  void assign(const CDataItem& source) override;
  void assign(const CAbstractSekisanData& source) override;
  // Anything but an item is ignored.
  void assign(const CDataObject* source) override;
  // Under force edit: the owner's own item part; the splits too when the
  // item is a sheet or a line node, else they stay.
  void assignFrom(const CDataItem* item) override;
  void copySplits(const CAbstractSekisanData* source) override;
  void copyIntoSplits(const CDataItem* object) override;
  void addSplit(std::unique_ptr<CSplitData> split) override;
  void replaceSplit(int index, const CDataItem* item) override;
  CSplitData* fetchSplit(int index) override;
  CSplitData* fetchActiveSplit() override;
  CSplitData* getCursorSplit() override;
  // The owner's quantity and amount roundings; the owner as owner.
  void bindSplit(CSplitData* split) override;
  // TanaLCode, TanaSCode, ProductID, DataCode and Hash from the owner;
  // Split = the index.
  void stampSplit(CSplitData* split, int index) override;
  std::string getFieldText(int id) override;
  std::string getFieldSource(int id) override;
  void setFieldSource(int id, const std::string& text) override;
  void setFieldText(int id, const std::string& text) override;
  void setFieldValue(int id, const CDataAtom* cell) override;
  // Into existing cells only: a split field's splits in index order up to
  // the first without the cell.
  void setFieldSourceFromAtom(int id, const CDataAtom* cell) override;
  void setFieldFromObject(int id, const CDataObject* object) override;
  CDataAtom* currentAtom() override;
  CDataAtom* findAtom(int id) override;
  void putAtom(const CDataAtom* cell) override;
  void putAtomAt(int id, const CDataAtom* cell) override;
  void copyField(int id, CDataItem* item) override;
  // From the owner and from every split; not guarded.
  void removeAtom(int id) override;
  void setReadOnly(bool on) override;
  double quantityPerUnit() override;
  void clearSplitValues(int index) override;
  bool isTankaEqualKingaku() override;
  void clear() override;
  void setDefaultRates(int index) override;
  void resetModified() override;
  bool isModified() override;
  // The active split's header expressions (Meisyou, Kikaku, Tani, Abstract,
  // RefMemo) into the owner where it has none, and back afterwards.
  void beginCalculation() override;
  void endCalculation() override;
  bool isCalcEnabled() override;
  // The index is clamped to 0..1.
  void setCalcEnabled(int index, bool on) override;
  void setText(const std::string& text) override;
  std::string getText() override;
  std::string evaluateText() override;
  std::string evaluateRow(const std::string& context) override;

  // Every split freed, then clones of the other's (refreshed) splits.
  void assignImp(CNormalSekisanDataImp& other);

 private:
  bool isSplitField(int id) const;
  // The effective split's block (std::out_of_range once the splits are gone).
  CSplitData* effectiveSplit() const;
  void reportOnOwner(CSplitData* split) const;
  // The owner's own text := the active split's, unmarked.
  void takeActiveText();
  template <class PutCell>
  void putSplitCell(int id, const CDataAtom* cell, PutCell put);
};
