// The foundation's integer rectangle: a plain value record for pixel areas.
#pragma once

#include <cstdint>

namespace vesk {

class CRect {
public:
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    // The part of this rectangle inside other; all zero when there is none.
    CRect getIntersection(const CRect& other) const;
    // Inclusive test on the last column and row; for positive sizes: they share a cell.
    bool overlaps(const CRect& other) const;

    friend bool operator==(const CRect& a, const CRect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend bool operator!=(const CRect& a, const CRect& b) { return !(a == b); }
};

}  // namespace vesk
