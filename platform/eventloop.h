#pragma once
// The user interface's pending events, run between the items of long
// operations (scans, installs) so that windows repaint and progress shows.
// Everything runs on the one main thread; until the user interface installs
// its pump this does nothing.
#include <cstdint>
#include <functional>

namespace plat {

void processMessages();
// The user interface's own "run pending events" (an empty function removes it).
void setMessagePump(std::function<void()> pump);

// For loops over many quick items, where running the pump per item would
// cost more than the items: due() says when the pump should run again, at
// most once per interval (the first call always), so the caller can bring
// what it shows up to date just before it calls processMessages().
class MessagePacer {
 public:
  explicit MessagePacer(int intervalMs = 16) : intervalNs_(static_cast<std::int64_t>(intervalMs) * 1000000) {}
  bool due();

 private:
  std::int64_t intervalNs_;
  std::int64_t next_ = 0;
};

}  // namespace plat
