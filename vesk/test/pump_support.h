// Runs the platform's event loop in GUI tests until a condition holds or the time is up.
#pragma once

#include <wx/app.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <functional>

#include "vesk/win32/MessageWindow.h"

namespace vesk::test {

// With idle processing, wx's pending deletions (destroyed frames) run too.
inline bool pumpEvents(const std::function<bool()>& done, int milliseconds, bool processIdle) {
    const wxLongLong end = wxGetLocalTimeMillis() + milliseconds;
    while (true) {
        while (vesk::win32::dispatchPendingPlatformEvent()) {
        }
        if (processIdle && wxTheApp) wxTheApp->ProcessIdle();
        if (done()) return true;
        if (wxGetLocalTimeMillis() > end) return false;
        wxMilliSleep(5);
    }
}

}  // namespace vesk::test
