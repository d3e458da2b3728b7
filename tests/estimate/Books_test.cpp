// Two containers (two constructions' books) never reach into each other: a
// link, a take-over or an import whose trees would hold sheets of both is
// refused before anything changes, at any depth and through every kind of
// line that leads down; a container leaves another's sheets and nodes as
// they are; a record is deleted only of what the container registered; a
// refresh whose link is refused takes back the sheets it made.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CLineData.h"
#include "dataitems/CTankahyouData.h"
#include "estimate/EstimateWalks.h"
#include "foundation/CException.h"
#include "tests/estimate/container_fixture.h"

namespace {

using namespace fid;
using namespace estimate_test;



class Books : public estimate_test::ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    other_ = makeContainer();
    // Each container numbers its own sheets: theirs take the codes of ours.
    mine_ = sheet("ST", "mine");
    mineBelow_ = sheet("ST", "mine below");
    myNode_ = node(mine_, "ST", mineBelow_);
    theirs_ = theirSheet("theirs");
    theirBelow_ = theirSheet("their below");
    theirLone_ = theirSheet("their lone");
    theirNode_ = other_->appendNode(theirs_, nullptr);
    other_->linkNode(theirNode_.get(), theirBelow_);
    log_.clear();
  }
  void TearDown() override {
    other_.reset();
    ContainerTest::TearDown();
  }

  CNormalSekisanData* theirSheet(const std::string& name) {
    CNormalSekisanData* made = other_->createLineData();
    CForceEdit force;
    made->setFieldText(Attribute, "ST");
    made->setFieldText(Meisyou, name);
    return made;
  }
  // A loose sheet whose node links the sheet.
  static SheetPtr looseLinking(CSekisanData* sub) {
    SheetPtr loose = makeTestSheet("L", "ST", "1");
    placeNode(*loose, "ST", 1)->linkSheet(sub);
    return loose;
  }
  // A loose sheet whose breakdown line stands for a sheet whose node links
  // the sheet.
  static SheetPtr looseBehindLine(CSekisanData* sub) {
    std::unique_ptr<CNormalSekisanData> behind = makeSheet();
    NodePtr n = makeNode();
    behind->getLines().add(n);
    n->linkSheet(sub);
    auto line = std::make_shared<CLineData>();
    EXPECT_EQ(line->setReference(std::move(behind)), nullptr);
    SheetPtr loose = makeTestSheet("B", "ST", "1");
    loose->getLines().add(line);
    return loose;
  }

  // What no refused or foreign step may change: both books, the lines of
  // the four sheets with their links, and the modules (nothing written or
  // deleted).
  std::string state() {
    std::string text;
    for (CSekisanDataComplex* books : {complex_.get(), other_.get()}) {
      CSekisanDataCodeMap& codes = books->getCodeMap();
      for (codes.first(); !codes.isEnd(); codes.next()) {
        CSekisanData* s = codes.currentSheet();
        text += code(s) + ":" + s->getFieldText(Meisyou) + "[";
        for (CNormalSekisanNodeData* n : nodesOf(s))
          text += (n != nullptr ? n->getFieldText(Hash) + ">" + code(n->getSubSheet()) + "/" +
                                      n->getFieldText(ChdDataCode)
                                : std::string("-")) +
                  ",";
        text += "]" + std::to_string(s->linkingCount()) + ";";
      }
      text += "|";
    }
    for (const std::string& entry : log_) text += entry + ";";
    return text;
  }

  std::unique_ptr<CSekisanDataComplex> other_;
  CNormalSekisanData* mine_ = nullptr;
  CNormalSekisanData* mineBelow_ = nullptr;
  NodePtr myNode_;
  CNormalSekisanData* theirs_ = nullptr;
  CNormalSekisanData* theirBelow_ = nullptr;
  CNormalSekisanData* theirLone_ = nullptr;
  NodePtr theirNode_;
};

struct Refusal {
  std::string name;
  std::function<void()> step;
  const char* message;
};

void expectRefusals(const std::vector<Refusal>& cases, const std::function<std::string()>& state) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = state();
    try {
      c.step();
      ADD_FAILURE() << "not refused";
    } catch (const RunTimeException& e) {
      EXPECT_EQ(e.getMessage(), c.message);
    }
    EXPECT_EQ(state(), before);
  }
}

// A link whose node and sheet, with the sheets above and below them, would
// hold sheets of both containers: by the container (ours or theirs), by
// the node itself, the other container's sheet at the top or further down,
// below a loose sheet or behind a breakdown line, or a node below the
// other container's sheet.
TEST_F(Books, LinksJoiningTwoContainersAreRefused) {
  const SheetPtr oneDown = looseLinking(theirBelow_);
  const SheetPtr twoDown = looseLinking(oneDown.get());
  const SheetPtr behindLine = looseBehindLine(theirLone_);
  const SheetPtr hanging = makeTestSheet("M", "ST", "1");
  other_->linkNode(other_->appendNode(theirLone_, nullptr).get(), hanging.get());
  const NodePtr belowTheirs = placeNode(*hanging, "ST", 1);
  log_.clear();
  const std::vector<Refusal> cases = {
      {"ours links their sheet", [&] { complex_->linkNode(myNode_.get(), theirLone_); }, kForeignLink},
      {"our node links their sheet", [&] { myNode_->linkSheet(theirLone_); }, kForeignLink},
      {"our node links their sheet only", [&] { myNode_->setLinkOnly(theirLone_); }, kForeignLink},
      {"ours links their node", [&] { complex_->linkNode(theirNode_.get(), mineBelow_); }, kForeignLink},
      {"ours unlinks their node", [&] { complex_->linkNode(theirNode_.get(), nullptr); }, kForeignLink},
      {"theirs links our sheet", [&] { other_->linkNode(theirNode_.get(), mineBelow_); }, kForeignLink},
      {"their node links our sheet", [&] { theirNode_->linkSheet(mineBelow_); }, kForeignLink},
      {"ours links a loose sheet reaching theirs two levels down",
       [&] { complex_->linkNode(myNode_.get(), twoDown.get()); }, kForeignLink},
      {"our node links it", [&] { myNode_->linkSheet(twoDown.get()); }, kForeignLink},
      {"ours links a sheet whose breakdown line's sheet links theirs",
       [&] { complex_->linkNode(myNode_.get(), behindLine.get()); }, kForeignLink},
      {"a node below their sheet links ours", [&] { belowTheirs->linkSheet(mineBelow_); }, kForeignLink},
      {"ours links a node below their sheet", [&] { complex_->linkNode(belowTheirs.get(), mineBelow_); },
       kForeignLink},
  };
  expectRefusals(cases, [&] { return state(); });
  // Within one container's books, and for sheets in none, links are made.
  const SheetPtr loose = makeTestSheet("Z", "ST", "1");
  EXPECT_EQ(node(mine_, "ST", loose.get())->getSubSheet(), loose.get());
  belowTheirs->linkSheet(theirBelow_);
  EXPECT_EQ(belowTheirs->getSubSheet(), theirBelow_);
  const NodePtr looseNode = makeNode();
  looseNode->linkSheet(theirLone_);
  complex_->linkNode(looseNode.get(), mineBelow_);
  EXPECT_EQ(looseNode->getSubSheet(), mineBelow_);
  EXPECT_TRUE(other_->isRegistered(theirLone_));
  // A node our container made is ours on no sheet too.
  const NodePtr ourLoose = complex_->createNode(nullptr, 1);
  expectRefusals({{"our loose node links their sheet", [&] { ourLoose->linkSheet(theirLone_); }, kForeignLink}},
                 [&] { return state(); });
}

// A take-over whose source reaches the other container's sheets at any
// depth (the source in no books whose tree reaches theirs two
// levels down, or behind a breakdown line), and one by a loose sheet that
// hangs below our sheet: refused, nothing changed.
TEST_F(Books, TakeOversReachingTheOtherContainerAtAnyDepthAreRefused) {
  const SheetPtr oneDown = looseLinking(theirBelow_);
  const SheetPtr twoDown = looseLinking(oneDown.get());
  const SheetPtr behindLine = looseBehindLine(theirLone_);
  const SheetPtr hangingBelowMine = makeTestSheet("H", "ST", "1");
  complex_->linkNode(node(mineBelow_, "ST").get(), hangingBelowMine.get());
  log_.clear();
  auto& taker = *mine_;
  const std::vector<Refusal> cases = {
      {"two levels down", [&] { taker.copySekisanData(*twoDown); }, kForeignLines},
      {"behind a breakdown line", [&] { taker.copySekisanData(*behindLine); }, kForeignLines},
      {"a loose sheet below ours takes theirs", [&] { hangingBelowMine->copySekisanData(*theirs_); },
       kForeignLines},
  };
  expectRefusals(cases, [&] { return state() + std::to_string(hangingBelowMine->getLines().count()); });
  // A loose sheet with nothing above takes the lines of one container.
  const SheetPtr loose = makeTestSheet("Z", "ST", "1");
  loose->copySekisanData(*twoDown);
  EXPECT_EQ(loose->getLines().count(), 1u);
}

// The import of a sheet whose tree holds the other container's sheets, or
// a refresh from one: refused, and nothing made stays registered.
TEST_F(Books, ImportsOfTheOtherContainersSheetsAreRefused) {
  const SheetPtr oneDown = looseLinking(theirBelow_);
  const SheetPtr twoDown = looseLinking(oneDown.get());
  const NodePtr plain = node(mine_, "SD");
  log_.clear();
  const std::vector<Refusal> cases = {
      {"their sheet", [&] { complex_->convertData(theirs_); }, kForeignImport},
      {"a loose sheet reaching theirs", [&] { complex_->convertData(twoDown.get()); }, kForeignImport},
      {"a copy of it handed over",
       [&] { complex_->convertData(std::unique_ptr<CDataItem>(makeSheetCopy(twoDown.get()))); }, kForeignImport},
      {"a refresh from their sheet", [&] { complex_->refreshNode(*plain, *theirs_); }, kForeignImport},
      {"a row refresh from their sheet",
       [&] {
         mine_->getLines().seek(1);
         mine_->getLines().updateCurrent(theirBelow_);
       },
       kForeignImport},
  };
  expectRefusals(cases, [&] { return state() + code(plain->getSubSheet()); });
}

// Another container's sheets and nodes are left as they are by every
// removal, release and save, and nothing of theirs is deleted or written
// through our modules (theirs carry the codes of our live sheets). A loose
// copy of our sheet, under its code, is no record of ours to delete. Our
// own discards delete as before.
TEST_F(Books, AContainerLeavesTheOthersSheetsAsTheyAre) {
  // Theirs on no sheet: theirs by the container that placed it.
  const NodePtr theirLoose = other_->createNode(nullptr, 1);
  log_.clear();
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"removeNode", [&] { EXPECT_FALSE(complex_->removeNode(theirs_, theirNode_.get(), true)); }},
      {"removeNode kept", [&] { EXPECT_FALSE(complex_->removeNode(theirs_, theirNode_.get(), false)); }},
      {"removeNode without the sheet", [&] { EXPECT_FALSE(complex_->removeNode(nullptr, theirNode_.get(), true)); }},
      {"removeNodeLines", [&] { complex_->removeNodeLines(theirs_, true); }},
      {"removeNodeLines kept", [&] { complex_->removeNodeLines(theirs_, false); }},
      {"releaseSheet", [&] { EXPECT_FALSE(complex_->releaseSheet(theirLone_, true)); }},
      {"releaseSheet kept", [&] { EXPECT_FALSE(complex_->releaseSheet(theirLone_, false)); }},
      {"disposeSheet", [&] { complex_->disposeSheet(theirLone_, true); }},
      {"disposeSheet kept", [&] { complex_->disposeSheet(theirLone_, false); }},
      {"deleteSheet", [&] { complex_->deleteSheet(theirs_); }},
      {"deleteNode", [&] { complex_->deleteNode(theirNode_.get()); }},
      {"saveSheet", [&] { complex_->saveSheet(theirs_); }},
      {"saveSheetTree", [&] { complex_->saveSheetTree(theirs_); }},
      {"saveNode", [&] { complex_->saveNode(theirNode_.get()); }},
      {"removeNode of their loose node",
       [&] { EXPECT_FALSE(complex_->removeNode(nullptr, theirLoose.get(), true)); }},
      {"deleteNode of their loose node", [&] { complex_->deleteNode(theirLoose.get()); }},
      {"saveNode of their loose node", [&] { complex_->saveNode(theirLoose.get()); }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    {
      CForceEdit force;
      theirs_->setFieldText(Meisyou, std::string("theirs ") + what);
    }
    const std::string before = state();
    step();
    EXPECT_EQ(state(), before);
  }
  EXPECT_EQ(dust_->getLines().count(), 0u);

  const SheetPtr copyOfMine = makeSheetCopy(mineBelow_);
  complex_->disposeSheet(copyOfMine.get(), true);
  complex_->deleteSheet(copyOfMine.get());
  for (const std::string& entry : log_) EXPECT_EQ(entry.find(" delete "), std::string::npos) << entry;
  EXPECT_TRUE(complex_->isRegistered(mineBelow_));

  const std::string below = code(mineBelow_);
  log_.clear();
  EXPECT_TRUE(complex_->removeNode(mine_, myNode_.get(), true));
  EXPECT_NE(std::find(log_.begin(), log_.end(), "sheet delete S:" + below), log_.end());
  EXPECT_EQ(complex_->findSheet(below), nullptr);
  EXPECT_TRUE(other_->isRegistered(theirBelow_));
  EXPECT_EQ(theirNode_->getSubSheet(), theirBelow_);
}

// A refresh whose conversion went but whose link is refused (the old
// sheet's tree past the bound of a discard, or the node another
// container's) takes back every sheet the conversion made.
TEST_F(Books, ARefreshWhoseLinkIsRefusedTakesBackWhatItMade) {
  const auto unitSheet = [] {
    auto unit = std::make_unique<CTankahyouData>();
    unit->setFieldText(Attribute, "ST");
    for (int i = 0; i < 2; ++i) {
      auto line = std::make_shared<CLineData>();
      auto below = std::make_unique<CTankahyouData>();
      below->setFieldText(Attribute, "ST");
      EXPECT_EQ(line->setReference(std::move(below)), nullptr);
      line->setFieldText(Attribute, "ST");
      unit->getRows().add(line);
    }
    return std::unique_ptr<CDataItem>(std::move(unit));
  };
  // Ours, whose old sheet heads a chain one level past the bound.
  CNormalSekisanData* head = sheet("ST", "head");
  CNormalSekisanData* last = head;
  for (unsigned i = 1; i <= estimate_walks::kMaxTreeDepth; ++i) {
    CNormalSekisanData* next = sheet("ST", "level");
    node(last, "ST", next);
    last = next;
  }
  const NodePtr onHead = node(top_, "ST", head);
  const std::size_t ours = complex_->getCodeMap().count();
  const std::size_t flagged = complex_->getFlagLists().getList("=M").count();
  const std::size_t theirCount = other_->getCodeMap().count();
  const std::vector<std::pair<const char*, std::function<void()>>> refreshes = {
      {"our node, too deep", [&] { complex_->refreshNode(*onHead, unitSheet()); }},
      {"our row, too deep",
       [&] {
         top_->getLines().find(onHead.get());
         top_->getLines().updateCurrent(unitSheet());
       }},
      {"their node", [&] { complex_->refreshNode(*theirNode_, unitSheet()); }},
      {"their node from our loose copy",
       [&] { complex_->refreshNode(*theirNode_, *makeSheetCopy(mineBelow_)); }},
  };
  for (const auto& [what, refresh] : refreshes) {
    SCOPED_TRACE(what);
    EXPECT_THROW(refresh(), RunTimeException);
    EXPECT_EQ(complex_->getCodeMap().count(), ours);
    EXPECT_EQ(other_->getCodeMap().count(), theirCount);
    EXPECT_EQ(complex_->getFlagLists().getList("=M").count(), flagged);
    EXPECT_EQ(onHead->getSubSheet(), head);
    EXPECT_EQ(theirNode_->getSubSheet(), theirBelow_);
  }
}

// ---------------------------------------------------- behind breakdown lines

// A sheet behind a breakdown line belongs to the tree above the line: the
// line on each container's sheet stands for a loose sheet with one plain
// node (in no books, as a host places it).
class BooksBehindLines : public Books {
 protected:
  struct Behind {
    std::shared_ptr<CLineData> line;
    CNormalSekisanData* sheet = nullptr;
    NodePtr node;
  };

  void SetUp() override {
    Books::SetUp();
    theirLine_ = behindLine(*theirs_, "behind theirs");
    myLine_ = behindLine(*mine_, "behind mine");
    log_.clear();
  }

  static Behind behindLine(CSekisanData& on, const std::string& name) {
    std::unique_ptr<CNormalSekisanData> made = makeSheet();
    {
      CForceEdit force;
      made->setFieldText(Attribute, "ST");
      made->setFieldText(Meisyou, name);
    }
    Behind b;
    b.sheet = made.get();
    b.node = placeNode(*made, "ST", 1);
    b.line = std::make_shared<CLineData>();
    EXPECT_EQ(b.line->setReference(std::move(made)), nullptr);
    b.line->setFieldText(Attribute, "ST");
    on.getLines().add(b.line);
    return b;
  }

  // The books' state, and the sheets behind the lines with their nodes.
  std::string fullState() {
    std::string text = state();
    for (const Behind* b : {&theirLine_, &myLine_}) {
      text += "|" + std::to_string(b->sheet->getLines().count()) + ":" + code(b->node->getSubSheet()) + "/" +
              b->node->getFieldText(ChdDataCode) + (b->line->getReference() == b->sheet ? "" : " lost");
      for (CNormalSekisanNodeData* n : nodesOf(b->sheet))
        text += "," + (n != nullptr ? n->getFieldText(Hash) + ">" + code(n->getSubSheet()) : std::string("-"));
    }
    return text + "|" + code(myNode_->getSubSheet()) + "|" + code(theirNode_->getSubSheet()) + "|" +
           std::to_string(mine_->getLines().count()) + "," + std::to_string(theirs_->getLines().count());
  }

  Behind theirLine_;
  Behind myLine_;
};

// The five forms of a link (a container's linkNode, the node's linkSheet,
// setLinkOnly and linkItem, the node's refresh from the sheet), both ways:
// a node behind one container's breakdown line links the other's sheet,
// and a node of one container links the sheet behind the other's line.
// Refused, nothing changed; within one container the same links are made.
TEST_F(BooksBehindLines, LinksThroughASheetBehindABreakdownLineAreRefused) {
  struct Way {
    const char* name;
    CNormalSekisanNodeData* node;
    CNormalSekisanData* sheet;
    const char* refreshRefusal;
  };
  const std::vector<Way> ways = {
      {"the node behind their line links our sheet", theirLine_.node.get(), mineBelow_, kForeignLink},
      {"the node behind our line links their sheet", myLine_.node.get(), theirBelow_, kForeignImport},
      {"our node links the sheet behind their line", myNode_.get(), theirLine_.sheet, kForeignImport},
      {"their node links the sheet behind our line", theirNode_.get(), myLine_.sheet, kForeignLink},
  };
  std::vector<Refusal> cases;
  for (const Way& w : ways) {
    const auto add = [&](const char* form, std::function<void()> step, const char* message) {
      cases.push_back({std::string(w.name) + ": " + form, std::move(step), message});
    };
    add("our linkNode", [=, this] { complex_->linkNode(w.node, w.sheet); }, kForeignLink);
    add("their linkNode", [=, this] { other_->linkNode(w.node, w.sheet); }, kForeignLink);
    add("linkSheet", [=] { w.node->linkSheet(w.sheet); }, kForeignLink);
    add("setLinkOnly", [=] { w.node->setLinkOnly(w.sheet); }, kForeignLink);
    add("linkItem", [=] { w.node->linkItem(w.sheet); }, kForeignLink);
    add("refreshFrom", [=] { w.node->refreshFrom(static_cast<const CDataItem&>(*w.sheet)); }, w.refreshRefusal);
  }
  const std::size_t ours = complex_->getCodeMap().count();
  expectRefusals(cases, [&] { return fullState(); });
  EXPECT_EQ(complex_->getCodeMap().count(), ours);

  // Within one container's tree the same links are made.
  myLine_.node->linkSheet(mineBelow_);
  EXPECT_EQ(myLine_.node->getSubSheet(), mineBelow_);
  const NodePtr onMine = node(mine_, "ST");
  complex_->linkNode(onMine.get(), myLine_.sheet);
  EXPECT_EQ(onMine->getSubSheet(), myLine_.sheet);
}

// A container places no node on a sheet of the other's tree: behind the
// other's breakdown line (also two lines down), nor on its registered
// sheet; on a sheet behind its own line it does.
TEST_F(BooksBehindLines, NoNodeIsPlacedOnASheetOfTheOthersTree) {
  const Behind deeper = behindLine(*theirLine_.sheet, "two lines down");
  log_.clear();
  std::vector<Refusal> cases;
  for (CNormalSekisanData* on : {theirLine_.sheet, deeper.sheet, theirLone_}) {
    cases.push_back({"appendNode", [=, this] { complex_->appendNode(on, nullptr); }, kForeignLink});
    cases.push_back({"appendNode a copy", [=, this] { complex_->appendNode(on, myNode_.get()); }, kForeignLink});
    cases.push_back({"createNode", [=, this] { complex_->createNode(on, 1); }, kForeignLink});
    cases.push_back({"createNodeFrom", [=, this] { complex_->createNodeFrom(on, 1, myNode_.get()); }, kForeignLink});
  }
  expectRefusals(cases, [&] {
    return fullState() + "|" + std::to_string(deeper.sheet->getLines().count()) + "," +
           std::to_string(theirLone_->getLines().count());
  });
  const NodePtr placed = complex_->appendNode(myLine_.sheet, nullptr);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->getParent(), myLine_.sheet);
  placed->linkSheet(mineBelow_);
  EXPECT_EQ(placed->getSubSheet(), mineBelow_);
}

// Take-overs across a breakdown line, both ways: the sheet behind one
// container's line takes the other's sheet's lines, and a sheet of one
// container takes the lines of the sheet behind the other's line. Refused,
// nothing changed; so is the import of a sheet behind the other's line.
TEST_F(BooksBehindLines, TakeOversAndImportsAcrossABreakdownLineAreRefused) {
  const std::vector<Refusal> cases = {
      {"behind their line, takes ours", [&] { theirLine_.sheet->copySekisanData(*mine_); }, kForeignLines},
      {"ours takes the sheet behind their line", [&] { mine_->copySekisanData(*theirLine_.sheet); }, kForeignLines},
      {"behind our line, takes theirs", [&] { myLine_.sheet->copySekisanData(*theirs_); }, kForeignLines},
      {"theirs takes the sheet behind our line", [&] { theirs_->copySekisanData(*myLine_.sheet); }, kForeignLines},
      {"we import the sheet behind their line", [&] { complex_->convertData(theirLine_.sheet); }, kForeignImport},
      {"they import the sheet behind our line", [&] { other_->convertData(myLine_.sheet); }, kForeignImport},
  };
  expectRefusals(cases, [&] { return fullState(); });
  // Within one tree the take-over is made.
  const SheetPtr loose = makeTestSheet("Z", "ST", "1");
  myLine_.sheet->copySekisanData(*loose);
  EXPECT_EQ(myLine_.sheet->getLines().count(), 0u);
}

// The line a sheet stands behind may be held by no sheet that made it its
// child: a copy shares its sheet's lines, and that sheet may go. The sheet
// behind such a line still belongs to the tree above the copy: a copy of
// theirs behind their line, holding a line whose first sheet is gone.
TEST_F(BooksBehindLines, ALineHeldOnlyByASheetsCopyStillLeadsUp) {
  std::unique_ptr<CNormalSekisanData> first = makeSheet();
  const Behind inner = behindLine(*first, "behind a line of a copy");
  std::unique_ptr<CNormalSekisanData> copy = makeSheetCopy(first.get());
  first.reset();
  ASSERT_EQ(inner.line->getParent(), nullptr);
  auto line = std::make_shared<CLineData>();
  ASSERT_EQ(line->setReference(std::move(copy)), nullptr);
  theirs_->getLines().add(line);
  log_.clear();
  CNormalSekisanData* behind = inner.sheet;
  CNormalSekisanNodeData* node = inner.node.get();
  const auto deepState = [&] { return fullState() + "|" + Books::state() + std::to_string(behind->getLines().count()) +
                                      code(node->getSubSheet()); };
  const std::vector<Refusal> cases = {
      {"our linkNode of its node to our sheet", [&] { complex_->linkNode(node, mineBelow_); }, kForeignLink},
      {"its node links our sheet", [&] { node->linkSheet(mineBelow_); }, kForeignLink},
      {"our node links it", [&] { myNode_->linkSheet(behind); }, kForeignLink},
      {"we place a node on it", [&] { complex_->appendNode(behind, nullptr); }, kForeignLink},
      {"ours takes its lines", [&] { mine_->copySekisanData(*behind); }, kForeignLines},
      {"we import it", [&] { complex_->convertData(behind); }, kForeignImport},
  };
  expectRefusals(cases, deepState);
  const std::string before = deepState();
  complex_->deleteSheet(behind);
  complex_->saveNode(node);
  EXPECT_FALSE(complex_->removeNode(behind, node, true));
  EXPECT_EQ(deepState(), before);
  EXPECT_TRUE(log_.empty());
}

// A container leaves the sheet behind the other's breakdown line and its
// node as they are: no save writes them, no removal or delete takes them.
TEST_F(BooksBehindLines, AContainerLeavesTheOthersSheetsBehindLinesAsTheyAre) {
  CNormalSekisanData* behind = theirLine_.sheet;
  CNormalSekisanNodeData* node = theirLine_.node.get();
  {
    CForceEdit force;
    behind->setFieldText(Kikaku, "changed");
    node->setFieldText(Kikaku, "changed");
  }
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"saveNode", [&] { complex_->saveNode(node); }},
      {"saveSheet", [&] { complex_->saveSheet(behind); }},
      {"saveSheetTree", [&] { complex_->saveSheetTree(behind); }},
      {"removeNode", [&] { EXPECT_FALSE(complex_->removeNode(behind, node, true)); }},
      {"removeNodeLines", [&] { complex_->removeNodeLines(behind, true); }},
      {"deleteNode", [&] { complex_->deleteNode(node); }},
      {"deleteSheet", [&] { complex_->deleteSheet(behind); }},
      {"releaseSheet", [&] { EXPECT_FALSE(complex_->releaseSheet(behind, true)); }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    log_.clear();
    const std::string before = fullState();
    step();
    EXPECT_EQ(fullState(), before);
    EXPECT_TRUE(log_.empty()) << log_.front();
  }
  // Our own sheet behind our line is ours to save.
  {
    CForceEdit force;
    myLine_.node->setFieldText(Kikaku, "changed");
  }
  complex_->saveNode(myLine_.node.get());
  EXPECT_FALSE(log_.empty());
}

}  // namespace
