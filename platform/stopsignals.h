#pragma once
// The termination requests a session, a service manager or a user sends
// (SIGTERM, SIGINT, SIGHUP) belong to the program: they never end it in
// the middle of a step, and no library takes them (the embedded database
// engine would otherwise shut every connection on SIGTERM or SIGINT). The
// program asks stopSignal() at its safe points and ends there.
//
// holdStopSignals(), called first thing in main before any thread starts,
// blocks the three in the calling thread, and so in every thread started
// after it (a new thread inherits the mask): no handler, whoever installs
// one later, ever runs for them. They wait, pending, on a signal
// descriptor, read by a thread of this module as each arrives (every
// signal blocked in it) and by stopSignal() at the safe points. Nothing
// runs inside a signal handler at all. One the program was started to
// ignore (SIGHUP under nohup, SIGINT in a shell's background job) stays
// ignored.
namespace plat {

// False when the signals cannot be held (no descriptor left): they then
// keep their default action, ending the program as a kill would.
bool holdStopSignals();
bool stopSignalsHeld();

// The first of the three read since holdStopSignals(), or 0; once one has
// been read it stays the answer (later ones are read and dropped). Each is
// read as it arrives, so of requests sent one after the other the first
// names the status. Requests that arrive before the reader has woken from
// the first (tens of microseconds on an idle machine, milliseconds on a
// loaded one: two kill calls in a row from one script are that close) are
// pending together at one read, and the system hands pending ones out
// lowest number first: the lowest of them is the answer, SIGHUP before
// SIGINT before SIGTERM. Nothing can tell their order then. A fork's child
// has no reader: it reads at its safe points only.
int stopSignal();
inline bool stopRequested() { return stopSignal() != 0; }

// Readable while a request waits for stopSignal(), which makes it quiet
// again; an event loop watches it to wake up. -1 while the signals are not
// held.
int stopSignalDescriptor();

// The exit status of a run that ended at a stop request: 128 + the
// signal's number (129 SIGHUP, 130 SIGINT, 143 SIGTERM), as a shell
// reports a program the signal ended.
constexpr int stopExitStatus(int signal) { return 128 + signal; }

// Test-only: a request as if `signal` had arrived; 0 forgets every request
// (reading what is pending).
void setStopSignalForTest(int signal);
// Test-only: as before holdStopSignals() (what is pending read and dropped).
void releaseStopSignalsForTest();

}  // namespace plat
