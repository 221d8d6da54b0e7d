/*
 * Hosts an embedded browser window on a panel of a modal dialog. showUrl() builds the browser,
 * connects the script callback, lays the dialog out, loads the page and then runs modally.
 * Layout() carries each new panel size over to the browser, and calls from the page's script
 * arrive in onExternalCall(), which resizes the dialog or answers with a script string.
 */
#include "common/dialog/wx/Webbrowser.h"

#include <wx/display.h>
#include <wx/gdicmn.h>

#include <algorithm>

#include "vesk/gui/win32/WrappedWindow.h"
#include "webbrowser/win32/WebBrowserWindow.h"
#include "wxutil/Utils.h"

namespace common::dialog::wx {

CwxWebbrowser::CwxWebbrowser(wxWindow* parent, const wxString& title)
    : CWebbrowserDialogBase(parent, wxID_ANY, title, wxDefaultPosition, wxSize(580, 510),
                            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER) {
    SetMinSize(wxSize(wxutil::scaleByDPI(640), wxutil::scaleByDPI(480)));
}

// The browser is released first, while the panel it was built on still exists.
CwxWebbrowser::~CwxWebbrowser() { m_browser.reset(); }

bool CwxWebbrowser::Layout() {
    const bool done = CWebbrowserDialogBase::Layout();
    // The sizers do not manage the browser, so its size is set by hand. Before showUrl() there is
    // no browser yet.
    if (done && m_browser) {
        const wxSize size = m_browserPanel->GetSize();
        m_browser->setSize(vesk::gui::CSize{size.x, size.y});
    }
    return done;
}

void CwxWebbrowser::onCloseClicked(wxCommandEvent&) { EndModal(wxID_ABORT); }

int CwxWebbrowser::showUrl(const vesk::IURI& address, const webbrowser::CFormData* post,
                           webbrowser::IWebBrowserListener* listener) {
    // An empty header would still take room above the page.
    if (!m_headerPanel->GetChildren().GetCount()) m_headerPanel->Hide();
    // The wrapper is held until the modal run is over, since the browser was created on it.
    vesk::P<vesk::gui::win32::CWrappedWindow> panel = vesk::gui::win32::makeWrappedWindow(m_browserPanel);
    m_browser = webbrowser::win32::createWebBrowserWindow(panel.get());
    m_browser->setOptions(0x10);
    m_browser->setPosition(vesk::gui::CPoint{0, 0});
    if (listener) m_browser->addListenerCounted(listener);
    m_browser->addExternalMethod(vesk::String("translate"));
    m_browser->addExternalMethod(vesk::String("layout"));
    m_browser->setExternalListenerCounted(vesk::create<CJavascriptCallback>(this).get());
    // Only the page's own origin may resize the dialog.
    if (auto* window = dynamic_cast<webbrowser::win32::CWebBrowserWindow*>(m_browser.get()))
        window->restrictExternalToOrigin(address);
    // Laid out from the inside outwards: the header settles its height first, and the final call
    // gives the browser the resulting panel size before the page loads.
    if (m_headerPanel->GetSizer()) m_headerPanel->GetSizer()->Layout();
    m_headerPanel->Layout();
    if (GetSizer()) GetSizer()->Layout();
    Layout();
    if (post)
        m_browser->navigateAndWait(address, *post, vesk::String());
    else
        m_browser->navigateAndWait(address, vesk::String());
    const int result = ShowModal();
    panel.reset();
    return result;
}

vesk::P<html::IScriptObject> CwxWebbrowser::CJavascriptCallback::onExternalCall(const vesk::String& name,
                                                                                 html::CScriptArgs* args) {
    // A resize needs exactly two arguments. The fallback of -1 makes an unusable value fail the
    // test for positive sizes, and the dialog then stays as it is.
    if (name.toStdString() == "layout" && args && args->getCount() == 2) {
        const int width = args->getInt(0, -1), height = args->getInt(1, -1);
        if (width > 0 && height > 0 && m_dialog) {
            wxSize size(wxutil::scaleByDPI(width), wxutil::scaleByDPI(height));
            // The page asks; the screen decides.
            const int display = wxDisplay::GetFromWindow(m_dialog);
            // A dialog that lies on no display is measured against the first one. At a scale of 1,
            // a request for 3000 x 600 on a 1920 x 1040 area becomes 1920 x 600.
            const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
            if (area.width > 0 && area.height > 0)
                size = wxSize(std::min(size.x, area.width), std::min(size.y, area.height));
            m_dialog->SetSize(size);
        }
        return nullptr;
    }
    return html::win32::createScriptString(name);
}

}  // namespace common::dialog::wx
