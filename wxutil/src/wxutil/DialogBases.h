// The generated layouts of the shared dialogs: controls and sizers built in code, placeholder labels,
// and virtual handlers that skip their events until a derived dialog decides.
#pragma once

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "wxutil/ModalFrame.h"

namespace common::dialog::wx {

// Holds the status layout as a dialog, so a derived class can be shown modally. The default style
// of 0 asks for no caption, system menu or close box; a caller who wants them has to pass the
// flags.
class CStatusDialogBase : public wxDialog {
public:
    CStatusDialogBase(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
    ~CStatusDialogBase() override;

    // Skip marks the event as not handled, so wx goes on looking for another handler, such as
    // wxDialog's own treatment of wxID_CANCEL. An override that does not call Skip ends that
    // search.
    virtual void onAbortClicked(wxCommandEvent& event) { event.Skip(); }

    // Child windows belong to their wx parent, which destroys them; these pointers only give
    // access and must not be deleted.
    wxStaticBitmap* m_statusBitmap;
    wxStaticText* m_statusText;
    wxGauge* m_gauge;
    wxButton* m_abortButton;
};

// Offers the same handler and controls as CStatusDialogBase on a wxFrame, which has no ShowModal
// and so does not block its caller. The two classes share no base of their own, so a change to the
// set of controls has to be made in both.
class CStatusFrameBase : public wxFrame {
public:
    CStatusFrameBase(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
    ~CStatusFrameBase() override;

    virtual void onAbortClicked(wxCommandEvent& event) { event.Skip(); }

    wxStaticBitmap* m_statusBitmap;
    wxStaticText* m_statusText;
    wxGauge* m_gauge;
    wxButton* m_abortButton;
};

class CAboutDialogBase : public wxDialog {
public:
    CAboutDialogBase(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxDEFAULT_DIALOG_STYLE);
    ~CAboutDialogBase() override;

    virtual void onCloseClicked(wxCommandEvent& event) { event.Skip(); }

    wxStaticBitmap* m_headerBitmap;
    wxPanel* m_infoPanel;
    wxStaticBitmap* m_iconBitmap;
    wxStaticText* m_titleText;
    wxStaticText* m_subtitleText;
    wxStaticLine* m_topLine;
    // A scrolled window scrolls over its virtual size, so content added later needs that size or
    // the layout refreshed before it can be reached.
    wxScrolledWindow* m_textWindow;
    wxStaticLine* m_bottomLine;
    wxPanel* m_buttonPanel;
    wxButton* m_closeButton;
};

class CFileCollectorDialogBase : public wxDialog {
public:
    CFileCollectorDialogBase(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                             long style = wxDEFAULT_DIALOG_STYLE);
    ~CFileCollectorDialogBase() override;

    // A click arrives only while events are dispatched, so a long search on the main thread has to
    // let events through for a cancel to be noticed.
    virtual void onCancelClicked(wxCommandEvent& event) { event.Skip(); }

    wxPanel* m_infoPanel;
    wxStaticText* m_currentFolderLabel;
    // In a wx label an ampersand marks a mnemonic, so a folder such as "A&B" shows unchanged only
    // through SetLabelText. A longer path also changes the best size and may need a new layout.
    wxStaticText* m_currentFolderText;
    wxStaticText* m_filesFoundLabel;
    wxStaticText* m_filesFoundText;
    wxPanel* m_buttonPanel;
    wxButton* m_cancelButton;
};

class CLanguageDialogBase : public wxDialog {
public:
    CLanguageDialogBase(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxDEFAULT_DIALOG_STYLE);
    ~CLanguageDialogBase() override;

    virtual void onExtraButtonClicked(wxCommandEvent& event) { event.Skip(); }
    // While this skips, a button with the id wxID_OK still gets wxDialog's default: validate,
    // transfer the data and close. An override that must keep the dialog open leaves out Skip.
    virtual void onOkClicked(wxCommandEvent& event) { event.Skip(); }
    virtual void onCancelClicked(wxCommandEvent& event) { event.Skip(); }

    wxStaticBitmap* m_headerBitmap;
    wxStaticBitmap* m_iconBitmap;
    wxStaticText* m_promptText;
    // A list control reports its selection as a row index, with -1 for none, so the derived dialog
    // has to map rows to languages itself.
    wxListCtrl* m_languageList;
    wxButton* m_extraButton;
    wxButton* m_okButton;
    wxButton* m_cancelButton;
};

class CWebbrowserDialogBase : public wxDialog {
public:
    CWebbrowserDialogBase(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = wxDEFAULT_DIALOG_STYLE);
    ~CWebbrowserDialogBase() override;

    virtual void onCloseClicked(wxCommandEvent& event) { event.Skip(); }

    wxPanel* m_headerPanel;
    // Declared as a plain panel, which keeps any browser control's type out of this header.
    wxPanel* m_browserPanel;
    wxButton* m_closeButton;
};

// Builds on CModalFrame instead of wxDialog and so takes frame styles. wxTAB_TRAVERSAL is added
// because a frame, unlike a dialog, does not have it by default; without it Tab would not move
// between the controls.
class CFileFoldersCtrlDialogBase : public common::modalframe::wx::CModalFrame {
public:
    CFileFoldersCtrlDialogBase(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                               long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);
    ~CFileFoldersCtrlDialogBase() override;

    virtual void onBitmapButton1Clicked(wxCommandEvent& event) { event.Skip(); }
    // wx sends update events repeatedly in idle time, so an override should be cheap and set the
    // state through the event, for instance event.Enable(false).
    virtual void onBitmapButton1UpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void onBitmapButton2Clicked(wxCommandEvent& event) { event.Skip(); }
    virtual void onBitmapButton2UpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void onFileNameEnter(wxCommandEvent& event) { event.Skip(); }
    virtual void onFileNameUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void onOkClicked(wxCommandEvent& event) { event.Skip(); }
    virtual void onOkUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void onFileTypeSelected(wxCommandEvent& event) { event.Skip(); }
    virtual void onFileTypeUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void onCancelClicked(wxCommandEvent& event) { event.Skip(); }
    virtual void onCancelUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }

    wxPanel* m_topPanel;
    wxBitmapButton* m_bitmapButton1;
    wxBitmapButton* m_bitmapButton2;
    wxSplitterWindow* m_splitter;
    wxPanel* m_leftPanel;
    wxPanel* m_leftTopPanel;
    wxPanel* m_leftContentPanel;
    wxPanel* m_rightPanel;
    wxPanel* m_previewPanel;
    wxStaticText* m_fileNameLabel;
    wxTextCtrl* m_fileNameText;
    wxButton* m_okButton;
    wxStaticText* m_fileTypeLabel;
    wxComboBox* m_fileTypeCombo;
    wxButton* m_cancelButton;

private:
    void onSplitterIdle(wxIdleEvent& event);
    void bindAll(bool bind);

    // Private like the idle handler, so derived dialogs cannot change it; it starts false because
    // nothing is bound before the constructor body runs.
    bool m_splitterIdleBound = false;
};

}  // namespace common::dialog::wx
