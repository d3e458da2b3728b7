#pragma once
// The user's recycle bin: the freedesktop.org trash, kept as file managers
// expect (each item under files/, its record under info/ naming its place
// and deletion date, so that it can be restored). An item goes by a rename
// into the home trash where they share a filesystem, else into the trash
// at the top of its own disk (found through any link on the way), whose
// records name the place relative to that top, as other file managers
// write them; where that has none usable (a tmpfs, a mount whose top
// folder takes no .Trash-$uid), it is copied under a hidden name in the
// home trash (keeping modes and times), recorded, renamed into place, and
// only then deleted. A move either puts the item into the trash or leaves
// it where it was; nothing is ever deleted for good here: an original that
// cannot be deleted whole gets back what went from its copy, and the copy
// leaves the trash. A move killed at any instant leaves nothing listed that
// is not whole and nothing twice: the next move finishes or takes back what
// it left (a record with no file, a copy not yet in place, an original
// whose copy is in place, a copy being taken back). A record is locked
// until its file is in place, so that no other move takes it for one cut
// off.
#include <functional>
#include <string>
#include <string_view>

namespace plat::trash {

// Moves a file or a folder (CP932 path) to the trash, recorded at its own
// place. False when it cannot (no usable trash, no permission, a name that
// does not convert, an entry of a folder that cannot be deleted, ...); then
// the item is as it was and `error` (when given) receives the reason in
// CP932 (the entry that stayed and the system's text, where there is one).
bool moveToTrash(std::string_view path, std::string* error = nullptr);
// The same for an item that was moved aside from `recordedPath` (an
// installed file parked in a work folder): the trash records that place,
// so that restoring puts it back there, whichever trash takes it: the home
// trash by a rename, the trash at the top of the item's own mount, or the
// home trash by a copy.
bool moveToTrash(std::string_view path, std::string_view recordedPath, std::string* error = nullptr);
// Finishes what moves killed part-way left in the home trash (hidden
// copies and records): what the next move would otherwise clear. Makes no
// trash folder.
void settleKilledMoves();

// Test-only: makes `home` the home folder and `dataHome` the user data
// folder (the home trash is dataHome + "/Trash"). GLib reads both once
// per process, so this must run before the first trash operation; false
// when it has already settled on other folders.
bool setUserFoldersForTest(const std::string& home, const std::string& dataHome);

// Test-only: `folder` (holding "files" and "info") is the home trash, on
// whatever filesystem it lies, for every move; an empty folder ends it.
void setHomeTrashForTest(const std::string& folder);

// Test-only: a recycle bin that refuses every item (CP932 path) the
// predicate names, leaving it in place; an empty predicate ends it.
void setRefusalForTest(std::function<bool(std::string_view path)> refuses);

// Test-only: the bins' file systems make no hard links (as FAT), and with
// `noExclusiveRename` no rename that refuses to replace either (as a FAT
// driver under FUSE); false, false ends it. Temporaries may still be made
// unnamed: plat::setUnnamedTemporariesForTest stops that.
void setClaimLimitsForTest(bool noLinks, bool noExclusiveRename);

// Test-only: called at each step of a move ("bin.recording": a record made
// under its name by an exclusive create, not yet written; "bin.claimed":
// the record made, the file not yet in place; "bin.copying", "bin.copied":
// the copy begun or done under its hidden name; "bin.placed": the copy in
// place, the original not yet deleted; "bin.removing": after each entry
// deleted of an original; "bin.restoring": after each entry put back into
// an original that could not be deleted whole). A hook that throws stops
// the move there as a kill would: nothing is taken back. An empty hook
// ends it.
void setStepHookForTest(std::function<void(const char* step)> hook);

}  // namespace plat::trash
