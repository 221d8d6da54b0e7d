// The editor's message box: the skinned box drawn with the editor's skin.
#pragma once

#include "common/skin/SkinnedMessageDialog.h"

namespace med {

class wxMessageDialog : public common::skin::CSkinnedMessageDialog {
public:
    // style: wx's message-box bits (buttons, icon, default button). ShowModal answers the pressed
    // button's wx id.
    wxMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption = wxMessageBoxCaptionStr,
                    long style = wxOK | wxCENTRE, const wxPoint& position = wxDefaultPosition);
    ~wxMessageDialog() override;
};

}  // namespace med
