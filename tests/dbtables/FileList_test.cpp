// The database file list of a kind folder: listing, reading new files,
// renumbering, the cache, the sandbox and the files it must leave alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <map>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "Src/DBModuleV2/CDBFileList.h"
#include "Src/DBModuleV2/CDBSandBox.h"
#include "Src/DBModuleV2/CFileListV2.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "dbtables/ScanReaders.h"
#include "foundation/CException.h"
#include "foundation/CSysConfig.h"
#include "foundation/CSysLogger.h"
#include "foundation/IBErrors.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/stringlist.h"
#include "tests/dbtables/tables_fixture.h"
#include "tests/support/test_env.h"

using namespace VantrelDBModuleV2;
using namespace tables_test;

namespace {

// Takes the calling thread's effective capabilities away for its life, so
// that permission bits hold for root too; other threads keep theirs.
class WithoutPrivileges {
 public:
  // Reads this thread's capability sets (pid 0 in the header), keeps them, and sets them again
  // with every effective bit cleared. The permitted set is unchanged, so the destructor can raise
  // the effective set back. Version 3 uses two data blocks, hence the arrays of two.
  WithoutPrivileges() {
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct none[2] = {saved_[0], saved_[1]};
    none[0].effective = none[1].effective = 0;
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    syscall(SYS_capset, &header_, none);
  }
  // Sets the version again and restores the saved sets, giving the thread back its effective
  // capabilities.
  ~WithoutPrivileges() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    syscall(SYS_capset, &header_, saved_);
  }
  WithoutPrivileges(const WithoutPrivileges&) = delete;
  WithoutPrivileges& operator=(const WithoutPrivileges&) = delete;

 private:
  // Pid 0 in the header names the calling thread.
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
};

// An installation's database root (root/Database) and sandbox
// (root/SandBox) in the open configuration.
class KindFolder : public ::testing::Test {
 protected:
  // The configuration is released first so that the next getInstance binds to this test's folder;
  // the database root and the sandbox both lie inside the temporary folder.
  void SetUp() override {
    CSysLogger::resetForTest();
    CSysConfig::releaseInstance();
    auto config = CSysConfig::getInstance(dir_.path(), true);
    config->overrideValue("Database", "DBPath", dir_.path());
    config->overrideValue("Database", "SandBoxPath", dir_.file("SandBox"));
  }
  void TearDown() override { CSysConfig::releaseInstance(); }

  // Each kind has a folder under Database named after the kind.
  std::string kindFolder(const Kind& kind) const { return dir_.file(std::string("Database/") + kind.name); }

  // A list of the kind folder on a connecter of its own, as a manager holds it.
  std::unique_ptr<CDBFileList> makeList(const Kind& kind) const {
    // Every list gets its own connecter, the shipped statement library and the scan readers, then
    // its kind code and folder.
    auto l = std::make_unique<CDBFileList>();
    l->setConnecter(CDBConnecter::create());
    l->setSQLLibrary(shippedLibrary());
    l->setReaders(scanReaders());
    l->setKind(kind.code);
    l->setFolder(kindFolder(kind));
    return l;
  }
  // Replaces the held list and destroys the one before it, so a reference from an earlier call
  // must not be used afterwards.
  CDBFileList& list(const Kind& kind) {
    list_ = makeList(kind);
    return *list_;
  }

  // Walks the list's cursor from the first record, so it ends past the last one.
  std::vector<std::string> column(CDBFileList& l, int id) {
    std::vector<std::string> v;
    for (l.first(); !l.isEnd(); l.next()) v.push_back(l.getCurrent()->getFieldText(id));
    return v;
  }

  vt_test::TempDir dir_;
  std::unique_ptr<CDBFileList> list_;
  plat::ScopedRecordingMessageBox box_;
};

TEST_F(KindFolder, EveryKindScansIntoTheSortedCatalogueWithRenumbering) {
  std::vector<Kind> kinds = kitKinds();
  kinds.push_back(fieldDBKind());
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // The logger is reset for each kind, so each kind's renumbering line is checked on its own.
    CSysLogger::resetForTest();
    const std::string folder = kindFolder(kind);
    // a and b share row 3 and c has 1. Sorted by row the order is c, a, b, and b, the later of the
    // tied pair, moves to 4, one past the largest row.
    makeKindDatabase(folder, kind, "b", "P-b", "3");
    makeKindDatabase(folder, kind, "a", "P-a", "3");
    const std::string c = makeKindDatabase(folder, kind, "c", "P-c", "1");
    CDBFileList& l = list(kind);
    l.scan();
    // All three files are opened here; none is taken from a cache.
    EXPECT_EQ(l.getOpenedCount(), 3);
    EXPECT_EQ(column(l, fid::Name), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(column(l, fid::RowIndex), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(CSysLogger::getInstance()->lines(),
              std::vector<std::string>{"行番号重複のため[ b ]は 4 行目に移動しました。"});
    ASSERT_NE(l.find(fid::Name, "c"), nullptr);
    EXPECT_EQ(l.getCurrent()->getFieldText(fid::FileName), c);
    EXPECT_FALSE(l.getCurrent()->getFieldText(kFileDateField).empty());
    // The size field is the file's byte count.
    EXPECT_EQ(l.getCurrent()->getFieldText(kFileSizeField), std::to_string(vt_test::readFile(c).size()));
    if (kind.code == kFieldDB) {
      EXPECT_EQ(l.getFileOfCode(c), c) << "a field database's code is its path";
      EXPECT_EQ(l.getCurrent()->getFieldText(fid::Caption), "field");
    } else {
      EXPECT_EQ(l.getFileOfCode("P-c"), c);
    }
    if (kind.code == kSyokeihi || kind.code == kReport) {
      EXPECT_EQ(l.getCurrent()->getFieldText(fid::UpdateDate), "2009/04/01") << "the Property row is read too";
    }
    // Every scan leaves a cache file behind.
    EXPECT_TRUE(plat::path::fileExists(l.getCachePath()));
  }
  EXPECT_TRUE(box_->shown().empty());
}

TEST_F(KindFolder, DamagedFilesGoToTheSandboxKeepingTheirPlace) {
  const Kind& kind = kitKinds()[0];
  const std::string folder = kindFolder(kind);
  makeKindDatabase(folder, kind, "good", "P-1", "1");
  // Three kinds of damage: bytes that are no database, an empty file, and a database made without
  // its system data. The valid newer.NSD carries a newer program version.
  vt_test::writeFile(folder + "/garbage.NSD", std::string(5000, 'x'));
  vt_test::writeFile(folder + "/empty.NSD", "");
  dbtest::createDatabase(folder + "/nosys.NSD", "");
  const std::string newer = folder + "/newer.NSD";
  dbtest::createDatabase(newer, kind.name);
  dbtest::SysRow row;
  row.exeVersion = "2.0.0.1";
  dbtest::insertSysInformation(newer, row);
  CDBFileList& l = list(kind);
  l.scan();
  EXPECT_EQ(column(l, fid::Name), std::vector<std::string>{"good"});
  EXPECT_TRUE(plat::path::fileExists(newer)) << "made for a newer program: left alone";
  for (const char* name : {"garbage.NSD", "empty.NSD", "nosys.NSD"}) {
    EXPECT_FALSE(plat::path::fileExists(folder + "/" + name)) << name;
    // Each damaged file moves to the same relative place under the sandbox folder.
    EXPECT_TRUE(plat::path::fileExists(dir_.file(std::string("SandBox/KisoTanka/") + name))) << name;
  }
  // Moved files are neither counted as skipped nor shown in a message box.
  EXPECT_TRUE(l.getSkippedFiles().empty());
  EXPECT_TRUE(box_->shown().empty());
  const auto& report = CDBSandBox::getInstance()->getReport();
  ASSERT_FALSE(report.empty());
  // Files are read in name order, so nosys.NSD is moved last and its destination ends the report.
  EXPECT_EQ(report.back(), "→移動先[ " + dir_.file("SandBox/KisoTanka/nosys.NSD") + " ]");
}

TEST_F(KindFolder, AFileHeldByAnotherProcessStaysInPlaceAndIsReportedOnce) {
  const Kind& kind = kitKinds()[1];
  const std::string folder = kindFolder(kind);
  makeKindDatabase(folder, kind, "free", "P-1", "1");
  const std::string held = makeKindDatabase(folder, kind, "held", "P-2", "2");

  // The pipe lets the child tell the parent it has logged in and holds the database before the
  // parent scans.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  // The child logs in to the held file, signals, then waits in pause until it is killed; a failed
  // login ends it with status 2.
  if (child == 0) {
    auto c = CDBConnecter::create();
    c->setFileName(held);
    try {
      c->login();
    } catch (...) {
      _exit(2);
    }
    char x = 1;
    (void)!write(ready[1], &x, 1);
    pause();
    _exit(0);
  }
  char x = 0;
  // Blocks until the child's byte arrives.
  ASSERT_EQ(read(ready[0], &x, 1), 1);
  CDBFileList& l = list(kind);
  l.scan();

  EXPECT_EQ(column(l, fid::Name), std::vector<std::string>{"free"});
  // A file held by another process is left in place, not moved to the sandbox.
  EXPECT_TRUE(plat::path::fileExists(held));
  EXPECT_FALSE(plat::path::directoryExists(dir_.file("SandBox")));
  EXPECT_EQ(l.getSkippedFiles(), std::vector<std::string>{held});
  // One message names the held file. The text is CP932, so the path is searched with the CP932
  // helper.
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_TRUE(plat::cp932::contains(box_->shown()[0].text, held));
  // Rescans of this run, by this list or another manager's, report it no more.
  l.scan();
  // A new list's scan stays silent too, so the record of files already reported outlasts a single
  // list.
  makeList(kind)->scan();
  EXPECT_EQ(l.getSkippedFiles(), std::vector<std::string>{held});
  EXPECT_EQ(box_->shown().size(), 1u);
  // waitpid reaps the child, so its hold on the file has ended before the next scan.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);

  l.scan();  // free again: listed now
  EXPECT_EQ(column(l, fid::Name), (std::vector<std::string>{"free", "held"}));
}

TEST_F(KindFolder, AStatementMissingFromTheLibraryStopsTheScanAndMovesNothing) {
  const Kind& kind = kitKinds()[2];
  const std::string folder = kindFolder(kind);
  const std::string path = makeKindDatabase(folder, kind, "a", "P-1", "1");
  CDBFileList& l = list(kind);
  // Resetting the shared library lets getInstance load one from another folder that lacks the
  // statements the scan needs. It is reset again afterwards so that no later test gets this
  // library.
  CSQLLibrary::resetInstanceForTest();
  dbtest::writeLibrary(dir_.file("lib"), {{"other.SQL", "Version 0.98\r\nBEGINSQL Other\r\nSELECT 1 FROM RDB$DATABASE\r\nENDSQL\r\n"}});
  l.setSQLLibrary(CSQLLibrary::getInstance(dir_.file("lib")));
  // A statement missing from the library stops the whole scan with an exception.
  EXPECT_THROW(l.scan(), SQLSequenceNotFoundException);
  CSQLLibrary::resetInstanceForTest();
  EXPECT_TRUE(plat::path::fileExists(path));
  // Neither the database nor the cache is touched.
  EXPECT_FALSE(plat::path::fileExists(l.getCachePath()));
}

// A DBVersion the library has no statements for is the file's matter: the
// file stays, unlisted, reported once, and every other file is read.
TEST_F(KindFolder, ADatabaseOfAnUnknownVersionStaysInPlaceAndTheScanGoesOn) {
  const Kind& kind = kitKinds()[2];
  const std::string folder = kindFolder(kind);
  // The file gets the kind's extension, so the scan takes it up.
  const std::string odd = folder + "/a." + getDBExtension(kind.code);
  plat::path::forceDirectories(folder);
  dbtest::createDatabase(odd, kind.name);
  dbtest::SysRow row;
  // A DBVersion the shipped library has no statements for.
  row.dbVersion = "2.10";
  row.attribute = kind.attribute;
  row.productID = "P-odd";
  row.name = "odd";
  dbtest::insertSysInformation(odd, row);
  makeKindDatabase(folder, kind, "b", "P-b", "1");
  CDBFileList& l = list(kind);
  ASSERT_NO_THROW(l.scan());
  EXPECT_EQ(column(l, fid::Name), std::vector<std::string>{"b"});
  EXPECT_TRUE(plat::path::fileExists(odd));
  EXPECT_FALSE(plat::path::directoryExists(dir_.file("SandBox")));
  // The file is recorded with its version, not as skipped.
  EXPECT_EQ(l.getUnknownVersionFiles(), (std::vector<std::pair<std::string, std::string>>{{odd, "2.10"}}));
  EXPECT_TRUE(l.getSkippedFiles().empty());
  // The cache holds the marker line and b's line only; the unknown file is not cached.
  EXPECT_EQ(plat::loadLinesFromFile(l.getCachePath()).size(), 2u);
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_TRUE(plat::cp932::contains(box_->shown()[0].text, odd + "（DBVersion：2.10）")) << box_->shown()[0].text;
  // Rescans by this list and by a new one add no message.
  l.scan();
  makeList(kind)->scan();
  EXPECT_EQ(column(l, fid::Name), std::vector<std::string>{"b"});
  EXPECT_EQ(box_->shown().size(), 1u);
}

// Row numbers are 64-bit: the duplicate of the largest 32-bit number moves
// past it, and a cached row number that no 64-bit integer holds counts as
// none.
TEST_F(KindFolder, RowNumbersPastThe32BitRangeAndUnusableCachedTexts) {
  const Kind& kind = kitKinds()[3];
  const std::string folder = kindFolder(kind);
  // Two files sit at the largest 32-bit row number, and the second moves to 2147483648, one past
  // it, a value only a 64-bit number holds.
  makeKindDatabase(folder, kind, "a", "P-a", "2147483647");
  makeKindDatabase(folder, kind, "b", "P-b", "2147483647");
  list(kind).scan();
  EXPECT_EQ(column(*list_, fid::RowIndex), (std::vector<std::string>{"2147483647", "2147483648"}));
  EXPECT_EQ(CSysLogger::getInstance()->lines(),
            std::vector<std::string>{"行番号重複のため[ b ]は 2147483648 行目に移動しました。"});

  // a's cached row number as given; c, new, shares b's row "7".
  struct Case {
    const char* cached;
    const char* next;
  } cases[] = {{"3000000000", "3000000001"}, {"9007199254740993", "9007199254740994"},
               {"9223372036854775807", "-1"},  {"99999999999999999999", "8"},
               {"1e300", "8"},                 {"abc", "8"}};
  // Each case has a subfolder of its own, with a fresh a at row 1 and b at row 7, so no two cases
  // share a cache.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cached);
    const std::string sub = folder + "/case" + std::to_string(n++);
    makeKindDatabase(sub, kind, "a", "P-a", "1");
    makeKindDatabase(sub, kind, "b", "P-b", "7");
    CDBFileList& l = list(kind);
    l.setFolder(sub);
    l.scan();
    // The first line is the marker. Each record line is decoded, a's row number is replaced by the
    // case's text, and the line is encoded again.
    auto lines = plat::loadLinesFromFile(l.getCachePath());
    for (std::size_t i = 1; i < lines.size(); ++i) {
      auto record = CDBFileList::decodeCacheLine(lines[i]);
      ASSERT_NE(record, nullptr);
      if (record->getFieldText(fid::Name) == "a") record->setFieldText(fid::RowIndex, c.cached);
      lines[i] = CDBFileList::encodeCacheLine(*record);
    }
    plat::saveLinesToFile(l.getCachePath(), lines);
    // c is made after the cache is written, so the next scan reads c from its file while a and b
    // come from the cache. c's row 7 duplicates b's and moves one past the largest row held.
    makeKindDatabase(sub, kind, "c", "P-c", "7");
    CDBFileList& again = list(kind);
    again.setFolder(sub);
    again.scan();
    ASSERT_NE(again.find(fid::Name, "c"), nullptr);
    // For 3000000000, c gets 3000000001. For 9007199254740993, c gets 9007199254740994; a double
    // cannot hold that number, so the step is done in 64-bit integers. A text that no 64-bit
    // integer holds counts as no row, which leaves b's 7 as the largest and gives c 8.
    EXPECT_EQ(again.getCurrent()->getFieldText(fid::RowIndex), c.next);
  }
}

// The login trims a blank-padded file name ("b .NSD" becomes "b.NSD"): the
// list knows the file by the name it has now.
TEST_F(KindFolder, ABlankPaddedFileIsListedUnderItsTrimmedName) {
  for (const Kind* kind : {&kitKinds()[0], &fieldDBKind()}) {
    SCOPED_TRACE(kind->name);
    const std::string folder = kindFolder(*kind);
    const std::string padded = makeKindDatabase(folder, *kind, "b ", "P-b", "1");
    const std::string trimmed = folder + "/b." + getDBExtension(kind->code);
    // A field database's code is its path, so the code follows the rename as well.
    const std::string code = kind->code == kFieldDB ? trimmed : "P-b";
    CDBFileList& l = list(*kind);
    l.scan();
    // The login renamed the file on disk, and the list records only the trimmed name.
    EXPECT_FALSE(plat::path::fileExists(padded));
    ASSERT_TRUE(plat::path::fileExists(trimmed));
    EXPECT_EQ(column(l, fid::FileName), std::vector<std::string>{trimmed});
    EXPECT_EQ(l.getFileOfCode(code), trimmed);
    // The size is that of the renamed file.
    EXPECT_EQ(column(l, kFileSizeField), std::vector<std::string>{std::to_string(vt_test::readFile(trimmed).size())});
    CDBFileList& again = list(*kind);
    again.scan();
    EXPECT_EQ(again.getOpenedCount(), 0) << "the cache names the file as it is now";
    EXPECT_EQ(again.getFileOfCode(code), trimmed);
  }
}

TEST_F(KindFolder, ACacheThatCannotBeDeletedIsAFileError) {
  const Kind& kind = kitKinds()[4];
  const std::string folder = kindFolder(kind);
  makeKindDatabase(folder, kind, "a", "P-a", "1");
  CDBFileList& l = list(kind);
  l.scan();
  ASSERT_TRUE(plat::path::fileExists(l.getCachePath()));
  namespace fs = std::filesystem;
  // Without write permission on the folder the cache file cannot be unlinked; dropping privileges
  // makes root obey these bits too.
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  {
    WithoutPrivileges plain;
    // The failed delete throws as a file error and leaves the cache in place.
    EXPECT_THROW(l.deleteCache(), plat::EInOutError);
  }
  // Owner write alone is enough to delete the cache.
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(plat::path::fileExists(l.getCachePath()));
  l.deleteCache();
  EXPECT_FALSE(plat::path::fileExists(l.getCachePath()));
}

TEST_F(KindFolder, AWarmCacheOpensNoDatabaseAndChangedFilesAreReadAgain) {
  const Kind& kind = kitKinds()[5];
  const std::string folder = kindFolder(kind);
  makeKindDatabase(folder, kind, "a", "P-a", "2");
  const std::string b = makeKindDatabase(folder, kind, "b", "P-b", "2");
  const std::string c = makeKindDatabase(folder, kind, "c", "P-c", "1");
  CDBFileList& l = list(kind);
  l.scan();
  EXPECT_EQ(l.getOpenedCount(), 3);
  const std::vector<std::string> names = column(l, fid::Name);
  // a and b share row 2 and c has 1, so b is listed at row 3.
  const std::vector<std::string> rows = column(l, fid::RowIndex);
  const auto cache = plat::loadLinesFromFile(l.getCachePath());
  ASSERT_EQ(cache.size(), 4u);
  // The first cache line is the marker, followed by one line per record.
  EXPECT_EQ(cache[0], "XJRy");

  for (int rescan = 0; rescan < 2; ++rescan) {  // from the cache file, then as it stands
    l.scan();
    // A warm cache answers without opening any database.
    EXPECT_EQ(l.getOpenedCount(), 0);
    EXPECT_EQ(column(l, fid::Name), names);
    EXPECT_EQ(column(l, fid::RowIndex), rows) << "the moved row number lives on in the cache";
    EXPECT_EQ(l.getFileOfCode("P-b"), b);
  }
  // The moved row number lives only in the cache; the database still holds 2.
  EXPECT_EQ(dbtest::scalar(b, "SELECT RowIndex FROM SysInformation"), "2");

  // b changes under its name, c goes away.
  dbtest::run(b, "UPDATE SysInformation SET Name = 'b2'");
  // The file's stamp is set to a fixed old time so its date no longer matches the cached one, and
  // the change is noticed.
  struct utimbuf old {1000000000, 1000000000};
  utime(b.c_str(), &old);
  std::filesystem::remove(c);
  l.scan();
  // Only b is opened again, and c's record goes with its file.
  EXPECT_EQ(l.getOpenedCount(), 1);
  EXPECT_EQ(column(l, fid::Name), (std::vector<std::string>{"a", "b2"}));
  // The cache now holds the marker plus the lines for a and b2.
  EXPECT_EQ(plat::loadLinesFromFile(l.getCachePath()).size(), 3u);

  // A marker in other letter case is no cache.
  auto lines = plat::loadLinesFromFile(l.getCachePath());
  // The marker is compared with its letter case, so this cache is ignored and both files are
  // opened again.
  lines[0] = "xjry";
  plat::saveLinesToFile(l.getCachePath(), lines);
  l.scan();
  EXPECT_EQ(l.getOpenedCount(), 2);
  l.deleteCache();
  EXPECT_FALSE(plat::path::fileExists(l.getCachePath()));
}

// A new list takes what the cache says line by line: the records are those
// of the lines read whole; a date not written as the list writes numbers
// matches no file (read again); a cached row number shared with an earlier
// record moves on; a rewritten cache holds the other lines as their records
// write them.
TEST_F(KindFolder, RecordsFromTheCacheAreThoseItsLinesGive) {
  const Kind& kind = kitKinds()[0];
  const std::string folder = kindFolder(kind);
  makeKindDatabase(folder, kind, "a", "P-a", "1");
  const std::string b = makeKindDatabase(folder, kind, "b", "P-b", "2");
  makeKindDatabase(folder, kind, "c", "P-c", "3");
  list(kind).scan();
  auto lines = plat::loadLinesFromFile(list_->getCachePath());
  ASSERT_EQ(lines.size(), 4u);
  std::map<std::string, std::string> lineOf;  // by name, as written back
  // Each record line is decoded, changed and encoded again, and the written line is kept by name
  // for later comparison.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto r = CDBFileList::decodeCacheLine(lines[i]);
    ASSERT_NE(r, nullptr);
    const std::string name = r->getFieldText(fid::Name);
    // A leading zero keeps the date's value but changes its text, so a's cached date matches no
    // file and a is opened again.
    if (name == "a") r->setFieldText(kFileDateField, "0" + r->getFieldText(kFileDateField));
    if (name == "b") {
      // A blank, quotes and a comma must all survive the cache encoding.
      r->setFieldText(fid::ETB, "e b");
      r->setFieldText(fid::SysData, "k=\"v\", w");
    }
    // c's cached row 2 duplicates b's, so c moves to 3, one past the largest.
    if (name == "c") r->setFieldText(fid::RowIndex, "2");
    lines[i] = lineOf[name] = CDBFileList::encodeCacheLine(*r);
  }
  plat::saveLinesToFile(list_->getCachePath(), lines);
  CSysLogger::resetForTest();

  auto next = makeList(kind);
  next->scan();
  // Only a is opened; b and c are taken from the cache.
  EXPECT_EQ(next->getOpenedCount(), 1);
  EXPECT_EQ(next->getFileOfCode("P-b"), b);
  EXPECT_EQ(column(*next, fid::Name), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(column(*next, fid::RowIndex), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(CSysLogger::getInstance()->lines(),
            std::vector<std::string>{"行番号重複のため[ c ]は 3 行目に移動しました。"});
  const CStdData* rb = next->find(fid::ProductID, "P-b");
  ASSERT_NE(rb, nullptr);
  // b's record encodes to the very line it was read from.
  EXPECT_EQ(CDBFileList::encodeCacheLine(*rb), lineOf["b"]);
  EXPECT_EQ(rb->getFieldText(fid::SysData), "k=\"v\", w");
  ASSERT_NE(next->find(fid::Name, "b"), nullptr);
  // find by name lands on the same record object that find by product ID returned.
  EXPECT_EQ(next->getCurrent(), rb);

  const auto rewritten = plat::loadLinesFromFile(next->getCachePath());
  ASSERT_EQ(rewritten.size(), 4u);
  // The rewritten cache keeps b's line as it was read and gives c its moved row 3, while a's line
  // is now the one its reread file produces.
  EXPECT_EQ(rewritten[2], lineOf["b"]);
  EXPECT_EQ(CDBFileList::decodeCacheLine(rewritten[3])->getFieldText(fid::RowIndex), "3");
  EXPECT_NE(rewritten[1], lineOf["a"]);
}

TEST_F(KindFolder, RemovingACodeDropsItsRecordAndRewritesTheCache) {
  const Kind& kind = kitKinds()[4];
  const std::string folder = kindFolder(kind);
  makeKindDatabase(folder, kind, "a", "P-a", "1");
  makeKindDatabase(folder, kind, "b", "P-b", "2");
  CDBFileList& l = list(kind);
  l.scan();
  l.remove("P-a");
  l.remove("unknown");
  EXPECT_EQ(column(l, fid::Name), std::vector<std::string>{"b"});
  EXPECT_EQ(l.getFileOfCode("P-a"), "");
  // The cache is rewritten at once, leaving the marker and b's line.
  EXPECT_EQ(plat::loadLinesFromFile(l.getCachePath()).size(), 2u);
}

// The last record removed (its database about to be replaced under its
// name): a database that then takes the name with the same date and size
// is read, not taken for the cached one.
TEST_F(KindFolder, RemovingTheLastRecordLeavesNoCacheNamingIt) {
  const Kind& kind = kitKinds()[1];
  const std::string a = makeKindDatabase(kindFolder(kind), kind, "a", "P-a", "1");
  CDBFileList& l = list(kind);
  l.scan();
  ASSERT_TRUE(plat::path::fileExists(l.getCachePath()));
  l.remove("P-a");
  EXPECT_TRUE(l.isEmpty());

  // The database is made elsewhere under the same name, then given the old file's size and time
  // and renamed over it, so only its content differs from the cached record.
  const std::string b = makeKindDatabase(dir_.file("other"), kind, "a", "P-b", "2");
  namespace fs = std::filesystem;
  const fs::path oldOs = plat::path::toOsPath(a), newOs = plat::path::toOsPath(b);
  // Equal sizes are a precondition of this check; otherwise the size alone would tell the two
  // files apart.
  ASSERT_EQ(fs::file_size(newOs), fs::file_size(oldOs));
  fs::last_write_time(newOs, fs::last_write_time(oldOs));
  fs::rename(newOs, oldOs);
  auto next = makeList(kind);  // the next run
  next->scan();
  // The list opens the file because no cache record names it any more.
  EXPECT_EQ(next->getOpenedCount(), 1);
  EXPECT_EQ(column(*next, fid::ProductID), std::vector<std::string>{"P-b"});
  EXPECT_EQ(column(*next, fid::RowIndex), std::vector<std::string>{"2"});
}

TEST(FileListCache, RecordLinesRoundTripTheSeventeenFields) {
  vt_test::TempDir dir;
  const std::string file = dir.file("x.NSD");
  vt_test::writeFile(file, "x");
  CStdData record;
  const std::vector<std::pair<int, std::string>> fields = {
      {fid::RowIndex, "12"},        {fid::Name, "名前, \"引用\""}, {fid::FileName, file},
      {fid::ProductID, "P-1"},      {fid::TanaLCode, "0001"},      {fid::TanaSCode, "0002"},
      {fid::Mode, "m"},             {fid::AuthorityCode, "A"},     {fid::ETB, "e b"},
      {kFileDateField, "123456"},   {kFileSizeField, "8192"},      {fid::Data1, "d"},
      {fid::BuildDate, "2009/04/01"}, {fid::InstallDate, ""},      {fid::SysData, "k=v"},
      {fid::UpdateDate, "2009/05/01"}};
  for (const auto& [id, text] : fields) record.setFieldText(id, text);
  record.setFieldText(fid::Memo, "not cached");
  record.setAccessible(true);
  const std::string line = CDBFileList::encodeCacheLine(record);
  // The Name holds a comma and quotes, yet the line has no comma, so the encoding hides them.
  EXPECT_FALSE(plat::cp932::contains(line, ","));
  auto back = CDBFileList::decodeCacheLine(line);
  ASSERT_NE(back, nullptr);
  for (const auto& [id, text] : fields) EXPECT_EQ(back->getFieldText(id), text) << id;
  // The accessible flag survives the round trip together with the fields.
  EXPECT_TRUE(back->isAccessible());
  // TanaCode is filled from its two parts: 0001 and 0002 give 00010002.
  EXPECT_EQ(back->getFieldText(fid::TanaCode), "00010002");
  // Memo is not cached, so it decodes empty.
  EXPECT_EQ(back->getFieldText(fid::Memo), "");

  record.setFieldText(fid::FileName, dir.file("field.NJB"));
  vt_test::writeFile(dir.file("field.NJB"), "x");
  // For a path-coded NJB file the decoded ProductID is the file's path, whatever the record held.
  EXPECT_EQ(CDBFileList::decodeCacheLine(CDBFileList::encodeCacheLine(record))->getFieldText(fid::ProductID),
            dir.file("field.NJB"));
  std::filesystem::remove(file);
  record.setFieldText(fid::FileName, file);
  // A line whose file is gone decodes to null.
  EXPECT_EQ(CDBFileList::decodeCacheLine(CDBFileList::encodeCacheLine(record)), nullptr);
}

TEST(FileLister, TakesFilesOfTheExtensionAtTheDepthInNameOrder) {
  vt_test::TempDir dir;
  // The program's work files and folders are never listed.
  for (const char* f : {"b.NSD", "a.nsd", "c.NSK", "sub/d.NSD", "sub/deep/e.NSD", "sub2/deep/f.NSD",
                        ".vtinst-12-3-g.NSD", ".vtcopy-Ab12Cd.NSD", "sub/.vtinst-12-4.NSD/h.NSD",
                        ".vtinst-12-5/deep/i.NSD"}) {
    plat::path::forceDirectories(plat::path::parent(dir.file(f)));
    vt_test::writeFile(dir.file(f), "x");
  }
  CFileList lister;
  // Listing throws while no extension is set.
  EXPECT_THROW(lister.getFileList(dir.path()), plat::EInOutError);
  // A leading dot in the extension is accepted; another test sets it without one.
  lister.setExtension(".NSD");
  auto listed = [&](int depth) {
    lister.setDepth(depth);
    lister.getFileList(dir.path());
    std::vector<std::string> names;
    for (lister.first(); !lister.isEnd(); lister.next()) names.push_back(plat::path::fileName(lister.getCurrentPath()));
    return names;
  };
  // Depth 0 lists only the folder itself, matching the extension in any letter case and passing
  // over c.NSK and the work files.
  EXPECT_EQ(listed(0), (std::vector<std::string>{"a.nsd", "b.NSD"}));
  // Depth 1 lists exactly one level down: d but not e, and h inside the work folder is skipped.
  EXPECT_EQ(listed(1), std::vector<std::string>{"d.NSD"});
  // Depth 2 lists exactly two levels down, across sub and sub2, leaving out i under the work
  // folder.
  EXPECT_EQ(listed(2), (std::vector<std::string>{"e.NSD", "f.NSD"}));
  lister.setDepth(0);
  // A missing folder gives an empty list without throwing.
  lister.getFileList(dir.file("missing"));
  EXPECT_TRUE(lister.isEnd());
  // A negative depth is refused.
  EXPECT_THROW(lister.setDepth(-1), std::invalid_argument);
  // The date fills the high 16 bits and the time the low 16; seconds are stored halved, so 59
  // becomes 29.
  EXPECT_EQ(packDosDateTime(2009, 4, 1, 13, 30, 59), (((2009 - 1980) << 9 | 4 << 5 | 1) << 16) | (13 << 11 | 30 << 5 | 29));
}

// A listing's dates are the local times of the files' stamps, whatever the
// zone does: hours of a zone change, half-hour and odd offsets, many stamps
// within one hour and hours apart.
TEST(FileLister, DatesAreTheLocalTimesOfTheStamps) {
  // Restore's destructor puts TZ back and calls tzset, even when an assertion ends the test early.
  const char* const before = std::getenv("TZ");
  const std::string kept = before ? before : "";
  struct Restore {
    const char* before;
    std::string kept;
    ~Restore() {
      if (before)
        setenv("TZ", kept.c_str(), 1);
      else
        unsetenv("TZ");
      tzset();
    }
  } restore{before, kept};
  // 2021-03-28 01:00 and 2021-10-31 01:00 UTC: Central Europe changes;
  // 2021-10-02 15:30 UTC: Lord Howe Island goes forward half an hour.
  const std::time_t spring = 1616893200, autumn = 1635642000, halfHour = 1633188600;
  std::vector<std::time_t> stamps;
  // The offsets run from just over two hours before each stamp to a day after, hitting single
  // seconds, half hours and whole hours on both sides of a change.
  for (std::time_t at : {spring, autumn, halfHour, std::time_t{1633824000} /* 2021-10-10 */})
    for (std::time_t d : {-7201, -3601, -3600, -1801, -1800, -1, 0, 1, 1799, 1800, 3599, 3600, 5400, 86399})
      stamps.push_back(at + d);
  for (std::time_t t = 1700000000; t < 1700000000 + 4000; t += 97) stamps.push_back(t);  // one hour and the next
  stamps.push_back(315532800 + 86400);  // 1980-01-02
  stamps.push_back(4102444799);         // 2099-12-31 23:59:59 UTC
  // The zones are one without changes, changes in both hemispheres, a half-hour change, a fixed
  // 45-minute offset and a fixed whole-hour offset.
  for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "LHST-10:30LHDT-11,M10.1.0,M4.1.0",
                           "<+0545>-5:45", "EST5EDT,M3.2.0,M11.1.0", "JST-9"}) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    // localtime_r need not read TZ itself, so tzset applies the zone before both the expected
    // times and the listing are worked out.
    tzset();
    vt_test::TempDir dir;
    std::map<std::string, std::int64_t> expected;
    for (std::size_t i = 0; i < stamps.size(); ++i) {
      char name[32];
      // Zero-padded indexes keep the file names unique and in stamp order.
      std::snprintf(name, sizeof name, "f%03zu.NSD", i);
      const std::string path = dir.file(name);
      vt_test::writeFile(path, "x");
      // Access and modification stamps are both set to whole seconds.
      const timespec times[2] = {{stamps[i], 0}, {stamps[i], 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, plat::path::toOsPath(path).c_str(), times, 0), 0);
      std::tm tm{};
      ASSERT_NE(localtime_r(&stamps[i], &tm), nullptr);
      // The expected value packs the local time the C library gives for the same stamp.
      expected[path] =
          packDosDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    }
    CFileList lister;
    lister.setExtension("NSD");
    lister.getFileList(dir.path());
    std::map<std::string, std::int64_t> listed;
    for (const TFileInfo& e : lister.entries()) listed[e.path] = e.dosTime;
    EXPECT_EQ(listed, expected);
  }
}

// Entries are judged by their type and name bytes before a name is read as
// CP932: the outcome is that of reading every name (links followed, names
// without a CP932 form passed over, CP932 name order).
TEST(FileLister, ListsByEntryTypeAndNameAsTheCp932NamesSay) {
  vt_test::TempDir dir;
  // Each file holds one byte, so every listed size must be 1, links included.
  for (const char* f : {"a.nsd", "b.NSD", "表.NSD", "ｱ.NSD", "熙.NSD", ".NSD", "x.NSDX", "xNSD", "sub/d.NSD"}) {
    plat::path::forceDirectories(plat::path::parent(dir.file(f)));
    vt_test::writeFile(dir.file(f), "x");
  }
  plat::path::forceDirectories(dir.file("dir.NSD"));
  namespace fs = std::filesystem;
  const fs::path os = plat::path::toOsPath(dir.path());
  // A link to a file, a dangling link and a link to a folder.
  fs::create_symlink("b.NSD", os / "link.NSD");
  fs::create_symlink("missing", os / "dangling.NSD");
  fs::create_symlink("sub", os / "linked");
  for (const char* raw : {"\xF0\x9F\x98\x80.NSD", "\xFF.NSD"}) {  // no CP932 form; no UTF-8 at all
    std::FILE* f = std::fopen((os.native() + "/" + raw).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  CFileList lister;
  lister.setExtension("NSD");
  auto listed = [&](int depth) {
    lister.setDepth(depth);
    lister.getFileList(dir.path());
    std::vector<std::string> names;
    for (lister.first(); !lister.isEnd(); lister.next()) {
      names.push_back(lister.getCurrentPath().substr(dir.path().size() + 1));
      EXPECT_EQ(lister.getCurrentSize(), 1);
    }
    return names;
  };
  // Links to files are listed. Dangling links, folders, names without a stem or with a longer
  // extension, and names with no CP932 form are not. The order follows CP932 bytes: in UTF-8 byte
  // order the last three would run 熙, 表, ｱ.
  EXPECT_EQ(listed(0), (std::vector<std::string>{"a.nsd", "b.NSD", "link.NSD", "表.NSD", "ｱ.NSD", "熙.NSD"}));
  // The folder link is followed at depth 1, so d appears under both names.
  EXPECT_EQ(listed(1), (std::vector<std::string>{"linked/d.NSD", "sub/d.NSD"}));
}

TEST(SandBox, DestinationReplacesOnlyALeadingDatabaseRoot) {
  struct Case {
    const char* path;
    const char* root;
    const char* sandbox;
    const char* expected;
  } cases[] = {
      {"/p/Database/KisoTanka/a.NSD", "/p/Database", "/p/SandBox", "/p/SandBox/KisoTanka/a.NSD"},
      {"/p/Database/KisoTanka/a.NSD", "/p/Database/", "/p/SandBox/", "/p/SandBox/KisoTanka/a.NSD"},
      {"/q/p/Database/a.NSD", "/p/Database", "/p/SandBox", ""},       // not leading
      {"/p/database/a.NSD", "/p/Database", "/p/SandBox", ""},         // other letter case
      {"/p/DatabaseX/a.NSD", "/p/Database", "/p/SandBox", ""},        // not the root folder
      {"/p/Database/a.NSD", "/p/Database", "", ""},                   // no sandbox configured
      {"/p/Database/a.NSD", "", "/p/SandBox", ""},
      {"/p/Database/a.NSD", "/p/Database", "/p/Database", ""},        // would be the file itself
  };
  // The result is empty unless the path begins with the root as a whole folder in the same letter
  // case, root and sandbox are both set, and they differ; a trailing separator on either is
  // ignored.
  for (const Case& c : cases)
    EXPECT_EQ(CDBSandBox::destinationOf(c.path, c.root, c.sandbox), c.expected) << c.path << " " << c.root;
}

TEST(SandBox, AFileOutsideTheDatabaseRootIsNotTouched) {
  vt_test::TempDir dir;
  CSysConfig::releaseInstance();
  auto config = CSysConfig::getInstance(dir.path(), true);
  config->overrideValue("Database", "DBPath", dir.path());
  config->overrideValue("Database", "SandBoxPath", dir.file("SandBox"));
  const std::string outside = dir.file("elsewhere/a.NSD");
  plat::path::forceDirectories(dir.file("elsewhere"));
  vt_test::writeFile(outside, "x");
  auto sandbox = CDBSandBox::getInstance();
  // An empty path returns true.
  EXPECT_TRUE(sandbox->move(""));
  // A file outside the database root is refused: it stays where it is, no sandbox folder is made,
  // and the report ends with the problem's detail.
  EXPECT_FALSE(sandbox->move(outside));
  EXPECT_TRUE(plat::path::fileExists(outside));
  EXPECT_FALSE(plat::path::directoryExists(dir.file("SandBox")));
  EXPECT_EQ(sandbox->getReport().back(), "問題の発生箇所：" + sandbox->getDetail());
  EXPECT_FALSE(sandbox->getDetail().empty());
  // This TEST has no fixture, so it releases the configuration itself.
  CSysConfig::releaseInstance();
}

TEST(OpenFailures, OnlyTheEnginesVerdictOnTheFileSendsItToTheSandbox) {
  struct Case {
    int sqlCode;
    long errorCode;
    const char* message;
    DBOpenFailure expected;
  } cases[] = {
      {-902, 335544323, "file x is not a valid database", DBOpenFailure::Damaged},
      {-902, 335544335, "database file appears corrupt", DBOpenFailure::Damaged},
      {-902, 335544344, "I/O error during \"read\" operation for file \"x\"", DBOpenFailure::Damaged},
      {-204, 335544569, "Dynamic SQL Error\nTable unknown\nSYSINFORMATION", DBOpenFailure::Damaged},
      {-902, 335544344, "I/O error during \"lock\" operation for file \"x\"", DBOpenFailure::Environment},
      {-902, 335544344, "I/O error during \"open\" operation for file \"x\"\nPermission denied",
       DBOpenFailure::Environment},
      {-902, 335544472, "Your user name and password are not defined", DBOpenFailure::Environment},
      {-902, 335544375, "unavailable database", DBOpenFailure::Environment},
      {-204, 335544569, "Dynamic SQL Error\nTable unknown\nTANKA", DBOpenFailure::Environment},
  };
  for (const Case& c : cases) {
    try {
      // raiseIBException turns the engine error into a thrown CException, whose classification is
      // then checked.
      raiseIBException(DBComponentError{c.sqlCode, c.errorCode, c.message}, "here", "SELECT 1");
    } catch (CException& e) {
      // The same error code can go either way: the read failure is Damaged but the lock and open
      // failures are Environment, and an unknown table counts as damage only when it is
      // SYSINFORMATION.
      EXPECT_EQ(classifyOpenFailure(e), c.expected) << c.errorCode << " " << c.message;
    }
  }
  // An exception carrying no engine codes counts as Environment.
  EXPECT_EQ(classifyOpenFailure(OtherFileException("no codes", "here")), DBOpenFailure::Environment);
}

}  // namespace
