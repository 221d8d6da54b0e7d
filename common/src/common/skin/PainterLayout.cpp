/*
 * Turns a control's size and state into integer rectangles, widths and edges, drawing nothing and
 * keeping no state between calls. Each layout function fills a plain result for a painter to use,
 * and statusBarTextX reads edges in the form statusBarPartEdges returns.
 */
#include "common/skin/PainterLayout.h"

#include <algorithm>
#include <cstdint>

namespace common::skin {

ChoiceLayout layoutChoice(const wxSize& size, int dpi) {
    ChoiceLayout out;
    const int side = size.y / 3;
    out.rightPadding = side + (4 * dpi) / 96;
    out.arrow = wxRect(size.x - out.rightPadding, (size.y - side) / 2, side, side);
    return out;
}

int progressDoneWidth(int width, int minimum, int maximum, int position) {
    // Widened before subtracting, so that extreme int limits cannot overflow.
    const long long range = (long long)maximum - minimum;
    if (range <= 0) return 0;
    double fraction = double((long long)position - minimum) / double(range);
    fraction = std::clamp(fraction, 0.0, 1.0);
    return int(width * fraction);
}

int progressLayoutWidth(int doneWidth, int leftMargin, int rightMargin) {
    return std::max(doneWidth, leftMargin + rightMargin);
}

TrackBarLayout layoutTrackBar(const wxSize& size, int thumbCentre) {
    TrackBarLayout out;
    const int b = std::min(size.x, size.y);
    out.track = wxRect(b / 2, 0, size.x - b, size.y);
    if (b / 2 < thumbCentre) out.trackLeft = wxRect(b / 2, 0, thumbCentre, size.y);
    out.thumb = wxRect(thumbCentre - b / 2, 0, b, b);
    return out;
}

UpDownLayout layoutUpDown(const wxSize& size, int margin, bool horizontal) {
    UpDownLayout out;
    const int w = size.x, h = size.y;
    if (horizontal) {
        out.halves[0] = wxRect(0, 0, w / 2, h);
        out.halves[1] = wxRect(w / 2, 0, w - w / 2, h);
        out.quarterTurns[0] = 3;
        out.quarterTurns[1] = 1;
    } else {
        out.halves[0] = wxRect(0, 0, w, h / 2);
        out.halves[1] = wxRect(0, h / 2, w, h - h / 2);
    }
    const int W = horizontal ? h : w, H = horizontal ? w : h;
    out.glyph = wxSize(std::max(W - 2 * margin, 1), std::max(H / 2 - 2 * margin, 1));
    // The glyph was sized as if the halves were stacked; side by side it is drawn a quarter
    // turned, so its width and height swap.
    if (horizontal) out.glyph = wxSize(out.glyph.y, out.glyph.x);
    for (int k = 0; k < 2; ++k) out.glyphAt[k] = out.halves[k].GetTopLeft() + wxPoint(margin, margin);
    return out;
}

std::vector<int> statusBarPartEdges(const std::vector<int>& widths, int total) {
    int fixed = 0, shares = 0;
    for (int w : widths) (w >= 0 ? fixed : shares) += w >= 0 ? w : -w;
    const int rest = std::max(0, total - fixed);
    std::vector<int> edges;
    int x = 0, given = 0, seen = 0;
    for (int w : widths) {
        if (w >= 0) {
            x += w;
        } else {
            // Each edge comes from the running sum of shares, not from single rounded widths, so
            // no pixel is lost: three parts of -1 in a total of 100 reach 33, 66 and 100. With
            // 100, -1, -2 in 400, the edges are 100, 200 and 400.
            seen += -w;
            // Shares rounded so the proportional parts end exactly at the bar's end.
            const int upTo = shares ? int(int64_t(rest) * seen / shares) : 0;
            x += upTo - given;
            given = upTo;
        }
        edges.push_back(x);
    }
    return edges;
}

int statusBarTextX(const std::vector<int>& rightEdges, int part) {
    return 4 + (part > 0 && part - 1 < int(rightEdges.size()) ? rightEdges[part - 1] : 0);
}

}  // namespace common::skin
