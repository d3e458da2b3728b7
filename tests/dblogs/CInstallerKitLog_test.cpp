/*
 * Exercises CInstallerKitLog, one shared log of installer kit records that it writes to and reads
 * from Brellmark.Log in the folder given to getInstance, one comma-separated line per record. The
 * tests add records, save, load them back and compare them through the log's own cursor (first,
 * isEnd, next, getCurrent), so every check of contents also moves that cursor past the end. Load
 * merges lines by kit name, reports faulty lines in message boxes and sorts; sort, find and add
 * are also checked on their own. The fixture resets the shared instance after each test, so each
 * test binds it afresh.
 */
#include "Src/DBModuleV2/CInstallerKitLog.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/dblogs/log_fixture.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

using VantrelDBModuleV2::CInstallerKitLog;
using Rec = CInstallerKitLog::ST_LogData;

namespace {

class KitLog : public vt_test::LogTest {
 protected:
  // The shared log is reset before the base teardown clears the mount data, so no later test
  // inherits this test's folder, drive kind or records.
  void TearDown() override {
    CInstallerKitLog::resetInstanceForTest();
    LogTest::TearDown();
  }
  std::string logFile() const { return dir_.file("Brellmark.Log"); }

  // Leaves the log's cursor past the last record; a caller that needs a current record afterwards
  // must find or add again.
  static std::vector<Rec> all(CInstallerKitLog& log) {
    std::vector<Rec> out;
    for (log.first(); !log.isEnd(); log.next()) out.push_back(log.getCurrent());
    return out;
  }
  // Brackets keep the names apart, so a whole order compares as one string.
  static std::string names(CInstallerKitLog& log) {
    std::string s;
    for (const Rec& r : all(log)) s += "[" + r.kitName + "]";
    return s;
  }
};

TEST_F(KitLog, WritesAndReadsTheLineFormat) {
  auto log = CInstallerKitLog::getInstance(dir_.path());
  EXPECT_EQ(log->getLogPath(), dir_.path() + "/Brellmark.Log");
  EXPECT_TRUE(log->isOnFixedDrive());
  log->add({"2024年度 更新キット(01)", "2024/05/01 10:20:30", "20240501", "VT", "KS0001", "01"});
  log->save();
  // Values holding a blank are quoted and the others are written bare; each line ends in CR LF.
  EXPECT_EQ(vt_test::readFile(logFile()),
            "\"2024年度 更新キット(01)\",\"2024/05/01 10:20:30\",20240501,VT,KS0001,01\r\n");

  log->add({"x", "", "", "", "", ""});  // gone again with the reload
  log->load();
  EXPECT_EQ(all(*log),
            (std::vector<Rec>{{"2024年度 更新キット(01)", "2024/05/01 10:20:30", "20240501", "VT", "KS0001", "01"}}));
}

TEST_F(KitLog, LineBreaksInAKitNameStayOnTheRecordsLine) {
  auto log = CInstallerKitLog::getInstance(dir_.path());
  log->add({"Kit\r\nA", "2024/05/01", "1", "2", "3", "4"});
  log->save();
  // CR and LF each become one blank, so the two-character break turns into two blanks and the
  // record stays on one line.
  EXPECT_EQ(vt_test::readFile(logFile()), "\"Kit  A\",2024/05/01,1,2,3,4\r\n");
  plat::ScopedRecordingMessageBox box;
  log->load();
  // The rewritten name loads back without any faulty-line message.
  EXPECT_TRUE(box->shown().empty());
  EXPECT_EQ(all(*log), (std::vector<Rec>{{"Kit  A", "2024/05/01", "1", "2", "3", "4"}}));
}

TEST_F(KitLog, LoadAcceptsFiveValuesMergesNamesAndReportsFaultyLines) {
  vt_test::writeFile(logFile(),
                     "\"Kit 1\",2024/05/01,A,01,S,1\r\n"
                     "\"Kit 2\",2024/05/01,B,01,S\r\n"  // five values
                     "\r\n"
                     "\"Kit 1\",2024/05/01,C,01,S,3\r\n"  // replaces line 1 in its place
                     "a,b,c,d\r\n"
                     "a,b,c,d,e,f,g\r\n"
                     "\"Kit 3\",A,C,01,S,3\r\n");  // no date: faulty, never a refused log
  auto log = CInstallerKitLog::getInstance(dir_.path());
  plat::ScopedRecordingMessageBox box;
  log->load();
  // There is one message per faulty line, in file order, each giving the log's path, a CR LF and
  // the line number.
  ASSERT_EQ(box->shown().size(), 3u);
  EXPECT_EQ(box->shown()[2].text, logFile() + "\r\n7行目のデータに誤りがあります。");
  EXPECT_EQ(box->shown()[0].caption, "CInstallerKitLog::load");
  EXPECT_EQ(box->shown()[0].text, logFile() + "\r\n5行目のデータに誤りがあります。");
  EXPECT_EQ(box->shown()[0].icon, plat::MsgIcon::Warning);
  EXPECT_EQ(box->shown()[1].text, logFile() + "\r\n6行目のデータに誤りがあります。");

  EXPECT_EQ(all(*log), (std::vector<Rec>{{"Kit 1", "2024/05/01", "C", "01", "S", "3"},
                                          {"Kit 2", "2024/05/01", "B", "01", "S", ""}}));
  log->save();
  // The empty sixth value is written back as a trailing comma.
  EXPECT_EQ(vt_test::readFile(logFile()),
            "\"Kit 1\",2024/05/01,C,01,S,3\r\n"
            "\"Kit 2\",2024/05/01,B,01,S,\r\n");

  try {
    // Four values are too few, so convToStruct throws instead of returning a partial record.
    CInstallerKitLog::convToStruct("a,b,c,d");
    FAIL();
  } catch (const plat::EInOutError& e) {
    EXPECT_STREQ(e.what(), "CInstallerKitLog::convToStruct");
  }
}

TEST_F(KitLog, SortsByDayThenIdSecondPartThenNameKey) {
  // The key is the text before the last blank, with trailing blanks trimmed and full-width letters
  // and blanks made half-width. A name without a blank has an empty key, and the double-byte
  // characters stay whole.
  EXPECT_EQ(CInstallerKitLog::nameKey("Kit A 2"), "Kit A");
  EXPECT_EQ(CInstallerKitLog::nameKey("ＫＩＴ　Ａ  3"), "KIT A");
  EXPECT_EQ(CInstallerKitLog::nameKey("NoBlank"), "");
  EXPECT_EQ(CInstallerKitLog::nameKey("表ソ 1"), "表ソ");

  auto log = CInstallerKitLog::getInstance(dir_.path());
  // Only the day counts, so the two times on the same day tie and Kit A 2 comes before Kit B 1 by
  // name key.
  log->add({"Kit B 1", "2024/05/01 09:00:00", "", "", "S1", ""});
  log->add({"Kit A 2", "2024/05/01 23:59:59", "", "", "S1", ""});
  log->add({"Solo", "2024/05/01", "", "", "S1", ""});
  log->add({"Kit C 1", "2024/05/01", "", "", "S2", ""});
  log->add({"Kit 0 1", "2024/04/30", "", "", "S1", ""});
  log->add({"Kit Z 9", "2024/05/02", "", "", "S0", ""});
  log->sort();
  // 05/02 first; within 05/01 "S2" before "S1"; the "S1" run crosses into
  // 04/30 and is ordered by name key, the name without a blank first.
  EXPECT_EQ(names(*log), "[Kit Z 9][Kit C 1][Solo][Kit 0 1][Kit A 2][Kit B 1]");

  log->add({"Bad", "not a date", "", "", "", ""});
  // A date that does not convert makes sort throw, and no record is lost: all seven remain.
  EXPECT_THROW(log->sort(), plat::EConvertError);
  EXPECT_EQ(all(*log).size(), 7u);
}

TEST_F(KitLog, FindAndAddGoByKitNameOnly) {
  auto log = CInstallerKitLog::getInstance(dir_.path());
  log->load();
  // On an empty log find fails and leaves no current record, so getCurrent throws.
  EXPECT_FALSE(log->find({"Kit 1", "", "", "", "", ""}));
  EXPECT_THROW(log->getCurrent(), plat::EInvalidOperation);
  log->add({"Kit 1", "2024/05/01", "A", "01", "S", "1"});
  log->add({"Kit 2", "2024/05/01", "B", "01", "S", "1"});
  // A name already held replaces its record in place instead of adding a third.
  log->add({"Kit 1", "2024/06/01", "C", "02", "T", "2"});
  EXPECT_EQ(log->getCurrent().kitIdPart4, "C");  // the cursor stays on the added record
  EXPECT_EQ(all(*log).size(), 2u);
  // find compares the kit name only; the probe's other values are ignored and the held record
  // comes back whole.
  ASSERT_TRUE(log->find({"Kit 1", "other", "", "", "", ""}));
  EXPECT_EQ(log->getCurrent(), (Rec{"Kit 1", "2024/06/01", "C", "02", "T", "2"}));
  // The match is case-sensitive, and a failed find leaves the cursor at the end.
  EXPECT_FALSE(log->find({"kit 1", "", "", "", "", ""}));
  EXPECT_TRUE(log->isEnd());
}

TEST_F(KitLog, LoadOfManyLinesKeepsOneRecordPerNameAtItsFirstPlace) {
  // Every name three times, the later lines carrying newer values.
  const int kNames = 500;
  // Three rounds of the same 500 names make 1500 lines, which load into 500 records, each holding
  // the values of its last line.
  std::string text;
  for (int round = 1; round <= 3; ++round)
    for (int k = 0; k < kNames; ++k)
      text += "\"Kit " + std::to_string(k) + "\",2024/05/01,R" + std::to_string(round) + ",01,S,1\r\n";
  vt_test::writeFile(logFile(), text);
  auto log = CInstallerKitLog::getInstance(dir_.path());
  log->load();
  const std::vector<Rec> recs = all(*log);
  ASSERT_EQ(recs.size(), static_cast<std::size_t>(kNames));
  // One day, one second part: the sort orders by name key ("Kit") only, and
  // records equal there keep the order of their first lines.
  for (int k = 0; k < kNames; ++k) {
    EXPECT_EQ(recs[k].kitName, "Kit " + std::to_string(k));
    EXPECT_EQ(recs[k].kitIdPart4, "R3");
  }
}

TEST_F(KitLog, EachRunUsesTheLogOfItsTarget) {
  vt_test::TempDir other;
  vt_test::writeFile(logFile(), "First,2024/05/01,A,01,S,1\r\n");

  auto log = CInstallerKitLog::getInstance(dir_.path());
  log->load();
  EXPECT_EQ(CInstallerKitLog::getInstance(dir_.path()), log);
  EXPECT_EQ(names(*log), "[First]");  // the same folder keeps the records

  // A second folder rebinds the same object: its path changes and its records are dropped, so each
  // save writes only to the log of the folder bound last.
  auto second = CInstallerKitLog::getInstance(other.path());
  EXPECT_EQ(second, log);
  EXPECT_EQ(log->getLogPath(), other.path() + "/Brellmark.Log");
  EXPECT_TRUE(log->isEnd());  // records dropped until the next load
  log->load();
  log->add({"Second", "2024/06/01", "B", "01", "S", "1"});
  log->save();

  EXPECT_EQ(vt_test::readFile(logFile()), "First,2024/05/01,A,01,S,1\r\n");
  EXPECT_EQ(vt_test::readFile(other.file("Brellmark.Log")), "Second,2024/06/01,B,01,S,1\r\n");
}

TEST_F(KitLog, WritesOnlyIntoAnExistingFolderOnAFixedDrive) {
  onNetworkShare();
  auto log = CInstallerKitLog::getInstance(dir_.path());
  EXPECT_FALSE(log->isOnFixedDrive());
  log->add({"Kit", "2024/05/01", "", "", "", ""});
  // On a network share save writes nothing and does not throw.
  log->save();
  EXPECT_FALSE(plat::path::fileExists(logFile()));

  onFixedDrive();
  // This rebinds the same instance that log points to, this time to a folder that does not exist.
  CInstallerKitLog::getInstance(dir_.file("gone"));
  log->add({"Kit", "2024/05/01", "", "", "", ""});
  // Saving into a missing folder neither throws nor creates the folder.
  EXPECT_NO_THROW(log->save());
  EXPECT_FALSE(plat::path::directoryExists(dir_.file("gone")));
}

}  // namespace
