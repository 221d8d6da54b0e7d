/*
 * Gives a selection entry its own address object, or a null one when the given address is null.
 */
#include "common/components/wx/FilesFoldersCtrlListener.h"

namespace common::components::wx {

IFilesFoldersCtrlListenerBase::CItemUriSelectionState::CItemUriSelectionState(const vesk::IURI* u, int s)
    : uri(u ? vesk::adopt<vesk::IURI>(new vesk::CURI(u)) : vesk::P<vesk::IURI>()), state(s) {}

}  // namespace common::components::wx
