// Custom-drawn scroll bars: the scroll model with its pointer handling, drawn either from the bitmaps
// of the skin folder's "scrollbar.xml" or from a skin provider's images and colours.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include <memory>

#include "graphics/Geometry.h"
#include "vesk/Object.h"
#include "vesk/gui/SkinProvider.h"

class wxImage;

namespace graphics {

class CCustomWxScrollBarBase : public wxWindow {
public:
    CCustomWxScrollBarBase(wxWindow* parent, wxWindowID id, bool vertical);

    virtual void paint(wxDC& dc) = 0;
    // One arrow button before DPI scaling.
    virtual wxSize getArrowSize() = 0;

    // Stores the values as given; no repaint.
    void SetScrollbar(int position, int thumbSize, int range, int pageSize, bool refresh = true);
    int GetRange() const { return m_range; }
    int GetThumbPosition() const { return m_position; }
    int GetThumbSize() const { return m_thumbSize; }
    int GetPageSize() const { return m_pageSize; }
    // Clamped to [0, range - thumb size]; the bar repaints.
    virtual void SetThumbPosition(int position);
    void getThumbPixels(int& start, int& end);
    void sendScrollChanged();

    bool isVertical() const { return m_vertical; }
    bool IsVertical() const { return m_vertical; }
    bool isPointerInside() const { return m_pointerInside; }
    bool isIncreaseHovered() const { return m_increaseHovered; }
    bool isDecreaseHovered() const { return m_decreaseHovered; }
    bool isThumbHovered() const { return m_thumbHovered; }
    bool isDragging() const { return m_dragging; }

    // The handlers, reachable for tests that cannot move a real pointer.
    void handleLeftDown(const wxPoint& at);
    void handleLeftUp();
    void handleMotion(const wxPoint& at);

protected:
    int barLength() const;
    int arrowLength();

private:
    void onPaint(wxPaintEvent& event);
    int along(const wxPoint& at) const { return m_vertical ? at.y : at.x; }

    bool m_vertical;
    bool m_pointerInside = false;
    bool m_increaseHovered = false;
    bool m_decreaseHovered = false;
    bool m_thumbHovered = false;
    bool m_dragging = false;
    int m_pageSize = 0;
    int m_thumbSize = 1;
    int m_range = 1;
    int m_position = 0;
    int m_dragOffset = 0;
};

// Drawn from "scrollbar.xml" in the skin folder; the constructor raises a vesk::CError when the file
// or one of its bitmaps cannot be read.
class CCustomWxScrollBar : public CCustomWxScrollBarBase {
public:
    CCustomWxScrollBar(wxWindow* parent, wxWindowID id, bool vertical);
    ~CCustomWxScrollBar() override;

    void paint(wxDC& dc) override;
    wxSize getArrowSize() override;

    struct Part {
        wxBitmap normal;
        wxBitmap hover;
        CScaleMargins margins;
    };
    enum { kBackground, kThumb, kDecrease, kIncrease };
    const Part& getPart(int i) const { return m_parts[i]; }

    // Reads the parts of one orientation from a "scrollbar.xml"; raises the bar's errors.
    static void readSkin(const wxString& file, bool vertical, Part parts[4]);

private:
    Part m_parts[4];
};

// Rescales the image in place to the largest size of its own aspect that fits (w, h).
void rescaleImageToFit(wxImage& image, const wxSize& size);

namespace components {

class CCustomWxScrollBarSkinned : public CCustomWxScrollBarBase {
public:
    CCustomWxScrollBarSkinned(wxWindow* parent, wxWindowID id, bool vertical,
                              vesk::P<vesk::gui::IBaseSkinProvider> provider);
    ~CCustomWxScrollBarSkinned() override;
    vesk::gui::IBaseSkinProvider* getSkinProvider() const { return m_provider.get(); }

    void paint(wxDC& dc) override;
    wxSize getArrowSize() override;

    // The skin engine lives above this library: it hands in how a native widget takes a skin.
    using SkinApplier = bool (*)(wxWindow* window, vesk::gui::IBaseSkinProvider* provider);
    static void setSkinApplier(SkinApplier applier);
    static SkinApplier getSkinApplier();

private:
    void ensureArrows(int side);
    wxBitmap renderImage(int id, int width, int height);

    vesk::P<vesk::gui::IBaseSkinProvider> m_provider;
    wxBitmap m_arrows[4];  // normal, hover, pressed, disabled; all pointing up
    bool m_hasDisabled = false;
    wxBitmap m_thumb;
    CScaleMargins m_thumbMargins;
    bool m_thumbLoaded = false;
};

}  // namespace components
}  // namespace graphics
