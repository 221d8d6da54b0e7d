// Free-form outlines (star, trapeze, triangle, parallelogram, arrow) and the "shape" element: a
// rectangle, rounded rectangle, ellipse or free form, outlined and filled or graded.
#pragma once

#include <wx/brush.h>
#include <wx/pen.h>

#include <vector>

#include "graphics/GraphicContainer.h"
#include "vesk/GlobalObjFactory.h"

namespace graphics {

// An outline with two names: getName is the fixed key stored in XML and matched by the manager,
// such as "freeform.star", while getDisplayName is the localized text for the user. Changing a key
// stops saved shapes from finding their outline.
class CFreeForm : public vesk::CObject {
public:
    // Centres the outline on the origin.
    CFreeForm(const wxString& name, const vesk::P<CGraphicDocument>& points);

    virtual wxString getDisplayName() const = 0;
    // Gives the live document, not a copy, so moving its points alters each shape that holds this
    // form.
    virtual vesk::P<CGraphicDocument> getDocument() const { return m_points; }
    // The kind's built-in outline, not the current points.
    virtual vesk::P<CFreeForm> clone() const = 0;

    wxString getName() const { return m_name; }
    void readXml(wxXmlNode* node, IResourceInputStore* store);
    void writeXml(wxXmlNode* node, IResourceOutputStore* store);

private:
    wxString m_name;
    // Never null after construction.
    vesk::P<CGraphicDocument> m_points;
};

class CFreeFormStar : public CFreeForm {
public:
    CFreeFormStar();
    static vesk::P<CFreeForm> create();
    wxString getDisplayName() const override;
    vesk::P<CFreeForm> clone() const override { return create(); }
};

class CFreeFormTrapeze : public CFreeForm {
public:
    CFreeFormTrapeze();
    static vesk::P<CFreeForm> create();
    wxString getDisplayName() const override;
    vesk::P<CFreeForm> clone() const override { return create(); }
};

class CFreeFormTriangle : public CFreeForm {
public:
    CFreeFormTriangle();
    static vesk::P<CFreeForm> create();
    wxString getDisplayName() const override;
    vesk::P<CFreeForm> clone() const override { return create(); }
};

class CFreeFormParallelogram : public CFreeForm {
public:
    CFreeFormParallelogram();
    static vesk::P<CFreeForm> create();
    wxString getDisplayName() const override;
    vesk::P<CFreeForm> clone() const override { return create(); }
};

class CFreeFormArrow : public CFreeForm {
public:
    CFreeFormArrow();
    static vesk::P<CFreeForm> create();
    wxString getDisplayName() const override;
    vesk::P<CFreeForm> clone() const override { return create(); }
};

// Holds one prototype per outline. findByName returns the prototype itself, so changes to its
// points show up in later findByName results; createByName is unaffected, since clone builds the
// outline afresh.
class CFreeFormManager : public vesk::CObject {
public:
    CFreeFormManager();
    // Exact name, case counts; empty when none.
    vesk::P<CFreeForm> findByName(const wxString& name) const;
    // Always a new object.
    vesk::P<CFreeForm> createByName(const wxString& name) const;

private:
    std::vector<vesk::P<CFreeForm>> m_prototypes;
};

void createFreeFormManager(vesk::P<CFreeFormManager>& out);

// This and shapeTypeToDisplayText throw CWXError for a type outside 0 to 3; ShapeTypeFromXml
// throws it for an unknown word.
wxString ShapeTypeToXml(int type);
int ShapeTypeFromXml(const wxString& text);
wxString shapeTypeToDisplayText(int type);

// The shape's kind selects which of the other settings count: the corner radius matters only to
// rounded rectangles and the free form only to FREE_FORM. Unused settings are still kept, copied
// and saved, so switching the kind back restores the earlier look.
class CGraphicShape : public CGraphicElement {
public:
    // The values are positions in the name table of Shape.cpp, so the two must be renumbered
    // together.
    enum { RECTANGLE = 0, ROUNDED_RECTANGLE = 1, ELLIPSE = 2, FREE_FORM = 3 };

    CGraphicShape();
    CGraphicShape(const CRectD& rect, const wxPen& pen, const wxBrush& brush);

    wxPen getPen() const { return m_pen; }
    void setPen(const wxPen& pen) { m_pen = pen; }
    wxBrush getBrush() const { return m_brush; }
    void setBrush(const wxBrush& brush) { m_brush = brush; }
    CColourFill getColourFill() const { return m_gradient; }
    void setColourFill(const CColourFill& fill) { m_gradient = fill; }
    int getShapeType() const { return m_shapeType; }
    // Not checked here: with a value outside the enum, paint draws no outline and writeXml throws.
    void setShapeType(int type) { m_shapeType = type; }
    double getPenWidthMm() const { return m_penWidthMm; }
    void setPenWidthMm(double mm) { m_penWidthMm = mm; }
    double getCornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r) { m_cornerRadius = r; }
    vesk::P<CFreeForm> getFreeForm() const { return m_freeForm; }
    // Keeps the given form itself. Pass one from createByName to give the shape its own outline;
    // one from findByName is the manager's prototype.
    void setFreeForm(CFreeForm* form) { m_freeForm = vesk::P<CFreeForm>::share(form); }
    // Document coordinates, unrotated; empty without a usable free form.
    std::vector<CPointD> getFreeFormPoints() const;

    wxString getDisplayName() const override;
    void paint(const CPaintContext& context) override;
    vesk::P<CGraphicElement> clone() const override;
    void assignFrom(const CGraphicElement& other) override;
    int getType() const override { return GT_SHAPE; }
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

private:
    wxPen m_pen;
    wxBrush m_brush;
    // Replaces m_brush in painting while its enabled flag is set; the brush is kept for when it is
    // cleared.
    CColourFill m_gradient;
    int m_shapeType = RECTANGLE;
    // Handed to scaledPen together with m_pen at each paint.
    double m_penWidthMm = 0.0;
    // In document units: painting scales it by the matrix and limits it to half the shorter side,
    // but the stored value stays as set.
    double m_cornerRadius = 5.0;
    // May be null, even when the type is FREE_FORM; the shape then paints nothing.
    vesk::P<CFreeForm> m_freeForm;
};

// The skin manager's shape icon: a shape of the kind over (0, 0, width, height), rendered with alpha.
// A new bitmap the caller owns.
wxBitmap* renderShapeIcon(int width, int height, int shapeType, const wxColour& line, const wxColour& fill);

}  // namespace graphics

VESK_DECLARE_GLOBAL(graphics::CFreeFormManager)
