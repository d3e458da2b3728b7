#pragma once
// Named points of the install road, each between two changes of the target,
// where a test can stop a run as a kill would and check that the next run
// ends as if nothing had happened. Without a hook nothing runs.
//
//   database  "db.copied"        the kit file copied into the work folder
//             "db.stamped"       the copy's records rewritten
//             "db.planned"       the commit's plan written
//             "db.parked"        the installed database moved aside (before
//                                the commit; after it when the commit
//                                exchanged it with the copy: one of the
//                                copy's name)
//             "db.renamed"       the copy under its final name (the commit)
//             "db.unparked"      a refused exchange being taken back: the
//                                replaced database back in the work folder
//             "db.trashed"       the database it replaced in the recycle bin
//             "db.logged"        its "Installed.Log" record saved
//   file      "file.copied"      the kit file copied and rewritten
//             "file.dir-copied"  its sub-folder copied into the work folder
//             "file.planned"     the commit's plan written
//             "file.dir-placed"  the sub-folder under its final name
//                                (exchanged with the installed one)
//             "file.dir-parked"  the installed sub-folder it was exchanged
//                                with moved aside
//             "file.parked"      the installed file moved aside (as
//                                "db.parked")
//             "file.renamed"     the file under its final name (the commit)
//             "file.unparked"    as "db.unparked", for the replaced file
//             "file.trashed"     the items it replaced in the recycle bin
//   plan      "plan.made"        a plan being written (database or file):
//                                made, unnamed or under a work name, with
//                                its access, before its text
//             "plan.written"     its text written and synced, not yet named
//             "plan.named"       under its name (then "db.planned" or
//                                "file.planned")
//   recovery  "recover.logged"   a committed one's record saved again
//             "recover.restored" a rolled-back one's items put back
//             "recover.settled"  one abandoned work folder dealt with
#include <cerrno>
#include <functional>

namespace DBTools::install {

// Thrown by a hook to stop the run as a kill would: on the way out nothing
// is undone or cleaned up (no rollback, work folders left as they are).
struct Interrupted {};

// The program was asked to end (plat::stopRequested: SIGTERM, SIGINT or
// SIGHUP) while an item was being made, before its plan: on the way out the
// item is taken back as after any failure before the commit, and the
// installer's loop ends there without counting it failed or starting
// another. The request is checked between items, and inside the copies
// (which end with ECANCELED); an item past its copy is finished whole.
struct Stopped {};
// Raises Stopped for a copy a stop request ended (its error ECANCELED).
inline void stopIfCancelled(int copyError) {
  if (copyError == ECANCELED) throw Stopped{};
}

using StepHook = std::function<void(const char* step)>;
// Installs the hook (empty: none) and forgets an earlier interruption.
void setStepHook(StepHook hook);
// Runs the hook; an Interrupted it throws passes on, and from then on the
// run's clean-ups leave everything where it is.
void reachStep(const char* step);
// True once a hook has thrown Interrupted (until setStepHook).
bool interrupted();

// Test-only: the file system refuses to exchange two names (as some do), so
// a replacement of the same name takes the order without the exchange.
void setSwapRefusedForTest(bool refused);
// Test-only: the pid new work folders are named with (0: this process's),
// as a run of another process would name them.
void setWorkPidForTest(long long pid);
// Test-only: every device number read is shifted, as when the file system
// is mounted again under another number between runs.
void setDeviceShiftForTest(unsigned long long shift);
// Test-only: every inode number read is XORed with it (0: as read), as a
// file system that numbers its items anew at each mount (vfat, exFAT,
// FUSE) gives other numbers, and another item one that an item had.
void setInodeScrambleForTest(unsigned long long scramble);

}  // namespace DBTools::install
