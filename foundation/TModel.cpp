#include "foundation/TModel.h"

#include <algorithm>
#include <exception>
#include <string>

#include "foundation/CException.h"
#include "foundation/CSysLogger.h"

namespace {

// Called inside a catch block: a line for the system log naming what ended
// the notification.
void logUpdateFailure() noexcept {
  try {
    std::string what;
    try {
      throw;
    } catch (const CException& e) {
      what = e.getTitle() + ": " + e.getMessage() + " (" + e.getLocation() + ")";
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
      what = "unknown exception";
    }
    CSysLogger::getInstance()->add("TModel::Notify: " + what);
  } catch (...) {
    // Nothing more can be done; the notification must still end quietly.
  }
}

}  // namespace

TModel::~TModel() {
  for (NotifyFrame* f = notifying_; f != nullptr; f = f->outer) f->modelGone = true;
  for (TObserver* o : observers_) o->model_ = nullptr;
}

int TModel::AddObserver(TObserver* observer) {
  if (observer == nullptr) return -1;
  auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it != observers_.end()) return static_cast<int>(it - observers_.begin());
  // An observer belongs to one model only: make room first, so that a
  // failing append leaves it in neither list rather than in two.
  observers_.reserve(observers_.size() + 1);
  if (observer->model_ != nullptr) observer->model_->RemoveObserver(observer);
  observers_.push_back(observer);
  observer->model_ = this;
  return static_cast<int>(observers_.size()) - 1;
}

int TModel::RemoveObserver(TObserver* observer) {
  auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it == observers_.end()) return -1;
  const int index = static_cast<int>(it - observers_.begin());
  observers_.erase(it);
  if (observer->model_ == this) observer->model_ = nullptr;
  return index;
}

TObserver* TModel::GetObservers(int index) const {
  if (index < 0 || index >= ObserverCount()) return nullptr;
  return observers_[static_cast<std::size_t>(index)];
}

void TModel::Notify() {
  NotifyFrame frame{false, notifying_};
  notifying_ = &frame;
  try {
    for (int i = 0; i < ObserverCount(); ++i) {
      if (TObserver* o = GetObservers(i)) o->DoUpdate();
      if (frame.modelGone) return;  // destroyed by the update: touch nothing
    }
  } catch (...) {
    logUpdateFailure();
  }
  if (!frame.modelGone) notifying_ = frame.outer;
}

TObserver::~TObserver() { SetModel(nullptr); }

void TObserver::SetModel(TModel* model) {
  if (model_ != nullptr) model_->RemoveObserver(this);
  if (model != nullptr) model->AddObserver(this);
}

void TObserver::DoUpdate() {
  if (!OnUpdate) return;
  // A copy, so that a handler that reassigns the event or destroys this
  // observer does not pull the running function out from under itself.
  UpdateEvent handler = OnUpdate;
  handler(this);
}
