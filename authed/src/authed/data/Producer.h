// Renders a disc project's menus into what the disc builders read: the disc menu description, a zip
// of the pages' resources and one PNG per button highlight in the work folder.
#pragma once

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stream.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "authed/data/Elements.h"
#include "authed/data/Project.h"
#include "brm/discmenuxml/DiscMenu.h"
#include "brm/discmenuxml/Menu.h"
#include "moviedisc/menu/InfileCreator.h"

namespace authed::data {

class CDiscMenuContentProducer : public vesk::CObject, public virtual graphics::moviedisc::IInfileFactory {
public:
    CDiscMenuContentProducer(const vesk::P<CProject>& project, const wxFileName& workFolder);

    // Raises when a file cannot be written.
    vesk::P<brm::discmenuxml::CContent> produce();

    const wxFileName& getResourceZip() const { return m_resourceZip; }
    double getPageDuration() const { return m_pageDuration; }

    void sortElement(graphics::moviedisc::IInfileCreator* creator, graphics::CGraphicLayers* layers,
                     const vesk::P<graphics::CGraphicElement>& element, const graphics::CRectD& contentBox) override;
    void fillMovieElement(graphics::moviedisc::IInfileCreator* creator, graphics::CGraphicDocument* page,
                          moviedisc::infilexml::CEffect* effect, const vesk::P<graphics::CGraphicElement>& element,
                          const graphics::CMatrixStack& placement, double duration,
                          const graphics::CPointD& targetSize) override;
    void authoringFilterMade(moviedisc::infilexml::CAuthoringFilter* filter, graphics::IResourceOutputStore* store) override;

    // The element alone at its place on a page of the output size; the bounding box of its painted
    // pixels, (0, 0, 0, 0) when it paints none.
    static wxImage renderElement(const vesk::P<graphics::CGraphicElement>& element, const graphics::CRectD& contentBox,
                                 int width, int height, brm::discmenuxml::Rect& painted);

protected:
    // Where the produced files are written; a stream that is not ok, or fails, raises.
    virtual std::unique_ptr<wxOutputStream> openOutput(const wxString& path);

private:
    struct CRun;
    void describePage(CRun& run, CPage& page);
    void renderButtons(CRun& run, CPage& page, brm::discmenuxml::CPage& out, graphics::CGraphicDocument& buttons,
                       std::vector<wxColour>& colours);
    wxString uniqueFile(const wxString& suffix);

    vesk::P<CProject> m_project;
    int m_width;
    int m_height;
    double m_pageDuration = 10.0;
    wxFileName m_workFolder;
    wxFileName m_resourceZip;
    std::vector<vesk::P<moviedisc::infilexml::CInfile>>* m_embedded = nullptr;
};

}  // namespace authed::data
