// Process setup of the test programs that use the engine directly: it keeps its lock
// files in a folder of this run, and is shut down before the process ends.
#include <gtest/gtest.h>

#include "tests/support/fb_engine_env.h"

namespace {

[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new vt_test::FirebirdEngineEnvironment);

}  // namespace
