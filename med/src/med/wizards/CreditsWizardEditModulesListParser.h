// The credits templates of one credits type, read from the default skin's "creditsmodules.xml": a name
// and a small graphic document of text lines and picture frames per module.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/filename.h>

#include "graphics/GraphicContainer.h"
#include "vesk/Object.h"

class wxXmlNode;

namespace med {

class CCreditsWizardEditModulesListParser : public vesk::CObject {
public:
    // Reads the file at once; an unreadable file, or one without "creditsmodules", gives no modules.
    // Pages are 100 units wide and 100 / aspect high, aspect being the project's aspect ratio.
    CCreditsWizardEditModulesListParser(const wxFileName& file, int32_t creditsType);

    int getCount() const { return int(m_documents.size()); }
    wxString getName(int index) const { return m_names[size_t(index)]; }
    // Shared with every caller: clone it before changing it.
    vesk::P<graphics::CGraphicDocument> getDocument(int index) const { return m_documents.at(size_t(index)); }

private:
    // Null for a module element that is not to be listed.
    vesk::P<graphics::CGraphicDocument> readModule(const wxXmlNode* module, double aspect) const;

    int32_t m_creditsType;
    wxArrayString m_names;
    std::vector<vesk::P<graphics::CGraphicDocument>> m_documents;
};

}  // namespace med
