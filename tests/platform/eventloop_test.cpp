#include "platform/eventloop.h"

#include <gtest/gtest.h>

#include <unistd.h>

// A pacer lets the pump run at once, then not again until its interval is
// over.
TEST(MessagePacer, FirstCallThenOncePerInterval) {
  plat::MessagePacer slow(60000);
  EXPECT_TRUE(slow.due());
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(slow.due());

  plat::MessagePacer quick(5);
  EXPECT_TRUE(quick.due());
  ::usleep(30000);
  EXPECT_TRUE(quick.due());
  EXPECT_FALSE(quick.due());
}
