#include "graphics/components/CustomWxScrollBar.h"

#include <wx/image.h>

#include <algorithm>

namespace graphics {

CCustomWxScrollBar::CCustomWxScrollBar(wxWindow* parent, wxWindowID id, bool vertical)
    : wxScrollBar(parent, id, wxDefaultPosition, wxDefaultSize, vertical ? wxSB_VERTICAL : wxSB_HORIZONTAL),
      m_vertical(vertical) {}

void CCustomWxScrollBar::SetThumbPosition(int position) {
    const int highest = std::max(0, GetRange() - GetThumbSize());
    wxScrollBar::SetThumbPosition(std::clamp(position, 0, highest));
    Refresh();
}

void rescaleImageToFit(wxImage& image, const wxSize& size) {
    if (!image.IsOk() || image.GetHeight() == 0) return;
    const double r = double(image.GetWidth()) / image.GetHeight();
    const double w = size.GetWidth(), h = size.GetHeight();
    if (w / r > h)
        image.Rescale(int(r * h + 0.5), int(h + 0.5), wxIMAGE_QUALITY_NORMAL);
    else
        image.Rescale(int(w + 0.5), int(w / r + 0.5), wxIMAGE_QUALITY_NORMAL);
}

namespace components {

namespace {
CCustomWxScrollBarSkinned::SkinApplier g_applier = nullptr;
}

CCustomWxScrollBarSkinned::CCustomWxScrollBarSkinned(wxWindow* parent, wxWindowID id, bool vertical,
                                                     vesk::P<vesk::gui::IBaseSkinProvider> provider)
    : CCustomWxScrollBar(parent, id, vertical), m_provider(std::move(provider)) {
    if (g_applier && m_provider) g_applier(this, m_provider.get());
}

void CCustomWxScrollBarSkinned::setSkinApplier(SkinApplier applier) { g_applier = applier; }

CCustomWxScrollBarSkinned::SkinApplier CCustomWxScrollBarSkinned::getSkinApplier() { return g_applier; }

}  // namespace components
}  // namespace graphics
