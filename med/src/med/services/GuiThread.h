// Calls of the load and save threads reach the window's parts on the GUI thread.
#pragma once

#include <utility>

#include <wx/thread.h>

#include "vesk/win32/MainThreadRunner.h"

namespace med {

template <class F>
auto onGuiThread(F&& call) {
    if (wxThread::IsMain()) return call();
    return vesk::getGlobal<vesk::win32::CMainThreadRunner>()->run(std::forward<F>(call));
}

}  // namespace med
