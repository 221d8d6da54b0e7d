// Steps that parts above the one running the program add to its start and end (the disc projects, the
// produce commands' dialog), which the start cannot call by name.
#pragma once

#include <functional>

namespace med {

class CDivadAvidavApp;

// Start hooks run after onInit, end hooks once the main loop has ended; both are added before the start.
void addStartupHook(std::function<void(CDivadAvidavApp&)> hook);
void addShutdownHook(std::function<void()> hook);
void runStartupHooks(CDivadAvidavApp& app);
void runShutdownHooks();

}  // namespace med
