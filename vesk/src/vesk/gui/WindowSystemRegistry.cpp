/*
 * Stores window systems by name in a hash table of counted pointers, and defines the process-wide
 * registry object with its creating function.
 */
#include "vesk/gui/WindowSystemRegistry.h"

namespace vesk::gui {

void CWindowSystemRegistry::setWindowSystem(const String& name, P<IWindowSystem> system) {
    m_systems.set(name, system);
}

P<IWindowSystem> CWindowSystemRegistry::getWindowSystem(const String& name) const {
    // Starts out null, which is what a missed lookup returns.
    P<IWindowSystem> system;
    m_systems.get(name, system);
    return system;
}

void createWindowSystemRegistry(P<CWindowSystemRegistry>& out) { out = create<CWindowSystemRegistry>(); }

}  // namespace vesk::gui

VESK_DEFINE_GLOBAL(vesk::gui::CWindowSystemRegistry, vesk::gui::createWindowSystemRegistry)
