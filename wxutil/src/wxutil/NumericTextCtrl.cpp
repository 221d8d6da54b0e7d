#include "wxutil/NumericTextCtrl.h"

#include <wx/utils.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <locale.h>

namespace common::components::wx {

wxIMPLEMENT_DYNAMIC_CLASS(CNumericTextCtrl, wxTextCtrl);

double numericConvert(const wxString& text, bool& failed) {
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    const std::string narrow = text.utf8_string();
    // An earlier unrelated error must not fail a good value.
    errno = 0;
    const double value = cLocale ? strtod_l(narrow.c_str(), nullptr, cLocale) : std::strtod(narrow.c_str(), nullptr);
    failed = value < 1e-10 && errno != 0;
    return value;
}

bool numericCheck(const wxString& text, long selFrom, long selTo, long insertion, wxUniChar ch, double minimum,
                  double maximum) {
    wxString result = text;
    if (selFrom >= 0 && selTo > selFrom && size_t(selTo) <= result.length()) {
        result.erase(selFrom, selTo - selFrom);
        insertion = selFrom;
    }
    if (insertion >= 0 && size_t(insertion) <= result.length())
        result.insert(insertion, 1, ch);
    else
        result.append(ch);
    bool failed = false;
    const double value = numericConvert(result, failed);
    return !failed && value >= minimum && value <= maximum;
}

wxString numericNormalise(const wxString& text) {
    bool failed = false;
    const double value = numericConvert(text, failed);
    if (failed) return "0.0";
    // Always "." whatever locale the program runs in.
    wxString out = wxString::Format("%g", value);
    out.Replace(",", ".");
    return out;
}

// Layout resources make the field by its class name and create the native control afterwards.
CNumericTextCtrl::CNumericTextCtrl() { Bind(wxEVT_KEY_DOWN, &CNumericTextCtrl::onKeyDown, this); }

CNumericTextCtrl::CNumericTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                                   const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name) {
    Bind(wxEVT_KEY_DOWN, &CNumericTextCtrl::onKeyDown, this);
    wxTextCtrl::ChangeValue(numericNormalise(value));
}

CNumericTextCtrl::~CNumericTextCtrl() = default;

void CNumericTextCtrl::SetValue(const wxString& value) { wxTextCtrl::SetValue(numericNormalise(value)); }

void CNumericTextCtrl::ChangeValue(const wxString& value) { wxTextCtrl::ChangeValue(numericNormalise(value)); }

void CNumericTextCtrl::setRange(double a, double b) {
    m_minimum = a > b ? b : a;
    m_maximum = a > b ? a : b;
}

double CNumericTextCtrl::getDouble() {
    bool failed = false;
    const double value = numericConvert(GetValue(), failed);
    return failed ? m_minimum : value;
}

bool CNumericTextCtrl::checkTyped(wxUniChar ch) {
    long from = 0, to = 0;
    GetSelection(&from, &to);
    return numericCheck(GetValue(), from, to, GetInsertionPoint(), ch, m_minimum, m_maximum);
}

void CNumericTextCtrl::onKeyDown(wxKeyEvent& event) {
    if (event.ControlDown()) return;
    const int key = event.GetKeyCode();
    const bool shift = event.ShiftDown();
    auto check = [&](wxUniChar ch) {
        if (checkTyped(ch))
            event.Skip();
        else
            wxBell();
    };
    switch (key) {
        case WXK_BACK: case WXK_DELETE: case WXK_SHIFT: case WXK_END: case WXK_HOME: case WXK_LEFT: case WXK_RIGHT:
        case WXK_NUMPAD_LEFT: case WXK_NUMPAD_RIGHT: case WXK_NUMPAD_END: case WXK_NUMPAD_BEGIN:
            event.Skip();
            return;
        default: break;
    }
    if (key >= '0' && key <= '9') {
        if (shift) return wxBell();
        return check(wxUniChar(key));
    }
    if (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9) return check(wxUniChar('0' + (key - WXK_NUMPAD0)));
    if (key == '-' || key == WXK_NUMPAD_SUBTRACT) {
        if ((key == '-' && shift) || m_minimum >= 0) return wxBell();
        return check('-');
    }
    if (key == '.') {
        if (shift) return wxBell();
        return check('.');
    }
    if (key == ',' || key == WXK_NUMPAD_DECIMAL) {
        // The "." goes in only when the result is a number in range.
        if (checkTyped('.'))
            WriteText(".");
        else
            wxBell();
        return;
    }
    wxBell();
}

}  // namespace common::components::wx
