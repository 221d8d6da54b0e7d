/*
 * Keeps the credits pages as an icon list, in three sequences that share one index: the documents,
 * their modified flags and the images. Adding and deleting change all three and then rebuild the
 * items through countChanged, because an item's index gives both its page number and its image. A
 * thumbnail is a page rendered over a colour gradient; it is drawn when the page is added and
 * again when updateThumbnail is called for it.
 */
#include "med/wizards/CreditsWizardEditPagesList.h"

#include <memory>

#include <wx/dcmemory.h>
#include <wx/rawbmp.h>

#include "graphics/Geometry.h"
#include "med/services/Helpers.h"
#include "med/wizards/CreditsListLook.h"

namespace med {

CCreditsWizardEditPagesList::CCreditsWizardEditPagesList(wxWindow* parent, wxWindowID id)
    : wxListView(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_ICON | wxLC_ALIGN_TOP | wxHSCROLL) {
    SetDoubleBuffered(true);
    SetBackgroundColour(wxNullColour);
    m_thumbWidth = scaleForDpi(128);
    m_thumbHeight = scaleForDpi(int(128 / creditsListAspectRatio()));
    m_thumbnails = new wxImageList(m_thumbWidth, m_thumbHeight, true);
    // SetImageList leaves ownership here, so the destructor must delete the list.
    SetImageList(m_thumbnails, wxIMAGE_LIST_NORMAL);
    // wxGTK's list view takes columns only in report mode: the "Pages" header has no place in icon mode.
    SetFont(creditsListFont());

    // Square cells wide enough for a label of about fifteen characters.
    wxMemoryDC dc;
    dc.SetFont(GetFont());
    const wxSize x = dc.GetTextExtent("X");
    // Unscaled, an X 9 pixels wide gives 15 * 9 + 8 = 143; one of 8 pixels gives 128, so the
    // minimum of 136 applies.
    const int columnWidth = std::max(15 * x.GetWidth() + scaleForDpi(8), scaleForDpi(136));
    const int cellHeight = x.GetHeight() + scaleForDpi(8) + m_thumbHeight;
    const int side = std::max(columnWidth, cellHeight);
    SetItemSpacing(side, false);
}

CCreditsWizardEditPagesList::~CCreditsWizardEditPagesList() {
    // Detached first, so the control never holds a pointer to a deleted list.
    SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
    delete m_thumbnails;
}

wxString CCreditsWizardEditPagesList::pageLabel(int index) {
    wxString label = localizeWx(fromWx("med.CCreditsWizardEditPagesList.pagename"), fromWx("Page %NUMBER%"));
    label.Replace("%NUMBER%", wxString::Format("%d", index + 1));
    return label;
}

wxString CCreditsWizardEditPagesList::OnGetItemText(long item, long) const { return pageLabel(int(item)); }

// The rebuild drops the selection along with the items.
void CCreditsWizardEditPagesList::countChanged() {
    // wxGTK's list is generic, and its virtual mode works in report view only: the items are real and
    // renumbered after every change, each showing the thumbnail of its index.
    DeleteAllItems();
    for (size_t i = 0; i < m_pages.size(); ++i) InsertItem(long(i), pageLabel(int(i)), int(i));
    Refresh();
}

// The document is kept by pointer, not cloned, so a caller's later edits change the page too; its
// thumbnail waits for updateThumbnail.
void CCreditsWizardEditPagesList::addPage(const vesk::P<graphics::CGraphicDocument>& document) {
    m_pages.push_back(document);
    m_modified.push_back(false);
    m_thumbnails->Add(renderThumbnail(document));
    countChanged();
}

void CCreditsWizardEditPagesList::deleteSelectedPage() {
    const long selected = GetFirstSelected();
    if (selected < 0 || selected >= long(m_pages.size())) return;
    m_pages.erase(m_pages.begin() + selected);
    m_modified.erase(m_modified.begin() + selected);
    // Removing an image moves the later ones down by one, just as the erased vectors do, so image
    // and page indexes still match.
    m_thumbnails->Remove(int(selected));
    countChanged();
}

void CCreditsWizardEditPagesList::clearPages() {
    DeleteAllItems();
    m_pages.clear();
    m_modified.clear();
    m_thumbnails->RemoveAll();
    Refresh();
}

void CCreditsWizardEditPagesList::updateThumbnail(const vesk::P<graphics::CGraphicDocument>& document) {
    for (size_t i = 0; i < m_pages.size(); ++i) {
        // Compared by identity: a clone with the same content matches no page and changes nothing.
        if (m_pages[i].get() != document.get()) continue;
        m_thumbnails->Replace(int(i), renderThumbnail(document));
        Refresh();
        return;
    }
}

wxBitmap CCreditsWizardEditPagesList::renderThumbnail(const vesk::P<graphics::CGraphicDocument>& document) const {
    const int w = m_thumbWidth, h = m_thumbHeight;
    // Drawn at four times the size and scaled down, which smooths thin lines and small text.
    std::unique_ptr<wxBitmap> page(graphics::CGraphicContainer::renderDocumentToBitmap(
        4.0 * w, 4.0 * h, graphics::CRectD(0, 0, 100, 50), document, nullptr, false, graphics::CPointD(0, 0), 0));
    // A failed render leaves this image invalid, and the thumbnail shows the bare gradient.
    wxImage scaled = page && page->IsOk() ? page->ConvertToImage().Scale(w, h, wxIMAGE_QUALITY_HIGH) : wxImage();

    wxImage thumb(w, h);
    const wxColour top = creditsListColour(64, wxColour(120, 143, 155)), bottom = creditsListColour(65, wxColour(120, 143, 155));
    for (int y = 0; y < h; ++y) {
        const double t = h > 1 ? double(y) / (h - 1) : 0;
        auto mix = [t](int a, int b) { return (unsigned char)(a + (b - a) * t + 0.5); };
        const unsigned char r = mix(top.Red(), bottom.Red()), g = mix(top.Green(), bottom.Green()),
                            b = mix(top.Blue(), bottom.Blue());
        for (int x = 0; x < w; ++x) {
            unsigned char pr = r, pg = g, pb = b;
            if (scaled.IsOk()) {
                // With alpha 128, a value of 255 over a gradient value of 120 gives 128 + 59.8 +
                // 0.5, cut to 188.
                const double a = scaled.HasAlpha() ? scaled.GetAlpha(x, y) / 255.0 : 1.0;
                pr = (unsigned char)(scaled.GetRed(x, y) * a + r * (1 - a) + 0.5);
                pg = (unsigned char)(scaled.GetGreen(x, y) * a + g * (1 - a) + 0.5);
                pb = (unsigned char)(scaled.GetBlue(x, y) * a + b * (1 - a) + 0.5);
            }
            thumb.SetRGB(x, y, pr, pg, pb);
        }
    }
    // Fully opaque everywhere.
    thumb.InitAlpha();
    std::fill_n(thumb.GetAlpha(), size_t(w) * size_t(h), 255);
    return wxBitmap(thumb, 32);
}

}  // namespace med
