#include "common/skin/SkinMessageOverride.h"

namespace common::skin {

namespace {

// Native GTK widgets take their look from the skin's CSS; what is left for them is repainting on
// focus and pointer changes.
class CNativeLookPainter : public CSkinnedPainterBase {
public:
    using CSkinnedPainterBase::CSkinnedPainterBase;
    void paint(wxWindow*, const wxSize&, wxDC&) override {}
    long handleMessage(wxWindow* window, wxEvent& event, bool& handled) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_PAINT || type == wxEVT_ERASE_BACKGROUND) return 0;
        return CSkinnedPainterBase::handleMessage(window, event, handled);
    }
};

}  // namespace

std::shared_ptr<CSkinnedPainterBase> makePainter(int, vesk::gui::IBaseSkinProvider* provider) {
    return std::make_shared<CNativeLookPainter>(provider);
}

std::shared_ptr<CSkinnedPainterBase> CBaseSkinMessageOverride::getPainter(int kind,
                                                                          vesk::gui::IBaseSkinProvider* provider) {
    auto key = std::make_pair(kind, static_cast<const void*>(provider));
    auto found = m_painters.find(key);
    if (found != m_painters.end()) return found->second;
    auto painter = makePainter(kind, provider);
    m_painters[key] = painter;
    return painter;
}

long CBaseSkinMessageOverride::route(int kind, wxWindow* window, wxEvent& event,
                                     vesk::gui::IBaseSkinProvider* provider, bool& handled) {
    return getPainter(kind, provider)->handleMessage(window, event, handled);
}

#define COMMON_SKIN_ROUTE(name, kind)                                                                        \
    long CBaseSkinMessageOverride::name(wxWindow* window, wxEvent& event, vesk::gui::IBaseSkinProvider* provider, \
                                        bool& handled) {                                                     \
        return route(kind, window, event, provider, handled);                                                \
    }
COMMON_SKIN_OVERRIDE_OPS(COMMON_SKIN_ROUTE)
#undef COMMON_SKIN_ROUTE

}  // namespace common::skin
