// What the credits tests share: a result as its XML text, and presses of the wizard's buttons.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <wx/sstream.h>
#include <wx/tglbtn.h>
#include <wx/window.h>
#include <wx/xml/xml.h>

#include "med/project/CreditsWizardResult.h"

namespace med::test {

inline std::string xmlOf(const med::CCreditsWizardResult& result) {
    wxXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "credits");
    document.SetRoot(root);
    result.writeXml(root);
    wxStringOutputStream out;
    document.Save(out);
    return out.GetString().utf8_string();
}

inline void click(wxWindow* button) {
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

inline void toggle(wxWindow* button) {
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

}  // namespace med::test
