/*
 * Lays out nine-point frames, takes outlines from them and does the 4x4 matrix arithmetic that
 * moves them. Points are row vectors, so the left factor of a product applies first and
 * translations sit in row 3. transformFrame carries a frame through such a matrix point by point,
 * and a polygon can then be read off its corners. The determinant and the inverse both rest on the
 * same pair of helpers, minorOf and det3.
 */
#include "graphics/Geometry.h"

namespace graphics {

// All nine points are filled whatever n is; n only sets how many count as in use. For (10, 20,
// 100, 50) point 2 is (110, 70), point 4 (60, 45) and point 5 (10, 45).
CNinePointFrame::CNinePointFrame(double px, double py, double w, double h, int n) : count(n) {
    const double l = px, t = py, r = px + w, b = py + h, mx = px + w / 2, my = py + h / 2;
    const double fx[9] = {l, r, r, l, mx, l, mx, r, mx};
    const double fy[9] = {t, t, b, b, my, my, t, my, b};
    for (int i = 0; i < 9; ++i) {
        xs[i] = fx[i];
        ys[i] = fy[i];
    }
}

void CNinePointFrame::clear(int n) {
    *this = CNinePointFrame();
    count = n;
}

void CNinePointFrame::offset(double dx, double dy) {
    for (int i = 0; i < count && i < 9; ++i) {
        xs[i] += dx;
        ys[i] += dy;
    }
}

CRectD CNinePointFrame::getBounds() const {
    double l = xs[0], t = ys[0], r = xs[0], b = ys[0];
    for (int i = 1; i <= 4; ++i) {
        l = std::fmin(l, xs[i]);
        r = std::fmax(r, xs[i]);
        t = std::fmin(t, ys[i]);
        b = std::fmax(b, ys[i]);
    }
    return CRectD::fromCorners(l, t, r, b);
}

void CPolygonD::fromFrame(const CNinePointFrame& frame) {
    count = 0;
    for (int i : {0, 1, 2, 3, 0}) append(frame.getPoint(i));
}

void CPolygonD::append(const CPointD& p) {
    if (count >= kMaxPoints) return;
    points[count] = p;
    // Kept in step with points: the same index holds the same point, truncated to whole pixels.
    wxPoints[count] = p.toWxPoint();
    ++count;
}

CMatrixD CMatrixD::identity() {
    CMatrixD r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
}

CMatrixD CMatrixD::fromColumns(const double values[16]) {
    CMatrixD r;
    // values[3] lands in m[3][0] and values[7] in m[3][1], the two translations.
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r.m[row][c] = values[c * 4 + row];
    return r;
}

CMatrixD CMatrixD::scaling(double sx, double sy) {
    CMatrixD r = identity();
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    return r;
}

CMatrixD CMatrixD::translation(double dx, double dy) {
    CMatrixD r = identity();
    r.m[3][0] = dx;
    r.m[3][1] = dy;
    return r;
}

CMatrixD CMatrixD::rotation(double angle) {
    CMatrixD r = identity();
    const double c = std::cos(angle), s = std::sin(angle);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

CMatrixD CMatrixD::product(const CMatrixD& a, const CMatrixD& b) {
    CMatrixD r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

CNinePointFrame CMatrixD::transformFrame(const CMatrixD& t, const CNinePointFrame& frame) {
    CNinePointFrame r;
    r.clear(9);
    // Points past frame.count stay at (0, 0), though the result counts nine.
    for (int i = 0; i < frame.count && i < 9; ++i) r.setPoint(i, transformPoint(t, frame.getPoint(i)));
    return r;
}

namespace {

// The 4x4 matrix whose upper-left 3x3 block is the minor without row `row` and column `col`.
CMatrixD minorOf(const CMatrixD& t, int row, int col) {
    CMatrixD r;
    for (int i = 0, ri = 0; i < 4; ++i) {
        if (i == row) continue;
        for (int j = 0, rj = 0; j < 4; ++j) {
            if (j == col) continue;
            r.m[ri][rj++] = t.m[i][j];
        }
        ++ri;
    }
    // Makes the 4x4 determinant equal the minor; det3 itself reads only the 3x3 block.
    r.m[3][3] = 1;
    return r;
}

double det3(const CMatrixD& t) {
    return t.m[0][0] * (t.m[1][1] * t.m[2][2] - t.m[1][2] * t.m[2][1]) -
           t.m[0][1] * (t.m[1][0] * t.m[2][2] - t.m[1][2] * t.m[2][0]) +
           t.m[0][2] * (t.m[1][0] * t.m[2][1] - t.m[1][1] * t.m[2][0]);
}

}  // namespace

double CMatrixD::determinant() const {
    double d = 0;
    for (int j = 0; j < 4; ++j) {
        const double cof = det3(minorOf(*this, 0, j));
        d += (j % 2 == 0 ? 1 : -1) * m[0][j] * cof;
    }
    return d;
}

bool CMatrixD::invert(const CMatrixD& t, CMatrixD& out) {
    const double d = t.determinant();
    // Very small scalings are refused too: 0.005 both ways gives 0.000025.
    if (std::fabs(d) < 0.0001) return false;
    CMatrixD r;
    // Row and column are swapped in the minorOf call, which transposes the cofactors as an inverse
    // requires.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = ((i + j) % 2 == 0 ? 1 : -1) * det3(minorOf(t, j, i)) / d;
    // Written last, so out may be the same matrix as t.
    out = r;
    return true;
}

CMatrixD CMatrixD::inverse(const CMatrixD& t) {
    CMatrixD r;
    // A refused matrix gives all zeros, which sends every point to (0, 0); call invert to tell
    // failure apart.
    return invert(t, r) ? r : zero();
}

}  // namespace graphics
