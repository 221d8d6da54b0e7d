/*
 * Switches one strip between a clickable path and a text box. The panel listens to its own
 * navigator window, whose edit request swaps in the box; Enter resolves the text and tells the
 * listeners, while Escape or loss of focus just swaps back. Changes of the tree's path go straight
 * to the navigator window.
 */
#include "common/components/wx/QuickFileSystemNavigatorPanel.h"

#include <algorithm>

#include <wx/sizer.h>

#include "common/components/wx/FilesFoldersTreeCtrl.h"
#include "vesk/gui/win32/WxFileNames.h"

namespace common::components::wx {

CQuickFileSystemNavigatorPanel::CQuickFileSystemNavigatorPanel(wxWindow* parent, wxWindowID id,
                                                               vesk::gui::IBaseSkinProvider* skinProvider)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_skinProvider(vesk::P<vesk::gui::IBaseSkinProvider>::share(skinProvider)) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    m_navigatorWindow = new CQuickFileSystemNavigatorWindow(this, wxID_ANY, m_skinProvider.get());
    m_navigatorWindow->addListener(this);
    sizer->Add(m_navigatorWindow, 1, wxEXPAND, 0);
    m_pathText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_pathText->Hide();
    m_pathText->Bind(wxEVT_KILL_FOCUS, &CQuickFileSystemNavigatorPanel::onKillFocus, this);
    m_pathText->Bind(wxEVT_TEXT_ENTER, &CQuickFileSystemNavigatorPanel::onTextEnter, this);
    m_pathText->Bind(wxEVT_KEY_DOWN, &CQuickFileSystemNavigatorPanel::onKeyDown, this);
    // Both children share the sizer with the same proportion; a hidden one takes no space, so the
    // shown one fills the panel.
    sizer->Add(m_pathText, 1, wxEXPAND, 0);
}

// The child windows outlive this body and are destroyed by the base class, so their handlers and
// the listener entry are removed while the panel's members still exist.
CQuickFileSystemNavigatorPanel::~CQuickFileSystemNavigatorPanel() {
    m_pathText->Unbind(wxEVT_KILL_FOCUS, &CQuickFileSystemNavigatorPanel::onKillFocus, this);
    m_pathText->Unbind(wxEVT_TEXT_ENTER, &CQuickFileSystemNavigatorPanel::onTextEnter, this);
    m_pathText->Unbind(wxEVT_KEY_DOWN, &CQuickFileSystemNavigatorPanel::onKeyDown, this);
    m_navigatorWindow->removeListener(this);
}

// Two registrations serve two sources: the navigator window's own events, and m_listeners for
// paths typed in the box.
void CQuickFileSystemNavigatorPanel::addListener(IQuickFileSystemNavigatorPanelListener* listener) {
    m_navigatorWindow->addListener(listener);
    m_listeners.push_back(listener);
}

void CQuickFileSystemNavigatorPanel::removeListener(IQuickFileSystemNavigatorPanelListener* listener) {
    m_navigatorWindow->removeListener(listener);
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end()) m_listeners.erase(it);
}

// Clears the old path with an array holding no items; onPathChanged fills it again.
void CQuickFileSystemNavigatorPanel::onFileSystemSelected(vesk::IFileSystem*, vesk::IIconFactory*) {
    vesk::P<vesk::IArray> none = vesk::createArray(10);
    m_navigatorWindow->setItems(none.get());
}

void CQuickFileSystemNavigatorPanel::onPathChanged(vesk::IArray* path) { m_navigatorWindow->setItems(path); }

void CQuickFileSystemNavigatorPanel::onEditPath() {
    vesk::P<CQuickFileSystemNavigatorWindow::IMeasuredItem> last = m_navigatorWindow->getLastItem();
    vesk::P<vesk::IURI> uri = last ? last->getURI() : nullptr;
    // A shell item without a file-system path (the Desktop the dialog opens on) still takes a typed path:
    // the box then opens empty.
    vesk::String path;
    if (uri && uri->isScheme("file")) path = vesk::pathFromURI(uri.get(), false);
    m_navigatorWindow->Hide();
    m_pathText->Show();
    // A byte that is not UTF-8 shows as U+FFFD; the box given back unchanged still means the folder it showed.
    m_editedPath = path;
    m_shownPath = path.isNull() ? wxString() : vesk::gui::win32::shownFileName(wxString::FromUTF8(path.toStdString()));
    // ChangeValue, unlike SetValue, sends no text event.
    m_pathText->ChangeValue(m_shownPath);
    m_pathText->SelectAll();
    m_pathText->SetFocus();
    Layout();
}

void CQuickFileSystemNavigatorPanel::stopEditing() {
    m_pathText->Hide();
    m_navigatorWindow->Show();
}

void CQuickFileSystemNavigatorPanel::onTextEnter(wxCommandEvent&) {
    const wxString typed = m_pathText->GetValue();
    // Unchanged text goes back to the kept path, because the shown form may have lost bytes that
    // cannot be recovered from it. A null kept path means there was no folder, so the text itself
    // is used.
    const vesk::String location = typed == m_shownPath && !m_editedPath.isNull()
                                      ? m_editedPath
                                      : vesk::String::fromStdString(typed.utf8_string());
    vesk::P<vesk::IURI> uri = resolveLocation(location);
    // Text that resolves to nothing keeps the box open and selected, ready to be typed over.
    if (!uri) {
        m_pathText->SelectAll();
        return;
    }
    // Iterates over a copy, so a listener may add or remove listeners during navigateTo without
    // upsetting the loop.
    const std::vector<IQuickFileSystemNavigatorPanelListener*> listeners = m_listeners;
    for (auto* l : listeners) l->navigateTo(nullptr, nullptr, uri.get());
    stopEditing();
}

void CQuickFileSystemNavigatorPanel::onKeyDown(wxKeyEvent& event) {
    // Escape is consumed here; other keys are skipped so that the text control still handles them.
    if (event.GetKeyCode() == WXK_ESCAPE) {
        stopEditing();
        return;
    }
    event.Skip();
}

void CQuickFileSystemNavigatorPanel::onKillFocus(wxFocusEvent&) {
    // Hiding the focused box can itself cause a focus loss; the check keeps that from ending the
    // edit twice.
    if (m_pathText->IsShown()) stopEditing();
}

}  // namespace common::components::wx
