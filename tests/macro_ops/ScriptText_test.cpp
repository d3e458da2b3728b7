/*
 * Checks the text helpers on CP932 byte texts. field picks a delimited field by a 1-based index
 * given as text. substring takes characters from a start and count given as texts. position gives
 * the character index of a search text. A double-byte character counts once, and its trail byte
 * never matches a single-byte delimiter or search.
 */
#include "macro/ops/ScriptText.h"

#include <gtest/gtest.h>

namespace {

using namespace Script::ops;

TEST(ScriptText, FieldOfADelimitedText) {
  struct Case {
    const char* text;
    const char* index;
    const char* delimiters;
    const char* field;
  } cases[] = {
      {"a,b,c", "2", ",", "b"},
      {"a,b,c", "4", ",", ""},
      {"a,b,c", "0", ",", ""},
      {"a,b,c", "-1", ",", ""},
      {"a,b,c", "x", ",", ""},
      {"a,b,c", "2.0", ",", ""},
      {"a;b", "2", ";", "b"},
      {"a;b,c", "2", ";,", "b"},
      {"a,,c", "2", ",", ""},
      {"a,,c", "3", ",", "c"},
      {"a,b,", "3", ",", ""},
      {"a,\"b,c\",d", "2", ",", "\"b,c\""},
      {"a,\"b,c\",d", "3", ",", "d"},
      {"  a,b  ", "1", ",", "a"},
      {"", "1", ",", ""},
      {"   ", "1", ",", ""},
      // A trail byte 0x5C or 0x7C is no delimiter.
      {"表|ソ", "2", "|", "ソ"},
      {"ソ\\x", "1", "\\", "ソ"},
  };
  // The index must be a plain positive integer, so "2.0", "0", "-1" and "x" give "". Each
  // delimiter character splits the text, and a quoted part keeps its delimiters and its quotes.
  // Blanks around the text are trimmed, and empty fields give "".
  for (const Case& c : cases)
    EXPECT_EQ(field(c.text, c.index, c.delimiters), c.field)
        << '"' << c.text << "\" " << c.index << " \"" << c.delimiters << '"';
}

TEST(ScriptText, SubstringCountsCharacters) {
  struct Case {
    const char* text;
    const char* start;
    const char* count;
    const char* part;
  } cases[] = {
      {"あいう", "2", "1", "い"},
      {"abcdef", "2", "3", "bcd"},
      {"abcdef", "0", "2", "ab"},
      {"abcdef", "-7", "2", "ab"},
      {"abcdef", "6", "5", "f"},
      {"abcdef", "7", "1", ""},
      {"abcdef", "2", "-5", ""},
      {"abcdef", "2", "0", ""},
      {"aあbい", "2", "2", "あb"},
      {"", "1", "1", ""},
      // Each position that is no integer counts as -1 on its own.
      {"abcdef", "x", "2", "ab"},
      {"abcdef", "1.5", "2", "ab"},
      {"abcdef", "2", "y", ""},
      {"abcdef", "3", "99999999999", "cdef"},
      {"abcdef", "99999999999", "1", ""},
      // A lone lead byte at the end is one character.
      {"a\x82", "2", "1", "\x82"},
  };
  // A start below 1 clamps to 1, so "0" and "-7" both begin at "a". A count that runs past the end
  // is cut short, and a count of zero or less gives "". A start or count that is not an integer
  // acts as -1, so "x" starts at 1 while "y" gives "".
  for (const Case& c : cases)
    EXPECT_EQ(substring(c.text, c.start, c.count), c.part) << '"' << c.text << "\" " << c.start << ' ' << c.count;
}

TEST(ScriptText, PositionCountsCharactersOnCharacterBoundaries) {
  struct Case {
    const char* text;
    const char* search;
    std::int64_t pos;
  } cases[] = {
      {"abc", "abc", 1}, {"abc", "c", 3},   {"abc", "x", 0},     {"abc", "", 0},
      {"", "a", 0},      {"あいう", "う", 3}, {"aあbい", "b", 3},
      // "\" is the trail byte of "ソ": no match inside the character.
      {"ソ\\", "\\", 2}, {"ソ", "\\", 0},
  };
  // The result is the 1-based character index of the first match. No match, an empty search and an
  // empty text all give 0. Because "あいう" counts by characters, "う" is at 3.
  for (const Case& c : cases) EXPECT_EQ(position(c.text, c.search), c.pos) << '"' << c.text << "\" \"" << c.search << '"';
}

}  // namespace
