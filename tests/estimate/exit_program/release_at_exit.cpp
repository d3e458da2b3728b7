// A host that keeps estimate data past the end of the thread that used it,
// run to its end by ReleaseAtExit_test.cpp: a document held by a static, by
// a thread_local made before the thread's first release, and by a worker
// thread's thread_local (on a 256 KB stack). Each document holds a
// unit-price chain and a chain of estimate sheets behind breakdown lines,
// deep enough that freeing them level inside level would overflow that
// stack, a sheet of many rows, and an estimate sheet whose node links a
// sheet below. Before the document is kept, the thread has released a sheet
// of some rows. Exit status 0 and no output when everything was freed
// cleanly.
//
//   release_at_exit static|thread_local|worker
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dataitems/CLineData.h"
#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanNodeData.h"
#include "tests/support/thread_stack.h"

namespace {

constexpr int kLevels = 5000;
constexpr int kRows = 1000;
constexpr std::size_t kWorkerStack = 256 * 1024;

// A breakdown line standing for the item.
std::shared_ptr<CLineData> lineFor(std::unique_ptr<CDataItem> item) {
  auto line = std::make_shared<CLineData>();
  if (std::unique_ptr<CDataItem> refused = line->setReference(std::move(item))) std::abort();
  return line;
}

std::unique_ptr<CTankahyouData> sheetOfRows(int rows) {
  auto sheet = std::make_unique<CTankahyouData>();
  for (int i = 0; i < rows; ++i) sheet->getRows().add(std::make_shared<CStdData>(1));
  return sheet;
}

struct Document {
  std::unique_ptr<CTankahyouData> unitChain;
  std::shared_ptr<CNormalSekisanData> sheetChain;
  std::unique_ptr<CTankahyouData> wide = sheetOfRows(kRows);
  std::shared_ptr<CNormalSekisanData> linking = makeSheet();
  std::shared_ptr<CNormalSekisanData> linked = makeSheet();

  Document() {
    std::unique_ptr<CTankahyouData> unit = std::make_unique<CTankahyouData>();
    for (int i = 0; i < kLevels; ++i) {
      auto above = std::make_unique<CTankahyouData>();
      above->getRows().add(lineFor(std::move(unit)));
      unit = std::move(above);
    }
    unitChain = std::move(unit);
    std::unique_ptr<CNormalSekisanData> sheet = makeSheet();
    for (int i = 0; i < kLevels; ++i) {
      std::unique_ptr<CNormalSekisanData> above = makeSheet();
      above->getLines().add(lineFor(std::move(sheet)));
      sheet = std::move(above);
    }
    sheetChain = std::move(sheet);
    std::shared_ptr<CNormalSekisanNodeData> node = makeNode();
    linking->getLines().add(node);
    node->linkSheet(linked.get());
  }
};

std::unique_ptr<Document> kept;
thread_local std::unique_ptr<Document> keptHere;

// The thread's holder, made (its end registered) before anything is built
// or released on the thread.
void keepHere() {
  std::unique_ptr<Document>& holder = keptHere;
  holder = std::make_unique<Document>();
}

}  // namespace

int main(int argc, char** argv) {
  const char* how = argc > 1 ? argv[1] : "";
  if (std::strcmp(how, "static") == 0) {
    sheetOfRows(100).reset();
    kept = std::make_unique<Document>();
  } else if (std::strcmp(how, "thread_local") == 0) {
    keepHere();
    sheetOfRows(100).reset();
  } else if (std::strcmp(how, "worker") == 0) {
    vt_test::onThreadStack(kWorkerStack, [] {
      keepHere();
      sheetOfRows(100).reset();
    });
  } else {
    std::fprintf(stderr, "usage: release_at_exit static|thread_local|worker\n");
    return 2;
  }
  return 0;
}
