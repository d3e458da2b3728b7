#pragma once
// Declares one operator or function class of the macro language: the
// prototype constructor, the copy, the clone and the evaluation (an
// operator's run, a function's call), plus whatever members follow.
#include <memory>

#define VT_SCRIPT_OPERATOR_CLASS(Name, Base, ...)          \
  class Name : public Base {                               \
   public:                                                 \
    Name();                                                \
    Name(const Name& other) = default;                     \
    std::unique_ptr<CScriptObject> clone() const override; \
    CScriptObject* run(CScriptState& state) override;      \
    __VA_ARGS__                                            \
  };

#define VT_SCRIPT_CLASS(Name, Base, ...)                   \
  class Name : public Base {                               \
   public:                                                 \
    Name();                                                \
    Name(const Name& other) = default;                     \
    std::unique_ptr<CScriptObject> clone() const override; \
                                                           \
   protected:                                              \
    CScriptObject* call(CScriptCall& c) override;          \
                                                           \
   public:                                                 \
    __VA_ARGS__                                            \
  };
