/*
 * Builds the free-form outlines, looks them up by name, and paints, copies, saves and loads the
 * shape element that may use one. An outline is a document of points centred on the origin;
 * painting stretches it to the shape's rectangle, so its proportions count but its units do not.
 * The manager keeps one prototype of each outline, and a shape being read asks it for a new form
 * by name before the stored points are read into that form. Shape kinds are plain integers that
 * index one table of XML and display names.
 */
#include "graphics/Shape.h"

#include <wx/graphics.h>

#include "graphics/EffectDC.h"
#include "graphics/Helpers.h"
#include "graphics/SimpleElements.h"
#include "graphics/WXError.h"
#include "graphics/WxText.h"
#include "graphics/Xml.h"

namespace graphics {

namespace {

vesk::P<CGraphicDocument> pointDocument(std::initializer_list<CPointD> points) {
    auto doc = vesk::create<CGraphicDocument>();
    for (const CPointD& p : points) doc->addElement(CGraphicPoint::create(p));
    return doc;
}

struct ShapeKind {
    const char* xml;
    const char* key;
    const char* english;
};

// Indexed by the shape type, so the entries must stay in the order of the enum in CGraphicShape:
// type 2 gives "ellipse". The first string is the word kept in XML; if one is changed,
// ShapeTypeFromXml throws on documents that hold the old word.
const ShapeKind kShapeKinds[4] = {
    {"rectangle", "CGraphicShape.ShapeType.Rectangle", "Rectangle"},
    {"rounded-rectangle", "CGraphicShape.ShapeType.RoundedRectangle", "Rounded Rectangle"},
    {"ellipse", "CGraphicShape.ShapeType.Ellipse", "Ellipse"},
    {"free-form", "CGraphicShape.ShapeType.FreeForm", "Free form"},
};

}  // namespace

// ---- free forms

CFreeForm::CFreeForm(const wxString& name, const vesk::P<CGraphicDocument>& points) : m_name(name), m_points(points) {
    // A null document becomes an empty one, so the other methods use m_points without a check.
    if (!m_points) m_points = vesk::create<CGraphicDocument>();
    // The document passed in is moved in place, not copied. The star spans 0 to 309 across and 0
    // to 312 down, so its centre is (154.5, 156) and its first point (0, 117) ends up at (-154.5,
    // -39).
    const CPointD c = m_points->getBoundingBox().getCenter();
    m_points->transform(CMatrixD::translationFromPoint(c.negate()));
}

void CFreeForm::readXml(wxXmlNode* node, IResourceInputStore* store) {
    xml::readString(node, "name", &m_name);
    // Without this child the built-in outline stays. No centring follows, so the stored points are
    // taken as already centred, which is how writeXml finds them after construction.
    if (wxXmlNode* doc = xml::findChild(node, "graphic-document")) m_points->readXml(doc, store);
}

void CFreeForm::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    xml::writeString(node, "name", m_name);
    m_points->writeXml(xml::appendElement(node, "graphic-document"), store);
}

// In this outline and the four below, the last point repeats the first: paint only joins the
// points with lines and never closes the path, so without the repeat the last side would have no
// pen line.
CFreeFormStar::CFreeFormStar()
    : CFreeForm("freeform.star", pointDocument({{0, 117}, {117, 117}, {154, 0}, {191, 117}, {309, 117}, {213, 192},
                                                {250, 312}, {154, 239}, {59, 312}, {94, 192}, {0, 117}})) {}
vesk::P<CFreeForm> CFreeFormStar::create() { return vesk::create<CFreeFormStar>(); }
wxString CFreeFormStar::getDisplayName() const { return localizeWx("CFreeFormStar.Star", "Star"); }

CFreeFormTrapeze::CFreeFormTrapeze()
    : CFreeForm("freeform.trapeze", pointDocument({{-0.6, -1}, {0.6, -1}, {1, 1}, {-1, 1}, {-0.6, -1}})) {}
vesk::P<CFreeForm> CFreeFormTrapeze::create() { return vesk::create<CFreeFormTrapeze>(); }
wxString CFreeFormTrapeze::getDisplayName() const { return localizeWx("CFreeFormTrapeze.Trapeze", "Trapeze"); }

CFreeFormTriangle::CFreeFormTriangle()
    : CFreeForm("freeform.triangle", pointDocument({{0, -1}, {1, 1}, {-1, 1}, {0, -1}})) {}
vesk::P<CFreeForm> CFreeFormTriangle::create() { return vesk::create<CFreeFormTriangle>(); }
wxString CFreeFormTriangle::getDisplayName() const { return localizeWx("CFreeFormTriangle.Triangle", "Triangle"); }

CFreeFormParallelogram::CFreeFormParallelogram()
    : CFreeForm("freeform.parallelogram", pointDocument({{0, 0}, {0.8, 0}, {1, 1}, {0.2, 1}, {0, 0}})) {}
vesk::P<CFreeForm> CFreeFormParallelogram::create() { return vesk::create<CFreeFormParallelogram>(); }
wxString CFreeFormParallelogram::getDisplayName() const {
    return localizeWx("CFreeFormParallelogram.Parallelogram", "Parallelogram");
}

CFreeFormArrow::CFreeFormArrow()
    : CFreeForm("freeform.arrow",
                pointDocument({{0, 1}, {3, 1}, {3, 0}, {5, 1.5}, {3, 3}, {3, 2}, {0, 2}, {0, 1}})) {}
vesk::P<CFreeForm> CFreeFormArrow::create() { return vesk::create<CFreeFormArrow>(); }
wxString CFreeFormArrow::getDisplayName() const { return localizeWx("CFreeFormArrow.Arrow", "Arrow"); }

CFreeFormManager::CFreeFormManager() {
    // A new outline must be added here too, or createByName returns null for it and a shape that
    // names it loads without a free form.
    m_prototypes = {CFreeFormStar::create(), CFreeFormTrapeze::create(), CFreeFormTriangle::create(),
                    CFreeFormParallelogram::create(), CFreeFormArrow::create()};
}

vesk::P<CFreeForm> CFreeFormManager::findByName(const wxString& name) const {
    for (const auto& p : m_prototypes)
        if (p->getName() == name) return p;
    return nullptr;
}

vesk::P<CFreeForm> CFreeFormManager::createByName(const wxString& name) const {
    const vesk::P<CFreeForm> prototype = findByName(name);
    // An unknown name gives null, which callers must check.
    return prototype ? prototype->clone() : nullptr;
}

void createFreeFormManager(vesk::P<CFreeFormManager>& out) { out = vesk::create<CFreeFormManager>(); }

// ---- shape kinds

wxString ShapeTypeToXml(int type) {
    if (type < 0 || type > 3) throw wxutil::CWXError("ShapeTypeToXml. Unknwown type");
    return kShapeKinds[type].xml;
}

int ShapeTypeFromXml(const wxString& text) {
    // Case is ignored, so "Ellipse" and "ellipse" both give 2. Unknown text throws instead of
    // falling back to a rectangle.
    for (int t = 0; t < 4; ++t)
        if (text.IsSameAs(kShapeKinds[t].xml, false)) return t;
    throw wxutil::CWXError("ShapeTypeFromXml. Unknwown type:" + text);
}

wxString shapeTypeToDisplayText(int type) {
    if (type < 0 || type > 3) throw wxutil::CWXError("ShapeTypeToXml. Unknwown type");
    return localizeWx(kShapeKinds[type].key, kShapeKinds[type].english);
}

// ---- the shape element

CGraphicShape::CGraphicShape() : m_pen(*wxBLACK_PEN), m_brush(*wxBLACK_BRUSH) { addStyleFlags(0x30); }

CGraphicShape::CGraphicShape(const CRectD& rect, const wxPen& pen, const wxBrush& brush) : CGraphicShape() {
    setSize(rect.width, rect.height);
    const CPointD c = rect.getCenter();
    setCenter(c.x, c.y);
    m_pen = pen;
    m_brush = brush;
}

std::vector<CPointD> CGraphicShape::getFreeFormPoints() const {
    std::vector<CPointD> points;
    if (m_shapeType != FREE_FORM || !m_freeForm) return points;
    const vesk::P<CGraphicDocument> doc = m_freeForm->getDocument();
    const CRectD box = doc->getBoundingBox();
    // A flat outline has no scale: no outline at all.
    if (std::fabs(box.width) < 1e-12 || std::fabs(box.height) < 1e-12) return points;
    const CPointD size = getSize(), c = getCenter();
    for (int i = 0; i < doc->getCount(); ++i) {
        const auto e = doc->getElement(i);
        if (e->getType() != GT_POINT) continue;
        const CPointD p = e->getCenter();
        // Needs an outline centred on the origin, since the box's own position is not subtracted.
        // For the trapeze, whose box is 2 by 2, in a shape of 100 by 40 centred at (200, 100), the
        // point (-0.6, -1) becomes (170, 80).
        points.emplace_back(p.x * size.x / box.width + c.x, p.y * size.y / box.height + c.y);
    }
    return points;
}

wxString CGraphicShape::getDisplayName() const {
    if (!getName().empty()) return getName();
    // A free-form shape with no outline set falls through to the name of its kind.
    if (m_shapeType == FREE_FORM && m_freeForm) return m_freeForm->getDisplayName();
    return shapeTypeToDisplayText(m_shapeType);
}

void CGraphicShape::paint(const CPaintContext& context) {
    if (!context.dc) return;
    // Both values are in the coordinates left by context.matrix: R is the upright rectangle that
    // gets drawn, and the pivot is the point about which the turn and the mirroring below take
    // place.
    const CPointD pivot = CMatrixD::transformFrame(context.matrix, getRotatedFrame()).getBounds().getCenter();
    const CRectD R = CMatrixD::transformRect(context.matrix, CRectD::fromCenter(getCenter(), getSize()));
    CEffectScope scope(context.dc);
    CEffectDC* dc = scope.get();
    if (!dc || !dc->GetGraphicsContext()) return;
    dc->setFontCaching(true);
    const vesk::P<TEffectGraphicsContext> gc = createEffectGraphicsContext(*dc);
    wxGraphicsContext* native = gc->getContext();
    const wxGraphicsMatrix saved = native->GetTransform();
    // The calls act on a point in reverse order: it is moved to the pivot, mirrored, turned, then
    // moved back, so mirroring follows the shape's own axes. With pivot (100, 50), no rotation and
    // only flag 1 set, (120, 50) lands on (80, 50). Flag 0 mirrors top to bottom.
    native->Translate(pivot.x, pivot.y);
    if (std::fabs(getRotation()) > 0.001) native->Rotate(getRotation() * kDegToRad);
    native->Scale(getFlag(1) ? -1 : 1, getFlag(0) ? -1 : 1);
    native->Translate(-pivot.x, -pivot.y);
    gc->SetPen(scaledPen(*dc, m_pen, m_penWidthMm));
    // An enabled gradient takes the place of the brush. Both ends have the same y, so the colour
    // changes only from the left edge of R to its right edge.
    if (m_gradient.enabled)
        gc->SetBrush(gc->CreateLinearGradientBrush(R.x, R.y, R.x + R.width, R.y, m_gradient.colour1,
                                                   m_gradient.colour2));
    else
        gc->SetBrush(m_brush);
    switch (m_shapeType) {
    case RECTANGLE:
        gc->DrawRectangle(R.x, R.y, R.width, R.height);
        break;
    case ROUNDED_RECTANGLE: {
        // The radius is scaled by the mean of the matrix's two diagonal entries, then limited to
        // half the shorter side. A radius of 5 at scale 2 gives 10, but in an R of 30 by 12 it
        // drops to 6.
        double r = m_cornerRadius * (context.matrix.m[0][0] + context.matrix.m[1][1]) / 2;
        if (r > R.width / 2 || r > R.height / 2) r = std::min(R.width / 2, R.height / 2);
        gc->DrawRoundedRectangle(R.x, R.y, R.width, R.height, r);
        break;
    }
    case ELLIPSE:
        gc->DrawEllipse(R.x, R.y, R.width, R.height);
        break;
    case FREE_FORM: {
        if (!m_freeForm) break;
        const vesk::P<CGraphicDocument> doc = m_freeForm->getDocument();
        const CRectD b = doc->getBoundingBox();
        // Guards the divisions below: an outline with no width or height cannot be stretched, so
        // nothing is drawn.
        if (std::fabs(b.width) < 1e-12 || std::fabs(b.height) < 1e-12) break;
        wxGraphicsPath path = gc->CreatePath();
        bool first = true;
        for (int i = 0; i < doc->getCount(); ++i) {
            const auto e = doc->getElement(i);
            if (e->getType() != GT_POINT) continue;
            const CPointD p = e->getCenter();
            // Measured from the corner of the outline's box, so this works wherever the outline
            // lies. With box (-1, -1, 2, 2) and R (10, 10, 100, 50), the point (1, 1) goes to
            // (110, 60).
            const double x = R.x + (p.x - b.x) * R.width / b.width, y = R.y + (p.y - b.y) * R.height / b.height;
            if (first) path.MoveToPoint(x, y);
            else path.AddLineToPoint(x, y);
            first = false;
        }
        // "first" is still true when the document held no points, and then there is no path to
        // draw. Under the odd-even rule, an area that a crossing outline encloses twice stays
        // unfilled.
        if (!first) gc->DrawPath(path, wxODDEVEN_RULE);
        break;
    }
    default:
        break;
    }
    // Flushed while the shape's transform is still in force; the saved one is then put back so
    // that later drawing is neither turned nor mirrored.
    gc->Flush();
    native->SetTransform(saved);
}

vesk::P<CGraphicElement> CGraphicShape::clone() const {
    auto copy = vesk::create<CGraphicShape>();
    copy->assignFrom(*this);
    return copy;
}

void CGraphicShape::assignFrom(const CGraphicElement& other) {
    CGraphicElement::assignFrom(other);
    const auto* shape = dynamic_cast<const CGraphicShape*>(&other);
    if (!shape) return;
    m_pen = shape->m_pen;
    m_penWidthMm = shape->m_penWidthMm;
    m_brush = shape->m_brush;
    m_gradient = shape->m_gradient;
    m_shapeType = shape->m_shapeType;
    m_cornerRadius = shape->m_cornerRadius;
    // The form is shared, not cloned: changing its points through one shape changes the other as
    // well. Reading XML avoids this by installing a new form first.
    m_freeForm = shape->m_freeForm;
}

void CGraphicShape::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CGraphicElement::writeXml(node, store);
    xml::writeColourFill(node, "gradient", m_gradient);
    // Throws when the type is outside 0 to 3, as the setter does not check it.
    xml::writeString(node, "shape", ShapeTypeToXml(m_shapeType));
    xml::writeBrush(node, "brush", m_brush);
    xml::writePen(node, "pen", m_pen);
    xml::writeDouble(node, "corner-radius", m_cornerRadius);
    xml::writeDouble(node, "pen-width-mm", m_penWidthMm);
    // Written whenever a form is set, whatever the shape type, so a shape switched to a rectangle
    // keeps its outline through saving.
    if (m_freeForm) m_freeForm->writeXml(xml::appendElement(node, "free-form"), store);
}

void CGraphicShape::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CGraphicElement::readXml(node, store);
    xml::readColourFill(node, "gradient", &m_gradient);
    wxString text;
    // A missing or empty value keeps the current type; an unknown word throws and ends the reading
    // here.
    if (xml::readString(node, "shape", &text) && !text.empty()) m_shapeType = ShapeTypeFromXml(text);
    xml::readBrush(node, "brush", &m_brush);
    xml::readPen(node, "pen", &m_pen);
    xml::readDouble(node, "corner-radius", &m_cornerRadius);
    xml::readDouble(node, "pen-width-mm", &m_penWidthMm);
    if (wxXmlNode* form = xml::findChild(node, "free-form")) {
        wxString name;
        if (xml::readString(form, "name", &name) && !name.empty()) {
            // The form must be replaced before its points are read, because the old one may be
            // shared with a clone of this shape. An unknown name leaves the shape with no form.
            m_freeForm = vesk::getGlobal<CFreeFormManager>()->createByName(name);
            if (m_freeForm) m_freeForm->readXml(form, store);
        }
    }
}

// No free form is set on the shape, so for FREE_FORM its paint draws nothing.
wxBitmap* renderShapeIcon(int width, int height, int shapeType, const wxColour& line, const wxColour& fill) {
    auto doc = vesk::create<CGraphicDocument>();
    auto shape = vesk::create<CGraphicShape>(CRectD(0, 0, width, height), wxPen(line, 1, wxPENSTYLE_SOLID),
                                             wxBrush(fill, wxBRUSHSTYLE_SOLID));
    shape->setShapeType(shapeType);
    doc->addElement(shape);
    return CGraphicContainer::renderDocument(width, height, doc, nullptr, false, CPointD(), 2);
}

}  // namespace graphics

// Ties the manager to the function that makes it; readXml above gets it through getGlobal.
VESK_DEFINE_GLOBAL(graphics::CFreeFormManager, graphics::createFreeFormManager)
