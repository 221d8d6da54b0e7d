// Layout resources make the editor's skinned controls by class name, or through subclass= on
// wxButton, wxToggleButton, wxPanel, wxSplitterWindow or wxStaticBitmap.
#pragma once

#include <wx/xrc/xmlres.h>

namespace med {

class CEditorControlsXmlHandler : public wxXmlResourceHandler {
public:
    CEditorControlsXmlHandler();
    bool CanHandle(wxXmlNode* node) override;
    wxObject* DoCreateResource() override;

private:
    const wxClassInfo* classFor(wxXmlNode* node) const;
};

// Puts the handler in front of wx's and the skin engine's, once.
void addEditorControlsXmlHandler();

}  // namespace med
