// The dialogs that pick transitions from the catalogue: a check list of the set random mode draws from,
// or a plain list of one transition, each with a category filter and a preview of the transition.
#pragma once

#include <vector>

#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/timer.h>

#include "med/services/PluginItem.h"
#include "moviedisc/wx/preview/PreviewPanel.h"

namespace moviedisc::wx::preview {
class CwxOverlayPreviewPanel;
}

namespace med {

class CCheckListBox;

class CSelectTransitionsDialogBase : public wxDialog, public moviedisc::wx::preview::IOverlayPainterListener {
public:
    static constexpr int kListId = 6565;
    static constexpr int kTimerId = 6202;

    explicit CSelectTransitionsDialogBase(wxWindow* parent);
    ~CSelectTransitionsDialogBase() override;

    // Selects the category of that name (any letter case), else "All", and fills the list.
    virtual void init(const wxString& category);
    virtual bool validate() = 0;
    virtual wxListBox* createList(wxWindow* parent, wxWindowID id) = 0;
    virtual void fillList();

    void paint(wxDC& dc, const wxRect& area, bool fullRepaint) override;

    wxChoice* getCategoryCombo() const { return m_pCategoryCombo; }
    wxListBox* getList() const { return m_pList; }
    const std::vector<vesk::P<CPluginItem>>& getPlugins() const { return m_plugins; }
    wxTimer* getPreviewTimer() const { return m_pSelectTransitionTimer; }
    const vesk::P<CPluginItem>& getSelectedPlugin() const { return m_pSelectedPlugin; }

    void onCategorySelected();
    void onListSelected();
    void setMoviediscTransition(const vesk::P<CPluginItem>& transition);
    void onTransitionTimer();
    // Both descriptions show the first sample picture, the second one and the transition between.
    bool buildPreviewTracklists(const vesk::P<CPluginItem>& transition, wxString& video, wxString& audio);

protected:
    virtual void playPreview(const wxString& video, const wxString& audio);
    void onOk(wxCommandEvent& event);
    void setHeader(const wxString& title, const wxString& description);
    vesk::P<CPluginItem> firstSelectedPlugin() const;

    wxChoice* m_pCategoryCombo = nullptr;
    wxListBox* m_pList = nullptr;
    std::vector<vesk::P<CPluginItem>> m_plugins;
    moviedisc::wx::preview::CwxOverlayPreviewPanel* m_pAnimationPanel = nullptr;
    wxTimer* m_pSelectTransitionTimer = nullptr;
    vesk::P<CPluginItem> m_pSelectedPlugin;
    const wxBitmap* m_pOverlayBitmap = nullptr;
};

class CSelectRandomTransitionsDialog : public CSelectTransitionsDialogBase {
public:
    enum : int { kCheckItemId = 6791, kUncheckItemId = 6792, kCheckAllId = 6793, kUncheckAllId = 6794 };

    explicit CSelectRandomTransitionsDialog(wxWindow* parent);
    ~CSelectRandomTransitionsDialog() override;

    bool validate() override;
    wxListBox* createList(wxWindow* parent, wxWindowID id) override;
    void fillList() override;

    // Ticks the transitions of the selection (every one when it is empty); on OK the selection becomes
    // the ticked ones, in the order they were ticked, and the answer is true.
    bool selectTransitions(std::vector<vesk::P<CPluginItem>>& selection);

    CCheckListBox* getCheckList() const { return m_pCheckList; }
    const std::vector<vesk::P<CPluginItem>>& getWorkingSelection() const { return m_selection; }
    // A tick changed by the user; rows outside the list are ignored.
    void setItemChecked(int row, bool checked);
    void setMenuRow(int row) { m_menuRow = row; }

private:
    void onItemToggled(wxCommandEvent& event);
    void onMenu(wxCommandEvent& event);
    void onListRightUp(wxMouseEvent& event);

    CCheckListBox* m_pCheckList = nullptr;
    std::vector<vesk::P<CPluginItem>> m_selection;
    int m_menuRow = -1;
};

class CSelectSingleTransitionsDialog : public CSelectTransitionsDialogBase {
public:
    explicit CSelectSingleTransitionsDialog(wxWindow* parent);
    ~CSelectSingleTransitionsDialog() override;

    virtual void initSingle();
    bool validate() override;
    wxListBox* createList(wxWindow* parent, wxWindowID id) override;
    // The chosen transition on OK, else the one given.
    vesk::P<CPluginItem> selectTransition(const vesk::P<CPluginItem>& current);
};

}  // namespace med
