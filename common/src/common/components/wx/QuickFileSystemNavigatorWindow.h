// The path bar of the program's file browser: the current folder's icon and one clickable item per level
// of its path; an item's arrow opens a menu of its sub-folders.
#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/window.h>

#include "vesk/Array.h"
#include "vesk/FileSystem.h"
#include "vesk/Icon.h"
#include "vesk/Object.h"
#include "vesk/URI.h"
#include "vesk/gui/SkinProvider.h"

class wxMenu;

namespace common::components::wx {

// One level of a folder path.
class IQuickFileSystemNavigatorItem : public virtual vesk::IBase {
public:
    virtual vesk::String getName() = 0;
    virtual vesk::P<vesk::IFileSystem> getFileSystem() = 0;
    virtual vesk::P<vesk::IIconFactory> getIconFactory() = 0;
    // An empty URI stands for the file system's top node.
    virtual vesk::P<vesk::IURI> getURI() = 0;
};

class CQuickFileSystemNavigatorItem : public vesk::CObject, public virtual IQuickFileSystemNavigatorItem {
public:
    // Keeps a private copy of the URI.
    CQuickFileSystemNavigatorItem(const vesk::String& name, vesk::IFileSystem* fileSystem,
                                  vesk::IIconFactory* iconFactory, const vesk::IURI* uri);

    vesk::String getName() override { return m_name; }
    vesk::P<vesk::IFileSystem> getFileSystem() override { return m_fileSystem; }
    vesk::P<vesk::IIconFactory> getIconFactory() override { return m_iconFactory; }
    vesk::P<vesk::IURI> getURI() override { return m_uri; }

private:
    vesk::String m_name;
    vesk::P<vesk::IFileSystem> m_fileSystem;
    vesk::P<vesk::IIconFactory> m_iconFactory;
    vesk::P<vesk::IURI> m_uri;
};

// Who follows the path bar: the panel around it and the folder tree.
class IQuickFileSystemNavigatorPanelListener {
public:
    virtual ~IQuickFileSystemNavigatorPanelListener() = default;
    virtual void navigateTo(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory, vesk::IURI* uri) = 0;
    // The user clicked the bar beside the items.
    virtual void onEditPath() = 0;
};

// The colours of the bar; the painters take them so that the bar can be drawn headless.
struct NavigatorColours {
    wxColour text, hoverText, gradientTop, gradientBottom, background, border, hotBorder, coldBorder;
    wxColour hotUpper, hotUpperPressed, coldUpper, coldUpperPressed;
    wxColour hotLower, hotLowerPressed, coldLower, coldLowerPressed;
};

// From a skin provider's FormForeground and FormBackground, or the default scheme without one.
NavigatorColours makeNavigatorColours(vesk::gui::IBaseSkinProvider* skinProvider);

class CQuickFileSystemNavigatorWindow : public wxWindow {
public:
    // An element of the bar that can be measured, laid out and drawn.
    class IMeasuredItem : public virtual vesk::IBase, public virtual IQuickFileSystemNavigatorItem {
    public:
        virtual wxSize measure(wxDC& dc) = 0;
        virtual void draw(wxDC& dc, int x, int y) = 0;
        virtual bool hasMenuArrow() = 0;
        virtual bool isLaidOut() = 0;
        virtual wxRect getRect() = 0;
        virtual void setRect(const wxRect& rect) = 0;
        virtual void setSize(const wxSize& size) = 0;
        virtual wxSize getSize() = 0;
        virtual wxRect getArrowRect() = 0;
        virtual void setArrowRect(const wxRect& rect) = 0;
        virtual vesk::P<IQuickFileSystemNavigatorItem> getNavigatorItem() = 0;
    };

    class CMeasuredItem : public vesk::CObject, public virtual IMeasuredItem {
    public:
        explicit CMeasuredItem(IQuickFileSystemNavigatorItem* item);

        wxSize measure(wxDC& dc) override;
        void draw(wxDC& dc, int x, int y) override;
        bool hasMenuArrow() override { return true; }
        bool isLaidOut() override { return m_rect.width > 0; }
        wxRect getRect() override { return m_rect; }
        void setRect(const wxRect& rect) override { m_rect = rect; }
        void setSize(const wxSize& size) override { m_size = size; }
        wxSize getSize() override { return m_size; }
        wxRect getArrowRect() override { return m_arrowRect; }
        void setArrowRect(const wxRect& rect) override { m_arrowRect = rect; }
        vesk::P<IQuickFileSystemNavigatorItem> getNavigatorItem() override { return m_item; }
        vesk::String getName() override { return m_item->getName(); }
        vesk::P<vesk::IFileSystem> getFileSystem() override { return m_item->getFileSystem(); }
        vesk::P<vesk::IIconFactory> getIconFactory() override { return m_item->getIconFactory(); }
        vesk::P<vesk::IURI> getURI() override { return m_item->getURI(); }

    private:
        vesk::P<IQuickFileSystemNavigatorItem> m_item;
        wxRect m_rect{0, 0, 0, 0};
        wxRect m_arrowRect{0, 0, 0, 0};
        wxSize m_size{0, 0};
    };

    class CIconItem : public vesk::CObject, public virtual IMeasuredItem {
    public:
        explicit CIconItem(const wxBitmap& bitmap) : m_bitmap(bitmap) {}

        wxSize measure(wxDC&) override { return m_bitmap.GetSize(); }
        void draw(wxDC& dc, int x, int y) override { dc.DrawBitmap(m_bitmap, x, y, false); }
        bool hasMenuArrow() override { return false; }
        bool isLaidOut() override { return m_rect.width > 0; }
        wxRect getRect() override { return m_rect; }
        void setRect(const wxRect& rect) override { m_rect = rect; }
        void setSize(const wxSize&) override {}
        wxSize getSize() override { return m_bitmap.GetSize(); }
        wxRect getArrowRect() override { return wxRect(); }
        void setArrowRect(const wxRect&) override {}
        vesk::P<IQuickFileSystemNavigatorItem> getNavigatorItem() override { return nullptr; }
        vesk::String getName() override { return vesk::String::makeEmpty(); }
        vesk::P<vesk::IFileSystem> getFileSystem() override { return nullptr; }
        vesk::P<vesk::IIconFactory> getIconFactory() override { return nullptr; }
        vesk::P<vesk::IURI> getURI() override { return nullptr; }

    private:
        wxBitmap m_bitmap;
        wxRect m_rect{0, 0, 0, 0};
    };

    // One entry of the folder menu.
    class CPopupMenuRefData : public vesk::CObject {
    public:
        CPopupMenuRefData(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory, const vesk::IURI* uri);

        vesk::P<vesk::IFileSystem> fileSystem;
        vesk::P<vesk::IIconFactory> iconFactory;
        vesk::P<vesk::IURI> uri;
    };

    // The state a paint shows.
    struct PaintState {
        int hoverIndex = -1;
        bool hoverOnArrow = false;
        bool pressed = false;
    };

    CQuickFileSystemNavigatorWindow(wxWindow* parent, wxWindowID id, vesk::gui::IBaseSkinProvider* skinProvider,
                                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                    long style = 0, const wxString& name = wxASCII_STR(wxPanelNameStr));
    ~CQuickFileSystemNavigatorWindow() override;

    // items holds IQuickFileSystemNavigatorItem, top level first.
    void setItems(vesk::IArray* items);
    void addListener(IQuickFileSystemNavigatorPanelListener* listener);
    void removeListener(IQuickFileSystemNavigatorPanelListener* listener);
    vesk::P<IMeasuredItem> getLastItem();

    // The bar as a paint would draw it, into any DC of the client size.
    void paintTo(wxDC& dc, const wxSize& client, const PaintState& state);
    // The folder menu of a navigator item, or null when it has none; the entries go to menuEntries.
    wxMenu* buildFolderMenu(IQuickFileSystemNavigatorItem* item);

    const NavigatorColours& getColours() const { return m_colours; }
    int getItemCount() const { return m_items->getCount(); }
    IMeasuredItem* getItem(int index) const;
    int getMenuEntryCount() const { return m_menuEntries->getCount(); }
    PaintState getPaintState() const { return {m_hoverIndex, m_hoverOnArrow, m_pressed}; }
    const wxBitmap& getRightArrowGlyph() const { return m_rightArrowGlyph; }
    const wxBitmap& getGreyRightArrowGlyph() const { return m_greyRightArrowGlyph; }
    const wxBitmap& getDownArrowGlyph() const { return m_downArrowGlyph; }

    // The handlers, public so that the tests reach them without a pointer device.
    void onLeftDown(const wxPoint& p);
    void onMouseMove(const wxPoint& p);
    void onFolderMenuCommand(int id);

private:
    void onPaint(wxPaintEvent& event);
    void layout(wxDC& dc);
    void showFolderMenu(const wxPoint& p, IQuickFileSystemNavigatorItem* item);

    vesk::P<vesk::IArray> m_menuEntries;
    vesk::P<vesk::IArray> m_items;
    vesk::P<vesk::gui::IBaseSkinProvider> m_skinProvider;
    int m_margin = 5;
    NavigatorColours m_colours;
    wxBitmap m_rightArrowGlyph, m_greyRightArrowGlyph, m_downArrowGlyph;
    std::vector<IQuickFileSystemNavigatorPanelListener*> m_listeners;
    int m_hoverIndex = -1;
    bool m_hoverOnArrow = false;
    bool m_pressed = false;
    bool m_menuOpen = false;
};

// The three arrow glyphs, with alpha: right (black), right (#7E7E7E), down (black).
wxBitmap makeArrowGlyph(bool down, const wxColour& colour);
// The icon of an icon URI as a bitmap of side pixels, its alpha kept; an invalid bitmap when none loads.
wxBitmap loadIconBitmap(vesk::IIconFactory* factory, const vesk::IURI& iconURI, int side);

}  // namespace common::components::wx
