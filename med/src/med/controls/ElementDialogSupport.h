// What the editor's small dialogs share: finding their named controls, binding buttons, skinning
// and opening their help topic.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/string.h>
#include <wx/window.h>

#include "wxutil/EditorError.h"

namespace med {

// The named control of the layout; a layout without it is a broken installation.
template <class T>
T* findControl(wxWindow* dialog, const char* name) {
    auto* control = dynamic_cast<T*>(wxWindow::FindWindowByName(name, dialog));
    if (!control) throw CError(CError::kMissingResource, name);
    return control;
}

template <class Handler>
void bindButton(wxWindow* dialog, const char* name, Handler handler) {
    if (auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByName(name, dialog)))
        button->Bind(wxEVT_BUTTON, handler);
}

// Escape and the close box act as the named button (Cancel or Abort): the layouts give their buttons ids of
// their own, so wx finds no cancel button by itself and Escape did nothing.
void escapeActsAs(wxDialog* dialog, const char* name);

// Skins the dialog with the editor's skin; without one it keeps the toolkit's look.
void skinDialog(wxWindow* dialog);
void showDialogHelp(const wxString& topic);

// Sets the header panel's texts and picture, when the layout's "HeaderPanel" is the program's header.
void setDialogHeader(wxWindow* dialog, const wxString& title, const wxString& description, const wxString& picture);

}  // namespace med
