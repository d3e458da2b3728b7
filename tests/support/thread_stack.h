#pragma once
// Runs work on a thread of its own with a stack of the given size (as a
// host's worker thread would); what the work throws is thrown again here.
#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>

namespace vt_test {

inline void onThreadStack(std::size_t bytes, const std::function<void()>& work) {
  struct Job {
    const std::function<void()>* work;
    std::exception_ptr failure;
  } job{&work, nullptr};
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) throw std::runtime_error("pthread_attr_init");
  const int sized = pthread_attr_setstacksize(&attr, bytes);
  pthread_t thread;
  const int made = sized != 0 ? sized
                              : pthread_create(
                                    &thread, &attr,
                                    [](void* p) -> void* {
                                      auto* j = static_cast<Job*>(p);
                                      try {
                                        (*j->work)();
                                      } catch (...) {
                                        j->failure = std::current_exception();
                                      }
                                      return nullptr;
                                    },
                                    &job);
  pthread_attr_destroy(&attr);
  if (made != 0) throw std::runtime_error("no thread of that stack size");
  pthread_join(thread, nullptr);
  if (job.failure) std::rethrow_exception(job.failure);
}

// The short stacks a host's worker thread may have.
inline constexpr std::size_t kShortStacks[] = {std::size_t{1} << 20, std::size_t{2} << 20, std::size_t{3} << 20};

}  // namespace vt_test
