// The wizard's pictures page: gathers the pictures of the new slideshow, with empty slots up to the
// recommended number, captions and spoken narrations, and hands them to the result.
#pragma once

#include <vector>

#include <wx/notebook.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include "med/dialogs/ElementList.h"
#include "med/controls/DropTarget.h"
#include "med/controls/EditorButtons.h"
#include "med/controls/MoviediscStatusFrame.h"
#include "med/wizards/NewProjectWizard.h"
#include "med/media/NewProjectWizardItem.h"
#include "med/media/NewProjectWizardItemResolver.h"
#include "med/wizards/NewProjectWizardResult.h"
#include "med/controls/XrcHelpWizardPage.h"
#include "vesk/Array.h"
#include "vesk/Signal.h"

namespace med {

class CNewProjectWizard::CSelectElementPage : public CXrcHelpWizardPage, public IDropItemsDestination {
public:
    static constexpr int kElementListId = 6276;
    static constexpr int kCaptionTimerId = 6279;

    // Turns files into wizard items; deletes itself when Entry returns.
    class CAddFilesThread : public wxThread {
    public:
        CAddFilesThread(const vesk::P<vesk::ISignal>& done, CMoviediscStatusFrame* status,
                        const std::vector<vesk::P<vesk::IURI>>& files,
                        std::vector<vesk::P<CNewProjectWizardItem>>* newItems, std::vector<wxFileName>* failedFiles,
                        const vesk::P<CNewProjectWizardItemResolver>& resolver);
        ~CAddFilesThread() override;

    protected:
        ExitCode Entry() override;

    private:
        vesk::P<vesk::ISignal> m_done;
        CMoviediscStatusFrame* m_status;
        std::vector<vesk::P<vesk::IURI>> m_files;
        std::vector<vesk::P<CNewProjectWizardItem>>* m_newItems;
        std::vector<wxFileName>* m_failedFiles;
        vesk::P<CNewProjectWizardItemResolver> m_resolver;
    };

    CSelectElementPage(common::dialog::wx::CWizard* wizard, const vesk::P<CNewProjectWizardResult>& result);
    ~CSelectElementPage() override;

    void onShown(bool forward) override;
    bool canLeave(bool forward) override;
    bool ProcessEvent(wxEvent& event) override;

    void addFiles(const std::vector<vesk::P<vesk::IURI>>& uris);
    void updateControls(int index);
    void setCurrentItem(const vesk::P<CNewProjectWizardItem>& item);
    void showItemPreview(const vesk::P<CNewProjectWizardItem>& item);
    void moveSelectedItems(int steps);
    void shuffle();
    void rotate(bool left);
    void deleteSelection();
    // The dragged entries, highest position first, go to the last tracked drop position.
    void moveDraggedItems(const std::vector<vesk::P<CNewProjectWizardItem>>& dragged);
    void beginDrag();
    void setDropIndex(int index) { m_dropIndex = index; }
    int getDropIndex() const { return m_dropIndex; }

    wxDragResult onDropData(wxCoord, wxCoord, const void*, size_t) override { return wxDragNone; }
    wxDragResult onData(wxCoord, wxCoord, wxDragResult suggested) override { return suggested; }
    wxDragResult onDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;

    CElementList* getElementList() const { return m_pElementList; }
    CDivadAvidavBitmapButton* getAddButton() const { return m_addButton; }
    vesk::P<CNewProjectWizardItem> getCurrentItem() const { return m_pCurrentItem; }

protected:
    // The files the user chose; empty when cancelled.
    virtual std::vector<vesk::P<vesk::IURI>> chooseFiles();
    virtual int askUser(const wxString& message, const wxString& caption, long style);
    // Runs the drag of the list's own format; the answer does not matter to the move.
    virtual void runDrag();
    // Starts the adding thread; false when it could not start (it is then deleted here).
    virtual bool startAdding(CAddFilesThread* thread, CMoviediscStatusFrame* status);

private:
    void onAdd(wxCommandEvent&);
    void onRecord(wxCommandEvent&);
    void onDeleteRecording(wxCommandEvent&);
    void onWarning(wxCommandEvent&);
    void onSelected(wxListEvent& event);
    void onDeselected(wxListEvent& event);
    void onCaptionEdited(wxCommandEvent&);
    void onCaptionTimer(wxTimerEvent&);
    void onViewChanging(wxBookCtrlEvent& event);
    void onViewChanged(wxBookCtrlEvent& event);
    void onStep(int delta);
    void onKeyDown(wxKeyEvent& event);
    void onShiftClick(wxMouseEvent& event);
    void onDropFiles(wxDropFilesEvent& event);
    void deleteRecordingOf(const vesk::P<CNewProjectWizardItem>& item);
    void setBadge(int count);
    std::vector<int> selectedPositions() const;
    int selectedCount() const { return int(selectedPositions().size()); }

    CElementList* m_pElementList = nullptr;
    wxTimer m_pCaptionTimer;
    int m_detailIndex = 0;
    int m_dropIndex = 0;
    int m_recommendedCount = 0;
    vesk::P<CNewProjectWizardItem> m_pCurrentItem;
    vesk::P<CNewProjectWizardResult> m_pResult;
    vesk::P<CNewProjectWizardItemResolver> m_pResolver;

    wxNotebook* m_notebook = nullptr;
    wxWindow* m_listControlPanel = nullptr;
    wxWindow* m_stripline = nullptr;
    CDivadAvidavBitmapButton* m_addButton = nullptr;
    std::map<wxString, CDivadAvidavBitmapButton*> m_buttons;
    wxStaticBitmap* m_detailPreview = nullptr;
    wxTextCtrl* m_imageText = nullptr;
    wxStaticText* m_recordingText = nullptr;
    bool m_acceptDrops = true;
};

}  // namespace med
