// The path bar above the file list: the clickable path of the tree's folder, or a box to type a path in.
#pragma once

#include <vector>

#include <wx/panel.h>
#include <wx/textctrl.h>

#include "common/components/wx/FilesFoldersCtrlListener.h"
#include "common/components/wx/QuickFileSystemNavigatorWindow.h"

namespace common::components::wx {

class CQuickFileSystemNavigatorPanel : public wxPanel,
                                       public IFilesFoldersTreeCtrlListener,
                                       public IQuickFileSystemNavigatorPanelListener {
public:
    CQuickFileSystemNavigatorPanel(wxWindow* parent, wxWindowID id, vesk::gui::IBaseSkinProvider* skinProvider);
    ~CQuickFileSystemNavigatorPanel() override;

    // Also registered with the navigator window, so its item clicks reach the listener directly.
    void addListener(IQuickFileSystemNavigatorPanelListener* listener);
    void removeListener(IQuickFileSystemNavigatorPanelListener* listener);

    CQuickFileSystemNavigatorWindow* getNavigatorWindow() const { return m_navigatorWindow; }
    wxTextCtrl* getPathText() const { return m_pathText; }
    bool isEditing() const { return m_pathText->IsShown(); }

    // IFilesFoldersTreeCtrlListener
    void onFileSystemSelected(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory) override;
    void onFolderSelected(vesk::IURI*) override {}
    void onSelectionStatesChanged(vesk::IArray*) override {}
    void onPathChanged(vesk::IArray* path) override;
    bool canShowContextMenu(int, int, vesk::IURI*) override { return true; }

    // IQuickFileSystemNavigatorPanelListener
    void navigateTo(vesk::IFileSystem*, vesk::IIconFactory*, vesk::IURI*) override {}
    void onEditPath() override;

    // The text box's handlers, reachable without a keyboard.
    void onTextEnter(wxCommandEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onKillFocus(wxFocusEvent& event);

private:
    void stopEditing();

    vesk::P<vesk::gui::IBaseSkinProvider> m_skinProvider;
    CQuickFileSystemNavigatorWindow* m_navigatorWindow = nullptr;
    wxTextCtrl* m_pathText = nullptr;
    vesk::String m_editedPath;  // the folder the box opened on, and the text it showed for it
    wxString m_shownPath;
    std::vector<IQuickFileSystemNavigatorPanelListener*> m_listeners;
};

}  // namespace common::components::wx
