#pragma once
// The user's recycle bin: the freedesktop.org trash, reached through GIO so
// that the trash info files stay what file managers expect. Where the item's
// own filesystem has no usable trash (a tmpfs, a mount whose top folder takes
// no .Trash-$uid), it goes to the home trash instead: copied, recorded, and
// only then deleted. A move either puts the item into the trash or leaves it
// where it was; nothing is ever deleted for good here.
#include <functional>
#include <string>
#include <string_view>

namespace plat::trash {

// Moves a file or a folder (CP932 path) to the trash. False when GIO refuses
// (no usable trash for that mount, no permission, a name that does not
// convert, ...); then the item is untouched and `error` (when given)
// receives GIO's reason as UTF-8.
bool moveToTrash(std::string_view path, std::string* error = nullptr);
// The same for an item that was moved aside from `recordedPath` (an
// installed file parked in a work folder): the trash records that place,
// so that restoring puts it back there. Where the item's filesystem is the
// home trash's, it is renamed into the home trash with that record;
// elsewhere it goes as moveToTrash takes it (recorded where it lies).
bool moveToTrash(std::string_view path, std::string_view recordedPath, std::string* error = nullptr);

// Test-only: makes GIO take `home` as the home folder and `dataHome` as the
// user data folder (the trash is dataHome + "/Trash"). GIO reads both once per
// process, so this must run before the first trash operation; false when GIO
// has already settled on other folders.
bool setUserFoldersForTest(const std::string& home, const std::string& dataHome);

// Test-only: a recycle bin that refuses every item (CP932 path) the
// predicate names, leaving it in place; an empty predicate ends it.
void setRefusalForTest(std::function<bool(std::string_view path)> refuses);

}  // namespace plat::trash
