#pragma once
// Tables by key text for the file lists: the keys are views of texts their
// owner keeps alive, held in one table (open addressing, linear probing) so
// that a key costs no allocation of its own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VantrelDBModuleV2 {

template <class Value>
class ViewTable {
 public:
  ViewTable() = default;
  ViewTable(const ViewTable&) = default;
  ViewTable& operator=(const ViewTable&) = default;
  // The one moved from is left empty.
  ViewTable(ViewTable&& other) noexcept : slots_(std::move(other.slots_)), size_(std::exchange(other.size_, 0)) {}
  ViewTable& operator=(ViewTable&& other) noexcept {
    slots_ = std::move(other.slots_);
    size_ = std::exchange(other.size_, 0);
    other.slots_.clear();
    return *this;
  }

  // Room for that many keys without growing.
  void reserve(std::size_t keys) {
    if (keys * 5 > slots_.size() * 4) rehash(keys * 5 / 4 + 1);
  }
  // Every key gone; the table stays.
  void clear() {
    if (size_ == 0) return;
    for (Slot& s : slots_) s.used = false;
    size_ = 0;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The key's value, whether it was there or not.
  void assign(std::string_view key, Value value) { slotFor(key).first.value = std::move(value); }
  // The key with that value unless it is there already; whether it was not.
  bool add(std::string_view key, Value value) {
    auto [slot, added] = slotFor(key);
    if (added) slot.value = std::move(value);
    return added;
  }
  // The key's value; null when it is not there.
  const Value* find(std::string_view key) const {
    const std::size_t i = indexOf(key);
    return i == kNone ? nullptr : &slots_[i].value;
  }
  Value* find(std::string_view key) {
    const std::size_t i = indexOf(key);
    return i == kNone ? nullptr : &slots_[i].value;
  }
  bool contains(std::string_view key) const { return indexOf(key) != kNone; }
  // Whether the key was there.
  bool erase(std::string_view key) {
    std::size_t hole = indexOf(key);
    if (hole == kNone) return false;
    // The keys after it in its run move up where the hole lies between
    // their home slot and them.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t j = (hole + 1) & mask; slots_[j].used; j = (j + 1) & mask) {
      const std::size_t home = slots_[j].hash & mask;
      const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (stays) continue;
      slots_[hole] = std::move(slots_[j]);
      hole = j;
    }
    slots_[hole].used = false;
    --size_;
    return true;
  }
  // Whether every key passes the test.
  template <class Test>
  bool allKeys(Test&& test) const {
    for (const Slot& s : slots_)
      if (s.used && !test(s.key)) return false;
    return true;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Small, so that a table of a few hundred keys stays a few pages.
  struct Slot {
    std::string_view key;
    Value value{};
    std::uint32_t hash = 0;  // low bits of the key's hash
    bool used = false;
  };
  static std::uint32_t hashOf(std::string_view key) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
  }

  std::size_t indexOf(std::string_view key) const {
    if (size_ == 0) return kNone;
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t hash = hashOf(key);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (!s.used) return kNone;
      if (s.hash == hash && s.key == key) return i;
    }
  }
  // The key's slot, and whether it was taken for it now.
  std::pair<Slot&, bool> slotFor(std::string_view key) {
    // At most four keys in five slots.
    if ((size_ + 1) * 5 > slots_.size() * 4) rehash((size_ + 1) * 5 / 4 + 1);
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t hash = hashOf(key);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (!s.used) {
        s.key = key;
        s.hash = hash;
        s.value = Value{};
        s.used = true;
        ++size_;
        return {s, true};
      }
      if (s.hash == hash && s.key == key) return {s, false};
    }
  }
  // At least `wanted` slots, a power of two.
  void rehash(std::size_t wanted) {
    std::size_t n = 16;
    while (n < wanted) n *= 2;
    std::vector<Slot> old(n);
    old.swap(slots_);
    const std::size_t mask = n - 1;
    for (Slot& s : old) {
      if (!s.used) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].used) i = (i + 1) & mask;
      slots_[i] = std::move(s);
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

// Place by key text.
using ViewIndex = ViewTable<std::size_t>;

// Database code <-> file path as CDBFileAndCodeMap keeps them, over views.
class ViewFileAndCodeMap {
 public:
  // std::runtime_error("コードが重複しています。") when the code is already
  // listed; a file listed under another code is re-keyed (keyed by these
  // views from then on).
  void add(std::string_view filePath, std::string_view code);
  std::string getFileOfCode(std::string_view code) const {
    const std::string_view* file = codeMap_.find(code);
    return file ? std::string(*file) : std::string();
  }
  void remove(std::string_view code);
  int count() const { return static_cast<int>(fileMap_.size()); }
  void clear() {
    codeMap_.clear();
    fileMap_.clear();
  }
  void reserve(std::size_t entries) {
    codeMap_.reserve(entries);
    fileMap_.reserve(entries);
  }

 private:
  ViewTable<std::string_view> codeMap_;  // code -> file
  ViewTable<std::string_view> fileMap_;  // file -> code
};

}  // namespace VantrelDBModuleV2
