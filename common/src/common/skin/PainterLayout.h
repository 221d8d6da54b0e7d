// Where the skin's painters put their pieces: plain functions of the control's size and state, so the
// drawing code and its tests share one source of the numbers.
#pragma once

#include <wx/gdicmn.h>

#include <vector>

namespace common::skin {

// The choice's arrow, h / 3 square, ending 4 × dpi / 96 pixels before the right edge.
struct ChoiceLayout {
    wxRect arrow;
    int rightPadding = 0;
};
ChoiceLayout layoutChoice(const wxSize& size, int dpi);

// The done part's width; a range of 0 (or less) is nothing done.
int progressDoneWidth(int width, int minimum, int maximum, int position);
// The done image is laid out at least as wide as its two margins and cut to dw.
int progressLayoutWidth(int doneWidth, int leftMargin, int rightMargin);

struct TrackBarLayout {
    wxRect track;
    wxRect trackLeft;  // empty when the thumb sits at the track's start
    wxRect thumb;
};
TrackBarLayout layoutTrackBar(const wxSize& size, int thumbCentre);

struct UpDownLayout {
    wxRect halves[2];
    wxSize glyph;
    wxPoint glyphAt[2];
    int quarterTurns[2] = {0, 2};
};
UpDownLayout layoutUpDown(const wxSize& size, int margin, bool horizontal);

// The right edges of a status bar's parts: fixed widths as given, the rest shared by the negative
// (proportional) widths.
std::vector<int> statusBarPartEdges(const std::vector<int>& widths, int total);
// Where a part's text starts: 4 past the previous part's right edge.
int statusBarTextX(const std::vector<int>& rightEdges, int part);

}  // namespace common::skin
