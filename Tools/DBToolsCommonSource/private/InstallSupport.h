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
// ever takes it for data. Its owner holds a lock on it while it lives.
//   new     the item's new file, complete before anything else happens
//   dir     the new copy of the sub-folder the item brings
//   plan    what the commit puts in place (final name, placed sub-folder,
//           the caller's record), written before the folder changes
//   old/    installed items moved aside ("parked") under their own names
// The order of one item; every instant between two steps is recoverable:
//   1. new (and dir) made complete: copy, stamp or rewrite;
//   2. plan written;
//   3. an installed sub-folder parked, dir renamed to its final name;
//   4. the installed file parked;
//   5. new renamed to the final name: the commit, the only moment the
//      final name changes;
//   6. the parked items to the recycle bin, the caller's record saved (the
//      install log), the work folder removed.
// A failure before step 5 rolls back; a recycle bin that refuses in step 6
// takes the commit back first (new returns to the work folder), so the
// installed items stay and nothing is installed.
//
// Recovery (recoverFolder) of a work folder whose owner is gone (its lock
// is free and its process ended, or it is this process's own):
//   - committed (plan written, new gone, the final file there): the caller
//     gets the plan to redo what follows the rename (the install log), the
//     parked items go to the recycle bin;
//   - otherwise rolled back: a placed sub-folder is taken back, each parked
//     item returns under its name (to the recycle bin if that name has
//     been taken since: nothing is ever deleted);
//   then the work folder goes. A parked item that cannot be put anywhere
//   keeps its work folder for the next run.
class WorkFolder {
 public:
  struct Plan {
    std::string finalName;  // the item's file name in the folder
    std::string placedDir;  // the sub-folder name dir takes; empty: none
    std::string record;     // one line the caller redoes after a kill
  };

  // Creates and locks a new work folder in `folder`; plat::EInOutError when
  // it cannot.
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

  // Step 2; plat::EInOutError when it cannot be written.
  void writePlan(const Plan& plan);
  // Moves the folder's item of that name into old/; false when it stays.
  bool park(const std::string& name);
  // Renames dir to the plan's sub-folder name.
  bool placeDir();
  // Renames new to the plan's final name.
  bool commit();
  // Every parked item to the recycle bin; false (the item's name in
  // `failed`) at the first that stays.
  bool trashParked(std::string& failed);
  // Takes the commit back: the final file returns to new.
  bool uncommit();
  // Removes the work folder of a finished item.
  void close();

  // Deals with the abandoned work folders in `folder` (and the work files
  // older versions left there); `committed` gets the plan of each one found
  // committed before its parked items go, and may raise (the work folder
  // then stays).
  static void recoverFolder(const std::string& folder, const std::function<void(const Plan&)>& committed);

 private:
  std::string folder_;
  std::string path_;
  plat::FolderLock lock_;
  Plan plan_;
  bool committed_ = false;
  bool closed_ = false;
};

}  // namespace DBTools::install
