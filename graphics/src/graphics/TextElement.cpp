/*
 * Keeps a rich-text buffer in a box, lays it out in pixels of the paint unit mode and draws it
 * through a matrix that zooms, mirrors and rotates it. A new buffer or a new box size sets
 * m_dirty; the next paint then lays the text out again and stores the pixel box and the overflow
 * mark for later paints. Measuring and growing repeat the same layout steps on a copy of the
 * buffer, so the painted layout stays until the box is really resized. Growing a whole container
 * works from top to bottom, because each text that gets taller pushes down what stands below it.
 */
#include "graphics/TextElement.h"

#include <wx/affinematrix2d.h>

#include <algorithm>

#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"
#include "graphics/Helpers.h"
#include "graphics/Placeholder.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/Xml.h"

namespace graphics {

CGraphicText::CGraphicText() : m_factory(getDefaultRichTextBufferFactory()) {
    // Without a default factory m_defaults stays a plain wxRichTextAttr.
    if (m_factory) m_defaults = m_factory->getBasicStyle();
    setStyleBit10(true);
    // With this bit getHint falls back to the edit hint, and paint draws the outline of an element
    // that also has bit 04.
    setStyleBit20(true);
}

void CGraphicText::createRichTextBuffer(const wxRichTextBuffer* source) {
    // The new buffer is made before reset() frees the old one, so source may be the current
    // buffer. Without a factory the element ends up empty.
    m_buffer.reset(m_factory ? m_factory->createBuffer(source) : nullptr);
    m_dirty = true;
}

void CGraphicText::setText(const wxString& text, bool bold) {
    // Uses the default factory, not m_factory; it must exist and return a buffer, since the next
    // lines use the result at once.
    m_buffer.reset(getDefaultRichTextBufferFactory()->createBuffer(nullptr));
    if (bold) m_buffer->BeginBold();
    m_buffer->AddParagraphs(text);
    // Ends the style begun above, so that text added to the buffer later is not bold as well.
    if (bold) m_buffer->EndBold();
    m_dirty = true;
}

wxString CGraphicText::getPlainText() const {
    if (!m_buffer) return wxString();
    wxString text = m_buffer->GetText();
    // Joins the paragraphs into one line: "one\ntwo" becomes "one two".
    text.Replace("\n", " ");
    return text;
}

void CGraphicText::setRichTextBufferFactory(const vesk::P<ICreateRichTextBufferFactory>& factory) {
    m_factory = factory;
    // A null factory leaves the earlier defaults in place. The existing buffer is not restyled in
    // either case.
    if (m_factory) m_defaults = m_factory->getBasicStyle();
}

void CGraphicText::setSize(double width, double height) {
    CGraphicElement::setSize(width, height);
    // The line breaks depend on the box, so the old layout no longer holds.
    m_dirty = true;
}

wxString CGraphicText::getHint() const {
    if (!getHintText().empty()) return getHintText();
    if (isStyleBit20Set()) return localizeWx("graphics.CGraphicText.ClickToEditText", "Double click to edit text");
    return wxString();
}

void CGraphicText::clear() {
    // The factory and the default attributes survive, so the element can be filled again.
    m_buffer.reset();
    setName(wxString());
}

void CGraphicText::assignFrom(const CGraphicElement& other) {
    CGraphicElement::assignFrom(other);
    const auto* text = dynamic_cast<const CGraphicText*>(&other);
    // From an element of another kind only the base class's part is taken over.
    if (!text) return;
    // Comes before the buffer is made, because createRichTextBuffer builds it with m_factory.
    setRichTextBufferFactory(text->m_factory);
    if (text->m_buffer) createRichTextBuffer(text->m_buffer.get());
}

vesk::P<CGraphicElement> CGraphicText::clone() const {
    auto copy = vesk::create<CGraphicText>();
    copy->assignFrom(*this);
    return copy;
}

void CGraphicText::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CGraphicElement::writeXml(node, store);
    wxXmlNode* font = xml::appendElement(node, "defaultFont");
    xml::writeString(font, "font", m_defaults.GetFontFaceName());
    xml::writeInt(font, "fontStyle", xml::fontStyleToXml(m_defaults.GetFontStyle()));
    xml::writeInt(font, "fontWeight", xml::fontWeightToXml(m_defaults.GetFontWeight()));
    xml::writeBool(font, "fontUnderlined", m_defaults.GetFontUnderlined());
    xml::writeInt(font, "fontSize", m_defaults.GetFontSize());
    // An unset colour has no text form, so black is written in its place.
    xml::writeString(font, "textColour", colourToText(m_defaults.GetTextColour().IsOk() ? m_defaults.GetTextColour() : *wxBLACK));
    // The font defaults above are written in any case; the text itself goes to the store and is
    // left out when there is none.
    if (m_buffer && store) store->storeRichText(node, "attachment-richtextbuffer", *m_buffer);
}

void CGraphicText::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CGraphicElement::readXml(node, store);
    if (!store) return;
    // Takes ownership of the loaded buffer. A null result leaves the element empty, and the font
    // defaults are then not read.
    m_buffer.reset(store->loadRichText(node, "attachment-richtextbuffer"));
    m_dirty = true;
    if (!m_buffer) return;
    // A missing attribute keeps the factory's default.
    if (const wxXmlNode* font = xml::findChild(node, "defaultFont")) {
        wxString face = m_defaults.GetFontFaceName(), colour;
        int style = xml::fontStyleToXml(m_defaults.GetFontStyle());
        int weight = xml::fontWeightToXml(m_defaults.GetFontWeight());
        int size = m_defaults.GetFontSize();
        bool underlined = m_defaults.GetFontUnderlined();
        xml::readString(font, "font", &face);
        xml::readInt(font, "fontStyle", &style);
        xml::readInt(font, "fontWeight", &weight);
        xml::readBool(font, "fontUnderlined", &underlined);
        xml::readInt(font, "fontSize", &size);
        m_defaults.SetFontFaceName(face);
        m_defaults.SetFontStyle(xml::fontStyleFromXml(style));
        m_defaults.SetFontWeight(xml::fontWeightFromXml(weight));
        m_defaults.SetFontUnderlined(underlined);
        // A size of zero or less is ignored and the default size stays.
        if (size > 0) m_defaults.SetFontSize(size);
        wxColour c;
        // The colour changes only when the attribute is there and can be parsed.
        if (xml::readString(font, "textColour", &colour) && colourFromText(colour, &c)) m_defaults.SetTextColour(c);
    }
    // Has to follow the reading above, so that the buffer gets the values from the file and not
    // the factory's.
    m_buffer->SetDefaultStyle(m_defaults);
}

namespace {

struct SLaidOut {
    double widest = 0, height = 0;  // in the unit mode's units
    bool brokenWord = false;        // a line ends inside a word
};

// The paint unit mode's pixels per unit on dc; 0 when there are none.
CPointD pixelsPerUnit(wxDC& dc, int unitMode, double scale) {
    // Mode 0 counts in millimetres: at 96 pixels per inch a unit is 96 / 25.4, about 3.78 pixels.
    if (unitMode == 0) {
        const wxSize ppi = dc.GetPPI();
        return CPointD(ppi.x / 25.4, ppi.y / 25.4);
    }
    if (unitMode == 1) return CPointD(scale, scale);
    return CPointD(1, 1);
}

// The buffer laid out as painting lays it out, width units wide.
SLaidOut layOut(wxRichTextBuffer& buffer, wxDC& dc, const CPointD& f, double width) {
    wxRichTextDrawingContext drawing(&buffer);
    // At least one pixel wide, so a width of 0 still gives a valid area. The height of 1048576
    // pixels is there only so that it never limits the text.
    const wxRect area(0, 0, std::max(1, truncToInt(width * f.x)), 1 << 20);
    // The same buffer is laid out several times at different widths; without this, lines from the
    // previous pass could be kept.
    buffer.Invalidate(wxRICHTEXT_ALL);
    buffer.SetMargins(0);
    // The width is fixed and the height free, so the text wraps at the width and the cached size
    // tells how tall it became.
    buffer.Layout(dc, drawing, area, area, wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
    SLaidOut out;
    int widest = 0;
    // An empty string, which a position without text gives, counts as a break too.
    const auto isBreak = [](const wxString& c) { return c.empty() || wxIsspace(c[0]) || c[0] == '-'; };
    for (wxRichTextObjectList::compatibility_iterator node = buffer.GetChildren().GetFirst(); node;
         node = node->GetNext()) {
        auto* paragraph = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (!paragraph) continue;
        const wxRichTextLineVector& lines = paragraph->GetLines();
        for (size_t i = 0; i < lines.size(); ++i) {
            widest = std::max(widest, lines[i]->GetSize().x);
            // The last line ends with its paragraph, so it cannot cut a word.
            if (i + 1 == lines.size()) continue;
            const long end = lines[i]->GetAbsoluteRange().GetEnd();
            // Compares the last character of a line with the first of the next. "exam|ple" meets m
            // and p and counts as broken; "well-|known" ends in a hyphen and does not.
            if (!isBreak(buffer.GetTextForRange(wxRichTextRange(end, end))) &&
                !isBreak(buffer.GetTextForRange(wxRichTextRange(end + 1, end + 1))))
                out.brokenWord = true;
        }
    }
    // Back from pixels to units. The division relies on the callers, which turn away a factor that
    // is not positive.
    out.widest = widest / f.x;
    out.height = buffer.GetCachedSize().y / f.y;
    return out;
}

}  // namespace

CPointD CGraphicText::measureText(int unitMode, double scale, double maxWidth) const {
    if (!m_buffer || m_buffer->IsEmpty()) return CPointD(0, 0);
    // Nothing is drawn on this bitmap; it only gives the DC a surface to measure fonts on.
    wxBitmap surface(8, 8);
    CEffectDC dc(surface);
    const CPointD f = pixelsPerUnit(dc, unitMode, scale);
    // Written as a negation so that NaN is rejected along with zero and negative factors.
    if (!(f.x > 0) || !(f.y > 0)) return CPointD(0, 0);
    // Laid out on a copy so that the element's layout stays.
    wxRichTextBuffer copy(*m_buffer);
    // Wide enough that normal lines do not wrap. Without a limit it comes to 100000 pixels: at
    // scale 2 that is 50000 units.
    const double unbounded = maxWidth > 0 ? maxWidth * 100 : 1e5 / f.x;
    SLaidOut size = layOut(copy, dc, f, unbounded);
    // The second pass runs only when needed. With maxWidth 80, a text 120 wide is laid out again
    // at 80 and gets taller; one 60 wide keeps its first result.
    if (maxWidth > 0 && size.widest > maxWidth) size = layOut(copy, dc, f, maxWidth);
    return CPointD(size.widest, size.height);
}

bool CGraphicText::growToText(int unitMode, double scale, const CRectD& area) {
    if (!m_buffer || m_buffer->IsEmpty()) return false;
    wxBitmap surface(8, 8);
    CEffectDC dc(surface);
    const CPointD f = pixelsPerUnit(dc, unitMode, scale);
    if (!(f.x > 0) || !(f.y > 0)) return false;
    wxRichTextBuffer copy(*m_buffer);
    // The text is laid out a little narrower than its box: the movie's renderer may measure a letter
    // wider than the editor and must not break a line the editor kept.
    const auto inside = [](double width) { return std::max(0.0, (width - 1) / 1.04); };
    const CPointD size = getSize();
    // Never below the present width, so a box wider than the area is not narrowed, and an area of
    // width 0 allows no widening.
    const double widest = std::max(size.x, area.width);
    double width = size.x;
    // A box 105 wide lays its text out at (105 - 1) / 1.04 = 100.
    SLaidOut laid = layOut(copy, dc, f, inside(width));
    // Wider, up to the area, while a word does not fit on its line.
    for (int step = 0; laid.brokenWord && width < widest && step < 32; ++step) {
        // Grows by a tenth plus one unit: 100, 111, 123.1 and so on up to widest. The added unit
        // lets even a box of width 0 grow, and the step limit ends the loop when a word never
        // fits.
        width = std::min(widest, width * 1.1 + 1);
        laid = layOut(copy, dc, f, inside(width));
    }
    // The reverse of the narrowing above: text 50 high needs a box of 50 * 1.04 + 1 = 53. A taller
    // box keeps its height.
    const double height = std::max(size.y, laid.height * 1.04 + 1);
    // The small tolerance keeps rounding noise from counting as growth; the element is still
    // untouched here.
    if (!(width > size.x + 1e-9) && !(height > size.y + 1e-9)) return false;
    // A box grows down, and sideways away from the edge its text is aligned to.
    const CPointD centre = getCenter();
    // Elements are placed by their centre, so the old edges have to be worked out before setSize
    // changes the box.
    const double left = centre.x - size.x / 2, top = centre.y - size.y / 2;
    int alignment = wxTEXT_ALIGNMENT_LEFT;
    // The first paragraph decides for the whole box; without one the box counts as left-aligned.
    if (const wxRichTextParagraph* first = m_buffer->GetParagraphAtPosition(0))
        alignment = first->GetAttributes().GetAlignment();
    // A box from 10 to 110 that grows to 120 wide starts at 10 when left-aligned, at 0 when
    // centred and at -10 when right-aligned.
    double x = alignment == wxTEXT_ALIGNMENT_CENTRE ? centre.x - width / 2
               : alignment == wxTEXT_ALIGNMENT_RIGHT ? left + size.x - width
                                                     : left;
    // Pulls the box back into the area. The inner max keeps the upper bound from falling below the
    // lower one, which std::clamp requires; a box wider than the area then starts at area.x.
    if (area.width > 0) x = std::clamp(x, area.x, std::max(area.x, area.x + area.width - width));
    setSize(width, height);
    // The centre is derived from the old top, so all added height goes downwards.
    setCenter(x + width / 2, top + height / 2);
    return true;
}

bool growTextsToFit(CGraphicContainer& container, int unitMode, double scale, const CRectD& area,
                    const CGraphicElement* skip, const std::function<bool(const CGraphicElement&)>& keepsSize) {
    std::vector<vesk::P<CGraphicElement>> elements;
    for (int i = 0; i < container.getCount(); ++i)
        if (vesk::P<CGraphicElement> e = container.getElement(i); e && e.get() != skip) elements.push_back(e);
    // Going from the top down means a text has already been pushed by those above it when its own
    // turn comes. Elements at the same height keep the container's order.
    std::stable_sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) {
        return a->getBoundingRect().y < b->getBoundingRect().y;
    });
    bool grown = false;
    for (const auto& element : elements) {
        auto* text = dynamic_cast<CGraphicText*>(element.get());
        // Elements skipped here are not grown but stay in the list, so they can still be moved.
        if (!text || (keepsSize && keepsSize(*text))) continue;
        const CRectD before = text->getBoundingRect();
        if (!text->growToText(unitMode, scale, area)) continue;
        grown = true;
        const CRectD after = text->getBoundingRect();
        // A text that only got wider has dy 0: it counts as grown but moves nothing. A bottom edge
        // going from 50 to 62 gives 12.
        const double dy = (after.y + after.height) - (before.y + before.height);
        if (!(dy > 0)) continue;
        // What stood below the text moves down with its grown bottom edge.
        for (const auto& other : elements) {
            // Compared with the old bottom edge, as the new one may already cover the neighbour.
            // With that edge at 50, an element starting at 50 or 55 moves and one starting at 40
            // stays; the tolerance lets touching elements count as below.
            if (other == element || other->getBoundingRect().y < before.y + before.height - 1e-6) continue;
            const CPointD c = other->getCenter();
            other->setCenter(c.x, c.y + dy);
        }
    }
    return grown;
}

// Needs m_buffer to be set, which paint tests before the call.
void CGraphicText::paintText(const CPaintContext& context, const CRectD& device) {
    CEffectScope scope(context.dc);
    CEffectDC* dc = scope.get();
    if (!dc) return;
    dc->setFontCaching(true);
    if (!isColoured()) dc->setGreyMode(true);
    double fx = 1, fy = 1;
    // Has to give the same factors as pixelsPerUnit, or growToText would measure other line breaks
    // than those painted here.
    if (context.unitMode == 0) {
        const wxSize ppi = dc->GetPPI();
        fx = ppi.x / 25.4;
        fy = ppi.y / 25.4;
    } else if (context.unitMode == 1) {
        fx = fy = context.scale;
    }
    // The matrix's zoom is left out on purpose of this box: it is applied when drawing, so a
    // change of that zoom alone does not move the line breaks.
    const wxRect layout(0, 0, truncToInt(getSize().x * fx), truncToInt(getSize().y * fy));
    if (layout.width <= 0 || layout.height <= 0 || fx == 0 || fy == 0) return;
    const double zx = context.matrix.getScaleX(), zy = context.matrix.getScaleY();
    // wx's clipping works in ints: a scale beyond any real zoom (a damaged file) draws nothing.
    const auto zoomable = [](double z) { return std::fabs(z) > 1e-6 && std::fabs(z) < 1e6; };
    if (!zoomable(zx / fx) || !zoomable(zy / fy)) return;
    const CPointD centre = device.getCenter();
    wxAffineMatrix2D m = dc->GetTransformMatrix();
    // The step added last acts on a point first: the layout's middle goes to the origin, then the
    // text is rotated, then scaled and mirrored, and at last moved to the centre of the device
    // rectangle.
    m.Translate(centre.x, centre.y);
    // The layout already contains fx and fy, so they are divided out: with 4 pixels per unit in
    // the layout and 8 in the matrix the text is drawn at twice its size.
    m.Scale((getFlag(1) ? -1 : 1) * zx / fx, (getFlag(0) ? -1 : 1) * zy / fy);
    if (std::fabs(getRotation()) > 0.001) m.Rotate(getRotation() * kDegToRad);
    m.Translate(-layout.width / 2.0, -layout.height / 2.0);
    dc->SetTransformMatrix(m);
    // Set after the transform, so the clip is in layout coordinates and turns with the box.
    dc->SetClippingRegion(layout);
    wxRichTextDrawingContext drawing(m_buffer.get());
    // Layout is the costly part, so it is repeated only for changed text or another pixel box;
    // otherwise the buffer's last layout is drawn.
    if (m_dirty || layout != m_layout) {
        m_layout = layout;
        m_buffer->Invalidate(wxRICHTEXT_ALL);
        m_buffer->SetMargins(0);
        m_buffer->Layout(*dc, drawing, layout, layout, wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
        // The cast drops the fraction: in a box 50 high, text of 50.8 does not count as
        // overflowing and text of 51.2 does.
        m_overflow = int(m_buffer->GetCachedSize().y / fy) > getSize().y;
        m_dirty = false;
    }
    m_buffer->Draw(*dc, drawing, m_buffer->GetOwnRange(), wxRichTextSelection(), layout, 0, 0);
    dc->DestroyClippingRegion();
}

void CGraphicText::paint(const CPaintContext& context) {
    if (!context.dc) return;
    const CRectD device =
        CRectD::fromWxRect(CMatrixD::transformRect(context.matrix, getBoundingRect()).toOuterPixels());
    if (m_buffer) paintText(context, device);
    // In other paint modes the text is all that is drawn: no outline, overflow line or
    // placeholder.
    if (context.paintMode != 1 && context.paintMode != 2) return;
    wxDC& dc = *context.dc;
    auto manager = vesk::getGlobal<CSkinManager>();
    const CNinePointFrame frame = CMatrixD::transformFrame(context.matrix, getRotatedFrame());
    CPolygonD outline;
    outline.fromFrame(frame);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // With bit 04 the outline depends on bit 20 and appears around filled texts too; without it
    // only an empty element gets one, in the other colour.
    if (isStyleBit04Set()) {
        if (isStyleBit20Set()) {
            dc.SetPen(wxPen(manager->getFrameColour(1), 1));
            dc.DrawLines(outline.getCount(), outline.wxPoints);
        }
    } else if (isEmpty()) {
        dc.SetPen(wxPen(manager->getFrameColour(0), 1));
        dc.DrawLines(outline.getCount(), outline.wxPoints);
    }
    // Read after paintText, which refreshes the mark whenever it lays out.
    if (m_overflow) {
        const CRectD box = CRectD::fromWxRect(
            CMatrixD::transformRect(context.matrix, CRectD::fromCenter(getCenter(), getSize())).toOuterPixels());
        // The box is already in device pixels, hence the identity matrix.
        CPaintToDC line(&dc, CMatrixD::identity(), *this, box, box);
        line.setPen(wxPen(*wxRED, 2));
        line.drawLine(box.x, box.y + box.height, box.x + box.width, box.y + box.height);
    }
    // Empty means there is no buffer; a buffer without characters shows no placeholder.
    if (isEmpty())
        drawPlaceholder(dc, localizeWx("graphics.Text.ClickToEdit", "Double click to edit!"), device, isStyleBit04Set(),
                        manager->getBitmap("22x22_ClickText.png", true));
}

}  // namespace graphics
