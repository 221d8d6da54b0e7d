// The base of the skin's painters: the provider, the messages every drawn control answers alike, and
// the one off-screen bitmap all skinned paints share.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/event.h>
#include <wx/window.h>

#include <memory>

#include "common/skin/SkinProvider.h"
#include "vesk/GlobalObjFactory.h"

namespace common::skin {

class CSkinnedPainterBase {
public:
    explicit CSkinnedPainterBase(vesk::gui::IBaseSkinProvider* provider);
    virtual ~CSkinnedPainterBase();

    // dc's origin is the window's top-left corner; it holds the background fill and getFont already.
    virtual void paint(wxWindow* window, const wxSize& size, wxDC& dc) = 0;
    // Every event of every window of the painter's kind; handled comes in false, and true keeps the
    // event from wx's own handling.
    virtual long handleMessage(wxWindow* window, wxEvent& event, bool& handled);
    virtual wxFont getFont();

    vesk::gui::IBaseSkinProvider* getProvider() const { return m_provider.get(); }

    wxColour getSkinColour(int id);
    // FormBackground inside a notebook is TabsheetBackground.
    wxColour getWindowColour(wxWindow* window, int id);
    void fillBackground(wxWindow* window, wxDC& dc);
    // The whole off-screen paint into dc; false when the window has no size to paint.
    bool paintBuffered(wxWindow* window, wxDC& dc);
    static wxBitmap* createTransparentBitmap(int width, int height);

protected:
    vesk::P<vesk::gui::IBaseSkinProvider> m_provider;
};

bool isInTabControl(const wxWindow* window);
// Holding the mouse capture counts as being under the pointer.
bool isMouseOver(const wxWindow* window);
wxString getControlText(const wxWindow* window);
wxString removeAmpersands(const wxString& text);
// Null for a missing or invalid bitmap; factor is held within 0 .. 1.
wxBitmap* createFadedBitmap(const wxBitmap* bitmap, double factor);

class CGlobalBitmapCache : public vesk::CObject {
public:
    CGlobalBitmapCache();
    ~CGlobalBitmapCache() override;
    // At least size in both directions; grows only, dropping what it held.
    wxBitmap& getBitmap(const wxSize& size);

private:
    std::unique_ptr<wxBitmap> m_bitmap;
};

void createGlobalBitmapCache(vesk::P<CGlobalBitmapCache>& out);

}  // namespace common::skin

VESK_DECLARE_GLOBAL(common::skin::CGlobalBitmapCache)
