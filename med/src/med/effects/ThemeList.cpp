/*
 * Fills a tile grid with themes from three managers and supplies the text and picture of each row.
 * setThemes does the filtering and sorting, then rebuilds the image list and the prepared flags in
 * step, so that a row number is also the index of its picture and its flag. Theme rows start with
 * an empty placeholder, which OnGetItemImage replaces on first request with the result of
 * makeRowPicture. With the "No Theme" row on, row n shows theme n - 1, and row 0 has a picture
 * made in advance.
 */
#include "med/effects/ThemeList.h"

#include <algorithm>

#include <wx/dcmemory.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "wxutil/EditorError.h"

namespace med {

namespace {

vesk::P<CSkinManager> skin() { return vesk::getGlobal<CSkinManager>(); }
vesk::P<CDivadAvidavApp> application() { return vesk::getGlobal<CDivadAvidavApp>(); }

// Works on a copy, so the source picture does not gain an alpha channel.
wxImage withAlpha(const wxImage& source) {
    wxImage image = source.Copy();
    if (!image.HasAlpha()) image.InitAlpha();
    return image;
}

}  // namespace

void drawOver(wxImage& image, const wxImage& source, int x, int y) {
    if (!image.IsOk() || !source.IsOk()) return;
    if (!image.HasAlpha()) image.InitAlpha();
    const wxImage picture = withAlpha(source);
    for (int py = 0; py < picture.GetHeight(); ++py) {
        const int ty = y + py;
        // Parts outside the image are clipped, so negative offsets and pictures larger than the
        // image are allowed.
        if (ty < 0 || ty >= image.GetHeight()) continue;
        for (int px = 0; px < picture.GetWidth(); ++px) {
            const int tx = x + px;
            if (tx < 0 || tx >= image.GetWidth()) continue;
            const int a = picture.GetAlpha(px, py);
            if (a == 0) continue;
            const int b = image.GetAlpha(tx, ty);
            // Source over destination, straight alpha.
            const int out = a + b * (255 - a) / 255;
            // With a = 128 over an opaque pixel (b = 255), out is 255, and a source value of 200
            // over 100 gives (25600 + 12700) / 255 = 150. Over a fully transparent pixel the
            // source colour and alpha are taken as they are.
            const auto mix = [&](int s, int d) { return out ? (s * a + d * b * (255 - a) / 255) / out : 0; };
            image.SetRGB(tx, ty, (unsigned char)mix(picture.GetRed(px, py), image.GetRed(tx, ty)),
                         (unsigned char)mix(picture.GetGreen(px, py), image.GetGreen(tx, ty)),
                         (unsigned char)mix(picture.GetBlue(px, py), image.GetBlue(tx, ty)));
            image.SetAlpha(tx, ty, (unsigned char)out);
        }
    }
}

// The tile size of 1 by 1 is provisional: the real one needs the thumbnail size and the font,
// which are set first. The downloaded manager is not kept here; setThemes asks the application for
// it each time.
CThemeList::CThemeList(wxWindow* parent, wxWindowID id) : CTileGrid(parent, id, wxSize(1, 1)) {
    SetBackgroundColour(wxNullColour);
    if (const auto app = application()) {
        m_programThemes = app->getProgramThemeManager();
        m_userThemes = app->getUserThemeManager();
    }
    SetMinSize(wxSize(scaleForDpi(225), -1));
    m_thumbnailSize = wxSize(scaleForDpi(129), scaleForDpi(86));
    m_imageList = std::make_unique<wxImageList>(m_thumbnailSize.x, m_thumbnailSize.y, true);
    try {
        if (const auto skins = skin()) SetFont(skins->getFont(8));
    } catch (const std::exception&) {
        // A skin without that font leaves the system's.
    }
    // The text height is measured in a memory DC, which needs a bitmap selected, so one pixel is
    // enough.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(GetFont());
    // At a scale of 1 a tile is 139 wide and 106 plus one text line high.
    setTileSpacing(wxSize(m_thumbnailSize.x + scaleForDpi(10),
                          m_thumbnailSize.y + scaleForDpi(20) + dc.GetTextExtent("X").GetHeight()));
}

// The image list is a member and dies before the base class does, so the grid has to let go of it
// first.
CThemeList::~CThemeList() { setImageList(nullptr); }

// Aspect mode 2 selects format 0 (4:3); other modes, or no application, select format 1 (16:9).
int CThemeList::projectFormat() {
    const auto app = application();
    return app && app->getAspectMode() == 2 ? 0 : 1;
}

void CThemeList::setThemes(int category, int slot) {
    Freeze();
    m_slot = slot;
    m_imageList->RemoveAll();
    m_themes.clear();
    m_prepared.clear();
    const auto app = application();
    const int format = projectFormat();
    const wxString tag = theme::getCategoryTag(slot);
    for (const auto& manager : {m_programThemes, m_userThemes, app ? app->getDownloadedThemeManager() : nullptr}) {
        if (!manager) continue;
        for (int i = 0; i < manager->getThemeCount(); ++i) {
            const auto theme = manager->getTheme(i);
            const auto shown = theme ? theme->getFormat(format) : nullptr;
            // Drops packages that could not be read as well as themes without the project's
            // format.
            if (!shown || !shown->isLoaded()) continue;
            if (category != 0 && theme->getCategory() != category) continue;
            // For logos or subtitles a theme must carry the part's tag, except that category 1
            // themes are admitted without it.
            if (slot != 0 && theme->getCategory() != 1 && !theme->getFormat(0)->hasTag(tag)) continue;
            m_themes.push_back(theme);
        }
    }
    sortThemes();
    const wxBitmap empty(m_thumbnailSize, 32);
    // Row 0 has no theme behind it, so its picture is made now and marked prepared. Three themes
    // then give four pictures, four flags and an item count of four.
    if (m_noThemeRow) {
        wxImage first = transparentImage();
        drawOver(first, dynamicBackground(), 0, 0);
        m_imageList->Add(wxBitmap(first, 32));
        m_prepared.push_back(true);
    }
    for (size_t i = 0; i < m_themes.size(); ++i) {
        m_imageList->Add(empty);
        m_prepared.push_back(false);
    }
    setImageList(m_imageList.get());
    setItemCount(long(m_themes.size()) + (m_noThemeRow ? 1 : 0));
    Thaw();
    refreshTiles();
}

vesk::P<theme::CTheme> CThemeList::getTheme(int index) const {
    // Row 0 of a list with the "No Theme" row arrives here as index -1 and gives null.
    return index >= 0 && size_t(index) < m_themes.size() ? m_themes[size_t(index)] : nullptr;
}

void CThemeList::addHighlightedName(const wxString& name) {
    m_highlightedNames.push_back(name.Lower());
    // Only the themes are reordered; pictures already made stay at their row numbers until
    // setThemes runs.
    sortThemes();
}

void CThemeList::sortThemes() {
    const auto highlighted = [this](const vesk::P<theme::CTheme>& theme) {
        const wxString name = theme->getName().Lower();
        return std::find(m_highlightedNames.begin(), m_highlightedNames.end(), name) != m_highlightedNames.end();
    };
    std::sort(m_themes.begin(), m_themes.end(), [&](const auto& a, const auto& b) {
        const bool ha = highlighted(a), hb = highlighted(b);
        // When just one of the two is highlighted, it goes first; otherwise the display names
        // decide. Highlighting compares the package name, not the display name.
        if (ha != hb) return ha;
        return a->getDisplayName().compare(b->getDisplayName()) < 0;
    });
}

wxString CThemeList::OnGetItemText(long row) const {
    if (m_noThemeRow) {
        if (row == 0) return localizeWx("med.CThemeList.noTheme", "No Theme");
        --row;
    }
    const auto theme = getTheme(int(row));
    return theme ? theme->getDisplayName() : wxString();
}

wxImage CThemeList::transparentImage() const {
    wxImage image(m_thumbnailSize);
    image.InitAlpha();
    // InitAlpha leaves the new image opaque, so its alpha is set to 0 here.
    std::fill_n(image.GetAlpha(), size_t(m_thumbnailSize.x) * size_t(m_thumbnailSize.y), (unsigned char)0);
    return image;
}

wxImage CThemeList::dynamicBackground() const {
    try {
        return skin()->loadBitmap("theme_thumb_dynamic_background.png", false, false, m_thumbnailSize)
            ->getBitmap()
            .ConvertToImage()
            .Scale(m_thumbnailSize.x, m_thumbnailSize.y, wxIMAGE_QUALITY_HIGH);
    } catch (const CError&) {
        // drawOver ignores an image that is not OK, so a missing background leaves the target
        // unchanged.
        return wxImage();
    }
}

wxBitmap CThemeList::makeRowPicture(long row) const {
    const auto theme = getTheme(int(m_noThemeRow ? row - 1 : row));
    const auto format = theme ? theme->getFormat(projectFormat()) : nullptr;
    const wxBitmap* transparent = format ? format->getTransparentThumbnail(m_slot) : nullptr;
    const wxBitmap* opaque = format ? format->getThumbnail(m_slot) : nullptr;
    wxImage picture;
    // A usable transparent thumbnail wins over an opaque one, since it can be laid over the
    // background. The opaque one is used only when it is the sole usable picture.
    if ((transparent && transparent->IsOk()) || !(opaque && opaque->IsOk())) {
        // Without either thumbnail the dynamic background shows alone.
        picture = transparentImage();
        drawOver(picture, dynamicBackground(), 0, 0);
        if (transparent && transparent->IsOk())
            drawOver(picture,
                     transparent->ConvertToImage().Scale(m_thumbnailSize.x, m_thumbnailSize.y, wxIMAGE_QUALITY_HIGH),
                     0, 0);
    } else {
        picture = opaque->ConvertToImage().Scale(m_thumbnailSize.x, m_thumbnailSize.y, wxIMAGE_QUALITY_HIGH);
    }
    if (theme && theme->isDownloaded()) {
        try {
            // The badge keeps its own size and sits 5 pixels from the top left corner.
            drawOver(picture, skin()->getBitmap("32x32_dlc.png")->getBitmap().ConvertToImage(), 5, 5);
        } catch (const CError&) {
            // A skin without the badge shows the picture alone.
        }
    }
    return wxBitmap(withAlpha(picture), 32);
}

int CThemeList::OnGetItemImage(long row) const {
    if (row < 0 || row >= getItemCount()) return -1;
    // Row 0 must not reach makeRowPicture when it is the "No Theme" row, as its picture would be
    // replaced.
    if ((m_noThemeRow && row == 0) || isPrepared(row)) return int(row);
    m_imageList->Replace(int(row), makeRowPicture(row));
    // Set after the replacement, so a row whose picture throws is tried again at the next request.
    m_prepared[size_t(row)] = true;
    return int(row);
}

}  // namespace med
