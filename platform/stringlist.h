#pragma once
// Lists of text lines as the program's logs and caches store them: one line
// per entry, CP932 bytes, CR LF line ends; and a line holding several values
// as "comma text".
//
// Comma text, writing (commaTextJoin):
//   - values are joined by ",";
//   - a value holding a blank or control byte (<= 0x20), a "," or a '"' is
//     written in double quotes with every inner '"' doubled; other values,
//     the empty one included, are written as they are;
//   - a list of one empty value is written as "" (two quotes), so that it
//     does not read back as no value at all; an empty list is an empty text.
// Comma text, reading (commaTextSplit):
//   - blanks and control bytes (<= 0x20) at both ends of the line are
//     ignored; a line of nothing else has no values;
//   - values are separated by a "," or by a run of blanks; blanks on either
//     side of a "," belong to it (so "a , b" is two values, "a b" too, and an
//     unquoted value never holds a blank);
//   - two commas with only blanks between them enclose an empty value; a
//     leading "," gives an empty first value, a trailing "," (blanks after
//     it allowed) an empty last value;
//   - a value that begins with '"' ends at the next single '"', and '""'
//     inside it stands for one '"'; an unclosed quote runs to the end of the
//     line; text right after the closing quote starts the next value.
// commaTextSplit(commaTextJoin(v)) == v for every list v of byte strings.
// The scan steps over double-byte characters; a separator byte (blank,
// control, "," or '"') is never a trail byte, and a lead byte that is not
// followed by a valid trail byte counts as a character of its own, so a
// broken character cannot swallow a separator.
//
// A value holding CR or LF survives comma text, but not a file of lines: the
// line break splits it when the file is read again.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

std::vector<std::string> commaTextSplit(std::string_view line);
// The same into `values`, whose strings are reused (for many lines in a row).
void commaTextSplit(std::string_view line, std::vector<std::string>& values);
// The same as views into the line or into `scratch` (a quoted value holding
// '""'), valid while both are unchanged.
void commaTextSplit(std::string_view line, std::vector<std::string_view>& values, std::string& scratch);
std::string commaTextJoin(const std::vector<std::string>& values);

// Lines of a text: CR LF, a lone CR and a lone LF each end a line; a last
// line without a line end counts, a final line end adds no empty line.
// NUL bytes are ordinary data.
std::vector<std::string> textToLines(std::string_view text);
// The same lines as views into `text`.
std::vector<std::string_view> textToLineViews(std::string_view text);
// Every line followed by CR LF.
std::string linesToText(const std::vector<std::string>& lines);

// Reads a whole file (CP932 path) as lines; raises plat::EInOutError when it
// cannot be read (a missing file included).
std::vector<std::string> loadLinesFromFile(std::string_view path);
// The whole file's bytes; the same failures.
std::string loadTextFromFile(std::string_view path);
// Replaces the file by the lines (CR LF after each; no lines give an empty
// file). The text goes to a temporary file in the same folder first, which
// then takes the file's place in one rename: a failed write leaves the old
// file whole. Temporaries of this file left by saves that were killed
// before their rename (those no save holds locked) are removed on the way.
// A symbolic link stays: its target is replaced. An existing file keeps its
// permission bits and, where the process may give them, its owner and
// group; a new one has the access of its folder (platform/madeitems.h)
// before it has its name. Raises plat::EInOutError on failure.
void saveLinesToFile(std::string_view path, const std::vector<std::string>& lines);
// What a save may do when no temporary can replace the file: fail (the old
// file whole), or write over an existing file (its folder not writable, no
// room on the disk for a second copy, an owner a new file cannot be given).
// Written over, the file grows first, so a full disk leaves the old text
// whole; only a kill during the write is no longer survived. For settings
// and lists a user must see rather than lose.
enum class SaveFallback { none, writeOver };
// The same for bytes written as they are.
void saveTextToFile(std::string_view path, std::string_view bytes, SaveFallback fallback = SaveFallback::none);

// Test-only: called at each step of a save ("save.made": the temporary made
// and locked; "save.written": its text written and synced; "save.named": it
// has its temporary name; "save.replaced": it has taken the file's place,
// its lock not yet dropped). An empty hook ends it.
void setSaveStepHookForTest(std::function<void(const char* step)> hook);

}  // namespace plat
