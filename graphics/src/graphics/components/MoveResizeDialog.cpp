/*
 * Lets the user type a rectangle's left, top, width and height and turns the texts back into
 * numbers. The base class lays out one row of title, field and unit per quantity, and the derived
 * class replaces the raw message keys with localized texts. editRect fills the fields through
 * formatValue, waits in ShowModal and reads them back through readValue, so a change to one
 * conversion needs its inverse in the other. Index 0 to 3 stands for the same quantity in the
 * titles, the fields, the units and the values.
 */
#include "graphics/components/MoveResizeDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include <cmath>
#include <cstdlib>

#include "graphics/Helpers.h"
#include "graphics/WxText.h"
#include "graphics/components/DialogSupport.h"
#include "graphics/components/Editor.h"

namespace graphics::components {

CMoveResizeDialogBaseFB::CMoveResizeDialogBaseFB(wxWindow* parent, wxWindowID id, const wxString& title,
                                                 const wxPoint& position, const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style) {
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(0, 4);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    m_pHeaderLabel = new wxStaticText(this, wxID_ANY, wxGetTranslation("m_pHeaderLabel"));
    m_pHeaderLabel->Wrap(-1);
    header->Add(m_pHeaderLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    header->AddStretchSpacer();
    main->Add(header, 0, wxEXPAND);

    // The sizer fills its three columns in the order of the Add calls, so title, field and unit
    // have to be added in this sequence within each pass.
    auto* grid = new wxFlexGridSizer(4, 3, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    const char* titles[4] = {"m_pLeftLabelTitle", "m_pTopLabelTitle", "m_pWidthLabelTitle", "m_pHeightLabelTitle"};
    const char* units[4] = {"$-$LeftLabel", "$-$TopLabel", "$-$WidthLabel", "$-$HeightLabel"};
    for (int i = 0; i < 4; ++i) {
        m_pTitles[i] = new wxStaticText(this, wxID_ANY, wxGetTranslation(titles[i]));
        m_pTitles[i]->Wrap(-1);
        grid->Add(m_pTitles[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        m_pFields[i] = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(60, -1), 0);
        grid->Add(m_pFields[i], 0, wxALL, 5);
        m_pUnits[i] = new wxStaticText(this, wxID_ANY, wxGetTranslation(units[i]));
        m_pUnits[i]->Wrap(-1);
        grid->Add(m_pUnits[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    main->Add(grid, 1, wxEXPAND);
    main->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);

    // Sets the three button pointers; it has to run before the Bind below, which goes through
    // m_pHelpButton.
    addHelpOkAbortRow(this, main, m_pHelpButton, m_pOKButton, m_pAbortButton);

    SetSizer(main);
    Layout();
    // OnHelp is virtual, so binding the base method still reaches the override of a derived
    // dialog.
    m_pHelpButton->Bind(wxEVT_BUTTON, &CMoveResizeDialogBaseFB::OnHelp, this);
}

CMoveResizeDialogBaseFB::~CMoveResizeDialogBaseFB() {
    // The button is a child window and still exists here; wx deletes children later, in the base
    // class destructor.
    m_pHelpButton->Unbind(wxEVT_BUTTON, &CMoveResizeDialogBaseFB::OnHelp, this);
}

CMoveResizeDialog::CMoveResizeDialog(CEditor* editor) : CMoveResizeDialogBaseFB(editor) {
    SetTitle(localizeWx("CMoveResizeDialog.Title", "Move or Resize"));
    m_pHeaderLabel->SetLabel(localizeWx("CMoveResizeDialog.DefinePositionAndSize", "Define position and size"));
    m_pTitles[0]->SetLabel(localizeWx("CMoveResizeDialog.Left", "Left:"));
    m_pTitles[1]->SetLabel(localizeWx("CMoveResizeDialog.Top", "Top:"));
    m_pTitles[2]->SetLabel(localizeWx("CMoveResizeDialog.Width", "Width:"));
    m_pTitles[3]->SetLabel(localizeWx("CMoveResizeDialog.Height", "Height:"));
    m_pHelpButton->SetLabel(localizeWx("CMoveResizeDialog.Help", "Help"));
    m_pOKButton->SetLabel(localizeWx("CMoveResizeDialog.OK", "OK"));
    m_pAbortButton->SetLabel(localizeWx("CMoveResizeDialog.Abort", "Abort"));
    m_pHelpButton->Show(hasHelp());
    addHelpAccelerator(this, wxID_HELP);
    SetSize(scaleSizeForDpi(wxSize(359, 191)));
    // The new labels differ in width from the keys the base class measured, so the sizer has to
    // run again; a hidden Help button then takes no room.
    Layout();
    skinDialog(this);
}

// Mode 1 ignores the measurement system. Otherwise value is in millimetres: 25.4 becomes 2.54 in
// system 1, 1 in system 2 and stays 25.4 in the others.
wxString CMoveResizeDialog::formatValue(double value, int mode) {
    if (mode == 1) return formatNumber(value, 1, 2);
    switch (getMeasurementSystem()) {
    case 1: return formatNumber(value / 10, 1, 2);
    case 2: return formatNumber(value * 0.03937007874015748, 1, 3);
    default: return formatNumber(value, 1, 2);
    }
}

// The limits 0 and 999 apply to the number as shown, before conversion, so the largest result is
// 9990 mm in system 1 and 25374.6 mm in system 2.
double CMoveResizeDialog::readValue(const wxString& text, int mode) {
    double shown = 0;
    if (!parseNumber(text, &shown, 0, 999)) {
        // Only an infinity of all the unreadable texts still says which bound is meant; NaN stays 0 so
        // that the page keeps a number its file can hold.
        wxString copy = text;
        // ToCDouble accepts just the point as decimal separator, so the user's own separator and
        // any comma are turned into one first.
        copy.Replace(getDecimalPoint(), ".");
        copy.Replace(",", ".");
        double value = 0;
        shown = copy.ToCDouble(&value) && std::isinf(value) ? (value > 0 ? 999 : 0) : 0;
    }
    if (mode == 1) return shown;
    switch (getMeasurementSystem()) {
    case 1: return shown * 10;
    case 2: return shown * 25.4;
    default: return shown;
    }
}

// With a mode other than 0 and 1 the dialog still runs and reports OK, but the fields are not
// filled and rect stays as it was.
bool CMoveResizeDialog::editRect(int mode, CRectD& rect) {
    m_mode = mode;
    const double values[4] = {rect.x, rect.y, rect.width, rect.height};
    if (mode == 0 || mode == 1) {
        const wxString unit = mode == 1 ? localizeWx("graphics.ArrangeType.Pixels", "Pixels") : getUnitText(true);
        for (int i = 0; i < 4; ++i) {
            // ChangeValue, unlike SetValue, sends no text event.
            m_pFields[i]->ChangeValue(formatValue(values[i], mode));
            m_pUnits[i]->SetLabel(unit);
        }
    }
    const bool ok = ShowModal() == wxID_OK;
    if (ok && (mode == 0 || mode == 1)) {
        // Untouched fields are read back from their text too, so rect takes the value as
        // displayed, not the unrounded one it came with.
        rect.x = readValue(m_pFields[0]->GetValue(), mode);
        rect.y = readValue(m_pFields[1]->GetValue(), mode);
        rect.width = readValue(m_pFields[2]->GetValue(), mode);
        rect.height = readValue(m_pFields[3]->GetValue(), mode);
    }
    return ok;
}

void CMoveResizeDialog::OnHelp(wxCommandEvent&) { showHelpTopic("graphics_move_resize"); }

}  // namespace graphics::components
