// The common base of document elements, the kind table, creation by kind name, and the two small kinds
// without a class of their own elsewhere: the placeholder and the arrow.
#pragma once

#include <wx/brush.h>
#include <wx/pen.h>

#include <map>
#include <vector>

#include "graphics/GraphicBase.h"
#include "graphics/Resources.h"

namespace graphics {

// The values index the kind table, so a new kind goes before GT_COUNT together with a row at the
// same place. CGraphicElement::overlaps also relies on circle, rectangle and shape being in
// ascending order.
enum GraphicElementType {
    GT_BASE = 0,
    GT_PAPER = 1,
    GT_IMAGE = 2,
    GT_TEXT = 3,
    GT_TEXT_CIRCLE = 4,
    GT_TABLE = 5,
    GT_LINE = 6,
    GT_POINT = 7,
    GT_CIRCLE = 8,
    GT_RECTANGLE = 9,
    GT_SHAPE = 10,
    GT_ARROW = 11,
    GT_DIMENSION = 12,
    GT_CUSTOM = 13,
    GT_DUMMY = 14,
    GT_STATE_BUTTON = 15,
    GT_ANIMATION = 16,
    GT_MIRROR = 17,
    GT_LABEL = 18,
    GT_COUNT = 19
};

// Base of the concrete elements, which must supply at least their kind and a clone. It adds
// identity, group membership, content references and the cached pixel mask to the geometry and
// flags of CGraphicBase. As a reusable resource it is known to the stores by its unique id.
class CGraphicElement : public CGraphicBase, public virtual IReusableResource {
public:
    CGraphicElement();

    wxString getDisplayName() const override;
    wxString getHint() const override;

    virtual bool containsPoint(double x, double y) const;
    // Not const, because it fills the pixel mask on demand by calling paint.
    virtual bool isTransparentAt(double x, double y, const CPaintContext& context);
    virtual vesk::P<CGraphicElement> clone() const = 0;
    virtual void assignFrom(const CGraphicElement& other);
    virtual int getType() const = 0;
    virtual wxString getTypeName() const { return wxString(); }
    virtual void setColoured(bool on) { m_coloured = on; }
    virtual bool isColoured() const { return m_coloured; }
    virtual void setHint(const wxString& hint) { m_hint = hint; }
    // The stored hint alone, without the editing text that getHint falls back to.
    const wxString& getHintText() const { return m_hint; }
    virtual void clear() {}
    virtual bool overlaps(const CGraphicElement& other) const;

    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    int64_t getUniqueId() const override { return m_uniqueId; }

    const wxString& getContentId() const { return m_contentId; }
    void setContentId(const wxString& id) { m_contentId = id; }
    int getContentIndex() const { return m_contentIndex; }
    void setContentIndex(int index) { m_contentIndex = index; }
    const wxString& getTextId() const { return m_textId; }
    void setTextId(const wxString& id) { m_textId = id; }
    bool isModified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }

    void addGroup(int n) { m_groups[n] = true; }
    // Leaves a false entry instead of erasing, so readers of the map must check the value and not
    // just the key.
    void removeGroup(int n) { m_groups[n] = false; }
    // Looking up an unknown number adds it as false, which is why this is not const. Such entries
    // do not appear in getGroups.
    bool isInGroup(int n) { return m_groups[n]; }
    std::vector<int> getGroups() const;
    void setGroups(const std::vector<int>& groups);
    // Asks getGroups and not the map's size, since the map can hold nothing but false entries.
    bool hasAnyGroup() const { return !getGroups().empty(); }
    bool sharesGroupWith(const CGraphicElement& other) const;

    vesk::P<vesk::IBase> getAttachment() const { return m_attachment; }
    void setAttachment(const vesk::P<vesk::IBase>& attachment) { m_attachment = attachment; }
    // To be called when the element looks different within the same frame; isTransparentAt notices
    // only a change of bounds by itself.
    void dropPixelMask() { m_pixelMask.clear(); }

private:
    // Group number to membership; a missing number and a false one mean the same.
    std::map<int, bool> m_groups;
    bool m_coloured = true;
    bool m_modified = false;
    wxString m_contentId;
    // Written to XML only when above 0.
    int m_contentIndex = 0;
    wxString m_textId;
    // Neither written to XML nor copied by assignFrom, like the attachment.
    wxString m_hint;
    vesk::P<vesk::IBase> m_attachment;
    // Drawn in the constructor and not changed by assignFrom or readXml, so a clone is a separate
    // object to the stores.
    int64_t m_uniqueId = 0;
    // One alpha byte per device pixel, row by row, with the truncated width of m_maskRect as row
    // length. Empty means it must be painted.
    std::vector<unsigned char> m_pixelMask;
    // Device bounds the mask was painted for; compared with the current bounds to decide on reuse.
    CRectD m_maskRect;
};

class IGraphicElementFactory : public virtual vesk::IBase {
public:
    // Empty when the factory does not know the name.
    virtual vesk::P<CGraphicElement> create(const wxString& typeName) = 0;
};

// Throws for a number outside the enum, while graphicTypeToDisplayText accepts one.
wxString GraphicTypeToXml(int kind);
int GraphicTypeFromXml(const wxString& name);
bool isBuiltInType(const wxString& name);
wxString graphicTypeToDisplayText(int kind);
vesk::P<CGraphicElement> createElementByType(int kind);
// Factories are added at the end and can be registered from several threads; there is no
// counterpart to remove one.
void registerElementFactory(const vesk::P<IGraphicElementFactory>& factory);
// Always empty: nothing assigns it.
vesk::P<vesk::IBase> getSharedObject();

// Holds no state; it is the entry point for creating an element from its kind name, built in or
// from a factory.
class CSheetItemFormat {
public:
    static vesk::P<CGraphicElement> NewInstance(const wxString& typeName);
};

// A movable frame that paints nothing; its size never drops below its minimum.
class CGraphicDummy : public CGraphicElement {
public:
    CGraphicDummy();
    // Stores the limit without resizing; it takes effect at the next setSize.
    void setMinimumSize(const CPointD& minimum) { m_minimum = minimum; }
    void setSize(double width, double height) override;
    vesk::P<CGraphicElement> clone() const override;
    int getType() const override { return GT_DUMMY; }

private:
    CPointD m_minimum;
};

// A line with a filled head at its end. The two points define it, and the frame of the base class
// is derived from them in setPoints.
class CGraphicArrow : public CGraphicElement {
public:
    CGraphicArrow();
    void setPoints(const CPointD& start, const CPointD& end);
    void setPen(const wxPen& pen) { m_pen = pen; }
    void setBrush(const wxBrush& brush) { m_brush = brush; }
    void transform(const CMatrixD& matrix) override;
    void paint(const CPaintContext& context) override;
    vesk::P<CGraphicElement> clone() const override;
    int getType() const override { return GT_ARROW; }

private:
    // Both ends are in document coordinates; paint applies the context's matrix to them.
    CPointD m_start;
    CPointD m_end;
    wxPen m_pen;
    wxBrush m_brush;
};

}  // namespace graphics
