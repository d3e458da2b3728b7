/*
 * Tests the SQL library. CSQLLibraryMap reads one file, a header (Version, plus DBVersion for
 * 0.99) followed by BEGINSQL ... ENDSQL blocks, into statements looked up by name in any letter
 * case. CSQLLibrary is one shared instance that reads every .SQL file under a folder tree into one
 * map per DBVersion. Each statement is stored as a CR LF followed by its kept lines, each ending
 * in CR LF. Failures are CException subclasses whose message, location and title the tests check;
 * the shared library shows a bad file's exception in a message box and goes on with the other
 * files.
 */
#include "Src/DBModuleV2/CSQLLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/CException.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

namespace {

// A 0.98 header has no DBVersion line, and its statements go to version 2.00.
const std::string kHead098 = "Version 0.98\r\n";

std::string head099(const std::string& dbVersion) {
  return "Version 0.99\r\nDBVersion " + dbVersion + "\r\n";
}

// Loads one file into a fresh map and returns the exception it raised.
template <class E>
E loadFailure(const std::string& path) {
  CSQLLibraryMap map;
  try {
    map.load(path);
  } catch (const E& e) {
    return e;
  } catch (const CException& e) {
    ADD_FAILURE() << "other exception: " << e.getMessage();
    throw;
  }
  ADD_FAILURE() << "no exception";
  throw std::runtime_error("no exception");
}

class SQLLibraryTest : public ::testing::Test {
 protected:
  // The shared library is reset on both sides of every test, so each getInstance reads its folder
  // afresh.
  void SetUp() override { CSQLLibrary::resetInstanceForTest(); }
  void TearDown() override { CSQLLibrary::resetInstanceForTest(); }

  // Creates any missing parent folders, so nested library trees can be laid out by relative path.
  std::string write(const std::string& relPath, const std::string& bytes) {
    const std::string path = dir_.file(relPath);
    plat::path::forceDirectories(plat::path::parent(path));
    vt_test::writeFile(path, bytes);
    return path;
  }

  vt_test::TempDir dir_;
  plat::ScopedRecordingMessageBox box_;
};

TEST_F(SQLLibraryTest, StoredTextKeepsLinesWholeWithCrLf) {
  const std::string path = write(
      "a.SQL", kHead098 +
                   "// file comment\n"
                   "\n"
                   "beginsql selectThing  // name in lower case\n"
                   "  SELECT *\tFROM Thing   // kept\r\n"
                   "\n"
                   "// comment line: blank\n"
                   "\tWHERE A = :A\n"
                   "EndSql trailing tokens ignored\n"
                   "BEGINSQL Other\n"
                   "X\r\r\n"
                   "ENDSQL\n");
  CSQLLibraryMap map;
  map.load(path);
  EXPECT_EQ(map.getDBVersion(), "2.00");
  EXPECT_EQ(map.count(), 2u);
  // The BEGINSQL line's own // comment is cut but a statement line's is kept, tabs become blanks,
  // and blank and comment-only lines inside the block are dropped.
  EXPECT_EQ(map.getSQL("SELECTTHING"),
            "\r\n  SELECT * FROM Thing   // kept\r\n WHERE A = :A\r\n");
  EXPECT_EQ(map.getSQL("selectthing"), map.getSQL("SelectThing"));
  // CR CR LF ends one line and the extra CR is stripped, leaving just X.
  EXPECT_EQ(map.getSQL("other"), "\r\nX\r\n");
  // Twelve lines counting the header, which shows that CR CR LF counts as a single line end.
  EXPECT_EQ(map.getLineNumber(), 12);
}

TEST_F(SQLLibraryTest, NulEndsALineAndTextAfterTheLastLineEndIsNotRead) {
  // NUL works as a line end.
  static const char kNul[] = "Version 0.98\0BEGINSQL A\0a\0ENDSQL\0";
  // sizeof counts the literal's closing NUL, so minus one keeps exactly the four NUL line ends.
  const std::string nul = write("nul.SQL", std::string(kNul, sizeof kNul - 1));
  CSQLLibraryMap map;
  map.load(nul);
  EXPECT_EQ(map.getSQL("A"), "\r\na\r\n");

  // The closing ENDSQL without line end is lost: its block with it.
  const std::string twoBlocks =
      write("two.SQL", kHead098 + "BEGINSQL A\nx\nENDSQL\nBEGINSQL B\ny\nENDSQL");
  CSQLLibraryMap m2;
  m2.load(twoBlocks);
  EXPECT_TRUE(m2.hasSQL("A"));
  EXPECT_FALSE(m2.hasSQL("B"));

  // The only block lost: no statement at all.
  const std::string only = write("only.SQL", kHead098 + "BEGINSQL A\nx\nENDSQL");
  // With the only block lost, load finds no statement and fails as an empty file, not as a format
  // error.
  const auto e = loadFailure<OtherFileException>(only);
  EXPECT_EQ(e.getMessage(), "ファイル\r\n[ " + only + " ]\r\nには、データが1件も定義されていません。");
  EXPECT_EQ(e.getLocation(), "CSQLLibraryMap::load");

  // An unclosed block at the end is dropped without a format error.
  const std::string open = write("open.SQL", kHead098 + "BEGINSQL A\nx\nENDSQL\nBEGINSQL B\ny\n");
  CSQLLibraryMap m3;
  m3.load(open);
  EXPECT_EQ(m3.count(), 1u);
}

TEST_F(SQLLibraryTest, HeaderSkipsOtherLinesAndTakesDBVersionUnchanged) {
  const std::string path = write("h.SQL",
                                 "header line with many tokens\n"
                                 "single\n"
                                 "\n"
                                 "VERSION 0.99 // tag in any case\n"
                                 "free text of four tokens\n"
                                 "dbversion 2.01a\n"
                                 "BEGINSQL A\nx\nENDSQL\n");
  CSQLLibraryMap map;
  map.load(path);
  // In the header, lines without exactly two tokens are skipped, tags match in any letter case, a
  // // comment after a tag is ignored, and the DBVersion value is kept as written.
  EXPECT_EQ(map.getDBVersion(), "2.01a");
  EXPECT_TRUE(map.hasSQL("a"));

  // A header that never completes leaves an empty body: nothing defined.
  const std::string noHeader = write("n.SQL", "just some words here\n");
  loadFailure<OtherFileException>(noHeader);
}

TEST_F(SQLLibraryTest, HeaderErrors) {
  struct Case {
    const char* text;
    const char* messageTail;
  };
  // The Version value is compared as text: 0.990 is refused even though it equals 0.99 as a
  // number.
  const Case cases[] = {
      {"Versions 0.98\n", "\r\nには Version タグがありません。"},
      // Two blanks make three tokens: skipped; the next two-token line is no Version tag.
      {"Version  0.98\nDBVersion 2.01\n", "\r\nには Version タグがありません。"},
      {"Version 0.97\n",
       "\r\nはバージョン番号が違います。\n\nアプリケーション側のバージョン< 0.99 >"},
      {"Version 0.990\n",
       "\r\nはバージョン番号が違います。\n\nアプリケーション側のバージョン< 0.99 >"},
      {"Version 0.99\nVersion 2.01\n", "\r\nには DBVersion タグがありません。"},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string path = write("e" + std::to_string(i++) + ".SQL",
                                   std::string(c.text) + "BEGINSQL A\nx\nENDSQL\n");
    const auto e = loadFailure<OtherFileException>(path);
    EXPECT_EQ(e.getMessage(), path + c.messageTail) << c.text;
    EXPECT_EQ(e.getLocation(), "CSQLLibraryMap::loadHeader");
    EXPECT_EQ(e.getTitle(), "例外：ファイル操作中に問題が発生しました");
  }
}

TEST_F(SQLLibraryTest, BodyFormatErrorsNameLineNumberAndLine) {
  struct Case {
    std::string body;
    int line;
    std::string shown;
  };
  const Case cases[] = {
      // A line of blanks is not blank.
      {"BEGINSQL A\nx\nENDSQL\n \t \nBEGINSQL B\ny\nENDSQL\n", 5, " \t "},
      {"BEGINSQL A\nBEGINSQL B\n", 3, "BEGINSQL B"},
      {"ENDSQL\n", 2, "ENDSQL"},
      {"BEGINSQL A\nx\nENDSQL\nSELECT 1 // stray\r\n", 5, "SELECT 1 // stray"},
      {"  // indented comment\n", 2, "  // indented comment"},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string path = write("f" + std::to_string(i++) + ".SQL", kHead098 + c.body);
    const auto e = loadFailure<IllegalFileFormatException>(path);
    EXPECT_EQ(e.getMessage(), path + "\r\nにて、データの書式に問題があります。\n<行番号>" +
                                  std::to_string(c.line) + "\r\n<書　式>" + c.shown)
        << c.body;
    EXPECT_EQ(e.getLocation(), "CSQLLibraryMap::loadBody");
  }
}

TEST_F(SQLLibraryTest, MissingFileAndLookupErrors) {
  const std::string missing = dir_.file("none.SQL");
  const auto e = loadFailure<FileNotFoundException>(missing);
  EXPECT_EQ(e.getMessage(), "ファイル\r\n[ " + missing + " ]\r\nが見つかりません。");
  EXPECT_EQ(e.getLocation(), "CSQLLibraryMap::load");

  // The version given to the constructor is the one the lookup failure names.
  CSQLLibraryMap map("2.01");
  try {
    map.getSQL("Nothing");
    FAIL();
  } catch (const SQLSequenceNotFoundException& x) {
    EXPECT_EQ(x.getMessage(),
              "DBVersion：2.01\r\nには、指定されたシーケンス名[ Nothing ]に該当するSQLは見つかりませんでした。");
    EXPECT_EQ(x.getLocation(), "CSQLLibraryMap::getSQL");
  }
}

TEST_F(SQLLibraryTest, FirstStatementOfANameWinsInFileAndMerge) {
  const std::string path =
      write("d.SQL", kHead098 + "BEGINSQL A\nfirst\nENDSQL\nBEGINSQL a\nsecond\nENDSQL\n");
  CSQLLibraryMap map;
  map.load(path);
  // Names compare in any letter case, so the later block named a duplicates A and is dropped.
  EXPECT_EQ(map.getSQL("A"), "\r\nfirst\r\n");

  const std::string other =
      write("o.SQL", kHead098 + "BEGINSQL A\nother\nENDSQL\nBEGINSQL B\nb\nENDSQL\n");
  CSQLLibraryMap more;
  more.load(other);
  // merge adds only the names the target lacks, so A keeps its first text while B is added.
  map.merge(more);
  EXPECT_EQ(map.getSQL("A"), "\r\nfirst\r\n");
  EXPECT_EQ(map.getSQL("B"), "\r\nb\r\n");
}

TEST_F(SQLLibraryTest, FolderTreeFilesVersionsAndExtensions) {
  write("v201.SQL", head099("2.01") + "BEGINSQL Only201\nx\nENDSQL\n");
  write("plain.sql", kHead098 + "BEGINSQL Plain\np\nENDSQL\n");  // lower-case extension
  write("sub/deeper/Deep.Sql", kHead098 + "BEGINSQL Deep\nd\nENDSQL\n");
  write("sub/v201b.SQL", head099("2.01") + "BEGINSQL Deep201\nd\nENDSQL\n");
  write("skip.SQL.bak", kHead098 + "BEGINSQL Bak\nb\nENDSQL\n");
  write("skip.txt", kHead098 + "BEGINSQL Txt\nt\nENDSQL\n");

  // The tree is read recursively with the extension matched in any letter case, and .bak and .txt
  // files are passed over.
  auto lib = CSQLLibrary::getInstance(dir_.path());
  EXPECT_TRUE(box_->shown().empty());
  // An empty version means 2.00.
  EXPECT_EQ(lib->getSQL("plain", ""), "\r\np\r\n");
  EXPECT_EQ(lib->getSQL("DEEP", "2.00"), "\r\nd\r\n");
  EXPECT_EQ(lib->getSQL("Only201", "2.01"), "\r\nx\r\n");
  EXPECT_EQ(lib->getSQL("Deep201", "2.01"), "\r\nd\r\n");
  ASSERT_NE(lib->getMap("2.00"), nullptr);
  // The 0.98 files land in 2.00 whatever was read before them.
  EXPECT_EQ(lib->getMap("2.00")->count(), 2u);
  EXPECT_EQ(lib->versions().size(), 2u);
  // There is no fall-back between versions: a name defined only for 2.01 is missing from the
  // default map.
  EXPECT_THROW(lib->getSQL("Only201", ""), SQLSequenceNotFoundException);
  EXPECT_THROW(lib->getSQL("Bak", ""), SQLSequenceNotFoundException);
  EXPECT_THROW(lib->getSQL("Txt", ""), SQLSequenceNotFoundException);

  // Same library whatever folder later calls name.
  EXPECT_EQ(CSQLLibrary::getInstance("/elsewhere"), lib);
  EXPECT_EQ(lib->getFolder(), dir_.path());
}

TEST_F(SQLLibraryTest, SameNameInTwoFilesFirstListedWins) {
  write("one.SQL", kHead098 + "BEGINSQL Same\none\nENDSQL\n");
  write("two.SQL", kHead098 + "BEGINSQL Same\ntwo\nENDSQL\n");
  std::string first;
  // Each statement's text is its file's stem, so the winner shows which file the walk met first;
  // the walk is taken to follow directory_iterator order.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    first = entry.path().stem().string();
    break;
  }
  auto lib = CSQLLibrary::getInstance(dir_.path());
  EXPECT_EQ(lib->getSQL("same", "2.00"), "\r\n" + first + "\r\n");
}

TEST_F(SQLLibraryTest, BadFileIsShownAndSkippedOthersLoad) {
  write("bad.SQL", kHead098 + "BEGINSQL Bad\nb\nENDSQL\nstray\n");
  write("good.SQL", kHead098 + "BEGINSQL Good\ng\nENDSQL\n");
  auto lib = CSQLLibrary::getInstance(dir_.path());
  ASSERT_EQ(box_->shown().size(), 1u);
  const plat::MessageRequest& shown = box_->shown()[0];
  EXPECT_EQ(shown.caption, "例外：ファイルの書式に問題があります");
  // The box text joins the exception's message and location under fixed headings, with the
  // format-error title as caption.
  EXPECT_EQ(shown.text, "< メッセージ >\n" + dir_.file("bad.SQL") +
                            "\r\nにて、データの書式に問題があります。\n<行番号>5\r\n<書　式>stray" +
                            "\n\n< 場所 >\nCSQLLibraryMap::loadBody");
  EXPECT_EQ(shown.icon, plat::MsgIcon::Warning);
  EXPECT_EQ(lib->getSQL("good", ""), "\r\ng\r\n");
  // The statements read before the error are not merged.
  EXPECT_THROW(lib->getSQL("bad", ""), SQLSequenceNotFoundException);
}

TEST_F(SQLLibraryTest, FileNameWithoutCp932FormIsReportedNotFatal) {
  // "é" has no CP932 form: the file cannot be named inside the program.
  vt_test::writeFile(dir_.file("good.SQL"), kHead098 + "BEGINSQL Good\ng\nENDSQL\n");
  {
    // fopen takes the raw UTF-8 bytes, so the file exists on disk even though its name has no
    // CP932 form.
    std::FILE* f = std::fopen((dir_.path() + "/caf\xC3\xA9.SQL").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  auto lib = CSQLLibrary::getInstance(dir_.path());
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_EQ(box_->shown()[0].caption, "例外：指定されたファイルが見つかりません");
  // The character without a CP932 form shows as ? in the reported name, and the error names a file
  // not found instead of stopping the load.
  EXPECT_NE(box_->shown()[0].text.find(dir_.file("caf?.SQL")), std::string::npos);
  EXPECT_EQ(lib->getSQL("Good", ""), "\r\ng\r\n");
}

TEST_F(SQLLibraryTest, MissingFolderLoadsNothingAndEveryLookupFails) {
  // A missing folder is not reported; every lookup then fails, and the message names an empty
  // version as 2.00.
  auto lib = CSQLLibrary::getInstance(dir_.file("absent"));
  EXPECT_TRUE(box_->shown().empty());
  EXPECT_TRUE(lib->versions().empty());
  try {
    lib->getSQL("SelectSysInformation", "");
    FAIL();
  } catch (const SQLSequenceNotFoundException& e) {
    EXPECT_EQ(e.getMessage(),
              "指定されたDBバージョン [2.00] に対応するSQLシーケンスライブラリ\r\n"
              "SelectSysInformation\r\nがありません。");
    EXPECT_EQ(e.getLocation(), "CSQLLibrary::getSQL");
    EXPECT_EQ(e.getTitle(), "例外：指定されたSQLシーケンスデータがありません");
  }
}

TEST_F(SQLLibraryTest, VersionWithoutItsOwnFilesFailsEvenWhenDefaultHasTheName) {
  write("a.SQL", kHead098 + "BEGINSQL A\nx\nENDSQL\n");
  auto lib = CSQLLibrary::getInstance(dir_.path());
  EXPECT_EQ(lib->getSQL("A", ""), lib->getSQL("A", "2.00"));
  try {
    // 2.01 has no files of its own, so the lookup fails at the library level and does not fall
    // back to 2.00.
    lib->getSQL("A", "2.01");
    FAIL();
  } catch (const SQLSequenceNotFoundException& e) {
    EXPECT_EQ(e.getLocation(), "CSQLLibrary::getSQL");
  }
}

TEST_F(SQLLibraryTest, DoubleByteTextSurvives) {
  // "表" and "ソ" end in 0x5C; "／" is no "/" .
  const std::string path = write(
      "j.SQL", kHead098 + "BEGINSQL 表ソ\nSELECT '表ソ／／' FROM T // 注釈\nENDSQL // 終わり\n");
  CSQLLibraryMap map;
  map.load(path);
  // The // inside the statement stays as text while the one after ENDSQL is ignored; the
  // double-byte characters pass through unchanged in both the name and the text.
  EXPECT_EQ(map.getSQL("表ソ"), "\r\nSELECT '表ソ／／' FROM T // 注釈\r\n");
}

}  // namespace
