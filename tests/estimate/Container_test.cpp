// The estimate container: its code registry and flag lists, creating,
// placing, removing and linking, deep copies and saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "estimate/CSekisanDataCodeMap.h"
#include "estimate/CSekisanFlagListMap.h"
#include "tests/estimate/container_fixture.h"

using namespace estimate_test;

namespace {

// Builds a fresh sheet and sets its DataCode to the given text with a CForceEdit object alive, the
// same way the tests below wrap every direct field write. The text is stored as given, padding
// included, so the registry's own trimming can be tested.
std::shared_ptr<CNormalSekisanData> coded(const std::string& code) {
  std::shared_ptr<CNormalSekisanData> sheet = makeSheet();
  CForceEdit force;
  sheet->setFieldText(fid::DataCode, code);
  return sheet;
}

bool has(const std::vector<std::string>& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

// Gives the position of the first matching entry, or log.size() when there is none, because
// std::find then returns end(). A test can prove an entry is present by checking that its index is
// below log.size().
std::size_t indexOf(const std::vector<std::string>& log, const std::string& entry) {
  return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
}

}  // namespace

// ------------------------------------------------------------ the registry

TEST_F(EstimateTest, CodeRegistryNextFreeCode) {
  // Each case registers some sheets and then asks for the next free code. The expected answer is
  // the lowest unused number counting up from 1, written as eight digits. For example, with codes
  // 1 to 5 and 7 the answer is 00000006, and with 1 to 3 it is 00000004.
  struct Case {
    const char* name;
    std::vector<int> codes;
    bool fixedSheets;
    std::string next;
  } cases[] = {
      {"empty", {}, false, "00000001"},
      {"a gap", {1, 2, 3, 4, 5, 7}, false, "00000006"},
      {"no gap", {1, 2, 3}, false, "00000004"},
      {"the fixed codes take no part", {}, true, "00000001"},
      {"fixed codes beside a run", {1, 2}, true, "00000003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSekisanDataCodeMap map;
    for (int n : c.codes) map.add(coded(CSekisanDataCodeMap::codeText(n)));
    // The codes 00000000 and 99999999 are registered here only to show they are not counted. With
    // nothing else registered, the answer stays 00000001.
    if (c.fixedSheets) {
      map.add(coded("00000000"));
      map.add(coded("99999999"));
    }
    EXPECT_EQ(map.nextFreeCode(), c.next);
  }
  // With the highest code capped at 3 and codes 1, 2 and 3 all taken, no code is free, and
  // nextFreeCode returns an empty string.
  CSekisanDataCodeMap full;
  full.setHighestCode(3);
  for (int n : {1, 2, 3}) full.add(coded(CSekisanDataCodeMap::codeText(n)));
  EXPECT_EQ(full.nextFreeCode(), "");
}

// Codes are trimmed before they are used as keys, so "  00000004 " and "00000004" collide. The
// second add returns false, and the registry keeps only the first sheet.
TEST_F(EstimateTest, CodeRegistryKeysTrimmedCodesAndKeepsTheFirstOfACode) {
  CSekisanDataCodeMap map;
  std::shared_ptr<CNormalSekisanData> padded = coded("  00000004 ");
  std::shared_ptr<CNormalSekisanData> twin = coded("00000004");
  EXPECT_TRUE(map.add(padded));
  EXPECT_FALSE(map.add(twin));
  EXPECT_EQ(map.find("00000004"), padded.get());
  EXPECT_EQ(map.find(" 00000004  "), padded.get());
  // currentSheet follows the most recent lookup. After the successful find it is the padded sheet.
  // After the miss on 00000005 it becomes nullptr.
  EXPECT_EQ(map.currentSheet(), padded.get());
  EXPECT_TRUE(map.contains(padded.get()));
  EXPECT_FALSE(map.contains(twin.get()));
  EXPECT_EQ(map.find("00000005"), nullptr);
  EXPECT_EQ(map.currentSheet(), nullptr);
}

TEST_F(EstimateTest, CodeRegistryLetsALinkedSheetStay) {
  CSekisanDataCodeMap map;
  std::weak_ptr<CNormalSekisanData> watch;
  std::shared_ptr<CNormalSekisanNodeData> node = makeNode();
  {
    // Once this block ends, the registry holds the only share of the sheet. The weak pointer then
    // shows when the registry's remove actually destroys it.
    std::shared_ptr<CNormalSekisanData> sheet = coded("00000001");
    watch = sheet;
    map.add(sheet);
    node->linkSheet(sheet.get());
  }
  // A sheet that a node still links cannot be removed. remove returns false, and the sheet stays
  // findable.
  EXPECT_FALSE(map.remove(watch.lock().get()));
  EXPECT_NE(map.find("00000001"), nullptr);
  node->unlinkChecked();
  // After unlinkChecked the same remove succeeds, and dropping the registry's share destroys the
  // sheet.
  EXPECT_TRUE(map.remove(watch.lock().get()));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(map.find("00000001"), nullptr);
}

TEST_F(ContainerTest, TheLimitOfCodes) {
  // The cap is set to 2 before any sheet exists. The two sheets made next use up every code.
  complex_->getCodeMap().setHighestCode(2);
  CNormalSekisanData* first = sheet("ST", "one");
  sheet("ST", "two");
  // The message box is cleared so that only messages from the calls below are counted.
  box_->clear();
  // copyLineData fails silently at the limit, leaving the box empty. createLineData fails with
  // exactly one message, whose caption and text are checked.
  EXPECT_EQ(complex_->copyLineData(first), nullptr);
  EXPECT_TRUE(box_->shown().empty());
  EXPECT_EQ(complex_->createLineData(), nullptr);
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_EQ(box_->shown()[0].caption, "データの作成失敗");
  EXPECT_EQ(box_->shown()[0].text,
            "工事一件が保有する行データが保有最大数[ 3点 ]に達しました。これ以上のデータは作成できません。");
}

// ------------------------------------------------------- fixed sheets, nodes

TEST_F(ContainerTest, TheTopNodeIsMadeAndWrittenOnce) {
  std::unique_ptr<CSekisanDataComplex> fresh = makeContainer();
  // The save switch is turned on first, so the top node's creation is written through both sheet
  // modules.
  fresh->setSaveSwitch(1);
  // The top node is created on the first call, with the code 00000000 and the attribute TP. It is
  // written, and it ends with nothing marked modified.
  CSekisanData* top = fresh->getTopNode();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->getFieldText(fid::Meisyou), "工事A");
  EXPECT_EQ(top->getFieldText(fid::Attribute), "TP");
  EXPECT_EQ(code(top), "00000000");
  EXPECT_EQ(top->getFieldText(fid::TanaLCode), "L1");
  EXPECT_EQ(top->getFieldText(fid::ProductID), "P1");
  EXPECT_TRUE(has(log_, "sheet write S:00000000"));
  EXPECT_TRUE(has(log_, "sheet2 write S:00000000"));
  EXPECT_FALSE(top->isAnyModified());
  // The log is cleared so the checks below see only the effects of the second call and of the dust
  // box.
  log_.clear();
  // The second call returns the same object and writes nothing. getDustBox then writes the
  // 99999999 sheet.
  EXPECT_EQ(fresh->getTopNode(), top);
  EXPECT_EQ(fresh->getDustBox()->getFieldText(fid::Meisyou), "ゴミ箱");
  EXPECT_FALSE(has(log_, "sheet write S:00000000"));
  EXPECT_TRUE(has(log_, "sheet write S:99999999"));
}

TEST_F(ContainerTest, NodesArePlacedByPositionOrAppended) {
  CNormalSekisanData* s = sheet("ST", "s");
  std::shared_ptr<CNormalSekisanNodeData> a = node(s, "SD");
  std::shared_ptr<CNormalSekisanNodeData> b = node(s, "SD");
  {
    CForceEdit force;
    // b's row is set to 5, leaving a gap into which position 3 can fall.
    b->setFieldText(fid::RowIndex, "5");
  }
  // Position 3 lies between a's row and b's row 5, so c is placed between a and b rather than at
  // the end.
  std::shared_ptr<CNormalSekisanNodeData> c = complex_->createNode(s, 3);
  ASSERT_TRUE(c);
  EXPECT_EQ(nodesOf(s), (std::vector<CNormalSekisanNodeData*>{a.get(), c.get(), b.get()}));
  EXPECT_EQ(c->getParent(), s);
  // A new node takes its sheet's DataCode and its TanaSCode, here S1. Its first two splits start
  // with a Rate of 1 and a TaniSuuryou of 1.
  EXPECT_EQ(c->getFieldText(fid::DataCode), s->getFieldText(fid::DataCode));
  EXPECT_EQ(c->getFieldText(fid::TanaSCode), "S1");
  EXPECT_EQ(splitValue(*c, 0, fid::Rate), "1");
  EXPECT_EQ(splitValue(*c, 1, fid::TaniSuuryou), "1");
  // appendNode always places the new node last, using a as its template.
  std::shared_ptr<CNormalSekisanNodeData> d = complex_->appendNode(s, a.get());
  EXPECT_EQ(nodesOf(s).back(), d.get());
  EXPECT_EQ(c->getFieldText(fid::RowIndex), "2");  // renumbered
  // Rows are renumbered 1 to 4 in list order after each placement. So c, which asked for position
  // 3, now holds 2, and d holds 4.
  EXPECT_EQ(d->getFieldText(fid::RowIndex), "4");
  // Hash: the Attribute's first two characters, the draw, the day letter,
  // the position.
  EXPECT_EQ(d->getFieldText(fid::Hash), "SD005h04");
  // A null sheet gives nullptr from both ways of making a node.
  EXPECT_EQ(complex_->createNodeFrom(nullptr, 1, a.get()), nullptr);
  EXPECT_EQ(complex_->appendNode(nullptr, nullptr), nullptr);
}

// ---------------------------------------------------------------- flag lists

TEST_F(ContainerTest, FlagListsHoldEachNodeOnceAndFollowItsFlags) {
  CNormalSekisanData* a = sheet("ST", "a");
  CNormalSekisanData* b = sheet("ST", "b");
  std::shared_ptr<CNormalSekisanNodeData> n1 = node(a, "ST", b);
  std::shared_ptr<CNormalSekisanNodeData> n2 = node(b, "SD");
  {
    CForceEdit force;
    n1->setFieldText(fid::MarkupFlag, "3");  // =M and =S
    n2->setFieldText(fid::MarkupFlag, "1");
  }
  // Registering twice, and then registering n1 again, must not add anything twice. n2 sits on b,
  // and is reached only through n1's link from a to b.
  complex_->registerSheetNodes(a);
  complex_->registerSheetNodes(a);
  complex_->registerFlags(n1.get());
  CSekisanFlagListMap& lists = complex_->getFlagLists();
  // The =M list keeps the order in which nodes were registered: n1 first, then n2.
  EXPECT_EQ(lists.getList("=M").nodes(), (std::vector<CSekisanNodeData*>{n1.get(), n2.get()}));
  EXPECT_EQ(lists.getList("=S").nodes(), (std::vector<CSekisanNodeData*>{n1.get()}));
  // The check accepts either no =E1 list at all or an empty one.
  EXPECT_EQ(lists.find("=E1") == nullptr || lists.find("=E1")->count() == 0, true);
  {
    CForceEdit force;
    n1->setFieldText(fid::MarkupFlag, "2");
  }
  // updateFlags reads the flag again. With the value 2, n1 leaves =M but stays in =S.
  complex_->updateFlags(n1.get());
  EXPECT_EQ(lists.getList("=M").nodes(), (std::vector<CSekisanNodeData*>{n2.get()}));
  EXPECT_EQ(lists.getList("=S").nodes(), (std::vector<CSekisanNodeData*>{n1.get()}));
  // A list holds no share: a node that dies is gone from it.
  std::unique_ptr<CDataList> shared = lists.getList("=M").makeDataList();
  // The temporary list made here holds shares of its nodes, unlike the flag list it was made from.
  EXPECT_EQ(shared->count(), 1u);
  b->getLines().remove(n2);
  n2.reset();
  EXPECT_EQ(shared->count(), 1u);  // the temporary list kept its share
  shared.reset();
  // Once the temporary list, the last holder, is gone, n2 dies. The =M list then drops it, leaving
  // a count of 0.
  EXPECT_EQ(lists.getList("=M").count(), 0u);
}

// ---------------------------------------------------------------- deep copy

TEST_F(ContainerTest, ADeepCopyCopiesTheTreeUnderNewCodes) {
  // The tree is a -> toB -> b -> toC -> c. a also holds a node with no link, so the copy must
  // handle both kinds of line.
  CNormalSekisanData* c = sheet("SD", "c");
  CNormalSekisanData* b = sheet("ST", "b");
  CNormalSekisanData* a = sheet("ST", "a");
  std::shared_ptr<CNormalSekisanNodeData> toC = node(b, "SD", c);
  std::shared_ptr<CNormalSekisanNodeData> toB = node(a, "ST", b);
  std::shared_ptr<CNormalSekisanNodeData> loose = node(a, "ZZ");
  {
    CForceEdit force;
    a->setFieldText(fid::IndexCaption, "cap");
    b->setFieldText(fid::IndexCaption, "bcap");
    loose->setFieldText(fid::IndexCaption, "loosecap");
    toB->setFieldText(fid::MarkupFlag, "1");
  }
  // Options 16 keep the IndexCaption fields in the copy, and options 0 clear them. Each pass
  // copies the original a again.
  for (int options : {0, 16}) {
    SCOPED_TRACE(options);
    const std::size_t before = complex_->getCodeMap().count();
    CNormalSekisanData* copy = complex_->copySheetTree(a, options);
    ASSERT_NE(copy, nullptr);
    // Three new codes are registered, one each for the copies of a, b and c.
    EXPECT_EQ(complex_->getCodeMap().count(), before + 3);
    EXPECT_TRUE(complex_->isRegistered(copy));
    EXPECT_NE(code(copy), code(a));
    EXPECT_EQ(copy->getFieldText(fid::Meisyou), "a");
    EXPECT_EQ(copy->getFieldText(fid::IndexCaption), options == 16 ? "cap" : "");
    std::vector<CNormalSekisanNodeData*> nodes = nodesOf(copy);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_NE(nodes[0], toB.get());
    // A linked node shows its sheet's caption.
    EXPECT_EQ(nodes[0]->getFieldText(fid::IndexCaption), options == 16 ? "bcap" : "");
    EXPECT_EQ(nodes[1]->getFieldText(fid::IndexCaption), options == 16 ? "loosecap" : "");
    // The copied nodes hash under their new positions, 01 and 02, keeping their own attributes.
    EXPECT_EQ(nodes[0]->getFieldText(fid::Hash), "ST005h01");
    EXPECT_EQ(nodes[1]->getFieldText(fid::Hash), "ZZ005h02");
    EXPECT_EQ(nodes[0]->getParent(), copy);
    EXPECT_EQ(nodes[1]->getSubSheet(), nullptr);
    CSekisanData* bCopy = nodes[0]->getSubSheet();
    ASSERT_NE(bCopy, nullptr);
    EXPECT_NE(bCopy, b);
    EXPECT_EQ(bCopy->getFieldText(fid::Meisyou), "b");
    EXPECT_TRUE(complex_->isRegistered(bCopy));
    ASSERT_EQ(nodesOf(bCopy).size(), 1u);
    CSekisanData* cCopy = nodesOf(bCopy)[0]->getSubSheet();
    ASSERT_NE(cCopy, nullptr);
    EXPECT_NE(cCopy, c);
    // A copied node with a markup flag is registered in the =M list just as the original was.
    EXPECT_TRUE(complex_->getFlagLists().getList("=M").contains(nodes[0]));
  }
  // The original is as it was.
  EXPECT_EQ(nodesOf(a), (std::vector<CNormalSekisanNodeData*>{toB.get(), loose.get()}));
  EXPECT_EQ(toB->getSubSheet(), b);
  EXPECT_EQ(toC->getSubSheet(), c);
  EXPECT_EQ(toB->getParent(), a);
  EXPECT_EQ(a->getFieldText(fid::IndexCaption), "cap");
  // b is still linked only by toB. Every copy links its own copy of b instead.
  EXPECT_EQ(b->linkingCount(), 1);
}

TEST_F(ContainerTest, ACopyOfASheetHasNoLines) {
  CNormalSekisanData* a = sheet("ST", "a");
  node(a, "SD");
  CNormalSekisanData* copy = complex_->copyLineData(a);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getLines().count(), 0u);
  EXPECT_EQ(a->getLines().count(), 1u);
  // a holds 00000001 here, so the copy takes the next free code.
  EXPECT_EQ(code(copy), "00000002");
}

// ------------------------------------------------------ removing and linking

TEST_F(ContainerTest, RemovingTheOnlyLinkKeepsTheSheetInTheDustBox) {
  CNormalSekisanData* a = sheet("ST", "a");
  CNormalSekisanData* b = sheet("SD", "b");
  std::shared_ptr<CNormalSekisanNodeData> first = node(a, "SD");
  std::shared_ptr<CNormalSekisanNodeData> toB = node(a, "SD", b);
  std::shared_ptr<CNormalSekisanNodeData> last = node(a, "SD");
  log_.clear();
  // Without discarding, b stays registered. It is moved under a new dust-box line with the code
  // 99999999, and that line is written. The link node itself is logged as deleted and loses its
  // link.
  EXPECT_TRUE(complex_->removeNode(a, toB.get(), false));
  EXPECT_TRUE(complex_->isRegistered(b));
  EXPECT_EQ(toB->getSubSheet(), nullptr);
  ASSERT_EQ(dust_->getLines().count(), 1u);
  auto* dustLine = nodesOf(dust_)[0];
  EXPECT_EQ(dustLine->getSubSheet(), b);
  EXPECT_EQ(dustLine->getFieldText(fid::DataCode), "99999999");
  EXPECT_TRUE(has(log_, "node write " + logName(*dustLine)));
  EXPECT_TRUE(has(log_, "node delete " + logName(*toB)));
  EXPECT_EQ(nodesOf(a), (std::vector<CNormalSekisanNodeData*>{first.get(), last.get()}));
  // The remaining nodes are renumbered, so last moves from 3 to 2.
  EXPECT_EQ(last->getFieldText(fid::RowIndex), "2");
  // A null node is refused with false.
  EXPECT_EQ(complex_->removeNode(a, nullptr, false), false);
}

TEST_F(ContainerTest, DiscardingTheOnlyLinkDeletesTheSheetWithItsLines) {
  CNormalSekisanData* a = sheet("ST", "a");
  CNormalSekisanData* b = sheet("ST", "b");
  CNormalSekisanData* c = sheet("SD", "c");
  std::shared_ptr<CNormalSekisanNodeData> toB = node(a, "ST", b);
  std::shared_ptr<CNormalSekisanNodeData> toC = node(b, "SD", c);
  std::shared_ptr<CNormalSekisanNodeData> plain = node(b, "SD");
  const std::string bCode = code(b), cCode = code(c);
  // The weak pointer shows when b is actually destroyed, since this test holds no share of it.
  std::weak_ptr<CDataItem> watchB = b->weak_from_this();
  log_.clear();
  // With discarding, b goes together with its lines. c, which only toC linked, is deleted in the
  // same pass.
  EXPECT_TRUE(complex_->removeNode(a, toB.get(), true));
  EXPECT_EQ(complex_->findSheet(bCode), nullptr);
  EXPECT_EQ(complex_->findSheet(cCode), nullptr);
  EXPECT_TRUE(watchB.expired());
  EXPECT_EQ(a->getLines().count(), 0u);
  EXPECT_EQ(dust_->getLines().count(), 0u);
  // Its lines, then the sheet, then the removed node.
  const std::size_t lineC = indexOf(log_, "node delete " + logName(*toC));
  const std::size_t linePlain = indexOf(log_, "node delete " + logName(*plain));
  const std::size_t sheetB = indexOf(log_, "sheet delete S:" + bCode);
  const std::size_t removed = indexOf(log_, "node delete " + logName(*toB));
  // removed is below log_.size() only if the entry exists. Because lineC and linePlain must be
  // below sheetB, which must be below removed, those entries are proven present as well.
  ASSERT_LT(removed, log_.size());
  EXPECT_LT(lineC, sheetB);
  EXPECT_LT(linePlain, sheetB);
  EXPECT_LT(sheetB, removed);
  EXPECT_TRUE(has(log_, "sheet delete S:" + cCode));
}

TEST_F(ContainerTest, ReleasingASheetNothingLinks) {
  CNormalSekisanData* kept = sheet("ST", "kept");
  CNormalSekisanData* gone = sheet("ST", "gone");
  std::shared_ptr<CNormalSekisanNodeData> line = node(gone, "SD");
  const std::string goneCode = code(gone);
  // A null sheet is refused.
  EXPECT_FALSE(complex_->releaseSheet(nullptr, true));
  // An unlinked sheet released without discarding is kept, under a new dust-box line that links
  // it.
  EXPECT_TRUE(complex_->releaseSheet(kept, false));
  ASSERT_EQ(dust_->getLines().count(), 1u);
  EXPECT_EQ(nodesOf(dust_)[0]->getSubSheet(), kept);
  // Now that the dust line links kept, releasing it with discarding still returns true but deletes
  // nothing.
  EXPECT_TRUE(complex_->releaseSheet(kept, true));  // linked now: nothing happens
  EXPECT_TRUE(complex_->isRegistered(kept));
  log_.clear();
  EXPECT_TRUE(complex_->releaseSheet(gone, true));
  EXPECT_EQ(complex_->findSheet(goneCode), nullptr);
  // An unlinked sheet released with discarding logs exactly two entries: first its line's delete,
  // then the sheet's delete.
  EXPECT_EQ(log_, (std::vector<std::string>{"node delete " + logName(*line), "sheet delete S:" + goneCode}));
}

TEST_F(ContainerTest, LinkingReleasesThePreviousSheetAndRefusesACycle) {
  CNormalSekisanData* a = sheet("ST", "a");
  CNormalSekisanData* b = sheet("ST", "b");
  CNormalSekisanData* c = sheet("ST", "c");
  std::shared_ptr<CNormalSekisanNodeData> n = node(a, "ST", b);
  std::shared_ptr<CNormalSekisanNodeData> inB = node(b, "ST");
  const std::string bCode = code(b);
  // Relinking n from b to c leaves b with no link at all. b is then dropped from the registry.
  complex_->linkNode(n.get(), c);
  EXPECT_EQ(n->getSubSheet(), c);
  EXPECT_EQ(complex_->findSheet(bCode), nullptr);  // nothing linked it any more
  std::shared_ptr<CNormalSekisanNodeData> inC = node(c, "ST");
  // a reaches c through n, so linking inC on c back to a would close the loop a -> n -> c -> inC
  // -> a. The call throws and leaves inC unlinked and a's link count at 0.
  EXPECT_THROW(complex_->linkNode(inC.get(), a), RunTimeException);
  EXPECT_EQ(inC->getSubSheet(), nullptr);
  EXPECT_EQ(a->linkingCount(), 0);
}

TEST_F(ContainerTest, LinesThatFailToGoAreSteppedPast) {
  CNormalSekisanData* a = sheet("ST", "a");
  std::shared_ptr<CNormalSekisanNodeData> n1 = node(a, "SD");
  std::shared_ptr<CNormalSekisanNodeData> n2 = node(a, "SD");
  // Every node delete now fails. removeNodeLines must step past each failed line and return
  // instead of retrying it forever.
  module("node").failDeletes = true;
  complex_->removeNodeLines(a, true);  // ends
  EXPECT_EQ(nodesOf(a), (std::vector<CNormalSekisanNodeData*>{n1.get(), n2.get()}));
  module("node").failDeletes = false;
  // With deletes working again, the same call clears all the lines.
  complex_->removeNodeLines(a, true);
  EXPECT_EQ(a->getLines().count(), 0u);
}

TEST_F(ContainerTest, ANodeThatCannotBeMadeIsShownAndGone) {
  CNormalSekisanData* a = sheet("ST", "a");
  // Every Hash of position 1 is taken.
  for (int digits = 0; digits < 1000; ++digits) {
    // Each row carries a position-1 hash padded to three digits. For example, 7 becomes 007h01 and
    // 42 becomes 042h01, so hashes from 000h01 to 999h01 are all taken.
    auto row = std::make_shared<CStdData>();
    std::string text = plat::intToStr(digits);
    row->setFieldText(fid::Hash, std::string(3 - text.size(), '0') + text + "h01");
    a->getLines().add(row);
  }
  box_->clear();
  // With no hash left for position 1, createNode returns nullptr and shows one message. The
  // sheet's line count stays at 1000, with no half-made node left behind.
  EXPECT_EQ(complex_->createNode(a, 1), nullptr);
  EXPECT_EQ(a->getLines().count(), 1000u);
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_EQ(box_->shown()[0].caption, "積算ノードデータの作成失敗");
  EXPECT_EQ(box_->shown()[0].text, "積算ノードデータの作成に失敗しました。");
}

TEST_F(ContainerTest, DeletingWithoutModulesTouchesNoDatabase) {
  // With an empty module set, deletion only updates the registry and logs nothing.
  complex_->setModules({});
  CNormalSekisanData* a = sheet("ST", "a");
  std::shared_ptr<CNormalSekisanNodeData> n = node(a, "SD");
  const std::string aCode = code(a);
  complex_->deleteSheet(a);
  EXPECT_EQ(complex_->findSheet(aCode), nullptr);
  EXPECT_TRUE(log_.empty());
}

// -------------------------------------------------------------------- saving

TEST_F(ContainerTest, SavingASheetWritesWhatChangedInOneTransaction) {
  CNormalSekisanData* a = sheet("ST", "a");
  complex_->saveSheet(a);
  // The first save's writes and quiet flags are cleared, so only the second save is measured.
  log_.clear();
  for (auto& m : modules_) m->quietAtWrite.clear();
  {
    CForceEdit force;
    a->setFieldText(fid::Meisyou, "renamed");
  }
  // Only the renamed sheet is written, once through each sheet module. The transaction is begun
  // and committed through the "sheet" module alone.
  complex_->saveSheet(a);
  const std::string s = "S:" + code(a);
  EXPECT_EQ(log_, (std::vector<std::string>{"sheet start", "sheet write " + s, "sheet2 write " + s, "sheet commit"}));
  // Each write happened with quiet mode on.
  EXPECT_EQ(module("sheet").quietAtWrite, std::vector<bool>{true});
  EXPECT_EQ(module("sheet2").quietAtWrite, std::vector<bool>{true});
  EXPECT_FALSE(a->isAnyModified());
  // No module is left in no-transaction mode after the save.
  for (auto& m : modules_) EXPECT_FALSE(m->getSQLAccess().getNoTransaction());
  log_.clear();
  // Even with nothing changed, a save still opens and commits a transaction, but it writes
  // nothing.
  complex_->saveSheet(a);
  EXPECT_EQ(log_, (std::vector<std::string>{"sheet start", "sheet commit"}));
}

TEST_F(ContainerTest, SaveSwitchOffOrAMissingModuleWritesNothing) {
  CNormalSekisanData* a = sheet("ST", "a");
  std::shared_ptr<CNormalSekisanNodeData> n = node(a, "SD");
  // With the save switch at 0, none of the three saves writes anything.
  complex_->setSaveSwitch(0);
  complex_->saveSheet(a);
  complex_->saveSheetTree(a);
  complex_->saveNode(n.get());
  EXPECT_TRUE(log_.empty());
  complex_->setSaveSwitch(1);
  // A copy of the module set is edited and installed again. Without node2 the save writes nothing,
  // not even a transaction start, and a stays modified.
  CSekisanDataComplex::Modules five = complex_->getModules();
  five.node2 = nullptr;
  complex_->setModules(five);
  complex_->saveSheet(a);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(a->isAnyModified());
}

// The sheet saves ask the item's data type: a sheet object that says it is
// something else is not written, nor is a node.
TEST_F(ContainerTest, OnlyAnItemOfTheSheetTypeIsSavedAsASheet) {
  CNormalSekisanData* a = sheet("ST", "a");
  std::shared_ptr<CNormalSekisanNodeData> n = node(a, "SD");
  // Giving the sheet the node's data type makes both sheet saves skip it. Passing a node to them
  // is skipped the same way.
  a->setDataType(CNormalSekisanNodeData::kDataType);
  complex_->saveSheet(a);
  complex_->saveSheetTree(a);
  complex_->saveSheet(n.get());
  complex_->saveSheetTree(n.get());
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(a->isAnyModified());
  // Once the sheet's own data type is restored, the same save writes it.
  a->setDataType(CNormalSekisanData::kDataType);
  complex_->saveSheet(a);
  EXPECT_TRUE(has(log_, "sheet write S:" + code(a)));
}

TEST_F(ContainerTest, ATreeSaveIsOneTransaction) {
  CNormalSekisanData* a = sheet("ST", "a");
  CNormalSekisanData* b = sheet("ST", "b");
  std::shared_ptr<CNormalSekisanNodeData> toB = node(a, "ST", b);
  std::shared_ptr<CNormalSekisanNodeData> inB = node(b, "SD");
  // The whole tree is saved within one start and one commit, which are the first and last log
  // entries. Split rows are written under the product code and the node's Hash.
  complex_->saveSheetTree(a);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "sheet start"), 1);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "sheet commit"), 1);
  EXPECT_EQ(log_.front(), "sheet start");
  EXPECT_EQ(log_.back(), "sheet commit");
  EXPECT_TRUE(has(log_, "sheet write S:" + code(b)));
  EXPECT_TRUE(has(log_, "node2 write " + logName(*inB)));
  EXPECT_TRUE(has(log_, "nodeSplit write P1:" + inB->getFieldText(fid::Hash)));
  for (CDataItem* item : std::vector<CDataItem*>{a, b, toB.get(), inB.get()}) EXPECT_FALSE(item->isAnyModified());
  for (auto& m : modules_)
    for (bool quiet : m->quietAtWrite) EXPECT_TRUE(quiet);
}

TEST_F(ContainerTest, AFailedWriteRollsBackAndKeepsTheFlags) {
  CNormalSekisanData* a = sheet("ST", "a");
  std::shared_ptr<CNormalSekisanNodeData> n = node(a, "SD");
  // Every node2 write fails, so the save must roll back.
  module("node2").failWrites = true;
  box_->clear();
  try {
    complex_->saveSheet(a);
    FAIL() << "no exception";
  } catch (const RunTimeException& e) {
    // The raised message carries both the fixed save-failure text and the failing node's Hash.
    EXPECT_NE(e.getMessage().find("積算データの保存に失敗しました。"), std::string::npos);
    EXPECT_NE(e.getMessage().find(n->getFieldText(fid::Hash)), std::string::npos);
  }
  EXPECT_EQ(box_->shown().size(), 1u);  // the module's own box
  // The transaction is rolled back, never committed. The modified flags stay set, so a later save
  // writes the same items again.
  EXPECT_TRUE(has(log_, "sheet rollback"));
  EXPECT_FALSE(has(log_, "sheet commit"));
  EXPECT_TRUE(a->isAnyModified());
  EXPECT_TRUE(n->isAnyModified());
  // Even after the failure, no module is left in no-transaction mode.
  for (auto& m : modules_) EXPECT_FALSE(m->getSQLAccess().getNoTransaction());
  module("node2").failWrites = false;
  log_.clear();
  // With writes working again, the retry commits and clears the node's flag.
  complex_->saveSheet(a);
  EXPECT_EQ(log_.back(), "sheet commit");
  EXPECT_FALSE(n->isAnyModified());
}

// -------------------------------------------------------- the installed one

TEST_F(ContainerTest, AContainerDestroyedWhileInstalledTakesItselfOut) {
  // The fixture's container is the installed one. Destroying it resets the global accessor to
  // nullptr.
  EXPECT_EQ(getSekisanDataComplex(), complex_.get());
  complex_.reset();
  EXPECT_EQ(getSekisanDataComplex(), nullptr);
}
