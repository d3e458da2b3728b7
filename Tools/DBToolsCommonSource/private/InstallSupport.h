#pragma once
// Helpers of the installers: names taken from kit data, raw file edits that
// keep every untouched byte, and the work folders every item is placed
// through.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folderlock.h"

namespace DBTools::install {

// One path component that stays where it is put: not empty, not "." or
// "..", no "/" or "\", no control character (NUL and line breaks among them).
bool isSafeComponent(std::string_view name);
// Safe components joined by "/".
bool isSafeRelativePath(std::string_view path);
// A name the installer gives an item it makes (a database's file, a
// sub-folder): a safe component that does not begin with "." (no hidden
// item, no "..abc", never one of the program's work names).
bool isAcceptedName(std::string_view name);

// A line and the line end that followed it ("\r\n", "\n", "\r" or none).
struct Line {
  std::string text;
  std::string end;
};
std::vector<Line> splitKeepingEnds(std::string_view bytes);
std::string joinLines(const std::vector<Line>& lines);

// Writes the bytes over the file through a temporary file renamed over it,
// keeping its permission bits and last-write time. False on failure, the
// old file whole.
bool rewriteFile(const std::string& path, const std::string& bytes);

// Sets key=value in the section of an INI file, every other line as it was
// (a new key goes after the section's last line, a new section to the end).
// False when the file cannot be read or written.
bool writeIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

// "Section,Key" split as comma text; false unless exactly two items.
bool splitSectionKey(const std::string& text, std::string& section, std::string& key);

// Removes a folder tree (or file) this program made itself; false when
// something stays.
bool removeTree(const std::string& path);
// Something (a file, folder, link, pipe...) has that name.
bool present(const std::string& path);
// The names in a folder, sorted byte-wise: folders and every other entry
// (regular files, and pipes, sockets or devices, which those who copy
// refuse). Names with no CP932 form and the program's work names are left
// out.
struct DirEntry {
  std::string name;
  bool isFolder = false;
};
std::vector<DirEntry> listFolder(const std::string& folder);

// ---- crash-consistent placing of one item ----
//
// Every item (a database, an other file with its sub-folder) is prepared in
// a work folder of its own inside the folder it goes to, named
// ".vtinst-<pid>-<n>": hidden, no extension, so no file list or kit scan
// ever takes it for data. The pid only keeps names apart. The folder is
// made as ".vtinst-<pid>-<n>-mk", locked (an flock on the folder), and only
// then renamed to its name; its owner holds that lock while it lives, and
// the kernel drops it at the owner's death, so a work folder whose lock is
// free has no owner (and a free "-mk" folder is a maker's that died).
// Every user who may write into the folder may have to settle it: before
// it gets its name the work folder takes the folder's group, and read,
// write and search for the group and for others where the folder lets
// them write; all that is made in it (new, dir and what is in it, plan,
// old/, logged) has the same group and read and write from its birth,
// whatever the umask, by the rule of every item the program makes
// (platform/madeitems.h; best effort: a file system without owners keeps
// its own). A work folder
// that a run still cannot open, lock or read is never taken for a live
// owner's nor for an empty one: it is reported, and no item of its folder
// is installed over it (its plan may name any of them).
//   new     the item's new file, complete before anything else happens
//   dir     the new copy of the sub-folder the item brings; the plan puts a
//           mark into it (".vtinst-folder", a hidden work name holding the
//           plan's random token), dropped once its commit stands
//   plan    what the commit puts in place (final name, placed sub-folder,
//           the installed file it parks, the caller's record), the
//           identity of new, dir's token, the identities of the installed
//           file and sub-folder an exchange may bring into the work folder,
//           and the commit order; written before the folder changes, and
//           named only once whole, its access given (no plan until then, so
//           it never stands there part written or unreadable to another
//           user)
//   old/    installed items moved aside ("parked") under their own names
//   logged  the caller's record has been saved
// An identity is what a file system mounted again keeps: for a file its
// inode, size and last-write time (size and time alone where the inode
// number changed), never the device number; for the sub-folder a work
// folder made, its mark. Inode numbers alone never tell folders apart:
// vfat, exFAT and FUSE number items anew at each mount (or when the kernel
// drops one from memory), and another folder may get the number the copy
// had. The mark is written into the copy, which is the work folder's own
// until its commit, never into an installed sub-folder; in dir, where only
// an exchange brings anything else, what has not the mark is the installed
// one; at the placed name, only what has the mark is ever taken.
// The commit order is the clock at the plan, raised above every other
// work folder's of the folder: within a folder it is the order of the
// commits, whatever the pids.
// The order of one item; every instant between two steps is recoverable:
//   1. new (and dir) made complete: copy, stamp or rewrite (the caller);
//   2. plan written; refused (nothing changed) while another work folder
//      of the folder that names the item is not settled (not committed, or
//      committed with its record not redone), or has a plan that cannot be
//      read;
//   3. dir put under its final name: exchanged with an installed
//      sub-folder of that name in one step (the old one, now in dir, then
//      parked), or renamed there when there is none;
//   4. the commit, the only moment the final name changes:
//      - replacing a file of the final name: new and that file exchanged in
//        one step (renameat2 RENAME_EXCHANGE), so the name holds the old
//        file or the new one at every instant; the old one, now in new, is
//        then parked from the work folder;
//      - replacing a file of another name: that file parked, then new
//        renamed to the final name;
//      - a file system that cannot exchange gets the second order for a
//        file of the final name too, and step 3 parks an installed
//        sub-folder before dir takes its name: between two such renames
//        the name is empty (until the next run's recovery, should a kill
//        fall there);
//   5. the parked items to the recycle bin, the caller's record saved (the
//      install log) and marked, the work folder removed.
// Steps 2 to 5 belong to WorkFolder::place alone, so no caller can run
// them in another order.
// A failure before the commit rolls back. A recycle bin that refuses in
// step 5 before it has taken anything takes the commit back (an exchange
// is taken back in two steps: the replaced file into new, then exchanged
// again): the installed items stay and nothing is installed. Once it has
// taken one item the commit stands (the new item is in place) and the
// items it refused stay parked for the next run's recovery: the folder
// ends with the new item or the old one, never with neither.
//
// A work folder is known as committed by itself alone, never by the final
// name (which later runs may have replaced or removed since): planned, and
// new gone (renamed) or holding the installed file the plan names
// (exchanged). New (or dir) holding neither what was made nor what was
// replaced (inode numbers that a mount did not keep, and a size and time
// that do not tell the two apart; a mark that cannot be read), or a name
// whose presence cannot be told, leaves the folder as it is, reported. A
// committed work folder's parked items only ever go to the recycle bin.
//
// Recovery (recoverFolder) of a work folder whose lock is free, in commit
// order (one whose lock another holds has a live owner; one it cannot open
// or lock, or whose plan it cannot read, is returned as Unreadable):
//   - committed: a replaced file still in new is parked, the placed
//     sub-folder's mark dropped; the caller gets
//     the plan to redo what follows the commit (the install log) unless
//     the record is marked saved, and the mark is set after it; the parked
//     items go to the recycle bin. A caller that cannot redo records (no
//     `committed`) leaves a committed folder whose record is not marked as
//     it is, for the one that can;
//   - otherwise rolled back: a placed sub-folder is taken back (exchanged
//     with the installed one it replaced where it can be; renamed back, the
//     installed one parked and returned, where not), each
//     parked item returns under its name (to the recycle bin if that name
//     has been taken since: nothing is ever deleted); a sub-folder at the
//     placed name that is not the copy made is never taken;
//   then the work folder goes. A work folder that cannot be settled stays
//   for the next run, and recoverFolder returns it so that the caller
//   reports it as a failed item.
// Recovery may itself be cut off at any instant and run again, so each of
// its steps, and the caller's redo of the record, must be idempotent: a
// record is put (replacing one of its name), never appended. The redo
// runs at most once after it succeeded: a work folder can outlive runs (a
// bin that refuses), and a later run may install that Name again, whose
// newer record a second redo would replace. Until the mark is set no
// later install of that Name goes on (step 2): recovery runs before every
// install into the folder, and a redo that fails (a log that cannot be
// written) leaves the installs' own records unwritten as well.
//
// What it covers: the process killed at any instant, and any single step
// refused (a full disk, a read-only folder, a bin that refuses), and the
// file system mounted again between runs. What it does not: power loss.
// The new file is synced before its plan, and the folders are synced
// after each rename, but the files of a copied sub-folder and the
// database engine's own writes are not forced to disk, so after a power
// cut the filesystem may hold a state no instant of the run had.
class WorkFolder {
 public:
  struct Plan {
    std::string finalName;  // the item's file name in the folder
    std::string placedDir;  // the sub-folder name dir takes; empty: none
    std::string record;     // one line the caller redoes after a kill
  };

  // Steps 2 to 5 as one caller asks for them.
  struct Placing {
    Plan plan;
    bool replacesDir = false;   // an installed sub-folder plan.placedDir is parked
    std::string replacedFile;   // the installed file parked before the
                                // commit (its name in the folder); empty: none
    // Reached after its step (a test stops the run there); nullptr: none.
    const char* planned = nullptr;
    const char* dirPlaced = nullptr;  // placed, or exchanged with the installed one
    const char* dirParked = nullptr;  // the installed one exchanged and parked
    const char* fileParked = nullptr;
    const char* renamed = nullptr;
    const char* trashed = nullptr;
    const char* unparked = nullptr;  // a swap being taken back: the replaced
                                     // file back in new, not yet exchanged
    // The caller's record, run once the item is in place and the parked
    // items are dealt with; what it raises passes on, the work folder then
    // left committed for the next run's recovery to redo the record.
    std::function<void()> record;
  };
  enum class Placed {
    Done,           // in place, parked items in the bin, record saved
    DirNotParked,   // nothing changed: the installed sub-folder stays
    DirNotPlaced,   // nothing changed
    FileNotParked,  // nothing changed: the installed file stays
    NotCommitted,   // nothing changed
    NotTrashed,     // the bin took nothing: commit taken back, nothing changed
    PartlyTrashed,  // the item is in place and recorded; `refused` stays
                    // parked in the work folder for the next run
  };
  struct Result {
    Placed placed = Placed::Done;
    std::string refused;  // the parked item the bin refused
    std::string cause;    // the bin's reason for it (CP932); may be empty
  };

  // Creates and locks a new work folder in `folder`; plat::EInOutError
  // naming the folder and the system's reason when it cannot.
  explicit WorkFolder(const std::string& folder);
  // Not committed: rolled back. Committed but not closed (a failure after
  // the rename): left for the next run's recovery. After an interruption by
  // a test hook: left exactly as it is.
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string newFile() const;
  std::string newDir() const;
  // Gives new and dir (all in it) the access of the folder they go to, so
  // that another user's recovery can take them away; called as soon as they
  // are made, before any step a run can stop at.
  void shareMade() const;

  // Steps 2 to 5 in order, once new (and dir) are complete. The plan that
  // cannot be written, or another work folder of the item not settled,
  // raises plat::EInOutError, nothing changed.
  Result place(const Placing& placing);

  // A work folder a recovery could not settle: it stays for a later run.
  struct Unsettled {
    enum class Why {
      Unknown,      // it holds what is neither made nor replaced
      NotRestored,  // a replaced item cannot be put back
      NotTrashed,   // the bin refuses a replaced item
      NotRecorded,  // the caller's record cannot be redone
      Unreadable,   // it cannot be opened, locked or read (`cause` says why)
    };
    std::string item;  // the item's place in the folder; `work` when unknown
    std::string work;  // the work folder
    Why reason = Why::Unknown;
    std::string cause;  // the system's reason, when there is one
    std::string text() const;  // a failure's text naming both
  };

  // Deals with the abandoned work folders in `folder` (and the work files
  // older versions left there); `committed` gets the plan of each one found
  // committed before its parked items go, and may raise a platform error:
  // that work folder then stays, and the others are dealt with. Returns
  // those that stay (but never a committed one left for a caller that can
  // redo its record).
  static std::vector<Unsettled> recoverFolder(const std::string& folder,
                                              const std::function<void(const Plan&)>& committed);

 private:
  void writePlan(const Placing& placing);
  bool park(const std::string& name);
  bool placeDir();
  bool commit();
  bool uncommit(const char* unparked);
  void record(const Placing& placing);
  void close();

  std::string folder_;
  std::string path_;
  plat::FolderLock lock_;
  Plan plan_;
  bool committed_ = false;
  std::string mark_;      // the token of dir's mark
  bool swapped_ = false;  // committed by an exchange with the replaced file
  bool closed_ = false;
};

}  // namespace DBTools::install
