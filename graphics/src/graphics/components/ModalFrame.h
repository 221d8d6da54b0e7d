// Frames that run modally like dialogs (the editor's table and text windows, the main editor window),
// their XRC handler, and the editor's application object with its help and file-dialog providers.
#pragma once

#include <wx/arrstr.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace graphics::components {

class CDialogModalData;

class CModalEventLoop : public wxModalEventLoop {
public:
    // Constructing it disables the other shown top-level windows; its exit enables them again.
    CModalEventLoop(wxWindow* window, CDialogModalData* data) : wxModalEventLoop(window), m_data(data) {}
    CDialogModalData* getData() const { return m_data; }

private:
    CDialogModalData* m_data;
};

class CDialogModalData : public vesk::CObject {
public:
    explicit CDialogModalData(wxWindow* window) : m_loop(window, this) {}

    int runLoop();
    // Only the running loop is asked to exit: nested modal runs each end their own.
    void endModal(int result);
    void endModal();
    int getResult() const { return m_result; }
    bool isEndRequested() const { return m_endRequested; }

private:
    CModalEventLoop m_loop;
    int m_result = -1;
    bool m_endRequested = false;
};

class CModalFrameModalData : public CDialogModalData {
public:
    explicit CModalFrameModalData(wxWindow* window) : CDialogModalData(window) {}
};

class CModalFrame : public wxFrame {
public:
    CModalFrame();
    CModalFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                const wxString& name = wxASCII_STR(wxFrameNameStr));
    ~CModalFrame() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                const wxString& name = wxASCII_STR(wxFrameNameStr));

    // While modal, only hides: the frame outlives its ShowModal and its owner deletes it.
    bool Destroy() override;
    bool Show(bool show = true) override;
    virtual int ShowModal();
    virtual void RunModalLoop();
    void EndModal(int code);

    bool isModal() const { return m_modal; }
    CDialogModalData* getModalData() const { return m_modalData.get(); }
    int getAffirmativeId() const { return m_affirmativeId; }
    int getEscapeId() const { return m_escapeId; }

private:
    void init();
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void AcceptAndClose();
    void closeWith(int code);
    bool EmulateButtonClickIfPresent(int id);

    vesk::P<CModalFrameModalData> m_modalData;
    wxWeakRef<wxWindow> m_oldFocus;
    int m_affirmativeId = wxID_OK;
    int m_escapeId = wxID_CANCEL;
    bool m_modal = false;

    // XRC makes the instance of a "subclass" by its class name.
    wxDECLARE_DYNAMIC_CLASS(CModalFrame);
    wxDECLARE_EVENT_TABLE();
};

// Builds frames of class "wxFrame" with subclass "CModalFrame".
class CModalFrameXmlHandler : public wxXmlResourceHandler {
public:
    CModalFrameXmlHandler();
    bool CanHandle(wxXmlNode* node) override;
    wxObject* DoCreateResource() override;

private:
    wxDECLARE_DYNAMIC_CLASS(CModalFrameXmlHandler);
};

class IHelpProvider : public virtual vesk::IBase {
public:
    virtual void showHelp(const wxString& topic) = 0;
};

class IDialogProvider : public virtual vesk::IBase {
public:
    // Full paths of the chosen files; empty when the user cancels. The last two arguments are unused.
    virtual wxArrayString showFileDialog(wxWindow* parent, const wxString& title, const wxString& wildcard,
                                         const wxString& initialPath, bool multiple, int flags,
                                         const wxString& context) = 0;
};

class CApp : public vesk::CObject, public virtual IHelpProvider, public virtual IDialogProvider {
public:
    virtual bool hasHelpProvider() { return bool(m_helpProvider); }
    void setHelpProvider(const vesk::P<IHelpProvider>& provider);
    void showHelp(const wxString& topic) override;
    wxArrayString showFileDialog(wxWindow* parent, const wxString& title, const wxString& wildcard,
                                 const wxString& initialPath, bool multiple, int flags,
                                 const wxString& context) override;

private:
    vesk::P<IHelpProvider> m_helpProvider;
};

}  // namespace graphics::components

VESK_DECLARE_GLOBAL(graphics::components::CApp)
