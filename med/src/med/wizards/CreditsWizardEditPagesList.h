// The strip of page thumbnails of the fading credits editor: one numbered item per credits page, in
// playback order, with a flag per page telling whether the user changed it since a template was applied.
#pragma once

#include <vector>

#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "graphics/GraphicContainer.h"

namespace med {

class CCreditsWizardEditPagesList : public wxListView {
public:
    CCreditsWizardEditPagesList(wxWindow* parent, wxWindowID id);
    ~CCreditsWizardEditPagesList() override;

    void addPage(const vesk::P<graphics::CGraphicDocument>& document);
    // Nothing happens without a selection.
    void deleteSelectedPage();
    void clearPages();
    // Only for a document that is one of the pages itself.
    void updateThumbnail(const vesk::P<graphics::CGraphicDocument>& document);
    // The caller checks the index.
    vesk::P<graphics::CGraphicDocument> getPage(int index) const { return m_pages[size_t(index)]; }
    int getPageCount() const { return int(m_pages.size()); }
    bool isPageModified(int index) const { return m_modified[size_t(index)]; }
    void setPageModified(int index, bool modified) { m_modified[size_t(index)] = modified; }
    wxImageList* getThumbnails() const { return m_thumbnails; }

    // "Page %NUMBER%" in the current language, every placeholder replaced by index + 1.
    static wxString pageLabel(int index);

    // The virtual list's label and thumbnail of an item.
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override { return int(item); }

private:
    wxBitmap renderThumbnail(const vesk::P<graphics::CGraphicDocument>& document) const;
    void countChanged();

    std::vector<vesk::P<graphics::CGraphicDocument>> m_pages;
    std::vector<bool> m_modified;
    wxImageList* m_thumbnails = nullptr;
    int m_thumbWidth = 0, m_thumbHeight = 0;
};

}  // namespace med
