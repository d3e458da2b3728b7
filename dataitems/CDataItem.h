#pragma once
// The record of the estimation data model: cells keyed by field id, an own
// text (the item's line macro), three rounding holders mirrored into the
// cells VRound, MRound and PRound, optional input-form data mirrored into
// GUIInitData, a parent link, a state block and the fixed-flag logic that
// decides which cells may still be written or evaluated.
//
// Guards: while force edit (ItemState.h) is off, a read-only item refuses
// every field write, and a fixed item (FixedFlag | UserFixedFlag bit 2)
// every write except to FixedFlag and UserFixedFlag; refused writes are
// silent. Independently, a cell refuses value writes of a fixed item, of
// Suuryou when bit 16 is set and of Tanka when bit 32 is set.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CAtomsList.h"
#include "dataitems/CDataItemInformationSender.h"
#include "dataitems/CDataObject.h"
#include "dataitems/CGUIInitData.h"
#include "foundation/CRound.h"
#include "foundation/CRoundDecorator.h"

struct ST_DataItemState {
  std::string stateText;    // written by the estimate classes, never copied
  bool accessible = false;  // kept by the database-list cache
  bool debugMark = false;
  bool calculated = false;
  bool dirty = true;
  bool readOnly = false;
  bool spare1 = false;
  bool spare2 = false;
};

class CDataItem;
class CDataList;

// An item's address together with its registration number: get() gives the
// item while that very item lives and null once it has died, also when a
// new item has taken its address since.
class CItemRef {
 public:
  CItemRef() = default;
  explicit CItemRef(CDataItem* item);
  CDataItem* get() const;

 private:
  CDataItem* item_ = nullptr;
  std::uint64_t serial_ = 0;
};

// Rows of a list are shared (CDataList), so an item can hand out a share of
// itself to a caller that holds only its address.
class CDataItem : public CDataObject, public std::enable_shared_from_this<CDataItem> {
 public:
  CDataItem();
  // Own text, parent, state switches (not the state text), roundings and
  // cells; a fresh sender and no input-form data. The copy is modified.
  CDataItem(const CDataItem& other);
  ~CDataItem() override;

  // ---- operations of the data object
  // The source must be an item (std::bad_cast otherwise).
  void assign(const CDataObject& src) override;
  // Own text or any cell expression contains the text.
  bool contains(const std::string& text) const override;
  // Null and non-items are ignored.
  void assign(const CDataObject* src) override;
  CDataItem& operator=(const CDataObject& src) override;
  std::string evaluate() override;
  std::string evaluateText(const std::string& context) override = 0;
  // A different text marks the item modified.
  void setText(const std::string& text) override;
  std::string getText() const override { return expression_; }
  std::unique_ptr<CDataItem> clone() const { return std::unique_ptr<CDataItem>(cloneImpl()); }
  void replace(const std::string& oldText, const std::string& newText) override;
  // Empties the own text and every cell's expression (values stay), then
  // writes CellScript and Script empty.
  void clear() override;

  // ---- copying; with the item itself as source nothing happens
  // Clears the cells, then takes parent, own text, roundings and every cell.
  virtual void assignItem(const CDataItem& other);
  virtual void setDirty();
  // Hook: a value was sent into the input form of the item this row stands
  // for, or a row was re-linked to this sheet.
  virtual void notifyUpdated();
  virtual void recalculate() = 0;
  virtual std::uint8_t getDataType() const = 0;
  // Hook; kinds with a fixed type ignore it.
  virtual void setDataType(std::uint8_t type);
  virtual bool hasChildren() const = 0;
  virtual CDataItem& operator=(const CDataItem& other);
  // Null: nothing.
  virtual void assignFrom(const CDataItem* other);
  // Under force edit: RefScript taken whole, every other cell's value only.
  virtual void takeCellValues(const CDataItem& other);
  // As assignItem, without clearing first (cells of other ids stay).
  virtual void mergeItem(const CDataItem& other);
  // As assignItem, with the text and the cells written into this item's
  // own store past a subclass's overrides: an item that keeps some fields
  // elsewhere (an estimate item's splits) leaves those as they are.
  void assignOwnContent(const CDataItem& other);
  virtual void reservedHook();

  // ---- cells
  virtual int currentID() const;
  virtual CDataAtom* currentAtom() const;
  // Cursor to the cell of the id; that cell, or null (cursor at the end).
  virtual CDataAtom* findAtom(int id);
  virtual void putAtom(const CDataAtom* cell);
  // The id's cell (created when missing) takes a copy of the given cell's
  // expression and value; it keeps its own id. Edit-guarded; mirrors.
  virtual void putAtomAt(int id, const CDataAtom* cell);
  virtual void firstAtom();
  virtual void nextAtom();
  virtual bool isAtomEnd() const;
  virtual std::string currentName() const;
  virtual int currentKey() const;
  // Own text emptied, every cell deleted.
  virtual void clearAtoms();
  virtual void clearDeep();
  virtual bool hasField(const std::string& name) const;
  virtual bool hasField(int id) const;

  // ---- item evaluation through the installed runner (CDataObject); with
  // none installed, or while the item is read-only or evaluation-off (force
  // edit aside), these return the empty text and leave the item as it is.
  // Macro errors are reported in the macro error box with the trace of the
  // items under evaluation and consumed; other exceptions pass.
  // RefScript runs as "&This = (script):"; its expression is back after.
  virtual void runRefScript(const std::string& context);
  virtual void runTermMacro();
  virtual std::string evaluateLine(const std::string& context);
  virtual void executeAtoms(const std::string& context);
  virtual void executeAtoms();
  virtual void setDefaultValues();

  // ---- fields
  // Value of the id's cell (empty without one); VRound, MRound and PRound
  // give their holder's text form, GUIInitData the input-form data's text
  // when the item holds some. The cursor is left on the cell read.
  virtual std::string getFieldText(int id) const;
  virtual std::string getFieldSource(int id) const;
  virtual void setFieldText(int id, const std::string& text);
  // Null source: the value becomes empty and nothing is mirrored.
  virtual void setFieldValue(int id, const CDataAtom* cell);
  virtual void setFieldSource(int id, const std::string& text);
  // The cell's expression := the source cell's value (empty for null).
  virtual void setFieldSourceFromAtom(int id, const CDataAtom* cell);
  // The value := the object's text; only the roundings are mirrored.
  virtual void setFieldFromObject(int id, const CDataObject* object);
  virtual CDataAtom* atomOf(int id);
  virtual void removeAtom(int id);
  virtual void prepareScriptEnvironment();
  virtual void clearStateText();
  virtual std::string calculateRow(const std::string& context) = 0;
  virtual void sortRows();

  // ---- comparison (texts trimmed; numbers within 1e-7)
  virtual bool isSameItem(const CDataItem* other) const;
  virtual bool isSameEntry(const CDataItem* other) const;
  virtual bool isSamePrice(const CDataItem* other) const;
  // Suuryou (quantity-rounded) x Rate / TaniSuuryou; 0 when |TaniSuuryou|
  // is below 1e-7.
  virtual double quantityPerUnit();

  // ---- flags: flag id 0 = FixedFlag | UserFixedFlag, 188 or 322 = that
  // field alone, anything else 0; low eight bits.
  virtual bool hasFixedBit1(int flagId) const;
  virtual bool isFixed(int flagId) const;
  virtual bool isEvaluationOff(int flagId) const;
  // Only on FixedFlag and UserFixedFlag; written under force edit.
  virtual void setFixedBit8(bool on, int flagId);
  virtual bool isTankaEqualKingaku();
  virtual bool isKingakuEmpty();
  virtual void beginCalculation();
  virtual void endCalculation();
  virtual bool isQuantityFixed(int flagId) const;
  virtual bool isPriceFixed(int flagId) const;
  virtual bool isAnyModified() const;
  virtual void setReadOnly(bool on);
  virtual bool isReadOnly() const;
  virtual void markSpare1(bool on);
  virtual bool isSpare1() const;
  virtual bool isSpare2() const;
  virtual void markSpare2(bool on);
  virtual bool hasFixedFlag8(int flagId) const;

  // ---- non-virtual operations
  // A row outlives the item that made it its child when another holder
  // keeps a share of it: the parent then reads as null.
  void setParent(CDataItem* parent) { parent_ = CItemRef(parent); }
  CDataItem* getParent() const { return parent_.get(); }

  void setAmountRule(const CRound& rule) { amountRounding_.setRule(rule); }
  void setQuantityRule(const CRound& rule) { quantityRounding_.setRule(rule); }
  void setPriceRule(const CRound& rule) { priceRounding_.setRule(rule); }
  CRound getAmountRule() const { return amountRounding_.getRule(); }
  CRound getQuantityRule() const { return quantityRounding_.getRule(); }
  CRound getPriceRule() const { return priceRounding_.getRule(); }
  // Copy the whole holder, then write its text form into MRound, VRound or
  // PRound (edit-guarded).
  void setAmountRounding(const CRoundDecorator& rounding);
  void setQuantityRounding(const CRoundDecorator& rounding);
  void setPriceRounding(const CRoundDecorator& rounding);
  CRoundDecorator getAmountRounding() const { return amountRounding_; }
  CRoundDecorator getQuantityRounding() const { return quantityRounding_; }
  CRoundDecorator getPriceRounding() const { return priceRounding_; }

  // The input-form data the item owns (null unless a kind gives it one).
  CGUIInitData* getGUIInitData() const { return guiData_.get(); }
  void setGUIInitData(std::unique_ptr<CGUIInitData> data) { guiData_ = std::move(data); }

  void setStateText(const std::string& text) { state_.stateText = text; }
  const std::string& getStateText() const { return state_.stateText; }
  bool isAccessible() const { return state_.accessible; }
  void setAccessible(bool on) { state_.accessible = on; }
  bool isDebugMarked() const { return state_.debugMark; }
  void setDebugMark(bool on) { state_.debugMark = on; }
  void setCalculated(bool on) { state_.calculated = on; }
  bool isCalculated() const { return state_.calculated; }
  // The dirty switch, or the process-wide recalculation switch.
  bool needsRecalc() const;
  void markDirty() { setDirty(); }
  void clearDirty() { state_.dirty = false; }
  void debugHook() {}

  void setFixed(bool on, int flagId);
  void setEvaluationOff(bool on, int flagId);
  // ExtFlag | UserExtFlag and MarkupFlag | UserMarkupFlag, low eight bits.
  std::int32_t getExtFlagValue() const;
  std::int32_t getMarkupFlagValue() const;

  bool isEditRefused(int id) const;
  bool isEvaluationSkipped() const;

  // 0 for a blank value; else the value's number. Read through
  // getFieldText, so kinds that keep a field elsewhere count it.
  double getFieldNumber(int id) const;
  // Kind number of the Attribute code.
  std::uint8_t getKind() const;
  // The item's own cell, never routed elsewhere by a kind; cursor moved.
  CDataAtom* find(int id);
  const CDataAtom* find(int id) const;

  CDataItemInformationSender* getInformationSender() { return &sender_; }
  CExecutableAtomsList& getExecutableAtoms() { return execOrder_; }
  void pushAtomPosition() { atoms_.pushPosition(); }
  void popAtomPosition() { atoms_.popPosition(); }
  std::size_t atomCount() const { return atoms_.count(); }
  // Visits every cell in ascending id order without moving the cursor.
  template <class F>
  void forEachAtom(F&& f) const {
    atoms_.forEach(std::forward<F>(f));
  }

  // ---- what holds the item
  // The breakdown line that stands for the item (holds it as its
  // reference); null when none does, and once that line has let the item
  // go or died. The item belongs to the tree above that line.
  CDataItem* getHoldingLine() const { return holdingLine_.get(); }
  // How many item lists hold the item as a row right now (CDataList keeps
  // them).
  std::uint32_t rowHolds() const {
    return static_cast<std::uint32_t>(moreIn_.size()) + (firstIn_ != nullptr ? 1u : 0u);
  }
  // The items whose lists hold the item as a row right now, once per list
  // (a list without an owner left out). The parent is one of them while
  // its list still holds the item; sheets that share their lines (copies,
  // take-overs) are the others.
  std::vector<CDataItem*> rowHolders() const;
  // The rows the item holds (a sheet's lines); null for an item without.
  virtual const CDataList* heldRows() const { return nullptr; }
  // Whether `item` lies below `top` at any depth: among its rows, their
  // rows, the items breakdown lines stand for and the sheets line nodes
  // link (top itself only when it lies below itself). Each item is looked
  // at once.
  static bool reachesBelow(const CDataItem& top, const CDataItem& item);

  // True for an item that exists (not destroyed) and whose Meisyou reads
  // without an exception. Never touches freed memory: live items are
  // registered from construction to destruction.
  static bool isAlive(const CDataItem* item);
  // The registration number of a live item (unique over the run, so an
  // address that a new item reuses gives another one); 0 for none.
  static std::uint64_t liveSerial(const CDataItem* item);
  // The registration number the last item made took (0 before any).
  static std::uint64_t lastSerial();
  // The live items made after the one registered under `serial`, oldest
  // first: what a piece of work left alive.
  static std::vector<const CDataItem*> liveSince(std::uint64_t serial);

 protected:
  CDataItem* cloneImpl() const override = 0;
  // The full evaluation with a context text: pushed on the data stack,
  // reference script, own text (the result), cells.
  std::string evaluateRow(const std::string& context);
  // The own text run by the runner, without error handling.
  std::string evaluateOwnText();

 private:
  void copyContent(const CDataItem& other, bool own);
  void mirror(int id, const std::string& text, bool roundingsOnly = false);
  int flagValue(int flagId) const;
  void setFlagBit(bool on, int flagId, int bit);
  bool textEqual(const CDataItem& other, int id) const;
  bool numberEqual(const CDataItem& other, int id) const;

  // The lists holding the item and its holding line are kept by those
  // holders alone.
  friend class CDataList;
  friend class CLineData;

  CAtomsList atoms_;
  CExecutableAtomsList execOrder_;
  CItemRef parent_;
  CItemRef holdingLine_;
  // The lists that hold the item, one entry per share they hold (most
  // rows are in one list: that one needs no allocation); a list takes its
  // entries out before it lets its rows go, so none dangles.
  const CDataList* firstIn_ = nullptr;
  std::vector<const CDataList*> moreIn_;
  CDataItemInformationSender sender_;
  std::unique_ptr<CGUIInitData> guiData_;
  CRoundDecorator amountRounding_{2};
  CRoundDecorator quantityRounding_{1};
  CRoundDecorator priceRounding_{1};
  ST_DataItemState state_;
};

// The Kingaku calculation shared by the item kinds: under force edit,
// Kingaku := amount rounding of (quantity rounding of Suuryou) x Rate (1.0
// when not set) x Tanka, unless Kingaku carries an expression.
void calculateKingaku(CDataItem& item);
