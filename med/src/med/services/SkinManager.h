// The editor's look: skin bitmaps by name and size, tinted icons, frame animations, the short-time
// image cache, the palette of colours, fonts and margins, and the skinning of wx windows and menus.
#pragma once

#include "graphics/Animation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "med/services/ShortTimeImageCache.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/gui/SkinProvider.h"

class wxIconBundle;
class wxListBox;
class wxMenu;
class wxWindow;

namespace common::skin {
class CBaseSkinTraverser;
}

namespace med {

class CSkinManagerBitmap : public vesk::CObject {
public:
    // A negative component takes the bitmap's pixel size. wx bitmaps share their data, so even an
    // entry that does not own its bitmap keeps the pixels alive while it is held.
    CSkinManagerBitmap(const wxBitmap& bitmap, const wxSize& size, bool owns);
    const wxBitmap& getBitmap() const { return m_bitmap; }
    const wxSize& getSize() const { return m_size; }
    bool ownsBitmap() const { return m_owns; }

private:
    wxBitmap m_bitmap;
    bool m_owns;
    wxSize m_size;
};

// The caller holds the only reference.
vesk::P<CSkinManagerBitmap> makeSkinManagerBitmap(const wxBitmap& bitmap, const wxSize& size, bool owns);

struct SMargins {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool any() const { return left || top || right || bottom; }
    bool operator==(const SMargins&) const = default;
};

class CSkinManager : public vesk::CObject {
public:
    // The folders of the application object.
    CSkinManager();
    // skinFolder holds the named bitmaps; the provider reads baseSkinFolder's skin.xml (none when invalid).
    CSkinManager(const wxFileName& skinFolder, const wxFileName& baseSkinFolder);
    ~CSkinManager() override;

    void setSkinProvider(vesk::P<vesk::gui::IBaseSkinProvider> provider);
    vesk::P<vesk::gui::IBaseSkinProvider> getSkinProvider() const { return m_provider; }

    // Each does nothing without a skin provider.
    void skinWindow(wxWindow* window);
    void skinMenuBar(wxWindow* window);
    void skinMenu(wxWindow* owner, wxMenu* menu);
    void skinListBoxItems(wxListBox* box);

    // Raises CError kMissingResource when no file answers the name.
    vesk::P<CSkinManagerBitmap> loadBitmap(const wxString& name, bool mirrorVertically = false,
                                           bool mirrorHorizontally = false, const wxSize& size = wxSize(0, 0),
                                           const SMargins& margins = SMargins(),
                                           const wxColour* background = nullptr);
    vesk::P<CSkinManagerBitmap> getBitmap(const wxString& name);
    vesk::P<CSkinManagerBitmap> getTintedBitmap(const wxString& name, const wxColour& colour);
    vesk::P<CSkinManagerBitmap> getTintedBitmapWithAlpha(const wxString& name, const wxColour& colour);
    vesk::P<CSkinManagerBitmap> getNumberedBitmap(const wxSize& size);
    // The skin file rendered at a pixel size (vector pictures stay sharp); its logical size is the pixel
    // size at 96 DPI. Null when the file does not exist or no loader reads it.
    vesk::P<CSkinManagerBitmap> getScaledImage(const wxString& name, const wxSize& pixels);
    wxFileName findSkinFile(const wxString& name);
    // The frame animation of a skin file (".anm"), made on the first request with that delay and kept;
    // "insert_disc.anm" loops. Null when the file does not exist.
    vesk::P<graphics::animation::CAnimation> getAnimation(const wxString& name, int delay);

    void cacheImage(const wxString& key, const wxBitmap& bitmap);
    vesk::P<CSkinManagerBitmap> getCachedImage(const wxString& key);

    void initPalette();
    // Unknown indices raise std::out_of_range.
    wxColour getColour(int32_t index) const { return entryOf(m_palette, index); }
    wxFont getFont(int32_t index) const { return entryOf(m_fonts, index); }
    SMargins getMetric(int32_t index) const { return entryOf(m_metrics, index); }
    // Stock black without a provider.
    wxColour getProviderColour(int id) const;
    wxFont getSkinFont(int id) const;

    // Null without "frameloom.ico" in the skin folder; the caller owns the bundle.
    static wxIconBundle* createApplicationIcons();
    static wxIconBundle* createApplicationIcons(const wxFileName& skinFolder);

    // The skin-file index is one per process; tests over other folders start it afresh.
    static void resetSkinFileIndex();
    const wxFileName& getSkinFolder() const { return m_skinFolder; }

private:
    template <class T>
    static const T& entryOf(const std::map<int32_t, T>& map, int32_t index) {
        auto found = map.find(index);
        if (found == map.end()) throw std::out_of_range("invalid map<K, T> key");
        return found->second;
    }
    void construct(const wxFileName& baseSkinFolder);
    wxColour providerColourOr(int id, const wxColour& fallback) const;

    wxFileName m_skinFolder;
    std::map<wxString, wxBitmap> m_bitmaps;
    vesk::P<CShortTimeImageCache> m_shortTimeCache;
    std::map<int32_t, wxColour> m_palette;
    std::map<int32_t, SMargins> m_metrics;
    std::map<int32_t, wxFont> m_fonts;
    std::map<wxString, vesk::P<graphics::animation::CAnimation>> m_animations;
    std::vector<vesk::P<graphics::animation::CAnimation>> m_animationList;
    std::shared_ptr<common::skin::CBaseSkinTraverser> m_traverser;
    vesk::P<vesk::gui::IBaseSkinProvider> m_provider;
};

vesk::P<vesk::gui::IBaseSkinProvider> makeBaseSkinProvider(const vesk::IURI& folder);
vesk::P<graphics::animation::CAnimation> makeAnimation(int delay);
void createSkinManager(vesk::P<CSkinManager>& out);

}  // namespace med

VESK_DECLARE_GLOBAL(med::CSkinManager)
