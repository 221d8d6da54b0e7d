/*
 * Keeps the element kind table, creates elements by kind name, and implements the state elements
 * share plus the placeholder and the arrow. Creation looks a name up in the table, tries the
 * built-in constructor function, then asks the registered factories in turn. Hit testing has two
 * stages: a geometric test that undoes the rotation, and a pixel test against an alpha mask that
 * is painted once and reused while the element's bounds stay the same. XML reading mirrors
 * writing, and optional attributes are left out when they hold their default. The factory list is
 * process-wide and guarded by a mutex; element state has no lock.
 */
#include "graphics/GraphicElement.h"

#include <mutex>

#include "graphics/EffectDC.h"
#include "graphics/WXError.h"
#include "graphics/WxText.h"
#include "graphics/Xml.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/UUID.h"

namespace graphics {

// The built-in kinds that exist so far; null for the rest (ElementKinds.cpp).
vesk::P<CGraphicElement> createBuiltInElement(int kind);

namespace {

// One row per kind. A null key means the kind has no display text of its own and shows as
// "Unknown"; creatable false makes NewInstance throw for that name.
struct KindInfo {
    const char* xmlName;
    const char* key;
    const char* defaultText;
    bool creatable;
};

// Indexed directly by GraphicElementType, so the rows must stay in enum order: row 8 is "circle"
// because GT_CIRCLE is 8. A row inserted out of place would shift the names of the kinds after it.
const KindInfo kKinds[GT_COUNT] = {
    {"base", nullptr, nullptr, false},
    {"paper", "graphics.GraphicElementType.Paper", "Paper", true},
    {"image", "graphics.GraphicElementType.Image", "Image", true},
    {"text", "graphics.GraphicElementType.Text", "Text", true},
    {"text-circle", "graphics.GraphicElementType.TextCircle", "Circular Text", true},
    {"table", "graphics.GraphicElementType.Table", "Table", true},
    {"line", "graphics.GraphicElementType.Line", "Line", true},
    {"point", "graphics.GraphicElementType.Point", "Point", true},
    {"circle", "graphics.GraphicElementType.Circle", "Circle", true},
    {"rectangle", nullptr, nullptr, true},
    {"shape", "graphics.GraphicElementType.Shape", "Shape", true},
    {"arrow", nullptr, nullptr, true},
    {"dimension", "graphics.GraphicElementType.Dimension", "Dimension", true},
    {"custom", nullptr, nullptr, false},
    {"dummy", nullptr, nullptr, true},
    {"state-button", "graphics.GraphicElementType.StateButton", "Button", true},
    {"animation", nullptr, nullptr, false},
    {"mirror", "graphics.GraphicElementType.Mirror", "Mirror", true},
    {"label", nullptr, nullptr, true},
};

// A function-local static is built at first use, so a factory can be registered from another
// file's static initialiser without depending on initialisation order.
std::mutex& factoryMutex() {
    static std::mutex m;
    return m;
}

std::vector<vesk::P<IGraphicElementFactory>>& factories() {
    static std::vector<vesk::P<IGraphicElementFactory>> list;
    return list;
}

// Kept positive: stores share only objects with an id above 0, so a negative draw would never share.
int64_t drawUniqueId() {
    // Masking off the top bit keeps the draw within the positive int64_t range; a draw whose
    // remaining bits are zero becomes 1, because 0 is not above 0 either.
    const uint64_t n = vesk::getGlobal<vesk::IUniqueNumberGenerator>()->getUniqueNumber() & 0x7FFFFFFFFFFFFFFFull;
    return n == 0 ? 1 : int64_t(n);
}

}  // namespace

wxString GraphicTypeToXml(int kind) {
    if (kind < 0 || kind >= GT_COUNT) throw wxutil::CWXError("GraphicTypeToXml. Unknwown type");
    return kKinds[kind].xmlName;
}

// Compares without regard to case, so "Text-Circle" gives 4. An unknown name throws; isBuiltInType
// is the variant that answers without throwing.
int GraphicTypeFromXml(const wxString& name) {
    for (int k = 0; k < GT_COUNT; ++k)
        if (name.IsSameAs(kKinds[k].xmlName, false)) return k;
    throw wxutil::CWXError("GraphicTypeFromXml. Unknwown type:" + name);
}

bool isBuiltInType(const wxString& name) {
    for (const KindInfo& k : kKinds)
        if (name.IsSameAs(k.xmlName, false)) return true;
    return false;
}

// Unlike GraphicTypeToXml, an out-of-range kind does not throw here, so the result can be used for
// labels without a check first.
wxString graphicTypeToDisplayText(int kind) {
    if (kind < 0 || kind >= GT_COUNT || !kKinds[kind].key) return "Unknown";
    return localizeWx(kKinds[kind].key, kKinds[kind].defaultText);
}

// Names match without regard to case. The table decides first: a kind that is not creatable throws
// at once and never reaches the factories, so a factory cannot supply "base", "custom" or
// "animation".
vesk::P<CGraphicElement> CSheetItemFormat::NewInstance(const wxString& typeName) {
    for (int k = 0; k < GT_COUNT; ++k) {
        if (!typeName.IsSameAs(kKinds[k].xmlName, false)) continue;
        if (!kKinds[k].creatable) throw wxutil::CWXError("CSheetItemFormat.NewInstance unknwown type");
        if (vesk::P<CGraphicElement> element = createBuiltInElement(k)) return element;
        // A creatable kind without a built-in implementation falls through to the factories, which
        // may supply it under the same name.
        break;
    }
    std::vector<vesk::P<IGraphicElementFactory>> list;
    {
        // The list is copied under the lock and used after it is released. A factory's create may
        // then register another factory or create nested elements without locking the same mutex
        // twice.
        std::lock_guard<std::mutex> lock(factoryMutex());
        list = factories();
    }
    // Registration order decides: the first factory that returns an element wins, and later ones
    // are not asked.
    for (const auto& factory : list)
        if (vesk::P<CGraphicElement> element = factory->create(typeName)) return element;
    throw wxutil::CWXError("CSheetItemFormat.NewInstance unknwown type: " + typeName);
}

vesk::P<CGraphicElement> createElementByType(int kind) { return CSheetItemFormat::NewInstance(GraphicTypeToXml(kind)); }

void registerElementFactory(const vesk::P<IGraphicElementFactory>& factory) {
    std::lock_guard<std::mutex> lock(factoryMutex());
    factories().push_back(factory);
}

vesk::P<vesk::IBase> getSharedObject() { return nullptr; }

CGraphicElement::CGraphicElement() : m_uniqueId(drawUniqueId()) {}

wxString CGraphicElement::getDisplayName() const {
    const wxString name = getName();
    return name.empty() ? graphicTypeToDisplayText(getType()) : name;
}

// An explicitly set hint takes precedence. The editing hint appears only while style bit 20 is set
// and the element is empty, so it disappears once there is content.
wxString CGraphicElement::getHint() const {
    if (!m_hint.empty()) return m_hint;
    if (isStyleBit20Set() && isEmpty()) return localizeWx("graphics.CGraphicElement.ClickToEdit", "Double click to edit");
    return wxString();
}

// Instead of rotating the frame, turns the point back by the element's rotation about its centre
// and tests it against the upright rectangle. For an element rotated by 90 degrees, a point
// straight above the centre is tested as one beside it.
bool CGraphicElement::containsPoint(double x, double y) const {
    const CPointD c = getCenter();
    const CRectD r = CRectD::fromCenter(c, getSize());
    CMatrixStack stack;
    stack.push(CMatrixD::translationFromPoint(c));
    stack.push(CMatrixD::rotation(-getRotation() * kDegToRad));
    stack.push(CMatrixD::translationFromPoint(c.negate()));
    return r.contains(CMatrixD::transformPoint(stack.current, {x, y}));
}

// Takes the point in document coordinates and works in device pixels: the rotated frame's bounds
// under the context's matrix give the mask's size and origin. Answers true outside those bounds or
// where the painted alpha is below 10, so faint edge pixels do not count as a hit.
bool CGraphicElement::isTransparentAt(double x, double y, const CPaintContext& context) {
    const CRectD b = CMatrixD::transformFrame(context.matrix, getRotatedFrame()).getBounds();
    const CPointD d = CPointD::minus(CMatrixD::transformPoint(context.matrix, {x, y}), b.getPosition());
    if (!CRectD(0, 0, b.width, b.height).contains(d)) return true;
    const int w = truncToInt(b.width), h = truncToInt(b.height);
    if (w <= 0 || h <= 0) return true;
    // No mask is painted for a box beyond any screen (a damaged file): such an element counts as hit.
    if (int64_t(w) * h > (int64_t(1) << 27)) return false;
    // The mask is repainted only when it is empty or the device bounds moved by more than the
    // tolerance. A change of look that keeps the bounds does not show here until dropPixelMask is
    // called.
    if (m_pixelMask.empty() || !m_maskRect.equalsWithin(b, 0.001)) {
        wxImage clear(w, h);
        clear.InitAlpha();
        // Starts fully transparent, so pixels that paint does not touch keep alpha 0 and read as
        // transparent.
        std::fill_n(clear.GetAlpha(), size_t(w) * size_t(h), 0);
        wxBitmap bitmap(clear, 32);
        {
            // The inner scope ends the drawing context before the bitmap is converted; a bitmap
            // should not be read while a context still draws into it.
            TEffectDC<wxGCDC, wxBitmap&> dc(bitmap);
            CPaintContext inner = context.forDC(&dc, context.userData);
            // Shifts the drawing so that the top left of the bounds lands on pixel 0,0 of the
            // bitmap. Without it an element at x 500 would paint outside its own small mask.
            inner.matrix = CMatrixD::product(context.matrix, CMatrixD::translation(-b.x, -b.y));
            paint(inner);
        }
        const wxImage painted = bitmap.ConvertToImage();
        // Filled with 255 first, so a converted image without an alpha channel makes the whole
        // frame opaque.
        m_pixelMask.assign(size_t(w) * size_t(h), 255);
        if (painted.HasAlpha()) std::copy_n(painted.GetAlpha(), m_pixelMask.size(), m_pixelMask.begin());
        m_maskRect = b;
    }
    // The row length comes from the rectangle the mask was painted for, not from the current
    // bounds, which may differ within the tolerance and truncate to another width.
    const int row = truncToInt(d.y), col = truncToInt(d.x), rowLength = truncToInt(m_maskRect.width);
    const size_t at = size_t(row) * size_t(rowLength) + size_t(col);
    // Bounds may have a fractional last row: a height of 10.6 gives 10 mask rows, and a point at
    // 10.3 falls in row 10, past the end, which counts as transparent.
    return at >= m_pixelMask.size() || m_pixelMask[at] < 10;
}

// Copies through the virtual setters, so a derived class's own rules apply to the new values. The
// unique id, hint, attachment and pixel mask are not taken over: the copy keeps its own identity
// towards the resource stores. Tags and groups are replaced, not merged.
void CGraphicElement::assignFrom(const CGraphicElement& other) {
    setCenter(other.getCenter().x, other.getCenter().y);
    m_modified = other.m_modified;
    setSize(other.getSize().x, other.getSize().y);
    setRotation(other.getRotation());
    setFlags(other.getFlags());
    setName(other.getName());
    setColoured(other.isColoured());
    setFlag(0, other.getFlag(0));
    setFlag(1, other.getFlag(1));
    m_contentId = other.m_contentId;
    m_contentIndex = other.m_contentIndex;
    m_textId = other.m_textId;
    setVisible(other.isVisible());
    clearTags();
    for (const wxString& tag : other.getTags()) addTag(tag);
    setGroups(other.getGroups());
}

// Only some pairs are compared: circle with circle, circle with rectangle or shape, and rectangle
// or shape with its own kind. Other pairs, including rectangle with shape, give false.
bool CGraphicElement::overlaps(const CGraphicElement& other) const {
    const CGraphicElement* a = this;
    const CGraphicElement* b = &other;
    // Ordering by kind number halves the cases: a circle (8) always ends up as a when the other is
    // a rectangle (9) or a shape (10).
    if (a->getType() > b->getType()) std::swap(a, b);
    const int ka = a->getType(), kb = b->getType();
    if (ka == GT_CIRCLE && kb == GT_CIRCLE)
        return CPointD::minus(a->getCenter(), b->getCenter()).length() < a->getSize().x / 2 + b->getSize().x / 2;
    if (ka == GT_CIRCLE && (kb == GT_RECTANGLE || kb == GT_SHAPE)) {
        // Growing the rectangle by the radius turns the test into a point test. A circle 10 wide
        // grows a 20 by 10 box by 5 on each side to 30 by 20, and the circle's centre is looked up
        // in that.
        const double grow = a->getSize().x / 2;
        CRectD r = b->getBoundingRect();
        r = CRectD(r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow);
        return r.contains(a->getCenter());
    }
    if ((ka == GT_RECTANGLE && kb == GT_RECTANGLE) || (ka == GT_SHAPE && kb == GT_SHAPE))
        return a->getBoundingRect().intersects(b->getBoundingRect());
    return false;
}

// Skips entries set to false, which removeGroup and isInGroup leave in the map. The map's order
// makes the numbers ascend.
std::vector<int> CGraphicElement::getGroups() const {
    std::vector<int> out;
    for (const auto& [n, on] : m_groups)
        if (on) out.push_back(n);
    return out;
}

void CGraphicElement::setGroups(const std::vector<int>& groups) {
    m_groups.clear();
    for (int n : groups) m_groups[n] = true;
}

// An entry in the other map is not enough: it must also be true, since removed groups stay there
// as false.
bool CGraphicElement::sharesGroupWith(const CGraphicElement& other) const {
    for (int n : getGroups()) {
        const auto it = other.m_groups.find(n);
        if (it != other.m_groups.end() && it->second) return true;
    }
    return false;
}

// Size and position go into child elements, the rest mostly into attributes. Values at their
// default, such as an unset mirror flag or a content index of 0, are omitted, and the tags and
// groups nodes are made only when the first entry needs them.
void CGraphicElement::writeXml(wxXmlNode* node, IResourceOutputStore*) {
    if (!getName().empty()) xml::writeString(node, "name", getName());
    wxXmlNode* center = xml::appendElement(node, "center");
    xml::writeDouble(center, "x", getCenter().x);
    xml::writeDouble(center, "y", getCenter().y);
    wxXmlNode* size = xml::appendElement(node, "size");
    xml::writeDouble(size, "width", getSize().x);
    xml::writeDouble(size, "height", getSize().y);
    xml::writeBool(node, "coloured", m_coloured);
    if (getFlag(0)) xml::writeBool(node, "mirror-x", true);
    if (getFlag(1)) xml::writeBool(node, "mirror-y", true);
    xml::writeDouble(node, "rotation", getRotation());
    xml::writeBool(node, "visible", isVisible());
    if (m_modified) xml::writeBool(node, "modified", true);
    if (!m_contentId.empty()) xml::writeString(node, "content-id", m_contentId);
    if (m_contentIndex > 0) xml::writeInt(node, "content-index", m_contentIndex);
    if (!m_textId.empty()) xml::writeString(node, "text-id", m_textId);
    wxXmlNode* tags = nullptr;
    for (const wxString& tag : getTags()) {
        if (!tags) tags = xml::appendElement(node, "tags");
        // The tag itself becomes the name of the child node, which is how readXml gets it back.
        xml::appendElement(tags, tag);
    }
    wxXmlNode* groups = nullptr;
    for (int n : getGroups()) {
        if (!groups) groups = xml::appendElement(node, "groups");
        xml::writeInt(xml::appendElement(groups, "group"), "nr", n);
    }
}

// Tags and groups are cleared before reading, so a node without them leaves the element with none.
// For the mirror, visible and modified attributes a missing one leaves the present value alone.
void CGraphicElement::readXml(wxXmlNode* node, IResourceInputStore*) {
    wxString name = getName();
    if (xml::readString(node, "name", &name)) setName(name);
    if (const wxXmlNode* center = xml::findChild(node, "center")) {
        // Starts from the current centre, so the two coordinates are read into a value that is
        // already complete.
        CPointD c = getCenter();
        xml::readDouble(center, "x", &c.x);
        xml::readDouble(center, "y", &c.y);
        storeCenter(c);
    }
    if (const wxXmlNode* size = xml::findChild(node, "size")) {
        CPointD s = getSize();
        xml::readDouble(size, "width", &s.x);
        xml::readDouble(size, "height", &s.y);
        storeSize(s);
    }
    bool flag = false;
    xml::readBool(node, "coloured", &m_coloured);
    if (node->HasAttribute("mirror-x")) {
        xml::readBool(node, "mirror-x", &flag);
        setFlag(0, flag);
    }
    if (node->HasAttribute("mirror-y")) {
        xml::readBool(node, "mirror-y", &flag);
        setFlag(1, flag);
    }
    if (xml::readString(node, "name", &name)) setName(name);
    xml::readString(node, "content-id", &m_contentId);
    xml::readInt(node, "content-index", &m_contentIndex);
    xml::readString(node, "text-id", &m_textId);
    double rotation = getRotation();
    if (xml::readDouble(node, "rotation", &rotation)) storeRotation(rotation);
    if (node->HasAttribute("visible")) {
        xml::readBool(node, "visible", &flag);
        // Flag 2 holds the visibility here; flags 0 and 1 hold the mirroring in x and y.
        setFlag(2, flag);
    }
    if (node->HasAttribute("modified")) xml::readBool(node, "modified", &m_modified);
    clearTags();
    if (const wxXmlNode* tags = xml::findChild(node, "tags"))
        for (const wxXmlNode* tag = tags->GetChildren(); tag; tag = tag->GetNext())
            if (tag->GetType() == wxXML_ELEMENT_NODE) addTag(tag->GetName());
    m_groups.clear();
    if (const wxXmlNode* groups = xml::findChild(node, "groups"))
        for (const wxXmlNode* group = groups->GetChildren(); group; group = group->GetNext()) {
            double nr = 0;
            // The range is checked while the number is still a double, because converting one
            // beyond int's range is undefined. NaN fails the comparison and is skipped too.
            if (group->GetType() == wxXML_ELEMENT_NODE && xml::readDouble(group, "nr", &nr) && nr > 0 &&
                nr <= double(INT32_MAX))
                m_groups[int(nr)] = true;
        }
}

CGraphicDummy::CGraphicDummy() { removeStyleFlags(0x01 | 0x10); }

// Raises each side to the minimum separately: with a minimum of 20 by 10, a request for 5 by 30
// gives 20 by 30.
void CGraphicDummy::setSize(double width, double height) {
    if (m_minimum.x > width) width = m_minimum.x;
    if (m_minimum.y > height) height = m_minimum.y;
    CGraphicElement::setSize(width, height);
}

vesk::P<CGraphicElement> CGraphicDummy::clone() const {
    auto copy = vesk::create<CGraphicDummy>();
    copy->assignFrom(*this);
    return copy;
}

CGraphicArrow::CGraphicArrow() : m_pen(*wxBLACK_PEN), m_brush(*wxBLACK_BRUSH) { removeStyleFlags(0x01 | 0x10); }

// Derives the frame from the two ends but keeps the ends as well, because the rectangle alone
// cannot tell which corner is the start. The final notification comes after both are stored, so
// listeners called by it see the new ends together with the new frame.
void CGraphicArrow::setPoints(const CPointD& start, const CPointD& end) {
    const CRectD r = CRectD::fromCorners(start, end);
    setCenter(r.getCenter().x, r.getCenter().y);
    setSize(r.width, r.height);
    m_start = start;
    m_end = end;
    notifyListeners();
}

// Moves the ends and rebuilds the frame from them, which keeps frame and ends in step.
void CGraphicArrow::transform(const CMatrixD& matrix) {
    setPoints(CMatrixD::transformPoint(matrix, m_start), CMatrixD::transformPoint(matrix, m_end));
}

void CGraphicArrow::paint(const CPaintContext& context) {
    if (!context.dc) return;
    const CPointD s = CMatrixD::transformPoint(context.matrix, m_start).floor();
    const CPointD e = CMatrixD::transformPoint(context.matrix, m_end).floor();
    wxDC& dc = *context.dc;
    dc.SetPen(m_pen);
    dc.SetBrush(m_brush);
    dc.DrawLine(int(s.x), int(s.y), int(e.x), int(e.y));
    // Points from the tip back towards the start, so the head's base lies behind the end point.
    // The ends are already in device pixels, so the head stays 8 long and 10 wide at every zoom:
    // an arrow from 0,0 to 100,0 gets corners 100,0, 92,5 and 92,-5.
    const CPointD dir = CPointD::minus(s, e).normalized();
    const CPointD perp = dir.perpendicular();
    const CPointD head = CPointD::plus(e, dir.multiply(8));
    const wxPoint points[3] = {e.toWxPoint(), CPointD::minus(head, perp.multiply(5)).toWxPoint(),
                               CPointD::plus(head, perp.multiply(5)).toWxPoint()};
    dc.DrawPolygon(3, points, 0, 0, wxWINDING_RULE);
}

vesk::P<CGraphicElement> CGraphicArrow::clone() const {
    auto copy = vesk::create<CGraphicArrow>();
    copy->assignFrom(*this);
    return copy;
}

}  // namespace graphics
