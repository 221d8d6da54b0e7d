// The scroll bars of the editor's own windows: a native bar with the operations those windows use,
// and a skinned kind that takes the skin's colours.
#pragma once

#include <wx/scrolbar.h>

#include "vesk/Object.h"
#include "vesk/gui/SkinProvider.h"

class wxImage;

namespace graphics {

class CCustomWxScrollBar : public wxScrollBar {
public:
    CCustomWxScrollBar(wxWindow* parent, wxWindowID id, bool vertical);

    // Clamped to [0, range - thumb size]; the bar repaints.
    void SetThumbPosition(int position) override;
    bool isVertical() const { return m_vertical; }

private:
    bool m_vertical;
};

// Rescales the image in place to the largest size of its own aspect that fits (w, h).
void rescaleImageToFit(wxImage& image, const wxSize& size);

namespace components {

class CCustomWxScrollBarSkinned : public CCustomWxScrollBar {
public:
    CCustomWxScrollBarSkinned(wxWindow* parent, wxWindowID id, bool vertical,
                              vesk::P<vesk::gui::IBaseSkinProvider> provider);
    vesk::gui::IBaseSkinProvider* getSkinProvider() const { return m_provider.get(); }

    // The skin engine lives above this library: it hands in how a native widget takes a skin.
    using SkinApplier = bool (*)(wxWindow* window, vesk::gui::IBaseSkinProvider* provider);
    static void setSkinApplier(SkinApplier applier);
    static SkinApplier getSkinApplier();

private:
    vesk::P<vesk::gui::IBaseSkinProvider> m_provider;
};

}  // namespace components
}  // namespace graphics
