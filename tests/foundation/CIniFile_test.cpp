#include "foundation/CIniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

namespace {

CIniFile parse(const std::string& text) {
  CIniFile f;
  f.loadFromText(text);
  return f;
}

}  // namespace

TEST(CIniFile, ReadingRules) {
  CIniFile f = parse(
      "orphan=dropped\r\n"
      "[Database]\r\n"
      "UserName=SYSDBA\r\n"
      "; comment=no\r\n"
      "\r\n"
      " Pad = both \r\n"
      "Expr=a=b=c\r\n"
      "NoEquals\r\n"
      "Empty=\r\n"
      "Dup=first\r\n"
      "Dup=second\r\n"
      "[Other]\r\n"
      "SchemaPath=C:\\Vantrel\\Resources\\Schema\r\n");
  struct Case { const char* section; const char* key; const char* value; } cases[] = {
      {"Database", "UserName", "SYSDBA"},
      {"database", "USERNAME", "SYSDBA"},        // names ignore case
      {"Database", " Pad ", " both "},           // nothing trimmed
      {"Database", "Pad", ""},
      {"Database", "Expr", "a=b=c"},             // split at the first "="
      {"Database", "Empty", ""},
      {"Database", "Dup", "first"},
      {"Database", "; comment", ""},
      {"Database", "orphan", ""},
      {"Other", "SchemaPath", "C:\\Vantrel\\Resources\\Schema"},
      {"Missing", "UserName", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(f.readString(c.section, c.key), c.value) << c.section << "/" << c.key;
  EXPECT_TRUE(f.valueExists("Database", "Empty"));
  EXPECT_FALSE(f.valueExists("Database", "NoEquals"));
  EXPECT_EQ(f.sectionNames(), (std::vector<std::string>{"Database", "Other"}));
  EXPECT_EQ(f.sectionKeys("DATABASE"),
            (std::vector<std::string>{"UserName", " Pad ", "Expr", "Empty", "Dup", "Dup"}));
}

TEST(CIniFile, LineEndsAndSectionLines) {
  CIniFile f = parse("[A]\nx=1\r[B]\r\ny=2\n[a]\nz=3\n[]\ne=4\n[Cゾ\nw=5");
  EXPECT_EQ(f.readString("A", "x"), "1");
  EXPECT_EQ(f.readString("B", "y"), "2");
  EXPECT_EQ(f.readString("A", "z"), "3");  // a section named again continues the first
  EXPECT_EQ(f.readString("", "e"), "4");
  // "ゾ" ends in the byte of "]": the line is no section line but a line of
  // the section before it.
  EXPECT_FALSE(f.sectionExists("Cゾ"));
  EXPECT_FALSE(f.sectionExists("C"));
  EXPECT_EQ(f.readString("", "w"), "5");
  EXPECT_EQ(f.sectionNames(), (std::vector<std::string>{"A", "B", ""}));
}

TEST(CIniFile, CaseFoldingNeverTouchesDoubleByteCharacters) {
  // "ア" is 83 41 and "ヂ" is 83 61: they differ only by the ASCII case of
  // the trail byte.
  CIniFile f = parse("[セクションア]\r\nキーア=1\r\n");
  EXPECT_EQ(f.readString("セクションア", "キーア"), "1");
  EXPECT_EQ(f.readString("セクションア", "キーヂ"), "");
  EXPECT_EQ(f.readString("セクションヂ", "キーア"), "");
}

TEST(CIniFile, WritingReplacesInPlaceOrAppendsAndSavesWithCrLf) {
  CIniFile f = parse("; top comment\n[Database]\nUserName=old\nServer=localhost\n[Color]\nBackColor=000000\n");
  f.writeString("DATABASE", "username", "new");
  f.writeString("Database", "DBPath", "/opt/vantrel");
  f.writeString("Font", "DefaultFontName", "ＭＳ ゴシック");
  f.writeString("Color", "Empty", "");
  EXPECT_EQ(f.toText(),
            "[Database]\r\nusername=new\r\nServer=localhost\r\nDBPath=/opt/vantrel\r\n\r\n"
            "[Color]\r\nBackColor=000000\r\nEmpty=\r\n\r\n"
            "[Font]\r\nDefaultFontName=ＭＳ ゴシック\r\n\r\n");
  EXPECT_EQ(CIniFile().toText(), "");
}

TEST(CIniFile, FileRoundTripMissingFileAndUnreadablePath) {
  vt_test::TempDir dir;
  CIniFile f(dir.file("SEKISAN.CFG"));
  f.load();  // missing: empty, no failure
  EXPECT_TRUE(f.sectionNames().empty());
  EXPECT_FALSE(plat::path::fileExists(f.path()));

  f.writeString("Other", "TyouseihiName", "調整費");
  f.writeString("Other", "Blank", "   ");
  f.save();
  EXPECT_EQ(vt_test::readFile(f.path()), "[Other]\r\nTyouseihiName=調整費\r\nBlank=   \r\n\r\n");

  CIniFile again(f.path());
  again.load();
  EXPECT_EQ(again.readString("other", "tyouseihiname"), "調整費");
  EXPECT_EQ(again.readString("Other", "Blank"), "   ");

  CIniFile folder(dir.path());  // a folder, not a file
  EXPECT_THROW(folder.load(), plat::EInOutError);
  CIniFile nowhere(dir.file("no/such/folder/x.ini"));
  nowhere.writeString("a", "b", "c");
  EXPECT_THROW(nowhere.save(), plat::EInOutError);
}

// A save that cannot be written whole (here a full disk) leaves the file as
// it was and no temporary beside it.
// A full disk takes no temporary: a text that fits in the old one's room
// is written over it; a longer one fails and leaves the old file whole.
TEST(CIniFile, SaveOnAFullDiskWritesOverOrKeepsTheOldFile) {
  const struct {
    const char* value;
    bool fits;
  } cases[] = {{"new", true}, {"ne", true}, {"a longer value", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    vt_test::TempDir dir;
    CIniFile f(dir.file("Brellmark.ini"));
    f.writeString("Search", "Folder", "old");
    f.save();
    const std::string before = vt_test::readFile(f.path());

    f.writeString("Search", "Folder", c.value);
    {
      vt_test::ScopedFullDisk full(dir.path());
      if (c.fits) {
        EXPECT_NO_THROW(f.save());
      } else {
        EXPECT_THROW(f.save(), plat::EInOutError);
      }
    }
    CIniFile read(f.path());
    read.load();
    EXPECT_EQ(read.readString("Search", "Folder"), c.fits ? c.value : "old");
    if (!c.fits) {
      EXPECT_EQ(vt_test::readFile(f.path()), before);
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);
  }
}
