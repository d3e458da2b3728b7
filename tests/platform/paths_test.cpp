#include "paths.h"

#include <gtest/gtest.h>

using namespace plat::path;

TEST(Paths, Components) {
  EXPECT_EQ(join("a", "b"), "a/b");
  EXPECT_EQ(join("a/", "/b"), "a/b");
  EXPECT_EQ(join("a", "Resources", "SQLLib"), "a/Resources/SQLLib");
  EXPECT_EQ(fileName("/x/表.SQL"), "表.SQL");
  EXPECT_EQ(extension("/x/表.SQL"), ".SQL");
  EXPECT_EQ(extension("/x/.hidden"), "");
  EXPECT_EQ(stem("/x/a.b.c"), "a.b");
  EXPECT_EQ(parent("/x/y/"), "/x");
  EXPECT_EQ(parent("/x"), "/");
  EXPECT_EQ(includeTrailingDelimiter("/x"), "/x/");
  EXPECT_EQ(excludeTrailingDelimiter("/x//"), "/x");
}

TEST(Paths, ConfiguredBackslashesAreDelimitersButTrailBytesAreNot) {
  EXPECT_EQ(fromConfigured("C:\\表\\ソ"), "C:/表/ソ");
}
