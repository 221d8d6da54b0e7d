/*
 * Shows a three by three grid of text positions as one picture of the chosen cell and lets a click
 * choose another. The constructor loads the nine pictures; setPosition and onLeftDown change the
 * column and row and ask for a repaint, and onPaint draws what currentPicture returns.
 */
#include "med/controls/PositionSelectionWindow.h"

#include <algorithm>

#include <wx/dcbuffer.h>

#include "med/services/Helpers.h"
#include "wxutil/EditorError.h"

namespace med {

namespace {

constexpr unsigned char kDisabledOpacity = 60;

const char* const kNames[3][3] = {
    // [column][row]
    {"text_position_top_left.png", "text_position_left.png", "text_position_bottom_left.png"},
    {"text_position_top_center.png", "text_position_center.png", "text_position_bottom_center.png"},
    {"text_position_top_right.png", "text_position_right.png", "text_position_bottom_right.png"},
};

}  // namespace

wxBEGIN_EVENT_TABLE(CPositionSelectionWindow, wxWindow)
    EVT_PAINT(CPositionSelectionWindow::onPaint)
    EVT_LEFT_DOWN(CPositionSelectionWindow::onLeftDown)
wxEND_EVENT_TABLE()

CPositionSelectionWindow::CPositionSelectionWindow(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxPanelNameStr) {
    // wxAutoBufferedPaintDC requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const wxSize size = scaleSizeForDpi(wxSize(48, 48));
    SetSize(size);
    SetMinSize(size);
    SetMaxSize(size);
    if (const auto& skin = vesk::getGlobal<CSkinManager>()) {
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row) {
                try {
                    m_bitmaps[size_t(column)][size_t(row)] = skin->loadBitmap(kNames[column][row], false, false, size);
                } catch (const CError&) {
                    // A skin without the picture leaves the cell blank.
                }
            }
    }
    // At least 1, because clicks are divided by it. A 48 pixel window has cells of 16, so a click
    // at x 40 falls in column 2.
    m_cellSize = std::max(1, size.GetWidth() / 3);
}

void CPositionSelectionWindow::setPosition(int index) {
    // Indices run row by row: 5 is column 2, row 1. One outside 0 to 8 keeps the present choice.
    if (index < 0 || index > 8) return;
    m_column = index % 3;
    m_row = index / 3;
    Refresh();
}

bool CPositionSelectionWindow::Enable(bool enable) {
    // Refresh just schedules the paint, so the picture is drawn with the state set on the next
    // line.
    Refresh();
    return wxWindow::Enable(enable);
}

void CPositionSelectionWindow::onLeftDown(wxMouseEvent& event) {
    m_column = std::clamp(event.GetX() / m_cellSize, 0, 2);
    m_row = std::clamp(event.GetY() / m_cellSize, 0, 2);
    Refresh(true);
}

wxBitmap CPositionSelectionWindow::currentPicture() const {
    const auto& held = m_bitmaps[size_t(m_column)][size_t(m_row)];
    if (!held || !held->getBitmap().IsOk()) return wxBitmap();
    if (IsEnabled()) return held->getBitmap();
    wxImage image = held->getBitmap().ConvertToImage();
    if (!image.HasAlpha()) image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    const size_t count = size_t(image.GetWidth()) * size_t(image.GetHeight());
    // Caps the opacity instead of replacing it: 255 becomes 60, but 20 stays 20, so transparent
    // parts do not appear. The image is a copy, which leaves the held bitmap intact for when the
    // window is enabled again.
    for (size_t i = 0; i < count; ++i) alpha[i] = std::min(alpha[i], kDisabledOpacity);
    return wxBitmap(image, 32);
}

void CPositionSelectionWindow::onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxBitmap picture = currentPicture();
    if (picture.IsOk()) dc.DrawBitmap(picture, 0, 0, true);
}

}  // namespace med
