// Fills the placeholders of template documents: pairs of placeholder and replacement applied in order.
#pragma once

#include <wx/arrstr.h>

#include "graphics/GraphicContainer.h"

namespace graphics {

class CGraphicElementTextReplacer : public vesk::CObject {
public:
    void add(const wxString& placeholder, const wxString& replacement);
    // A placeholder "*" replaces the whole text so far.
    wxString replaceText(const wxString& text) const;
    // True when some text of the element was rewritten.
    bool replaceIn(CGraphicElement& element) const;
    void replaceInDocument(CGraphicContainer& container) const;

private:
    wxArrayString m_placeholders;
    wxArrayString m_replacements;
};

}  // namespace graphics
