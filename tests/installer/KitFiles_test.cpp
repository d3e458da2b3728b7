// Tool settings, kit identity file, manifests and the kit catalogue.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "Tools/DBToolsCommonSource/CDBInformationFile.h"
#include "Tools/DBToolsCommonSource/CDBLists.h"
#include "Tools/DBToolsCommonSource/CDBManifestFile.h"
#include "Tools/DBToolsCommonSource/CVantrelInstallerConfig.h"
#include "dataitems/FieldIDs.h"
#include "foundation/ProjectConstants.h"
#include "foundation/Scrambler.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/stringlist.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_env.h"

using namespace DBTools;

namespace {

// ---- tool settings ----

TEST(ToolSettings, SearchPathsEndAtTheFirstEmptyKeyAndNumbersAreClamped) {
  // Search3 is empty, so the list stops after Search2 and leaves out Search4 and Search9. The
  // single-index getter still reaches the highest key.
  vt_test::TempDir dir;
  const std::string path = dir.file("Brellmark.ini");
  kitfixture::writeSettings(path,
                            {"DefaultVantrelV2Path=\\Vantrel2", "Search1=D:\\A", "Search2=E:\\B", "Search3=",
                             "Search4=F:\\C", "Search9=G:\\Z"},
                            {});
  auto s = CVantrelInstallerConfig::open(path);
  EXPECT_EQ(s->getDefaultSearchPath(), "\\Vantrel2");
  EXPECT_EQ(s->getSearchPaths(), (std::vector<std::string>{"D:\\A", "E:\\B"}));
  EXPECT_EQ(s->getSearchPath(0), "D:\\A");
  // Index 12 is past every key, yet it reads Search9's value. The single lookup clamps the index
  // to the top key instead of stopping at the empty Search3.
  EXPECT_EQ(s->getSearchPath(12), "G:\\Z");
  // Section numbers are clamped to 1..99 and written with two digits: 0 gives Option01, 7 gives
  // Option07, 100 gives Option99.
  EXPECT_EQ(CVantrelInstallerConfig::getOptionSection(0), "Option01");
  EXPECT_EQ(CVantrelInstallerConfig::getOptionSection(7), "Option07");
  EXPECT_EQ(CVantrelInstallerConfig::getOptionSection(100), "Option99");
}

TEST(ToolSettings, GroupKeysAreReadCaseInsensitivelyAndValuesUnchanged) {
  vt_test::TempDir dir;
  const std::string path = dir.file("Brellmark.ini");
  // The file is written raw, with a lower-case section name and keys, a comment line, and blanks
  // around the Caption value that must survive reading.
  vt_test::writeFile(path,
                     "; comment\r\n[option01]\r\nname=Forms\r\nCaption= 帳票 様式 \r\nResourceDir=Forms\r\n"
                     "NeedToRewriteName=Info,Name\r\nOptions=a, SearchUnderSubDir\r\n");
  auto s = CVantrelInstallerConfig::open(path);
  EXPECT_EQ(s->getOptionName(1), "Forms");
  EXPECT_EQ(s->getOptionCaption(1), " 帳票 様式 ");
  EXPECT_EQ(s->getOptionRewriteName(1), "Info,Name");
  // The section has no copy-sub-folder key, so its getter yields an empty string rather than
  // failing.
  EXPECT_EQ(s->getOptionCopySubDirName(1), "");
  EXPECT_EQ(s->getOptionOptions(1), "a, SearchUnderSubDir");
}

TEST(ToolSettings, MissingFileIsAFileErrorNamingThePath) {
  vt_test::TempDir dir;
  const std::string path = dir.file("Brellmark.ini");
  // Opening through getInstance on a path with no file throws EInOutError. Its message is the path
  // followed by a fixed phrase.
  try {
    CVantrelInstallerConfig::getInstance(path);
    FAIL() << "no error";
  } catch (const plat::EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), path + " が見つかりません");
  }
  // A failed open leaves no instance behind.
  EXPECT_EQ(CVantrelInstallerConfig::instance(), nullptr);
}

// ---- identity file ----

TEST(InformationFile, ReadsIdNameAndIdParts) {
  vt_test::TempDir dir;
  kitfixture::Kit kit(dir.path());
  // An 18-character id splits 2/6/2/8: AB, 123456, CD, 98765432.
  kit.writeInformation("AB123456CD98765432", "土木工事標準単価 2026年04月版");
  CDBInformationFile info(dir.path());
  ASSERT_TRUE(info.read());
  EXPECT_EQ(info.getKitID(), "AB123456CD98765432");
  EXPECT_EQ(info.getKitName(), "土木工事標準単価 2026年04月版");
  EXPECT_EQ(info.getIDPart1(), "AB");
  EXPECT_EQ(info.getIDPart2(), "123456");
  EXPECT_EQ(info.getIDPart3(), "CD");
  EXPECT_EQ(info.getIDPart4(), "98765432");
}

// The kit name goes into logs and lists: a line break in it is a blank.
TEST(InformationFile, KitNameIsReadAsOneLine) {
  vt_test::TempDir dir;
  kitfixture::Kit kit(dir.path());
  // CR, LF and tab each become one blank, so the CRLF pair turns into two blanks and the tab into
  // one.
  kit.writeInformation("AB123456CD98765432", "更新キット\r\n2026\t04");
  CDBInformationFile info(dir.path());
  ASSERT_TRUE(info.read());
  EXPECT_EQ(info.getKitName(), "更新キット  2026 04");
}

TEST(InformationFile, ShortTextTrailingZeroAndBadHeaders) {
  vt_test::TempDir dir;
  const std::string path = dir.file("Information.file");
  // No Information.file exists yet in the folder, so read returns false.
  CDBInformationFile missing(dir.path());
  EXPECT_FALSE(missing.read());

  // Short plain text: short id, no name, parts cut at its end; the zero
  // byte ends the text.
  vt_test::writeFile(path, std::string("\x00\x78\x01", 3) +
                               scrambleText("AB1234567", ProjectConstants::kKitInformationKey) +
                               std::string("\0garbage", 8));
  // The 9-character id fills parts 1 and 2 whole, leaves only "7" for part 3 and nothing for part
  // 4. The bytes after the zero are not read.
  CDBInformationFile shortText(dir.path());
  ASSERT_TRUE(shortText.read());
  EXPECT_EQ(shortText.getKitID(), "AB1234567");
  EXPECT_EQ(shortText.getKitName(), "");
  EXPECT_EQ(shortText.getIDPart2(), "123456");
  EXPECT_EQ(shortText.getIDPart3(), "7");
  EXPECT_EQ(shortText.getIDPart4(), "");

  // Header bytes other than those of the accepted case, or a header cut short with no text at all,
  // make read return false.
  vt_test::writeFile(path, std::string("\x00\x79\x00", 3) + scrambleText("X", ProjectConstants::kKitInformationKey));
  EXPECT_FALSE(CDBInformationFile(dir.path()).read());
  vt_test::writeFile(path, std::string("\x00\x78", 2));
  EXPECT_FALSE(CDBInformationFile(dir.path()).read());
}

// ---- manifests ----

TEST(Manifest, ElevenValuesFillTheFieldsAndATwelfthIsIgnored) {
  vt_test::TempDir dir;
  const std::string db = dir.file("X.NSD");
  std::vector<std::string> values = {"X.NSD", "2.00",  "2.0.0.0", "SD",       "2026/04/01", "",
                                     "P-1",   "7",     "名 前",   "情報", "InstallInfo=\"R8\"", "extra"};
  kitfixture::Kit::writeManifest(db, values);
  CDBManifestFile m;
  // manifestName both sets and returns the manifest path: the database path with "_tmft" appended.
  EXPECT_EQ(m.manifestName(db), db + "_tmft");
  ASSERT_TRUE(m.read());
  const CStdData& r = m.getRecord();
  EXPECT_EQ(r.getFieldText(fid::FileName), "X.NSD");
  // The third value lands in ExeVersion. The seventh, eighth, ninth and eleventh land in
  // ProductID, RowIndex, Name and SysData, and the twelfth, "extra", is dropped.
  EXPECT_EQ(r.getFieldText(fid::ExeVersion), "2.0.0.0");
  EXPECT_EQ(r.getFieldText(fid::ProductID), "P-1");
  EXPECT_EQ(r.getFieldText(fid::RowIndex), "7");
  EXPECT_EQ(r.getFieldText(fid::Name), "名 前");
  EXPECT_EQ(r.getFieldText(fid::SysData), "InstallInfo=\"R8\"");
}

TEST(Manifest, LinesAreJoinedWithoutTheirEndsAndFewerValuesLeaveFieldsAbsent) {
  vt_test::TempDir dir;
  const std::string db = dir.file("Y.NSK");
  // makeText builds the manifest text from only three values. It is then split at offsets 5 and 12
  // with mixed line ends, to show that read joins the lines with their ends removed.
  const std::string text = CDBManifestFile::makeText({"Y.NSK", "2.00", "2.0.0.0"});
  // Broken into lines of any length, with either line end.
  vt_test::writeFile(db + "_tmft", text.substr(0, 5) + "\r\n" + text.substr(5, 7) + "\n" + text.substr(12) + "\r\n");
  CDBManifestFile m;
  m.manifestName(db);
  ASSERT_TRUE(m.read());
  EXPECT_EQ(m.getRecord().getFieldText(fid::ExeVersion), "2.0.0.0");
  // Fields that got no value, Attribute among them, are absent rather than present and empty.
  EXPECT_FALSE(m.getRecord().hasField(fid::Attribute));

  CDBManifestFile none;
  // A path already ending in "_tmft" gives an empty manifest name, and read then fails.
  EXPECT_EQ(none.manifestName(db + "_tmft"), "");
  EXPECT_FALSE(none.read());
  CDBManifestFile absent;
  // Z.NSD has no manifest beside it, so read fails.
  absent.manifestName(dir.file("Z.NSD"));
  EXPECT_FALSE(absent.read());
}

// ---- catalogue ----

TEST(KitCatalogue, ListsByExtensionInScanOrderAndLeavesStrangersOut) {
  vt_test::TempDir dir;
  // Writes a database file and a manifest whose first value is the file name the manifest
  // declares, which may differ from the real one.
  auto manifest = [&](const std::string& file, const std::string& named) {
    vt_test::writeFile(dir.file(file), "db");
    kitfixture::Kit::writeManifest(dir.file(file), {named, "2.00", "2.0.0.0", "SD", "2026/04/01", "", "P-" + file});
  };
  manifest("X.NSD", "X.NSD");
  manifest("y.nsd", "y.nsd");
  manifest("R.NRP", "R.NRP");
  manifest("Renamed.NSD", "Old.NSD");  // renamed without its manifest
  manifest("chache.NCH", "chache.NCH");
  vt_test::writeFile(dir.file("Bare.NSD"), "no manifest");

  CDBLists lists;
  for (const char* f : {"X.NSD", "X.NSD_tmft", "y.nsd", "R.NRP", "Renamed.NSD", "chache.NCH", "Bare.NSD"})
    lists.examineFile(dir.file(f));
  // Of the seven paths only X.NSD, y.nsd and R.NRP are counted. The manifest file itself, the
  // renamed database, the NCH file and the bare database are all left out.
  EXPECT_EQ(lists.size(), 3u);

  // The filter matches extensions regardless of case: ".nsd" yields X.NSD then y.nsd, in the order
  // they were examined, and drops R.NRP.
  lists.setFilter(".nsd");
  std::vector<std::string> files;
  for (lists.first(); !lists.eof(); lists.next()) files.push_back(lists.currentFile());
  EXPECT_EQ(files, (std::vector<std::string>{dir.file("X.NSD"), dir.file("y.nsd")}));
  lists.first();
  // After first(), current() is X.NSD's record, carrying the ProductID its manifest gave.
  EXPECT_EQ(lists.current()->getFieldText(fid::ProductID), "P-X.NSD");

  // No entry has .NZZ, so first() lands on eof and currentFile returns an empty string.
  lists.setFilter(".NZZ");
  lists.first();
  EXPECT_TRUE(lists.eof());
  EXPECT_EQ(lists.currentFile(), "");

  // An empty filter walks all three entries.
  lists.setFilter("");
  int all = 0;
  for (lists.first(); !lists.eof(); lists.next()) ++all;
  EXPECT_EQ(all, 3);
  // After clear the walk is at eof and current() returns null.
  lists.clear();
  EXPECT_TRUE(lists.eof());
  EXPECT_EQ(lists.current(), nullptr);
}

// A kit database whose manifest is there but cannot be read (a folder, a
// pipe: never waited on) is listed with its problem, so that the install
// fails it instead of leaving it out.
TEST(KitCatalogue, UnreadableManifestIsListedWithItsProblem) {
  vt_test::TempDir dir;
  vt_test::writeFile(dir.file("Good.NSD"), "db");
  kitfixture::Kit::writeManifest(dir.file("Good.NSD"), {"Good.NSD", "2.00", "2.0.0.0", "SD", "2026/04/01", "", "P-1"});
  vt_test::writeFile(dir.file("Folder.NSD"), "db");
  std::filesystem::create_directories(plat::path::toOsPath(dir.file("Folder.NSD_tmft")));
  vt_test::writeFile(dir.file("Pipe.NSK"), "db");
  // Three kinds of trouble are laid out: a manifest that is a folder, one that is a FIFO, and a
  // .vtinst- work name, which has a readable manifest.
  ASSERT_EQ(::mkfifo(plat::path::toOsPath(dir.file("Pipe.NSK_tmft")).c_str(), 0600), 0);
  vt_test::writeFile(dir.file(".vtinst-1-2-Work.NSD"), "db");
  kitfixture::Kit::writeManifest(dir.file(".vtinst-1-2-Work.NSD"), {".vtinst-1-2-Work.NSD", "2.00"});

  CDBLists lists;
  for (const char* f : {"Good.NSD", "Folder.NSD", "Pipe.NSK", ".vtinst-1-2-Work.NSD"}) lists.examineFile(dir.file(f));
  // The .vtinst- work database is not listed. The two whose manifests cannot be read still are,
  // with Good.NSD, which makes three.
  ASSERT_EQ(lists.size(), 3u);
  std::vector<std::string> problems;
  for (lists.first(); !lists.eof(); lists.next()) {
    const std::string* p = lists.problemOf(lists.current());
    // problemOf returns null for a clean entry. Only the first line of a problem, up to its CRLF,
    // is compared.
    problems.push_back(plat::path::fileName(lists.currentFile()) + (p ? ": " + p->substr(0, p->find("\r\n")) : ""));
  }
  EXPECT_EQ(problems, (std::vector<std::string>{"Good.NSD",
                                                "Folder.NSD: インストール元のデータベースの情報ファイルを読み込めません。",
                                                "Pipe.NSK: インストール元のデータベースの情報ファイルを読み込めません。"}));
  lists.clear();
  EXPECT_EQ(lists.size(), 0u);
}

}  // namespace
