#pragma once
// The user interface's pending events, run between the items of long
// operations (scans, installs) so that windows repaint and progress shows.
// Everything runs on the one main thread; until the user interface installs
// its pump this does nothing.
#include <functional>

namespace plat {

void processMessages();
// The user interface's own "run pending events" (an empty function removes it).
void setMessagePump(std::function<void()> pump);

}  // namespace plat
