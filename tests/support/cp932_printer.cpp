// Shows CP932 texts as UTF-8 in GoogleTest failure messages.
//
// GoogleTest prints a std::string with its non-ASCII bytes escaped ("\x95\\")
// and its printer cannot be replaced once gtest.h has been read. So every
// failure message is rewritten before it is reported: escaped strings are
// decoded to their bytes, and the whole message (framing, strings, the
// user's streamed CP932 texts) is converted from CP932 to UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp932.h"

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes C escapes inside double-quoted runs; text outside quotes is kept.
std::string unescapeQuoted(const std::string& in) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '"') {
      // gtest separates a hex escape from a following hex digit with "".
      if (quoted && i + 1 < in.size() && in[i + 1] == '"') {
        ++i;
        continue;
      }
      quoted = !quoted;
      out += c;
      continue;
    }
    if (!quoted || c != '\\' || i + 1 >= in.size()) {
      out += c;
      continue;
    }
    char e = in[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '0': out += '\0'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case '\'': out += '\''; break;
      case 'x': {
        int v = 0, n = 0;
        while (i + 1 < in.size() && n < 2 && hexValue(in[i + 1]) >= 0) v = v * 16 + hexValue(in[++i]), ++n;
        out += static_cast<char>(v);
        break;
      }
      default: out += '\\'; out += e; break;
    }
  }
  return out;
}

class Cp932Printer : public testing::EmptyTestEventListener {
 public:
  explicit Cp932Printer(testing::TestEventListener* inner) : inner_(inner) {}
  ~Cp932Printer() override { delete inner_; }
  void OnTestProgramStart(const testing::UnitTest& u) override { inner_->OnTestProgramStart(u); }
  void OnTestIterationStart(const testing::UnitTest& u, int it) override { inner_->OnTestIterationStart(u, it); }
  void OnEnvironmentsSetUpStart(const testing::UnitTest& u) override { inner_->OnEnvironmentsSetUpStart(u); }
  void OnEnvironmentsSetUpEnd(const testing::UnitTest& u) override { inner_->OnEnvironmentsSetUpEnd(u); }
  void OnTestSuiteStart(const testing::TestSuite& s) override { inner_->OnTestSuiteStart(s); }
  void OnTestStart(const testing::TestInfo& t) override { inner_->OnTestStart(t); }
  void OnTestPartResult(const testing::TestPartResult& r) override {
    std::string msg = plat::cp932::toUtf8Lossy(unescapeQuoted(r.message()));
    testing::TestPartResult converted(r.type(), r.file_name(), r.line_number(), msg.c_str());
    inner_->OnTestPartResult(converted);
  }
  void OnTestEnd(const testing::TestInfo& t) override { inner_->OnTestEnd(t); }
  void OnTestSuiteEnd(const testing::TestSuite& s) override { inner_->OnTestSuiteEnd(s); }
  void OnEnvironmentsTearDownStart(const testing::UnitTest& u) override { inner_->OnEnvironmentsTearDownStart(u); }
  void OnEnvironmentsTearDownEnd(const testing::UnitTest& u) override { inner_->OnEnvironmentsTearDownEnd(u); }
  void OnTestIterationEnd(const testing::UnitTest& u, int it) override { inner_->OnTestIterationEnd(u, it); }
  void OnTestProgramEnd(const testing::UnitTest& u) override { inner_->OnTestProgramEnd(u); }

 private:
  testing::TestEventListener* inner_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  auto& listeners = testing::UnitTest::GetInstance()->listeners();
  testing::TestEventListener* def = listeners.Release(listeners.default_result_printer());
  if (def) listeners.Append(new Cp932Printer(def));
  return RUN_ALL_TESTS();
}
