// The window systems of the process by name; the program's own is entered as "default" when it is made.
#pragma once

#include "vesk/GlobalObjFactory.h"
#include "vesk/HashTable.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/gui/WindowSystem.h"

namespace vesk::gui {

class CWindowSystemRegistry : public CObject {
public:
    CWindowSystemRegistry() = default;
    ~CWindowSystemRegistry() override = default;

    // Replaces and releases an earlier entry of the same name.
    void setWindowSystem(const String& name, P<IWindowSystem> system);
    // Null when no window system has the name.
    P<IWindowSystem> getWindowSystem(const String& name) const;
    int32_t getCount() const { return m_systems.getCount(); }

private:
    TSimpleHashTable<String, P<IWindowSystem>> m_systems;
};

void createWindowSystemRegistry(P<CWindowSystemRegistry>& out);

}  // namespace vesk::gui

VESK_DECLARE_GLOBAL(vesk::gui::CWindowSystemRegistry)
