// The main window's side panel: the theme pages, the music effects and the recordings with their
// category choice, and what happens when the user works with them. It knows the window it sits in
// only through ISidePanelHost.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "vesk/Object.h"

class wxChoice;
class wxNotebook;
class wxStaticText;
class wxWindow;

namespace med {

class CDivadAvidavApp;
class CMusicEffectList;
class CRecordingList;
class CThemeList;
class CTrackListBox;
class CVideoEditorPanelEditor;
namespace theme {
class CTheme;
}

// What the side panel needs of the window it sits in.
class ISidePanelHost {
public:
    virtual ~ISidePanelHost() = default;
    // The window its messages and dialogs belong to.
    virtual wxWindow* sidePanelOwner() = 0;
    virtual CTrackListBox* sidePanelTimeline() = 0;
    virtual CVideoEditorPanelEditor* sidePanelCanvas() = 0;
    virtual void stopPreview() = 0;
    virtual void markModified() = 0;
    virtual void showSaveViewAsThemeButton() = 0;
    // What the theme, music-effect and recording commands say when the time line holds nothing.
    virtual void getAddThemeRefusal(wxString& title, wxString& message) = 0;
    virtual void getAddMusicEffectRefusal(wxString& title, wxString& message) = 0;
    virtual void getAddRecordingRefusal(wxString& title, wxString& message) = 0;
    // The theme download (tests answer it); the installed theme's name or empty.
    virtual wxString runThemeDownload() = 0;
};

class CSidePanel {
public:
    // Identifiers of the panel's controls; the window's own command identifiers lie beside them.
    enum : int {
        kPanelNotebookId = 6216, kThemeListId = 6217, kMusicEffectListId = 6218, kRecordingListId = 6219,
        kDeleteRecordingId = 6220, kCategoryChoiceId = 6223, kDeleteThemeMenuId = 6226, kDeleteThemeFirstId = 6227,
        kDownloadThemesId = 6563,
    };

    CSidePanel(ISidePanelHost& host, const vesk::P<CDivadAvidavApp>& app);

    // Fills the given panel (the layout's "ThemePanel") with the category choice and the pages.
    void build(wxWindow* panel);
    void addRecordingPage();

    void onPanelPageChanged(int newPage, int oldPage);
    void onCategoryChanged();
    void onThemeActivated(CThemeList* list);
    // Lays the theme's elements of the tag (all for an empty tag) in the project's format over the
    // slideshow as one undo step, in place of the theme elements there. False when it has no such format.
    bool applyTheme(const vesk::P<theme::CTheme>& chosen, const wxString& tag);
    // Marks in every theme list the themes whose elements lie on the time line (none: no row).
    void showChosenThemes();
    void onThemeListRightClick(CThemeList* list, const wxPoint& at);
    void onDeleteThemeMenu();
    void onDeleteThemeButton(int id);
    void onDownloadMoreThemes();
    void onSaveViewAsTheme();
    void onMusicEffectActivated();
    void onRecordingActivated();
    void onRecordingSelected(bool selected);
    void onDeleteRecording();
    void refreshThemeLists(int category);
    void refreshRecordingLists();
    // Lays the notebook out again after the window changed what it shows.
    void layout();

    const std::vector<CThemeList*>& getThemeLists() const { return m_themeLists; }
    const std::vector<wxWindow*>& getDeleteThemeButtons() const { return m_deleteThemeButtons; }
    const std::vector<CMusicEffectList*>& getMusicEffectLists() const { return m_musicEffectLists; }
    const std::vector<CRecordingList*>& getRecordingLists() const { return m_recordingLists; }
    wxNotebook* getPanelNotebook() const { return m_panelNotebook; }
    wxChoice* getCategoryChoice() const { return m_categoryChoice; }
    wxStaticText* getCategoryLabel() const { return m_categoryLabel; }
    wxWindow* getDeleteRecordingButton() const { return m_deleteRecordingButton; }
    int getThemeCategory() const { return m_themeCategory; }
    int getMusicEffectCategory() const { return m_musicEffectCategory; }
    // The theme the context menu stands for; the menu sets it while it is open.
    void setContextItem(const vesk::P<theme::CTheme>& theme) { m_contextItem = theme; }

private:
    ISidePanelHost& m_host;
    vesk::P<CDivadAvidavApp> m_app;
    wxWindow* m_panel = nullptr;
    int32_t m_themeCategory = 0;
    int32_t m_musicEffectCategory = 0;
    wxChoice* m_categoryChoice = nullptr;
    wxStaticText* m_categoryLabel = nullptr;
    wxNotebook* m_panelNotebook = nullptr;
    wxWindow* m_deleteRecordingButton = nullptr;
    std::vector<CThemeList*> m_themeLists;
    std::vector<wxWindow*> m_deleteThemeButtons;
    std::vector<CMusicEffectList*> m_musicEffectLists;
    std::vector<CRecordingList*> m_recordingLists;
    vesk::P<theme::CTheme> m_contextItem;
};

}  // namespace med
