/*
 * Keeps one process-wide state shared by every macro error: the text of the last macro run, the
 * flag set when the user cancels a macro error box, and a quiet flag that callers check. Each
 * error builds its full text at construction, quoting its line from whatever source text is kept
 * at that moment. The concrete error types differ only in the title their constructors set.
 */
#include "foundation/CScriptException.h"

#include "platform/cp932.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"

namespace {

// Plain process-wide state, main thread only.
struct ScriptErrorState {
  std::string sourceText;
  bool skipping = false;
  bool silent = false;
};

ScriptErrorState& state() {
  static ScriptErrorState s;
  return s;
}

}  // namespace

CScriptException::CScriptException(std::string message, std::int32_t line, std::string location)
    : CException(std::move(message), std::move(location)), line_(line) {
  // Built once: a later setSourceText does not change the quoted line of an error that already
  // exists.
  fullText_ = getMessage() + "\n\nソースコード： " + getSourceLine(line_) + "\n\n行番号　　　： " +
              plat::intToStr(line_);
}

void CScriptException::showMacroError() {
  if (state().skipping) return;
  try {
    const std::string text = "< メッセージ >\n" + fullText_ + "\n\n< 場所 >\n" + getLocation() +
                             "\n\n※以降のマクロエラーをスキップするときは[キャンセル]をクリックして下さい";
    // Cancel turns skipping on for the rest of the process, and only resetForTest clears it again.
    if (plat::showMessage(getTitle(), text, plat::MsgIcon::Warning, plat::MsgButtons::OkCancel) ==
        plat::MsgResult::Cancel)
      state().skipping = true;
  } catch (...) {
    // Reporting an error must not become one.
  }
}

bool CScriptException::isSkipping() { return state().skipping; }
bool CScriptException::isSilent() { return state().silent; }
void CScriptException::setSilent(bool silent) { state().silent = silent; }
void CScriptException::setSourceText(const std::string& text) { state().sourceText = text; }

std::string CScriptException::getSourceLine(std::int32_t line) {
  if (line < 1) return std::string();
  const std::string& text = state().sourceText;
  std::size_t start = 0;
  for (std::int32_t current = 1;; ++current) {
    // A line feed byte is never part of a double-byte character.
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string::npos) return text.substr(start);
    if (current == line) return plat::cp932::trimRight(std::string_view(text).substr(start, lf - start));
    start = lf + 1;
  }
}

void CScriptException::resetForTest() { state() = ScriptErrorState{}; }

#define VT_DEFINE_SCRIPT_EXCEPTION(Name, Title)                                  \
  Name::Name(std::string message, std::int32_t line, std::string location)       \
      : CScriptException(std::move(message), line, std::move(location)) {        \
    setTitle(Title);                                                             \
  }

VT_DEFINE_SCRIPT_EXCEPTION(ScriptRuntimeErrorException, "例外：マクロ実行中のエラー")
VT_DEFINE_SCRIPT_EXCEPTION(ScriptBadTerminalException, "例外：マクロ解析：異常な状態で解析を終了しました")
VT_DEFINE_SCRIPT_EXCEPTION(ScriptSyntaxErrorException, "例外：マクロ解析：文法に間違いがあります")
VT_DEFINE_SCRIPT_EXCEPTION(ScriptDatabaseRecordNotFound, "例外：マクロ実行中：指定されたデータはデータベースにありません")
VT_DEFINE_SCRIPT_EXCEPTION(ScriptRuntimeWarningException, "例外：マクロ実行中の注意")
