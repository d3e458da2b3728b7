#pragma once
// The macro data functions over sheet rows, the host object and the
// databases: "cell", "vcell", "cellm", "kingaku", "parent", "edit",
// "rec_edit", "update", "send", "reconnect" and "rsum". The macro language
// registers plain prototypes under these keywords that do nothing;
// installing puts the working ones (DataFunctionObjects.h) in their place.
// They find their rows and objects through the host setters of the macro
// layer (macro/CScriptDataFunctions.h).
#include <functional>
#include <string>

// Registers the working data functions in the keyword registry, in the one
// built now and in every later build. Start-up calls it once the macro
// engine runs and the macro runner is installed; calling it again changes
// nothing.
void installEstimateDataFunctions();
// Puts the registry's plain prototypes back. Start-up calls it before the
// macro engine is finalised.
void uninstallEstimateDataFunctions();
bool areEstimateDataFunctionsInstalled();

// The console line that update and send write after they ran (CP932 text,
// without a line end). By default it goes to standard output as UTF-8 with a
// line feed; an empty sink puts that default back.
using DataFunctionConsole = std::function<void(const std::string& line)>;
void setDataFunctionConsole(DataFunctionConsole sink);
void writeDataFunctionConsole(const std::string& line);
