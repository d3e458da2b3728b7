// The Hash of a new row: its form under a fixed clock and random source,
// candidates a row already holds, and a list where every candidate is taken.
#include "Src/DBModuleV2/UniqueHash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CDataList.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "foundation/CException.h"
#include "platform/datetime.h"
#include "tests/support/fixed_hash_sources.h"

using namespace VantrelDBModuleV2;
using vt_test::FixedHashSources;

namespace {

// 2024/05/17 is day 45429 after 1899/12/30: letter "h" (45429 mod 26 = 7).
plat::DateTime at(int year, int month, int day, int hour = 10, int minute = 0, int second = 5) {
  // A day serial plus the time as a fraction of a day; e.g. 10:00:05 adds 36005/86400.
  return plat::DateTime(plat::DateTime::fromYmd(year, month, day).serial() +
                        (hour * 3600 + minute * 60 + second) / 86400.0);
}

// A row carrying only a Hash, so that it occupies one candidate.
void addRowWithHash(CDataList& list, const std::string& hash) {
  auto row = std::make_shared<CStdData>();
  row->setFieldText(fid::Hash, hash);
  list.add(row);
}

// The Hash is built from four parts in order. First come the source's first two characters, then
// the draw's last three digits zero-padded, then the day letter. Last is the number, padded to at
// least two digits. So draw 12345 gives "345", and number 123 stays "123". June 4 is 18 days after
// May 17, so 7 + 18 = 25 gives "z", and June 5 wraps to "a".
TEST(UniqueHash, TwoCharactersThreeDigitsTheDayLetterAndTheNumber) {
  const struct {
    plat::DateTime now;
    int draw;
    const char* source;
    int number;
    const char* hash;
  } cases[] = {
      {at(2024, 5, 17), 5, "ST", 7, "ST005h07"},
      {at(2024, 5, 17), 12345, "SD", 0, "SD345h00"},  // the last three digits
      {at(2024, 5, 17), 42, "SUX", 123, "SU042h123"},
      {at(2024, 5, 17), 42, "S", 3, "S042h03"},
      {at(2024, 5, 17), 42, "", 3, "042h03"},
      {at(2024, 5, 17), 42, "明細表", 3, "明細042h03"},  // characters, not bytes
      {at(2024, 6, 4), 1, "ST", 1, "ST001z01"},
      {at(2024, 6, 5), 1, "ST", 1, "ST001a01"},  // the letters wrap
  };
  for (const auto& c : cases) {
    FixedHashSources fixed(c.now, {c.draw});
    CDataList list;
    EXPECT_EQ(createUniqueHash(list, c.source, c.number), c.hash);
  }
}

// The bound is the seconds since midnight plus one. 10:00:05 is 36005 seconds, giving 36006;
// midnight gives 1, and 23:59:59 gives 86400.
TEST(UniqueHash, TheDrawIsBoundedByTheSecondsSinceMidnightPlusOne) {
  const struct {
    plat::DateTime now;
    int bound;
  } cases[] = {{at(2024, 5, 17, 0, 0, 0), 1}, {at(2024, 5, 17, 10, 0, 5), 36006}, {at(2024, 5, 17, 23, 59, 59), 86400}};
  for (const auto& c : cases) {
    FixedHashSources fixed(c.now, {0});
    CDataList list;
    createUniqueHash(list, "ST", 1);
    EXPECT_EQ(fixed.bounds(), std::vector<int>{c.bound});
  }
}

// Draws 5 and 7 hit held Hashes, the first only after its trailing space is trimmed. Draw 9 gives
// ST009h07, which is free because the held ST009h08 has another number. That makes three draws and
// three bounds, and the list's cursor is left where it was.
TEST(UniqueHash, ACandidateARowHoldsIsDrawnAgain) {
  FixedHashSources fixed(at(2024, 5, 17), {5, 7, 9});
  CDataList list;
  addRowWithHash(list, "ST005h07 ");  // compared right-trimmed
  addRowWithHash(list, "ST007h07");
  addRowWithHash(list, "ST009h08");
  list.seek(1);
  EXPECT_EQ(createUniqueHash(list, "ST", 7), "ST009h07");
  EXPECT_EQ(fixed.bounds().size(), 3u);
  EXPECT_EQ(list.current(), list.at(1));  // the cursor stays
}

// With every three-digit candidate but 777 held, all kHashRandomTries random tries collide. The
// digits are then tried in order, which finds 777.
TEST(UniqueHash, AfterTheRandomTriesTheDigitsAreTriedInOrder) {
  CDataList list;
  for (int d = 0; d < 1000; ++d) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", d);
    if (d != 777) addRowWithHash(list, std::string("ST") + digits + "h07");
  }
  {
    FixedHashSources fixed(at(2024, 5, 17), {5});
    EXPECT_EQ(createUniqueHash(list, "ST", 7), "ST777h07");
    EXPECT_EQ(fixed.bounds().size(), static_cast<std::size_t>(kHashRandomTries));
  }

  // Once 777 is held too, a RunTimeException names the source and the number and reports
  // createUniqueHash as its location.
  addRowWithHash(list, "ST777h07");
  FixedHashSources fixed(at(2024, 5, 17), {5});
  try {
    createUniqueHash(list, "ST", 7);
    FAIL() << "no error";
  } catch (const RunTimeException& e) {
    EXPECT_NE(e.getMessage().find("元の文字 : ST"), std::string::npos);
    EXPECT_NE(e.getMessage().find("番号 : 7"), std::string::npos);
    EXPECT_EQ(e.getLocation(), "createUniqueHash");
  }
  // Another number has free candidates.
  EXPECT_EQ(createUniqueHash(list, "ST", 8), "ST005h08");
}

}  // namespace
