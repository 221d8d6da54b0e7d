// The About box: banner, product line, a second line and a scrolling area of texts and links.
#pragma once

#include <map>

#include "wxutil/DialogBases.h"

namespace common::dialog::wx {

class CAboutDialog : public CAboutDialogBase {
public:
    // Without a banner object the dialog is 400 pixels wide.
    CAboutDialog(wxWindow* parent, const wxBitmap* banner, const wxString& secondLine, const wxString& productName,
                 const wxString& version);

    virtual void wrapTexts();

    void addText(const wxString& text);
    void addLink(const wxString& label, const wxString& address);
    void addFfmpegNotice(const wxString& applicationName);
    int runModal();
    void onCloseClicked(wxCommandEvent& event) override;

    int getContentHeight() const { return m_contentHeight; }

    // The maker's name and web address shown in the first link row: settings of the program.
    static void setMaker(const wxString& name, const wxString& address);
    static wxString getMakerName();
    static wxString getMakerAddress();

private:
    void updateVirtualSize(wxWindow* newest);
    void wrapText(wxStaticText* text, int width);

    int m_contentHeight = 0;
    int m_wrappedWidth = -1;
    std::map<wxStaticText*, wxString> m_givenTexts;
};

}  // namespace common::dialog::wx
