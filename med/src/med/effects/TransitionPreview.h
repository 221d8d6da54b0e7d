// The looping preview of a transition between the skin's two sample pictures, as the transition and
// slide duration dialogs show it: the two track lists, their player, and the icon in its corner.
#pragma once

#include <functional>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/string.h>

#include "med/services/PluginItem.h"

namespace moviedisc::wx::preview {
class CwxPreviewPanel;
}

namespace med {

// The video and audio lists: the first picture from 0 s for 4 s, the second from 1 s for 4 s on black,
// the transition from 1 s for 3 s. False without a preview writer.
bool writeTransitionPreview(const vesk::P<CPluginItem>& transition, wxString& video, wxString& audio);

// Plays the lists from the start at 400 x 225 with the program's folders; a player set here instead
// receives them (the dialogs' tests count the previews so).
using TransitionPreviewPlayer = std::function<void(const wxString& video, const wxString& audio)>;
void setTransitionPreviewPlayer(TransitionPreviewPlayer player);
void playTransitionPreview(moviedisc::wx::preview::CwxPreviewPanel* panel, const wxString& video, const wxString& audio);

// The icon with its mask, 10 pixels in from the area's bottom-right corner.
void paintTransitionIcon(wxDC& dc, const wxRect& area, const wxBitmap* icon);

}  // namespace med
