/*
 * Checks the list that maps old product IDs to new ones. rewriteLine changes only the text after a
 * line's first '=', and only when that text, with blanks trimmed, exactly matches an old ID.
 * Adding an ID a second time keeps its first mapping, and clear stops all rewriting.
 */
#include "Tools/DBToolsCommonSource/CChangedProductIDList.h"

#include <gtest/gtest.h>

using DBTools::CChangedProductIDList;

namespace {

struct Case {
  const char* line;
  const char* expected;
};

TEST(ChangedProductIDs, RewritesOnlyLinesWhoseValueIsAnOldID) {
  CChangedProductIDList list;
  list.add("ABC", "ABC-1");
  // Example: "ProductID = ABC \t" has the value " ABC \t", which trims to ABC, so the value is
  // replaced without its blanks. Matching is case-sensitive, so "abc" stays as it is.
  const Case cases[] = {
      {"ProductID=ABC", "ProductID=ABC-1"},
      {"ProductID = ABC \t", "ProductID =ABC-1"},
      {"ProductID=abc", "ProductID=abc"},
      {"ABC", "ABC"},
      {"ProductID=", "ProductID="},
      {"=ABC", "=ABC-1"},
      {"A=B=ABC", "A=B=ABC"},
      {"名前=ABC", "名前=ABC-1"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    // rewriteLine must return true exactly when the line changed.
    EXPECT_EQ(list.rewriteLine(line), std::string(c.line) != c.expected) << c.line;
    EXPECT_EQ(line, c.expected) << c.line;
  }
}

TEST(ChangedProductIDs, FirstChangeOfAnIDStaysAndClearStopsRewriting) {
  CChangedProductIDList list;
  std::string line = "ID=P";
  EXPECT_FALSE(list.rewriteLine(line));
  list.add("P", "P-1");
  // This second add is ignored.
  list.add("P", "P-2");
  ASSERT_TRUE(list.find("P"));
  EXPECT_EQ(list.currentNewID(), "P-1");
  EXPECT_TRUE(list.rewriteLine(line));
  EXPECT_EQ(line, "ID=P-1");
  list.clear();
  EXPECT_FALSE(list.find("P"));
  line = "ID=P";
  EXPECT_FALSE(list.rewriteLine(line));

  std::string key, value;
  CChangedProductIDList::splitLine("no equals", key, value);
  EXPECT_EQ(key + value, "");
  // The key keeps everything up to and including the first '='. The rest, including any later '=',
  // is the value.
  CChangedProductIDList::splitLine("k = v=w", key, value);
  EXPECT_EQ(key, "k =");
  EXPECT_EQ(value, " v=w");
}

TEST(ChangedProductIDs, OneListPerProcess) {
  EXPECT_EQ(CChangedProductIDList::getInstance(), CChangedProductIDList::getInstance());
}

}  // namespace
