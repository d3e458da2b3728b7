#pragma once
// Declares one operator or function class of the macro language: the
// prototype constructor, the copy (a fresh result object, through the
// base), the clone and the evaluation, plus whatever members follow.
#include <memory>

#define VT_SCRIPT_CLASS(Name, Base, ...)                   \
  class Name : public Base {                               \
   public:                                                 \
    Name();                                                \
    Name(const Name& other) = default;                     \
    std::unique_ptr<CScriptObject> clone() const override; \
    CScriptObject* exec() override;                        \
    __VA_ARGS__                                            \
  };
