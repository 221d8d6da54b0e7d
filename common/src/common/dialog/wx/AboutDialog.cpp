#include "common/dialog/wx/AboutDialog.h"

#include <wx/hyperlink.h>

#include "wxutil/DialogTexts.h"

namespace common::dialog::wx {

namespace {

struct SMaker {
    wxString name = "Tervalon";
    wxString address = "https://www.tervalon.example";
};

SMaker& maker() {
    static SMaker value;
    return value;
}

}  // namespace

void CAboutDialog::setMaker(const wxString& name, const wxString& address) {
    maker().name = name;
    maker().address = address;
}

wxString CAboutDialog::getMakerName() { return maker().name; }
wxString CAboutDialog::getMakerAddress() { return maker().address; }

CAboutDialog::CAboutDialog(wxWindow* parent, const wxBitmap* banner, const wxString& secondLine,
                           const wxString& productName, const wxString& version)
    : CAboutDialogBase(parent, wxID_ANY, translated("About"), wxDefaultPosition, wxSize(499, 347),
                       wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    if (banner && banner->IsOk()) {
        const wxSize size(banner->GetWidth(), banner->GetHeight());
        m_headerBitmap->SetBitmap(*banner);
        m_headerBitmap->SetSize(size);
        m_headerBitmap->SetMinSize(size);
        m_headerBitmap->SetMaxSize(size);
    } else {
        m_headerBitmap->Enable(false);
        m_headerBitmap->Hide();
    }
    // The banner's width inside the window manager's frame, which would otherwise cut its sides.
    SetClientSize(banner && banner->IsOk() ? banner->GetWidth() : 400, GetClientSize().y);
    m_iconBitmap->Hide();
    m_subtitleText->SetLabel(secondLine);
    m_titleText->SetLabel(wxString::Format("%s, v%s", productName, version));
    SetTitle(localizeWx("common.dialog.wx.about.title", "About"));
    m_closeButton->SetLabel(localizeWx("common.dialog.wx.close", "Close"));
    // Escape closes the dialog as Close does: the button carries an id of its own, so wx finds no cancel button.
    SetEscapeId(m_closeButton->GetId());
    addLink(getMakerName(), getMakerAddress());
    addLink("wxWidgets", "https://www.wxwidgets.org");
    // On a busy desktop the window manager maps the dialog after the wrap of runModal, whose width was still
    // none: wrap again whenever the texts get a width of their own.
    m_textWindow->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (m_textWindow->GetClientSize().x == m_wrappedWidth) return;
        CallAfter([this] {
            wrapTexts();
            Layout();
        });
    });
}

void CAboutDialog::updateVirtualSize(wxWindow* newest) {
    m_textWindow->Layout();
    if (newest) {
        const wxRect rect = newest->GetRect();
        m_contentHeight = rect.GetBottom() + 1;
    }
    m_textWindow->SetVirtualSize(m_textWindow->GetVirtualSize().x - 25, m_contentHeight);
}

void CAboutDialog::addText(const wxString& text) {
    auto* line = new wxStaticText(m_textWindow, wxID_ANY, text);
    m_textWindow->GetSizer()->Add(line, 0, wxALL | wxEXPAND, 5);
    updateVirtualSize(line);
}

void CAboutDialog::addLink(const wxString& label, const wxString& address) {
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(new wxStaticText(m_textWindow, wxID_ANY, label), 0, wxEXPAND, 0);
    auto* link = new wxHyperlinkCtrl(m_textWindow, wxID_ANY, address, address, wxDefaultPosition, wxDefaultSize,
                                     wxNO_BORDER | wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT);
    box->Add(link, 0, 0, 0);
    m_textWindow->GetSizer()->Add(box, 0, wxALL | wxEXPAND, 5);
    updateVirtualSize(link);
}

void CAboutDialog::addFfmpegNotice(const wxString& applicationName) {
    wxString text = localizeWx("common.dialog.wx.CAboutDialog.AboutFfmpeg",
                               "%APPNAME% uses parts of the FFmpeg library, which is licensed under the GNU Lesser "
                               "General Public License version 2.1. Its text can be found in the installation "
                               "directory.");
    text.Replace("%APPNAME%", applicationName, true);
    addText(text);
    addLink("ffmpeg", "https://ffmpeg.org");
}

int CAboutDialog::runModal() {
    wrapTexts();
    Layout();
    CentreOnParent(wxBOTH);
    // Under a window manager the dialog has its width only once it is mapped: wrap again then.
    CallAfter([this] {
        wrapTexts();
        Layout();
    });
    return ShowModal();
}

void CAboutDialog::wrapText(wxStaticText* text, int width) {
    // Wrap() breaks the label itself: every wrapping starts again from the text as it was given.
    const auto kept = m_givenTexts.try_emplace(text, text->GetLabel()).first;
    text->SetLabel(kept->second);
    text->Wrap(width);
}

void CAboutDialog::wrapTexts() {
    const int panelWidth = m_infoPanel->GetClientSize().x;
    wrapText(m_subtitleText, panelWidth);
    wrapText(m_titleText, panelWidth);
    m_infoPanel->Layout();
    m_wrappedWidth = m_textWindow->GetClientSize().x;
    const int textWidth = m_wrappedWidth - 25;
    for (wxWindow* child : m_textWindow->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child)) wrapText(text, textWidth);
    m_textWindow->FitInside();
    m_textWindow->Layout();
    wxWindow* last = m_textWindow->GetChildren().empty() ? nullptr : m_textWindow->GetChildren().back();
    if (last) m_contentHeight = last->GetRect().GetBottom() + 1;
    m_textWindow->SetVirtualSize(m_textWindow->GetVirtualSize().x - 25, m_contentHeight);
}

void CAboutDialog::onCloseClicked(wxCommandEvent&) { EndModal(wxID_OK); }

}  // namespace common::dialog::wx
