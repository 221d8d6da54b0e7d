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

// Runs the loop until it is quiet: no platform or pending wx event for 30 ms, at most two seconds (under
// load a fixed handful of rounds may end before the events they wait for have come). True when quiet.
inline bool pumpUntilQuiet(bool processIdle = true, int milliseconds = 2000) {
    const wxLongLong end = wxGetLocalTimeMillis() + milliseconds;
    wxLongLong lastEvent = wxGetLocalTimeMillis();
    while (true) {
        bool handled = false;
        while (vesk::win32::dispatchPendingPlatformEvent()) handled = true;
        if (wxTheApp && wxTheApp->HasPendingEvents()) {
            wxTheApp->ProcessPendingEvents();
            handled = true;
        }
        if (processIdle && wxTheApp) wxTheApp->ProcessIdle();
        const wxLongLong now = wxGetLocalTimeMillis();
        if (handled) lastEvent = now;
        else if (now - lastEvent >= 30) return true;
        if (now > end) return false;
        wxMilliSleep(5);
    }
}

}  // namespace vesk::test
