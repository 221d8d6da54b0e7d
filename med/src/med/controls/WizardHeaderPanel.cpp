/*
 * Draws the header from a cached background strip, an optional bitmap and two texts, and works out
 * the height these need. layout() does the measuring for both the paint and the line count, so the
 * text is drawn with the same wrapping that its space was reserved for. A resize recounts the
 * wrapped lines, and a changed count drops the cached best size and queues a layout of the parent.
 * The strip is kept between paints and built anew when the client height no longer matches it.
 */
#include "med/controls/WizardHeaderPanel.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "wxutil/DCHelper.h"
#include "wxutil/EditorError.h"

namespace med {

wxIMPLEMENT_DYNAMIC_CLASS(CWizardHeaderPanel, wxPanel);

wxBEGIN_EVENT_TABLE(CWizardHeaderPanel, wxPanel)
    EVT_ERASE_BACKGROUND(CWizardHeaderPanel::onErase)
    EVT_PAINT(CWizardHeaderPanel::onPaint)
    EVT_SIZE(CWizardHeaderPanel::onSize)
wxEND_EVENT_TABLE()

namespace {

// A skin palette without the font (no skin yet) draws in the window's font.
wxFont paletteFont(int index) {
    // A missing skin manager may show as a null pointer or as an exception; both end in the
    // fallback font below.
    try {
        vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>();
        if (skin) return skin->getFont(index);
    } catch (...) {
    }
    // Index 1 is the title's font, so the title stays bold without a skin.
    return index == 1 ? wxNORMAL_FONT->Bold() : *wxNORMAL_FONT;
}

}  // namespace

// Creates no native window yet: Create() must follow, as wxWidgets does for classes it makes by
// name.
CWizardHeaderPanel::CWizardHeaderPanel() { init(); }

CWizardHeaderPanel::CWizardHeaderPanel(wxWindow* parent, wxWindowID id) {
    init();
    Create(parent, id);
}

CWizardHeaderPanel::~CWizardHeaderPanel() = default;

// With this style the system leaves the background to the panel, so paintBackground() has to cover
// the whole client area.
void CWizardHeaderPanel::init() { SetBackgroundStyle(wxBG_STYLE_CUSTOM); }

bool CWizardHeaderPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                const wxString& name) {
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    return wxPanel::Create(parent, id, pos, size, style, name);
}

wxFont CWizardHeaderPanel::titleFont() { return paletteFont(1); }
wxFont CWizardHeaderPanel::descriptionFont() { return paletteFont(2); }

// Keeps its own wxBitmap. An invalid one is stored too, but measuring and painting skip it as if
// there were none.
void CWizardHeaderPanel::setBitmap(const wxBitmap& bitmap) {
    m_bitmap = std::make_unique<wxBitmap>(bitmap);
    InvalidateBestSize();
    Layout();
}

// The taller of picture and text wins. With a 48 pixel picture, unscaled margins, a title line of
// 20 and three description lines of 16, it compares 48 + 8 = 56 with 20 + 3 * 16 = 68 and returns
// 68. The width stays -1, which leaves it to the sizer.
wxSize CWizardHeaderPanel::DoGetBestSize() const {
    int height = m_bitmap && m_bitmap->IsOk() ? m_bitmap->GetHeight() + scaleForDpi(8, true) : scaleForDpi(30, true);
    // A memory DC needs a bitmap selected before it can measure text; one pixel is enough.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(titleFont());
    const int h1 = dc.GetTextExtent("X").y;
    dc.SetFont(descriptionFont());
    const int h2 = dc.GetTextExtent("X").y;
    // Two description lines, or as many as it wraps to at the width it has: a longer text is not cut.
    return wxSize(-1, std::max(height, h1 + std::max(2, m_lines) * h2));
}

int CWizardHeaderPanel::descriptionLines() const {
    // Before its first real layout the panel is a few pixels wide: its wrapping then says nothing.
    if (m_description.empty() || GetClientSize().x < scaleForDpi(200, true)) return 2;
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    const wxString wrapped = layout(dc).wrapped;
    // Lines are separated by newlines, so two breaks mean three lines.
    return wrapped.empty() ? 0 : int(wrapped.Freq('\n')) + 1;
}

void CWizardHeaderPanel::onSize(wxSizeEvent& event) {
    event.Skip();
    // The block is centred in the height, so a resize moves all of it, not just the newly exposed
    // edge.
    Refresh();
    // Read once, at the first size event: later the minimum may be the one set below, and reading
    // it again would make the panel unable to shrink back. An unset minimum of -1 becomes 0.
    if (m_fixedHeight < 0) m_fixedHeight = std::max(0, GetMinSize().y);
    // Only the width decides the wrapping and only the wrapping the height, so this settles.
    const int lines = std::max(2, descriptionLines());
    if (lines == m_lines) return;
    // Must be stored before DoGetBestSize() is called below, which computes the height from it.
    m_lines = lines;
    InvalidateBestSize();
    // A height the layout file fixed gives way where the text needs more.
    if (m_fixedHeight > 0) SetMinSize(wxSize(GetMinSize().x, std::max(m_fixedHeight, DoGetBestSize().y)));
    // Queued, so the parent lays out after this size event has finished and not inside it.
    if (wxWindow* parent = GetParent()) parent->CallAfter([parent] { parent->Layout(); });
}

void CWizardHeaderPanel::paintBackground(wxDC& dc) {
    const wxSize size = GetClientSize();
    // Only the height is compared, because the width is covered by tiling.
    if (!m_strip || m_strip->GetHeight() != size.y) {
        // Dropped before loading, so a failed load leaves no strip of the old height. Without a
        // strip, each paint tries the load again and counts it.
        m_strip.reset();
        ++m_stripBuilds;
        try {
            vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>();
            if (skin && size.y > 0) {
                vesk::P<CSkinManagerBitmap> picture = skin->loadBitmap("wizard_top_background.png");
                wxImage image = picture->getBitmap().ConvertToImage();
                if (image.IsOk() && image.GetWidth() > 0) {
                    image.Rescale(image.GetWidth(), size.y, wxIMAGE_QUALITY_HIGH);
                    m_strip = std::make_unique<wxBitmap>(image);
                }
            }
        } catch (const CError&) {
            // No picture in the skin: the panel's colour instead.
        }
    }
    if (m_strip && m_strip->GetWidth() > 0) {
        // A strip 200 wide in a panel 500 wide is drawn at 0, 200 and 400, the last copy being
        // clipped.
        for (int x = 0; x < size.x; x += m_strip->GetWidth()) dc.DrawBitmap(*m_strip, x, 0, true);
        return;
    }
    // The pen takes the brush's colour, or the rectangle would show an outline.
    dc.SetPen(wxPen(GetBackgroundColour()));
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(0, 0, size.x, size.y);
}

// Worked example without DPI scaling, for a 400 by 80 panel and a 48 by 48 bitmap: the bitmap goes
// to (10, 16), the text starts at x = 10 + 48 + 5 = 63 and gets 400 - 63 - 10 = 327 pixels. With a
// title 20 high and a description 32 high the block starts at y = (80 - 52) / 2 = 14 and the
// description at 34.
CWizardHeaderPanel::SLayout CWizardHeaderPanel::layout(wxDC& dc) const {
    SLayout out;
    const wxSize size = GetClientSize();
    int x = scaleForDpi(10, true);
    if (m_bitmap && m_bitmap->IsOk()) {
        out.bitmap = wxPoint(x, (size.y - m_bitmap->GetHeight()) / 2);
        x += m_bitmap->GetWidth() + scaleForDpi(5, true);
    }
    out.textWidth = size.x - x - scaleForDpi(10, true);
    vesk::P<wxutil::CDCHelper> helper = vesk::create<wxutil::CDCHelper>();
    const wxFont title = titleFont(), description = descriptionFont();
    out.wrapped = helper->wrapText(m_description, out.textWidth, description);
    // An empty text counts as height 0, so the other one is centred alone.
    out.descriptionHeight = out.wrapped.empty() ? 0 : helper->drawTextLines(dc, out.wrapped, 0, 0, description, true).y;
    out.titleHeight = m_title.empty() ? 0 : helper->drawTextLines(dc, m_title, 0, 0, title, true).y;
    const int y = (size.y - out.descriptionHeight - out.titleHeight) / 2;
    out.title = wxPoint(x, y);
    out.description = wxPoint(x, y + out.titleHeight);
    return out;
}

void CWizardHeaderPanel::paintContent(wxDC& dc) {
    const SLayout where = layout(dc);
    if (m_bitmap && m_bitmap->IsOk()) dc.DrawBitmap(*m_bitmap, where.bitmap, true);
    dc.SetTextForeground(GetForegroundColour());
    // Lets the strip show through behind the letters.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    vesk::P<wxutil::CDCHelper> helper = vesk::create<wxutil::CDCHelper>();
    if (!m_title.empty()) helper->drawTextLines(dc, m_title, where.title.x, where.title.y, titleFont(), false);
    if (!where.wrapped.empty())
        helper->drawTextLines(dc, where.wrapped, where.description.x, where.description.y, descriptionFont(), false);
}

void CWizardHeaderPanel::onErase(wxEraseEvent& event) {
    if (wxDC* dc = event.GetDC()) {
        paintBackground(*dc);
    } else {
        // An erase event may come without a DC; the panel then draws through its own.
        wxClientDC client(this);
        paintBackground(client);
    }
}

void CWizardHeaderPanel::onPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // GTK sends no erase event to windows with a custom background: the paint draws the strip first.
    paintBackground(dc);
    paintContent(dc);
}

}  // namespace med
