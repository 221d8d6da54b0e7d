// The dialog that ticks the Ken Burns movements random mode draws from, with a preview of the movement
// under the cursor.
#pragma once

#include <vector>

#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/timer.h>

#include "med/project/KenBurnsParams.h"
#include "moviedisc/wx/preview/PreviewPanel.h"

namespace moviedisc::wx::preview {
class CwxOverlayPreviewPanel;
}

namespace med {

class CCheckListBox;

class CSelectKenBurnsDialogBase : public wxDialog, public moviedisc::wx::preview::IOverlayPainterListener {
public:
    static constexpr int kListId = 6564;
    static constexpr int kTimerId = 6203;

    explicit CSelectKenBurnsDialogBase(wxWindow* parent);
    ~CSelectKenBurnsDialogBase() override;

    virtual void init();
    virtual bool validate() = 0;
    virtual wxListBox* createList(wxWindow* parent, wxWindowID id) = 0;

    void paint(wxDC& dc, const wxRect& area, bool fullRepaint) override;

    wxListBox* getList() const { return m_pList; }
    const std::vector<vesk::P<CKenBurnsParams>>& getKenBurns() const { return m_kenBurns; }
    wxTimer* getPreviewTimer() const { return m_pSelectKenBurnsTimer; }
    const vesk::P<CKenBurnsParams>& getSelectedKenBurns() const { return m_pSelectedKenBurns; }

    void onListSelected();
    void setMovieKenBurns(const vesk::P<CKenBurnsParams>& movement);
    void onKenBurnsTimer();
    bool buildPreviewTracklists(const vesk::P<CKenBurnsParams>& movement, wxString& video, wxString& audio);

protected:
    virtual void playPreview(const wxString& video, const wxString& audio);
    void fillList();
    void onOk(wxCommandEvent& event);

    wxListBox* m_pList = nullptr;
    std::vector<vesk::P<CKenBurnsParams>> m_kenBurns;
    moviedisc::wx::preview::CwxOverlayPreviewPanel* m_pAnimationPanel = nullptr;
    wxTimer* m_pSelectKenBurnsTimer = nullptr;
    vesk::P<CKenBurnsParams> m_pSelectedKenBurns;
    const wxBitmap* m_pOverlayBitmap = nullptr;
};

class CSelectRandomKenBurnsDialog : public CSelectKenBurnsDialogBase {
public:
    explicit CSelectRandomKenBurnsDialog(wxWindow* parent);

    bool validate() override;
    wxListBox* createList(wxWindow* parent, wxWindowID id) override;
    // Ticks the movements of the selection (every one when it is empty); on OK the selection becomes
    // the ticked ones in list order and the answer is true.
    bool selectKenBurns(std::vector<vesk::P<CKenBurnsParams>>& selection);

    CCheckListBox* getCheckList() const { return m_pCheckList; }

private:
    CCheckListBox* m_pCheckList = nullptr;
};

}  // namespace med
