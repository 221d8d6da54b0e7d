// A cut of a clip as the movie detail editor shows it on its row: a span of time and nothing more. The
// timeline's still leaves it out.
#pragma once

#include "med/controls/TimelineItems.h"

namespace med {

class CMovieDetailEditorCutDisplayItem : public CDynamicRowListBoxRowItem {
public:
    CMovieDetailEditorCutDisplayItem(IDynamicRowListBoxRow* row, double from, double to)
        : CDynamicRowListBoxRowItem(row, from, to) {}
};

}  // namespace med
