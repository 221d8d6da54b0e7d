/*
 * Provides a check list that uses the skin's font and a static bitmap that reports a left press as
 * a button click. The list tries to apply the font before its first items go in, either in Create
 * or in DoInsertItems, and m_fontApplied tells the second that the first has done so. The bitmap
 * passes its click to the parent's event handler.
 */
#include "med/controls/EditorControls.h"

#include <exception>

#include "med/services/SkinManager.h"

namespace med {

wxIMPLEMENT_DYNAMIC_CLASS(CCheckListBox, wxCheckListBox);
wxIMPLEMENT_DYNAMIC_CLASS(CClickableStaticBitmap, wxGenericStaticBitmap);

wxBEGIN_EVENT_TABLE(CClickableStaticBitmap, wxGenericStaticBitmap)
    EVT_LEFT_DOWN(CClickableStaticBitmap::onLeftDown)
wxEND_EVENT_TABLE()

// ---- check list

CCheckListBox::CCheckListBox() = default;

int CCheckListBox::DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                                 wxClientDataType type) {
    // Layouts create the list in two steps and add the items afterwards; the font must come first.
    if (!m_fontApplied) {
        // Set before the attempt, so a failed one is not repeated with every later insertion.
        m_fontApplied = true;
        applySkinFont();
    }
    return wxCheckListBox::DoInsertItems(items, pos, clientData, type);
}

bool CCheckListBox::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           const wxArrayString& choices, long style, const wxValidator& validator,
                           const wxString& name) {
    // Created with no items, since the choices must wait for the font. Append then adds them
    // through DoInsertItems, which finds the flag set.
    if (!wxCheckListBox::Create(parent, id, pos, size, 0, nullptr, style, validator, name)) return false;
    m_fontApplied = true;
    applySkinFont();
    if (!choices.empty()) Append(choices);
    return true;
}

// On false the list keeps its current font; both callers ignore the result.
bool CCheckListBox::applySkinFont() {
    auto skin = vesk::getGlobal<CSkinManager>();
    auto provider = skin ? skin->getSkinProvider() : nullptr;
    if (!provider) return false;
    try {
        const vesk::gui::SkinFontInfo info = provider->getFont(0);
        // A copy, so the shared stock font stays unchanged.
        wxFont font = *wxNORMAL_FONT;
        font.SetFaceName(wxString::FromUTF8(info.face.toStdString()));
        // A size of 0 or less keeps the normal font's size.
        if (info.size > 0) font.SetPointSize(info.size);
        SetFont(font);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- clickable bitmap

CClickableStaticBitmap::CClickableStaticBitmap() = default;

CClickableStaticBitmap::CClickableStaticBitmap(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                               const wxPoint& pos, const wxSize& size, long style,
                                               const wxString& name)
    : wxGenericStaticBitmap(parent, id, bitmap, pos, size, style, name) {}

void CClickableStaticBitmap::onLeftDown(wxMouseEvent&) {
    wxWindow* parent = GetParent();
    if (!parent) return;
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, GetId());
    click.SetEventObject(this);
    // Queues a copy, so the local event may go out of scope and the parent's handler runs after
    // this one returns.
    parent->GetEventHandler()->AddPendingEvent(click);
}

}  // namespace med
