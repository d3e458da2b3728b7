/*
 * Decides whether a path lies on a fixed drive, using the kernel's mount table and the sysfs
 * removable flags. parseMountInfo turns mountinfo text into MountEntry records. mountOf picks the
 * entry whose mount point is the longest prefix of the resolved path. isFixedMount combines the
 * filesystem type list with isRemovable's sysfs lookup. fixedMountPoints reads the same table,
 * keeps the visible mount at each point and names the fixed ones in CP932. Tests can replace both
 * the mountinfo text and the sysfs root through function-local statics read on every call.
 */
#include "platform/drives.h"

#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/errors.h"
#include "platform/paths.h"

namespace plat::drives {

namespace fs = std::filesystem;

namespace {

std::optional<std::string>& mountInfoOverride() {
  static std::optional<std::string> text;
  return text;
}

std::string& sysfsRootOverride() {
  static std::string root;
  return root;
}

fs::path sysfsRoot() {
  const std::string& r = sysfsRootOverride();
  return r.empty() ? fs::path("/sys") : fs::path(r);
}

std::string readWholeFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return {};
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string currentMountInfo() {
  if (mountInfoOverride()) return *mountInfoOverride();
  return readWholeFile("/proc/self/mountinfo");
}

// mountinfo writes blank, tab, newline and backslash as "\ooo".
std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Three characters must follow the backslash; "\040" gives v = 4*8 = 32, a blank. A backslash
    // not followed by three octal digits is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size()) {
      int v = 0;
      bool octal = true;
      for (std::size_t k = 1; k <= 3; ++k) {
        char c = s[i + k];
        if (c < '0' || c > '7') {
          octal = false;
          break;
        }
        v = v * 8 + (c - '0');
      }
      if (octal && v < 256) {
        out += static_cast<char>(v);
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Splits on runs of blanks only and drops empty fields; because mountinfo escapes blanks inside
// names, no field holds one.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> f;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) f.push_back(line.substr(start, i - start));
  }
  return f;
}

// Accepts only decimal digits and rejects, digit by digit, any value above the 32-bit range, so
// "4294967296" fails while "8" succeeds.
bool parseUnsigned(std::string_view s, unsigned& out) {
  if (s.empty()) return false;
  unsigned long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > 0xFFFFFFFFul) return false;
  }
  out = static_cast<unsigned>(v);
  return true;
}

// A block device folder of sysfs: a whole disk carries "removable"; a
// partition carries "partition" and sits inside its disk's folder.
std::optional<bool> removableFlagOf(const fs::path& deviceDir) {
  std::error_code ec;
  if (!fs::is_directory(deviceDir, ec)) return std::nullopt;
  fs::path dir = deviceDir;
  // Only a partition folder without its own flag is redirected: canonical resolves the sysfs link
  // to a folder such as .../sda/sda1, whose parent is the disk folder that holds "removable".
  if (!fs::exists(dir / "removable", ec) && fs::exists(dir / "partition", ec)) {
    fs::path real = fs::canonical(dir, ec);
    if (ec) return std::nullopt;
    dir = real.parent_path();
  }
  std::string flag = readWholeFile(dir / "removable");
  // An unreadable or empty flag gives nullopt so the caller can try its next lookup; a first byte
  // of "1" means removable.
  if (flag.empty()) return std::nullopt;
  return flag[0] == '1';
}

bool isRemovable(const MountEntry& m) {
  fs::path root = sysfsRoot();
  if (auto r = removableFlagOf(root / "dev" / "block" /
                               (std::to_string(m.major) + ":" + std::to_string(m.minor))))
    return *r;
  // Filesystems with an anonymous device number (btrfs, fuseblk) name their
  // block device only as the mount source.
  if (m.source.rfind("/dev/", 0) == 0) {
    std::error_code ec;
    fs::path dev = fs::weakly_canonical(fs::path(m.source), ec);
    if (ec) dev = fs::path(m.source);
    if (auto r = removableFlagOf(root / "class" / "block" / dev.filename())) return *r;
  }
  // When neither lookup finds a flag, the mount counts as not removable, so a local filesystem
  // type alone then makes it fixed.
  return false;
}

bool isUnder(const std::string& path, const std::string& mountPoint) {
  // The root holds every absolute path. Other points need a whole-component match: "/home" holds
  // "/home" and "/home/a" but not "/homes".
  if (mountPoint == "/") return !path.empty() && path.front() == '/';
  if (path.compare(0, mountPoint.size(), mountPoint) != 0) return false;
  return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

}  // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
  std::vector<MountEntry> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::vector<std::string_view> f = splitFields(text.substr(pos, end - pos));
    pos = end + 1;
    // id parent major:minor root mountpoint options [optional...] - type source superoptions
    if (f.size() < 9) continue;
    // The optional fields start after the sixth field and end at "-", so type and source are found
    // relative to that separator rather than at fixed positions.
    std::size_t sep = 6;
    while (sep < f.size() && f[sep] != "-") ++sep;
    if (sep + 2 >= f.size()) continue;
    MountEntry m;
    std::size_t colon = f[2].find(':');
    if (colon == std::string_view::npos || !parseUnsigned(f[2].substr(0, colon), m.major) ||
        !parseUnsigned(f[2].substr(colon + 1), m.minor))
      continue;
    m.mountPoint = unescape(f[4]);
    m.fsType = unescape(f[sep + 1]);
    m.source = unescape(f[sep + 2]);
    out.push_back(std::move(m));
  }
  return out;
}

bool isLocalFsType(std::string_view t) {
  static constexpr std::array<std::string_view, 22> kLocal = {
      "ext2",  "ext3",   "ext4", "xfs",     "btrfs", "jfs",   "reiserfs", "f2fs",
      "zfs",   "bcachefs", "nilfs2", "hfs", "hfsplus", "vfat", "msdos",   "exfat",
      "ntfs",  "ntfs3",  "fuseblk", "tmpfs", "overlay", "ocfs2"};
  for (std::string_view l : kLocal)
    if (t == l) return true;
  return false;
}

bool isFixedMount(const MountEntry& m) { return isLocalFsType(m.fsType) && !isRemovable(m); }

std::optional<MountEntry> mountOf(const std::string& osPath) {
  if (osPath.empty()) return std::nullopt;
  std::error_code ec;
  // A relative path is made absolute against the current folder. Links are followed as far as the
  // path exists, and if that fails the path is only normalized lexically.
  fs::path abs = fs::absolute(fs::path(osPath), ec);
  if (ec) return std::nullopt;
  fs::path real = fs::weakly_canonical(abs, ec);
  if (ec) real = abs.lexically_normal();
  std::string p = real.string();
  if (p.size() > 1 && p.back() == '/') p.pop_back();

  std::optional<MountEntry> best;
  for (MountEntry& m : parseMountInfo(currentMountInfo())) {
    if (!isUnder(p, m.mountPoint)) continue;
    // Later lines mount over earlier ones at the same point.
    if (!best || m.mountPoint.size() >= best->mountPoint.size()) best = std::move(m);
  }
  return best;
}

bool isOnFixedDrive(std::string_view path) {
  if (path.empty()) return false;
  std::string os;
  try {
    os = plat::path::toOsPath(path).string();
  } catch (const EConvertError&) {
    return false;
  }
  std::optional<MountEntry> m = mountOf(os);
  return m && isFixedMount(*m);
}

std::vector<std::string> fixedMountPoints() {
  // Only the last mount at a point is visible; keep first-seen order.
  std::vector<MountEntry> visible;
  for (MountEntry& m : parseMountInfo(currentMountInfo())) {
    bool replaced = false;
    // A later entry at a point already seen overwrites that entry in place, so the list keeps
    // first-seen order but carries the last mount's data.
    for (MountEntry& v : visible) {
      if (v.mountPoint == m.mountPoint) {
        v = m;
        replaced = true;
      }
    }
    if (!replaced) visible.push_back(std::move(m));
  }
  std::vector<std::string> out;
  for (const MountEntry& m : visible) {
    // System trees are skipped even when their type would count as fixed, such as tmpfs under
    // /run.
    if (isUnder(m.mountPoint, "/proc") || isUnder(m.mountPoint, "/sys") ||
        isUnder(m.mountPoint, "/dev") || isUnder(m.mountPoint, "/run"))
      continue;
    if (!isFixedMount(m)) continue;
    try {
      out.push_back(plat::path::fromOsPath(fs::path(m.mountPoint)));
    } catch (const EConvertError&) {
      // A mount point whose name has no CP932 form cannot be named inside the program.
    }
  }
  return out;
}

void setMountInfoForTest(std::optional<std::string> text) { mountInfoOverride() = std::move(text); }
void setSysfsRootForTest(const std::string& root) { sysfsRootOverride() = root; }

}  // namespace plat::drives
