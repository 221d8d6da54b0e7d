// The editor main window's splitter: the skinned splitter with the editor's look (palette sash colour,
// thin sash, dotted grip), whose sash pictures may be shared skin images kept alive here.
#pragma once

#include <map>

#include "common/components/wx/SplitterWindow.h"
#include "med/services/SkinManager.h"

namespace med {

class CDivadAvidavSplitterWindow : public common::components::wx::CSplitterWindow {
public:
    CDivadAvidavSplitterWindow();
    ~CDivadAvidavSplitterWindow() override;

    // State 0 is the normal sash, 1 the one under the pointer.
    void setSashBitmap(bool hot, wxBitmap* bitmap, bool takeOwnership) override;
    virtual void setSashImage(int state, const vesk::P<CSkinManagerBitmap>& image);

    const std::map<int, vesk::P<CSkinManagerBitmap>>& sashImages() const { return m_sashImages; }
    // The sash thickness the editor's look asks for, in pixels.
    int getSashThickness() const { return m_sashThickness; }

private:
    std::map<int, vesk::P<CSkinManagerBitmap>> m_sashImages;
    int m_sashThickness = 0;
    wxDECLARE_DYNAMIC_CLASS(CDivadAvidavSplitterWindow);
};

}  // namespace med
