// A window showing one picture scaled to fit, centred on a plain background with a thin border.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/window.h>

#include <memory>

namespace graphics::components {

class CImageDisplay : public wxWindow {
public:
    explicit CImageDisplay(wxWindow* parent);

    // An invalid bitmap clears the picture.
    void setBitmap(const wxBitmap& bitmap);
    // (-1, -1): the window's size. Takes effect at the next resize or picture.
    void setFitSize(const wxSize& size) { m_fitSize = size; }
    void setBackgroundColour(const wxColour& colour);
    // Scales the image in place, keeping its aspect ratio, to fit the size; up as well as down.
    static void fitImage(wxImage& image, const wxSize& size);

    const wxBitmap* getDisplayBitmap() const { return m_display.get(); }
    // Where the picture is drawn in the client area.
    wxPoint getDisplayPosition() const;

private:
    void rebuild();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    bool m_centreHorizontally = true;
    bool m_centreVertically = true;
    bool m_drawBorder = true;
    wxSize m_fitSize{-1, -1};
    std::unique_ptr<wxBitmap> m_source;
    std::unique_ptr<wxBitmap> m_display;
    wxColour m_background;
};

}  // namespace graphics::components
