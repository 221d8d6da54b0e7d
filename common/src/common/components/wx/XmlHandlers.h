// Layout resources make the program-drawn controls: class="CBitmapButton", "CBitmapToggleButton" and
// "CQualityBitmapGauge", or a wxButton, wxToggleButton or wxGauge whose subclass= names one of them
// or a class derived from them.
#pragma once

#include <wx/xrc/xmlres.h>

namespace common::components::wx {

class CBitmapControlXmlHandler : public wxXmlResourceHandler {
public:
    CBitmapControlXmlHandler();
    bool CanHandle(wxXmlNode* node) override;
    wxObject* DoCreateResource() override;

private:
    // The class to make for the node: ours, or null when the node is not for this handler.
    const wxClassInfo* classFor(wxXmlNode* node) const;
};

// Puts the handler in front of wx's own ones, once.
void addBitmapControlXmlHandler();

}  // namespace common::components::wx
