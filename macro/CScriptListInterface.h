#pragma once
// Bracket groups and the function-object base: objects that keep the text
// between their brackets and parse it on demand into elements, one per
// sentence. The parse is cached by text; a copy parses again on first use.
#include <memory>
#include <string>
#include <vector>

#include "macro/CScriptLex.h"
#include "macro/CScriptObject.h"
#include "macro/CScriptParser.h"

namespace Script {

namespace detail {
struct ParsedEntry;
struct PooledGroup;
class BodyPools;
class BodyBuilder;
// Where a group found its text's shared parse, valid while the entries of
// that time stay.
struct ParseHint {
  ParsedEntry* entry = nullptr;
  std::uint64_t epoch = 0;
};
}  // namespace detail

// The elements of a bracket group, owned. Most groups hold one or two
// sentences, and a group is made for every copy of a parse: the first two
// stay in place, the rest go to the heap.
class CScriptElements {
 public:
  using Element = std::unique_ptr<CScriptObject>;
  CScriptElements() = default;
  // It points into itself.
  CScriptElements(const CScriptElements&) = delete;
  CScriptElements& operator=(const CScriptElements&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  CScriptObject* operator[](std::size_t index) const { return at_[index].get(); }
  // Takes the element out, leaving none in its place.
  Element take(std::size_t index) { return std::move(at_[index]); }
  void push_back(Element element) {
    if (size_ < kInPlace && at_ == inPlace_) {
      inPlace_[size_++] = std::move(element);
      return;
    }
    if (at_ == inPlace_) {
      // Past the places: every element moves to the heap, in order.
      rest_.reserve(size_ + 2);
      for (std::size_t i = 0; i < size_; ++i) rest_.push_back(std::move(inPlace_[i]));
    }
    rest_.push_back(std::move(element));
    at_ = rest_.data();
    ++size_;
  }
  void reserve(std::size_t count) {
    if (count > kInPlace && at_ != inPlace_) rest_.reserve(count);
  }
  // First to last, as a vector would.
  void clear() {
    if (size_ == 0) return;
    for (Element& element : inPlace_) element.reset();
    rest_.clear();
    at_ = inPlace_;
    size_ = 0;
  }

 private:
  static constexpr std::size_t kInPlace = 2;
  Element inPlace_[kInPlace];
  std::vector<Element> rest_;
  Element* at_ = inPlace_;
  std::size_t size_ = 0;
};

class CScriptListInterface : public CScriptObject {
 public:
  CScriptListInterface();
  CScriptListInterface(const CScriptListInterface& other);
  ~CScriptListInterface() override;

  // Takes the source's raw value text, not its bracketed form.
  void assign(CScriptObject& other) override;
  bool isList() const override { return true; }
  void prepare() override;

  // Makes the elements from a text (nothing when the text is the one
  // already parsed and elements exist).
  void createList(const std::string& text);
  // The same for its own value text, without comparing the text while it
  // is unchanged since it was parsed.
  void createOwnList() {
    if (ownTextParsed_ && !textChanged() && !elements_.empty()) return;
    createOwnListFromText();
  }
  void clearList();
  // Finds its text's shared parse now, for itself and its copies to skip
  // the search (nothing when no run is open).
  void rememberParse();
  // Its text's shared parse entry (none when no run is open).
  detail::ParsedEntry* sharedParse();
  std::size_t getCount() const { return elements_.size(); }
  // The element at a 0-based position (owned by this object), or none.
  CScriptObject* getElement(std::size_t index) const {
    return index < elements_.size() ? elements_[index] : nullptr;
  }

 protected:
  // The element formulas joined by ":" (parses first when needed).
  std::string elementFormulas();
  // What a caller that uses the outcome at once (and keeps nothing of it)
  // asks of execElements. used: a plain last result is handed out as it is
  // instead of a copy. ignored: nor is a variable holding a plain value
  // copied. The copies skipped are ones that read nothing and cannot fail;
  // the held result stays from an earlier run, and only the return value
  // of exec hands it out.
  enum class Outcome : std::uint8_t { kept, used, ignored };
  // Runs every element in order and keeps a clone of the last one's
  // result as the held result; returns it.
  CScriptObject* execElements(const char* location) { return runElements<Outcome::kept>(location); }
  CScriptObject* execElements(const char* location, Outcome outcome) {
    switch (outcome) {
      case Outcome::used: return runElements<Outcome::used>(location);
      case Outcome::ignored: return runElements<Outcome::ignored>(location);
      default: return runElements<Outcome::kept>(location);
    }
  }
  CScriptLex& argumentLexer();
  // createOwnList taking a pooled group's first run in line (a
  // user-function call's arguments in a body copy, parsed anew for every
  // call); defined in private/PooledFirstRun.h.
  void createOwnListTakingPooled();

 private:
  // Keeps a copy of the last sentence's outcome (none: NULL) as the held
  // result, in place when it is of the held result's class (execElements
  // copies a plain value of that class itself).
  [[gnu::noinline]] void keepOutcome(CScriptObject* last);
  // execElements for each outcome asked for, each its own function (the
  // callers ask for one each).
  template <Outcome outcome>
  CScriptObject* runElements(const char* location);
  detail::ParseHint parseHint_;
  std::unique_ptr<CScriptLex> elementLexer_;
  std::unique_ptr<CScriptSentenceNode> elementParser_;
  std::unique_ptr<CScriptLex> argumentLexer_;
  // The text the elements were made from; a copy of a kept parse shares
  // the cache's.
  std::shared_ptr<const std::string> parsedText_;
  CScriptElements elements_;
  // Element loops running on this object: its elements must not be parsed
  // again under them.
  int running_ = 0;
  // Whether the elements are the parse of the own value text as it was at
  // the last noteText.
  bool ownTextParsed_ = false;
  // In a body copy that call sites take turns with (BodyPools): the
  // elements are parsed ahead, and the call site that runs them first
  // names their variables then, as its own parse would have (until then
  // ownTextParsed_ is false, so that the first run takes the slow way).
  bool pooledFirstRun_ = false;
  std::unique_ptr<detail::PooledGroup> pooled_;
  void createOwnListFromText();
  // A pooled group's first run the usual way (parsed ahead under this
  // registry, its text unchanged): it names its variables; false when it
  // must take BodyPools::firstRun.
  bool takePooledFirstRun();
  friend class detail::BodyPools;
  friend class detail::BodyBuilder;
};

// {...}: a list; running it parses it and evaluates nothing.
class CScriptListObject : public CScriptListInterface {
 public:
  CScriptListObject();
  CScriptListObject(const CScriptListObject& other);
  std::unique_ptr<CScriptObject> clone() const override;
  std::string getValue() override { return "{ " + valueText() + " }"; }
  CScriptObject* getResult() override { return this; }
  CScriptObject* exec() override;
  std::string getFormula() override { return "{" + elementFormulas() + "}"; }
  using CScriptObject::setValue;

  // The element a key selects: a number or truth value by 1-based
  // position, a string by the variable an element yields; the list's NULL
  // when nothing matches.
  CScriptObject* getValueObject(CScriptObject* key);
  // Writes the value into the element at a 1-based position when that
  // element is a variable.
  void writeElement(std::size_t index, CScriptObject* value);
};

// [...]: a block; running it runs every sentence. Its result is itself.
class CScriptClosureObject : public CScriptListInterface {
 public:
  CScriptClosureObject();
  CScriptClosureObject(const CScriptClosureObject& other);
  std::unique_ptr<CScriptObject> clone() const override;
  std::string getValue() override { return "[" + valueText() + "]"; }
  CScriptObject* getResult() override { return this; }
  CScriptObject* exec() override;
  // A run whose outcome nobody takes (a loop's body).
  void execIgnoringOutcome() { execElements("CScriptClosureObject::exec()", Outcome::ignored); }
  std::string getFormula() override { return "(" + elementFormulas() + ")"; }
  using CScriptObject::setValue;
};

// (...): runs every sentence; its result is the last sentence's value.
class CScriptParenthesisObject : public CScriptListInterface {
 public:
  CScriptParenthesisObject();
  CScriptParenthesisObject(const CScriptParenthesisObject& other);
  std::unique_ptr<CScriptObject> clone() const override;
  std::string getValue() override { return "(" + valueText() + ")"; }
  CScriptObject* exec() override;
  // Runs and gives what getResult would then give, or a plain value that
  // reads the same (valid until the last sentence runs again).
  CScriptObject* execForValue() { return execElements("CScriptParenthesisObject::exec()", Outcome::used); }
  std::string getFormula() override { return "(" + elementFormulas() + ")"; }
  using CScriptObject::setValue;
};

// Base of every function object. Its value text is the argument text (the
// inside of the square brackets after its name); the arguments are the
// elements of that text.
class CScriptFunctionObject : public CScriptListInterface {
 public:
  CScriptFunctionObject();
  CScriptFunctionObject(const CScriptFunctionObject& other);

  void setValue(const std::string& text) override;
  void setValue(double value) override;
  void setValue(long value) override;
  void setValue(int value) override;
  using CScriptObject::setValue;
  void store(CScriptObject*) override {}
  std::string getFormula() override { return getName() + "(" + elementFormulas() + ")"; }
  virtual void hook() = 0;

  // Parses the argument text: the first step of every function's exec.
  void createArgumentList() { createOwnList(); }

 protected:
  // Replaces the held result and returns the new one.
  CScriptObject* replaceResult(std::unique_ptr<CScriptObject> result);
  // The argument count check of a function's exec.
  void requireArgumentCount(std::size_t count, const std::string& location);
};

}  // namespace Script
