// What the subtitle and music rows share: items stacked in lanes of one strip height, each drawn as a
// tinted nine-sliced strip with its duration label.
#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "graphics/Geometry.h"
#include "med/controls/TimelineItems.h"

namespace med::lanes {

// The height of one lane in pixels.
int laneHeight();

// The item's mapped rectangle moved down to its lane, one lane high and at least 3 pixels wide.
wxRect laneRect(const graphics::CRectD& mapped, int lane);

// 1 near the right end, -1 near the left, 0 elsewhere or off the lane; the right end wins.
int resizeEdgeAt(wxRect rect, int x, int y, const SRowDrawContext& context);

// The background nine-sliced over width × height (margins 8, alpha kept) with the label over it.
wxBitmap* renderStrip(const wxBitmap& background, int width, int height, double duration, const wxString& text);

// The frame of a hovered or selected strip: radius 1, palette colour 17, 2 pixels wide.
void drawSelectionFrame(wxDC& dc, const wxRect& rect);

struct SSpan {
    double from = 0;
    double to = 0;
    // Hidden spans take no lane and keep lane 4.
    bool hidden = false;
    int lane = 0;
};
// Lowest free lane per span in order (touching spans collide); the highest lane tried.
int assignLanes(std::vector<SSpan>& spans);

// The row's drawing with the visible span emptied, so every item is drawn.
void drawAll(CDynamicRowListBoxRowImpl& row, wxDC& dc, const SRowDrawContext& context);
// Sets the height for the highest lane and repaints the list box.
void applyHeight(CDynamicRowListBoxRowImpl& row, int maxLane);

}  // namespace med::lanes
