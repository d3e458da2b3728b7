// Links that would close a loop of sheets, and the walks over a loop that
// was made all the same: a link is refused when the sheet it goes to holds
// the node (on any sheet below it), wherever the node's parent points; and
// every recursive walk, every sheet calculation, ends on a loop that the
// refusal cannot see.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CDataStack.h"
#include "dataitems/CLineData.h"
#include "foundation/CException.h"
#include "foundation/OnScopeExit.h"
#include "macro/CScriptDataFunctions.h"
#include "tests/estimate/estimate_fixture.h"

namespace {

using namespace fid;
using namespace estimate_test;

const char kCalculationLoop[] = "シートのリンクが循環しているため、計算中のシートを再び計算することはできません。";

class Cycles : public estimate_test::EstimateTest {
 protected:
  // A node that stands on a sheet its parent does not name, the sheet whose
  // link would close a loop through it, and the sheet the walks start from.
  struct Standing {
    std::vector<SheetPtr> sheets;
    std::vector<NodePtr> nodes;
    CNormalSekisanNodeData* node = nullptr;
    CNormalSekisanData* target = nullptr;
    CNormalSekisanData* root = nullptr;
  };

  // N on A; B, a copy of A, shares N: linking N to B closes B -> N -> B.
  static Standing sheetCopy(const std::string& kind) {
    Standing s;
    SheetPtr a = makeTestSheet("A", kind, "1");
    NodePtr n = placeNode(*a, kind, 1);
    SheetPtr b = makeSheetCopy(a.get());
    s.sheets = {a, b};
    s.nodes = {n};
    s.node = n.get();
    s.target = b.get();
    s.root = a.get();
    return s;
  }

  // N on S; T takes S's lines over (N's parent is T now, S still holds it):
  // linking N to S closes S -> N -> S.
  static Standing takenOver(const std::string& kind) {
    Standing s;
    SheetPtr from = makeTestSheet("S", kind, "1");
    NodePtr n = placeNode(*from, kind, 1);
    SheetPtr to = makeTestSheet("T", kind, "1");
    to->copySekisanData(*from);
    EXPECT_EQ(n->getParent(), to.get());
    s.sheets = {from, to};
    s.nodes = {n};
    s.node = n.get();
    s.target = from.get();
    s.root = from.get();
    return s;
  }

  // a on X, b on Y, c on Z linking X; a = b leaves a on X (its parent):
  // linking a to Z closes X -> a -> Z -> c -> X.
  static Standing assigned(const std::string& kind) {
    Standing s;
    SheetPtr x = makeTestSheet("X", kind, "1");
    SheetPtr y = makeTestSheet("Y", kind, "1");
    SheetPtr z = makeTestSheet("Z", kind, "1");
    NodePtr a = placeNode(*x, kind, 1);
    NodePtr b = placeNode(*y, kind, 1);
    NodePtr c = linkedNode(*z, kind, *x);
    *a = *b;
    EXPECT_EQ(a->getParent(), x.get());
    s.sheets = {x, y, z};
    s.nodes = {a, b, c};
    s.node = a.get();
    s.target = z.get();
    s.root = x.get();
    return s;
  }

  // N on A, and the target reaches A through lines that are sheets
  // themselves or breakdown lines: B holds A; B holds C, which holds A; B
  // links X through a node, and X holds A; B's breakdown line stands for X,
  // which holds A, or whose node links A. Linking N to B closes
  // A -> N -> B -> ... -> A.
  static Standing throughSheetLines(const std::string& kind, int route) {
    Standing s;
    SheetPtr a = makeTestSheet("A", kind, "1");
    SheetPtr b = makeTestSheet("B", kind, "1");
    NodePtr n = placeNode(*a, kind, 1);
    s.sheets = {a, b};
    s.nodes = {n};
    if (route == 0) {
      b->getLines().addShared(a);
    } else if (route == 1) {
      SheetPtr c = makeTestSheet("C", kind, "1");
      b->getLines().addShared(c);
      c->getLines().addShared(a);
      s.sheets.push_back(c);
    } else if (route == 2) {
      SheetPtr x = makeTestSheet("X", kind, "1");
      s.nodes.push_back(linkedNode(*b, kind, *x));
      x->getLines().addShared(a);
      s.sheets.push_back(x);
    } else {
      std::unique_ptr<CNormalSekisanData> x = makeSheet();
      if (route == 3)
        x->getLines().addShared(a);
      else
        s.nodes.push_back(linkedNode(*x, kind, *a));
      auto line = std::make_shared<CLineData>();
      EXPECT_EQ(line->setReference(std::move(x)), nullptr);
      line->setFieldText(Attribute, kind);
      b->getLines().add(line);
    }
    s.node = n.get();
    s.target = b.get();
    s.root = a.get();
    return s;
  }

  // Both forms of linking refuse the target; nothing changes.
  static void expectRefused(const Standing& s) {
    const std::size_t linking = s.target->linkingCount();
    const std::vector<std::function<void()>> links = {[&] { s.node->linkSheet(s.target); },
                                                      [&] { s.node->setLinkOnly(s.target); }};
    for (const auto& link : links) {
      try {
        link();
        ADD_FAILURE() << "linked";
      } catch (const RunTimeException& e) {
        EXPECT_EQ(e.getMessage(), kLoop);
        EXPECT_EQ(e.getLocation(), "CNormalSekisanNodeData::linkSheet");
      }
      EXPECT_EQ(s.node->getLinkedSheet(), nullptr);
      EXPECT_EQ(s.node->getFieldText(ChdDataCode), "");
      EXPECT_EQ(s.target->linkingCount(), linking);
    }
  }

  // No loop was made: the walks from the root end, and the node still
  // links to a sheet that closes none.
  static void expectTreeIntact(const Standing& s) {
    EXPECT_FALSE(s.root->containsSheet(s.target) && s.target->containsSheet(s.root));
    s.root->markTreeDirty();
    s.root->recalcTree();
    SheetPtr leaf = makeTestSheet("L", "SD");
    s.node->linkSheet(leaf.get());
    EXPECT_EQ(s.node->getLinkedSheet(), leaf.get());
    s.node->linkSheet(nullptr);
  }

  static CDataListDecorator* host() { return Script::CScriptFunctionCellObject::getDataListDecorator(); }
  static CDataObject* parentObject() { return Script::CScriptFunctionParentObject::getParentObject(); }
};

// -------------------------------------------------------------- the refusal

TEST_F(Cycles, ALinkToACopyThatSharesTheNodeIsRefused) {
  Standing s = sheetCopy("LL");
  expectRefused(s);
  expectTreeIntact(s);
}

TEST_F(Cycles, ALinkToTheSheetWhoseLinesWereTakenOverIsRefused) {
  Standing s = takenOver("LL");
  expectRefused(s);
  // The sheet that took the lines over holds the node too.
  s.target = s.sheets[1].get();
  expectRefused(s);
  expectTreeIntact(s);
}

TEST_F(Cycles, ALinkAboveTheSheetOfAnAssignedNodeIsRefused) {
  Standing s = assigned("LL");
  expectRefused(s);
  // b's sheet is no place of a's: linking a there closes nothing.
  s.node->linkSheet(s.sheets[1].get());
  EXPECT_EQ(s.node->getLinkedSheet(), s.sheets[1].get());
  s.node->linkSheet(nullptr);
  expectTreeIntact(s);
}

// A sheet that holds the node's sheet as a line, directly or below, or
// through the sheet a breakdown line stands for, is above it as a linked
// one is: the link is refused, by the loop rule a take-over follows, and
// the sheet still reaches the node's sheet.
TEST_F(Cycles, ALinkToASheetHoldingTheNodesSheetAsALineIsRefused) {
  for (const char* kind : {"LL", "ST"})
    for (int route : {0, 1, 2, 3, 4}) {
      SCOPED_TRACE(std::string(kind) + " route " + std::to_string(route));
      Standing s = throughSheetLines(kind, route);
      EXPECT_TRUE(s.target->containsSheet(s.root));
      EXPECT_TRUE(s.target->holdsLine(s.node));
      expectRefused(s);
      s.target->markTreeDirty();
      EXPECT_NO_THROW(s.target->evaluate());
      expectTreeIntact(s);
    }
}

// A node on the sheet a breakdown line stands for, linked to the sheet that
// holds the line (or one above it): refused as any loop is.
TEST_F(Cycles, ALinkFromBehindABreakdownLineToTheSheetAboveIsRefused) {
  for (const char* kind : {"LL", "ST"})
    for (bool above : {false, true}) {
      SCOPED_TRACE(std::string(kind) + (above ? " above" : ""));
      Standing s;
      SheetPtr top = makeTestSheet("T", kind, "1");
      SheetPtr b = makeTestSheet("B", kind, "1");
      s.nodes.push_back(linkedNode(*top, kind, *b));
      std::unique_ptr<CNormalSekisanData> x = makeSheet();
      NodePtr n = placeNode(*x, kind, 1);
      s.root = x.get();
      auto line = std::make_shared<CLineData>();
      EXPECT_EQ(line->setReference(std::move(x)), nullptr);
      line->setFieldText(Attribute, kind);
      b->getLines().add(line);
      s.sheets = {top, b};
      s.nodes.push_back(n);
      s.node = n.get();
      s.target = above ? top.get() : b.get();
      EXPECT_TRUE(s.target->holdsLine(s.node));
      expectRefused(s);
      EXPECT_NO_THROW(top->evaluate());
      expectTreeIntact(s);
    }
}

// The same through list-kind nodes, whose sheets calculate their sub-sheets:
// every link is refused and the tree recalculation and calculation end.
TEST_F(Cycles, ListKindLinksAreRefusedAndTheCalculationsEnd) {
  for (const auto& make : {&Cycles::sheetCopy, &Cycles::takenOver, &Cycles::assigned}) {
    Standing s = make("ST");
    expectRefused(s);
    for (const SheetPtr& sheet : s.sheets) {
      sheet->markTreeDirty();
      EXPECT_NO_THROW(sheet->recalcTree());
      EXPECT_NO_THROW(sheet->evaluate());
      EXPECT_TRUE(sheet->isCalculated());
    }
  }
}

// A sheet asked to take over lines one of which links the sheet itself, or
// a sheet that reaches it, refuses as a link is refused: the take-over
// would make the sheet hold a node below itself. Nothing changes.
TEST_F(Cycles, ATakeOverOfLinesThatLinkTheSheetIsRefused) {
  for (const char* route : {"directly", "through a sheet below"}) {
    SCOPED_TRACE(route);
    SheetPtr t = makeTestSheet("T", "ST", "1");
    SheetPtr s = makeTestSheet("S", "ST", "1");
    SheetPtr x = makeTestSheet("X", "ST", "1");
    NodePtr own = placeNode(*t, "SD", 1);
    NodePtr plain = placeNode(*s, "SD", 1);
    NodePtr toX, xToT, sToT;
    if (std::string(route) == "directly") {
      sToT = linkedNode(*s, "ST", *t);
    } else {
      toX = linkedNode(*s, "ST", *x);
      xToT = linkedNode(*x, "ST", *t);
    }
    setSplitValue(*t, 0, Tanka, "10");
    const std::size_t sLines = s->getLines().count();
    try {
      t->copySekisanData(*s);
      ADD_FAILURE() << "taken over";
    } catch (const RunTimeException& e) {
      EXPECT_EQ(e.getMessage(), kLoop);
      EXPECT_EQ(e.getLocation(), "CNormalSekisanData::copySekisanData");
    }
    ASSERT_EQ(t->getLines().count(), 1u);
    EXPECT_EQ(t->getLines().at(0), own.get());
    EXPECT_EQ(s->getLines().count(), sLines);
    for (std::size_t i = 0; i < sLines; ++i) EXPECT_EQ(s->getLines().at(i)->getParent(), s.get());
    EXPECT_EQ(t->getFieldText(Meisyou), "sheet T");
    EXPECT_EQ(t->getFieldText(DataCode), "T");
    EXPECT_EQ(splitValue(*t, 0, Tanka), "10");
    EXPECT_FALSE(t->containsSheet(s.get()));
    EXPECT_FALSE(t->containsSheet(x.get()));
  }
  // Lines that reach no sheet above the taker are taken over as before.
  SheetPtr t = makeTestSheet("T", "ST", "1");
  SheetPtr s = makeTestSheet("S", "ST", "1");
  SheetPtr below = makeTestSheet("B", "ST", "1");
  NodePtr down = linkedNode(*s, "ST", *below);
  t->copySekisanData(*s);
  ASSERT_EQ(t->getLines().count(), 1u);
  EXPECT_EQ(t->getLines().at(0), down.get());
  EXPECT_EQ(down->getParent(), t.get());
  EXPECT_TRUE(t->containsSheet(below.get()));
}

// ----------------------------------------------- a loop the refusal cannot see

class CyclesMade : public Cycles {
 protected:
  // A -> a -> B -> n -> A: a links B while B is empty, n (on S) links A;
  // then B's line list takes S's lines over by hand, n with them (the
  // sheet's own take-over refuses that). Each link was sound when it was
  // made, so the refusal never saw the loop.
  void build(const std::string& kind) {
    a_ = makeTestSheet("A", kind, "1");
    b_ = makeTestSheet("B", kind, "1");
    s_ = makeTestSheet("S", kind, "1");
    an_ = linkedNode(*a_, kind, *b_);
    n_ = linkedNode(*s_, kind, *a_);
    b_->getLines().assignLinked(s_->getLines());
    ASSERT_EQ(n_->getParent(), b_.get());
    ASSERT_EQ(an_->getSubSheet(), b_.get());
    ASSERT_EQ(n_->getSubSheet(), a_.get());
  }
  std::vector<CDataItem*> items() const { return {a_.get(), b_.get(), an_.get(), n_.get()}; }

  SheetPtr a_, b_, s_;
  NodePtr an_, n_;
};

TEST_F(CyclesMade, EveryWalkEnds) {
  for (const char* kind : {"LL", "SD", "ST"}) {
    SCOPED_TRACE(kind);
    build(kind);
    SheetPtr stranger = makeTestSheet("U", kind);
    EXPECT_TRUE(a_->containsSheet(b_.get()));
    EXPECT_TRUE(b_->containsSheet(a_.get()));
    EXPECT_FALSE(a_->containsSheet(stranger.get()));
    EXPECT_TRUE(an_->containsSheet(a_.get()));

    for (CDataItem* item : items()) item->clearDirty();
    a_->markTreeDirty();
    for (CDataItem* item : items()) EXPECT_TRUE(item->needsRecalc());
    for (CDataItem* item : items()) item->clearDirty();
    b_->setDirty();
    for (CDataItem* item : items()) EXPECT_TRUE(item->needsRecalc());

    a_->recalcTree();
    a_->recalcTreeSplit(0);
    an_->recalcLinkedSplit(1);
    a_->setFixedTree(true);
    EXPECT_TRUE(b_->isFixed(0));
    a_->setFixedTree(false);
    EXPECT_FALSE(b_->isFixed(0));
    a_->setEvaluationOffTree(true);
    EXPECT_TRUE(b_->isEvaluationOff(0));
    a_->setEvaluationOffTree(false);
    EXPECT_FALSE(b_->isEvaluationOff(0));
    a_->prepareScriptEnvironment();
    a_->clearStateText();
    a_->clearSplitValues(1);
    an_->setLayer(0);
    EXPECT_EQ(n_->getFieldText(Layer), "2");
    EXPECT_TRUE(an_->hasChildren());
  }
}

// A calculation that would enter a sheet already being calculated raises;
// the calculations it was inside put everything back on the way out.
TEST_F(CyclesMade, ACalculationThatComesBackToItsSheetRaises) {
  build("ST");
  SheetPtr other = makeTestSheet("O", "LL");
  other->installMacroHost();
  const unsigned level = getCalcLevel();
  for (CNormalSekisanData* sheet : {a_.get(), b_.get()}) {
    try {
      sheet->evaluate();
      ADD_FAILURE() << "no exception";
    } catch (const RunTimeException& e) {
      EXPECT_EQ(e.getMessage().rfind(kCalculationLoop, 0), 0u) << e.getMessage();
      // Named by the row of the outermost sheet.
      EXPECT_EQ(e.getLocation().rfind("表題:" + sheet->getFieldText(Meisyou) + "\r\n行番号[1]:", 0), 0u)
          << e.getLocation();
    }
    EXPECT_EQ(getCalcLevel(), level);
    EXPECT_EQ(CDataStack::getInstance()->depth(), 0u);
    EXPECT_EQ(host(), &other->getDecorator());
    EXPECT_EQ(parentObject(), other.get());
    EXPECT_FALSE(sheet->isCalculated());
  }
  // Without the loop both calculate again.
  n_->linkSheet(nullptr);
  EXPECT_NO_THROW(a_->evaluate());
  EXPECT_TRUE(a_->isCalculated());
}

// Sheets among each other's lines (a line list holds any item): the walks
// over every line end as well, and so does the calculation.
TEST_F(Cycles, SheetsAmongEachOthersLinesEnd) {
  SheetPtr a = makeTestSheet("A", "ST", "1");
  SheetPtr b = makeTestSheet("B", "ST", "1");
  a->getLines().addShared(b);
  b->getLines().addShared(a);
  OnScopeExit untie([&] { a->getLines().clear(); });
  a->setText("1");
  a->clear();
  EXPECT_EQ(a->getText(), "");
  a->prepareScriptEnvironment();
  a->clearStateText();
  a->setDirty();
  try {
    a->evaluate();
    ADD_FAILURE() << "no exception";
  } catch (const RunTimeException& e) {
    EXPECT_EQ(e.getMessage(), std::string(kCalculationLoop) + "\r\n[A] sheet A");
  }
}

// A breakdown line refreshed from the sheet that holds it, or from a sheet
// above it (through another breakdown line, as a sheet line, two lines up),
// would own a copy that shares its rows, itself among them; from a sheet
// that links down to it, it would close a loop. Every form of the refresh
// and of the reference is refused, the line keeps what it had, the caller
// is told; and once the host lets go, the line and every sheet are gone.
TEST_F(Cycles, ABreakdownLineNeverOwnsTheSheetThatHoldsIt) {
  // The line on S, and the sheets the host holds (S, or one above it).
  struct Built {
    std::shared_ptr<CDataItem> top;
    CNormalSekisanData* source = nullptr;
    CNormalSekisanData* holder = nullptr;
    SheetPtr alsoHeld;
  };
  const auto behindLine = [](std::unique_ptr<CDataItem> sheet, const char* code) {
    auto line = std::make_shared<CLineData>();
    EXPECT_EQ(line->setReference(std::move(sheet)), nullptr);
    line->setFieldText(Attribute, "ST");
    SheetPtr above = makeTestSheet(code, "ST", "1");
    above->getLines().add(line);
    return above;
  };
  struct Shape {
    const char* name;
    std::function<Built(SheetPtr)> build;
  };
  const std::vector<Shape> shapes = {
      {"the sheet that holds it", [](SheetPtr s) { return Built{s, s.get(), s.get(), nullptr}; }},
      {"a sheet whose breakdown line stands for it",
       [&](SheetPtr s) {
         // The sheet goes behind the line as a copy sharing its lines.
         std::unique_ptr<CDataItem> own(s->clone());
         s.reset();
         auto* moved = static_cast<CNormalSekisanData*>(own.get());
         SheetPtr t = behindLine(std::move(own), "T");
         return Built{t, t.get(), moved, nullptr};
       }},
      {"a sheet holding it as a sheet line",
       [](SheetPtr s) {
         SheetPtr t = makeTestSheet("T", "ST", "1");
         t->getLines().add(s);
         return Built{t, t.get(), s.get(), nullptr};
       }},
      {"a sheet whose node links it (a loop, not ownership)",
       [](SheetPtr s) {
         SheetPtr t = makeTestSheet("T", "ST", "1");
         linkedNode(*t, "ST", *s);
         return Built{t, t.get(), s.get(), s};
       }},
      {"a sheet two breakdown lines up",
       [&](SheetPtr s) {
         std::unique_ptr<CDataItem> own(s->clone());
         auto* moved = static_cast<CNormalSekisanData*>(own.get());
         s.reset();
         SheetPtr t = behindLine(std::move(own), "T");
         SheetPtr u = behindLine(std::unique_ptr<CDataItem>(t->clone()), "U");
         return Built{u, u.get(), moved, nullptr};
       }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    SheetPtr s = makeTestSheet("S", "ST", "1");
    placeNode(*s, "ST", 1);
    auto line = std::make_shared<CLineData>();
    std::unique_ptr<CNormalSekisanData> before = makeSheet();
    {
      CForceEdit force;
      before->setFieldText(Meisyou, "before");
    }
    const CDataItem* kept = before.get();
    EXPECT_EQ(line->setReference(std::move(before)), nullptr);
    line->setFieldText(Attribute, "ST");
    s->getLines().add(line);
    Built b = shape.build(std::move(s));
    std::vector<CItemRef> made{CItemRef(b.top.get()), CItemRef(b.holder), CItemRef(line.get())};
    CDataList& lines = b.holder->getLines();
    const auto onLine = [&] { ASSERT_TRUE(lines.find(line.get())); };
    const auto unchanged = [&] {
      EXPECT_EQ(line->getReference(), kept);
      EXPECT_EQ(line->getFieldText(Meisyou), "before");
      EXPECT_EQ(lines.count(), 2u);
    };

    onLine();
    EXPECT_FALSE(lines.updateCurrent(static_cast<const CDataItem*>(b.source)));
    unchanged();
    onLine();
    EXPECT_FALSE(b.holder->getDecorator().updateCurrent(static_cast<const CDataItem*>(b.source)));
    unchanged();
    onLine();
    std::unique_ptr<CDataItem> copy = makeSheetCopy(b.source);
    const CDataItem* handed = copy.get();
    copy = lines.updateCurrent(std::move(copy));
    EXPECT_EQ(copy.get(), handed);
    unchanged();
    copy = line->setReference(std::move(copy));
    EXPECT_EQ(copy.get(), handed);
    unchanged();
    copy.reset();

    // A sheet that does not hold the line is taken as before.
    SheetPtr elsewhere = makeTestSheet("E", "ST", "1");
    onLine();
    EXPECT_TRUE(lines.updateCurrent(static_cast<const CDataItem*>(elsewhere.get())));
    ASSERT_NE(line->getReference(), nullptr);
    EXPECT_EQ(line->getReference()->getFieldText(Meisyou), "sheet E");
    made.emplace_back(line->getReference());

    line.reset();
    b = Built{};
    for (const CItemRef& ref : made) EXPECT_EQ(ref.get(), nullptr);
  }
}

}  // namespace
