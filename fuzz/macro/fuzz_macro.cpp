// Arbitrary macro texts through lexer, parser and runner. Any macro error
// or reported foreign exception is a fine outcome; a crash, a sanitizer
// report or a hang is not. Built with afl-g++-fast it runs in AFL++'s
// persistent mode; built with a plain compiler it runs each file named on
// the command line once (for replaying a finding).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/CException.h"
#include "macro/CScript.h"
#include "platform/msgbox.h"

namespace {

void runOne(const std::string& text) {
  try {
    CScript script;
    script.execToText(text);
  } catch (const CException&) {
  } catch (const std::exception&) {
  }
}

}  // namespace

#ifdef __AFL_FUZZ_TESTCASE_LEN
__AFL_FUZZ_INIT();
#endif

int main(int argc, char** argv) {
  // Message boxes answer at once and show nothing.
  auto box = std::make_shared<plat::RecordingMessageBox>();
  plat::setMessageBox(box);
#ifdef __AFL_FUZZ_TESTCASE_LEN
  (void)argc;
  (void)argv;
  __AFL_INIT();
  unsigned char* buf = __AFL_FUZZ_TESTCASE_BUF;
  while (__AFL_LOOP(10000)) {
    std::size_t len = __AFL_FUZZ_TESTCASE_LEN;
    initializeScriptEngine();
    runOne(std::string(reinterpret_cast<const char*>(buf), len));
    finalizeScriptEngine();
    resetScriptEngineForTest();
    box->clear();
  }
#else
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    initializeScriptEngine();
    runOne(text);
    finalizeScriptEngine();
    resetScriptEngineForTest();
    std::printf("%s: ok\n", argv[i]);
  }
#endif
  return 0;
}
