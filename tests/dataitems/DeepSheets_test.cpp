// Unit-price sheets nested many levels deep, as rows of one another or
// behind breakdown lines: the walks down them need no more stack at one
// depth than at another, and a calculation nested too deep ends once.
#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CDataStack.h"
#include "dataitems/CLineData.h"
#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/DataItemFunctions.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "foundation/CException.h"
#include "platform/numtext.h"
#include "tests/dataitems/item_test_support.h"
#include "tests/support/thread_stack.h"

namespace {

const char kTooDeep[] = "シートの階層が深すぎるため、処理できません。";

constexpr auto onStack = vt_test::onThreadStack;

// Far less than a recursion through every level would take.
constexpr std::size_t kSmallStack = 256 * 1024;
// Room for a calculation of kMaxCalculationDepth levels, sanitizers too.
constexpr std::size_t kLargeStack = std::size_t{512} << 20;

// Levels of the chains the walks go down.
constexpr std::size_t kDepth = 8000;

enum class Link { Row, Line };

const char* nameOf(Link link) { return link == Link::Row ? "sheet as row" : "sheet behind a line"; }

// The sheet one level down: the first row, or the item it stands for.
CTankahyouData* below(const CTankahyouData& sheet) {
  CDataItem* row = sheet.getRows().at(0);
  if (auto* line = dynamic_cast<CLineData*>(row)) row = line->getReference();
  return dynamic_cast<CTankahyouData*>(row);
}

// Levels from the sheet down, and the last one.
std::size_t levelsOf(const CTankahyouData& top, const CTankahyouData** bottom = nullptr) {
  std::size_t n = 1;
  const CTankahyouData* at = &top;
  while (const CTankahyouData* next = below(*at)) {
    at = next;
    ++n;
  }
  if (bottom != nullptr) *bottom = at;
  return n;
}

// `depth` sheets, each (but the last) holding the next; every sheet has a
// line macro, a GUI script and a state text, and the last one a row whose
// Kingaku is 1.
struct Chain {
  std::shared_ptr<CTankahyouData> top;
  CItemRef bottom;

  Chain(Link link, std::size_t depth) {
    auto sheetAt = [](std::size_t level) {
      auto sheet = std::make_unique<CTankahyouData>();
      sheet->setFieldText(fid::Meisyou, "L" + plat::intToStr(static_cast<std::int64_t>(level)));
      sheet->setFieldText(fid::GUIScript, "gui");
      sheet->setFieldText(fid::Attribute, "ST");  // a list kind: its rows calculate
      sheet->setFieldText(fid::Suuryou, "1");
      sheet->setFieldText(fid::TaniSuuryou, "1");
      sheet->setText("1");
      sheet->setStateText("state");
      return sheet;
    };
    std::unique_ptr<CTankahyouData> lower = sheetAt(depth - 1);
    auto amount = std::make_shared<CStdData>();
    amount->setFieldSource(fid::Kingaku, "1");
    lower->getRows().add(amount);
    bottom = CItemRef(lower.get());
    for (std::size_t level = depth - 1; level-- > 0;) {
      std::unique_ptr<CTankahyouData> upper = sheetAt(level);
      if (link == Link::Row) {
        upper->getRows().add(std::move(lower));
      } else {
        auto line = std::make_shared<CLineData>();
        if (line->setReference(std::move(lower)) != nullptr) throw std::logic_error("line refused its sheet");
        line->setFieldText(fid::Suuryou, "1");
        upper->getRows().add(line);
      }
      lower = std::move(upper);
    }
    top = std::move(lower);
  }
};

class DeepSheets : public dataitems_test::ItemStateTest {};

// Every walk down a chain deeper than the thread's stack could hold, were
// it to recurse, and what it must have done at the far end.
TEST_F(DeepSheets, WalksDownAChainTakeTheStackOfOneLevel) {
  struct Walk {
    const char* name;
    std::function<void(Chain&)> run;
  };
  const std::vector<Walk> walks = {
      {"destroy",
       [](Chain& c) {
         c.top.reset();
         EXPECT_EQ(c.bottom.get(), nullptr);
       }},
      {"clearDeep",
       [](Chain& c) {
         c.top->clearDeep();
         EXPECT_EQ(c.top->getRows().count(), 0u);
         EXPECT_EQ(c.bottom.get(), nullptr);
       }},
      {"clone",
       [](Chain& c) {
         std::unique_ptr<CTankahyouData> copy = c.top->clone();
         const CTankahyouData* end = nullptr;
         EXPECT_EQ(levelsOf(*copy, &end), kDepth);
         EXPECT_NE(end, c.bottom.get());
         EXPECT_EQ(end->getFieldText(fid::Meisyou), "L" + plat::intToStr(static_cast<std::int64_t>(kDepth) - 1));
         ASSERT_EQ(end->getRows().count(), 1u);
         EXPECT_EQ(end->getRows().at(0)->getFieldSource(fid::Kingaku), "1");
       }},
      {"assign",
       [](Chain& c) {
         CTankahyouData target;
         target.getRows().add(std::make_shared<CStdData>());
         target.assign(*c.top);
         EXPECT_EQ(levelsOf(target), kDepth);
         EXPECT_EQ(levelsOf(*c.top), kDepth);
       }},
      {"clear",
       [](Chain& c) {
         c.top->clear();
         ASSERT_NE(c.bottom.get(), nullptr);
         EXPECT_EQ(c.bottom.get()->getText(), "");
         EXPECT_EQ(c.bottom.get()->getFieldText(fid::GUIScript), "");
         EXPECT_EQ(dynamic_cast<CTankahyouData&>(*c.bottom.get()).getRows().at(0)->getFieldSource(fid::Kingaku), "");
       }},
      {"clearStateText",
       [](Chain& c) {
         c.top->clearStateText();
         ASSERT_NE(c.bottom.get(), nullptr);
         EXPECT_EQ(c.bottom.get()->getStateText(), "");
       }},
  };
  for (Link link : {Link::Row, Link::Line}) {
    for (const Walk& walk : walks) {
      SCOPED_TRACE(std::string(nameOf(link)) + ", " + walk.name);
      Chain chain(link, kDepth);
      onStack(kSmallStack, [&] {
        walk.run(chain);
        chain.top.reset();  // whatever is left goes on the small stack too
      });
      EXPECT_EQ(chain.bottom.get(), nullptr);
    }
  }
}

class DeepCalculation : public dataitems_test::MacroEvaluationTest {
 protected:
  // The one error the calculation of the chain's top raised; empty when
  // it raised none.
  std::string calculate(Chain& chain, std::size_t stack) {
    std::string error;
    onStack(stack, [&] {
      try {
        chain.top->evaluate();
      } catch (const SheetTooDeepException& e) {
        error = e.getMessage();
      }
    });
    return error;
  }
};

// Up to the bound a chain calculates to its bottom; one level more ends the
// whole calculation with one error, before the bottom changed, no macro
// error box on the way and the process-wide state as it was.
TEST_F(DeepCalculation, OneLevelPastTheBoundEndsTheCalculationOnce) {
  for (Link link : {Link::Row, Link::Line}) {
    for (std::size_t depth : {std::size_t{CTankahyouData::kMaxCalculationDepth},
                              std::size_t{CTankahyouData::kMaxCalculationDepth + 1}}) {
      SCOPED_TRACE(std::string(nameOf(link)) + ", " + plat::intToStr(static_cast<std::int64_t>(depth)));
      box_->clear();
      Chain chain(link, depth);
      const std::string error = calculate(chain, kLargeStack);
      EXPECT_TRUE(box_->shown().empty()) << box_->shown().size() << " boxes";
      EXPECT_EQ(getCalcLevel(), 1u);
      EXPECT_EQ(CDataStack::getInstance()->depth(), 0u);
      if (depth <= CTankahyouData::kMaxCalculationDepth) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(chain.bottom.get()->getFieldText(fid::Total), "1");
        EXPECT_EQ(chain.top->getFieldText(fid::Total), "1");
      } else {
        EXPECT_EQ(error.rfind(kTooDeep, 0), 0u) << error;
        EXPECT_NE(error.find("L" + plat::intToStr(static_cast<std::int64_t>(depth) - 1)), std::string::npos)
            << error;
        EXPECT_FALSE(chain.bottom.get()->hasField(fid::Total));
      }
    }
  }
}

// A thread whose stack runs short before the bound: one error the same way,
// rather than the macro language's guard at every row of the deeper levels.
// A chain that fits the thread calculates.
TEST_F(DeepCalculation, AShortStackEndsTheCalculationOnce) {
  constexpr std::size_t kShortStack = 512 * 1024;
  for (Link link : {Link::Row, Link::Line}) {
    for (std::size_t depth : {std::size_t{3}, std::size_t{CTankahyouData::kMaxCalculationDepth - 1}}) {
      SCOPED_TRACE(std::string(nameOf(link)) + ", " + plat::intToStr(static_cast<std::int64_t>(depth)));
      box_->clear();
      Chain chain(link, depth);
      const std::string error = calculate(chain, kShortStack);
      if (depth == 3) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(chain.top->getFieldText(fid::Total), "1");
      } else {
        EXPECT_EQ(error.rfind(kTooDeep, 0), 0u) << error;
      }
      EXPECT_TRUE(box_->shown().empty()) << box_->shown().size() << " boxes";
      EXPECT_EQ(getCalcLevel(), 1u);
      EXPECT_EQ(CDataStack::getInstance()->depth(), 0u);
    }
  }
}

// A deep stack's trace shows its innermost entries after a count of the
// rest: its length does not follow the depth.
TEST_F(DeepCalculation, TraceOfADeepStackStaysShort) {
  const std::shared_ptr<CDataStack> stack = CDataStack::getInstance();
  std::vector<std::unique_ptr<CStdData>> items;
  for (int i = 1; i <= 5000; ++i) {
    items.push_back(std::make_unique<CStdData>());
    items.back()->setFieldText(fid::Meisyou, "m" + plat::intToStr(i));
    stack->push(items.back().get());
  }
  const std::string trace = stack->traceText();
  stack->clear();
  const std::size_t left = 5000 - CDataStack::kTraceEntries;
  EXPECT_LT(trace.size(), 16u * 1024);
  EXPECT_EQ(trace.rfind("\r\n（外側の" + plat::intToStr(static_cast<std::int64_t>(left)) + "件は省略）\r\n", 0), 0u);
  EXPECT_EQ(trace.find("m" + plat::intToStr(static_cast<std::int64_t>(left)) + "　"), std::string::npos);
  const std::string last = "\r\n" + CDataStack::traceLine("m5000", 5000);
  EXPECT_EQ(trace.substr(trace.size() - last.size()), last);
  EXPECT_NE(trace.find("\r\n" + CDataStack::traceLine("m" + plat::intToStr(static_cast<std::int64_t>(left + 1)),
                                                      left + 1)),
            std::string::npos);
}

}  // namespace
