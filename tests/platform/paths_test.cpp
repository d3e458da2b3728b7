#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/readonly.h"
#include "platform/stringlist.h"
#include "tests/support/test_env.h"

using namespace plat::path;

TEST(Paths, Components) {
  EXPECT_EQ(join("a", "b"), "a/b");
  // Delimiters on both sides of the seam collapse into one.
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
  // Only the two separating backslashes become '/'.
  EXPECT_EQ(fromConfigured("C:\\表\\ソ"), "C:/表/ソ");
}

TEST(Paths, EdgesOfTheTextRules) {
  EXPECT_EQ(join("", "b"), "b");
  EXPECT_EQ(join("a", ""), "a");
  EXPECT_EQ(join("表", "ソ"), "表/ソ");  // a trail byte 0x5C is no delimiter
  EXPECT_EQ(excludeTrailingDelimiter("/"), "/");
  // An empty path becomes the root, not an empty string.
  EXPECT_EQ(includeTrailingDelimiter(""), "/");
  EXPECT_EQ(parent("a"), "");
  EXPECT_EQ(parent("/"), "/");
  EXPECT_EQ(extension("dir.x/name"), "");
  EXPECT_EQ(stem("dir.x/name"), "name");
  // The dot in a folder name is no extension, so changeExtension appends instead of replacing.
  EXPECT_EQ(changeExtension("a.b/c", ".x"), "a.b/c.x");
  EXPECT_EQ(changeExtension("a/b.txt", ".log"), "a/b.log");
  EXPECT_EQ(fromConfigured("表\\"), "表/");
  EXPECT_TRUE(isAbsolute("/a"));
  EXPECT_FALSE(isAbsolute("a/b"));
}

TEST(Paths, OsBoundaryAndFolders) {
  vt_test::TempDir dir;
  const std::string deep = dir.file("表/ソ/x");
  EXPECT_EQ(fromOsPath(toOsPath(deep)), deep);
  // Neither folder exists yet, so expand has to resolve '..' and '.' from the text alone.
  EXPECT_EQ(expand(dir.file("表/../ソ/./x")), dir.file("ソ/x"));
  EXPECT_TRUE(isAbsolute(expand("rel")));

  EXPECT_TRUE(forceDirectories(deep));
  EXPECT_TRUE(directoryExists(deep));
  EXPECT_FALSE(fileExists(deep));
  vt_test::writeFile(deep + "/f", "x");
  EXPECT_TRUE(fileExists(deep + "/f"));
  EXPECT_FALSE(directoryExists(deep + "/f"));
  EXPECT_FALSE(forceDirectories(deep + "/f/sub"));  // a file stands in the way

  const std::string noUnicode = dir.file(std::string("\x85\x40"));
  EXPECT_THROW(toOsPath(noUnicode), plat::EConvertError);
  EXPECT_FALSE(fileExists(noUnicode));
  EXPECT_FALSE(directoryExists(noUnicode));
  EXPECT_FALSE(forceDirectories(noUnicode));
}

// The read-only stand-in covers the folder and what lies below it, not a
// sibling whose name merely begins the same; forceDirectories reports the
// system's reason.
TEST(Paths, ReadOnlyFolderCoversItsTreeOnly) {
  vt_test::TempDir dir;
  const std::string ro = dir.file("ro");
  ASSERT_TRUE(forceDirectories(ro));
  plat::setReadOnlyFolderForTest(ro);
  struct Undo {
    ~Undo() { plat::setReadOnlyFolderForTest(""); }
  } undo;
  const struct {
    std::string path;
    int refused;
  } cases[] = {{ro, EROFS}, {ro + "/", EROFS}, {ro + "/a/b", EROFS}, {dir.file("ro2"), 0}, {dir.file("r"), 0},
               {dir.file("x/../ro/c"), EROFS}};
  for (const auto& c : cases) EXPECT_EQ(plat::refusedChange(toOsPath(c.path)), c.refused) << c.path;
  int err = 0;
  EXPECT_TRUE(forceDirectories(ro, err));  // already there: nothing to change
  EXPECT_FALSE(forceDirectories(ro + "/new", err));
  EXPECT_EQ(err, EROFS);
  EXPECT_TRUE(forceDirectories(dir.file("ro2/new"), err));
  EXPECT_THROW(plat::saveTextToFile(ro + "/f.txt", "x"), plat::EInOutError);
  try {
    plat::saveTextToFile(ro + "/f.txt", "x");
  } catch (const plat::EInOutError& e) {
    // The error text must carry the system's own message for EROFS.
    EXPECT_NE(std::string(e.what()).find(plat::systemErrorText(EROFS)), std::string::npos) << e.what();
  }
}
