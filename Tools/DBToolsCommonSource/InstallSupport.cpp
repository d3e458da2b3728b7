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
#include <system_error>

#include "Tools/DBToolsCommonSource/InstallSteps.h"
#include "foundation/FileUtils.h"
#include "foundation/TextUtils.h"
#include "platform/cp932.h"
#include "platform/errors.h"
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

bool& swapRefused() {
  static bool refused = false;
  return refused;
}

std::optional<fs::path> osPathOf(const std::string& path) {
  try {
    return plat::path::toOsPath(path);
  } catch (const plat::EPlatformError&) {
    return std::nullopt;
  }
}

// The owner's process id of a work name ".vtinst-<pid>-<n>[-<anything>]",
// and whether the name is exactly a work folder's (no third part); 0 when
// the name is none of ours.
long long workOwner(const std::string& name, bool& workFolder) {
  const std::string prefix = kInstallWorkPrefix;
  workFolder = false;
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string rest = name.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 10 ||
      rest.find_first_not_of("0123456789") != dash)
    return 0;
  const std::size_t end = rest.find_first_not_of("0123456789", dash + 1);
  if (end == dash + 1) return 0;
  workFolder = end == std::string::npos;
  return std::atoll(rest.c_str());
}

// Seconds since the item last changed; 0 when unknown.
long long ageOf(const fs::path& os) {
  struct stat st;
  if (::lstat(os.c_str(), &st) != 0) return 0;
  return static_cast<long long>(std::time(nullptr)) - static_cast<long long>(st.st_mtime);
}

// Nobody works in it any more: its owner is this process (whose own work
// folders are all closed by now) or gone; a free lock on a folder that has
// not changed for a minute means the same (its number reused since).
bool abandoned(long long owner, const fs::path& os) {
  return owner == static_cast<long long>(::getpid()) || !plat::processAlive(owner) || ageOf(os) > 60;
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
// folder, where restoring it puts it back.
bool trashParked(const std::string& work, const std::string& folder, const std::string& name) {
  return plat::trash::moveToTrash(plat::path::join(work, kParked, name), plat::path::join(folder, name));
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

// A file's identity (device and inode), which a rename keeps; empty when it
// cannot be read.
std::string identityOf(const std::string& path) {
  const auto os = osPathOf(path);
  struct stat st;
  if (!os || ::lstat(os->c_str(), &st) != 0) return {};
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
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

// The plan as written, with the identity of the new file it was written for.
struct Written {
  WorkFolder::Plan plan;
  std::string identity;     // of new
  std::string dirIdentity;  // of dir, when the plan places one
};

bool readPlan(const std::string& work, Written& written) {
  const std::string file = plat::path::join(work, kPlan);
  if (!plat::path::fileExists(file)) return false;
  WorkFolder::Plan& plan = written.plan;
  for (const std::string& line : plat::loadLinesFromFile(file)) {
    const std::vector<std::string> v = plat::commaTextSplit(line);
    if (v.size() != 2) continue;
    if (v[0] == "final") plan.finalName = v[1];
    if (v[0] == "dir") plan.placedDir = v[1];
    if (v[0] == "record") plan.record = v[1];
    if (v[0] == "new") written.identity = v[1];
    if (v[0] == "newdir") written.dirIdentity = v[1];
  }
  return !plan.finalName.empty();
}

// How far a planned work folder got, read from the work folder alone (never
// from the final name, which later runs may have changed since).
enum class Stage {
  Open,       // new still holds the item made: not committed
  Swapped,    // committed by an exchange: new holds the replaced file
  Committed,  // committed: new is gone
};
Stage stageOf(const std::string& work, const Written& written) {
  const std::string file = plat::path::join(work, kNew);
  if (!present(file)) return Stage::Committed;
  // A plan of an older version names no identity; it never swapped.
  if (!written.identity.empty() && identityOf(file) != written.identity) return Stage::Swapped;
  return Stage::Open;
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
// the name never stands empty. False when something stays out of place.
bool unplaceDir(const std::string& work, const std::string& folder, const Written& written) {
  const std::string& name = written.plan.placedDir;
  const std::string dir = plat::path::join(work, kDir);
  const std::string placed = plat::path::join(folder, name);
  const std::string parked = plat::path::join(work, kParked, name);
  if (present(dir)) {
    // Not placed, or exchanged with the installed one and not yet parked.
    if (written.dirIdentity.empty() || identityOf(dir) == written.dirIdentity) return true;
    const int err = exchangeItems(dir, placed);
    if (err == 0 || !cannotExchange(err)) return err == 0;
    // No exchange here (any more): the installed one parked, restored below.
    if (!parkSwapped(work, kDir, name)) return false;
  }
  if (present(parked) && !written.dirIdentity.empty() && renameItem(parked, dir)) {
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
bool recordLogged(const std::string& work) { return present(plat::path::join(work, kLogged)); }
bool markLogged(const std::string& work) {
  const auto os = osPathOf(plat::path::join(work, kLogged));
  if (!os || plat::refusedChange(*os)) return false;
  const int fd = ::open(os->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::fsync(fd);
  ::close(fd);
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

// Rolls a work folder back, or finishes it when its commit was done, and
// removes it; false when it has to stay (an item in it that cannot go).
// Only a recovery reaches its steps: a rollback on the way out of a failed
// place runs in a destructor, where no stop could pass on.
bool settle(const std::string& work, const std::string& folder,
            const std::function<void(const WorkFolder::Plan&)>& committed, bool recovering) {
  const auto reach = [recovering](const char* step) {
    if (recovering) reachStep(step);
  };
  Written written;
  const bool planned = readPlan(work, written);
  const WorkFolder::Plan& plan = written.plan;
  const Stage stage = planned ? stageOf(work, written) : Stage::Open;
  if (stage != Stage::Open) {
    // Committed: its parked items only ever go to the bin.
    if (stage == Stage::Swapped && !parkSwapped(work, kNew, plan.finalName)) return false;
    if (committed && !recordLogged(work)) {
      committed(plan);
      // Unmarked, the next run would redo it again: the folder stays.
      if (!markLogged(work)) return false;
    }
    reach("recover.logged");
    for (const std::string& name : parkedNames(work))
      if (!trashParked(work, folder, name)) return false;
  } else {
    // A sub-folder placed before the commit goes back into the work folder
    // (and with it), the installed one it replaced returns to its name; the
    // other parked items return below.
    if (planned && !plan.placedDir.empty() && !unplaceDir(work, folder, written)) return false;
    if (!restoreParked(work, folder)) return false;
    reach("recover.restored");
  }
  return removeWork(work);
}

std::string counterName() {
  static unsigned counter = 0;
  return std::string(kInstallWorkPrefix) + std::to_string(::getpid()) + "-" + std::to_string(++counter);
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

WorkFolder::WorkFolder(const std::string& folder) : folder_(folder) {
  int err = 0;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::string candidate = plat::path::join(folder, counterName());
    const auto os = osPathOf(candidate);
    if (!os) {
      err = EINVAL;
      break;
    }
    err = plat::refusedChange(*os);
    if (err == 0 && ::mkdir(os->c_str(), 0700) == 0) {
      path_ = candidate;
    } else {
      if (err == 0) err = errno;
      if (err != EEXIST) break;
    }
  }
  if (path_.empty())
    throw plat::EInOutError("インストール先フォルダに書き込めません。\r\nフォルダ：" + folder + "\r\n" +
                            plat::systemErrorText(err));
  lock_ = plat::FolderLock(path_);
}

WorkFolder::~WorkFolder() {
  if (interrupted() || closed_ || committed_) return;
  try {
    settle(path_, folder_, nullptr, false);
  } catch (...) {
    // Left for the next run's recovery.
  }
}

std::string WorkFolder::newFile() const { return plat::path::join(path_, kNew); }
std::string WorkFolder::newDir() const { return plat::path::join(path_, kDir); }

WorkFolder::Result WorkFolder::place(const Placing& p) {
  const auto reach = [](const char* step) {
    if (step) reachStep(step);
  };
  const auto failed = [](Placed placed, std::string refused = {}) { return Result{placed, std::move(refused)}; };
  syncItem(newFile());
  writePlan(p.plan);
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
    if (install::trashParked(path_, folder_, name)) {
      anyTrashed = true;
      continue;
    }
    if (!anyTrashed) {
      uncommit(p.unparked);
      return failed(Placed::NotTrashed, name);
    }
    record(p);
    return failed(Placed::PartlyTrashed, name);
  }
  reach(p.trashed);
  record(p);
  close();
  return {};
}

void WorkFolder::record(const Placing& p) {
  if (!p.record) return;
  p.record();
  markLogged(path_);  // unmarked, a recovery redoes the same record
}

void WorkFolder::writePlan(const Plan& plan) {
  plan_ = plan;
  // The new file's identity tells a later recovery whether new still
  // holds it (not committed) or, after an exchange, the replaced file.
  const std::string identity = identityOf(newFile());
  if (identity.empty()) throw plat::EInOutError("インストールの準備を書き込めません。\r\nフォルダ：" + folder_);
  std::vector<std::string> lines{plat::commaTextJoin({"final", plan.finalName}),
                                 plat::commaTextJoin({"new", identity})};
  if (!plan.placedDir.empty()) {
    const std::string dirIdentity = identityOf(newDir());
    if (dirIdentity.empty()) throw plat::EInOutError("インストールの準備を書き込めません。\r\nフォルダ：" + folder_);
    lines.push_back(plat::commaTextJoin({"newdir", dirIdentity}));
  }
  if (!plan.placedDir.empty()) lines.push_back(plat::commaTextJoin({"dir", plan.placedDir}));
  if (!plan.record.empty()) lines.push_back(plat::commaTextJoin({"record", plan.record}));
  const std::string planPath = plat::path::join(path_, kPlan);
  try {
    plat::saveLinesToFile(planPath, lines);
  } catch (const plat::EInOutError& e) {
    // Its text is the work folder, which no user has seen, and the
    // system's reason, which is kept.
    throw plat::EInOutError("インストールの準備を書き込めません。\r\nフォルダ：" + folder_ + "\r\n" +
                            plat::reasonAfterPath(e.what(), planPath));
  }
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

void WorkFolder::recoverFolder(const std::string& folder, const std::function<void(const Plan&)>& committed) {
  const auto os = osPathOf(folder);
  if (!os) return;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(*os, ec), end; !ec && it != end; it.increment(ec)) {
    try {
      std::string name = plat::path::fromOsPath(it->path().filename());
      if (isProgramWorkName(name)) names.push_back(std::move(name));
    } catch (const plat::EPlatformError&) {
    }
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = plat::path::join(folder, name);
    const auto itemOs = osPathOf(path);
    if (!itemOs) continue;
    bool workFolder = false;
    const long long owner = workOwner(name, workFolder);
    if (owner == 0) {
      // A copy's temporary (".vtcopy-..."): its copier locks it while it
      // writes.
      const int fd = ::open(itemOs->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      if (fd < 0) continue;
      struct stat st;
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ageOf(*itemOs) > 60)
        ::unlink(itemOs->c_str());
      ::close(fd);
      continue;
    }
    if (!workFolder || !plat::path::directoryExists(path)) {
      // The temporary copies of older versions (".vtinst-<pid>-<n>-<name>")
      // hold nothing that is not in the kit or in place.
      if (abandoned(owner, *itemOs)) removeTree(path);
      continue;
    }
    plat::FolderLock lock(path);
    if (!lock.owned() || !abandoned(owner, *itemOs)) continue;
    try {
      settle(path, folder, committed, true);
    } catch (const plat::EPlatformError&) {
      // Its record cannot be redone now (a log that cannot be written): it
      // stays for a later run, and the others are dealt with.
      continue;
    }
    reachStep("recover.settled");
  }
}

}  // namespace DBTools::install
