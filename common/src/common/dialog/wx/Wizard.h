// The program's own wizard on wx's abstract wizard base: hooks around every page change, a modified
// mark in the title, vetoable cancel and finish, button setters, an optional separate Finish button.
#pragma once

#include <vector>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/wizard.h>

namespace common::dialog::wx {

class CWizard;
class CWizardPageBase;

// The page area: as large as the largest page.
class wxWizardSizer : public wxSizer {
public:
    explicit wxWizardSizer(CWizard* owner);

    wxSizerItem* Insert(size_t index, wxSizerItem* item) override;
    void RecalcSizes() override;
    wxSize CalcMin() override;

    wxSize GetMaxChildSize();
    // Marks every page window hidden again, asking nothing of the window system.
    void hidePages();

private:
    wxSize siblingSize(wxSizerItem* child);

    CWizard* m_owner;
    wxSize m_childSize{-1, -1};
};

class CWizard : public wxWizardBase {
public:
    // The extra style bit that adds a separate Finish button.
    static constexpr long kFinishButtonStyle = 0x100;

    CWizard();
    ~CWizard() override;

    bool create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                const wxBitmap& bitmap = wxNullBitmap, const wxPoint& pos = wxDefaultPosition,
                long style = wxDEFAULT_DIALOG_STYLE);

    bool RunWizard(wxWizardPage* firstPage) override;
    wxWizardPage* GetCurrentPage() const override { return m_page; }
    void SetPageSize(const wxSize& size) override;
    wxSize GetPageSize() const override;
    void FitToPage(const wxWizardPage* firstPage) override;
    wxSizer* GetPageAreaSizer() const override;
    void SetBorder(int border) override;

    virtual void buildLayout();
    virtual void onPageChanged(wxWizardEvent& event);
    virtual void onPageChanging(wxWizardEvent& event);
    virtual void lockModified();
    virtual void unlockModified();
    virtual void onPageShown(wxWizardPage* page, bool forward);
    virtual void notifyPageLeave(wxWizardPage* page, bool forward);
    virtual bool canLeavePage(wxWizardPage* page, bool forward);
    virtual void onUpdateNextUI(wxUpdateUIEvent& event);
    virtual bool confirmCancel(bool modified);
    virtual bool canFinish(bool modified);
    virtual void onModified();
    virtual void addBitmapRow(wxBoxSizer* mainColumn);
    virtual void addSeparatorLine(wxBoxSizer* mainColumn);
    virtual void addBackNext(wxBoxSizer* buttonRow);
    virtual void buildButtonRow(wxBoxSizer* mainColumn);
    virtual void createButtons();
    virtual void updateTitleMark();
    virtual void onCancel(wxCommandEvent& event);
    virtual void onBackNext(wxCommandEvent& event);
    virtual void onFinish(wxCommandEvent& event);
    virtual void onHelp(wxCommandEvent& event);

    bool showPage(wxWizardPage* page, bool forward);

    void setNextLabel(const wxString& text);
    void setBackLabel(const wxString& text);
    void setCancelLabel(const wxString& text);
    void setFinishLabel(const wxString& text);
    void setHelpLabel(const wxString& text);
    void setNextDisabled(bool disabled);
    void setBackDisabled(bool disabled);
    void setCancelDisabled(bool disabled);
    void showBackButton(bool show);

    // A page hook or button handler that throws must not end the program: the error is logged and shown,
    // and the page change it belonged to does not happen.
    virtual wxString describeCurrentError();
    virtual void showHookError(const wxString& text);

    bool isModified() const { return m_modified; }
    int getModifiedLock() const { return m_modifiedLock; }
    bool isStarted() const { return m_started; }
    int getBorder() const { return m_border; }
    wxWindow* getNextButton() const { return m_btnNext; }
    wxWindow* getBackButton() const { return m_btnBack; }
    wxWindow* getCancelButton() const { return m_btnCancel; }
    wxWindow* getHelpButton() const { return m_btnHelp; }
    wxWindow* getFinishButton() const { return m_btnFinish; }
    const std::vector<CWizardPageBase*>& getPages() const { return m_pages; }

protected:
    friend class wxWizardSizer;
    friend class CWizardPageBase;

    void updateButtons();
    // Keeps the dialog, with the window manager's frame, within the work area of its display.
    void fitOnWorkArea();
    static bool isPdaScreen();
    void forwardEvent(wxWizardEvent& event);
    void onWizardEvent(wxWizardEvent& event);
    void onWizardCancelEvent(wxWizardEvent& event);
    void onWizardFinishedEvent(wxWizardEvent& event);
    // Runs body; false when it threw (the error is then reported).
    template <class F>
    bool guarded(F&& body) {
        try {
            body();
            return true;
        } catch (...) {
            reportHookError();
            return false;
        }
    }
    void reportHookError();

    wxSize m_sizePage{0, 0};
    wxPoint m_posWizard = wxDefaultPosition;
    wxString m_finishLabel, m_nextLabel, m_backLabel, m_helpLabel, m_cancelLabel;
    bool m_nextDisabled = false;
    bool m_backDisabled = false;
    bool m_cancelDisabled = false;
    bool m_modified = false;
    int m_modifiedLock = 0;
    wxWizardPage* m_page = nullptr;
    wxBitmap m_bitmap;
    // Windows, not buttons: a derived wizard may put skinned controls of its own there.
    wxWindow* m_btnBack = nullptr;
    wxWindow* m_btnNext = nullptr;
    wxWindow* m_btnHelp = nullptr;
    wxWindow* m_btnCancel = nullptr;
    wxWindow* m_btnFinish = nullptr;
    wxStaticBitmap* m_statbmp = nullptr;
    int m_border = 5;
    bool m_started = false;
    // The window manager's frame the dialog was last fitted with.
    wxSize m_fittedFrame;
    bool m_wasModal = false;
    bool m_usingSizer = false;
    bool m_sizerHandedOver = false;
    wxBoxSizer* m_sizerBmpAndPage = nullptr;
    wxWizardSizer* m_sizerPage = nullptr;
    std::vector<CWizardPageBase*> m_pages;

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CWizard);
    wxDECLARE_EVENT_TABLE();
};

class CWizardPageBase : public wxWizardPage {
public:
    // The resource name is kept for the pages that load their controls by name.
    CWizardPageBase(CWizard* wizard, const wxBitmap& bitmap = wxNullBitmap, const wxString& resource = wxEmptyString);

    wxWizardPage* GetPrev() const override { return m_prev; }
    wxWizardPage* GetNext() const override { return m_next; }

    virtual void setPrev(wxWizardPage* page) { m_prev = page; }
    virtual void setNext(wxWizardPage* page) { m_next = page; }
    virtual void onShown(bool forward) { (void)forward; }
    virtual void onLeave(bool forward) { (void)forward; }
    virtual bool canLeave(bool forward) {
        (void)forward;
        return true;
    }
    virtual wxWindow* getFocusWindow() { return m_focusWindow; }
    virtual void setFocusWindow(wxWindow* window) { m_focusWindow = window; }
    virtual bool isNextEnabled() { return true; }
    virtual void setModified(bool modified);

    CWizard* getWizard() const { return m_wizard; }
    const wxString& getResourceName() const { return m_resource; }

private:
    wxWizardPage* m_next = nullptr;
    wxWizardPage* m_prev = nullptr;
    wxWindow* m_focusWindow = nullptr;
    CWizard* m_wizard;
    wxString m_resource;
};

}  // namespace common::dialog::wx
