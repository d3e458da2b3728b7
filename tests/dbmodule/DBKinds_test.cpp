#include "Src/DBModuleV2/DBKinds.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace VantrelDBModuleV2;

TEST(DBKinds, Conversions) {
  const char* exts[] = {"", "NSD", "NZZ", "NST", "NSK", "NRP", "NJB", "NTN", "NSP"};
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(getDBKind(exts[k]), k);
    EXPECT_EQ(getDBExtension(k), exts[k]);
  }
  EXPECT_EQ(getDBKind("nsd"), 0);
  EXPECT_EQ(getDBKind(".NSD"), 0);
  EXPECT_EQ(getDBExtension(0), "");
  EXPECT_EQ(getDBExtension(9), "");
  EXPECT_TRUE(isPathCodedDB("/a/field.njb"));
  EXPECT_TRUE(isPathCodedDB("/a/x.NTN"));
  EXPECT_FALSE(isPathCodedDB("/a/x.NSD"));
  EXPECT_FALSE(isPathCodedDB("/a.NJB/x"));
}

TEST(DBFileAndCodeMap, DuplicateCodeFailsAndKeepsFirstPairing) {
  CDBFileAndCodeMap m;
  m.add("/k/a.NSD", "P1");
  try {
    m.add("/k/b.NSD", "P1");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "コードが重複しています。");
  }
  EXPECT_EQ(m.getFileOfCode("P1"), "/k/a.NSD");
  EXPECT_EQ(m.count(), 1);
}

TEST(DBFileAndCodeMap, SameFileUnderNewCodeIsRekeyed) {
  CDBFileAndCodeMap m;
  m.add("/k/a.NSD", "P1");
  m.add("/k/a.NSD", "P2");
  EXPECT_EQ(m.getFileOfCode("P1"), "");
  EXPECT_EQ(m.getFileOfCode("P2"), "/k/a.NSD");
  EXPECT_EQ(m.count(), 1);
  m.add("/k/b.NSD", "P1");  // the old code is free again
  EXPECT_EQ(m.getFileOfCode(""), "");
  m.remove("P2");
  m.remove("nope");
  EXPECT_EQ(m.count(), 1);
  m.clear();
  EXPECT_EQ(m.count(), 0);
}
