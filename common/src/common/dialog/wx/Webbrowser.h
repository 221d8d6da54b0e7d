// The browser dialog: one web page in the embedded browser, loaded completely before the dialog shows;
// the page may resize the dialog through window.external.layout and ask window.external.translate.
#pragma once

#include "webbrowser/WebBrowser.h"
#include "wxutil/DialogBases.h"

namespace common::dialog::wx {

class CwxWebbrowser : public CWebbrowserDialogBase {
public:
    class CJavascriptCallback : public vesk::CObject, public virtual html::IHtmlExternalListener {
    public:
        explicit CJavascriptCallback(CwxWebbrowser* dialog) : m_dialog(dialog) {}
        vesk::P<html::IScriptObject> onExternalCall(const vesk::String& name, html::CScriptArgs* args) override;

    private:
        CwxWebbrowser* m_dialog;
    };

    CwxWebbrowser(wxWindow* parent, const wxString& title);
    ~CwxWebbrowser() override;

    bool Layout() override;
    void onCloseClicked(wxCommandEvent& event) override;
    // The modal result; post may be null (no form data). Errors of the browser leave before the dialog shows.
    virtual int showUrl(const vesk::IURI& address, const webbrowser::CFormData* post,
                        webbrowser::IWebBrowserListener* listener);

    const vesk::P<webbrowser::IWebBrowserWindow>& getBrowserWindow() const { return m_browser; }

private:
    vesk::P<webbrowser::IWebBrowserWindow> m_browser;
};

}  // namespace common::dialog::wx
