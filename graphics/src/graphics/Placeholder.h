// The editor's prompt in an empty element: an icon above an outlined text, centred in a rectangle.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>

#include "graphics/Geometry.h"

namespace graphics {

void drawPlaceholder(wxDC& dc, const wxString& text, const CRectD& rect, bool emphasis, const wxBitmap* icon);

}  // namespace graphics
