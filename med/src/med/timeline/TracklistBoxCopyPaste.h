// The timeline's copy buffer: a reference to the copied item, whose state at the time of pasting is what
// the target takes. Nothing reaches the system clipboard.
#pragma once

#include "med/controls/TimelineItems.h"

namespace med {

class CTracklistBoxCopyPaste : public vesk::CObject {
public:
    void setItem(const vesk::P<CDynamicRowListBoxRowItem>& item) { m_item = item; }
    vesk::P<CDynamicRowListBoxRowItem> getItem() const { return m_item; }
    bool canPaste(CDynamicRowListBoxRowItem* target) const {
        return m_item && target && target->canAssign(m_item.get());
    }
    void paste(CDynamicRowListBoxRowItem* target) { target->assign(m_item.get()); }

private:
    vesk::P<CDynamicRowListBoxRowItem> m_item;
};

}  // namespace med
