// The quality meter's plain gauge operations.
#pragma once

#include <wx/gauge.h>

namespace common::components::wx {

inline int getGaugeRange(const wxGauge& gauge) { return gauge.GetRange(); }

// At most the range, no lower bound.
inline void setGaugeValue(wxGauge& gauge, int value) {
    gauge.SetValue(value < gauge.GetRange() ? value : gauge.GetRange());
    gauge.Refresh(true);
}

}  // namespace common::components::wx
