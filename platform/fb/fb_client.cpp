#include "platform/fb/fb_client.h"

#include <cstdlib>
#include <mutex>

#include "platform/cp932.h"
#include "platform/fb/private/fb_internal.h"
#include "platform/stopsignals.h"

namespace fb {

namespace {
bool g_shutDown = false;
bool g_clientStarted = false;
std::once_flag g_atexitOnce;

// The client library takes SIGTERM and SIGINT at its first call and shuts
// every connection when one arrives. Where the program holds them for
// itself (plat::holdStopSignals) its handler never runs; should one reach
// it all the same, the shutdown it starts is refused: the program ends at
// its own safe point, and its exit shuts the engine down.
int refuseSignalShutdown(const int reason, const int, void*) {
  return reason == fb_shutrsn_signal && plat::stopSignalsHeld() ? 1 : 0;  // non-zero refuses
}
}  // namespace

void shutdown() {
  if (g_shutDown) return;
  g_shutDown = true;
  if (g_clientStarted) fb_shutdown(0, fb_shutrsn_app_stopped);
}

bool isShutDown() { return g_shutDown; }

EDatabaseError::EDatabaseError(long sqlCode, long errorCode, std::vector<std::string> lines)
    : plat::EPlatformError([&] {
        std::string m;
        for (const auto& l : lines) {
          if (!m.empty()) m += '\n';
          m += l;
        }
        return m;
      }()),
      sqlCode_(sqlCode),
      errorCode_(errorCode),
      lines_(std::move(lines)),
      message_(what()) {}

namespace detail {

void raise(const ISC_STATUS* status, bool utf8Args) {
  const long sqlCode = isc_sqlcode(status);
  const long errorCode = static_cast<long>(status[1]);
  std::vector<std::string> lines;
  const ISC_STATUS* p = status;
  char buf[1024];
  while (fb_interpret(buf, sizeof buf, &p) > 0) {
    std::string line(buf);
    if (utf8Args) {
      try {
        line = plat::cp932::fromUtf8(line);
      } catch (const plat::EConvertError&) {
        // Not UTF-8 after all, or no CP932 form: keep the bytes.
      }
    }
    lines.push_back(std::move(line));
  }
  throw EDatabaseError(sqlCode, errorCode, std::move(lines));
}

void clientReady() {
  if (g_shutDown) throw EClientError("the database client has been shut down");
  std::call_once(g_atexitOnce, [] {
    g_clientStarted = true;
    std::atexit([] { shutdown(); });
    ISC_STATUS_ARRAY status;
    fb_shutdown_callback(status, refuseSignalShutdown, fb_shut_confirmation, nullptr);
  });
}

Utf8CtypeScope::Utf8CtypeScope() {
  loc_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (loc_ != static_cast<locale_t>(0)) old_ = uselocale(loc_);
}

Utf8CtypeScope::~Utf8CtypeScope() {
  if (loc_ != static_cast<locale_t>(0)) {
    uselocale(old_);
    freelocale(loc_);
  }
}

void ParamBlock::text(char t, std::string_view value) {
  if (value.size() > 255) throw EClientError("parameter value too long");
  bytes_.push_back(t);
  bytes_.push_back(static_cast<char>(value.size()));
  bytes_.append(value);
}

void ParamBlock::int32(char t, std::int32_t value) {
  bytes_.push_back(t);
  bytes_.push_back(4);
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace detail
}  // namespace fb

#if defined(__SANITIZE_ADDRESS__)
// The client library, its big-number library and the engine's ICU keep
// process-lifetime allocations that fb_shutdown does not free (converters,
// SRP constants, collation tables). Only stacks through those libraries are
// exempt from the leak check of sanitizer builds.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfbclient.so\n"
         "leak:libtommath.so\n"
         "leak:libicuuc.so\n"
         "leak:libicui18n.so\n";
}
#endif
