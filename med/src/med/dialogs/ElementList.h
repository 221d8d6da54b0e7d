// The chosen pictures of the new-project wizard as numbered thumbnail tiles. Each tile is made the first
// time its row is drawn once the item's thumbnail exists; until then the row shows a placeholder. Mouse
// and key presses also go to the page that owns the list.
#pragma once

#include <memory>
#include <vector>

#include <wx/imaglist.h>

#include "med/controls/TileGrid.h"
#include "med/media/NewProjectWizardItem.h"

namespace med {

class CNewProjectWizardItemResolver;

class CElementList : public CTileGrid {
public:
    CElementList(wxWindow* parent, wxWindowID id, wxEvtHandler* eventTarget);
    ~CElementList() override;

    // The file name without folder and extension.
    wxString OnGetItemText(long row) const override;
    int OnGetItemImage(long row) const override;

    // Deferred: only the reference is kept until rebuild.
    void addItem(const vesk::P<CNewProjectWizardItem>& item, bool deferred);
    void removeItemAt(int index);
    void insertItemAt(int index, const vesk::P<CNewProjectWizardItem>& item);
    void setItems(const std::vector<vesk::P<CNewProjectWizardItem>>& items) { m_items = items; }
    const std::vector<vesk::P<CNewProjectWizardItem>>& getItems() const { return m_items; }
    // The row of the item, -1 when it is not in the list.
    int indexOf(const CNewProjectWizardItem* item) const;
    vesk::P<CNewProjectWizardItem> getItem(int row) const;
    int getCount() const { return int(m_items.size()); }
    void swapWith(int row, CNewProjectWizardItem* item);
    // New images and numbers for every item; the view stays where it was scrolled.
    void rebuild();
    void invalidateRow(int row);
    void invalidateItem(CNewProjectWizardItem* item);
    void setResolver(CNewProjectWizardItemResolver* resolver) { m_resolver = resolver; }
    void setCurrentItem(const vesk::P<CNewProjectWizardItem>& item) { m_currentItem = item; }
    const vesk::P<CNewProjectWizardItem>& getCurrentItem() const { return m_currentItem; }
    bool isTileReady(int row) const { return row >= 0 && size_t(row) < m_tileReady.size() && m_tileReady[size_t(row)]; }
    const wxSize& getTileSize() const { return m_tileSize; }

    // The thumbnail turned by the orientation code (1 a quarter clockwise, 2 upside down, 3 a quarter
    // counter-clockwise) and fitted into the tile, keeping its proportions.
    static wxSize fitIntoTile(const wxSize& picture, const wxSize& tile);
    static wxImage orient(const wxImage& image, int code);

protected:
    void paintOver(wxDC& dc) override;

private:
    void forward(wxEvent& event);
    wxBitmap placeholderFor(const CNewProjectWizardItem& item) const;
    wxBitmap* makePlaceholder(const wxString& name) const;
    wxBitmap renderTile(const CNewProjectWizardItem& item) const;
    void renumber();

    std::unique_ptr<wxImageList> m_imageList;
    wxEvtHandler* m_eventTarget;
    std::vector<vesk::P<CNewProjectWizardItem>> m_items;
    mutable std::vector<bool> m_tileReady;
    vesk::P<CNewProjectWizardItem> m_currentItem;
    CNewProjectWizardItemResolver* m_resolver = nullptr;
    std::unique_ptr<wxBitmap> m_placeholderBitmap;
    std::unique_ptr<wxBitmap> m_loadingBitmap;
    wxSize m_tileSize;
};

// The text on the skin's counter badge, its corner at the corner of the area the flags name
// (wxRIGHT | wxBOTTOM, wxRIGHT | wxTOP).
void drawCornerLabel(wxDC& dc, const wxRect& area, const wxString& text, const wxColour& colour, int corner);

}  // namespace med
