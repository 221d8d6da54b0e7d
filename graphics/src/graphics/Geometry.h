// Double-precision geometry of graphic documents: points, rectangles, frames, margins, fills, matrices.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <cmath>
#include <deque>

namespace graphics {

// Declared ahead because CRectD::deflate takes it by reference; the body of deflate has to wait
// until the class is complete.
class CScaleMargins;

// Truncation toward zero, held within int (values read from files may be any finite number).
inline int truncToInt(double v) {
    // NaN is the one value unequal to itself. It becomes 0 here, since it would pass both range
    // tests below and converting it to int is undefined.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    // Spelled as a subtraction because 2147483648 does not fit an int literal.
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int(v);
}

// A point, or a size with x the width and y the height.
class CPointD {
public:
    double x = 0;
    double y = 0;

    CPointD() = default;
    CPointD(double px, double py) : x(px), y(py) {}

    void clear() { x = y = 0; }
    void reset() { clear(); }
    static CPointD difference(double ax, double ay, double bx, double by) { return {ax - bx, ay - by}; }
    static CPointD fromWxSize(const wxSize& size) { return {double(size.GetWidth()), double(size.GetHeight())}; }

    static CPointD plus(const CPointD& a, const CPointD& b) { return {a.x + b.x, a.y + b.y}; }
    static CPointD minus(const CPointD& a, const CPointD& b) { return {a.x - b.x, a.y - b.y}; }
    CPointD negate() const { return {-x, -y}; }
    static CPointD scale(const CPointD& a, const CPointD& b) { return {a.x * b.x, a.y * b.y}; }
    // Divides component by component with no zero check, so a zero in b gives an infinity or NaN.
    static CPointD divide(const CPointD& a, const CPointD& b) { return {a.x / b.x, a.y / b.y}; }
    CPointD multiply(double s) const { return {x * s, y * s}; }
    CPointD divideScalar(double s) const { return {x / s, y / s}; }
    CPointD addScalar(double s) const { return {x + s, y + s}; }
    CPointD subtractScalar(double s) const { return {x - s, y - s}; }
    static CPointD min(const CPointD& a, const CPointD& b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
    static CPointD max(const CPointD& a, const CPointD& b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }

    // Equality within 0.001 does not chain: 0 equals 0.0008 and 0.0008 equals 0.0016, yet 0 and
    // 0.0016 differ. Do not use it for hashing or as a sort key.
    bool operator==(const CPointD& o) const { return std::fabs(x - o.x) < 0.001 && std::fabs(y - o.y) < 0.001; }
    bool operator!=(const CPointD& o) const { return !(*this == o); }

    double length() const { return std::sqrt(x * x + y * y); }
    // (3, 4) becomes (0.6, 0.8). A vector shorter than 0.0001 gives (0, 0) instead of a division
    // by nearly zero, so the result is not always of length 1.
    CPointD normalized() const {
        const double l = length();
        return l < 0.0001 ? CPointD() : CPointD(x / l, y / l);
    }
    // Turns the vector by a quarter circle, clockwise with y pointing down: (1, 0) becomes (0, 1),
    // give or take a rounding residue from the cosine.
    CPointD perpendicular() const {
        const double c = std::cos(1.5707963267948966), s = std::sin(1.5707963267948966);
        return {x * c - y * s, x * s + y * c};
    }
    // Scales this size by the smaller of the two ratios, keeping its proportions, so it also
    // enlarges. A size of (200, 100) in (100, 100) has ratios 0.5 across and 1 down and becomes
    // (100, 50). At least one side must be nonzero.
    CPointD fitInto(const CPointD& bounds) const {
        const double a = bounds.y / y, b = bounds.x / x;
        const double f = a < b ? a : b;
        return {f * x, f * y};
    }
    CPointD floor() const { return {std::floor(x), std::floor(y)}; }
    wxPoint toWxPoint() const { return {truncToInt(x), truncToInt(y)}; }
    wxSize toWxSize() const { return {truncToInt(x), truncToInt(y)}; }
};

class CRectD {
public:
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    CRectD() = default;
    CRectD(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) {}

    void clear() { x = y = width = height = 0; }
    void reset() { clear(); }
    CRectD copy() const { return *this; }
    // The corners are not sorted: x2 below x1 gives a negative width, and containsXY then holds
    // for no point.
    static CRectD fromCorners(double x1, double y1, double x2, double y2) { return {x1, y1, x2 - x1, y2 - y1}; }
    static CRectD fromCorners(const CPointD& a, const CPointD& b) { return fromCorners(a.x, a.y, b.x, b.y); }
    static CRectD fromCenter(double cx, double cy, double w, double h) { return {cx - w / 2, cy - h / 2, w, h}; }
    static CRectD fromCenter(const CPointD& c, const CPointD& size) { return fromCenter(c.x, c.y, size.x, size.y); }
    static CRectD fromInts(int px, int py, int w, int h) { return {double(px), double(py), double(w), double(h)}; }
    static CRectD fromWxRect(const wxRect& r) { return fromInts(r.x, r.y, r.width, r.height); }
    void setFromInts(int px, int py, int w, int h) { *this = fromInts(px, py, w, h); }

    CPointD getPosition() const { return {x, y}; }
    CPointD getBottomRight() const { return {x + width, y + height}; }
    CPointD getSize() const { return {width, height}; }
    CPointD getCenter() const { return {x + width / 2, y + height / 2}; }
    // 0 the top-left, 1 the bottom-right, anything else the centre.
    CPointD getPoint(int i) const { return i == 0 ? getPosition() : i == 1 ? getBottomRight() : getCenter(); }

    // Moves the rectangle and keeps its size, so width and height must be set beforehand.
    void setCenter(double cx, double cy) {
        x = cx - width / 2;
        y = cy - height / 2;
    }
    void offset(double dx, double dy) {
        x += dx;
        y += dy;
    }
    // Half-open: the right and bottom edges are outside.
    bool containsXY(double px, double py) const { return x <= px && px < x + width && y <= py && py < y + height; }
    bool contains(const CPointD& p) const { return containsXY(p.x, p.y); }
    // The bottom-right corner is tested by the half-open rule, so a rectangle sharing the right or
    // bottom edge does not count as contained, not even this one itself.
    bool containsRect(const CRectD& o) const { return contains(o.getPosition()) && contains(o.getBottomRight()); }
    // The overlap must have a positive extent both ways; rectangles that only share an edge do not
    // intersect, nor does one of zero width.
    bool intersects(const CRectD& o) const {
        const double w = std::fmin(x + width, o.x + o.width) - std::fmax(x, o.x);
        const double h = std::fmin(y + height, o.y + o.height) - std::fmax(y, o.y);
        return w > 0 && h > 0;
    }
    // An empty rectangle counts: uniting with (0, 0, 0, 0) reaches the origin.
    void unite(const CRectD& o) {
        const double l = std::fmin(x, o.x), t = std::fmin(y, o.y);
        const double r = std::fmax(x + width, o.x + o.width), b = std::fmax(y + height, o.y + o.height);
        *this = fromCorners(l, t, r, b);
    }
    // Compares position and size, not the far edges. The test is strict, so a tolerance of 0
    // matches nothing.
    bool equalsWithin(const CRectD& o, double tolerance) const {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance &&
               std::fabs(width - o.width) < tolerance && std::fabs(height - o.height) < tolerance;
    }
    bool operator==(const CRectD& o) const { return equalsWithin(o, 0.001); }
    bool operator!=(const CRectD& o) const { return !(*this == o); }
    CRectD deflate(const CScaleMargins& margins) const;
    wxRect toWxRect() const { return {truncToInt(x), truncToInt(y), truncToInt(width), truncToInt(height)}; }
    // Rounds down instead of toward zero, so x = -0.5 starts at pixel -1 where toWxRect gives 0.
    // The size always gains a pixel: a width of 5 or 5.5 becomes 6.
    wxRect toOuterPixels() const {
        return {truncToInt(std::floor(x)), truncToInt(std::floor(y)), truncToInt(std::floor(width) + 1),
                truncToInt(std::floor(height) + 1)};
    }
};

// The nine handle points of a rectangle: corners 0-3 clockwise from the top-left, the centre 4, then the
// middles of the left, top, right and bottom edges.
class CNinePointFrame {
public:
    double xs[9] = {};
    double ys[9] = {};
    // How many leading points are in use. The arrays hold nine regardless, and loops over count
    // also stop at 9 because n is stored unchecked.
    int count = 9;

    CNinePointFrame() = default;
    CNinePointFrame(double px, double py, double w, double h, int n = 9);
    static CNinePointFrame fromCenter(double cx, double cy, double w, double h, int n = 9) {
        return CNinePointFrame(cx - w / 2, cy - h / 2, w, h, n);
    }

    void clear(int n);
    // All nine points are copied; n limits only how many count.
    void assign(const CNinePointFrame& other, int n) {
        *this = other;
        count = n;
    }
    // The index is not checked and must lie in 0 to 8.
    CPointD getPoint(int i) const { return {xs[i], ys[i]}; }
    void setPoint(int i, const CPointD& p) {
        xs[i] = p.x;
        ys[i] = p.y;
    }
    int getCount() const { return count; }
    void offset(double dx, double dy);
    // The axis-aligned box over the four corners and the centre.
    CRectD getBounds() const;
};

class CPolygonD {
public:
    static constexpr int kMaxPoints = 20;
    CPointD points[kMaxPoints];
    // The points as integers, index for index with points; append fills both, so write through it.
    wxPoint wxPoints[kMaxPoints];
    int count = 0;

    // A closed outline: corners 0, 1, 2, 3 and 0 again.
    void fromFrame(const CNinePointFrame& frame);
    // Points beyond the capacity are dropped.
    void append(const CPointD& p);
    int getCount() const { return count; }
};

// Nine-slice margins; the factors add a fraction of the inner extent to their margin.
class CScaleMargins {
public:
    double top = 0, left = 0, right = 0, bottom = 0;
    double topFactor = 0, leftFactor = 0, rightFactor = 0, bottomFactor = 0;

    CScaleMargins() = default;
    // Takes left, top, right, bottom, while the fields are declared top first. The factors stay 0.
    CScaleMargins(double l, double t, double r, double b) : top(t), left(l), right(r), bottom(b) {}
    static CScaleMargins fromInts(int l, int t, int r, int b) { return CScaleMargins(l, t, r, b); }

    void clear() { *this = CScaleMargins(); }
    // Looks at the fixed margins only; the factors play no part.
    bool isZero() const {
        return std::fabs(top) < 0.001 && std::fabs(left) < 0.001 && std::fabs(right) < 0.001 &&
               std::fabs(bottom) < 0.001;
    }
    // Turns the factors into fixed margins for an area of w by h. With left and right 10,
    // leftFactor 0.1 and w = 120, the inner width is 100 and left becomes 20. The result has zero
    // factors, so resolving it again changes nothing.
    CScaleMargins resolve(double w, double h) const {
        const double iw = w - left - right, ih = h - top - bottom;
        return CScaleMargins(left + iw * leftFactor, top + ih * topFactor, right + iw * rightFactor,
                             bottom + ih * bottomFactor);
    }
};

// Applies the fixed margins and ignores the factors, so margins with factors go through resolve
// first. Margins larger than the rectangle give a negative size.
inline CRectD CRectD::deflate(const CScaleMargins& m) const {
    return {x + m.left, y + m.top, width - m.left - m.right, height - m.top - m.bottom};
}

// Fill kinds: 0 vertical gradient, 1 checkerboard, 2 two-band gloss, 3 the bitmap.
class CColourFill {
public:
    wxColour colour1;
    wxColour colour2;
    wxBitmap bitmap;
    bool enabled = false;
    int kind = 0;

    CColourFill() = default;
    CColourFill(const wxColour& c1, const wxColour& c2, int k) : colour1(c1), colour2(c2), enabled(true), kind(k) {}
    // The two colours stay unset here, as kind 3 draws on the bitmap alone.
    explicit CColourFill(const wxBitmap& b) : bitmap(b), enabled(true), kind(3) {}
    void clear() { *this = CColourFill(); }
};

// 4x4 matrix over row vectors: translation in row 3; in a × b, a applies first.
class CMatrixD {
public:
    // A default matrix is all zeros, not the identity; start from identity() to build a
    // transformation.
    double m[4][4] = {};

    static CMatrixD zero() { return CMatrixD(); }
    static CMatrixD identity();
    // Sixteen values column by column.
    static CMatrixD fromColumns(const double values[16]);
    static CMatrixD scaling(double sx, double sy);
    static CMatrixD translation(double dx, double dy);
    static CMatrixD translationFromPoint(const CPointD& p) { return translation(p.x, p.y); }
    // Radians; clockwise on screen for positive angles.
    static CMatrixD rotation(double angle);
    // Order matters: scaling by 2 and then translating by (10, 0) takes (1, 1) to (12, 2), while
    // the reverse order gives (22, 2).
    static CMatrixD product(const CMatrixD& a, const CMatrixD& b);
    static CMatrixD productReversed(const CMatrixD& a, const CMatrixD& b) { return product(b, a); }

    // This is the scale only while the matrix has no rotation: after a quarter turn the entry is
    // about 0.
    double getScaleX() const { return m[0][0]; }
    double getScaleY() const { return m[1][1]; }

    // Treats the point as the row (x, y, 1, 1), so row 2 is added along with the translation in
    // row 3. There is no division by a fourth coordinate.
    static CPointD transformPoint(const CMatrixD& t, const CPointD& p) {
        return {p.x * t.m[0][0] + p.y * t.m[1][0] + t.m[2][0] + t.m[3][0],
                p.x * t.m[0][1] + p.y * t.m[1][1] + t.m[2][1] + t.m[3][1]};
    }
    // Leaves out row 3, so a translation does not alter a direction; row 2 is still added.
    static CPointD transformDirection(const CMatrixD& t, const CPointD& v) {
        return {v.x * t.m[0][0] + v.y * t.m[1][0] + t.m[2][0], v.x * t.m[0][1] + v.y * t.m[1][1] + t.m[2][1]};
    }
    // Only the top-left and bottom-right corners: not the bounding box under rotation.
    static CRectD transformRect(const CMatrixD& t, const CRectD& r) {
        return CRectD::fromCorners(transformPoint(t, r.getPosition()), transformPoint(t, r.getBottomRight()));
    }
    static CNinePointFrame transformFrame(const CMatrixD& t, const CNinePointFrame& frame);

    double determinant() const;
    // False (out untouched) when |determinant| < 0.0001.
    static bool invert(const CMatrixD& t, CMatrixD& out);
    // Gives the zero matrix where invert would return false.
    static CMatrixD inverse(const CMatrixD& t);
};

// Composes nested transformations: a pushed matrix applies before those pushed earlier.
class CMatrixStack {
public:
    CMatrixD current = CMatrixD::identity();

    void push(const CMatrixD& m) {
        m_saved.push_back(current);
        // The new matrix goes in front of the current one. After pushing translation(10, 0) and
        // then scaling(2, 2), the point (1, 1) is scaled to (2, 2) first and ends at (12, 2).
        current = CMatrixD::productReversed(current, m);
    }
    void reset() {
        m_saved.clear();
        current = CMatrixD::identity();
    }

private:
    std::deque<CMatrixD> m_saved;
};

}  // namespace graphics
