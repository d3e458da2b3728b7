/*
 * Exercises TModel's observer list: joining order, calls to each TObserver through OnUpdate or an
 * overridden DoUpdate, and the links both sides keep so that destroying either one detaches the
 * other. Several tests change the list or destroy the model from inside an update, which shows
 * that Notify walks by index and rereads the count on each step. An exception stops a walk and is
 * logged through CSysLogger instead of escaping, so the fixture resets the logger around each
 * test.
 */
#include "foundation/TModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/CException.h"
#include "foundation/CSysLogger.h"

namespace {

// An observer that records its name in a shared call list.
struct Recorder {
  std::vector<std::string> calls;
  // Each observer appends its name and then runs extra, which tests use to throw or to change the
  // list mid-walk. The lambda captures this, so the Recorder must outlive every observer it makes.
  std::unique_ptr<TObserver> make(const std::string& name, std::function<void()> extra = {}) {
    auto o = std::make_unique<TObserver>();
    o->OnUpdate = [this, name, extra](TObserver*) {
      calls.push_back(name);
      if (extra) extra();
    };
    return o;
  }
};

class TModelTest : public ::testing::Test {
 protected:
  void SetUp() override { CSysLogger::resetForTest(); }
  void TearDown() override { CSysLogger::resetForTest(); }
  Recorder rec;
};

}  // namespace

TEST_F(TModelTest, NotifiesInJoiningOrderWithObserverAsSender) {
  TModel model;
  auto a = rec.make("a"), b = rec.make("b"), c = rec.make("c");
  TObserver* sender = nullptr;
  // Replaces b's handler so it also records the pointer Notify passes, which must be b itself.
  b->OnUpdate = [&](TObserver* s) { sender = s; rec.calls.push_back("b"); };
  c->SetModel(&model);
  a->SetModel(&model);
  b->SetModel(&model);
  model.Notify();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(sender, b.get());

  // Setting the same model again moves the observer to the end.
  rec.calls.clear();
  c->SetModel(&model);
  model.Notify();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TModelTest, ThrowingUpdateEndsNotificationQuietlyAndLeavesTrace) {
  struct Case {
    std::function<void()> raise;
    std::string logged;
  } cases[] = {
      {[] { throw RunTimeException("接続が切れました", "CDBConnecter::logout"); },
       "TModel::Notify: 例外：実行時エラー: 接続が切れました (CDBConnecter::logout)"},
      {[] { throw std::runtime_error("boom"); }, "TModel::Notify: boom"},
      {[] { throw 42; }, "TModel::Notify: unknown exception"},
  };
  for (const auto& c : cases) {
    // Reset for each case too, since the fixture resets only once per test and each case expects
    // exactly one log line.
    CSysLogger::resetForTest();
    rec.calls.clear();
    TModel model;
    auto a = rec.make("a"), b = rec.make("b", c.raise), d = rec.make("c");
    a->SetModel(&model);
    b->SetModel(&model);
    d->SetModel(&model);
    // The exception from b ends the walk before c, is logged, and never reaches the caller.
    EXPECT_NO_THROW(model.Notify());
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(CSysLogger::getInstance()->lines(), std::vector<std::string>{c.logged});
    // The model still works afterwards.
    b->OnUpdate = nullptr;
    rec.calls.clear();
    model.Notify();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"a", "c"}));
  }
}

TEST_F(TModelTest, ListOperations) {
  TModel model;
  TObserver a, b;
  EXPECT_EQ(model.AddObserver(&a), 0);
  EXPECT_EQ(model.AddObserver(&b), 1);
  // A duplicate add leaves the list unchanged and returns the existing index.
  EXPECT_EQ(model.AddObserver(&a), 0);  // already there
  EXPECT_EQ(model.AddObserver(nullptr), -1);
  EXPECT_EQ(model.ObserverCount(), 2);
  EXPECT_EQ(a.GetModel(), &model);
  EXPECT_EQ(model.GetObservers(1), &b);
  EXPECT_EQ(model.GetObservers(-1), nullptr);
  EXPECT_EQ(model.GetObservers(2), nullptr);
  EXPECT_EQ(model.RemoveObserver(&a), 0);
  // Removing clears the observer's model and shifts later entries down, so b moves to index 0.
  EXPECT_EQ(model.RemoveObserver(&a), -1);
  EXPECT_EQ(a.GetModel(), nullptr);
  EXPECT_EQ(model.GetObservers(0), &b);
}

TEST_F(TModelTest, ObserverBelongsToOneModelAtATime) {
  auto first = std::make_unique<TModel>();
  TModel second;
  auto a = rec.make("a");
  a->SetModel(first.get());
  second.AddObserver(a.get());  // joining directly also leaves the first
  EXPECT_EQ(a->GetModel(), &second);
  EXPECT_EQ(first->ObserverCount(), 0);
  a->SetModel(first.get());
  EXPECT_EQ(second.ObserverCount(), 0);
  // Destroying the model clears the model of its remaining observer. second no longer holds a, so
  // its Notify calls nobody.
  first.reset();
  EXPECT_EQ(a->GetModel(), nullptr);
  second.Notify();
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(TModelTest, DestroyedModelReleasesObserversAndViceVersa) {
  auto model = std::make_unique<TModel>();
  auto a = std::make_unique<TObserver>(), b = std::make_unique<TObserver>(),
       c = std::make_unique<TObserver>();
  a->SetModel(model.get());
  b->SetModel(model.get());
  c->SetModel(model.get());
  b.reset();  // an observer dies first
  ASSERT_EQ(model->ObserverCount(), 2);
  // The dead observer left the list, and c moved up from index 2 to 1.
  EXPECT_EQ(model->GetObservers(1), c.get());
  model.reset();  // then the model
  EXPECT_EQ(a->GetModel(), nullptr);
  EXPECT_EQ(c->GetModel(), nullptr);
  a.reset();  // must not reach the dead model
  // Detaching after the model is gone must not touch it.
  c->SetModel(nullptr);
}

TEST_F(TModelTest, ListChangesDuringNotifyFollowTheIndexWalk) {
  TModel model;
  std::unique_ptr<TObserver> b;
  auto late = rec.make("late");
  auto a = rec.make("a", [&] { b.reset(); });  // destroys its neighbour...
  b = rec.make("b");
  auto c = rec.make("c", [&] { late->SetModel(&model); });  // ...and c adds one
  a->SetModel(&model);
  b->SetModel(&model);
  c->SetModel(&model);
  // Trace: the list is a, b, c. Index 0 runs a, which destroys b and leaves a, c. Index 1 runs c,
  // which adds late, and index 2 runs late.
  model.Notify();
  // The count is read again on every step: the late joiner is called.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"a", "c", "late"}));

  // An observer that destroys itself: the walk advances past the next one.
  rec.calls.clear();
  std::unique_ptr<TObserver> self;
  auto d = rec.make("d");
  TModel other;
  self = rec.make("self", [&] { self.reset(); });
  self->SetModel(&other);
  d->SetModel(&other);
  // Index 0 runs self, which removes itself, so d shifts to index 0. The walk, now at index 1,
  // ends without calling d.
  other.Notify();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"self"}));
  other.Notify();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"self", "d"}));
}

TEST_F(TModelTest, ModelDestroyedByAnUpdateEndsEveryWalk) {
  auto model = std::make_unique<TModel>();
  bool nested = false;
  auto a = rec.make("a", [&] {
    if (!nested) {
      nested = true;
      model->Notify();  // a walk inside a walk
    } else {
      // The inner walk destroys the model, and both the inner and outer walks stop there. So b is
      // never called, and both observers end up detached.
      model.reset();
    }
  });
  auto b = rec.make("b");
  a->SetModel(model.get());
  b->SetModel(model.get());
  model->Notify();
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(a->GetModel(), nullptr);
  EXPECT_EQ(b->GetModel(), nullptr);
}

TEST_F(TModelTest, DoUpdateIsVirtual) {
  struct Counting : TObserver {
    int updates = 0;
    // Notify reaches this override once per call.
    void DoUpdate() override { ++updates; }
  } o;
  TModel model;
  o.SetModel(&model);
  model.Notify();
  model.Notify();
  EXPECT_EQ(o.updates, 2);
}
