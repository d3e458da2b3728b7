#include "Tools/DBToolsCommonSource/private/InstallSupport.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <system_error>

#include "Tools/DBToolsCommonSource/InstallSteps.h"
#include "foundation/FileUtils.h"
#include "foundation/TextUtils.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/madeitems.h"
#include "platform/paths.h"
#include "platform/readonly.h"
#include "platform/stringlist.h"
#include "platform/trash.h"

namespace DBTools::install {

namespace cp = plat::cp932;
namespace fs = std::filesystem;

bool isSafeComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (hasControlChar(name)) return false;
  return cp::findChar(name, '/') == std::string_view::npos && cp::findChar(name, '\\') == std::string_view::npos;
}

bool isSafeRelativePath(std::string_view path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = cp::findChar(path, '/', start);
    if (!isSafeComponent(path.substr(start, slash == std::string_view::npos ? slash : slash - start))) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool isAcceptedName(std::string_view name) { return isSafeComponent(name) && name.front() != '.'; }

std::vector<Line> splitKeepingEnds(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    std::size_t endLen = (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
    lines.push_back(Line{std::string(bytes.substr(start, i - start)), std::string(bytes.substr(i, endLen))});
    i += endLen - 1;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(Line{std::string(bytes.substr(start)), {}});
  return lines;
}

std::string joinLines(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& l : lines) out += l.text + l.end;
  return out;
}

bool rewriteFile(const std::string& path, const std::string& bytes) {
  try {
    const auto os = plat::path::toOsPath(path);
    struct stat st;
    if (::stat(os.c_str(), &st) != 0) return false;
    plat::saveTextToFile(path, bytes);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, os.c_str(), times, 0);
    return true;
  } catch (const plat::EPlatformError&) {
    return false;
  }
}

namespace {
bool isSectionHeader(const std::string& text, std::string_view section) {
  const std::string t = cp::trim(text);
  return t.size() >= 2 && t.front() == '[' && t.back() == ']' &&
         cp::equalsIgnoreCase(std::string_view(t).substr(1, t.size() - 2), section);
}
bool isAnySectionHeader(const std::string& text) {
  const std::string t = cp::trim(text);
  return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}
bool isKeyLine(const std::string& text, std::string_view key) {
  if (!text.empty() && text.front() == ';') return false;
  const std::size_t eq = cp::findChar(text, '=');
  return eq != std::string::npos && cp::equalsIgnoreCase(std::string_view(text).substr(0, eq), key);
}
}  // namespace

bool writeIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
  std::string bytes;
  try {
    bytes = plat::loadTextFromFile(path);
  } catch (const plat::EPlatformError&) {
    return false;
  }
  std::vector<Line> lines = splitKeepingEnds(bytes);
  const std::string newLine = key + "=" + value;
  const std::string eol = lines.empty() || lines.front().end.empty() ? "\r\n" : lines.front().end;
  std::size_t i = 0;
  while (i < lines.size() && !isSectionHeader(lines[i].text, section)) ++i;
  if (i == lines.size()) {
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = eol;
    lines.push_back(Line{"[" + section + "]", eol});
    lines.push_back(Line{newLine, eol});
    return rewriteFile(path, joinLines(lines));
  }
  std::size_t lastContent = i;
  for (std::size_t j = i + 1; j < lines.size() && !isAnySectionHeader(lines[j].text); ++j) {
    if (isKeyLine(lines[j].text, key)) {
      lines[j].text = newLine;
      return rewriteFile(path, joinLines(lines));
    }
    if (!cp::trim(lines[j].text).empty()) lastContent = j;
  }
  if (lines[lastContent].end.empty()) lines[lastContent].end = eol;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastContent) + 1, Line{newLine, eol});
  return rewriteFile(path, joinLines(lines));
}

bool splitSectionKey(const std::string& text, std::string& section, std::string& key) {
  const std::vector<std::string> items = plat::commaTextSplit(text);
  if (items.size() != 2) return false;
  section = items[0];
  key = items[1];
  return true;
}

}  // namespace DBTools::install

namespace DBTools::install {

namespace {

constexpr char kNew[] = "new";
constexpr char kDir[] = "dir";
constexpr char kPlan[] = "plan";
constexpr char kParked[] = "old";
constexpr char kLogged[] = "logged";
// The mark a work folder puts into the sub-folder it makes: a hidden work
// name holding the plan's token, so the copy is known wherever it lies,
// whatever number the file system gives it.
constexpr char kFolderMark[] = ".vtinst-folder";

bool& swapRefused() {
  static bool refused = false;
  return refused;
}
long long& workPidSeen() {
  static long long pid = 0;
  return pid;
}
unsigned long long& deviceShift() {
  static unsigned long long shift = 0;
  return shift;
}
unsigned long long& inodeScramble() {
  static unsigned long long scramble = 0;
  return scramble;
}

std::optional<fs::path> osPathOf(const std::string& path) {
  try {
    return plat::path::toOsPath(path);
  } catch (const plat::EPlatformError&) {
    return std::nullopt;
  }
}

// Whether a work name is exactly a work folder's ".vtinst-<pid>-<n>" (no
// third part); false for the other work names (a folder being made, the
// temporary copies of older versions). The pid only keeps names apart: it
// says nothing of whether the folder's owner lives.
bool isWorkFolderName(const std::string& name) {
  const std::string prefix = kInstallWorkPrefix;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = name.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash) return false;
  return dash + 1 < rest.size() && rest.find_first_not_of("0123456789", dash + 1) == std::string::npos;
}

// The file system's facts about an item. The test's device shift stands for
// the same file system mounted again under another number: nothing read
// from here may depend on the device; the inode scramble, one that numbers
// its items anew.
bool statItem(const fs::path& os, struct stat& st) {
  if (::lstat(os.c_str(), &st) != 0) return false;
  st.st_dev += deviceShift();
  st.st_ino ^= inodeScramble();
  return true;
}

// Whether something has the name: true, false, or nothing when the system
// cannot tell (a folder that cannot be searched, an I/O error): never taken
// as "not there".
std::optional<bool> presence(const std::string& path, int* error = nullptr) {
  const auto os = osPathOf(path);
  struct stat st;
  int err = EINVAL;
  if (os) err = ::lstat(os->c_str(), &st) == 0 ? 0 : errno;
  if (err == 0) return true;
  if (err == ENOENT) return false;
  if (error) *error = err;
  return std::nullopt;
}

// Who may write into a folder may settle what a run leaves there (another
// user of a shared installation among them): the work folder and all that
// is made in it take the folder's group, and the read and write bits the
// folder gives its group and others (search too for a folder), by the rule
// every item the program makes follows (platform/madeitems.h). Best effort:
// a file system without owners or modes keeps its own, and a user who
// still cannot settle a work folder finds it reported, never passed over.
plat::made::Access accessOf(const std::string& folder) {
  const auto os = osPathOf(folder);
  return os ? plat::made::accessOf(*os) : plat::made::Access{};
}
// An item and, for a folder, everything in it: what a caller made or
// rewrote since (made items have it from their birth).
void shareTree(const std::string& path, const plat::made::Access& a) {
  const auto os = osPathOf(path);
  if (!os || !a.shared) return;
  plat::made::share(*os, a);
  std::error_code ec;
  for (fs::recursive_directory_iterator it(*os, fs::directory_options::none, ec), end; !ec && it != end;
       it.increment(ec))
    plat::made::share(it->path(), a);
}

// Seconds since the item last changed; 0 when unknown.
long long ageOf(const fs::path& os) {
  struct stat st;
  if (!statItem(os, st)) return 0;
  return static_cast<long long>(std::time(nullptr)) - static_cast<long long>(st.st_mtime);
}

// Forces a file's data, or a folder's entries (the renames in it), to disk;
// best effort, nothing depends on it but a power cut.
void syncItem(const std::string& path) {
  const auto os = osPathOf(path);
  if (!os) return;
  const int fd = ::open(os->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A parked item goes to the recycle bin recorded at its place in the
// folder, where restoring it puts it back; `why` gets the bin's reason
// when it stays.
bool trashParked(const std::string& work, const std::string& folder, const std::string& name,
                 std::string* why = nullptr) {
  return plat::trash::moveToTrash(plat::path::join(work, kParked, name), plat::path::join(folder, name), why);
}

std::vector<std::string> parkedNames(const std::string& work) {
  std::vector<std::string> names;
  std::error_code ec;
  const auto os = osPathOf(plat::path::join(work, kParked));
  if (!os) return names;
  for (fs::directory_iterator it(*os, ec), end; !ec && it != end; it.increment(ec)) {
    try {
      names.push_back(plat::path::fromOsPath(it->path().filename()));
    } catch (const plat::EPlatformError&) {
      // Only names of our own parking (CP932 names) are ever there.
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What tells an item from every other across runs: its inode, and for a
// file its size and last-write time, which a rename keeps. Never the
// device, which a file system mounted again may change.
struct Identity {
  bool known = false;
  unsigned long long inode = 0;
  bool stamped = false;  // a file: size and written count too
  long long size = 0;
  long long written = 0;  // nanoseconds since the epoch
};

Identity identityOf(const std::string& path) {
  Identity id;
  const auto os = osPathOf(path);
  struct stat st;
  if (!os || !statItem(*os, st)) return id;
  id.known = true;
  id.inode = st.st_ino;
  if (S_ISREG(st.st_mode)) {
    id.stamped = true;
    id.size = static_cast<long long>(st.st_size);
    id.written = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
  }
  return id;
}

std::string identityText(const Identity& id) {
  std::string text = std::to_string(id.inode);
  if (id.stamped) text += ":" + std::to_string(id.size) + ":" + std::to_string(id.written);
  return text;
}

// "inode" or "inode:size:written"; older versions wrote "device:inode",
// of which only the inode is read.
Identity parseIdentity(const std::string& text, bool older) {
  Identity id;
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string::npos ? colon : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  for (const std::string& p : parts)
    if (p.empty() || p.find_first_not_of("0123456789") != std::string::npos) return id;
  if (older) {
    if (parts.size() != 2) return id;
    id.inode = std::strtoull(parts[1].c_str(), nullptr, 10);
  } else {
    if (parts.size() != 1 && parts.size() != 3) return id;
    id.inode = std::strtoull(parts[0].c_str(), nullptr, 10);
    if (parts.size() == 3) {
      id.stamped = true;
      id.size = std::atoll(parts[1].c_str());
      id.written = std::atoll(parts[2].c_str());
    }
  }
  id.known = true;
  return id;
}

// Which of the two an item in the work folder is: the one this folder made
// or the installed one an exchange put there. Inode, size and last write
// together; where inode numbers do not outlive a mount (vfat, exFAT), size
// and last write alone when they tell the two apart; otherwise nobody can
// tell, and the folder is left as it is.
enum class Holds { Made, Replaced, Unknown };
Holds whichIs(const Identity& now, const Identity& made, const Identity& replaced) {
  if (!now.known) return Holds::Unknown;
  const auto stampOf = [&](const Identity& was) {
    return was.known && was.stamped && now.stamped && now.size == was.size && now.written == was.written;
  };
  const auto same = [&](const Identity& was) {
    return was.known && now.inode == was.inode && now.stamped == was.stamped && (!was.stamped || stampOf(was));
  };
  const bool m = same(made);
  const bool r = same(replaced);
  if (m != r) return m ? Holds::Made : Holds::Replaced;
  if (!m && stampOf(made) != stampOf(replaced)) return stampOf(made) ? Holds::Made : Holds::Replaced;
  return Holds::Unknown;
}

// Exchanges two items in one step; 0, or the system's reason. EINVAL (or
// ENOSYS, EOPNOTSUPP) is a file system that cannot exchange.
int exchangeItems(const std::string& a, const std::string& b) {
  const auto osA = osPathOf(a);
  const auto osB = osPathOf(b);
  if (!osA || !osB) return ENOENT;
  if (const int err = plat::refusedChange(*osA)) return err;
  if (const int err = plat::refusedChange(*osB)) return err;
  if (swapRefused()) return EINVAL;
  return ::renameat2(AT_FDCWD, osA->c_str(), AT_FDCWD, osB->c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}
bool cannotExchange(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

// The plan as written, with the identities of what the folder made and of
// the installed items an exchange may bring into it.
struct Written {
  WorkFolder::Plan plan;
  bool older = false;   // a plan of an older version: inodes alone, no replaced ones
  Identity made;        // new
  Identity madeDir;     // dir, when the plan places one (an older plan's)
  std::string mark;     // the token dir's mark holds, when the plan places one
  Identity replaced;    // the installed file of the final name, when there was one
  Identity replacedDir; // the installed sub-folder, when there was one
  std::string replaces; // the installed file parked for the item, by name
  long long order = 0;  // commit order among the folder's work folders; 0: none
};

// What reading a work folder's plan found: none (never written, or its
// first save cut off: nothing in the folder has changed yet), the plan, or
// a plan that cannot be read (then `cause` is the system's reason): such a
// folder may name any item of the folder.
enum class PlanRead { None, Read, Unreadable };
PlanRead readPlan(const std::string& work, Written& written, std::string* cause = nullptr) {
  const std::string file = plat::path::join(work, kPlan);
  const auto unreadable = [&](const std::string& why) {
    if (cause) *cause = why;
    return PlanRead::Unreadable;
  };
  int err = 0;
  const std::optional<bool> there = presence(file, &err);
  if (!there) return unreadable(plat::systemErrorText(err));
  if (!*there) return PlanRead::None;
  std::vector<std::string> lines;
  try {
    lines = plat::loadLinesFromFile(file);
  } catch (const plat::EPlatformError& e) {
    return unreadable(plat::reasonAfterPath(e.what(), file));
  }
  WorkFolder::Plan& plan = written.plan;
  for (const std::string& line : lines) {
    const std::vector<std::string> v = plat::commaTextSplit(line);
    if (v.size() != 2) continue;
    if (v[0] == "final") plan.finalName = v[1];
    if (v[0] == "dir") plan.placedDir = v[1];
    if (v[0] == "record") plan.record = v[1];
    if (v[0] == "replaces") written.replaces = v[1];
    if (v[0] == "made") written.made = parseIdentity(v[1], false);
    if (v[0] == "madedir") written.madeDir = parseIdentity(v[1], false);
    if (v[0] == "mark") written.mark = v[1];
    if (v[0] == "replaced") written.replaced = parseIdentity(v[1], false);
    if (v[0] == "replaceddir") written.replacedDir = parseIdentity(v[1], false);
    if (v[0] == "order" && !v[1].empty() && v[1].find_first_not_of("0123456789") == std::string::npos)
      written.order = std::atoll(v[1].c_str());
    if (v[0] == "new") {
      written.older = true;
      written.made = parseIdentity(v[1], true);
    }
    if (v[0] == "newdir") written.madeDir = parseIdentity(v[1], true);
  }
  return plan.finalName.empty() ? PlanRead::None : PlanRead::Read;
}

// The token in a sub-folder's mark: its text, empty when it has no mark,
// nothing when that cannot be read.
std::optional<std::string> markIn(const std::string& folder) {
  const std::string file = plat::path::join(folder, kFolderMark);
  const std::optional<bool> there = presence(file);
  if (!there) return std::nullopt;
  if (!*there) return std::string();
  try {
    const std::vector<std::string> lines = plat::loadLinesFromFile(file);
    return lines.empty() ? std::string() : lines.front();
  } catch (const plat::EPlatformError&) {
    return std::nullopt;
  }
}

std::string newToken() {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[16];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    token += part;
  }
  return token;
}

// The mark goes from the placed sub-folder once its commit stands: the
// item is the user's from then on, and nothing asks for the mark again. One
// that cannot go stays a hidden work name, which no list shows and no
// install takes, and goes where its folder goes; another's is left alone.
void dropMark(const std::string& folder, const std::string& placedDir, const std::string& token) {
  if (placedDir.empty() || token.empty()) return;
  const std::string placed = plat::path::join(folder, placedDir);
  if (markIn(placed) == std::optional<std::string>(token)) removeTree(plat::path::join(placed, kFolderMark));
}

// What an item of the work folder (new or dir) holds now. An older plan
// knows its own item's inode alone: anything else is the replaced one.
Holds holdsOf(const std::string& item, const Identity& made, const Identity& replaced, bool older) {
  const Identity now = identityOf(item);
  if (older) return !made.known || (now.known && now.inode == made.inode) ? Holds::Made : Holds::Replaced;
  // With nothing installed to exchange with, it holds what was made.
  if (!replaced.known) return Holds::Made;
  return whichIs(now, made, replaced);
}

// What a sub-folder holds: the copy this work folder made (its mark with the
// plan's token, wherever it lies and whatever its number now) or not; in
// dir, where only an exchange with the installed one brings anything else,
// not the copy is the replaced one. A mark that cannot be read tells
// nothing. Older plans know inode numbers alone.
Holds dirHolds(const std::string& item, const Written& written, bool inWork) {
  if (written.mark.empty()) return holdsOf(item, written.madeDir, written.replacedDir, written.older);
  if (presence(item) != std::optional<bool>(true)) return Holds::Unknown;
  const std::optional<std::string> mark = markIn(item);
  if (!mark) return Holds::Unknown;
  if (*mark == written.mark) return Holds::Made;
  return inWork ? Holds::Replaced : Holds::Unknown;
}

// How far a planned work folder got, read from the work folder alone (never
// from the final name, which later runs may have changed since).
enum class Stage {
  Open,       // new still holds the item made: not committed
  Swapped,    // committed by an exchange: new holds the replaced file
  Committed,  // committed: new is gone
  Unknown,    // new holds neither: left alone
};
Stage stageOf(const std::string& work, const Written& written) {
  const std::string file = plat::path::join(work, kNew);
  const std::optional<bool> there = presence(file);
  if (!there) return Stage::Unknown;
  if (!*there) return Stage::Committed;
  switch (holdsOf(file, written.made, written.replaced, written.older)) {
    case Holds::Made: return Stage::Open;
    case Holds::Replaced: return Stage::Swapped;
    case Holds::Unknown: break;
  }
  return Stage::Unknown;
}

// Moves the item `item` of `from` aside into the work folder's parked
// items, under `name`.
bool parkItem(const std::string& work, const std::string& from, const std::string& item, const std::string& name) {
  const std::string parked = plat::path::join(work, kParked);
  if (!plat::path::directoryExists(parked) && !plat::path::forceDirectories(parked)) return false;
  if (!renameItem(plat::path::join(from, item), plat::path::join(parked, name))) return false;
  syncItem(from);
  syncItem(parked);
  return true;
}

// The replaced item an exchange left in the work folder (in new or dir),
// parked under its name.
bool parkSwapped(const std::string& work, const char* item, const std::string& name) {
  return parkItem(work, work, item, name);
}

// Takes a placed sub-folder back into dir, the installed one it replaced
// (parked, or exchanged into dir) back under its name: with an exchange,
// the name never stands empty. Only the copy this folder made is ever
// taken: a sub-folder that is neither it nor the one it replaced is left
// where it is. False when something stays out of place.
bool unplaceDir(const std::string& work, const std::string& folder, const Written& written) {
  const std::string& name = written.plan.placedDir;
  const std::string dir = plat::path::join(work, kDir);
  const std::string placed = plat::path::join(folder, name);
  const std::string parked = plat::path::join(work, kParked, name);
  const bool known = !written.mark.empty() || written.madeDir.known;
  const auto holds = [&](const std::string& item) { return dirHolds(item, written, false); };
  const std::optional<bool> inWork = presence(dir);
  if (!inWork) return false;
  if (*inWork) {
    // Not placed, or exchanged with the installed one and not yet parked.
    const Holds inDir = known ? dirHolds(dir, written, true) : Holds::Made;
    if (inDir == Holds::Made) return true;
    if (inDir == Holds::Unknown || holds(placed) != Holds::Made) return false;
    const int err = exchangeItems(dir, placed);
    if (err == 0 || !cannotExchange(err)) return err == 0;
    // No exchange here (any more): the installed one parked, restored below.
    if (!parkSwapped(work, kDir, name)) return false;
  }
  if (!known) return renameItem(placed, dir);
  if (holds(placed) != Holds::Made) return false;
  if (present(parked) && renameItem(parked, dir)) {
    syncItem(work);
    if (exchangeItems(dir, placed) == 0) return true;
    // No exchange here: the installed one back to where it was parked.
    renameItem(dir, parked);
  }
  return renameItem(placed, dir);
}

// The caller's record is redone once: after it a mark says so, and later
// recoveries leave the log alone (a later install of that Name may have
// put a newer record since).
// Nothing when that cannot be told: never taken as not saved, which would
// redo a record that a later install may have replaced.
std::optional<bool> recordLogged(const std::string& work, int* error = nullptr) {
  return presence(plat::path::join(work, kLogged), error);
}
bool markLogged(const std::string& work) {
  const auto os = osPathOf(plat::path::join(work, kLogged));
  if (!os) return false;
  const int err = plat::made::writeNewFile(*os, {});
  if (err != 0 && err != EEXIST) return false;
  syncItem(work);
  return true;
}

// Puts every parked item back under its name, or into the recycle bin when
// that name is taken; false when one stays parked.
bool restoreParked(const std::string& work, const std::string& folder) {
  bool all = true;
  for (const std::string& name : parkedNames(work)) {
    const std::string parked = plat::path::join(work, kParked, name);
    const std::string home = plat::path::join(folder, name);
    if (!present(home) && renameItem(parked, home)) continue;
    if (!trashParked(work, folder, name)) all = false;
  }
  return all;
}

// Removes a settled work folder, its plan first: a removal cut off half
// way leaves no plan beside a missing new file (which would read as a
// commit), only items a rollback removes again.
bool removeWork(const std::string& work) {
  const std::string plan = plat::path::join(work, kPlan);
  return (!present(plan) || removeTree(plan)) && removeTree(work);
}

using Why = WorkFolder::Unsettled::Why;

// Rolls a work folder back, or finishes it when its commit was done, and
// removes it; says why it has to stay (an item in it that cannot go), or
// nothing when it is gone or left whole for a caller that can redo its
// record. Only a recovery reaches its steps: a rollback on the way out of a
// failed place runs in a destructor, where no stop could pass on.
// `written` is its plan as read (`planned`: there was one).
std::optional<Why> settle(const std::string& work, const std::string& folder, const Written& written, bool planned,
                          const std::function<void(const WorkFolder::Plan&)>& committed, bool recovering,
                          std::string* cause) {
  const auto reach = [recovering](const char* step) {
    if (recovering) reachStep(step);
  };
  const WorkFolder::Plan& plan = written.plan;
  const Stage stage = planned ? stageOf(work, written) : Stage::Open;
  if (stage == Stage::Unknown) return Why::Unknown;
  if (stage != Stage::Open) {
    // Committed: its parked items only ever go to the bin. Whoever cannot
    // redo its record leaves it whole for one who can.
    int err = 0;
    const std::optional<bool> logged = recordLogged(work, &err);
    if (!logged) {
      if (cause) *cause = plat::systemErrorText(err);
      return Why::Unreadable;
    }
    if (!committed && !plan.record.empty() && !*logged) return std::nullopt;
    if (stage == Stage::Swapped && !parkSwapped(work, kNew, plan.finalName)) return Why::NotTrashed;
    dropMark(folder, plan.placedDir, written.mark);
    if (committed && !*logged) {
      committed(plan);
      // Unmarked, the next run would redo it again: the folder stays.
      if (!markLogged(work)) return Why::NotRecorded;
    }
    reach("recover.logged");
    for (const std::string& name : parkedNames(work))
      if (!trashParked(work, folder, name)) return Why::NotTrashed;
    // A move into the bin killed with its run leaves the bin's own leftovers.
    plat::trash::settleKilledMoves();
  } else {
    // A sub-folder placed before the commit goes back into the work folder
    // (and with it), the installed one it replaced returns to its name; the
    // other parked items return below.
    if (planned && !plan.placedDir.empty() && !unplaceDir(work, folder, written)) return Why::NotRestored;
    if (!restoreParked(work, folder)) return Why::NotRestored;
    reach("recover.restored");
  }
  if (!removeWork(work)) return Why::NotRestored;
  reach("recover.settled");
  return std::nullopt;
}

// The work folders of a folder (exactly ".vtinst-<pid>-<n>"), by name.
std::vector<std::string> workFoldersIn(const std::string& folder) {
  std::vector<std::string> names;
  const auto os = osPathOf(folder);
  if (!os) return names;
  std::error_code ec;
  for (fs::directory_iterator it(*os, ec), end; !ec && it != end; it.increment(ec)) {
    try {
      std::string name = plat::path::fromOsPath(it->path().filename());
      if (isWorkFolderName(name) && it->is_directory(ec)) names.push_back(std::move(name));
    } catch (const plat::EPlatformError&) {
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

long long clockOrder() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// The pid a work folder is named with (a test may choose it).
long long namingPid() { return workPidSeen() > 0 ? workPidSeen() : static_cast<long long>(::getpid()); }

std::string counterName() {
  static unsigned counter = 0;
  return std::string(kInstallWorkPrefix) + std::to_string(namingPid()) + "-" + std::to_string(++counter);
}

// The test hook and whether it has stopped the run.
struct Steps {
  StepHook hook;
  bool interrupted = false;
};
Steps& steps() {
  static Steps s;
  return s;
}

}  // namespace

void setStepHook(StepHook hook) {
  steps().hook = std::move(hook);
  steps().interrupted = false;
}

void reachStep(const char* step) {
  if (!steps().hook) return;
  try {
    steps().hook(step);
  } catch (const Interrupted&) {
    steps().interrupted = true;
    throw;
  }
}

bool interrupted() { return steps().interrupted; }

void setSwapRefusedForTest(bool refused) { swapRefused() = refused; }
void setWorkPidForTest(long long pid) { workPidSeen() = pid; }
void setDeviceShiftForTest(unsigned long long shift) { deviceShift() = shift; }
void setInodeScrambleForTest(unsigned long long scramble) { inodeScramble() = scramble; }

bool removeTree(const std::string& path) {
  try {
    std::error_code ec;
    const fs::path os = plat::path::toOsPath(path);
    fs::remove_all(os, ec);
    return !ec && !fs::exists(fs::symlink_status(os, ec));
  } catch (const plat::EPlatformError&) {
    return false;
  }
}

bool present(const std::string& path) {
  const auto os = osPathOf(path);
  std::error_code ec;
  return os && fs::exists(fs::symlink_status(*os, ec));
}

std::vector<DirEntry> listFolder(const std::string& folder) {
  std::vector<DirEntry> entries;
  std::error_code ec;
  const auto os = osPathOf(folder);
  if (!os) return entries;
  for (fs::directory_iterator it(*os, ec), end; !ec && it != end; it.increment(ec)) {
    try {
      DirEntry e{plat::path::fromOsPath(it->path().filename()), it->is_directory(ec)};
      if (!isProgramWorkName(e.name)) entries.push_back(std::move(e));
    } catch (const plat::EPlatformError&) {
      // A name without a CP932 form cannot be installed by name.
    }
  }
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

// ---- WorkFolder ----

// The folder is made under a name no recovery takes for a work folder,
// locked, and only then given its name: a work folder whose lock is free
// has no owner.
WorkFolder::WorkFolder(const std::string& folder) : folder_(folder) {
  int err = 0;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::string candidate = plat::path::join(folder, counterName());
    const std::string making = candidate + "-mk";
    const auto os = osPathOf(making);
    if (!os) {
      err = EINVAL;
      break;
    }
    err = plat::refusedChange(*os);
    if (err == 0 && ::mkdir(os->c_str(), 0700) != 0) err = errno;
    if (err == EEXIST) continue;
    if (err != 0) break;
    // Before it gets its name: every work folder another user of the
    // folder finds is one that user can open, lock and settle.
    plat::made::share(*os, accessOf(folder));
    plat::FolderLock lock(making);
    if (!lock.owned()) {
      err = EACCES;
      removeTree(making);
      break;
    }
    errno = 0;
    if (renameItem(making, candidate)) {
      path_ = candidate;
      lock_ = std::move(lock);
      syncItem(folder);
    } else {
      err = errno ? errno : EEXIST;
      removeTree(making);
      if (err != EEXIST) break;
    }
  }
  if (path_.empty())
    throw plat::EInOutError("インストール先フォルダに書き込めません。\r\nフォルダ：" + folder + "\r\n" +
                            plat::systemErrorText(err));
}

WorkFolder::~WorkFolder() {
  if (interrupted() || closed_ || committed_) return;
  try {
    Written written;
    const PlanRead read = readPlan(path_, written);
    if (read != PlanRead::Unreadable) settle(path_, folder_, written, read == PlanRead::Read, nullptr, false, nullptr);
  } catch (...) {
    // Left for the next run's recovery.
  }
}

std::string WorkFolder::newFile() const { return plat::path::join(path_, kNew); }
std::string WorkFolder::newDir() const { return plat::path::join(path_, kDir); }

// What is made takes the access of the folder it goes to (see accessOf).
void WorkFolder::shareMade() const {
  const plat::made::Access access = accessOf(folder_);
  shareTree(newFile(), access);
  shareTree(newDir(), access);
}

WorkFolder::Result WorkFolder::place(const Placing& p) {
  const auto reach = [](const char* step) {
    if (step) reachStep(step);
  };
  const auto failed = [](Placed placed, std::string refused = {}, std::string cause = {}) {
    return Result{placed, std::move(refused), std::move(cause)};
  };
  shareMade();  // again: what was rewritten since the copy
  syncItem(newFile());
  writePlan(p);
  reach(p.planned);
  if (!p.plan.placedDir.empty()) {
    // An installed sub-folder is exchanged with the new one as the file is
    // below; without the exchange it is parked, then the new one placed.
    bool exchanged = false;
    if (p.replacesDir) {
      const int err = exchangeItems(newDir(), plat::path::join(folder_, plan_.placedDir));
      if (err != 0 && !cannotExchange(err)) return failed(Placed::DirNotParked);
      exchanged = err == 0;
    }
    if (exchanged) {
      syncItem(folder_);
      syncItem(path_);
      reach(p.dirPlaced);
      if (!parkSwapped(path_, kDir, plan_.placedDir)) {
        exchangeItems(newDir(), plat::path::join(folder_, plan_.placedDir));
        return failed(Placed::DirNotParked);
      }
      reach(p.dirParked);
    } else {
      if (p.replacesDir && !park(p.plan.placedDir)) return failed(Placed::DirNotParked);
      if (!placeDir()) return failed(Placed::DirNotPlaced);
      reach(p.dirPlaced);
    }
  }
  // A file of the final name is exchanged with the new one in one step, so
  // that name never stands empty; then it is parked from the work folder.
  // A file system that cannot exchange gets the old order: parked, then
  // the rename.
  swapped_ = false;
  if (!p.replacedFile.empty() && p.replacedFile == p.plan.finalName) {
    const int err = exchangeItems(newFile(), plat::path::join(folder_, plan_.finalName));
    if (err != 0 && !cannotExchange(err)) return failed(Placed::FileNotParked);
    if (err == 0) {
      committed_ = swapped_ = true;
      syncItem(folder_);
      syncItem(path_);
      reach(p.renamed);
      if (!parkSwapped(path_, kNew, plan_.finalName)) {
        uncommit(nullptr);
        return failed(Placed::FileNotParked);
      }
      reach(p.fileParked);
    }
  }
  if (!committed_) {
    if (!p.replacedFile.empty()) {
      if (!park(p.replacedFile)) return failed(Placed::FileNotParked);
      reach(p.fileParked);
    }
    if (!commit()) return failed(Placed::NotCommitted);
    reach(p.renamed);
  }
  // Each parked item to the bin. A refusal before the bin has taken
  // anything takes the commit back; after it the commit stands, since what
  // the bin holds cannot be fetched back into place.
  bool anyTrashed = false;
  for (const std::string& name : parkedNames(path_)) {
    std::string why;
    if (install::trashParked(path_, folder_, name, &why)) {
      anyTrashed = true;
      continue;
    }
    if (!anyTrashed) {
      uncommit(p.unparked);
      return failed(Placed::NotTrashed, name, why);
    }
    dropMark(folder_, plan_.placedDir, mark_);
    record(p);
    return failed(Placed::PartlyTrashed, name, why);
  }
  reach(p.trashed);
  dropMark(folder_, plan_.placedDir, mark_);
  record(p);
  close();
  return {};
}

void WorkFolder::record(const Placing& p) {
  if (!p.record) return;
  p.record();
  markLogged(path_);  // unmarked, a recovery redoes the same record
}

void WorkFolder::writePlan(const Placing& placing) {
  const Plan& plan = placing.plan;
  plan_ = plan;
  const auto unwritable = [this] {
    return plat::EInOutError("インストールの準備を書き込めません。\r\nフォルダ：" + folder_);
  };
  // The identities of new and dir tell a later recovery whether they
  // still hold what was made (not committed) or, after an exchange, the
  // installed items, whose identities are kept as well.
  const Identity made = identityOf(newFile());
  if (!made.known) throw unwritable();
  std::vector<std::string> lines{plat::commaTextJoin({"final", plan.finalName}),
                                 plat::commaTextJoin({"made", identityText(made)})};
  if (!placing.replacedFile.empty() && placing.replacedFile == plan.finalName) {
    const Identity replaced = identityOf(plat::path::join(folder_, plan.finalName));
    if (replaced.known) lines.push_back(plat::commaTextJoin({"replaced", identityText(replaced)}));
  }
  if (!plan.placedDir.empty()) {
    // The copy is known by its mark: an inode number a mount may change,
    // and give to another folder.
    mark_ = newToken();
    try {
      plat::saveLinesToFile(plat::path::join(newDir(), kFolderMark), {mark_});
    } catch (const plat::EPlatformError& e) {
      throw plat::EInOutError("インストールの準備を書き込めません。\r\nフォルダ：" + folder_ + "\r\n" +
                              plat::reasonAfterPath(e.what(), plat::path::join(newDir(), kFolderMark)));
    }
    lines.push_back(plat::commaTextJoin({"mark", mark_}));
    if (placing.replacesDir) {
      const Identity replacedDir = identityOf(plat::path::join(folder_, plan.placedDir));
      if (replacedDir.known) lines.push_back(plat::commaTextJoin({"replaceddir", identityText(replacedDir)}));
    }
    lines.push_back(plat::commaTextJoin({"dir", plan.placedDir}));
  }
  if (!placing.replacedFile.empty()) lines.push_back(plat::commaTextJoin({"replaces", placing.replacedFile}));
  if (!plan.record.empty()) lines.push_back(plat::commaTextJoin({"record", plan.record}));

  // The other work folders here: none this run could not settle may name
  // the item (its later recovery would undo this install, or put its stale
  // record back over this one's); the commit order follows theirs.
  const auto names = [](const Written& w) {
    std::set<std::string> n{w.plan.finalName};
    if (!w.plan.placedDir.empty()) n.insert(w.plan.placedDir);
    if (!w.replaces.empty()) n.insert(w.replaces);
    return n;
  };
  Written mine;
  mine.plan = plan;
  mine.replaces = placing.replacedFile;
  const std::set<std::string> ours = names(mine);
  long long order = clockOrder();
  for (const std::string& name : workFoldersIn(folder_)) {
    const std::string other = plat::path::join(folder_, name);
    if (other == path_) continue;
    Written w;
    std::string cause;
    const PlanRead read = readPlan(other, w, &cause);
    // One whose plan cannot be read may name this item: nothing of the
    // folder is installed over it.
    if (read == PlanRead::Unreadable)
      throw plat::EInOutError("前回中断したインストールの作業フォルダを読み取れないため、インストールできません。\r\nファイル名：" +
                              plat::path::join(folder_, plan.finalName) + "\r\n作業フォルダ：" + other + "\r\n" + cause);
    if (read == PlanRead::None) continue;
    order = std::max(order, w.order + 1);
    bool shared = false;
    for (const std::string& n : names(w)) shared = shared || ours.count(n) > 0;
    if (!shared) continue;
    const Stage stage = stageOf(other, w);
    const bool unsettled = stage == Stage::Open || stage == Stage::Unknown ||
                           (!w.plan.record.empty() && recordLogged(other) != std::optional<bool>(true));
    if (unsettled)
      throw plat::EInOutError("前回中断したインストールが残っているため、インストールできません。\r\nファイル名：" +
                              plat::path::join(folder_, plan.finalName) + "\r\n作業フォルダ：" + other);
  }
  lines.push_back(plat::commaTextJoin({"order", std::to_string(order)}));
  // Made whole with the folder's access before it has its name: the plan is
  // never there unreadable to another user of the folder, nor part
  // written, whatever the umask or the instant of a kill. Its steps are
  // where a test stops a run.
  const auto os = osPathOf(plat::path::join(path_, kPlan));
  const int err = os ? plat::made::writeNewFile(*os, plat::linesToText(lines), 0600,
                                                [](const char* step) { reachStep((std::string("plan.") + step).c_str()); })
                     : EINVAL;
  // Its text is the work folder, which no user has seen, and the system's
  // reason.
  if (err != 0)
    throw plat::EInOutError("インストールの準備を書き込めません。\r\nフォルダ：" + folder_ + "\r\n" +
                            plat::systemErrorText(err));
}

bool WorkFolder::park(const std::string& name) { return parkItem(path_, folder_, name, name); }

bool WorkFolder::placeDir() {
  if (!renameItem(newDir(), plat::path::join(folder_, plan_.placedDir))) return false;
  syncItem(folder_);
  return true;
}

bool WorkFolder::commit() {
  committed_ = renameItem(newFile(), plat::path::join(folder_, plan_.finalName));
  if (committed_) syncItem(folder_);
  return committed_;
}

// A swap is taken back in two steps: the replaced file back into new (a
// swapped commit, which a recovery would finish), then exchanged again.
bool WorkFolder::uncommit(const char* unparked) {
  if (!committed_) return true;
  const std::string placed = plat::path::join(folder_, plan_.finalName);
  if (swapped_) {
    const std::string parked = plat::path::join(path_, kParked, plan_.finalName);
    if (present(parked) && !renameItem(parked, newFile())) return false;
    if (unparked) reachStep(unparked);
    if (exchangeItems(newFile(), placed) != 0) return false;
  } else if (!renameItem(placed, newFile())) {
    return false;
  }
  committed_ = swapped_ = false;
  syncItem(folder_);
  return true;
}

void WorkFolder::close() {
  closed_ = true;
  removeWork(path_);
  lock_.release();
}

std::vector<WorkFolder::Unsettled> WorkFolder::recoverFolder(const std::string& folder,
                                                             const std::function<void(const Plan&)>& committed) {
  std::vector<Unsettled> left;
  const auto os = osPathOf(folder);
  if (!os) return left;
  // A move into this user's bin killed with an earlier run leaves the bin's
  // own leftovers, also where another user has settled that run's work
  // folder since and no move of this run would meet them.
  plat::trash::settleKilledMoves();
  std::vector<std::string> others;
  std::error_code ec;
  for (fs::directory_iterator it(*os, ec), end; !ec && it != end; it.increment(ec)) {
    try {
      std::string name = plat::path::fromOsPath(it->path().filename());
      if (isProgramWorkName(name) && !isWorkFolderName(name) && name != kFolderMark) others.push_back(std::move(name));
    } catch (const plat::EPlatformError&) {
    }
  }
  for (const std::string& name : others) {
    // A copy's temporary (".vtcopy-..."), a work folder being made
    // ("...-mk"), or a temporary copy of an older version (which holds
    // nothing that is not in the kit or in place): each is locked while its
    // maker works on it, and a free one is left over. A copy's only once it
    // has not changed for a minute (its copier may not have locked it yet);
    // a maker of a work folder that finds it gone before its lock fails
    // with nothing changed, and only another run into the same folder at
    // the same instant could take it.
    const auto itemOs = osPathOf(plat::path::join(folder, name));
    if (!itemOs) continue;
    const bool ours = name.rfind(kInstallWorkPrefix, 0) == 0;
    const bool waits = !ours;
    const int fd = ::open(itemOs->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && (!waits || ageOf(*itemOs) > 60) &&
        (S_ISREG(st.st_mode) || (ours && S_ISDIR(st.st_mode))))
      removeTree(plat::path::join(folder, name));
    ::close(fd);
  }

  // Work folders in the order their commits came (recorded in each plan),
  // never by name: the pid in a name only keeps names apart, and pids wrap.
  struct Found {
    long long order = 0;
    std::string name;
  };
  std::vector<Found> found;
  for (const std::string& name : workFoldersIn(folder)) {
    Written w;
    readPlan(plat::path::join(folder, name), w);
    found.push_back({w.order, name});
  }
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.order < b.order; });
  for (const Found& f : found) {
    const std::string path = plat::path::join(folder, f.name);
    // Its owner lives while it holds the lock, and the kernel drops the
    // lock at the owner's death; a folder of this process that it still
    // holds is locked the same way.
    // A lock that cannot be taken for another reason (a folder this user
    // cannot open), like a plan that cannot be read, is reported: such a
    // folder is neither alive nor empty, and no install here goes over it.
    plat::FolderLock lock(path);
    if (lock.state() == plat::FolderLock::State::Busy) continue;
    if (!lock.owned()) {
      left.push_back({path, path, Why::Unreadable, plat::systemErrorText(lock.error())});
      continue;
    }
    Written w;
    std::string cause;
    const PlanRead read = readPlan(path, w, &cause);
    if (read == PlanRead::Unreadable) {
      left.push_back({path, path, Why::Unreadable, cause});
      continue;
    }
    const std::string item = plat::path::join(folder, w.plan.finalName.empty() ? f.name : w.plan.finalName);
    std::optional<Why> why = Why::NotRecorded;
    try {
      why = settle(path, folder, w, read == PlanRead::Read, committed, true, &cause);
    } catch (const plat::EPlatformError&) {
      // Its record cannot be redone now (a log that cannot be written): it
      // stays for a later run, and the others are dealt with.
    }
    if (why) left.push_back({item, path, *why, *why == Why::Unreadable ? cause : std::string()});
  }
  return left;
}

std::string WorkFolder::Unsettled::text() const {
  std::string why;
  switch (reason) {
    case Why::Unknown: why = "作業フォルダの内容を確認できません。"; break;
    case Why::NotRestored: why = "元のファイルを戻せません。"; break;
    case Why::NotTrashed: why = "置き換えたファイルを「ごみ箱」へ移動できません。"; break;
    case Why::NotRecorded: why = "インストールの記録を保存できません。"; break;
    case Why::Unreadable: why = "作業フォルダを読み取れません。"; break;
  }
  // A folder not read names no item of its own: the work folder stands for
  // every item it may name.
  return "前回中断したインストールを完了できません。" + why + (item == work ? "" : "\r\nファイル名：" + item) +
         "\r\n作業フォルダ：" + work + (cause.empty() ? "" : "\r\n" + cause);
}

}  // namespace DBTools::install
