// The themes of the program, the user and the downloads as a grid of thumbnails: filtered by category and
// by the part of the design shown (whole theme, logos, subtitles), chosen names first, each picture made
// when its tile is first drawn.
#pragma once

#include <memory>
#include <vector>

#include <wx/imaglist.h>

#include "med/effects/ThemeManager.h"
#include "med/controls/TileGrid.h"

namespace med {

class CThemeList : public CTileGrid {
public:
    CThemeList(wxWindow* parent, wxWindowID id);
    ~CThemeList() override;

    // Category 0 admits every category; slot 0 whole theme, 1 logos, 2 subtitles.
    void setThemes(int category, int slot);
    // The shown theme at that index (a row number less one with the "No Theme" row); null outside.
    vesk::P<theme::CTheme> getTheme(int index) const;
    int getThemeCount() const { return int(m_themes.size()); }
    int getSlot() const { return m_slot; }
    bool hasNoThemeRow() const { return m_noThemeRow; }
    // Takes effect at the next setThemes.
    void setNoThemeRow(bool on) { m_noThemeRow = on; }
    // Themes of that package name (any case) sort first; the pictures are made again by setThemes.
    void addHighlightedName(const wxString& name);
    const wxSize& getThumbnailSize() const { return m_thumbnailSize; }
    bool isPrepared(long row) const { return row >= 0 && size_t(row) < m_prepared.size() && m_prepared[size_t(row)]; }

    wxString OnGetItemText(long row) const override;
    int OnGetItemImage(long row) const override;

private:
    void sortThemes();
    // The format the project's picture format shows: 1 for 16:9, else 0.
    static int projectFormat();
    wxImage transparentImage() const;
    wxImage dynamicBackground() const;
    wxBitmap makeRowPicture(long row) const;

    vesk::P<CThemeManager> m_programThemes;
    vesk::P<CThemeManager> m_userThemes;
    wxSize m_thumbnailSize;
    std::unique_ptr<wxImageList> m_imageList;
    mutable std::vector<bool> m_prepared;
    std::vector<vesk::P<theme::CTheme>> m_themes;
    int m_slot = 0;
    bool m_noThemeRow = false;
    std::vector<wxString> m_highlightedNames;
};

// Draws the picture over the image at (x, y) by its alpha, the image's own alpha growing to match.
void drawOver(wxImage& image, const wxImage& picture, int x, int y);

}  // namespace med
