#include "common/skin/SkinnedMessageDialog.h"

#include <wx/clntdata.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "vesk/gui/win32/WxFileNames.h"
#include "vesk/win32/SystemInformation.h"
#include "wxutil/LanguageManager.h"
#include "wxutil/Utils.h"

namespace common::skin {

namespace {

int scaledByDpi(int value, int dpi) { return value * dpi / 96; }

int screenDpi() {
    const int dpi = vesk::getGlobal<vesk::ISystemInformation>()->getDpi();
    return dpi > 0 ? dpi : 96;
}

}  // namespace

CSkinnedMessageDialogBase::CSkinnedMessageDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                                     const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "skinnedMessageBox") {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* content = new wxBoxSizer(wxVERTICAL);
    icon = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxSize(75, 75));
    content->Add(icon, 0, wxALIGN_CENTER | wxALL, 5);
    content->Add(0, 20, 0, wxEXPAND, 5);
    messageLabel = new wxStaticText(this, wxID_ANY, wxutil::translateWxText("MyLabel"), wxDefaultPosition,
                                    wxDefaultSize, 0, "message");
    messageLabel->Wrap(-1);
    content->Add(messageLabel, 0, wxALIGN_CENTER | wxALL, 5);
    outer->Add(content, 1, wxEXPAND | wxALL, 20);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(0, 0, 1, wxEXPAND, 5);
    // Named, as the box itself is, for whoever answers it without a person (the tests).
    const auto button = [this](const wxString& label, const char* name) {
        return new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, name);
    };
    yesButton = button(wxutil::translateWxText("Yes"), "yes");
    noButton = button(wxutil::translateWxText("No"), "no");
    okButton = button(wxutil::translateWxText("Ok"), "ok");
    cancelButton = button(wxutil::translateWxText("Cancel"), "cancel");
    for (wxButton* b : {yesButton, noButton, okButton, cancelButton}) {
        row->Add(b, 0, wxALL, 5);
        b->Bind(wxEVT_BUTTON, &CSkinnedMessageDialogBase::clicked, this);
    }
    row->Add(0, 0, 1, wxEXPAND, 5);
    outer->Add(row, 0, wxEXPAND | wxALL, 5);
    SetSizer(outer);
    Layout();
    Centre(wxBOTH);
}

CSkinnedMessageDialogBase::~CSkinnedMessageDialogBase() {
    for (wxButton* b : {yesButton, noButton, okButton, cancelButton})
        b->Unbind(wxEVT_BUTTON, &CSkinnedMessageDialogBase::clicked, this);
}

CSkinnedMessageDialog::CSkinnedMessageDialog(vesk::gui::IBaseSkinProvider* provider, wxWindow* parent,
                                             const wxString& message, const wxString& caption, long style,
                                             const wxPoint& position)
    : CSkinnedMessageDialogBase(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(724, 436),
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_provider(vesk::P<vesk::gui::IBaseSkinProvider>::share(provider)),
      // A file name in the text may hold bytes that are not UTF-8: each shows as a replacement character.
      m_message(vesk::gui::win32::shownFileName(message)),
      m_caption(vesk::gui::win32::shownFileName(caption)),
      m_style(style),
      m_position(position) {
    // The shown label is wrapped to the box's width; readers such as screen-reader bridges and tests
    // take the message whole from here.
    messageLabel->SetClientObject(new wxStringClientData(m_message));
    // Fit guesses the window manager's frame; a larger frame than guessed takes its room from the message.
    // Once framed, the box grows until its content fits inside the frame it got.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (!GetSizer()) return;
        const wxSize content = GetSizer()->GetMinSize(), inside = GetClientSize();
        if (inside.x >= content.x && inside.y >= content.y) return;
        CallAfter([this, content, inside] {
            SetClientSize(wxSize(std::max(inside.x, content.x), std::max(inside.y, content.y)));
            Layout();
        });
    });
    // Escape closes the box as the close box does (GTK windows have no such key of their own).
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            Close();
        else
            event.Skip();
    });
    if (m_provider)
        m_traverser = std::make_shared<CBaseSkinTraverser>(std::make_shared<CBaseSkinMessageOverride>(), provider);
}

CSkinnedMessageDialog::~CSkinnedMessageDialog() { m_provider = nullptr; }

wxButton* CSkinnedMessageDialog::getButton(int answer) const {
    switch (answer) {
        case wxID_YES: return yesButton;
        case wxID_NO: return noButton;
        case wxID_OK: return okButton;
        case wxID_CANCEL: return cancelButton;
        default: return nullptr;
    }
}

int CSkinnedMessageDialog::iconImageFor(long style) {
    if (style & wxICON_EXCLAMATION) return MessageDialog_Exclamation;
    if (style & wxICON_HAND) return MessageDialog_Error;
    if (style & wxICON_QUESTION) return MessageDialog_Question;
    return MessageDialog_Information;
}

void CSkinnedMessageDialog::onButtonClick(wxCommandEvent& event) {
    m_buttonPressed = true;
    wxObject* source = event.GetEventObject();
    if (source == okButton)
        EndModal(wxID_OK);
    else if (source == yesButton)
        EndModal(wxID_YES);
    else if (source == noButton)
        EndModal(wxID_NO);
    else if (source == cancelButton)
        EndModal(wxID_CANCEL);
    else
        m_buttonPressed = false;
}

int CSkinnedMessageDialog::ShowModal() {
    if (!m_provider) {
        wxMessageDialog plain(GetParent(), m_message, m_caption, m_style, m_position);
        return plain.ShowModal();
    }
    m_buttonPressed = false;
    const int dpi = screenDpi();
    const wxSize iconSize(scaledByDpi(icon->GetSize().x, dpi), scaledByDpi(icon->GetSize().y, dpi));
    icon->SetMinSize(iconSize);
    icon->SetSize(iconSize);
    SetSize(wxSize(scaledByDpi(GetSize().x, dpi), scaledByDpi(GetSize().y, dpi)));

    messageLabel->SetLabel(m_message);
    messageLabel->InvalidateBestSize();
    SetTitle(m_caption);

    const struct {
        wxButton* button;
        long bit;
    } shown[] = {{yesButton, wxYES}, {noButton, wxNO}, {okButton, wxOK}, {cancelButton, wxCANCEL}};
    for (const auto& s : shown) s.button->Show((m_style & s.bit) != 0);
    wxButton* focus = nullptr;
    if (m_style & wxNO_DEFAULT) {
        if (noButton->IsShown()) focus = noButton;
        if (cancelButton->IsShown()) focus = cancelButton;
    } else {
        if (okButton->IsShown()) focus = okButton;
        if (yesButton->IsShown()) focus = yesButton;
    }

    {
        wxBitmap picture(iconSize.x, iconSize.y, 32);
        wxMemoryDC dc(picture);
        const wxColour background = toWxColour(m_provider->getColour(FormBackground));
        dc.SetPen(wxPen(background, 1));
        dc.SetBrush(wxBrush(background));
        dc.DrawRectangle(0, 0, iconSize.x, iconSize.y);
        SkinImageInfo image = m_provider->getImage(iconImageFor(m_style));
        if (image.uri) {
            // A picture no loader reads costs the box its icon, not its message.
            std::unique_ptr<wxBitmap> glyph;
            try {
                glyph.reset(loadImageAtSize(*image.uri, iconSize.x, iconSize.y));
            } catch (const std::exception&) {
            }
            if (glyph && glyph->IsOk())
                dc.DrawBitmap(*glyph, (iconSize.x - glyph->GetWidth()) / 2, (iconSize.y - glyph->GetHeight()) / 2,
                              false);
        }
        dc.SelectObject(wxNullBitmap);
        icon->SetBitmap(picture);
    }

    m_traverser->skinWindow(this);

    messageLabel->SetLabel(m_message);
    messageLabel->Wrap(scaledByDpi(400, dpi));
    messageLabel->InvalidateBestSize();
    {
        // GTK measures the label in its old style until it next draws: the skin's font would be cut to a
        // sliver. The wrapped text's extent in the label's font is what it needs.
        wxClientDC dc(messageLabel);
        dc.SetFont(messageLabel->GetFont());
        const wxSize extent = dc.GetMultiLineTextExtent(messageLabel->GetLabel());
        messageLabel->SetMinSize(wxSize(extent.x + 2, extent.y + 2));
    }
    Layout();
    Fit();
    {
        // The window manager cuts a title wider than the box ("Found …ave file"): room for the caption in
        // a bold title font and for the frame's buttons beside it.
        wxClientDC dc(this);
        wxFont title = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        title.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(title);
        const int wanted = dc.GetTextExtent(m_caption).x + scaledByDpi(kTitleBarRoom, dpi);
        if (GetSize().x < wanted) SetSize(wxSize(wanted, GetSize().y));
    }
    Layout();
    // Centred at the size it now has, on its window or, where that is not shown yet, on the screen.
    if (m_position == wxDefaultPosition) wxutil::placeCentredOn(this, GetParent());
    if (focus) {
        focus->SetFocus();
    }

    const int result = wxDialog::ShowModal();
    if (m_buttonPressed) return result;
    return noButton->IsShown() ? wxID_NO : wxID_CANCEL;
}

}  // namespace common::skin
