// Skin pictures of the wizard's slideshow pages; a skin without one leaves it empty.
#pragma once

#include <wx/bitmap.h>

#include "med/services/SkinManager.h"
#include "med/controls/EditorButtons.h"

namespace med {

inline SkinEntry wizardSkinEntry(const wxString& name) {
    if (vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>()) {
        try {
            return skin->loadBitmap(name);
        } catch (...) {
        }
    }
    return {};
}

inline wxBitmap wizardSkinBitmap(const wxString& name) {
    SkinEntry entry = wizardSkinEntry(name);
    return entry ? entry->getBitmap() : wxNullBitmap;
}

inline void skinWizardWindow(wxWindow* window) {
    if (vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>()) {
        try {
            skin->skinWindow(window);
        } catch (...) {
        }
    }
}

}  // namespace med
