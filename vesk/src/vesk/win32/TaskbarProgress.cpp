/*
 * Accepts a window and progress calls and drops them, so nothing is stored or drawn.
 */
#include "vesk/win32/TaskbarProgress.h"

namespace vesk::win32 {

CTaskbarList::CTaskbarList(wxWindow*) {}

CTaskbarList::~CTaskbarList() { clearProgress(); }

void CTaskbarList::setProgress(uint64_t, uint64_t) {}

void CTaskbarList::clearProgress() {}

}  // namespace vesk::win32
