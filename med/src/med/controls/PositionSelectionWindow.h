// Picks one of nine caption positions by a click into a 3 x 3 grid; each selection has its own skin picture.
#pragma once

#include <array>

#include <wx/window.h>

#include "med/services/SkinManager.h"

namespace med {

class CPositionSelectionWindow : public wxWindow {
public:
    explicit CPositionSelectionWindow(wxWindow* parent);

    // row * 3 + column: 0 top left … 8 bottom right.
    int getPosition() const { return m_row * 3 + m_column; }
    // Other values than 0 .. 8 change nothing.
    void setPosition(int index);
    bool Enable(bool enable = true) override;

    // What the window draws now: the selected cell's picture, faded while disabled.
    wxBitmap currentPicture() const;

protected:
    wxSize DoGetBestSize() const override { return wxSize(48, 48); }

private:
    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);

    // [column][row]
    std::array<std::array<vesk::P<CSkinManagerBitmap>, 3>, 3> m_bitmaps;
    int32_t m_cellSize;
    int32_t m_column = 1;
    int32_t m_row = 1;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace med
