#pragma once
// Change notification: a model keeps the observers that joined it and, when
// told to, fires each observer's update in the order in which they joined.
// Membership ends from either side: a destroyed model leaves its observers
// without model, a destroyed observer leaves its model's list.
#include <functional>
#include <vector>

class TObserver;

class TModel {
 public:
  TModel() = default;
  virtual ~TModel();
  TModel(const TModel&) = delete;
  TModel& operator=(const TModel&) = delete;

  // Appends the observer (leaving any other model it belonged to) unless it
  // is already here; returns its index, or -1 for none.
  int AddObserver(TObserver* observer);
  // Removes the observer; returns the index it had, or -1.
  int RemoveObserver(TObserver* observer);
  // The observer at that index, or none outside the list.
  TObserver* GetObservers(int index) const;
  int ObserverCount() const { return static_cast<int>(observers_.size()); }

  // Fires every observer's update. The walk is by index over the live list,
  // so observers may join, leave or be destroyed meanwhile; the model itself
  // may be destroyed by an update, which ends the walk. An exception from an
  // update ends the notification; it is written to the system log and goes
  // no further.
  void Notify();

 private:
  friend class TObserver;
  // One per running Notify, innermost first, so that a model destroyed in
  // an update can tell every walk still standing on it.
  struct NotifyFrame {
    bool modelGone;
    NotifyFrame* outer;
  };

  std::vector<TObserver*> observers_;
  NotifyFrame* notifying_ = nullptr;
};

class TObserver {
 public:
  using UpdateEvent = std::function<void(TObserver* sender)>;

  TObserver() = default;
  virtual ~TObserver();
  TObserver(const TObserver&) = delete;
  TObserver& operator=(const TObserver&) = delete;

  TModel* GetModel() const { return model_; }
  // Leaves the current model, then joins the given one (none just leaves).
  // Setting the same model again moves the observer to the end of its order.
  void SetModel(TModel* model);

  // Calls OnUpdate with this observer as sender when one is assigned.
  virtual void DoUpdate();

  UpdateEvent OnUpdate;

 private:
  friend class TModel;
  TModel* model_ = nullptr;
};
