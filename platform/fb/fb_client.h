#pragma once
// Process-wide state of the client library.
//
// The embedded engine (a plain path as database name) runs inside this
// process: it needs no server and no configuration change. On Debian the
// client finds its root (/usr/lib/<arch>/firebird/3.0, with the Engine12
// provider plugin) by its built-in default; the environment variable
// FIREBIRD overrides the root, FIREBIRD_LOCK the folder of the lock files
// (default /tmp/firebird).

namespace fb {

// Ends the engine's threads and attachments (fb_shutdown). Registered with
// atexit by the first attach or create (which also keeps the engine from
// shutting down on a signal the program holds, plat::holdStopSignals); calling it earlier is allowed, but
// no database may be used afterwards. Repeated calls do nothing, and so
// does one before any attach or create (the engine never started).
void shutdown();

// Whether shutdown() has run.
bool isShutDown();

}  // namespace fb
