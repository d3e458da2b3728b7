#pragma once
// Shared set-up of the log tests: a temporary installation folder whose
// drive kind the test chooses.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/drives.h"
#include "tests/support/test_env.h"

namespace vt_test {

class LogTest : public testing::Test {
 protected:
  void SetUp() override { onFixedDrive(); }
  void TearDown() override { plat::drives::setMountInfoForTest(std::nullopt); }

  // The fixed-drive flag is settled when a log is bound, so call these first.
  static void onFixedDrive() { plat::drives::setMountInfoForTest("1 0 0:1 / / rw - overlay overlay rw\n"); }
  static void onNetworkShare() { plat::drives::setMountInfoForTest("1 0 0:2 / / rw - cifs //h/s rw\n"); }

  TempDir dir_;
};

}  // namespace vt_test
