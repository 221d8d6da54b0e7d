// The picture control of the graphic editor's dialogs, as far as the production dialogs use it: a panel
// that shows one bitmap centred on its background colour. The graphic editor's own control replaces it.
#pragma once

#include <wx/bitmap.h>
#include <wx/dcbuffer.h>
#include <wx/panel.h>

namespace med::standin {

class CImageDisplay : public wxPanel {
public:
    explicit CImageDisplay(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &CImageDisplay::onPaint, this);
    }
    void setBitmap(const wxBitmap& bitmap) {
        m_bitmap = bitmap;
        Refresh(false);
    }
    const wxBitmap& getBitmap() const { return m_bitmap; }

private:
    void onPaint(wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        if (!m_bitmap.IsOk()) return;
        const wxSize size = GetClientSize();
        dc.DrawBitmap(m_bitmap, (size.x - m_bitmap.GetWidth()) / 2, (size.y - m_bitmap.GetHeight()) / 2, false);
    }
    wxBitmap m_bitmap;
};

}  // namespace med::standin
