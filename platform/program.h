#pragma once
// Facts about the running program and the user's folders.
#include <cstddef>
#include <string>

namespace plat {

// Full path of the running executable (CP932), from /proc/self/exe unless a
// test has overridden it.
std::string programPath();
std::string programFolder();  // without trailing delimiter
void setProgramPathForTest(const std::string& path);  // empty restores
// Per-user temporary folder (the program's "Temp"): $TMPDIR or /tmp, plus a
// folder named after the user id; created on first use with mode 0700.
// EInOutError when that name is taken by anything but a folder of this user.
std::string userTempFolder();
// Per-user runtime folder for lock files ($XDG_RUNTIME_DIR or the temp folder).
std::string userRuntimeFolder();
// Bytes of the calling thread's stack left below `frame`, an address in the
// caller's frame. The stack's end is found once per thread; where the
// system does not tell it, the stack is taken to end 4 MB below the frame
// of the thread's first call.
std::ptrdiff_t stackLeft(const void* frame);
// Bytes of the calling thread's whole stack (as stackLeft finds it).
std::ptrdiff_t stackSize();
// What a stack guard keeps free below its frames: `most` on a thread with
// eight times that or more, an eighth of a smaller thread's stack (not
// below kLeastStackReserve), so that a thread of a host's own size runs
// what fits on it.
inline constexpr std::ptrdiff_t kLeastStackReserve = 64 * 1024;
std::ptrdiff_t stackReserve(std::ptrdiff_t most);

}  // namespace plat
