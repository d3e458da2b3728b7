#pragma once
// Process setup of every test program that runs the embedded Firebird
// engine: its lock files live in a folder of this run, and it is shut down
// before the process ends. Include it in one source of the program and
// register it: ::testing::AddGlobalTestEnvironment(new vt_test::FirebirdEngineEnvironment).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/fb/fb_client.h"
#include "tests/support/test_env.h"

namespace vt_test {

class FirebirdEngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    lockDir_ = std::make_unique<TempDir>();
    setenv("FIREBIRD_LOCK", lockDir_->path().c_str(), 1);
  }
  void TearDown() override {
    fb::shutdown();
    lockDir_.reset();
  }

 private:
  std::unique_ptr<TempDir> lockDir_;
};

}  // namespace vt_test
