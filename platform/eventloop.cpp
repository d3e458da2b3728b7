#include "platform/eventloop.h"

#include <time.h>

#include <utility>

namespace plat {

namespace {
std::function<void()>& pump() {
  static std::function<void()> p;
  return p;
}
}  // namespace

void processMessages() {
  if (pump()) pump()();
}

void setMessagePump(std::function<void()> p) { pump() = std::move(p); }

bool MessagePacer::due() {
  // The coarse clock is read without a system call; its few milliseconds of
  // resolution are plenty against the interval.
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  const std::int64_t now = static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  if (now < next_) return false;
  next_ = now + intervalNs_;
  return true;
}

}  // namespace plat
