#pragma once
// Place by key text, for the file lists: the keys are views of texts their
// owner keeps alive, held in one table (open addressing) so that a key
// costs no allocation of its own. Keys are added and looked up, never
// removed one by one.
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace VantrelDBModuleV2 {

class ViewIndex {
 public:
  ViewIndex() = default;
  ViewIndex(const ViewIndex&) = default;
  ViewIndex& operator=(const ViewIndex&) = default;
  // The one moved from is left empty.
  ViewIndex(ViewIndex&& other) noexcept
      : slots_(std::move(other.slots_)), size_(std::exchange(other.size_, 0)) {}
  ViewIndex& operator=(ViewIndex&& other) noexcept {
    slots_ = std::move(other.slots_);
    size_ = std::exchange(other.size_, 0);
    other.slots_.clear();
    return *this;
  }

  // Room for that many keys without growing.
  void reserve(std::size_t keys) {
    if (keys * 2 > slots_.size()) rehash(keys * 2);
  }
  // Every key gone; the table stays.
  void clear() {
    if (size_ == 0) return;
    for (Slot& s : slots_) s.used = false;
    size_ = 0;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The key's place, whether it was there or not.
  void assign(std::string_view key, std::size_t place) { slotFor(key).place = place; }
  // The key at that place unless it is there already.
  void add(std::string_view key, std::size_t place) {
    const std::size_t before = size_;
    Slot& s = slotFor(key);
    if (size_ != before) s.place = place;
  }
  // The key's place; null when it is not there.
  const std::size_t* find(std::string_view key) const {
    if (size_ == 0) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    const std::size_t hash = std::hash<std::string_view>{}(key);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.hash == hash && s.key == key) return &s.place;
    }
  }
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // Whether every key passes the test.
  template <class Test>
  bool allKeys(Test&& test) const {
    for (const Slot& s : slots_)
      if (s.used && !test(s.key)) return false;
    return true;
  }

 private:
  struct Slot {
    std::string_view key;
    std::size_t hash = 0;
    std::size_t place = 0;
    bool used = false;
  };

  // The key's slot, taken for it (place 0) when it was not there.
  Slot& slotFor(std::string_view key) {
    if ((size_ + 1) * 2 > slots_.size()) rehash((size_ + 1) * 2);
    const std::size_t mask = slots_.size() - 1;
    const std::size_t hash = std::hash<std::string_view>{}(key);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (!s.used) {
        s = Slot{key, hash, 0, true};
        ++size_;
        return s;
      }
      if (s.hash == hash && s.key == key) return s;
    }
  }
  // At least `wanted` slots, a power of two.
  void rehash(std::size_t wanted) {
    std::size_t n = 16;
    while (n < wanted) n *= 2;
    std::vector<Slot> old(n);
    old.swap(slots_);
    const std::size_t mask = n - 1;
    for (const Slot& s : old) {
      if (!s.used) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].used) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace VantrelDBModuleV2
