// The About and language dialogs as far as the main window uses them, kept apart from the shared dialog
// library's classes of the same names until the window takes those: a banner picture, the product texts,
// and a choice among the installed packs.
#pragma once

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "tvl_manager2/TvlInetManager.h"

namespace med::standin {

class CAboutDialog : public wxDialog {
public:
    CAboutDialog(wxWindow* parent, const wxBitmap& picture, const wxString& legal, const wxString& product,
                 const wxString& version)
        : wxDialog(parent, wxID_ANY, product), m_sizer(new wxBoxSizer(wxVERTICAL)) {
        m_sizer->Add(new wxStaticBitmap(this, wxID_ANY, picture), 0, wxEXPAND);
        addTextLine(product + " " + version);
        addTextLine(legal);
        m_buttons = new wxBoxSizer(wxHORIZONTAL);
        m_buttons->AddStretchSpacer();
        m_buttons->Add(new wxButton(this, wxID_OK), 0, wxALL, 8);
        SetSizer(m_sizer);
    }
    void addFfmpegNotice(const wxString& product) {
        addTextLine(product + " uses libraries of the FFmpeg project (https://ffmpeg.org) under the LGPL 2.1.");
    }
    void addTextLine(const wxString& text) {
        auto* line = new wxStaticText(this, wxID_ANY, text);
        m_lines.push_back(line->GetLabel());
        m_sizer->Add(line, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    }
    // After the last line: the OK button at the bottom.
    void finish() {
        m_sizer->AddStretchSpacer();
        m_sizer->Add(m_buttons, 0, wxEXPAND);
        Layout();
    }
    const std::vector<wxString>& getLines() const { return m_lines; }

private:
    wxBoxSizer* m_sizer;
    wxBoxSizer* m_buttons = nullptr;
    std::vector<wxString> m_lines;
};

// The chosen language's identifier ("de-DE"); empty until the user confirms one.
struct SLanguageRecord {
    wxString id;
};

class CLanguageDialog : public wxDialog {
public:
    CLanguageDialog(wxWindow* parent, const wxBitmap& picture)
        : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticBitmap(this, wxID_ANY, picture), 0, wxEXPAND);
        m_list = new wxListBox(this, wxID_ANY);
        sizer->Add(m_list, 1, wxEXPAND | wxALL, 8);
        sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
        SetSizer(sizer);
    }
    // The packs of the name in the folder ("<pack>-<language>.tvllang") are the choices.
    void fillFrom(const wxString& folder, const wxString& pack) {
        wxArrayString files;
        wxDir::GetAllFiles(folder, &files, "*.tvllang", wxDIR_FILES);
        files.Sort();
        for (const auto& file : files) {
            const wxString name = file.AfterLast('/').BeforeLast('.');
            if (name.Lower().StartsWith(pack.Lower() + "-")) m_list->Append(name.Mid(pack.length() + 1));
        }
        if (m_list->GetCount() > 0) m_list->SetSelection(0);
    }
    wxListBox* getList() const { return m_list; }
    // True when the user confirmed a language; the record then names it.
    bool run(tvl_manager2::CTvlInetManager*, const wxString& pack, SLanguageRecord& record, const wxString& folder) {
        (void)pack;
        if (m_list->IsEmpty()) fillFrom(folder, pack);
        if (ShowModal() != wxID_OK || m_list->GetSelection() == wxNOT_FOUND) return false;
        record.id = m_list->GetString(unsigned(m_list->GetSelection()));
        return true;
    }

private:
    wxListBox* m_list;
};

}  // namespace med::standin
