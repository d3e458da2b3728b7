// A sheet taking another sheet's lines over (copySekisanData): refused,
// with nothing changed, when the lines are another container's or when
// the sheet would come to hold itself, also through lines that are sheets.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CException.h"
#include "tests/estimate/container_fixture.h"

namespace {

using namespace fid;
using namespace estimate_test;

const char kWhere[] = "CNormalSekisanData::copySekisanData";

// What a refused take-over must leave as it was.
struct Snapshot {
  std::vector<const CDataItem*> takerLines;
  std::vector<const CDataItem*> sourceLines;
  std::vector<const CDataItem*> sourceParents;
  std::string takerName;
  std::string takerCode;

  static Snapshot of(CSekisanData& taker, CSekisanData& source) {
    Snapshot s;
    for (std::size_t i = 0; i < taker.getLines().count(); ++i) s.takerLines.push_back(taker.getLines().at(i));
    for (std::size_t i = 0; i < source.getLines().count(); ++i) {
      s.sourceLines.push_back(source.getLines().at(i));
      s.sourceParents.push_back(source.getLines().at(i)->getParent());
    }
    s.takerName = taker.getFieldText(Meisyou);
    s.takerCode = taker.getFieldText(DataCode);
    return s;
  }
  bool operator==(const Snapshot&) const = default;
};

// The take-over refused with the text, and nothing changed.
void expectRefused(CNormalSekisanData& taker, CNormalSekisanData& source, const char* message) {
  const Snapshot before = Snapshot::of(taker, source);
  try {
    taker.copySekisanData(source);
    ADD_FAILURE() << "taken over";
  } catch (const RunTimeException& e) {
    EXPECT_EQ(e.getMessage(), message);
    EXPECT_EQ(e.getLocation(), kWhere);
  }
  EXPECT_TRUE(Snapshot::of(taker, source) == before);
}

class TakeOver : public estimate_test::ContainerTest {
 protected:
  static CNormalSekisanData* sheetIn(CSekisanDataComplex& books, const std::string& name) {
    CNormalSekisanData* made = books.createLineData();
    CForceEdit force;
    made->setFieldText(Attribute, "ST");
    made->setFieldText(Meisyou, name);
    return made;
  }
  static std::shared_ptr<CNormalSekisanNodeData> nodeIn(CSekisanDataComplex& books, CSekisanData* on,
                                                        CSekisanData* sub) {
    std::shared_ptr<CNormalSekisanNodeData> made = books.appendNode(on, nullptr);
    if (sub != nullptr) books.linkNode(made.get(), sub);
    return made;
  }
};

// Lines of another container's books reach a sheet of this one by every
// way a sheet can hold them: the source is the other's, the source is a
// loose copy sharing the other's lines, a loose source's node links the
// other's sheet, or a line is the other's sheet itself.
TEST_F(TakeOver, LinesOfAnotherContainerAreRefused) {
  std::unique_ptr<CSekisanDataComplex> other = makeContainer();
  CNormalSekisanData* theirs = sheetIn(*other, "theirs");
  CNormalSekisanData* theirBelow = sheetIn(*other, "their below");
  std::shared_ptr<CNormalSekisanNodeData> theirNode = nodeIn(*other, theirs, theirBelow);

  CNormalSekisanData* mine = sheetIn(*complex_, "mine");
  CNormalSekisanData* mineBelow = sheetIn(*complex_, "mine below");
  nodeIn(*complex_, mine, mineBelow);

  const SheetPtr copyOfTheirs = std::make_shared<CNormalSekisanData>(*theirs);
  const SheetPtr linksTheirs = makeTestSheet("L", "ST", "1");
  placeNode(*linksTheirs, "ST", 1)->linkSheet(theirBelow);
  // A loose sheet whose line is a sheet of the other container: a share of
  // a registered sheet as the registry holds it.
  const SheetPtr holdsTheirs = makeTestSheet("H", "ST", "1");
  const SheetPtr theirLoose = makeTestSheet("X", "ST", "1");
  ASSERT_TRUE(other->getCodeMap().add(theirLoose));
  holdsTheirs->getLines().add(theirLoose);
  const std::size_t theirCount = other->getCodeMap().count();

  struct Case {
    const char* name;
    CNormalSekisanData* source;
  };
  const Case cases[] = {
      {"the other's sheet", theirs},
      {"a loose copy sharing the other's lines", copyOfTheirs.get()},
      {"a loose sheet linking the other's sheet", linksTheirs.get()},
      {"a loose sheet holding the other's sheet as a line", holdsTheirs.get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefused(*mine, *c.source, kForeignLines);
  }
  EXPECT_EQ(theirNode->getParent(), theirs);
  EXPECT_EQ(theirNode->getSubSheet(), theirBelow);
  EXPECT_EQ(other->getCodeMap().count(), theirCount);
  EXPECT_TRUE(other->isRegistered(theirBelow));

  // A sheet of no books takes them (a host's loose copy), and a sheet takes
  // the lines of its own container's sheets.
  const SheetPtr loose = makeTestSheet("Z", "ST", "1");
  loose->copySekisanData(*theirs);
  EXPECT_EQ(loose->getLines().count(), 1u);
  CNormalSekisanData* mineToo = sheetIn(*complex_, "mine too");
  mineToo->copySekisanData(*mine);
  EXPECT_EQ(mineToo->getLines().count(), 1u);
}

// A sheet is in one registry once: the other container's registry, or the
// same one under another code, refuses it.
TEST_F(TakeOver, ASheetIsInOneRegistry) {
  std::unique_ptr<CSekisanDataComplex> other = makeContainer();
  const SheetPtr sheet = makeTestSheet("00000050", "ST", "1");
  ASSERT_TRUE(complex_->getCodeMap().add(sheet));
  EXPECT_FALSE(other->getCodeMap().add(sheet));
  EXPECT_FALSE(other->isRegistered(sheet.get()));
  {
    CForceEdit force;
    sheet->setFieldText(DataCode, "00000051");
  }
  EXPECT_FALSE(complex_->getCodeMap().add(sheet));
  EXPECT_EQ(complex_->findSheet("00000051"), nullptr);
  // Once let go it may be registered again, in either.
  ASSERT_TRUE(complex_->getCodeMap().remove(sheet.get()));
  EXPECT_TRUE(other->getCodeMap().add(sheet));
  EXPECT_EQ(other->findSheet("00000051"), sheet.get());
}

// Lines that are sheets themselves count in the loop check, at the top or
// below a node: the taker would come to hold itself.
TEST_F(TakeOver, SheetLinesThatLeadBackToTheTakerAreRefused) {
  struct Case {
    const char* name;
    std::function<void(const SheetPtr& taker, const SheetPtr& source, std::vector<SheetPtr>& kept)> build;
  };
  const std::vector<Case> cases = {
      {"the taker is a line of the source",
       [](const SheetPtr& t, const SheetPtr& s, std::vector<SheetPtr>&) { s->getLines().add(t); }},
      {"the taker is a line of a sheet the source links",
       [](const SheetPtr& t, const SheetPtr& s, std::vector<SheetPtr>& kept) {
         SheetPtr x = makeTestSheet("X", "ST", "1");
         placeNode(*s, "ST", 1)->linkSheet(x.get());
         x->getLines().add(t);
         kept.push_back(x);
       }},
      {"a sheet line of the source links the taker",
       [](const SheetPtr& t, const SheetPtr& s, std::vector<SheetPtr>& kept) {
         SheetPtr y = makeTestSheet("Y", "ST", "1");
         placeNode(*y, "ST", 1)->linkSheet(t.get());
         s->getLines().add(y);
         kept.push_back(y);
       }},
      {"a sheet line of a sheet line is the taker",
       [](const SheetPtr& t, const SheetPtr& s, std::vector<SheetPtr>& kept) {
         SheetPtr y = makeTestSheet("Y", "ST", "1");
         y->getLines().add(t);
         s->getLines().add(y);
         kept.push_back(y);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SheetPtr t = makeTestSheet("T", "ST", "1");
    const SheetPtr s = makeTestSheet("S", "ST", "1");
    placeNode(*t, "SD", 1);
    std::vector<SheetPtr> kept;
    c.build(t, s, kept);
    expectRefused(*t, *s, kLoop);
    for (std::size_t i = 0; i < t->getLines().count(); ++i) EXPECT_NE(t->getLines().at(i), t.get());
  }
  // A sheet line that leads nowhere near the taker is taken over.
  const SheetPtr t = makeTestSheet("T", "ST", "1");
  const SheetPtr s = makeTestSheet("S", "ST", "1");
  const SheetPtr u = makeTestSheet("U", "ST", "1");
  s->getLines().add(u);
  t->copySekisanData(*s);
  ASSERT_EQ(t->getLines().count(), 1u);
  EXPECT_EQ(t->getLines().at(0), u.get());
}

}  // namespace
