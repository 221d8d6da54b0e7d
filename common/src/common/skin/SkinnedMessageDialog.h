// The program's message box: the skin's icon, the message and up to four buttons, skinned like every
// other window. Same style bits and answers as wx's message dialog; without a skin it is wx's.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <memory>

#include "common/skin/SkinProvider.h"
#include "common/skin/SkinTraverser.h"

namespace common::skin {

class CSkinnedMessageDialogBase : public wxDialog {
public:
    CSkinnedMessageDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                              const wxSize& size, long style);
    ~CSkinnedMessageDialogBase() override;

protected:
    virtual void onButtonClick(wxCommandEvent& event) { event.Skip(); }

    wxStaticBitmap* icon = nullptr;
    wxStaticText* messageLabel = nullptr;
    wxButton* yesButton = nullptr;
    wxButton* noButton = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

private:
    void clicked(wxCommandEvent& event) { onButtonClick(event); }
};

class CSkinnedMessageDialog : public CSkinnedMessageDialogBase {
public:
    // provider may be null: ShowModal then shows wx's message dialog.
    CSkinnedMessageDialog(vesk::gui::IBaseSkinProvider* provider, wxWindow* parent, const wxString& message,
                          const wxString& caption = wxMessageBoxCaptionStr, long style = wxOK | wxCENTRE,
                          const wxPoint& position = wxDefaultPosition);
    ~CSkinnedMessageDialog() override;

    // 5103 Yes, 5104 No, 5100 Ok, 5101 Cancel; closed otherwise: No when shown, else Cancel.
    int ShowModal() override;

    wxStaticBitmap* getIconControl() const { return icon; }
    wxStaticText* getMessageLabel() const { return messageLabel; }
    long getStyle() const { return m_style; }
    // wxID_YES, wxID_NO, wxID_OK or wxID_CANCEL; null for other ids.
    wxButton* getButton(int answer) const;
    // The image the style bits choose.
    static int iconImageFor(long style);
    // Beside the caption, the title bar holds the frame's buttons and margins: pixels at 96 DPI.
    static constexpr int kTitleBarRoom = 150;

protected:
    void onButtonClick(wxCommandEvent& event) override;

private:
    std::shared_ptr<CBaseSkinTraverser> m_traverser;
    vesk::P<vesk::gui::IBaseSkinProvider> m_provider;
    wxString m_message;
    wxString m_caption;
    long m_style;
    wxPoint m_position;
    bool m_buttonPressed = false;
};

}  // namespace common::skin
