/*
 * Tests the database kind helpers: the two-way mapping between kind numbers 1 to 8 and their
 * extensions, the check for path-coded databases, and two maps pairing database files with codes,
 * one over strings and one over string views, which must always answer alike. ViewTable is checked
 * against std::unordered_map over a long seeded run of adds, assigns and erases, then through a
 * move and a clear.
 */
#include "Src/DBModuleV2/DBKinds.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <stdexcept>
#include <unordered_map>

#include "Src/DBModuleV2/ViewIndex.h"

using namespace VantrelDBModuleV2;

TEST(DBKinds, Conversions) {
  const char* exts[] = {"", "NSD", "NZZ", "NST", "NSK", "NRP", "NJB", "NTN", "NSP"};
  for (int k = 1; k <= 8; ++k) {
    // Kinds are numbered in this array's order, and every kind maps both ways.
    EXPECT_EQ(getDBKind(exts[k]), k);
    EXPECT_EQ(getDBExtension(k), exts[k]);
  }
  // getDBKind matches only the exact upper-case extension without a dot; any other text gives 0.
  EXPECT_EQ(getDBKind("nsd"), 0);
  EXPECT_EQ(getDBKind(".NSD"), 0);
  EXPECT_EQ(getDBExtension(0), "");
  // Numbers outside 1 to 8 have no extension.
  EXPECT_EQ(getDBExtension(9), "");
  // Only NJB and NTN count, in any letter case, and only as the extension of the last path element
  // with a non-empty stem.
  EXPECT_TRUE(isPathCodedDB("/a/field.njb"));
  EXPECT_TRUE(isPathCodedDB("/a/x.NTN"));
  EXPECT_FALSE(isPathCodedDB("/a/x.NSD"));
  EXPECT_FALSE(isPathCodedDB("/a.NJB/x"));
  EXPECT_TRUE(isPathCodedDB("x.nJb"));
  for (const char* other : {"/a/x.NJBX", "/a/x.NJ", "/a/.NJB", "/a/x.\x82\x6ejb", "/a/x"})
    EXPECT_FALSE(isPathCodedDB(other)) << other;
}

TEST(DBFileAndCodeMap, DuplicateCodeFailsAndKeepsFirstPairing) {
  CDBFileAndCodeMap m;
  m.add("/k/a.NSD", "P1");
  try {
    // A code that another file already holds is refused with runtime_error, and the first pairing
    // stays.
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
  // Re-adding a file under a new code moves it: the old code finds nothing and the count stays 1.
  m.add("/k/a.NSD", "P2");
  EXPECT_EQ(m.getFileOfCode("P1"), "");
  EXPECT_EQ(m.getFileOfCode("P2"), "/k/a.NSD");
  EXPECT_EQ(m.count(), 1);
  m.add("/k/b.NSD", "P1");  // the old code is free again
  // An empty code finds nothing. Removing the unknown code changes nothing, so removing P2 leaves
  // only b.NSD under P1.
  EXPECT_EQ(m.getFileOfCode(""), "");
  m.remove("P2");
  m.remove("nope");
  EXPECT_EQ(m.count(), 1);
  m.clear();
  EXPECT_EQ(m.count(), 0);
}

// The map over views answers as the one over strings after every step.
TEST(DBFileAndCodeMap, OverViewsAsOverStrings) {
  struct Step {
    const char* op;  // add, remove, clear
    const char* file;
    const char* code;
  };
  const Step steps[] = {{"add", "/k/a.NSD", "P1"}, {"add", "/k/b.NSD", "P1"}, {"add", "/k/a.NSD", "P2"},
                        {"add", "/k/b.NSD", "P1"}, {"add", "/k/c.NSD", "P3"}, {"add", "/k/c.NSD", "P1"},
                        {"remove", "", "P3"},      {"remove", "", "P1"},      {"add", "/k/c.NSD", "P3"},
                        {"remove", "", "nope"},    {"add", "/k/d.NSD", ""},   {"clear", "", ""},
                        {"add", "/k/a.NSD", "P2"}};
  const char* const codes[] = {"P1", "P2", "P3", "", "nope"};
  CDBFileAndCodeMap strings;
  ViewFileAndCodeMap views;
  // A deque keeps its elements in place as more are added, so the strings the view map points into
  // stay valid for the whole test.
  std::deque<std::string> texts;  // what the views point into, a copy per step
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.op) + " " + step.file + " " + step.code);
    const std::string& file = texts.emplace_back(step.file);
    const std::string& code = texts.emplace_back(step.code);
    if (std::string_view(step.op) == "add") {
      bool stringsThrew = false, viewsThrew = false;
      try {
        strings.add(file, code);
      } catch (const std::runtime_error&) {
        stringsThrew = true;
      }
      try {
        views.add(file, code);
      } catch (const std::runtime_error&) {
        viewsThrew = true;
      }
      // Both maps must refuse exactly the same steps.
      EXPECT_EQ(viewsThrew, stringsThrew);
    } else if (std::string_view(step.op) == "remove") {
      strings.remove(code);
      views.remove(code);
    } else {
      strings.clear();
      views.clear();
    }
    EXPECT_EQ(views.count(), strings.count());
    // Every lookup, the empty and unknown codes included, must agree after each step.
    for (const char* c : codes) EXPECT_EQ(views.getFileOfCode(c), strings.getFileOfCode(c)) << c;
  }
}

// Adding, setting and erasing many keys (runs that wrap round the table,
// erasures inside them) leaves what a map of strings holds.
TEST(ViewTable, HoldsWhatAMapWouldAfterAnyMixOfSteps) {
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) keys.push_back("/k/file" + std::to_string(i) + ".NSD");
  // A fixed seed makes every run the same.
  std::mt19937 random(12345);
  ViewTable<int> table;
  std::unordered_map<std::string, int> expected;
  for (int step = 0; step < 20000; ++step) {
    // The first 10000 steps draw from 40 keys, so adds, assigns and erases keep hitting the same
    // few keys; the later steps use all 300 and let the table grow.
    const std::string& key = keys[random() % (step < 10000 ? 40 : keys.size())];
    const int value = static_cast<int>(random() % 1000);
    switch (random() % 4) {
      case 0:
        // add reports an insert only for a missing key and leaves an existing value alone, as
        // emplace does.
        EXPECT_EQ(table.add(key, value), expected.emplace(key, value).second);
        break;
      case 1:
        table.assign(key, value);
        expected[key] = value;
        break;
      default:
        // erase reports whether the key was there.
        EXPECT_EQ(table.erase(key), expected.erase(key) == 1);
        break;
    }
    // Everything is compared every 97 steps and after the last one.
    if (step % 97 == 0 || step == 19999) {
      ASSERT_EQ(table.size(), expected.size()) << step;
      for (const std::string& k : keys) {
        const int* found = table.find(k);
        const auto it = expected.find(k);
        ASSERT_EQ(found != nullptr, it != expected.end()) << k << " at step " << step;
        if (found) {
          EXPECT_EQ(*found, it->second);
        }
      }
      // allKeys must hold for each stored key, so the table keeps no key the map lacks.
      EXPECT_TRUE(table.allKeys([&](std::string_view k) { return expected.count(std::string(k)) == 1; }));
    }
  }
  // The moved-from table is left empty and finds nothing, and clear empties the target.
  ViewTable<int> moved = std::move(table);
  EXPECT_EQ(moved.size(), expected.size());
  EXPECT_EQ(table.size(), 0u);  // NOLINT: the one moved from is left empty
  EXPECT_EQ(table.find(keys[0]), nullptr);
  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved.find(keys[0]), nullptr);
}
