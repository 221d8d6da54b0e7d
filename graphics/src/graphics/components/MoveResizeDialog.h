// The selection's position and size typed as numbers.
#pragma once

#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "graphics/Geometry.h"

namespace graphics::components {

class CEditor;

class CMoveResizeDialogBaseFB : public wxDialog {
public:
    CMoveResizeDialogBaseFB(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxString(),
                            const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(359, 191),
                            long style = wxDEFAULT_DIALOG_STYLE);
    ~CMoveResizeDialogBaseFB() override;

protected:
    virtual void OnHelp(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_pHeaderLabel;
    wxStaticText* m_pTitles[4];
    wxTextCtrl* m_pFields[4];
    wxStaticText* m_pUnits[4];
    wxButton* m_pHelpButton;
    wxButton* m_pOKButton;
    wxButton* m_pAbortButton;
};

class CMoveResizeDialog : public CMoveResizeDialogBaseFB {
public:
    explicit CMoveResizeDialog(CEditor* editor);

    // Mode 0 millimetres in the user's unit, 1 pixels; true on OK, and only then rect is changed.
    bool editRect(int mode, CRectD& rect);

    // What a field shows for a value, and what its text reads as (0 to 999 in the unit shown).
    static wxString formatValue(double value, int mode);
    static double readValue(const wxString& text, int mode);

    wxTextCtrl* getField(int row) const { return m_pFields[row]; }
    wxStaticText* getUnitLabel(int row) const { return m_pUnits[row]; }

protected:
    void OnHelp(wxCommandEvent& event) override;

private:
    int m_mode = 0;
};

}  // namespace graphics::components
