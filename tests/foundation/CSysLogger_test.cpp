/*
 * Checks that CSysLogger keeps one logger per process, collecting added lines in order until
 * resetForTest replaces it; a pointer held from before still sees its lines.
 */
#include "foundation/CSysLogger.h"

#include <gtest/gtest.h>

TEST(CSysLogger, OneProcessWideLogUntilReset) {
  CSysLogger::resetForTest();
  auto a = CSysLogger::getInstance();
  a->add("接続しました");
  a->add("切断しました");
  EXPECT_EQ(CSysLogger::getInstance(), a);
  EXPECT_EQ(CSysLogger::getInstance()->lines(),
            (std::vector<std::string>{"接続しました", "切断しました"}));
  CSysLogger::resetForTest();
  EXPECT_NE(CSysLogger::getInstance(), a);
  EXPECT_TRUE(CSysLogger::getInstance()->lines().empty());
  EXPECT_EQ(a->lines().size(), 2u);  // a holder keeps its logger alive
}
