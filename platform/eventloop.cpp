#include "platform/eventloop.h"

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

}  // namespace plat
