#pragma once
// Whether the embedded database engine can run inside this process: a
// client library beside the program, or the engine provider plugin of an
// installed Firebird.
#include <optional>
#include <string>
#include <vector>

namespace plat::engine {

// The client library (libfbclient.so or a versioned name) in the folder.
bool clientLibraryIn(const std::string& osFolder);
// The engine provider plugin (libEngine*.so) in one of the plugin folders:
// $FIREBIRD/plugins, then /usr/lib/<arch>/firebird/<version>/plugins.
bool enginePluginInstalled();
// Folders enginePluginInstalled looks at (OS paths).
std::vector<std::string> pluginFolders();
// Test-only: the plugin folders to use instead (nullopt restores).
void setPluginFoldersForTest(std::optional<std::vector<std::string>> folders);

// A process name that stands for a database server ("firebird", "fbserver",
// "fbguard", "ibserver" anywhere in the name, any case).
bool isServerProcessName(const std::string& name);

}  // namespace plat::engine
