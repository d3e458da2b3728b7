/*
 * Checks the install log, which keeps records of six values (the last an overwrite flag) as one
 * comma-separated, CRLF-ended line each in Installed.Log under the given folder. A value holding a
 * comma, blank or quote is quoted with its inner quotes doubled, and control characters become
 * blanks. load warns once for each faulty line by its line number, skips it and sorts the rest, so
 * the next save drops those lines. A cursor of first, next, isEnd, find and getCurrent walks the
 * records, update changes the current one, and save writes only into an existing folder on a fixed
 * drive.
 */
#include "Src/DBModuleV2/CDBInstallLog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/errors.h"
#include "tests/dblogs/log_fixture.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

using VantrelDBModuleV2::CDBInstallLog;
using Rec = CDBInstallLog::ST_LogData;

namespace {

// logFile is the path the log writes under dir_, and all walks the cursor from the first record to
// the end.
class InstallLog : public vt_test::LogTest {
 protected:
  std::string logFile() const { return dir_.file("Installed.Log"); }

  static std::vector<Rec> all(CDBInstallLog& log) {
    std::vector<Rec> out;
    for (log.first(); !log.isEnd(); log.next()) out.push_back(log.getCurrent());
    return out;
  }
};

// The first record needs quotes for its blank and its comma, the second for its doubled quotes. An
// empty value writes nothing between its commas, and the flag is written as TRUE or FALSE. Reading
// the file back gives the same records and no warning.
TEST_F(InstallLog, WritesAndReadsTheLineFormat) {
  CDBInstallLog log(dir_.path());
  EXPECT_EQ(log.getLogPath(), dir_.path() + "/Installed.Log");
  EXPECT_TRUE(log.isOnFixedDrive());
  log.add({"2024/05/02", "2024/04/01", "P-001", "基礎単価 東京", "info,1", true});
  log.add({"2024/05/01", "", "表ソ", "ポ\"名\"", "", false});
  log.save();
  EXPECT_EQ(vt_test::readFile(logFile()),
            "2024/05/02,2024/04/01,P-001,\"基礎単価 東京\",\"info,1\",TRUE\r\n"
            "2024/05/01,,表ソ,\"ポ\"\"名\"\"\",,FALSE\r\n");

  CDBInstallLog again(dir_.path());
  plat::ScopedRecordingMessageBox box;
  again.load();
  EXPECT_TRUE(box->shown().empty());
  EXPECT_EQ(all(again), (std::vector<Rec>{{"2024/05/02", "2024/04/01", "P-001", "基礎単価 東京", "info,1", true},
                                          {"2024/05/01", "", "表ソ", "ポ\"名\"", "", false}}));
}

TEST_F(InstallLog, FaultyLinesAreReportedSkippedAndDroppedOnSave) {
  vt_test::writeFile(logFile(),
                     "2024/05/01,B,P1,Good,I,TRUE\r\n"
                     "   \r\n"
                     "2024/05/01,B,P2,Five,values\r\n"
                     "2024/05/01,B,P3,Two words,I,TRUE\r\n"  // unquoted blank: seven values
                     "2024/05/01,B,P4,Lower,I,true\r\n");
  CDBInstallLog log(dir_.path());
  plat::ScopedRecordingMessageBox box;
  log.load();
  ASSERT_EQ(box->shown().size(), 2u);
  EXPECT_EQ(box->shown()[0].caption, "CDBInstallLog::load");
  EXPECT_EQ(box->shown()[0].text, logFile() + "\r\n3行目のデータに誤りがあります。");
  EXPECT_EQ(box->shown()[0].icon, plat::MsgIcon::Warning);
  EXPECT_EQ(box->shown()[1].text, logFile() + "\r\n4行目のデータに誤りがあります。");

  ASSERT_TRUE(log.find("Lower"));
  EXPECT_FALSE(log.getCurrent().overWrite);
  log.save();
  EXPECT_EQ(vt_test::readFile(logFile()),
            "2024/05/01,B,P4,Lower,I,FALSE\r\n"
            "2024/05/01,B,P1,Good,I,TRUE\r\n");

  // convToStruct throws EInOutError with its own name as the text, both for seven values and for
  // an empty line.
  EXPECT_THROW(CDBInstallLog::convToStruct("a,b,c,d,e,f,g"), plat::EInOutError);
  try {
    CDBInstallLog::convToStruct("");
    FAIL();
  } catch (const plat::EInOutError& e) {
    EXPECT_STREQ(e.what(), "CDBInstallLog::convToStruct");
  }
}

// Without a file the log is empty and the cursor sits at its end. getCurrent and update then throw
// EInvalidOperation.
TEST_F(InstallLog, MissingFileReadsEmpty) {
  CDBInstallLog log(dir_.path());
  plat::ScopedRecordingMessageBox box;
  log.load();
  EXPECT_TRUE(log.isEmpty());
  EXPECT_TRUE(log.isEnd());
  EXPECT_FALSE(log.find("x"));
  EXPECT_THROW(log.getCurrent(), plat::EInvalidOperation);
  EXPECT_THROW(log.update({}), plat::EInvalidOperation);
  EXPECT_TRUE(box->shown().empty());
}

// "2024/4/30" is read without its leading zero, and a time of day is ignored, so P5 shares day
// 05/02 with P1 and P7. The order is d (P7) and c (P5) under Y, then b (P9) before a (P1) under X
// even though b's day is earlier, and e last.
TEST_F(InstallLog, SortsByDayThenInstallInfoThenProductIdAcrossDays) {
  CDBInstallLog log(dir_.path());
  log.add({"2024/05/01", "", "P9", "b", "X", false});
  log.add({"2024/05/02", "", "P1", "a", "X", false});
  log.add({"2024/4/30", "", "P0", "e", "Z", false});
  log.add({"2024/05/02 10:00:00", "", "P5", "c", "Y", false});
  log.add({"2024/05/02", "", "P7", "d", "Y", false});
  log.sort();
  // Day 05/02 first, "Y" before "X" within it; the "X" run then crosses into
  // 05/01 and is ordered by ProductID as a whole.
  std::string names;
  for (const Rec& r : all(log)) names += r.name;
  EXPECT_EQ(names, "dcbae");
}

// sort throws EConvertError on the unreadable date and leaves the records in the order they were
// added.
TEST_F(InstallLog, UnreadableDateFailsTheSortButIsAFaultyLineOnLoad) {
  CDBInstallLog log(dir_.path());
  log.add({"2024/05/01", "", "P1", "a", "", false});
  log.add({"yesterday", "", "P2", "b", "", false});
  EXPECT_THROW(log.sort(), plat::EConvertError);
  EXPECT_EQ(all(log).size(), 2u);
  EXPECT_EQ(all(log)[0].name, "a");

  // A line whose date cannot be read never refuses the log: it is reported,
  // skipped, and the next install's save drops it.
  vt_test::writeFile(logFile(), "2024/13/01,B,P,N,I,TRUE\r\n2024/05/01,B,P2,Good,I,TRUE\r\n");
  CDBInstallLog bad(dir_.path());
  plat::ScopedRecordingMessageBox box;
  bad.load();
  ASSERT_EQ(box->shown().size(), 1u);
  EXPECT_EQ(box->shown()[0].text, logFile() + "\r\n1行目のデータに誤りがあります。");
  // put with a name already held replaces that record, so only Later's J line is saved.
  bad.put({"2024/06/01", "B", "P3", "Later", "I", false});
  bad.put({"2024/06/01", "B", "P3", "Later", "J", true});
  bad.sort();
  bad.save();
  EXPECT_EQ(vt_test::readFile(logFile()), "2024/06/01,B,P3,Later,J,TRUE\r\n2024/05/01,B,P2,Good,I,TRUE\r\n");
}

// CR, LF, DEL and tab each become one blank, and that blank then makes the value quoted. A record
// therefore never spans lines and reads back as written.
TEST_F(InstallLog, ControlCharactersInValuesStayOnTheRecordsLine) {
  CDBInstallLog log(dir_.path());
  log.add({"2024/05/01", "B\r\n", "P\n1", "Na\rme", "i\x7Fnfo\t", true});
  log.save();
  EXPECT_EQ(vt_test::readFile(logFile()), "2024/05/01,\"B  \",\"P 1\",\"Na me\",\"i nfo \",TRUE\r\n");
  CDBInstallLog again(dir_.path());
  plat::ScopedRecordingMessageBox box;
  again.load();
  EXPECT_TRUE(box->shown().empty());
  EXPECT_EQ(all(again), (std::vector<Rec>{{"2024/05/01", "B  ", "P 1", "Na me", "i nfo ", true}}));
}

// Records equal in day, InstallInfo and ProductID are ordered by Name: the
// order never depends on the order they came in.
TEST_F(InstallLog, SortEndsWithTheNameWhateverTheInsertOrder) {
  // one is sorted once after all adds, and two is sorted after each add in reverse order. Both
  // give Q before P, then a before b by Name.
  CDBInstallLog one(dir_.path()), two(dir_.path());
  const std::vector<Rec> recs = {{"2024/05/01", "", "P", "b", "I", false},
                                 {"2024/05/01", "", "P", "a", "I", false},
                                 {"2024/05/01", "", "Q", "c", "I", false}};
  for (const Rec& r : recs) one.add(r);
  for (auto it = recs.rbegin(); it != recs.rend(); ++it) {
    two.add(*it);
    two.sort();
  }
  one.sort();
  EXPECT_EQ(all(one), all(two));
  std::string names;
  for (const Rec& r : all(one)) names += r.name;
  EXPECT_EQ(names, "cab");
}

// Duplicates of a name written by hand both stay, and find returns the first in sorted order, P2
// before P1. update replaces Old in place together with its date, a failed find leaves the cursor
// at the end, and find matches the name's case exactly.
TEST_F(InstallLog, InstallerRoundKeepsOneLinePerName) {
  vt_test::writeFile(logFile(),
                     "2024/01/10,B1,P1,Dup,I,FALSE\r\n"
                     "2024/01/10,B2,P2,Dup,I,FALSE\r\n"  // by hand: both kept
                     "2024/01/09,B3,P3,Old,I,FALSE\r\n");
  CDBInstallLog log(dir_.path());
  log.load();
  ASSERT_TRUE(log.find("Dup"));
  EXPECT_EQ(log.getCurrent().productID, "P2");  // first after sorting

  const Rec again{"2024/06/01", "B9", "P3", "Old", "I", true};
  ASSERT_TRUE(log.find("Old"));
  log.update(again);
  const Rec fresh{"2024/06/01", "B0", "P4", "New", "I", false};
  EXPECT_FALSE(log.find("New"));
  EXPECT_TRUE(log.isEnd());
  log.add(fresh);
  EXPECT_FALSE(log.find("new"));  // exact match only
  log.sort();
  log.save();

  EXPECT_EQ(vt_test::readFile(logFile()),
            "2024/06/01,B0,P4,New,I,FALSE\r\n"
            "2024/06/01,B9,P3,Old,I,TRUE\r\n"
            "2024/01/10,B2,P2,Dup,I,FALSE\r\n"
            "2024/01/10,B1,P1,Dup,I,FALSE\r\n");
}

// On a network share save writes nothing, and for a missing folder it neither throws nor creates
// the folder. An empty path does not count as a fixed drive, and saving no records leaves an empty
// file.
TEST_F(InstallLog, WritesOnlyIntoAnExistingFolderOnAFixedDrive) {
  {
    onNetworkShare();
    CDBInstallLog log(dir_.path());
    EXPECT_FALSE(log.isOnFixedDrive());
    log.add({"2024/05/01", "", "P", "N", "", false});
    log.save();
    EXPECT_FALSE(plat::path::fileExists(logFile()));
    onFixedDrive();
  }
  {
    CDBInstallLog log(dir_.file("gone"));
    log.add({"2024/05/01", "", "P", "N", "", false});
    EXPECT_NO_THROW(log.save());
    EXPECT_FALSE(plat::path::directoryExists(dir_.file("gone")));
  }
  EXPECT_FALSE(CDBInstallLog("").isOnFixedDrive());
  {
    vt_test::writeFile(logFile(), "2024/05/01,B,P,N,I,TRUE\r\n");
    CDBInstallLog log(dir_.path());  // an empty log empties the file
    log.save();
    EXPECT_EQ(vt_test::readFile(logFile()), "");
  }
}

}  // namespace
