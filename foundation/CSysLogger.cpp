/*
 * Keeps one shared logger behind a mutex, and appends lines under the logger's own mutex, so
 * threads may add and read lines at the same time.
 */
#include "foundation/CSysLogger.h"

namespace {
std::mutex g_instanceMutex;
std::shared_ptr<CSysLogger> g_instance;
}  // namespace

std::shared_ptr<CSysLogger> CSysLogger::getInstance() {
  // The lock makes the create-on-first-use check atomic, so concurrent first calls share one
  // logger.
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (!g_instance) g_instance = std::make_shared<CSysLogger>();
  return g_instance;
}

void CSysLogger::resetForTest() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  g_instance.reset();
}

void CSysLogger::add(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back(line);
}

std::vector<std::string> CSysLogger::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}
