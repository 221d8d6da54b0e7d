// A frame shown modally like a dialog: its own modal loop with the other top-level windows disabled,
// a result code, and the dialog handling of OK, Apply, Cancel and Escape.
#pragma once

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include "vesk/Object.h"

namespace common::modalframe::wx {

class CDialogModalData;

// Looks at the events of a modal run: before dispatch (true consumes the event) and after it.
class IModalMessageFilter : public virtual vesk::IBase {
public:
    virtual bool preProcessMessage(wxEvent& event) = 0;
    virtual void postProcessMessage(wxEvent& event) = 0;
};

// Constructing it disables every other top-level window; leaving the loop enables them again. The
// message filters of its modal data see the events of the run through a wx event filter.
class CModalEventLoop : public wxModalEventLoop {
public:
    CModalEventLoop(wxWindow* modalWindow, CDialogModalData* data);
    ~CModalEventLoop() override;

    int runLoop();

private:
    class CFilterBridge;

    CDialogModalData* m_data;
};

class CDialogModalData : public vesk::CObject {
public:
    explicit CDialogModalData(wxWindow* modalWindow);
    ~CDialogModalData() override;

    CModalEventLoop& getLoop() { return m_loop; }
    // Records the code, marks the run done and exits the loop when it is the active one.
    void end(int resultCode);
    // Marks the run done and exits the loop when it is the active one; the code stays.
    void finish();

    int resultCode = -1;
    bool done = false;
    vesk::P<IModalMessageFilter> firstFilter;
    vesk::P<IModalMessageFilter> secondFilter;

private:
    CModalEventLoop m_loop;
};

class CModalFrameModalData : public CDialogModalData {
public:
    explicit CModalFrameModalData(wxWindow* modalWindow) : CDialogModalData(modalWindow) {}
};

class CModalFrame : public wxFrame {
public:
    CModalFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                const wxString& name = wxASCII_STR(wxFrameNameStr));
    ~CModalFrame() override;

    virtual int showModal();
    virtual void runModalLoop();
    virtual void onCharHook(wxKeyEvent& event);

    void endModal(int resultCode);
    bool isModalShowing() const { return m_modalShowing; }
    CDialogModalData* getModalData() const { return m_modalData.get(); }

    void setAffirmativeId(int id) { m_affirmativeId = id; }
    int getAffirmativeId() const { return m_affirmativeId; }
    void setEscapeId(int id) { m_escapeId = id; }
    int getEscapeId() const { return m_escapeId; }

    bool Show(bool show = true) override;
    bool Destroy() override;

protected:
    void onButton(wxCommandEvent& event);

private:
    void endWithCode(int code);
    // A click on the button of that id, when it exists, is a button, is enabled and shown.
    bool emulateClick(int id);

    vesk::P<CDialogModalData> m_modalData;
    // A window destroyed meanwhile leaves the reference empty, so it is never touched.
    wxWeakRef<wxWindow> m_focusAtCreation;
    int m_affirmativeId = wxID_OK;
    int m_escapeId = wxID_CANCEL;
    bool m_modalShowing = false;
    bool m_destroyAfterRun = false;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace common::modalframe::wx
