/*
 * Keeps two process-wide lists of callables and runs each in the order added; running a list does
 * not empty it.
 */
#include "med/services/StartupHooks.h"

#include <utility>
#include <vector>

namespace med {

namespace {

// Built on first use, so a hook can be added even during another file's static initialisation.
std::vector<std::function<void(CDivadAvidavApp&)>>& startupHooks() {
    static std::vector<std::function<void(CDivadAvidavApp&)>> hooks;
    return hooks;
}

std::vector<std::function<void()>>& shutdownHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

}  // namespace

void addStartupHook(std::function<void(CDivadAvidavApp&)> hook) { startupHooks().push_back(std::move(hook)); }
void runStartupHooks(CDivadAvidavApp& app) {
    // A hook must not add to this list: push_back can invalidate the loop's iterators.
    for (const auto& hook : startupHooks()) hook(app);
}
void runShutdownHooks() {
    for (const auto& hook : shutdownHooks()) hook();
}
void addShutdownHook(std::function<void()> hook) { shutdownHooks().push_back(std::move(hook)); }

}  // namespace med
