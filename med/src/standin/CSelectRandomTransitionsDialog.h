// The random transitions selection dialog as the slide duration dialog calls it, until its own issue
// builds it: it keeps the caller's list.
#pragma once

#include <vector>

#include <wx/dialog.h>

#include "med/PluginItem.h"

namespace med {

class CSelectRandomTransitionsDialog : public wxDialog {
public:
    explicit CSelectRandomTransitionsDialog(wxWindow* parent)
        : wxDialog(parent, wxID_ANY, "Random transitions") {}
    void init(const wxString&) {}
    // True when the user confirmed; the list then holds the chosen transitions.
    bool selectTransitions(std::vector<vesk::P<CPluginItem>>&) { return false; }
};

}  // namespace med
