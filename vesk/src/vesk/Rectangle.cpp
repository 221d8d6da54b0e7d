#include "vesk/Rectangle.h"

namespace vesk {

// Edges are summed in 64 bits so that rectangles near the int32 limits do not wrap around.
CRect CRect::getIntersection(const CRect& other) const {
    const int64_t aRight = int64_t(x) + width, aBottom = int64_t(y) + height;
    const int64_t bRight = int64_t(other.x) + other.width, bBottom = int64_t(other.y) + other.height;
    int64_t rx = x, ry = y, rw = width, rh = height;
    if (other.x > x) {
        rx = other.x;
        rw = aRight - other.x;
    }
    if (other.y > y) {
        ry = other.y;
        rh = aBottom - other.y;
    }
    if (bRight < aRight) rw = bRight - rx;
    if (bBottom < aBottom) rh = bBottom - ry;
    if (rw <= 0 || rh <= 0) return CRect{};
    return CRect{int32_t(rx), int32_t(ry), int32_t(rw), int32_t(rh)};
}

namespace {
// The axis fails when other's range lies wholly before or wholly after this one's.
bool axisFails(int64_t aFirst, int64_t aLast, int64_t bFirst, int64_t bLast) {
    return (bFirst < aFirst && bLast < aFirst) || (bLast > aLast && bFirst > aLast);
}
}  // namespace

bool CRect::overlaps(const CRect& other) const {
    const int64_t aLastX = int64_t(x) + width - 1, aLastY = int64_t(y) + height - 1;
    const int64_t bLastX = int64_t(other.x) + other.width - 1, bLastY = int64_t(other.y) + other.height - 1;
    if (axisFails(y, aLastY, other.y, bLastY)) return false;
    if (axisFails(x, aLastX, other.x, bLastX)) return false;
    return true;
}

}  // namespace vesk
