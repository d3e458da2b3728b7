/*
 * Exercises a line item that links to another item, its reference, and copies chosen fields from
 * it. setReference takes ownership of the item. By the item's data type, class and Attribute kind,
 * it either copies a fixed set of fields and keeps the item, or copies all cells and frees it. An
 * item of a class the line does not link to, or one that holds the line among its rows at any
 * depth, is handed back untouched. Errors raised while copying are shown in a warning box or
 * passed on, depending on the path. The helpers fill every field as "v<id>" with the expression
 * "e<id>" and compare the line's cells with the expected map for each path; Recording wrappers
 * count what the line asks of a kept item.
 */
#include "dataitems/CLineData.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/EstimateLinks.h"
#include "dataitems/FieldIDs.h"
#include "foundation/CException.h"
#include "foundation/CRoundDecorator.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "tests/dataitems/estimate_fakes.h"
#include "tests/dataitems/item_test_support.h"

namespace {

using namespace fid;

// Records what a line asks of the item it holds.
template <class Base>
class Recording : public Base {
 public:
  using Base::Base;
  // Keeps each context and writes Meisyou, so a case can see whether the line took fields from the
  // reference after evaluating it.
  std::string evaluateText(const std::string& context) override {
    contexts.push_back(context);
    this->setFieldText(Meisyou, "calculated");
    return "result";
  }
  // Sets Tanka so that a recalculated reference hands a known price up to the line.
  void recalculate() override {
    ++recalculated;
    this->setFieldText(Tanka, "250");
  }
  void clearDeep() override {
    ++clearedDeep;
    Base::clearDeep();
  }
  void prepareScriptEnvironment() override { ++prepared; }

  std::vector<std::string> contexts;
  int recalculated = 0;
  int clearedDeep = 0;
  int prepared = 0;

 protected:
  // A clone is a Recording too, so copies the line takes keep counting.
  Recording* cloneImpl() const override { return new Recording(*this); }
};

// An item of any data type that is of no class a line links to as it is.
class TypedItem : public CDataItem {
 public:
  explicit TypedItem(std::uint8_t type) : type_(type) {}
  std::string evaluateText(const std::string&) override { return std::string(); }
  void recalculate() override {}
  std::uint8_t getDataType() const override { return type_; }
  // Returning true lets a case see that the line's hasChildren follows the item it keeps.
  bool hasChildren() const override { return true; }
  std::string calculateRow(const std::string&) override { return std::string(); }

 protected:
  TypedItem* cloneImpl() const override { return new TypedItem(*this); }

 private:
  std::uint8_t type_;
};

using FakeItem = Recording<TypedItem>;
using FakeUnitSheet = Recording<CTankahyouData>;

// Being an IEstimateSheet as well as data type 6 selects the estimate-sheet path. A plain item of
// type 6 is handed back instead.
class FakeEstimateSheet : public FakeItem, public IEstimateSheet {
 public:
  FakeEstimateSheet() : FakeItem(6) {}

 protected:
  FakeEstimateSheet* cloneImpl() const override { return new FakeEstimateSheet(*this); }
};

// A standard record that counts its deep clears and its deaths.
class CountedRecord : public CStdData {
 public:
  // The counters are held through pointers, so the counts can still be read after the line has
  // freed the record.
  CountedRecord(std::uint8_t type, int* cleared, int* destroyed)
      : CStdData(type), cleared_(cleared), destroyed_(destroyed) {}
  ~CountedRecord() override { ++*destroyed_; }
  void clearDeep() override {
    ++*cleared_;
    CStdData::clearDeep();
  }

 private:
  int* cleared_;
  int* destroyed_;
};

// Both texts are read into the rounding decorators by fill and compared verbatim after copying.
const char kQuantityRounding[] = "V32425";
const char kAmountRounding[] = "M12413";

// Every field of the registry's range holds "v<id>" with the expression
// "e<id>" (the rounding and input-form fields hold their own forms); the
// own text is "OWN".
void fill(CDataItem& item, const char* attribute) {
  // The rounding and input-form fields are skipped because they hold other forms. Every other id
  // up to ExeComments gets the value "v<id>" and the expression "e<id>".
  for (int id = 1; id <= ExeComments; ++id) {
    if (id == VRound || id == MRound || id == PRound || id == GUIInitData) continue;
    item.setFieldText(id, "v" + std::to_string(id));
    item.setFieldSource(id, "e" + std::to_string(id));
  }
  CRoundDecorator quantity(1), amount(2);
  quantity.fromText(kQuantityRounding);
  amount.fromText(kAmountRounding);
  item.setQuantityRounding(quantity);
  item.setAmountRounding(amount);
  if (attribute != nullptr) item.setFieldText(Attribute, attribute);
  // The own text is what the keeping paths copy into RefScript.
  item.setText("OWN");
}

std::string v(int id) { return "v" + std::to_string(id); }
std::string e(int id) { return "e" + std::to_string(id); }

// Field id -> (value, expression).
using Cells = std::map<int, std::pair<std::string, std::string>>;

// Collects every cell by id as a (value, expression) pair, so a comparison also fails on extra
// cells.
Cells cellsOf(const CDataItem& item) {
  Cells cells;
  item.forEachAtom([&](const CDataAtom& cell) { cells[cell.getID()] = {cell.getValue(), cell.getText()}; });
  return cells;
}

// Values taken with their expression left empty.
void values(Cells& cells, std::initializer_list<std::pair<int, int>> pairs) {
  // Each pair maps a line field to the item field its value came from. These paths copy values
  // only, so the expressions stay empty.
  for (auto [line, item] : pairs) cells[line] = {v(item), ""};
}

// Record path: keys go under the Ref* ids, BkupTanka takes Tanka, and Confidence is copied, with
// no RefDBCode or TreeLevel. The own text becomes both the value and the expression of RefScript.
Cells recordFields(const std::string& attribute) {
  Cells c;
  values(c, {{RefProductID, ProductID}, {RefGroupCodeL, GroupCodeL}, {RefGroupCodeM, GroupCodeM},
             {RefGroupCodeS, GroupCodeS}, {RefDataCode, DataCode}, {MasterFlag, MasterFlag},
             {Meisyou, Meisyou}, {Kikaku, Kikaku}, {Tani, Tani}, {Tanka, Tanka}, {BkupTanka, Tanka},
             {RefMemo, RefMemo}, {Abstract, Abstract}, {UpdateDate, UpdateDate},
             {TaniSuuryou, TaniSuuryou}, {Rate, Rate}, {Material, Material},
             {MarkupFlag, MarkupFlag}, {Confidence, Confidence}});
  c[Attribute] = {attribute, ""};
  c[RefScript] = {"OWN", "OWN"};
  return c;
}

// Entry path: like the record path but with RefDBCode and TreeLevel, and without BkupTanka and
// Confidence.
Cells entryFields(const std::string& attribute) {
  Cells c;
  values(c, {{RefProductID, ProductID}, {RefDBCode, DBCode}, {RefGroupCodeL, GroupCodeL},
             {RefGroupCodeM, GroupCodeM}, {RefGroupCodeS, GroupCodeS}, {RefDataCode, DataCode},
             {TreeLevel, TreeLevel}, {MasterFlag, MasterFlag}, {Meisyou, Meisyou}, {Kikaku, Kikaku},
             {Tani, Tani}, {Tanka, Tanka}, {RefMemo, RefMemo}, {Abstract, Abstract},
             {UpdateDate, UpdateDate}, {TaniSuuryou, TaniSuuryou}, {Rate, Rate},
             {Material, Material}, {MarkupFlag, MarkupFlag}});
  c[Attribute] = {attribute, ""};
  c[RefScript] = {"OWN", "OWN"};
  return c;
}

// Unit-price sheet path: adds Kingaku, GUIScript and GUIBinSource; RefScript is present but empty.
Cells unitSheetFields(const std::string& attribute) {
  Cells c;
  values(c, {{MasterFlag, MasterFlag}, {RefProductID, ProductID}, {RefDBCode, DBCode},
             {RefGroupCodeL, GroupCodeL}, {RefGroupCodeM, GroupCodeM}, {RefGroupCodeS, GroupCodeS},
             {RefDataCode, DataCode}, {Meisyou, Meisyou}, {Kikaku, Kikaku}, {Tani, Tani},
             {Tanka, Tanka}, {BkupTanka, Tanka}, {Kingaku, Kingaku}, {UpdateDate, UpdateDate},
             {TaniSuuryou, TaniSuuryou}, {Rate, Rate}, {Material, Material},
             {MarkupFlag, MarkupFlag}, {Confidence, Confidence}, {RefMemo, RefMemo},
             {Abstract, Abstract}, {GUIScript, GUIScript}, {GUIBinSource, GUIBinSource}});
  c[Attribute] = {attribute, ""};
  c[RefScript] = {"", ""};
  return c;
}

// Estimate-sheet path: adds Layer. VDigit and MDigit carry the sheet's value as their expression
// with an empty value, and both roundings are copied as value and expression.
Cells estimateSheetFields(const std::string& attribute) {
  Cells c;
  values(c, {{Layer, Layer}, {MasterFlag, MasterFlag}, {RefProductID, ProductID}, {RefDBCode, DBCode},
             {RefGroupCodeL, GroupCodeL}, {RefGroupCodeM, GroupCodeM}, {RefGroupCodeS, GroupCodeS},
             {RefDataCode, DataCode}, {Meisyou, Meisyou}, {Kikaku, Kikaku}, {Tani, Tani},
             {Tanka, Tanka}, {BkupTanka, Tanka}, {Kingaku, Kingaku}, {UpdateDate, UpdateDate},
             {TaniSuuryou, TaniSuuryou}, {Rate, Rate}, {Material, Material},
             {MarkupFlag, MarkupFlag}, {Confidence, Confidence}, {RefMemo, RefMemo},
             {GUIScript, GUIScript}, {GUIBinSource, GUIBinSource}});
  c[Attribute] = {attribute, ""};
  c[VDigit] = {"", v(VDigit)};
  c[MDigit] = {"", v(MDigit)};
  c[VRound] = {kQuantityRounding, kQuantityRounding};
  c[MRound] = {kAmountRounding, kAmountRounding};
  c[RefScript] = {"OWN", "OWN"};
  return c;
}

// Cell-copy path: the listed ids keep their value and expression, BkupTanka takes Tanka's, and
// Attribute keeps its expression. Each value field takes its script field's expression, e.g.
// Meisyou gets "e" of MeisyouScript. The roundings are copied by value only.
Cells copiedCells(const std::string& attribute) {
  Cells c;
  for (int id : {ProductID, DBCode, GroupCodeL, GroupCodeM, GroupCodeS, DataCode, RefDBCode, RefGroupCodeL,
                 RefGroupCodeM, RefGroupCodeS, RefDataCode, RowIndex, Hash, Meisyou, Kikaku, Rate, TaniSuuryou,
                 Suuryou, Tani, Tanka, Kingaku, DataType, RefMemo, Abstract, ExtFlag, Material, RefScript, fid::Script,
                 CellScript})
    c[id] = {v(id), e(id)};
  c[BkupTanka] = {v(Tanka), e(Tanka)};
  c[Attribute] = {attribute, e(Attribute)};
  for (auto [line, item] : {std::pair{Meisyou, MeisyouScript}, {Kikaku, KikakuScript}, {Tani, TaniScript},
                            {TaniSuuryou, TaniSuuryouScript}, {Rate, RateScript}, {Tanka, TankaScript},
                            {Kingaku, KingakuScript}})
    c[line].second = e(item);
  c[VRound] = {kQuantityRounding, ""};
  c[MRound] = {kAmountRounding, ""};
  return c;
}

class LineData : public dataitems_test::ItemStateTest {
 protected:
  // Records message boxes instead of showing them, so a case can check which warnings appeared.
  plat::ScopedRecordingMessageBox box_;
};

TEST_F(LineData, EachPathCopiesExactlyItsFields) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CDataItem>()> make;
    const char* attribute;  // null: the filled "v41", no kind
    Cells (*expected)(const std::string&);
    bool kept;
  };
  auto record = [](std::uint8_t type) {
    return [type] { return std::unique_ptr<CDataItem>(std::make_unique<CStdData>(type)); };
  };
  // Type 1 takes the record path even with kind SU. Type 5 and the kinds SU, SZ, UT and ZZ take
  // the entry path, and the sheet classes take their own paths. Kind SD, or type 7 without a kind,
  // takes the cell copy, after which the item is freed.
  const Case cases[] = {
      {"type 1", record(1), nullptr, recordFields, true},
      {"type 1 kind SU", record(1), "SU", recordFields, true},
      {"type 5", record(5), nullptr, entryFields, true},
      {"kind SU", record(21), "SU", entryFields, true},
      {"kind SZ", record(21), "SZ", entryFields, true},
      {"kind UT", record(21), "UT", entryFields, true},
      {"kind ZZ", record(0), "ZZ", entryFields, true},
      {"unit-price sheet", [] { return std::unique_ptr<CDataItem>(std::make_unique<CTankahyouData>()); }, nullptr,
       unitSheetFields, true},
      {"estimate sheet", [] { return std::unique_ptr<CDataItem>(std::make_unique<FakeEstimateSheet>()); },
       nullptr, estimateSheetFields, true},
      {"other kind", record(21), "SD", copiedCells, false},
      {"no kind", record(7), nullptr, copiedCells, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CDataItem> item = c.make();
    fill(*item, c.attribute);
    CDataItem* raw = item.get();
    CLineData line;
    EXPECT_EQ(line.setReference(std::move(item)), nullptr);
    EXPECT_EQ(cellsOf(line), c.expected(c.attribute ? c.attribute : v(Attribute)));
    EXPECT_EQ(line.getReference(), c.kept ? raw : nullptr);
    // On the cell copy the line also takes the item's own text and rounding before the item is
    // freed.
    if (!c.kept) {
      EXPECT_FALSE(CDataItem::isAlive(raw));
      EXPECT_EQ(line.getText(), "OWN");
      EXPECT_EQ(line.getQuantityRounding().toText(), kQuantityRounding);
    }
  }
  // No path shows a warning when nothing fails.
  EXPECT_TRUE(box_->shown().empty());
}

TEST_F(LineData, EstimateSheetLayerAndScriptRules) {
  auto sheet = std::make_unique<FakeEstimateSheet>();
  fill(*sheet, "ST");
  // With no Layer on the sheet, the line gets no Layer cell: fields the item lacks are not
  // created.
  sheet->removeAtom(Layer);
  CLineData line;
  EXPECT_EQ(line.setReference(std::move(sheet)), nullptr);
  EXPECT_FALSE(line.hasField(Layer));
  EXPECT_EQ(line.getFieldText(RefScript), "");  // kind ST: no reference script
  EXPECT_EQ(line.getFieldSource(RefScript), "");
  EXPECT_EQ(line.getQuantityRounding().toText(), kQuantityRounding);
  EXPECT_EQ(line.getAmountRounding().toText(), kAmountRounding);
  // hasChildren passes through to the kept reference.
  EXPECT_TRUE(line.hasChildren());
}

TEST_F(LineData, WrongClassIsHandedBack) {
  // Each item is of a class its data type does not link as: a non-CStdData of type 1, 5 or 21, a
  // plain record of sheet type 3 or 6, a non-sheet of type 3 or 6, or another line. Each is handed
  // back, leaving the line with no reference and no cells.
  std::vector<std::unique_ptr<CDataItem>> items;
  items.push_back(std::make_unique<FakeItem>(1));
  items.push_back(std::make_unique<FakeItem>(5));
  items.push_back(std::make_unique<FakeItem>(21));
  items.push_back(std::make_unique<CStdData>(3));  // copied from a sheet: no rows
  items.push_back(std::make_unique<FakeItem>(3));
  items.push_back(std::make_unique<CStdData>(6));
  items.push_back(std::make_unique<FakeItem>(6));
  items.push_back(std::make_unique<CLineData>());
  for (auto& item : items) {
    item->setFieldText(Meisyou, "stranger");
    CDataItem* raw = item.get();
    CLineData line;
    std::unique_ptr<CDataItem> back = line.setReference(std::move(item));
    EXPECT_EQ(back.get(), raw) << int(raw->getDataType());
    EXPECT_EQ(line.getReference(), nullptr);
    EXPECT_EQ(line.atomCount(), 0u);
  }
  CLineData line;
  // A null item returns null and changes nothing.
  EXPECT_EQ(line.setReference(nullptr), nullptr);
}

TEST_F(LineData, LinkingAgainReleasesTheFirstReference) {
  int cleared = 0, destroyed = 0;
  CLineData line;
  auto first = std::make_unique<CountedRecord>(1, &cleared, &destroyed);
  first->setFieldText(Meisyou, "first");
  // Linking a second item later deep-clears and frees this first one exactly once.
  EXPECT_EQ(line.setReference(std::move(first)), nullptr);

  int cleared2 = 0, destroyed2 = 0;
  auto second = std::make_unique<CountedRecord>(5, &cleared2, &destroyed2);
  second->setFieldText(Meisyou, "second");
  CDataItem* raw = second.get();
  EXPECT_EQ(line.setReference(std::move(second)), nullptr);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(line.getReference(), raw);
  EXPECT_EQ(line.getFieldText(Meisyou), "second");

  // The very item the line holds: copied again, neither cleared nor freed.
  raw->setFieldText(Meisyou, "renamed");
  // The same pointer that the line holds is recognized: its fields are copied again and it is
  // kept, neither cleared nor freed.
  EXPECT_EQ(line.setReference(std::unique_ptr<CDataItem>(line.getReference())), nullptr);
  EXPECT_EQ(line.getReference(), raw);
  EXPECT_EQ(line.getFieldText(Meisyou), "renamed");
  EXPECT_EQ(cleared2, 0);
  EXPECT_EQ(destroyed2, 0);

  // clearDeep clears the reference deeply and frees it.
  line.clearDeep();
  EXPECT_EQ(cleared2, 1);
  EXPECT_EQ(destroyed2, 1);
  EXPECT_EQ(line.getReference(), nullptr);
}

TEST_F(LineData, CellCopyFreesItsArgumentOnce) {
  int cleared = 0, destroyed = 0;
  CLineData line;
  auto held = std::make_unique<CStdData>(1);
  CDataItem* heldRaw = held.get();
  EXPECT_EQ(line.setReference(std::move(held)), nullptr);

  auto item = std::make_unique<CountedRecord>(21, &cleared, &destroyed);
  item->setFieldText(Meisyou, "copied");
  // The cell copy frees the item passed without a deep clear and leaves the reference already held
  // in place.
  EXPECT_EQ(line.setReference(std::move(item)), nullptr);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(cleared, 0);
  EXPECT_EQ(line.getReference(), heldRaw);  // the held reference stays
  EXPECT_EQ(line.getFieldText(Meisyou), "copied");

  // A held reference whose kind now leads to the cell copy is copied from
  // and kept.
  auto entry = std::make_unique<CountedRecord>(21, &cleared, &destroyed);
  // Kind SU takes the entry path, which keeps the item. After the kind changes to SD, passing the
  // held item again takes the cell copy, yet because it is the held item it is kept rather than
  // freed.
  entry->setFieldText(Attribute, "SU");
  CDataItem* entryRaw = entry.get();
  EXPECT_EQ(line.setReference(std::move(entry)), nullptr);
  entryRaw->setFieldText(Attribute, "SD");
  entryRaw->setFieldText(Kikaku, "again");
  EXPECT_EQ(line.setReference(std::unique_ptr<CDataItem>(entryRaw)), nullptr);
  EXPECT_EQ(line.getReference(), entryRaw);
  EXPECT_EQ(line.getFieldText(Kikaku), "again");
  EXPECT_EQ(destroyed, 1);
}

// Fails writing one field of the line.
class FailingLine : public CLineData {
 public:
  // The three ways a field gets written all fail on one id, so the failure hits whichever writer a
  // path uses.
  void setFieldValue(int id, const CDataAtom* cell) override {
    if (id == failOn) fail();
    CLineData::setFieldValue(id, cell);
  }
  void setFieldText(int id, const std::string& text) override {
    if (id == failOn) fail();
    CLineData::setFieldText(id, text);
  }
  void putAtomAt(int id, const CDataAtom* cell) override {
    if (id == failOn) fail();
    CLineData::putAtomAt(id, cell);
  }
  // Tanka is copied after Meisyou on every path, so a failure there leaves a partly copied line.
  int failOn = Tanka;
  std::function<void()> fail;
};

TEST_F(LineData, CopyFailuresByPath) {
  // PlatformBox shows a platform error under its class name with its message. OwnBox shows the own
  // exception under its title. Passes lets the error leave setReference.
  enum class Outcome { PlatformBox, OwnBox, Passes };
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CDataItem>()> make;
    std::function<void()> fail;
    Outcome outcome;
  };
  auto record = [](std::uint8_t type, const char* attribute = "SD") {
    return [=] {
      auto r = std::make_unique<CStdData>(type);
      fill(*r, attribute);
      return std::unique_ptr<CDataItem>(std::move(r));
    };
  };
  auto sheet = [] {
    auto s = std::make_unique<FakeUnitSheet>();
    fill(*s, nullptr);
    return std::unique_ptr<CDataItem>(std::move(s));
  };
  auto estimate = [] {
    auto s = std::make_unique<FakeEstimateSheet>();
    fill(*s, nullptr);
    return std::unique_ptr<CDataItem>(std::move(s));
  };
  auto platform = [] { throw plat::EConvertError("bad number"); };
  auto own = [] { throw RunTimeException("own title", "own message", "here"); };
  auto other = [] { throw std::runtime_error("other"); };
  // The record (A) and cell-copy (E) paths catch both platform errors and own exceptions and let
  // others pass. The entry (B), unit-sheet (C) and estimate-sheet (D) paths catch only own
  // exceptions.
  const Case cases[] = {
      {"A platform", record(1), platform, Outcome::PlatformBox},
      {"A own", record(1), own, Outcome::OwnBox},
      {"A other", record(1), other, Outcome::Passes},
      {"B platform", record(5), platform, Outcome::Passes},
      {"B own", record(5), own, Outcome::OwnBox},
      {"C platform", sheet, platform, Outcome::Passes},
      {"C own", sheet, own, Outcome::OwnBox},
      {"D platform", estimate, platform, Outcome::Passes},
      {"D own", estimate, own, Outcome::OwnBox},
      {"E platform", record(21), platform, Outcome::PlatformBox},
      {"E own", record(21), own, Outcome::OwnBox},
      {"E other", record(21), other, Outcome::Passes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box_->clear();
    FailingLine line;
    line.fail = c.fail;
    std::unique_ptr<CDataItem> item = c.make();
    CDataItem* raw = item.get();
    // Only the cell-copy case (type 21, kind SD) frees the item, even when copying fails.
    const bool kept = raw->getDataType() != 21;
    if (c.outcome == Outcome::Passes) {
      EXPECT_ANY_THROW(static_cast<void>(line.setReference(std::move(item))));
      EXPECT_TRUE(box_->shown().empty());
    } else {
      EXPECT_EQ(line.setReference(std::move(item)), nullptr);
      ASSERT_EQ(box_->shown().size(), 1u);
      const plat::MessageRequest& shown = box_->shown()[0];
      EXPECT_EQ(shown.icon, plat::MsgIcon::Warning);
      if (c.outcome == Outcome::PlatformBox) {
        EXPECT_EQ(shown.caption, "EConvertError");
        EXPECT_EQ(shown.text, "bad number");
      } else {
        EXPECT_EQ(shown.caption, "own title");
      }
    }
    // Copying stopped at the failing field; the item is held or freed.
    EXPECT_FALSE(line.hasField(Tanka));
    EXPECT_FALSE(line.hasField(BkupTanka));
    // Writing stops at the failing field, so Meisyou, written before it, is there, while Tanka and
    // the BkupTanka taken from it are not.
    EXPECT_TRUE(line.hasField(Meisyou));
    EXPECT_EQ(line.getReference(), kept ? raw : nullptr);
    EXPECT_EQ(CDataItem::isAlive(raw), kept);
  }
}

TEST_F(LineData, FilledRecordLinksBackToTheSameKeys) {
  CLineData line;
  const std::pair<int, const char*> keys[] = {
      {RefProductID, "P1"}, {RefDBCode, "DB"}, {RefGroupCodeL, "L"}, {RefGroupCodeM, "M"},
      {RefGroupCodeS, "S"}, {RefDataCode, "D-001"}, {Meisyou, "pipe"}, {Tanka, "1200"}, {Confidence, "9"},
      {Kingaku, "not filled"}};
  for (auto [id, text] : keys) line.setFieldText(id, text);

  auto record = std::make_unique<CStdData>(1);
  // fillRecord writes the line's Ref* keys under the record's own ids and copies the value fields
  // into 20 cells in all; fields the line lacks are written empty, and Kingaku is not among them.
  // A null record is ignored.
  line.fillRecord(record.get());
  line.fillRecord(nullptr);
  Cells filled = cellsOf(*record);
  EXPECT_EQ(filled.size(), 20u);
  EXPECT_EQ(filled.count(Kingaku), 0u);
  EXPECT_EQ(record->getFieldText(ProductID), "P1");
  EXPECT_EQ(record->getFieldText(DBCode), "DB");
  EXPECT_EQ(record->getFieldText(GroupCodeS), "S");
  EXPECT_EQ(record->getFieldText(DataCode), "D-001");
  EXPECT_EQ(record->getFieldText(BkupTanka), "1200");
  EXPECT_EQ(record->getFieldText(Kikaku), "");

  // Linking the filled record back puts the same keys under the Ref* ids, so for these fields
  // fillRecord undoes the record path.
  EXPECT_EQ(line.setReference(std::move(record)), nullptr);
  EXPECT_EQ(line.getFieldText(RefDataCode), "D-001");
  EXPECT_EQ(line.getFieldText(RefProductID), "P1");
  EXPECT_EQ(line.getFieldText(RefGroupCodeL), "L");
  EXPECT_EQ(line.getFieldText(Meisyou), "pipe");
}

TEST_F(LineData, CopiesCloneTheReference) {
  CLineData line;
  auto sheet = std::make_unique<FakeUnitSheet>();
  sheet->setFieldText(Meisyou, "sheet");
  EXPECT_EQ(line.setReference(std::move(sheet)), nullptr);
  line.resetModified();

  // A clone is marked modified, has data type 17 and owns its own copy of the sheet (type 3).
  // Freeing the clone leaves the original's reference intact.
  std::unique_ptr<CLineData> copy = line.clone();
  EXPECT_TRUE(copy->isModified());
  EXPECT_EQ(copy->getDataType(), 17);
  ASSERT_NE(copy->getReference(), nullptr);
  EXPECT_NE(copy->getReference(), line.getReference());
  EXPECT_EQ(copy->getReference()->getFieldText(Meisyou), "sheet");
  EXPECT_EQ(copy->getReference()->getDataType(), 3);
  copy.reset();
  EXPECT_EQ(line.getReference()->getFieldText(Meisyou), "sheet");

  CLineData empty;
  EXPECT_EQ(CLineData(empty).getReference(), nullptr);
}

TEST_F(LineData, CalculationsReadThroughTheReference) {
  // Without a reference: only the Kingaku calculation.
  CLineData bare;
  // Without a reference, recalculate and calculateRow only set Kingaku to Tanka times Suuryou: 250
  // × 2 = 500, then 250 × 3 = 750.
  bare.setFieldText(Tanka, "250");
  bare.setFieldText(Suuryou, "2");
  bare.recalculate();
  EXPECT_EQ(bare.getFieldText(Kingaku), "500");
  bare.setFieldText(Suuryou, "3");
  EXPECT_EQ(bare.calculateRow("ctx"), "");
  EXPECT_EQ(bare.getFieldText(Kingaku), "750");
  EXPECT_FALSE(bare.hasChildren());

  // A list-kind sheet recalculates and hands up its Tanka.
  CLineData line;
  auto sheet = std::make_unique<FakeUnitSheet>();
  FakeUnitSheet* raw = sheet.get();
  sheet->setFieldText(Attribute, "ST");
  sheet->setFieldText(Kikaku, "wide");
  // With kind ST, recalculate first recalculates the reference and takes its Tanka: 250 × 2 = 500.
  EXPECT_EQ(line.setReference(std::move(sheet)), nullptr);
  line.setFieldText(Suuryou, "2");
  line.recalculate();
  EXPECT_EQ(raw->recalculated, 1);
  EXPECT_EQ(line.getFieldText(Tanka), "250");
  EXPECT_EQ(line.getFieldText(Kingaku), "500");

  // calculateRow evaluates the reference with the context and takes Meisyou from it while Kikaku
  // stays as copied; it returns empty text, not the reference's result.
  EXPECT_EQ(line.calculateRow("ctx"), "");
  EXPECT_EQ(raw->contexts, (std::vector<std::string>{"ctx"}));
  EXPECT_EQ(line.getFieldText(Meisyou), "calculated");
  EXPECT_EQ(line.getFieldText(Kikaku), "wide");

  // Not a list kind: the reference is not recalculated.
  raw->setFieldText(Attribute, "SD");
  // With kind SD, recalculate no longer reaches the reference.
  line.recalculate();
  EXPECT_EQ(raw->recalculated, 1);

  // A record reference is not evaluated by the row calculation.
  CLineData recordLine;
  auto record = std::make_unique<CStdData>(1);
  record->setFieldText(Meisyou, "record");
  EXPECT_EQ(recordLine.setReference(std::move(record)), nullptr);
  // A record reference is neither evaluated nor read again: Meisyou stays as it was copied.
  recordLine.getReference()->setFieldText(Meisyou, "changed");
  recordLine.calculateRow("");
  EXPECT_EQ(recordLine.getFieldText(Meisyou), "record");
}

TEST_F(LineData, EstimateSheetPricesAreReadThroughItsCellAccess) {
  // The sheet keeps Tanka apart from its own cells, as an estimate sheet
  // keeps it in a split.
  CLineData line;
  // This sheet keeps Tanka outside its own cells, so the line has to read it through the sheet's
  // field access: 120 × 2 = 240, then 130 × 2 = 260.
  auto sheet = std::make_unique<dataitems_test::FakeSplitSheet>();
  dataitems_test::FakeSplitSheet* raw = sheet.get();
  sheet->setFieldText(Attribute, "ST");
  sheet->setFieldText(Meisyou, "sheet");
  EXPECT_EQ(line.setReference(std::move(sheet)), nullptr);
  raw->setFieldText(Tanka, "120");
  line.setFieldText(Suuryou, "2");
  line.calculateRow("");
  EXPECT_EQ(line.getFieldText(Meisyou), "sheet");
  EXPECT_EQ(line.getFieldText(Tanka), "120");
  EXPECT_EQ(line.getFieldText(Kingaku), "240");

  raw->setFieldText(Tanka, "130");
  line.recalculate();
  EXPECT_EQ(line.getFieldText(Tanka), "130");
  EXPECT_EQ(line.getFieldText(Kingaku), "260");
}

TEST_F(LineData, ClearingReachesTheReference) {
  CLineData line;
  auto sheet = std::make_unique<FakeUnitSheet>();
  FakeUnitSheet* raw = sheet.get();
  EXPECT_EQ(line.setReference(std::move(sheet)), nullptr);
  raw->setFieldSource(Meisyou, "expr");
  raw->setStateText("ref state");
  line.setStateText("own state");
  line.setFieldSource(Kikaku, "line expr");

  // prepareScriptEnvironment, clearStateText and clear each reach the reference. clear empties the
  // expressions but keeps the reference; only clearDeep frees it and empties the line's cells.
  // Both calls are harmless on a line without a reference.
  line.prepareScriptEnvironment();
  EXPECT_EQ(raw->prepared, 1);
  line.clearStateText();
  EXPECT_EQ(line.getStateText(), "");
  EXPECT_EQ(raw->getStateText(), "");
  line.clear();
  EXPECT_EQ(line.getFieldSource(Kikaku), "");
  EXPECT_EQ(raw->getFieldSource(Meisyou), "");
  EXPECT_EQ(line.getReference(), raw);

  line.clearDeep();
  EXPECT_EQ(line.getReference(), nullptr);
  EXPECT_FALSE(CDataItem::isAlive(raw));
  EXPECT_EQ(line.atomCount(), 0u);
  CLineData bare;
  bare.clearDeep();
  bare.prepareScriptEnvironment();
}

// A line never comes to own an item that holds it (among its rows at any
// depth: a row, a sheet row's row, a row of the item another breakdown
// line stands for): the item is handed back, the line keeps what it had,
// a list's refresh hands it back too; and the line and the sheets go with
// the host's last share.
TEST_F(LineData, AnItemThatHoldsTheLineIsHandedBack) {
  struct Shape {
    const char* name;
    // The item to hand over, built around the line.
    std::function<std::unique_ptr<CDataItem>(const std::shared_ptr<CLineData>&)> holding;
  };
  // Builds a list-kind unit sheet whose rows are a record followed by the given row, so the line
  // can sit at any depth.
  const auto unitHolding = [](std::shared_ptr<CDataItem> row) {
    auto unit = std::make_unique<CTankahyouData>();
    unit->setFieldText(Attribute, "ST");
    unit->getRows().add(std::make_shared<CStdData>(1));
    unit->getRows().add(std::move(row));
    return unit;
  };
  const std::vector<Shape> shapes = {
      {"a row of it", [&](const std::shared_ptr<CLineData>& line) { return unitHolding(line); }},
      {"a row of its sheet row",
       [&](const std::shared_ptr<CLineData>& line) {
         return unitHolding(std::shared_ptr<CDataItem>(unitHolding(line)));
       }},
      {"a row of the sheet another line stands for",
       [&](const std::shared_ptr<CLineData>& line) {
         auto other = std::make_shared<CLineData>();
         EXPECT_EQ(other->setReference(unitHolding(line)), nullptr);
         return unitHolding(other);
       }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    auto host = std::make_shared<CTankahyouData>();
    auto line = std::make_shared<CLineData>();
    auto before = std::make_unique<CStdData>(1);
    before->setFieldText(Meisyou, "before");
    const CDataItem* kept = before.get();
    // The line first holds "before", which must still be there after the link is refused.
    EXPECT_EQ(line->setReference(std::move(before)), nullptr);
    host->getRows().add(line);
    // A CItemRef watches each object made, so after the shares are dropped the loop can see that
    // all of them died.
    std::vector<CItemRef> made{CItemRef(host.get()), CItemRef(line.get())};

    std::unique_ptr<CDataItem> item = shape.holding(line);
    made.emplace_back(item.get());
    const CDataItem* handed = item.get();
    // Owning an item that holds the line would let the two keep each other alive. The item is
    // handed back, and the earlier reference and fields stay.
    std::unique_ptr<CDataItem> back = line->setReference(std::move(item));
    EXPECT_EQ(back.get(), handed);
    EXPECT_EQ(line->getReference(), kept);
    EXPECT_EQ(line->getFieldText(Meisyou), "before");

    host->getRows().first();
    // Updating the host's current row, which is the line, with the item is refused in the same
    // way.
    back = host->getRows().updateCurrent(std::move(back));
    EXPECT_EQ(back.get(), handed);
    EXPECT_EQ(line->getReference(), kept);

    back.reset();
    line.reset();
    host.reset();
    // Once the last shares go, the host, the line and every sheet are gone.
    for (const CItemRef& ref : made) EXPECT_EQ(ref.get(), nullptr);
  }
}

// The item a line keeps knows the line until the line lets it go: a new
// reference, a deep clear, the line's death (a share kept elsewhere keeps
// the item, not the back-pointer). A copy's reference knows the copy.
TEST_F(LineData, TheKeptItemKnowsItsLine) {
  auto line = std::make_unique<CLineData>();
  auto first = std::make_unique<FakeUnitSheet>();
  FakeUnitSheet* raw = first.get();
  // An item that was never linked knows no line.
  EXPECT_EQ(raw->getHoldingLine(), nullptr);
  EXPECT_EQ(line->setReference(std::move(first)), nullptr);
  EXPECT_EQ(raw->getHoldingLine(), line.get());

  std::unique_ptr<CLineData> copy = line->clone();
  // A line's clone gives its own reference a back-pointer to the clone, while cloning the item
  // alone gives none.
  EXPECT_EQ(copy->getReference()->getHoldingLine(), copy.get());
  EXPECT_EQ(raw->getHoldingLine(), line.get());
  std::unique_ptr<CDataItem> cloned = raw->clone();
  EXPECT_EQ(cloned->getHoldingLine(), nullptr);

  // The extra share keeps raw alive after the line lets go of it, so its back-pointer can still be
  // read.
  const std::shared_ptr<CDataItem> share = raw->shared_from_this();
  EXPECT_EQ(line->setReference(std::make_unique<FakeUnitSheet>()), nullptr);
  EXPECT_EQ(raw->getHoldingLine(), nullptr);
  CDataItem* second = line->getReference();
  EXPECT_EQ(second->getHoldingLine(), line.get());
  const std::shared_ptr<CDataItem> secondShare = second->shared_from_this();
  // Destroying the line clears the back-pointer of an item that is still shared elsewhere.
  line.reset();
  EXPECT_EQ(secondShare->getHoldingLine(), nullptr);

  CDataItem* third = copy->getReference();
  // clearDeep on the clone frees the clone's own reference.
  copy->clearDeep();
  EXPECT_FALSE(CDataItem::isAlive(third));
}

}  // namespace
