// The credits templates of one type as a list of thumbnails with their names, read once from the default
// skin's "creditsmodules.xml". The editor pages copy a module's document before they apply it.
#pragma once

#include <cstdint>

#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "med/wizards/CreditsWizardEditModulesListParser.h"

namespace med {

class CCreditsWizardEditModulesList : public wxListView {
public:
    // creditsType 0 lists the scrolling modules, 1 the fading ones.
    CCreditsWizardEditModulesList(wxWindow* parent, wxWindowID id, int32_t creditsType);
    ~CCreditsWizardEditModulesList() override;

    // The parser's shared document; the caller checks the row.
    vesk::P<graphics::CGraphicDocument> getModule(int row) const { return m_pParser->getDocument(row); }
    int getModuleCount() const { return m_pParser->getCount(); }
    wxImageList* getThumbnails() const { return m_pImageList; }

    // The name and picture of a row.
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override { return int(item); }

    // A module's thumbnail: its picture frames as grey boxes, over the skin's gradient, fully opaque.
    static wxBitmap renderThumbnail(const vesk::P<graphics::CGraphicDocument>& module, int width, int height);

private:
    wxImageList* m_pImageList = nullptr;
    vesk::P<CCreditsWizardEditModulesListParser> m_pParser;
};

}  // namespace med
