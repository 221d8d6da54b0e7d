// The program's message box: the skin's box when the editor's skin has a provider, wx's otherwise.
#pragma once

#include <wx/msgdlg.h>
#include <wx/window.h>

namespace med {

// Answers as the dialog's ShowModal: wxID_YES, wxID_NO, wxID_OK or wxID_CANCEL.
int showMessageBox(const wxString& message, const wxString& caption = wxMessageBoxCaptionStr,
                   long style = wxOK | wxCENTRE, wxWindow* parent = nullptr);

}  // namespace med
