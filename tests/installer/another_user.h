#pragma once
// A run of the installer core as another user of a shared installation: a
// process of its own (this test program started again, under that user's
// ids, as a second user starts the tool), with its own home and bin.
// Needs root; canRunAsAnotherUser says whether it can.
#include <sys/types.h>

#include <string>
#include <vector>

namespace installertest {

// Ids made for the tests: two users and the group they share.
inline constexpr uid_t kUserOne = 61001;
inline constexpr uid_t kUserTwo = 61002;
inline constexpr gid_t kSharedGroup = 61000;

bool canRunAsAnotherUser();

// Gives a folder tree to the shared group, writable for it (set-group on
// its folders, as a shared installation is set up), and lets everyone pass
// through the folders above it.
void shareWithGroup(const std::string& folder);

struct AnotherUsersRun {
  uid_t user = kUserTwo;
  // The bin the run uses (made for that user); empty: one of its own
  // that goes with the process.
  std::string trash;
  // Stopped as a kill would: at the n-th step reached, or at the hit-th
  // time it reaches stopStep.
  int stopAfter = 0;
  std::string stopStep;
  int stopHit = 1;
  bool noExchange = false;
  unsigned umask = 022;  // the process's
  unsigned long long inodeScramble = 0;
  long long pid = 0;

  // What came back; ran is false when the process could not run at all.
  bool ran = false;
  bool prepared = false;
  bool stopped = false;
  int errors = 0;
  std::vector<std::string> reasons;  // CP932

  void go(const std::string& data, const std::string& kit, const std::string& installation);
  std::string allReasons() const;  // UTF-8
};

}  // namespace installertest
