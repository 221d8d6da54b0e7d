// The Ken Burns movement's view of a picture area W × H and its three stored values, shared by the engine
// and the editor: z zooms in (0 the whole area; the view is W - 2·W·z/1.1 wide), x moves the view's centre
// left by x·W/2 and y moves it down by y·H. The view keeps the area's aspect.
#pragma once

#include <cmath>

namespace quillmere::kenburns {

struct Values {
    double x = 0, y = 0, z = 0;
};

struct View {
    double left = 0, top = 0, width = 0, height = 0;
};

inline View viewOf(double W, double H, double x, double y, double z) {
    View view;
    view.width = W - W * 2 * z / 1.1;
    view.height = W > 0 ? view.width * H / W : 0;
    const double cx = W / 2 - x * W / 2, cy = H / 2 + y * H;
    view.left = cx - view.width / 2;
    view.top = cy - view.height / 2;
    return view;
}

// The view drawn for stored values: past the formula's range (z >= 0.55 leaves no view, beyond it the
// width turns negative and the view would flip) it is the smallest view, 1 % of the area's width, around
// the same centre. Values that are not numbers show the whole area.
inline View validViewOf(double W, double H, double x, double y, double z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return View{0, 0, W, H};
    View view = viewOf(W, H, x, y, z);
    const double smallest = W * 0.01;
    if (view.width >= smallest) return view;
    const double cx = view.left + view.width / 2, cy = view.top + view.height / 2;
    view.width = smallest;
    view.height = W > 0 ? smallest * H / W : 0;
    view.left = cx - view.width / 2;
    view.top = cy - view.height / 2;
    return view;
}

// An area without size has only the whole view.
inline Values valuesOf(double W, double H, const View& view) {
    Values values;
    if (!(W > 0) || !(H > 0)) return values;
    values.x = -2 * (view.left + view.width / 2 - W / 2) / W;
    values.y = (view.top + view.height / 2 - H / 2) / H;
    values.z = (W - view.width) / W * 0.5 * 1.1;
    return values;
}

}  // namespace quillmere::kenburns
