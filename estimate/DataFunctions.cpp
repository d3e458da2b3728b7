/*
 * Registers the table of working data-function prototypes in the keyword registry, and routes
 * console lines to a sink that can be replaced. The same kDataFunctions array goes to add, remove
 * and has, so those three calls all act on this one table. By default the sink turns CP932 text
 * into UTF-8 and writes it to standard output.
 */
#include "estimate/DataFunctions.h"

#include <cstdio>
#include <utility>

#include "estimate/DataFunctionObjects.h"
#include "macro/CScriptPrototype.h"
#include "platform/cp932.h"

namespace {

using namespace EstimateDataFunctions;
using Script::makePrototype;

const Script::PrototypeEntry kDataFunctions[] = {
    {"cell", makePrototype<CCellFunction>},
    {"vcell", makePrototype<CVCellFunction>},
    {"cellm", makePrototype<CCellMFunction>},
    {"kingaku", makePrototype<CKingakuFunction>},
    {"parent", makePrototype<CParentFunction>},
    {"edit", makePrototype<CEditFunction>},
    {"rec_edit", makePrototype<CRecEditFunction>},
    {"update", makePrototype<CUpdateFunction>},
    {"send", makePrototype<CSendFunction>},
    {"reconnect", makePrototype<CReconnectFunction>},
    {"rsum", makePrototype<CRSumFunction>},
};

void writeToStandardOutput(const std::string& line) {
  const std::string text = plat::cp932::toUtf8Lossy(line) + "\n";
  // Flushed after each line so it reaches the output at once.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

DataFunctionConsole& consoleSink() {
  // Set to the standard-output writer on first use.
  static DataFunctionConsole sink = writeToStandardOutput;
  return sink;
}

}  // namespace

void installEstimateDataFunctions() {
  Script::CScriptPrototype::addExtraTable(kDataFunctions);
  // The flagged-sum service (tracer and summer of the estimate tree) is
  // registered here too, with setEstimateFlagSumService, once the tracer
  // exists; uninstalling then registers none.
}

void uninstallEstimateDataFunctions() { Script::CScriptPrototype::removeExtraTable(kDataFunctions); }

bool areEstimateDataFunctionsInstalled() { return Script::CScriptPrototype::hasExtraTable(kDataFunctions); }

void setDataFunctionConsole(DataFunctionConsole sink) {
  // An empty sink is replaced by the default, so writeDataFunctionConsole can always call the
  // sink.
  consoleSink() = sink ? std::move(sink) : DataFunctionConsole(writeToStandardOutput);
}

void writeDataFunctionConsole(const std::string& line) { consoleSink()(line); }
