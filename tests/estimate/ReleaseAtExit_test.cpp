// Items that die after the thread that used them has ended its releases: a
// host's document held by a static, by a thread_local made before the
// thread's first release, or by a worker thread's thread_local, each with
// chains deep enough that only the release's own queue frees them. The
// host program (exit_program/release_at_exit.cpp) runs to its end; it must
// end with status 0 and say nothing (no sanitizer report, no allocator
// abort).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Ended {
  int status = -1;
  std::string output;
};

Ended runToItsEnd(const std::string& how) {
  Ended ended;
  const std::string command = std::string(VT_RELEASE_AT_EXIT) + " " + how + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return ended;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) ended.output += buffer;
  ended.status = pclose(pipe);
  return ended;
}

TEST(ReleaseAtExit, DocumentsOutlivingTheirThreadsReleaseCleanly) {
  for (const char* how : {"static", "thread_local", "worker"}) {
    SCOPED_TRACE(how);
    const Ended ended = runToItsEnd(how);
    ASSERT_TRUE(WIFEXITED(ended.status)) << "status " << ended.status << "\n" << ended.output;
    EXPECT_EQ(WEXITSTATUS(ended.status), 0) << ended.output;
    EXPECT_EQ(ended.output, "");
  }
}

}  // namespace
