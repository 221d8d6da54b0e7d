/*
 * Lets a wxFrame run like a modal dialog. ShowModal shows the frame, runs a nested event loop held
 * by the modal data, gives the focus back and returns the result stored in that data. Buttons, and
 * Escape by way of a simulated button click, lead to closeWith, which ends the loop with a code or
 * merely hides a modeless frame. An XRC handler builds such frames from resources, and the
 * application object offers help and a file dialog.
 */
#include "graphics/components/ModalFrame.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/settings.h>
#include <wx/xml/xml.h>

#include <gtk/gtk.h>

VESK_DEFINE_GLOBAL(graphics::components::CApp, graphics::components::createApp)

namespace graphics::components {

int CDialogModalData::runLoop() {
    // Ended before it ran (a Show(false) from a handler of the first Show): leave at once.
    if (m_endRequested) return 0;
    return m_loop.Run();
}

void CDialogModalData::endModal(int result) {
    m_result = result;
    endModal();
}

void CDialogModalData::endModal() {
    // Set even when the loop is not running yet, which is how runLoop learns that it must not
    // start.
    m_endRequested = true;
    // Exit may only be called on the loop that is currently active and running.
    if (wxEventLoopBase::GetActive() == &m_loop && m_loop.IsRunning()) m_loop.Exit(0);
}

wxIMPLEMENT_DYNAMIC_CLASS(CModalFrame, wxFrame);

wxBEGIN_EVENT_TABLE(CModalFrame, wxFrame)
    EVT_BUTTON(wxID_ANY, CModalFrame::OnButton)
    EVT_CHAR_HOOK(CModalFrame::OnCharHook)
wxEND_EVENT_TABLE()

CModalFrame::CModalFrame() { init(); }

CModalFrame::CModalFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                         const wxSize& size, long style, const wxString& name) {
    // Must come before Create, which stores the focused window that init would reset.
    init();
    Create(parent, id, title, position, size, style, name);
}

CModalFrame::~CModalFrame() { m_modalData = nullptr; }

void CModalFrame::init() {
    m_modalData = nullptr;
    m_oldFocus = nullptr;
    m_affirmativeId = wxID_OK;
    m_escapeId = wxID_CANCEL;
    m_modal = false;
}

bool CModalFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                         const wxSize& size, long style, const wxString& name) {
    SetExtraStyle(GetExtraStyle() | 0x40008);
    // Read before the native window exists, since creating and showing the frame can move the
    // focus.
    m_oldFocus = wxWindow::FindFocus();
    if (!wxFrame::Create(parent, id, title, position, size, style | wxTAB_TRAVERSAL, name)) return false;
    if (!m_hasFont) SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return true;
}

bool CModalFrame::Destroy() {
    // During a modal run ShowModal is still on the stack and uses this object after the loop, so
    // the frame is only hidden. Hiding ends the loop through Show, and the caller has to destroy
    // the frame afterwards.
    if (!m_modal) return wxFrame::Destroy();
    Hide();
    return true;
}

bool CModalFrame::Show(bool show) {
    if (!show && m_modalData) m_modalData->endModal();
    return wxFrame::Show(show);
}

namespace {

// A modal run tells the window manager, as a dialog's does (without GTK's own grab, which the run's
// disabled windows stand in for): it keeps the frame in front of its parent, a modal dialog among them.
void hintModal(wxWindow* frame, bool modal) {
    GtkWidget* widget = static_cast<GtkWidget*>(frame->GetHandle());
    if (!widget) return;
    // The GDK window that takes the hint exists only once the widget is realized, which is not yet
    // so before the first Show.
    gtk_widget_realize(widget);
    if (GdkWindow* window = gtk_widget_get_window(widget)) gdk_window_set_modal_hint(window, modal);
}

}  // namespace

int CModalFrame::ShowModal() {
    // Set before the frame is shown, so that a Destroy from a handler during showing hides it
    // instead of deleting it.
    m_modal = true;
    hintModal(this, true);
    Show(true);
    // Falls back to the parent when nothing had the focus. The weak reference turns null if that
    // window is destroyed during the run.
    wxWeakRef<wxWindow> refocus(m_oldFocus.get() ? m_oldFocus.get() : GetParent());
    m_modalData = vesk::adopt(new CModalFrameModalData(this));
    // A second reference keeps the result readable even if m_modalData is cleared while the loop
    // runs.
    const vesk::P<CModalFrameModalData> data = m_modalData;
    RunModalLoop();
    if (!IsBeingDeleted()) hintModal(this, false);
    if (wxWindow* window = refocus.get(); window && window != this && !window->IsBeingDeleted()) window->SetFocus();
    m_modal = false;
    return data->getResult();
}

void CModalFrame::RunModalLoop() {
    if (m_modalData) m_modalData->runLoop();
}

void CModalFrame::EndModal(int code) {
    // A close handler may veto, and then the frame stays open and no code is stored. With the
    // default handler, Close leads to Destroy, which hides the frame and asks the loop to exit;
    // the code is stored right after that, before ShowModal reads it.
    if (Close(false) && m_modalData) m_modalData->endModal(code);
}

void CModalFrame::closeWith(int code) {
    // A modeless frame has no loop to end, so the code is dropped and no close event is sent.
    if (!m_modal) {
        Hide();
        return;
    }
    if (Close(false) && m_modalData) m_modalData->endModal(code);
}

void CModalFrame::AcceptAndClose() {
    // If validation or the transfer fails, the frame stays open for the user to correct the input.
    if (Validate() && TransferDataFromWindow()) closeWith(m_affirmativeId);
}

void CModalFrame::OnButton(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id == m_affirmativeId) {
        AcceptAndClose();
    } else if (id == wxID_APPLY) {
        if (Validate()) TransferDataFromWindow();
    } else if (id == m_escapeId || (id == wxID_CANCEL && m_escapeId == wxID_ANY)) {
        // The result is wxID_CANCEL even if m_escapeId is another button. With m_escapeId at
        // wxID_ANY, a Cancel button still ends up here.
        closeWith(wxID_CANCEL);
    } else {
        event.Skip();
    }
}

bool CModalFrame::EmulateButtonClickIfPresent(int id) {
    auto* button = wxDynamicCast(FindWindow(id), wxButton);
    // A disabled or hidden button counts as absent, which lets the Escape handling try the next
    // candidate.
    if (!button || !button->IsEnabled() || !button->IsShown()) return false;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    // Sent through the button's own handler, so the click travels up to OnButton as a real one
    // would.
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

void CModalFrame::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && m_escapeId != wxID_NONE) {
        // With wxID_ANY, Cancel is tried first and then the affirmative button, so Escape also
        // closes a frame that has only OK. An m_escapeId of wxID_NONE turns this off.
        const bool clicked = m_escapeId == wxID_ANY
                                 ? EmulateButtonClickIfPresent(wxID_CANCEL) || EmulateButtonClickIfPresent(m_affirmativeId)
                                 : EmulateButtonClickIfPresent(m_escapeId);
        if (clicked) return;
    }
    // Without Skip the hook would swallow the key and the focused control would never receive it.
    event.Skip();
}

// ---- XRC ----

wxIMPLEMENT_DYNAMIC_CLASS(CModalFrameXmlHandler, wxXmlResourceHandler);

CModalFrameXmlHandler::CModalFrameXmlHandler() {
    // Dialog style names are accepted as well as frame ones. Names mapped to 0 are recognised but
    // add no style bits.
    const std::pair<const char*, int> styles[] = {
        {"wxSTAY_ON_TOP", 0x8000},        {"wxCAPTION", 0x20000000},     {"wxDEFAULT_DIALOG_STYLE", 0x20001800},
        {"wxSYSTEM_MENU", 0x800},         {"wxRESIZE_BORDER", 0x40},     {"wxCLOSE_BOX", 0x1000},
        {"wxDIALOG_NO_PARENT", 0x1},      {"wxTAB_TRAVERSAL", 0x80000},  {"wxWS_EX_VALIDATE_RECURSIVELY", 0x1},
        {"wxDIALOG_EX_METAL", 0x40},      {"wxMAXIMIZE_BOX", 0x200},     {"wxMINIMIZE_BOX", 0x400},
        {"wxFRAME_SHAPED", 0x10},         {"wxDIALOG_EX_CONTEXTHELP", 0x80}, {"wxDIALOG_MODAL", 0},
        {"wxTHICK_FRAME", 0x40},          {"wxRESIZE_BOX", 0x200},       {"wxDIALOG_MODELESS", 0},
        {"wxNO_3D", 0},
    };
    for (const auto& [name, value] : styles) AddStyle(name, value);
    AddWindowStyles();
}

bool CModalFrameXmlHandler::CanHandle(wxXmlNode* node) {
    return IsOfClass(node, "wxFrame") && node->GetAttribute("subclass", wxString()) == "CModalFrame";
}

wxObject* CModalFrameXmlHandler::DoCreateResource() {
    // Fills an existing frame if the loader was given one of this class; otherwise a new one is
    // made.
    auto* frame = dynamic_cast<CModalFrame*>(m_instance);
    if (!frame) frame = new CModalFrame();
    frame->Create(m_parentAsWindow, GetID(), GetText("title"), wxDefaultPosition, wxDefaultSize,
                  GetStyle("style", 0x20001800), GetName());
    if (HasParam("size")) frame->SetClientSize(GetSize("size", frame));
    if (HasParam("pos")) frame->Move(GetPosition("pos"));
    if (HasParam("icon")) frame->SetIcon(GetIcon("icon", wxART_FRAME_ICON));
    SetupWindow(frame);
    CreateChildren(frame);
    // Done last because centring needs the final size; it also overrides a position given by
    // "pos".
    if (GetBool("centered", false)) frame->Centre(wxBOTH);
    return frame;
}

// ---- the application object ----

void createApp(vesk::P<CApp>& out) { out = vesk::create<CApp>(); }

void CApp::setHelpProvider(const vesk::P<IHelpProvider>& provider) {
    // Holds the old provider until the method returns, so its destructor cannot run while the
    // member is being replaced.
    const vesk::P<IHelpProvider> previous = m_helpProvider;
    m_helpProvider = provider;
}

void CApp::showHelp(const wxString& topic) {
    if (m_helpProvider) m_helpProvider->showHelp(topic);
}

wxArrayString CApp::showFileDialog(wxWindow* parent, const wxString& title, const wxString& wildcard,
                                   const wxString& initialPath, bool multiple, int, const wxString&) {
    wxFileDialog dialog(parent, title, wxString(), wxString(), wildcard, wxFD_OPEN | (multiple ? wxFD_MULTIPLE : 0));
    if (!initialPath.empty()) dialog.SetPath(initialPath);
    dialog.Centre(wxBOTH);
    wxArrayString paths;
    // Cancelling yields an empty list, which is how callers tell it from a selection.
    if (dialog.ShowModal() != wxID_OK) return paths;
    // Full POSIX paths: GetPaths joins the folder and each name with "/".
    dialog.GetPaths(paths);
    return paths;
}

}  // namespace graphics::components
