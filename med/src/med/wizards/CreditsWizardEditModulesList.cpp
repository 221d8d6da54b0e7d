#include "med/wizards/CreditsWizardEditModulesList.h"

#include <algorithm>
#include <memory>

#include <wx/dcmemory.h>

#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/wizards/CreditsListLook.h"

namespace med {

namespace {

// The stand-in picture of an empty frame: grey, with a dotted outline.
wxBitmap framePlaceholder() {
    wxBitmap bitmap(100, 100, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(190, 190, 190)));
    dc.Clear();
    dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, 100, 100);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

}  // namespace

CCreditsWizardEditModulesList::CCreditsWizardEditModulesList(wxWindow* parent, wxWindowID id, int32_t creditsType)
    : wxListView(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_ICON | wxLC_ALIGN_TOP | wxVSCROLL) {
    SetBackgroundColour(wxNullColour);
    const int width = scaleForDpi(128), height = scaleForDpi(int(128 / creditsListAspectRatio()));
    m_pImageList = new wxImageList(width, height, true);
    wxFileName file;
    if (const auto& app = vesk::getGlobal<CDivadAvidavApp>()) file = wxFileName(app->getSkinDir().GetPath(), "creditsmodules.xml");
    m_pParser = vesk::create<CCreditsWizardEditModulesListParser>(file, creditsType);
    for (int i = 0; i < m_pParser->getCount(); ++i) m_pImageList->Add(renderThumbnail(m_pParser->getDocument(i), width, height));
    SetImageList(m_pImageList, wxIMAGE_LIST_NORMAL);
    // wxGTK's list view takes columns only in report mode: the "Modules" header has no place in icon mode.
    SetFont(creditsListFont());

    // wxGTK's list puts a name as far below the top of its cell as the spacing reaches, and makes the cell
    // at least as wide as the thumbnail: a spacing of the thumbnail's height puts each name right under
    // its own thumbnail, not next to the one below.
    SetItemSpacing(height + 12, false);
    // wxGTK's list is generic, and its virtual mode works in report view only: the items are real.
    for (int i = 0; i < m_pParser->getCount(); ++i) InsertItem(i, m_pParser->getName(i), i);
}

CCreditsWizardEditModulesList::~CCreditsWizardEditModulesList() {
    SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
    delete m_pImageList;
}

wxString CCreditsWizardEditModulesList::OnGetItemText(long item, long) const {
    if (item < 0 || item >= m_pParser->getCount()) return wxString();
    return m_pParser->getName(int(item));
}

wxBitmap CCreditsWizardEditModulesList::renderThumbnail(const vesk::P<graphics::CGraphicDocument>& module, int width,
                                                        int height) {
    const int w = std::max(width, 3), h = std::max(height, 3);
    vesk::P<graphics::CGraphicDocument> copy = module ? module->clone() : vesk::create<graphics::CGraphicDocument>();
    const wxBitmap placeholder = framePlaceholder();
    for (int i = 0; i < copy->getCount(); ++i)
        if (auto* image = dynamic_cast<graphics::CGraphicImage*>(copy->getElement(i).get())) image->setBitmap(placeholder);
    // The module as a page shows it once applied: its boxes grown to their texts, the whole page.
    const graphics::CRectD page(0, 0, 100, 100 / creditsListAspectRatio());
    graphics::growTextsToFit(*copy, 0, 1.0, page);
    std::unique_ptr<wxBitmap> render(graphics::CGraphicContainer::renderDocumentToBitmap(
        4.0 * w, 4.0 * h, page, copy, nullptr, false, graphics::CPointD(0, 0), 0));
    wxImage scaled = render && render->IsOk() ? render->ConvertToImage().Scale(w - 2, h - 2, wxIMAGE_QUALITY_HIGH)
                                              : wxImage();

    const wxColour top = creditsListColour(62, wxColour(120, 143, 155)), bottom = creditsListColour(63, wxColour(120, 143, 155));
    wxImage thumb(w, h);
    for (int y = 0; y < h; ++y) {
        const double t = double(y) / (h - 1);
        auto mix = [t](int a, int b) { return (unsigned char)(a + (b - a) * t + 0.5); };
        const unsigned char r = mix(top.Red(), bottom.Red()), g = mix(top.Green(), bottom.Green()),
                            b = mix(top.Blue(), bottom.Blue());
        for (int x = 0; x < w; ++x) {
            unsigned char pr = r, pg = g, pb = b;
            const int sx = x - 1, sy = y - 1;
            if (scaled.IsOk() && sx >= 0 && sy >= 0 && sx < scaled.GetWidth() && sy < scaled.GetHeight()) {
                const double a = scaled.HasAlpha() ? scaled.GetAlpha(sx, sy) / 255.0 : 1.0;
                pr = (unsigned char)(scaled.GetRed(sx, sy) * a + r * (1 - a) + 0.5);
                pg = (unsigned char)(scaled.GetGreen(sx, sy) * a + g * (1 - a) + 0.5);
                pb = (unsigned char)(scaled.GetBlue(sx, sy) * a + b * (1 - a) + 0.5);
            }
            thumb.SetRGB(x, y, pr, pg, pb);
        }
    }
    thumb.InitAlpha();
    std::fill_n(thumb.GetAlpha(), size_t(w) * size_t(h), 255);
    return wxBitmap(thumb, 32);
}

}  // namespace med
