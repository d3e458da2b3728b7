// Process setup of the database tests: the embedded engine keeps its lock
// files in a folder of this run, and is shut down before the process ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "fb_client.h"
#include "test_env.h"

namespace {

class FirebirdEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    lockDir_ = std::make_unique<vt_test::TempDir>();
    setenv("FIREBIRD_LOCK", lockDir_->path().c_str(), 1);
  }
  void TearDown() override {
    fb::shutdown();
    lockDir_.reset();
  }

 private:
  std::unique_ptr<vt_test::TempDir> lockDir_;
};

[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new FirebirdEnvironment);

}  // namespace
