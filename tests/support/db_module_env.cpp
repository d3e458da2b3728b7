// Process setup of the test programs that reach databases through the
// database module layer: the embedded engine (see fb_engine_env.h), and
// every connecter attaches embedded.
#include "Src/DBModuleV2/CDBConnecter.h"
#include "tests/support/fb_engine_env.h"

namespace {

class EngineEnvironment : public vt_test::FirebirdEngineEnvironment {
 public:
  void SetUp() override {
    vt_test::FirebirdEngineEnvironment::SetUp();
    VantrelDBModuleV2::CDBConnecter::setServerPrefix("");
  }
};

[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
