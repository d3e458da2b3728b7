#pragma once
// The process-wide in-memory system log: a list of text lines that the
// database layer and the notifiers append to.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CSysLogger {
 public:
  // The process-wide logger, created on first use.
  static std::shared_ptr<CSysLogger> getInstance();
  // Test-only: drops the process-wide logger; the next getInstance makes a
  // fresh, empty one.
  static void resetForTest();

  void add(const std::string& line);
  // A copy of the lines so far.
  std::vector<std::string> lines() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};
