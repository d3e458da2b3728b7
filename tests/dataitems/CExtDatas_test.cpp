/*
 * Exercises a list of comma-text entries whose key="value" pairs are looked up by key without
 * regard to case. setText splits a text into entries: double quotes group an entry and a doubled
 * quote stands for one quote. getText writes the entries back, quoting those that hold quotes.
 * setValue drops any pair with the same key and appends a new quoted pair at the end, and getValue
 * returns the quoted value of the first pair whose key matches. The round-trip cases check that
 * writing and then reading returns the same entries and values.
 */
#include "dataitems/CExtDatas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

// An empty list writes as empty text. A list holding one empty entry must therefore be written as
// a pair of quotes; otherwise it would read back as no entries at all.
TEST(ExtDatas, WritingTheCommaText) {
  CExtDatas d;
  EXPECT_EQ(d.getText(), "");
  d.setText("\"\"");
  EXPECT_EQ(d.entries(), Entries{""});
  EXPECT_EQ(d.getText(), "\"\"");
}

TEST(ExtDatas, ReadingTheCommaText) {
  struct Case {
    std::string text;
    Entries entries;
  };
  // Blanks and tabs around a comma are dropped and a bare space also separates entries. Text that
  // is empty or only blanks gives no entries, yet empty fields before, between or after commas
  // stay as empty entries. Inside quotes a comma is kept.
  const std::vector<Case> cases = {
      {"a=1,b=2", {"a=1", "b=2"}},
      {"a=1, b=2", {"a=1", "b=2"}},
      {"a=1 ,\t b=2", {"a=1", "b=2"}},
      {"a,,b", {"a", "", "b"}},
      {"a b", {"a", "b"}},
      {"  a", {"a"}},
      {"", {}},
      {"   ", {}},
      {"\"x, y\",z", {"x, y", "z"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {",a", {"", "a"}},
      {"a,", {"a", ""}},
      {"\"open", {"open"}},  // closing quote missing: the rest is the entry
      {std::string("a\0b", 3), {"a"}},  // a NUL ends the text
  };
  for (const Case& c : cases) {
    CExtDatas d;
    d.setText(c.text);
    EXPECT_EQ(d.entries(), c.entries) << c.text;
  }
}

// The key is matched without regard to case, so "mode" removes "Mode". The new pair goes to the
// end with the key spelled as passed and the value wrapped in quotes.
TEST(ExtDatas, SetValueQuotesAndMovesThePairToTheEnd) {
  CExtDatas d;
  d.setText("first=\"1\",Mode=\"a\",last=\"2\"");
  d.setValue("mode", "b");
  EXPECT_EQ(d.entries(), (Entries{"first=\"1\"", "last=\"2\"", "mode=\"b\""}));
  EXPECT_EQ(d.getValue("MODE"), "b");

  CExtDatas one;
  one.setValue("CalcEnabled", "false");
  ASSERT_EQ(one.entries().size(), 1u);
  // 19 bytes: CalcEnabled (11), '=' (1) and "false" with its quotes (7). getText then wraps the
  // entry in quotes and doubles its two inner quotes: 19 + 2 + 2 = 23.
  EXPECT_EQ(one.entries()[0].size(), 19u);
  EXPECT_EQ(one.getText(), "\"CalcEnabled=\"\"false\"\"\"");
  EXPECT_EQ(one.getText().size(), 23u);
}

TEST(ExtDatas, GetValue) {
  CExtDatas d;
  // getValue only returns a value that is in quotes. An unquoted value, an entry without '=' and a
  // missing key all read as empty, and when a key appears twice the first pair wins.
  d.setText("plain=1,noequals,InstallInfo=\"20240101\",InstallInfo=\"second\"");
  EXPECT_EQ(d.getValue("plain"), "");  // unquoted values read as empty
  EXPECT_EQ(d.getValue("noequals"), "");
  EXPECT_EQ(d.getValue("installinfo"), "20240101");
  EXPECT_EQ(d.getValue("absent"), "");
  // Entries holding quotes are written inside quotes with each inner quote doubled; the other
  // entries are written as they are.
  EXPECT_EQ(d.getText(), "plain=1,noequals,\"InstallInfo=\"\"20240101\"\"\",\"InstallInfo=\"\"second\"\"\"");
}

TEST(ExtDatas, ValuesSurviveWritingAndReading) {
  // The values cover a comma, quotes, empty text, edge blanks, '=', double-byte text, and a
  // double-byte text followed by a backslash.
  const std::string values[] = {"a,b", "say \"hi\"", "", " blanks ", "表示", "ソ\\", "x=y"};
  for (const std::string& v : values) {
    CExtDatas d;
    d.setValue("Key", v);
    d.setValue("Other", "1");
    CExtDatas back;
    back.setText(d.getText());
    EXPECT_EQ(back.getValue("Key"), v) << v;
    EXPECT_EQ(back.getValue("Other"), "1");
    // Writing the list that was read back gives the same text again, so the written form is
    // stable.
    EXPECT_EQ(back.getText(), d.getText());
  }
}

TEST(ExtDatas, UntouchedEntriesKeepTheirOrder) {
  CExtDatas d;
  d.setText("x,a=\"1\",y,b=\"2\"");
  d.setValue("A", "3");
  // Entries that were not touched keep their relative order. Only the pair that was set moves to
  // the end, spelled as passed to setValue.
  EXPECT_EQ(d.entries(), (Entries{"x", "y", "b=\"2\"", "A=\"3\""}));
  CExtDatas back;
  back.setText(d.getText());
  EXPECT_EQ(back.entries(), d.entries());
}

// The installer reads the kit database's install information this way.
TEST(ExtDatas, InstallInfoFromSysData) {
  CExtDatas sys;
  sys.setValue("InstallInfo", "2024/05/01 基本データ");
  sys.setValue("Other", "x");
  std::string stored = sys.getText();
  CExtDatas read;
  read.setText(stored);
  EXPECT_EQ(read.getValue("InstallInfo"), "2024/05/01 基本データ");
}

}  // namespace

TEST(ExtDatas, BrokenCharacterKeepsQuotesAndCommas) {
  // A lead byte pairs only with a valid trail byte: the quote or comma after
  // a lone one is still a quote or comma.
  for (const std::string v : {"\x81", "a\x81", "\x81\"", "\xE0,", "\x9F"}) {
    CExtDatas d;
    d.setValue("Key", v);
    CExtDatas back;
    back.setText(d.getText());
    EXPECT_EQ(back.getValue("Key"), v) << v;
    EXPECT_EQ(back.entries(), d.entries()) << v;
  }
  CExtDatas d;
  // The lone byte inside quotes does not take the comma after it, so the quoted entry keeps that
  // comma.
  d.setText("\"\x81,\",x");
  EXPECT_EQ(d.entries(), (Entries{"\x81,", "x"}));
  CExtDatas back;
  back.setText(d.getText());
  EXPECT_EQ(back.entries(), d.entries());
}
