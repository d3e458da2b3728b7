/*
 * Loads named SQL statement texts from every ".SQL" file under a folder tree and serves them by
 * database version and name. CSQLLibrary::getInstance builds the one process-wide library and
 * walks the folder with loadFolder. loadFolder hands each file to loadFile, which reuses one
 * CSQLLibraryMap as scratch: load reads the header for the version, then the BEGINSQL/ENDSQL
 * blocks, and the result is merged into that version's map in versions_. Names are stored
 * upper-cased and lookups upper-case the name too, so they match in any ASCII case. The library's
 * getSQL picks the version map first, then the name.
 */
#include "Src/DBModuleV2/CSQLLibrary.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/CException.h"
#include "foundation/CStringTokenizer.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// The version a file's statements belong to when its header says "0.98" or it has no Version line,
// and the version getSQL uses for an empty version argument.
const char kDefaultDBVersion[] = "2.00";
const char kFormat098[] = "0.98";
const char kFormat099[] = "0.99";
const char kDelimiters[] = " \t";

// A function-local static, so the slot exists on first use; getInstance fills it and
// resetInstanceForTest empties it.
std::shared_ptr<CSQLLibrary>& instanceSlot() {
  static std::shared_ptr<CSQLLibrary> instance;
  return instance;
}

// The text before the first "//".
std::string cutComment(const std::string& line) {
  // With no "//" the whole line is kept; "Version 0.99 // x" gives "Version 0.99 ".
  const std::size_t pos = plat::cp932::find(line, "//");
  return pos == std::string::npos ? line : line.substr(0, pos);
}

// From the last "." of the name on; a name that is only ".SQL" has it too.
std::string extensionOf(const std::string& name) {
  // Empty when there is no dot, so "README" never matches ".SQL"; "a.b.sql" gives ".sql", which
  // loadFolder upper-cases before comparing.
  const std::size_t dot = plat::cp932::rfindChar(name, '.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// A name the OS gives that has no CP932 form: every character that does not
// convert becomes "?", so it can still be named in a message.
std::string lossyFromOs(const fs::path& p) {
  const std::string utf8 = p.native();
  std::string out;
  // Steps one UTF-8 sequence at a time, its length taken from the lead byte (0xC0 and up two, 0xE0
  // and up three, 0xF0 and up four, else one), so a character that fails costs one "?" rather than
  // one per byte.
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    std::size_t n = 1;
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    // A sequence cut short by the end of the name is converted as what remains.
    if (i + n > utf8.size()) n = utf8.size() - i;
    try {
      out += plat::cp932::fromUtf8(std::string_view(utf8).substr(i, n));
    } catch (const plat::EConvertError&) {
      out += '?';
    }
    i += n;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- map

CSQLLibraryMap::CSQLLibraryMap() : dbVersion_(kDefaultDBVersion) {}

CSQLLibraryMap::CSQLLibraryMap(std::string dbVersion) : dbVersion_(std::move(dbVersion)) {}

bool CSQLLibraryMap::readLine(std::FILE* file, std::string& line) {
  line.clear();
  for (;;) {
    const int c = std::getc(file);
    if (c == EOF) {
      if (std::ferror(file)) {
        throw plat::EInOutError(filePath_ + " の読み込みに失敗しました。");
      }
      return false;  // an unterminated last line is not a line
    }
    // A NUL ends a line as LF does; CR is dropped wherever it appears, so CRLF and LF files read
    // the same.
    if (c == '\n' || c == '\0') break;
    if (c == '\r') continue;
    line += static_cast<char>(c);
  }
  // Counts only returned lines, so after a read lineNumber_ is the 1-based number of that line in
  // the file, header lines included; loadBody's format error reports it.
  ++lineNumber_;
  return true;
}

void CSQLLibraryMap::load(const std::string& path) {
  filePath_ = path;
  std::unique_ptr<std::FILE, FileCloser> file;
  try {
    file.reset(std::fopen(plat::path::toOsPath(path).c_str(), "rb"));
  } catch (const plat::EConvertError&) {
    // no OS name for it: it cannot be opened
  }
  // Both a failed open and a path with no OS form end here as FileNotFoundException.
  if (!file) {
    throw FileNotFoundException("ファイル\r\n[ " + path + " ]\r\nが見つかりません。",
                                "CSQLLibraryMap::load");
  }
  // Reset before the header so line numbers in format errors count from the first line of this
  // file.
  lineNumber_ = 0;
  loadHeader(file.get());
  loadBody(file.get());
  file.reset();
  // Tested on the whole map, so it depends on the map being empty before load, as loadFile makes
  // it; a file with only a header, or whose only block is never closed, ends here.
  if (statements_.empty()) {
    throw OtherFileException(
        "ファイル\r\n[ " + path + " ]\r\nには、データが1件も定義されていません。",
        "CSQLLibraryMap::load");
  }
}

void CSQLLibraryMap::loadHeader(std::FILE* file) {
  std::string line;
  // The Version line.
  for (;;) {
    // Running out of lines before a Version line leaves dbVersion_ as it was ("2.00" when called
    // from loadFile), and loadBody then reads nothing.
    if (!readLine(file, line)) return;
    CStringTokenizer tokens(cutComment(line), kDelimiters);
    // Lines without exactly two tokens, blank and comment-only ones included, are passed over; the
    // first two-token line must be the Version line.
    if (tokens.countTokens() != 2) continue;
    const std::string tag = tokens.nextToken();
    const std::string number = tokens.nextToken();
    if (!plat::cp932::equalsIgnoreCase(tag, "Version")) {
      throw OtherFileException(filePath_ + "\r\nには Version タグがありません。",
                               "CSQLLibraryMap::loadHeader");
    }
    // "0.98" ends the header here, so the version set before load stands.
    if (number == kFormat098) return;
    if (number == kFormat099) break;
    throw OtherFileException(filePath_ +
                                 "\r\nはバージョン番号が違います。\n\nアプリケーション側のバージョン< " +
                                 kFormat099 + " >",
                             "CSQLLibraryMap::loadHeader");
  }
  // "0.99": the DBVersion line.
  for (;;) {
    // A file ending before the DBVersion line keeps the version set before load.
    if (!readLine(file, line)) return;
    CStringTokenizer tokens(cutComment(line), kDelimiters);
    if (tokens.countTokens() != 2) continue;
    const std::string tag = tokens.nextToken();
    std::string version = tokens.nextToken();
    if (!plat::cp932::equalsIgnoreCase(tag, "DBVersion")) {
      throw OtherFileException(filePath_ + "\r\nには DBVersion タグがありません。",
                               "CSQLLibraryMap::loadHeader");
    }
    // Whatever the second token holds becomes the version key; getSQL matches it exactly, so "2.0"
    // and "2.00" are different versions.
    dbVersion_ = std::move(version);
    return;
  }
}

void CSQLLibraryMap::loadBody(std::FILE* file) {
  bool inBlock = false;
  std::string name;
  std::string text;
  std::string line;
  // Captures line by reference, so the message shows the line being read when it is thrown.
  const auto formatError = [&]() {
    return IllegalFileFormatException(filePath_ +
                                          "\r\nにて、データの書式に問題があります。\n<行番号>" +
                                          std::to_string(lineNumber_) + "\r\n<書　式>" + line,
                                      "CSQLLibraryMap::loadBody");
  };
  while (readLine(file, line)) {
    const std::string code = cutComment(line);
    if (code.empty()) continue;  // blank or comment-only line
    CStringTokenizer tokens(code, kDelimiters);
    const std::string first = tokens.nextToken();
    // Keywords are matched on the first token in any case; "beginsql Foo" opens a block stored
    // under "FOO".
    if (plat::cp932::equalsIgnoreCase(first, "BEGINSQL")) {
      if (inBlock) throw formatError();
      inBlock = true;
      name = tokens.nextToken();
      // Each stored text starts with a line end and each statement line adds one: "BEGINSQL A",
      // "select 1", "ENDSQL" stores "\r\nselect 1\r\n" under "A".
      text = "\r\n";
    } else if (plat::cp932::equalsIgnoreCase(first, "ENDSQL")) {
      if (!inBlock) throw formatError();
      statements_.emplace(plat::cp932::toUpperAscii(name), text);  // first one wins
      inBlock = false;
    } else {
      if (!inBlock) throw formatError();
      // Copies the raw line, not code, so a "//" inside a statement line stays in its text; only
      // comment-only lines are skipped.
      std::string statementLine = line;
      for (char& c : statementLine) {
        if (c == '\t') c = ' ';  // 0x09 is never a trail byte
      }
      text += statementLine;
      text += "\r\n";
    }
  }
  // An unclosed block at the end is dropped.
}

void CSQLLibraryMap::merge(const CSQLLibraryMap& other) {
  // emplace leaves a name already present untouched, so the first map merged with a name keeps its
  // text.
  for (const auto& [name, text] : other.statements_) statements_.emplace(name, text);
}

bool CSQLLibraryMap::hasSQL(const std::string& name) const {
  return statements_.count(plat::cp932::toUpperAscii(name)) != 0;
}

std::string CSQLLibraryMap::getSQL(const std::string& name) const {
  // Upper-cased like the keys, so "foo" and "FOO" find the same text; the message quotes the name
  // as given.
  const auto it = statements_.find(plat::cp932::toUpperAscii(name));
  if (it == statements_.end()) {
    throw SQLSequenceNotFoundException("DBVersion：" + dbVersion_ +
                                           "\r\nには、指定されたシーケンス名[ " + name +
                                           " ]に該当するSQLは見つかりませんでした。",
                                       "CSQLLibraryMap::getSQL");
  }
  return it->second;
}

// ---------------------------------------------------------------- library

CSQLLibrary::CSQLLibrary(std::string folder) : folder_(std::move(folder)) {}

CSQLLibrary::~CSQLLibrary() = default;

std::shared_ptr<CSQLLibrary> CSQLLibrary::getInstance(const std::string& folder) {
  std::shared_ptr<CSQLLibrary>& slot = instanceSlot();
  if (!slot) {
    // Kept before the load: a platform failure while loading leaves the
    // library with what it had read, and later calls return it.
    slot.reset(new CSQLLibrary(folder));
    // One scratch map serves every file of the tree; loadFile clears it before each file.
    CSQLLibraryMap work;
    slot->loadFolder(folder, work);
  }
  return slot;
}

void CSQLLibrary::resetInstanceForTest() { instanceSlot().reset(); }

void CSQLLibrary::loadFolder(const std::string& folder, CSQLLibraryMap& work) {
  fs::path osFolder;
  try {
    osFolder = plat::path::toOsPath(folder);
  } catch (const plat::EConvertError&) {
    return;  // no such folder on the OS side
  }
  std::error_code ec;
  fs::directory_iterator it(osFolder, ec);
  if (ec) return;  // a missing folder loads nothing
  // std::filesystem yields entries in no set order, so when two files give the same name for a
  // version, which text is kept follows that order.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code typeEc;
    // An entry whose type cannot be read counts as not a folder; typeEc takes the error.
    const bool isFolder = entry.is_directory(typeEc);
    std::string name;
    bool nameConverts = true;
    try {
      name = plat::path::fromOsPath(entry.path().filename());
    } catch (const plat::EConvertError&) {
      // The lossy name only serves messages: such a folder is not entered and such a file is
      // reported, not read.
      name = lossyFromOs(entry.path().filename());
      nameConverts = false;
    }
    // Built from the converted name, so it is a CP932 path that load turns back into an OS path.
    const std::string path = plat::path::join(folder, name);
    if (isFolder) {
      if (nameConverts) loadFolder(path, work);
      continue;
    }
    if (plat::cp932::toUpperAscii(extensionOf(name)) != ".SQL") continue;
    // Devices and pipes would block the read; only files are statement files.
    if (!entry.is_regular_file(typeEc)) continue;
    try {
      if (!nameConverts) {
        throw FileNotFoundException("ファイル\r\n[ " + path + " ]\r\nが見つかりません。",
                                    "CSQLLibraryMap::load");
      }
      loadFile(path, work);
    } catch (CException& e) {
      e.show();
    }
  }
}

void CSQLLibrary::loadFile(const std::string& path, CSQLLibraryMap& work) {
  work.clear();
  // Reset for every file, so a "0.98" or headerless file is filed under "2.00" even when the
  // previous file named another version.
  work.setDBVersion(kDefaultDBVersion);
  work.load(path);
  // Reached only when load succeeded, so a failing file adds neither statements nor a version
  // entry; the first file of a version creates its map.
  std::unique_ptr<CSQLLibraryMap>& target = versions_[work.getDBVersion()];
  if (!target) target = std::make_unique<CSQLLibraryMap>(work.getDBVersion());
  target->merge(work);
}

std::string CSQLLibrary::getSQL(const std::string& name, const std::string& version) const {
  // An empty version asks for "2.00"; any other text must equal a loaded version key exactly.
  const std::string wanted = version.empty() ? std::string(kDefaultDBVersion) : version;
  const auto it = versions_.find(wanted);
  if (it == versions_.end()) {
    throw SQLVersionNotFoundException(wanted,
                                      "指定されたDBバージョン [" + wanted + "] に対応するSQLシーケンスライブラリ\r\n" +
                                          name + "\r\nがありません。",
                                      "CSQLLibrary::getSQL");
  }
  return it->second->getSQL(name);
}

const CSQLLibraryMap* CSQLLibrary::getMap(const std::string& version) const {
  const auto it = versions_.find(version);
  // The map stays owned by versions_ and lives as long as the library.
  return it == versions_.end() ? nullptr : it->second.get();
}
