// Progress of a long operation on a window's taskbar button. GTK desktops offer no such button
// progress, so the operations have no effect; the object keeps the interface of the dialogs.
#pragma once

#include <cstdint>

#include "vesk/Object.h"

class wxWindow;

namespace vesk::win32 {

class CTaskbarList : public CObject {
public:
    explicit CTaskbarList(wxWindow* window);
    ~CTaskbarList() override;

    void setProgress(uint64_t completed, uint64_t total);
    void clearProgress();
    // Whether the desktop shows the progress; never on GTK.
    bool isAvailable() const { return false; }
};

}  // namespace vesk::win32
