/*
 * Shrinks a top-level window, and moves it if asked, until it and its frame lie inside the client
 * area of its display. fitOnWorkArea makes one pass; fitAgainWhenShown binds show and size
 * handlers that queue such a pass with CallAfter. Both handlers share the last frame size seen
 * through one shared pointer, so a size event with an unchanged frame queues nothing.
 */
#include "common/dialog/wx/WorkArea.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/toplevel.h>

namespace common::dialog::wx {

void fitOnWorkArea(wxTopLevelWindow* window, bool keepPlace) {
    if (!window || wxDisplay::GetCount() == 0) return;
    const wxWindow* where = window->GetParent() ? window->GetParent() : window;
    const int index = wxDisplay::GetFromWindow(where);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    if (area.IsEmpty()) return;
    wxSize most = area.GetSize();
    // Before the window is first shown the manager has not told its frame; another window's tells it.
    wxSize frame = window->GetSize() - window->GetClientSize();
    if (frame.x <= 0 && frame.y <= 0)
        if (const wxWindow* other = window->GetParent() ? wxGetTopLevelParent(window->GetParent()) : wxTheApp->GetTopWindow())
            if (other != window) frame = other->GetSize() - other->GetClientSize();
    // A negative frame, or one as large as the area, cannot be used and counts as none, so the
    // room left stays positive both ways.
    if (frame.x < 0 || frame.y < 0 || frame.x >= most.x || frame.y >= most.y) frame = wxSize(0, 0);
    most -= frame;
    wxSize minimum = window->GetMinClientSize();
    if (minimum.x > most.x || minimum.y > most.y) {
        // The minimum is lowered before the client size, because a minimum above the cap could
        // hold the later SetClientSize back.
        minimum.DecTo(most);
        window->SetMinClientSize(minimum);
    }
    wxSize client = window->GetClientSize();
    if (client.x > most.x || client.y > most.y) {
        client.DecTo(most);
        window->SetClientSize(client);
    }
    if (keepPlace) {
        const wxSize size = window->GetClientSize() + frame;
        wxPoint at = window->GetPosition();
        // GetRight is the last column inside, hence the + 1: with an area of 0 to 1919 and a width
        // of 800, a window at 1500 moves to 1120. The outer max lets the left edge win.
        at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - size.x));
        at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - size.y));
        if (at != window->GetPosition()) window->Move(at);
    }
}

void fitAgainWhenShown(wxTopLevelWindow* window, bool keepPlace, std::function<void(bool resized)> done) {
    auto fitted = std::make_shared<wxSize>();
    auto refit = [window, keepPlace, done, fitted] {
        const wxSize before = window->GetSize();
        *fitted = window->GetSize() - window->GetClientSize();
        fitOnWorkArea(window, keepPlace);
        if (done) done(window->GetSize() != before);
    };
    window->Bind(wxEVT_SHOW, [window, refit](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) window->CallAfter(refit);
    });
    // With no other window to guess it from, the manager may tell the frame only after the show: the size
    // the window then takes is fitted again.
    window->Bind(wxEVT_SIZE, [window, refit, fitted](wxSizeEvent& event) {
        event.Skip();
        const wxSize frame = window->GetSize() - window->GetClientSize();
        if (!window->IsShown() || frame == *fitted || (frame.x <= 0 && frame.y <= 0)) return;
        *fitted = frame;
        window->CallAfter(refit);
    });
}

}  // namespace common::dialog::wx
