// A text field that takes only decimal numbers inside a range: keys that would leave it ring the bell.
#pragma once

#include <wx/textctrl.h>

#include <cfloat>

namespace common::components::wx {

// The C library's wide text-to-double of the field, in the "C" locale: the longest numeric prefix,
// 0 for none. failed when the value underflows (below 1e-10 with the error number set).
double numericConvert(const wxString& text, bool& failed);
// The text with ch typed at insertion (after removing [selFrom, selTo) when that is a selection), and
// whether it converts to a value within [minimum, maximum].
bool numericCheck(const wxString& text, long selFrom, long selTo, long insertion, wxUniChar ch, double minimum,
                  double maximum);
// "0.0" for an underflow, else the value in "%g" form.
wxString numericNormalise(const wxString& text);

class CNumericTextCtrl : public wxTextCtrl {
public:
    CNumericTextCtrl();
    CNumericTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                     const wxValidator& validator = wxDefaultValidator, const wxString& name = wxTextCtrlNameStr);
    ~CNumericTextCtrl() override;

    void SetValue(const wxString& value) override;
    void ChangeValue(const wxString& value) override;
    void setRange(double a, double b);
    double getMinimum() const { return m_minimum; }
    double getMaximum() const { return m_maximum; }
    // An underflowing text gives the minimum.
    double getDouble();

private:
    void onKeyDown(wxKeyEvent& event);
    bool checkTyped(wxUniChar ch);

    double m_minimum = -DBL_MAX;
    double m_maximum = DBL_MAX;

    wxDECLARE_DYNAMIC_CLASS(CNumericTextCtrl);
};

}  // namespace common::components::wx
