#pragma once
// Shared by the layer's sources only: the client API and its helpers.
#include <ibase.h>
#include <locale.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fb/fb_database.h"
#include "platform/fb/fb_errors.h"

namespace fb::detail {

// The raw client handles, for the layer's own sources only.
struct Handles {
  static std::uint32_t* of(Database& db) { return &db.handle_; }
  static std::uint32_t* of(Transaction& tr) { return &tr.handle_; }
};

static_assert(sizeof(isc_db_handle) == sizeof(std::uint32_t));
static_assert(sizeof(isc_tr_handle) == sizeof(std::uint32_t));
static_assert(sizeof(isc_stmt_handle) == sizeof(std::uint32_t));

// Throws EDatabaseError built from the status vector. `utf8Args` marks
// errors of attach/create, whose arguments (the file name) are UTF-8.
[[noreturn]] void raise(const ISC_STATUS* status, bool utf8Args = false);

// Throws when the call failed.
inline void check(const ISC_STATUS* status, bool utf8Args = false) {
  if (status[0] == 1 && status[1] != 0) raise(status, utf8Args);
}

// Registers the shutdown at exit; throws EClientError after shutdown().
void clientReady();

// The engine converts UTF-8 file names with iconv for the codeset of the
// thread's LC_CTYPE, and fixes that codeset at its first conversion. Attach
// and create therefore run under a UTF-8 LC_CTYPE of this thread only (the
// process locale stays untouched).
class Utf8CtypeScope {
 public:
  Utf8CtypeScope();
  ~Utf8CtypeScope();
  Utf8CtypeScope(const Utf8CtypeScope&) = delete;
  Utf8CtypeScope& operator=(const Utf8CtypeScope&) = delete;

 private:
  locale_t loc_ = nullptr;
  locale_t old_ = nullptr;
};

// Parameter block writer (DPB/TPB/BPB): tag + 1-byte length + bytes.
class ParamBlock {
 public:
  explicit ParamBlock(char version) { bytes_.push_back(version); }
  void tag(char t) { bytes_.push_back(t); }
  void text(char t, std::string_view value);
  void int32(char t, std::int32_t value);
  const char* data() const { return bytes_.data(); }
  short size() const { return static_cast<short>(bytes_.size()); }

 private:
  std::string bytes_;
};

}  // namespace fb::detail
