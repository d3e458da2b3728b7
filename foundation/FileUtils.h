#pragma once
// File and folder operations of the program outside the databases: recycle
// bin, copy, rename, free copy names, line reading, file dates, fixed drives.
// All paths are CP932 texts with "/" as delimiter. The operations that take
// a caller name report a failure in a warning box titled
// caller + "->" + operation when the caller name is not empty, and fail
// silently otherwise; none of them throws.
#include <cstddef>
#include <string>

#include "platform/datetime.h"

// The line reader is readLine() of TextUtils.h.

bool isDirectory(const std::string& path);

// Moves an existing file / folder to the user's recycle bin. False without a
// message when the path names no such item. A failed move leaves the item in
// place.
bool moveFileToDustBox(const std::string& path, const std::string& caller);
bool moveDirToDustBox(const std::string& path, const std::string& caller);

// Copies a file over `destination` (an existing file there is replaced only
// once the copy is complete). Missing folders of the destination are created.
// The copy keeps the source's last-write time and permission bits; it and
// the folders made for it have the access of the folder they are made in
// (platform/madeitems.h) from their birth. False without a message when
// the source is no file. The failure box names `shownDestination` when given
// (the place the user knows, where the copy is made under a work name) and
// ends with the system's reason on a line of its own when there is one;
// `error` (when given) receives that errno value, 0 when there is none.
// The copy goes in chunks of kCopyChunkBytes with the user interface's
// pending events run after each (plat::processMessages). A stop request
// (plat::stopRequested) ends it after the chunk: it fails with ECANCELED,
// without a box, and leaves no partial copy.
inline constexpr std::size_t kCopyChunkBytes = 1 << 20;
bool copyFile(const std::string& source, const std::string& destination,
              const std::string& caller, const std::string& shownDestination = "", int* error = nullptr);

// Copies a folder with its contents so that `destination` becomes the copy.
// When something of that name exists already, the copy is made beside it
// under the first free name destination + " ～ コピー(n)". Files keep their
// last-write times; symbolic links are copied as links. A copy that fails
// half way is removed again. False without a message when the source is no
// folder. Failures report as copyFile's do, `error` the same; a stop
// request ends the copy as copyFile's, before each entry too.
bool copyDir(const std::string& source, const std::string& destination,
             const std::string& caller, int* error = nullptr);

// Renames (moves within its filesystem) an existing file. Never replaces an
// existing item at `destination`: that is a failure.
bool renameFile(const std::string& source, const std::string& destination,
                const std::string& caller);

// Renames a file, folder or symbolic link (itself) within its filesystem,
// never over an existing item; no message. The single step in which an item
// changes its name.
bool renameItem(const std::string& source, const std::string& destination);

// Adds the owner's write permission to a file that lacks it (a copy from
// read-only media); group and others get nothing. True when the file is
// owner-writable afterwards.
bool setOwnerWritable(const std::string& path);

// The file's last-write time in whole seconds since the epoch; -1 when the
// path names no file.
long long getFileWriteTime(const std::string& path);

// The file's last-write time in local time, at two-second resolution.
// plat::EConvertError when the path names no file.
plat::DateTime getFileDate(const std::string& path);

// The first of name, stem + " ～ コピー(1)" + extension, ... (n up to 99)
// that names no file in `folder`; empty when all are taken.
std::string makeUniqueFileCopyName(const std::string& name, const std::string& folder);
// The same for a folder name (no extension), free when no folder of that
// name exists in `parent`.
std::string makeUniqueFolderCopyName(const std::string& name, const std::string& parent);

// Names the program gives its own work files and folders while it copies
// and installs (".vtinst-..." and ".vtcopy-..."): no file list, kit scan or
// installer ever takes them for data.
inline constexpr char kInstallWorkPrefix[] = ".vtinst-";
inline constexpr char kCopyWorkPrefix[] = ".vtcopy-";
bool isProgramWorkName(const std::string& name);

// Linux has no drive letters: true when the path lies on a fixed drive (a
// local disk, tmpfs or overlay mount that is not removable media); callers
// that asked about a drive pass the folder they mean to write to. A path
// that does not exist yet is judged by the mount it would be created on.
bool isFixedDrive(const std::string& path);
