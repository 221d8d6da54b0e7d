// The small element kinds: point, line, circle, rectangle, dimension, paper, label, state button,
// mirror and text on a circle; and the layer lists of menu pages.
#pragma once

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/pen.h>

#include <vector>

#include "graphics/GraphicContainer.h"
#include "graphics/TextElement.h"

namespace graphics {

// A position without extent: the constructors leave the size at zero and only the centre carries
// information.
class CGraphicPoint : public CGraphicElement {
public:
    CGraphicPoint();
    explicit CGraphicPoint(const CPointD& centre);
    static vesk::P<CGraphicPoint> create(const CPointD& centre);
    vesk::P<CGraphicElement> clone() const override;
    int getType() const override { return GT_POINT; }
};

// A straight stroke between two points. The base class box is derived from them, so move or
// reshape a line with setPoints or transform.
class CGraphicLine : public CGraphicElement {
public:
    CGraphicLine();
    void setPoints(const CPointD& start, const CPointD& end);
    CPointD getStart() const { return m_start; }
    CPointD getEnd() const { return m_end; }
    wxPen getPen() const { return m_pen; }
    // Unlike setPoints, this does not notify listeners; the new pen shows at the next painting.
    void setPen(const wxPen& pen) { m_pen = pen; }
    double getPenWidthMm() const { return m_penWidthMm; }
    void setPenWidthMm(double mm) { m_penWidthMm = mm; }

    void transform(const CMatrixD& matrix) override;
    void paint(const CPaintContext& context) override;
    vesk::P<CGraphicElement> clone() const override;
    void assignFrom(const CGraphicElement& other) override;
    int getType() const override { return GT_LINE; }
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

private:
    // Painting uses these two points, in element units, not the box. setPoints changes them
    // together with centre and size.
    CPointD m_start;
    CPointD m_end;
    wxPen m_pen;
    // Passed to scaledPen together with m_pen at each painting, so m_pen itself is never altered
    // by zoom or DC.
    double m_penWidthMm = 0.0;
};

// A filled circle around the element's centre. Its diameter is the element's width; the height
// plays no part in drawing or hit testing.
class CGraphicCircle : public CGraphicElement {
public:
    CGraphicCircle();
    wxPen getPen() const { return m_pen; }
    void setPen(const wxPen& pen) { m_pen = pen; }
    wxBrush getBrush() const { return m_brush; }
    void setBrush(const wxBrush& brush) { m_brush = brush; }
    double getPenWidthMm() const { return m_penWidthMm; }
    void setPenWidthMm(double mm) { m_penWidthMm = mm; }

    void paint(const CPaintContext& context) override;
    bool containsPoint(double x, double y) const override;
    vesk::P<CGraphicElement> clone() const override;
    void assignFrom(const CGraphicElement& other) override;
    int getType() const override { return GT_CIRCLE; }

private:
    wxPen m_pen;
    wxBrush m_brush;
    double m_penWidthMm = 0.0;
};

// A filled box without rotation. It has no geometry of its own: position and size live in the base
// class, and only pen and brush are added here.
class CGraphicRectangle : public CGraphicElement {
public:
    CGraphicRectangle();
    CGraphicRectangle(const CRectD& rect, const wxPen& pen, const wxBrush& brush);
    wxPen getPen() const { return m_pen; }
    void setPen(const wxPen& pen) { m_pen = pen; }
    wxBrush getBrush() const { return m_brush; }
    void setBrush(const wxBrush& brush) { m_brush = brush; }

    void paint(const CPaintContext& context) override;
    vesk::P<CGraphicElement> clone() const override;
    void assignFrom(const CGraphicElement& other) override;
    int getType() const override { return GT_RECTANGLE; }
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

private:
    wxPen m_pen;
    wxBrush m_brush;
};

// A measuring line with a short tick at each end. As with the line, the points lead and the box
// follows, but the box is one unit larger each way.
class CGraphicDimension : public CGraphicElement {
public:
    CGraphicDimension();
    void setPoints(const CPointD& start, const CPointD& end);
    CPointD getStart() const { return m_start; }
    CPointD getEnd() const { return m_end; }
    void setPen(const wxPen& pen) { m_pen = pen; }

    void transform(const CMatrixD& matrix) override;
    void paint(const CPaintContext& context) override;
    vesk::P<CGraphicElement> clone() const override;
    void assignFrom(const CGraphicElement& other) override;
    int getType() const override { return GT_DIMENSION; }

private:
    wxPen m_pen;
    // Set through setPoints, which also updates centre and size; assignFrom copies them directly
    // after the base part.
    CPointD m_start;
    CPointD m_end;
};

// The sheet behind a page, drawn in fixed greys with a shadow. It has no members of its own, so
// the base class assignFrom is enough for clone().
class CGraphicPaper : public CGraphicElement {
public:
    CGraphicPaper();
    void paint(const CPaintContext& context) override;
    vesk::P<CGraphicElement> clone() const override;
    int getType() const override { return GT_PAPER; }
};

// Plain text in one font and colour, centred in its box and made smaller when it does not fit.
class CGraphicLabel : public CGraphicElement {
public:
    CGraphicLabel();
    wxString getText() const { return m_text; }
    void setText(const wxString& text) { m_text = text; }
    wxFont getFont() const { return m_font; }
    void setFont(const wxFont& font) { m_font = font; }
    wxColour getColour() const { return m_colour; }
    void setColour(const wxColour& colour) { m_colour = colour; }

    // Shrinks a copy of the font to fit: showing a document does not change what it saves.
    void paint(const CPaintContext& context) override;
    // paint uses the same condition, so an empty label draws nothing, not even a frame.
    bool isEmpty() const override { return m_text.empty(); }
    void clear() override { m_text.clear(); }
    wxString getHint() const override { return wxString(); }
    vesk::P<CGraphicElement> clone() const override;
    void assignFrom(const CGraphicElement& other) override;
    int getType() const override { return GT_LABEL; }
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

private:
    wxString m_text;
    // The size wanted, which painting treats as an upper limit. It may be invalid; painting then
    // falls back to the normal font.
    wxFont m_font;
    wxColour m_colour;
};

// A rounded button whose colours follow two flag bits of the base class: 0x4 gives red, 0x100
// green, both together blue and neither grey. Only label and hint are its own data.
class CGraphicStateButton : public CGraphicElement {
public:
    CGraphicStateButton();
    wxString getLabel() const { return m_label; }
    void setLabel(const wxString& label) { m_label = label; }
    wxString getHint() const override { return m_buttonHint; }
    void setButtonHint(const wxString& hint) { m_buttonHint = hint; }

    // Does nothing, so a call that rotates a whole selection leaves the button upright.
    void setRotation(double) override {}
    void paint(const CPaintContext& context) override;
    int getCursor() const override { return 6; }
    vesk::P<CGraphicElement> clone() const override;
    void assignFrom(const CGraphicElement& other) override;
    int getType() const override { return GT_STATE_BUTTON; }
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

private:
    wxString m_label = "StateButton";
    // Returned by getHint and saved as "hint"; it is not part of the drawing.
    wxString m_buttonHint;
};

// Shows a document upside down above itself, fading out. A mirror that reaches itself (through its
// document or another mirror) is painted, cloned and written once; the deeper levels are skipped.
class CGraphicMirror : public CGraphicElement {
public:
    CGraphicMirror();
    vesk::P<CGraphicDocument> getDocument() const { return m_document; }
    // Keeps a shared reference, not a copy, so later changes to the document appear in the mirror.
    // Null is allowed and makes the mirror empty.
    void setDocument(const vesk::P<CGraphicDocument>& document) { m_document = document; }

    // Depends only on the pointer: a mirror with a document that has no elements does not count as
    // empty.
    bool isEmpty() const override { return !m_document; }
    void paint(const CPaintContext& context) override;
    vesk::P<CGraphicElement> clone() const override;
    void assignFrom(const CGraphicElement& other) override;
    int getType() const override { return GT_MIRROR; }
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

private:
    // May lead back to this mirror, directly or through others. Code that walks into it
    // recursively needs a MirrorGuard, as paint, clone and writeXml have.
    vesk::P<CGraphicDocument> m_document;
};

// Rich text set along a circle. Editing and text storage come from CGraphicText; this class adds
// the circle type and its own painting.
class CGraphicTextCircle : public CGraphicText {
public:
    CGraphicTextCircle();
    int getCircleType() const { return m_circleType; }
    void setCircleType(int type) { m_circleType = type; }

    // The bounding size is the element's own size and is not measured from the text, so longer
    // text does not enlarge the circle.
    CPointD getBoundingSize() const override { return getSize(); }
    void setBoundingSize(double width, double height) override { setSize(width, height); }
    void paint(const CPaintContext& context) override;
    vesk::P<CGraphicElement> clone() const override;
    void assignFrom(const CGraphicElement& other) override;
    int getType() const override { return GT_TEXT_CIRCLE; }
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

private:
    // Passed to beginTextCircle on painting and saved as text through CircleTypeToXml, so the
    // number itself does not appear in files.
    int m_circleType = 0;
};

// A run of elements of one kind, in the order they were added. The elements are shared with
// whoever else holds them. The kind can be changed at any time, but CGraphicLayers relies on it
// when choosing a layer.
class CGraphicLayer : public vesk::CObject {
public:
    bool isEmpty() const { return m_elements.empty(); }
    int getKind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    void addElement(const vesk::P<CGraphicElement>& element) { m_elements.push_back(element); }
    const std::vector<vesk::P<CGraphicElement>>& getElements() const { return m_elements; }

private:
    std::vector<vesk::P<CGraphicElement>> m_elements;
    int m_kind = 0;
};

// An ordered list of layers that only grows. Callers normally ask layerFor for a layer and add
// their element to it at once; addLayer starts a new one regardless.
class CGraphicLayers : public vesk::CObject {
public:
    vesk::P<CGraphicLayer> addLayer(int kind);
    // Null as long as no layer has been added, which callers have to check.
    vesk::P<CGraphicLayer> getLastLayer() const { return m_layers.empty() ? nullptr : m_layers.back(); }
    // Ordinary elements share the last ordinary layer; every kind-1 element gets a layer of its own.
    vesk::P<CGraphicLayer> layerFor(int kind);
    int getCount() const { return int(m_layers.size()); }
    // The index is not checked: i must lie between 0 and getCount() - 1.
    vesk::P<CGraphicLayer> getLayer(int i) const { return m_layers[size_t(i)]; }

private:
    std::vector<vesk::P<CGraphicLayer>> m_layers;
};

}  // namespace graphics
