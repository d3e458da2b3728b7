#pragma once
// Runs an action when the scope ends, also when an exception leaves it:
// the state a step changed for its duration comes back on every way out.
#include <utility>

template <class Action>
class OnScopeExit {
 public:
  explicit OnScopeExit(Action action) : action_(std::move(action)) {}
  ~OnScopeExit() { action_(); }
  OnScopeExit(const OnScopeExit&) = delete;
  OnScopeExit& operator=(const OnScopeExit&) = delete;

 private:
  Action action_;
};
