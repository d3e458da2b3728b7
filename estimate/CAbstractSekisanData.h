#pragma once
// The common base of estimate sheets and line nodes: a data item whose
// reference, price, quantity, rate and amount fields (the split fields of
// CSekisanSplitItemList) exist twice, once in split 0 and once in split 1.
// The item hands field access, cell access, its own text and its evaluation
// to an owned implementation object, which keeps the two split blocks and
// sends each operation to the item's own cells or to a split as the
// process-wide split state says (active split, effective split, the blank
// split, force edit).
//
// The item's own text (its line macro) lives in the active split; the
// item's own text cell is a working copy made before an evaluation.
#include <cstdint>
#include <memory>
#include <string>

#include "dataitems/CDataItem.h"

class CAbstractSekisanDataImp;
class CSplitData;
class CSplitList;

class CAbstractSekisanData : public CDataItem {
 public:
  // Data type 0 and no implementation object until the concrete class
  // installs one.
  CAbstractSekisanData();
  // The item copy; the data type is the source's; no implementation object.
  CAbstractSekisanData(const CAbstractSekisanData& source);
  // The implementation object (and with it the splits) goes first.
  ~CAbstractSekisanData() override;

  // ---- the item's slots, sent to the implementation object
  // The reference forms take only estimate items (std::bad_cast otherwise,
  // before anything changes).
  CAbstractSekisanData& operator=(const CDataObject& src) override;
  CAbstractSekisanData& operator=(const CDataItem& other) override;
  void assignItem(const CDataItem& other) override;
  using CDataItem::assign;
  // assignFrom; anything but an item is ignored.
  void assign(const CDataObject* src) override;
  void setText(const std::string& text) override;
  std::string getText() const override;
  void clear() override;
  std::uint8_t getDataType() const override { return dataType_; }
  void setDataType(std::uint8_t type) override { dataType_ = type; }
  void assignFrom(const CDataItem* other) override;
  // Both splits take the object (the concrete classes add the item part).
  void mergeItem(const CDataItem& other) override;
  CDataAtom* currentAtom() const override;
  CDataAtom* findAtom(int id) override;
  void putAtom(const CDataAtom* cell) override;
  void putAtomAt(int id, const CDataAtom* cell) override;
  std::string getFieldText(int id) const override;
  std::string getFieldSource(int id) const override;
  void setFieldText(int id, const std::string& text) override;
  void setFieldValue(int id, const CDataAtom* cell) override;
  void setFieldSource(int id, const std::string& text) override;
  void setFieldSourceFromAtom(int id, const CDataAtom* cell) override;
  void removeAtom(int id) override;
  double quantityPerUnit() override;
  bool isTankaEqualKingaku() override;
  void beginCalculation() override;
  void endCalculation() override;
  // The item's own flag or a split other than the blank one.
  bool isAnyModified() const override;
  // The item's own flag and every split's.
  void resetModified() override;
  // The item, then every split.
  void setReadOnly(bool on) override;

  // ---- added
  // The splits become copies of the source's (std::bad_cast for a source
  // whose implementation is of another kind).
  virtual void assignSekisanData(const CAbstractSekisanData& source);
  // Each split takes the source's split of the same index (mergeItem).
  virtual void copySekisanData(const CAbstractSekisanData& source);
  // Appended as the next index, stamped, bound to this item; null ignored.
  virtual void addSplit(std::unique_ptr<CSplitData> split);
  // The split at the index takes the item's content; nothing outside.
  virtual void replaceSplit(int index, const CDataItem* item);
  // The split at the index refreshed from this item (identity fields,
  // header texts) without being marked modified; null outside the list.
  virtual CSplitData* fetchSplit(int index);
  virtual CSplitData* fetchActiveSplit();
  // The item's cell of the field, taken whole (null item: nothing).
  virtual void copyField(int id, CDataItem* item);
  // Empties Tanka, Suuryou, TaniSuuryou, Rate and Kingaku of one split;
  // nothing above 1; a negative index raises std::out_of_range.
  virtual void clearSplitValues(int index);

  // ---- non-virtual
  CAbstractSekisanDataImp* getImp() const { return imp_.get(); }
  // Installs the object, freeing the previous one (which empties this
  // item's own cells).
  void setImp(std::unique_ptr<CAbstractSekisanDataImp> imp);
  CSplitList& splitList() const;
  // Frees every split.
  void clearSplits();
  // The split at the list's cursor, not refreshed (walks with the list's
  // first, next and isEnd).
  CSplitData* getCursorSplit() const;
  // The implementation's fetchSplit, without what a sheet or a node adds.
  CSplitData* fetchSplitItem(int index);
  // The split block at an index as it is: no refresh, no cursor move; a
  // negative index or one past the list raises std::out_of_range.
  CSplitData* splitAt(int index) const;
  // The active split's text evaluated as the item's line macro (macro
  // errors pass to the caller).
  std::string evaluateSplitText();
  // The item's row evaluation with the active split's text (macro errors
  // are reported and consumed).
  std::string evaluateSplitRow(const std::string& context);
  bool isActiveSplitCalcEnabled();

 protected:
  // The split's Hash, written unmarked under force edit; the split as it
  // came (null passes).
  static CSplitData* stampHash(CSplitData* split, const std::string& hash);

 private:
  friend class CNormalSekisanDataImp;

  std::uint8_t dataType_ = 0;
  std::unique_ptr<CAbstractSekisanDataImp> imp_;
};

// The implementation object of an estimate item: the split list and the
// routing of the item's operations. Owned by the item it serves.
class CAbstractSekisanDataImp {
 public:
  // An empty split list for the owner.
  explicit CAbstractSekisanDataImp(CAbstractSekisanData* owner);
  virtual ~CAbstractSekisanDataImp();
  CAbstractSekisanDataImp(const CAbstractSekisanDataImp&) = delete;
  CAbstractSekisanDataImp& operator=(const CAbstractSekisanDataImp&) = delete;

  virtual void assign(const CDataObject& source) = 0;
  virtual void assign(const CDataItem& source) = 0;
  virtual void assign(const CAbstractSekisanData& source) = 0;
  virtual void assign(const CDataObject* source) = 0;
  virtual void assignFrom(const CDataItem* item) = 0;
  virtual void copySplits(const CAbstractSekisanData* source) = 0;
  virtual void copyIntoSplits(const CDataItem* object) = 0;
  virtual void addSplit(std::unique_ptr<CSplitData> split) = 0;
  virtual void replaceSplit(int index, const CDataItem* item) = 0;
  virtual CSplitData* fetchSplit(int index) = 0;
  virtual CSplitData* fetchActiveSplit() = 0;
  virtual CSplitData* getCursorSplit() = 0;
  virtual void bindSplit(CSplitData* split) = 0;
  virtual void stampSplit(CSplitData* split, int index) = 0;
  virtual std::string getFieldText(int id) = 0;
  virtual std::string getFieldSource(int id) = 0;
  virtual void setFieldSource(int id, const std::string& text) = 0;
  virtual void setFieldText(int id, const std::string& text) = 0;
  virtual void setFieldValue(int id, const CDataAtom* cell) = 0;
  virtual void setFieldSourceFromAtom(int id, const CDataAtom* cell) = 0;
  virtual void setFieldFromObject(int id, const CDataObject* object) = 0;
  virtual CDataAtom* currentAtom() = 0;
  virtual CDataAtom* findAtom(int id) = 0;
  virtual void putAtom(const CDataAtom* cell) = 0;
  virtual void putAtomAt(int id, const CDataAtom* cell) = 0;
  virtual void copyField(int id, CDataItem* item) = 0;
  virtual void removeAtom(int id) = 0;
  virtual void setReadOnly(bool on) = 0;
  virtual double quantityPerUnit() = 0;
  virtual void clearSplitValues(int index) = 0;
  virtual bool isTankaEqualKingaku() = 0;
  virtual void clear() = 0;
  virtual void setDefaultRates(int index) = 0;
  virtual void resetModified() = 0;
  virtual bool isModified() = 0;
  virtual void beginCalculation() = 0;
  virtual void endCalculation() = 0;
  virtual bool isCalcEnabled() = 0;
  virtual void setCalcEnabled(int index, bool on) = 0;
  virtual void setText(const std::string& text) = 0;
  virtual std::string getText() = 0;
  virtual std::string evaluateText() = 0;
  virtual std::string evaluateRow(const std::string& context) = 0;

  CAbstractSekisanData* getOwner() const { return owner_; }
  CSplitList& splitList() const { return *splits_; }
  void clearSplits();
  // The block at an index; outside the list std::out_of_range
  // "CAbstractDataBlockList::item".
  CSplitData* splitAt(int index) const;
  // Whether a write of the field is refused: never under force edit;
  // always while the owner is read-only; while the owner is fixed, for
  // every field but FixedFlag and UserFixedFlag. A refused write does
  // nothing and reports nothing; a cell's own refusal applies as well.
  bool isEditBlocked(int id) const;

 protected:
  CAbstractSekisanData* owner_;
  std::unique_ptr<CSplitList> splits_;
};
