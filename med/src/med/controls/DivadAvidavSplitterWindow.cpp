/*
 * Gives a splitter its skinned sash: colour and grip from the global skin, width through the
 * renderer. The first splitter built wraps the process-wide renderer in a delegate, which
 * recognises these windows by their wx class information and asks each for its thickness. The base
 * receives raw bitmap pointers, while m_sashImages holds the shared pictures behind them.
 */
#include "med/controls/DivadAvidavSplitterWindow.h"

#include <wx/renderer.h>

#include <exception>

#include "med/services/Helpers.h"
#include "vesk/LogManager.h"

namespace med {

wxIMPLEMENT_DYNAMIC_CLASS(CDivadAvidavSplitterWindow, common::components::wx::CSplitterWindow);

namespace {

// wx takes the sash width from the renderer only; this one answers ours for our splitters and leaves
// everything else to the renderer that was in place.
class CSashWidthRenderer : public wxDelegateRendererNative {
public:
    explicit CSashWidthRenderer(wxRendererNative& previous) : wxDelegateRendererNative(previous) {}
    wxSplitterRenderParams GetSplitterParams(const wxWindow* window) override {
        wxSplitterRenderParams params = wxDelegateRendererNative::GetSplitterParams(window);
        if (auto* ours = wxDynamicCast(const_cast<wxWindow*>(window), CDivadAvidavSplitterWindow))
            return wxSplitterRenderParams(ours->getSashThickness(), params.border, params.isHotSensitive);
        return params;
    }
};

// The static doubles as the "already installed" mark, so later splitters do not wrap the delegate
// in another one.
void installSashWidthRenderer() {
    static wxRendererNative* previous = nullptr;  // the delegate keeps using it for the process's life
    if (previous) return;
    wxRendererNative& current = wxRendererNative::Get();
    previous = wxRendererNative::Set(new CSashWidthRenderer(current));
    // Set can return null when no renderer was set before; without this fallback the mark would
    // stay null and the next splitter would install a second delegate.
    if (!previous) previous = &current;
}

}  // namespace

CDivadAvidavSplitterWindow::CDivadAvidavSplitterWindow() {
    m_sashImages.clear();
    m_sashThickness = scaleForDpi(5);
    installSashWidthRenderer();
    auto skin = vesk::getGlobal<CSkinManager>();
    if (!skin) return;
    try {
        setSashColour(false, skin->getColour(29));
    } catch (const std::exception&) {
    }
    // Kept apart from the colour's try, so a palette without entry 29 still gets its grip.
    try {
        setSashImage(0, skin->loadBitmap("splitter_grabber_dots.png"));
    } catch (const std::exception& e) {
        vesk::getGlobal<vesk::ILogManager>()->error(
            "skin", vesk::String::fromStdString(std::string("no splitter grip: ") + e.what()));
    }
}

CDivadAvidavSplitterWindow::~CDivadAvidavSplitterWindow() { m_sashImages.clear(); }

void CDivadAvidavSplitterWindow::setSashBitmap(bool hot, wxBitmap* bitmap, bool takeOwnership) {
    CSplitterWindow::setSashBitmap(hot, bitmap, takeOwnership);
    // Dropped only after the base has been given the new bitmap; the other order could destroy a
    // picture it still points to.
    m_sashImages.erase(hot ? 1 : 0);
}

void CDivadAvidavSplitterWindow::setSashImage(int state, const vesk::P<CSkinManagerBitmap>& image) {
    // Passes false because the shared image owns the bitmap; the map entry keeps it alive. A null
    // image clears both.
    CSplitterWindow::setSashBitmap(state != 0, image ? const_cast<wxBitmap*>(&image->getBitmap()) : nullptr, false);
    if (image)
        m_sashImages[state] = image;
    else
        m_sashImages.erase(state);
}

}  // namespace med
