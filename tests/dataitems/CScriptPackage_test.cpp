/*
 * Tests CFieldLabelMap, which translates between short labels and field names and gives field IDs.
 * Also tests CScriptPackage, which keeps one script per field ID and packs them into a string.
 * Each key and each text in that string is followed by "{#}". Keys are ordered by field name and
 * use the label where one exists. Unpacking trims texts and keeps the first text per field.
 * Packing throws for texts that could not be read back as written.
 */
#include "dataitems/CScriptPackage.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/CException.h"
#include "dataitems/CFieldLabelMap.h"

using DataConverter::CScriptPackage;

namespace {

// A label gives its name, and "*name" gives its label. A "*name" with no label gives the bare
// name, and an unknown plain string comes back unchanged.
TEST(FieldLabelMap, Resolve) {
  CFieldLabelMap m;
  const char* cases[][2] = {
      {"D", "Suuryou"},     {"*Suuryou", "D"},  {"Meisyou", "Meisyou"},
      {"*Memo", "I"},       {"0A", "DBCode"},   {"*DBCode", "0A"},
      {"&", "RefScript"},   {"*RefScript", "&"}, {"xEB", "BkupTanka"},
      {"*Hash", "Hash"},    {"*", ""},          {"", ""},
      {"d", "d"},           {"Z", "Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(m.resolve(c[0]), c[1]) << c[0];
}

// Names match case-insensitively and labels only exactly, and anything unmatched gives 0.
TEST(FieldLabelMap, FieldIDs) {
  CFieldLabelMap m;
  EXPECT_EQ(m.getFieldID("D"), 26);
  EXPECT_EQ(m.getFieldID("Suuryou"), 26);
  EXPECT_EQ(m.getFieldID("suuryou"), 26);
  EXPECT_EQ(m.getFieldID("xP"), 376);
  EXPECT_EQ(m.getFieldID("xp"), 0);  // labels are exact
  EXPECT_EQ(m.getFieldID("nothing"), 0);
  EXPECT_EQ(m.getFieldID(""), 0);
}

// An empty package packs to an empty string. In the second package the sort by name (Abstract,
// Hash, Kingaku) puts K before Hash before F.
TEST(ScriptPackage, PackOrdersByFieldNameAndUsesLabels) {
  CScriptPackage p;
  EXPECT_EQ(p.pack(), "");
  p.setScript(26, "q");
  p.setScript(27, "p");
  EXPECT_EQ(p.pack(), "D{#}q{#}E{#}p{#}");

  CScriptPackage k;
  k.setScript(29, "kin");  // Kingaku, label F
  k.setScript(34, "abs");  // Abstract, label K
  k.setScript(49, "h");    // Hash, no label
  EXPECT_EQ(k.pack(), "K{#}abs{#}Hash{#}h{#}F{#}kin{#}");
}

// The first non-empty text wins, by ID or by name alike, and an unknown ID gives an empty script.
TEST(ScriptPackage, SetKeepsTheFirstTextAndIgnoresEmptyOnes) {
  CScriptPackage p;
  p.setScript(26, "");
  EXPECT_EQ(p.pack(), "");
  p.setScript(26, "first");
  p.setScript(26, "second");
  p.setScript(26, "");
  EXPECT_EQ(p.getScript(26), "first");
  EXPECT_EQ(p.getScriptByName("Suuryou"), "first");
  EXPECT_EQ(p.getScriptByName("suuryou"), "");  // names are exact here
  EXPECT_EQ(p.getScript(27), "");
  p.setScriptByName("Suuryou", "  kept as given  ");
  EXPECT_EQ(p.getScript(26), "first");
  p.clear();
  EXPECT_EQ(p.getScript(26), "");
}

TEST(ScriptPackage, PackAndUnpackRoundTrip) {
  CScriptPackage p;
  p.setScript(26, "&a = 1 : &a * 2");
  p.setScript(27, "cell[\"E\"] + 表示");
  p.setScript(162, "  ソ\\  ");  // RefScript, label "&"
  CScriptPackage back;
  back.unpack(p.pack());
  EXPECT_EQ(back.getScript(26), "&a = 1 : &a * 2");
  EXPECT_EQ(back.getScript(27), "cell[\"E\"] + 表示");
  EXPECT_EQ(back.getScript(162), "ソ\\");  // trimmed
  EXPECT_EQ(back.scripts().size(), 3u);
}

// Unpack drops keys without a text and the tail after the last separator. It skips blank texts,
// keeps the first of duplicate keys, and never replaces a script already held, even when the same
// field is named by label or by full name.
TEST(ScriptPackage, UnpackEdgeCases) {
  CScriptPackage a;
  a.unpack("D{#}one{#}D{#}two{#}");
  EXPECT_EQ(a.getScript(26), "one");

  CScriptPackage b;
  b.unpack("D{#}one{#}E{#}");  // key without text
  EXPECT_EQ(b.scripts().size(), 1u);

  CScriptPackage c;
  c.unpack("D{#}one{#}trailing");  // after the last separator: ignored
  EXPECT_EQ(c.scripts().size(), 1u);

  CScriptPackage d;
  d.unpack("{#}x{#}");  // a key that names nothing
  EXPECT_EQ(d.getScriptByName(""), "x");

  CScriptPackage e;
  e.unpack("D{#}   {#}E{#}p{#}");  // a blank text is skipped
  EXPECT_EQ(e.getScript(26), "");
  EXPECT_EQ(e.getScript(27), "p");

  CScriptPackage f;
  f.setScript(26, "held");
  f.unpack("D{#}new{#}Suuryou{#}newer{#}");
  EXPECT_EQ(f.getScript(26), "held");
}

// Pack and unpack must scan whole characters, so a "{" that is a trail byte does not start a
// separator.
TEST(ScriptPackage, SeparatorInsideADoubleByteCharacterIsNoSeparator) {
  // "\x83{" is one character whose trail byte is "{".
  std::string text = std::string("a\x83{#}b");
  CScriptPackage p;
  p.setScript(26, text);
  std::string packed = p.pack();
  CScriptPackage back;
  back.unpack(packed);
  EXPECT_EQ(back.getScript(26), text);
}

// The error names the location and the label of the offending field. A trailing lead byte with no
// trail byte is refused too.
TEST(ScriptPackage, PackRefusesTextsThatWouldReadBackShifted) {
  CScriptPackage p;
  p.setScript(26, "a {#} b");
  try {
    p.pack();
    FAIL() << "packed";
  } catch (const RunTimeException& e) {
    EXPECT_EQ(e.getLocation(), "CScriptPackage::pack");
    EXPECT_NE(e.getMessage().find("D"), std::string::npos);
  }
  CScriptPackage q;
  q.setScript(27, std::string("tail\x83"));  // half a double-byte character
  EXPECT_THROW(q.pack(), RunTimeException);
}

}  // namespace
