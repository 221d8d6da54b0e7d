// The "text" element: a rich-text buffer laid out in the element's box, drawn scaled, mirrored and
// rotated with it.
#pragma once

#include <wx/richtext/richtextbuffer.h>

#include <functional>
#include <memory>

#include "graphics/GraphicElement.h"

namespace graphics {

class CGraphicContainer;

class CGraphicText : public CGraphicElement, public IRichTextFactoryUser {
public:
    CGraphicText();

    wxRichTextBuffer* getRichTextBuffer() const { return m_buffer.get(); }
    void createRichTextBuffer(const wxRichTextBuffer* source);
    void setText(const wxString& text, bool bold);
    wxString getPlainText() const;
    void setRichTextBufferFactory(const vesk::P<ICreateRichTextBufferFactory>& factory) override;
    const wxRichTextAttr& getDefaultAttributes() const { return m_defaults; }
    bool isOverflowing() const { return m_overflow; }
    // The buffer is laid out again at the next paint.
    void markDirty() { m_dirty = true; }
    // The size the text takes laid out without wrapping (its lines as typed), in the units of the paint
    // unit mode (0 millimetres, 1 pixels at scale); wider than maxWidth it wraps at maxWidth. Zero without
    // text.
    CPointD measureText(int unitMode, double scale, double maxWidth) const;
    // Grows the box to hold its text laid out as painted: wider, up to area's width, while a word would
    // break inside, and taller while lines run below it. Never shrinks it. Whether it grew.
    bool growToText(int unitMode, double scale, const CRectD& area);

    void setSize(double width, double height) override;
    bool isEmpty() const override { return !m_buffer; }
    int getType() const override { return GT_TEXT; }
    wxString getHint() const override;
    void clear() override;
    void assignFrom(const CGraphicElement& other) override;
    vesk::P<CGraphicElement> clone() const override;
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    void paint(const CPaintContext& context) override;

protected:
    bool isLayoutDirty() const { return m_dirty; }
    void setLayoutClean() { m_dirty = false; }

private:
    void paintText(const CPaintContext& context, const CRectD& device);

    std::unique_ptr<wxRichTextBuffer> m_buffer;
    vesk::P<ICreateRichTextBufferFactory> m_factory;
    wxRichTextAttr m_defaults;
    wxRect m_layout;
    bool m_overflow = false;
    bool m_dirty = true;
};

// Every text of the container grown to its text (growToText); what stood below a text that grew moves
// down by as much, so that texts never run into each other. skip stays as it is; a text keepsSize names
// keeps its size and still moves. Whether a text grew.
bool growTextsToFit(CGraphicContainer& container, int unitMode, double scale, const CRectD& area,
                    const CGraphicElement* skip = nullptr,
                    const std::function<bool(const CGraphicElement&)>& keepsSize = nullptr);

}  // namespace graphics
