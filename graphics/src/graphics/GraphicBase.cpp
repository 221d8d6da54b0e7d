/*
 * Keeps an element's placement as a centre, an unrotated size and a rotation in degrees, and works
 * out the top-left position, bounding size and nine-point frames from these on demand. The
 * geometry is read through the virtual getters, so a subclass that overrides one changes the
 * derived values too. The geometry setters store first and then call the listeners synchronously,
 * so a listener sees the new value.
 */
#include "graphics/GraphicBase.h"

#include <algorithm>

namespace graphics {

CPointD CGraphicBase::getPosition() const {
    const CPointD s = getSize();
    return {getCenter().x - s.x / 2, getCenter().y - s.y / 2};
}

void CGraphicBase::setPosition(double x, double y) {
    const CPointD s = getSize();
    setCenter(x + s.x / 2, y + s.y / 2);
}

void CGraphicBase::setCenter(double x, double y) {
    m_center = {x, y};
    notifyListeners();
}

void CGraphicBase::setSize(double width, double height) {
    m_size = {width, height};
    notifyListeners();
}

void CGraphicBase::setRotation(double degrees) {
    // fmod keeps huge values from looping; NaN becomes 0.
    double r = std::trunc(degrees);
    if (!std::isfinite(r)) r = 0;
    // Whole turns above 360 stay 360 instead of becoming 0: 725 gives 5, 720 gives 360.
    if (r > 360) r = std::fmod(r, 360.0) == 0 ? 360 : std::fmod(r, 360.0);
    if (r < 0) {
        r = std::fmod(r, 360.0);
        if (r < 0) r += 360;
    }
    // Both -360 and -0.5 arrive here as negative zero; adding 0.0 makes that a plain 0.
    m_rotation = r + 0.0;
    notifyListeners();
}

void CGraphicBase::setFlag(int index, bool value) {
    if (index >= 0 && index < 3) m_flags[index] = value;
}

bool CGraphicBase::getFlag(int index) const { return index >= 0 && index < 3 && m_flags[index]; }

void CGraphicBase::setVisible(bool visible) {
    m_flags[2] = visible;
    notifyListeners();
}

bool CGraphicBase::isRotated() const { return wholeDegrees(getRotation()) % 90 != 0; }

CPointD CGraphicBase::getBoundingSize() const {
    const double a = getRotation() * kDegToRad, s = std::sin(a), c = std::cos(a);
    const CPointD z = getSize();
    return {std::fabs(z.x * c) + std::fabs(z.y * s), std::fabs(z.y * c) + std::fabs(z.x * s)};
}

CNinePointFrame CGraphicBase::getBoundingFrame() const {
    const CRectD r = getBoundingRect();
    return CNinePointFrame(r.x, r.y, r.width, r.height, 9);
}

CNinePointFrame CGraphicBase::getRotatedFrame() const {
    const CPointD s = getSize();
    CNinePointFrame f = CNinePointFrame::fromCenter(0, 0, s.x, s.y, 9);
    f = CMatrixD::transformFrame(CMatrixD::rotation(getRotation() * kDegToRad), f);
    f.offset(getCenter().x, getCenter().y);
    return f;
}

void CGraphicBase::setBoundingSize(double w, double h) {
    const double a = getRotation() * kDegToRad;
    if (wholeDegrees(getRotation()) % 90 == 0) {
        // At right angles the wanted box is turned back exactly: 100 by 40 at 90 degrees gives a
        // size of 40 by 100. The signs left by the turn are dropped.
        const CPointD v = CMatrixD::transformDirection(CMatrixD::rotation(-a), CPointD(w, h));
        setSize(std::fabs(v.x), std::fabs(v.y));
        return;
    }
    const CPointD b = getBoundingSize();
    // At other angles the current frame is turned and then stretched to the wanted box, and two
    // adjacent edges are measured as the new size. Unequal scales skew the frame, so the resulting
    // box can differ from w by h.
    const CMatrixD m = CMatrixD::product(CMatrixD::rotation(a), CMatrixD::scaling(w / b.x, h / b.y));
    const CPointD s = getSize();
    const CNinePointFrame f = CMatrixD::transformFrame(m, CNinePointFrame::fromCenter(0, 0, s.x, s.y, 9));
    double nw = CPointD::minus(f.getPoint(2), f.getPoint(3)).length();
    double nh = CPointD::minus(f.getPoint(3), f.getPoint(0)).length();
    // NaN (a zero bounding size) also ends at the minimum.
    if (!(nw >= 1)) nw = 1;
    if (!(nh >= 1)) nh = 1;
    setSize(nw, nh);
}

void CGraphicBase::transform(const CMatrixD& matrix) {
    const CRectD r = CMatrixD::transformRect(matrix, getBoundingRect());
    const CPointD c = r.getCenter();
    // The rotation is kept; listeners hear of the centre and the size separately.
    setCenter(c.x, c.y);
    setBoundingSize(r.width, r.height);
}

std::vector<wxString> CGraphicBase::getTags() const {
    std::vector<wxString> out;
    for (const auto& [tag, on] : m_tags)
        if (on) out.push_back(tag);
    return out;
}

wxString CGraphicBase::getTagsText() const {
    wxString text;
    for (const wxString& tag : getTags()) {
        if (!text.empty()) text += ",";
        text += tag;
    }
    return text;
}

void CGraphicBase::removeListener(IGraphicListener* listener) {
    // Drops every entry of this listener, however often it was added.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

bool CGraphicBase::hasListener(IGraphicListener* listener) const {
    return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

void CGraphicBase::notifyListeners() {
    for (size_t i = 0; i < m_listeners.size(); ++i) m_listeners[i]->onGraphicChanged(this);
}

}  // namespace graphics
