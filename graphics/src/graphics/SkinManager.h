// The graphic library's look in one place: art bitmaps, key caps, kind icons, cursors, frame colours,
// outlined text bitmaps, the rich-text style sheet and the default rich-text buffer factory.
#pragma once

#include <wx/bitmap.h>
#include <wx/colourdata.h>
#include <wx/cursor.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/richtext/richtextstyles.h>

#include <map>
#include <memory>

#include "graphics/GraphicElement.h"
#include "graphics/Resources.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/gui/SkinProvider.h"

namespace graphics {

class IArtProvider : public virtual vesk::IBase {
public:
    virtual void setFolder(const wxFileName& folder) = 0;
    virtual wxFileName getFolder() const = 0;
    // A new bitmap the caller owns, or null.
    virtual wxBitmap* loadBitmap(const wxString& name, int variant) = 0;
};

class CArtProvider : public vesk::CObject, public virtual IArtProvider {
public:
    void setFolder(const wxFileName& folder) override { m_folder = folder; }
    wxFileName getFolder() const override { return m_folder; }
    wxBitmap* loadBitmap(const wxString& name, int variant) override;

private:
    wxFileName m_folder;
};

// The program's current language identifier ("ja-JP"); until the language manager is wired in, an
// empty text unless a source is set.
using LanguageIdSource = wxString (*)();
void setLanguageIdSource(LanguageIdSource source);
wxString getCurrentLanguageId();

// Skinning windows and menus belongs to the skin engine, which sits above this library: the engine
// hands in how to make its traverser for a provider.
class ISkinWindowTraverser {
public:
    virtual ~ISkinWindowTraverser() = default;
    virtual void skinWindow(wxWindow* window) = 0;
    virtual void skinMenu(wxWindow* owner, wxMenu* menu) = 0;
};
using SkinTraverserMaker = std::shared_ptr<ISkinWindowTraverser> (*)(vesk::gui::IBaseSkinProvider* provider);
// Set by the skin engine when it reads its first skin; until then providers skin nothing.
void setSkinTraverserMaker(SkinTraverserMaker maker);

class CSkinManager : public vesk::CObject, public virtual ICreateRichTextBufferFactory {
public:
    static constexpr int kCursorCount = 28;

    CSkinManager();
    ~CSkinManager() override;
    CSkinManager(const CSkinManager&) = delete;
    CSkinManager& operator=(const CSkinManager&) = delete;

    void setArtFolder(const wxFileName& folder) { m_art->setFolder(folder); }
    wxFileName getArtFolder() const { return m_art->getFolder(); }
    wxFileName getSkinFile(const wxString& name) const;
    // Bitmaps belong to the cache and live as long as the manager.
    wxBitmap* getBitmap(const wxString& name, bool enabled);
    wxBitmap* getScaledBitmap(const wxString& name, int width, int height, int variant);
    wxString getImageKey(const wxString& name) const { return wxString::Format("img[%s]", name); }
    wxBitmap* getArrowBitmap(int direction);
    wxBitmap* getElementTypeIcon(GraphicElementType kind, int width, int height);
    // Shape icons need the shape element, which is not part of this library yet: null.
    wxBitmap* getShapeBitmap(int width, int height, int shapeType, const wxString& effect);
    // Ids 0 to 27; null for others.
    wxCursor* getCursor(int stockCursorId);
    wxColour getFrameColour(int which) const;
    void setShapeIconLineColour(const wxColour& c) { m_shapeLine = c; }
    void setShapeIconFillColour(const wxColour& c) { m_shapeFill = c; }
    wxColourData getColourData() const { return m_colourData; }
    void setColourData(const wxColourData& data) { m_colourData = data; }
    wxRichTextStyleSheet* getStyleSheet();
    // Styles 1 and 2.
    wxBitmap* GetStyledText(const wxString& text, int style, int maxWidth);
    wxBitmap* renderOutlinedText(const wxString& text, const wxFont& font, const wxColour& textColour,
                                 const wxColour& outlineColour, int maxWidth);

    // With a provider, a new traverser over it replaces the current one; null drops both.
    void setSkinProvider(vesk::P<vesk::gui::IBaseSkinProvider> provider);
    vesk::P<vesk::gui::IBaseSkinProvider> getSkinProvider() const { return m_skinProvider; }
    bool hasSkinProvider() const { return bool(m_skinProvider); }
    // The provider's colour, alpha 255; raises a CError without a provider.
    wxColour getSkinColour(int id);
    // The window and its children; nothing without a provider.
    void skinWindow(wxWindow* window);
    void skinMenu(wxWindow* window, wxMenu* menu);

    wxRichTextBuffer* createBuffer(const wxRichTextBuffer* source) override;
    wxRichTextAttr getBasicStyle() override;
    bool canStoreBasicStyle() override { return false; }
    void storeBasicStyle(const wxRichTextAttr&) override {}

private:
    // The key caps are drawn on the first bitmap request, on the GUI thread, not at construction:
    // the manager may first be asked for by a project load thread.
    void ensureKeyCaps();
    void renderKeyCap(const wxString& key, const wxString& label);

    wxCursor* m_cursors[kCursorCount] = {};
    std::unique_ptr<wxRichTextStyleSheet> m_styleSheet;
    std::map<wxString, std::unique_ptr<wxBitmap>> m_cache;
    vesk::P<IArtProvider> m_art;
    wxColour m_shapeLine;
    wxColour m_shapeFill;
    wxColourData m_colourData;
    bool m_keyCaps = false;
    vesk::P<vesk::gui::IBaseSkinProvider> m_skinProvider;
    std::shared_ptr<ISkinWindowTraverser> m_skinTraverser;
};

void createSkinManager(vesk::P<CSkinManager>& out);

}  // namespace graphics

VESK_DECLARE_GLOBAL(graphics::CSkinManager)
