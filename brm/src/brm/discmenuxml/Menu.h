// The menu of the disc menu description: pages with their background, hover, palette and buttons.
#pragma once

#include <cstdint>
#include <vector>

#include "brm/discmenuxml/DiscMenu.h"

namespace brm::discmenuxml {

// An area of the menu frame.
struct Rect {
    // Buttons keep these as fractions in the XML, while states cut them to whole numbers.
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// What a button does on an event. The type decides which fields count: play uses the infile id and
// the chapter, while select, back and page use the target.
class CAction : public vesk::CObject, public virtual IDiscMenuNode {
public:
    CAction() = default;
    explicit CAction(int32_t type) : m_type(type) {}
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) override;

    int32_t getType() const { return m_type; }
    void setType(int32_t type) { m_type = type; }
    vesk::String getTarget() const { return m_target; }
    void setTarget(const vesk::String& target) { m_target = target; }
    vesk::String getInfileId() const { return m_infileId; }
    void setInfileId(const vesk::String& id) { m_infileId = id; }
    // 0 means that no chapter is given; it is then left out of the XML, as is a negative number.
    int32_t getChapter() const { return m_chapter; }
    void setChapter(int32_t chapter) { m_chapter = chapter; }

private:
    // No type until a creator sets one: writing raises instead of guessing.
    int32_t m_type = -1;
    vesk::String m_target;
    // Meant to match the id of an entry in CInfiles; neither read nor write checks that such an
    // entry exists.
    vesk::String m_infileId;
    int32_t m_chapter = 0;
};

// How a button looks in one situation, normal or hover: a source file and an area. The source must
// be set before writing, while the name starts as normal.
class CState : public vesk::CObject, public virtual IDiscMenuNode {
public:
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) override;

    int32_t getStateName() const { return m_stateName; }
    void setStateName(int32_t name) { m_stateName = name; }
    vesk::String getSource() const { return m_source; }
    void setSource(const vesk::String& source) { m_source = source; }
    // Returns a copy, so a changed area must be given back through setRect.
    Rect getRect() const { return m_rect; }
    void setRect(const Rect& rect) { m_rect = rect; }

private:
    int32_t m_stateName = kStateNormal;
    vesk::String m_source;
    Rect m_rect;
};

// An area of a page with its states and one action list per event. Width and height start at 0 and
// must both be set before the button can be written.
class CButton : public vesk::CObject, public virtual IDiscMenuNode {
public:
    // kEventCount must stay last: it sizes the action lists here and the name table in Menu.cpp. A
    // new event goes before it, with its element name at the same position in that table.
    enum Event : int32_t { kOnSelect = 0, kOnLeft, kOnRight, kOnUp, kOnDown, kEventCount };

    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) override;

    void addState(const vesk::P<CState>& state) { m_states.push_back(state); }
    int32_t getStateCount() const { return int32_t(m_states.size()); }
    // The index is not checked and must be below getStateCount(). To look a state up by name, use
    // findState.
    vesk::P<CState> getState(int32_t index) const { return m_states[size_t(index)]; }
    // Returns null when the button has no state of that name.
    vesk::P<CState> findState(int32_t stateName) const;

    // The action lists of the five events.
    void addAction(Event event, const vesk::P<CAction>& action) { m_actions[event].push_back(action); }
    int32_t getActionCount(Event event) const { return int32_t(m_actions[event].size()); }
    // Actions keep the order in which they were added, which is also the order written. The index
    // must be below getActionCount for the same event.
    vesk::P<CAction> getAction(Event event, int32_t index) const { return m_actions[event][size_t(index)]; }
    void addOnSelect(const vesk::P<CAction>& action) { addAction(kOnSelect, action); }
    void addOnLeft(const vesk::P<CAction>& action) { addAction(kOnLeft, action); }
    void addOnRight(const vesk::P<CAction>& action) { addAction(kOnRight, action); }
    void addOnUp(const vesk::P<CAction>& action) { addAction(kOnUp, action); }
    void addOnDown(const vesk::P<CAction>& action) { addAction(kOnDown, action); }

    Rect getRect() const { return m_rect; }
    void setRect(const Rect& rect) { m_rect = rect; }
    vesk::String getId() const { return m_id; }
    void setId(const vesk::String& id) { m_id = id; }

private:
    std::vector<vesk::P<CState>> m_states;
    // One list per Event value, indexed directly by it, so kEventCount itself is not a valid
    // index.
    std::vector<vesk::P<CAction>> m_actions[kEventCount];
    Rect m_rect;
    // May stay empty: reading does not require it and writing accepts it.
    vesk::String m_id;
};

// A page's reference to one of the infile entries, by its id.
class CInfileReference : public vesk::CObject, public virtual IDiscMenuNode {
public:
    vesk::String getInfileId() const { return m_infileId; }
    void setInfileId(const vesk::String& id) { m_infileId = id; }

protected:
    // Empty means that no infile is named; the derived classes decide whether that is allowed.
    vesk::String m_infileId;
};

// Refuses an empty infile id when read and when written, so set one on every page before writing.
class CBackground : public CInfileReference {
public:
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) override;
};

// Accepts an empty infile id in both directions.
class CHover : public CInfileReference {
public:
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) override;
};

// Colours packed as alpha << 24 | red << 16 | green << 8 | blue.
class CDVDPalette : public vesk::CObject, public virtual IDiscMenuNode {
public:
    // Three slots, all 0 and so fully transparent. No method changes the number, which keeps the
    // valid indexes at 0 to 2.
    CDVDPalette() : m_colors(3, 0) {}
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) override;
    int32_t getColorCount() const { return int32_t(m_colors.size()); }
    // Raises CDiscMenuError for an index outside the slots, as setColor does.
    uint32_t getColor(int32_t index) const;
    void setColor(int32_t index, uint32_t color);

private:
    void checkIndex(int32_t index) const;

    std::vector<uint32_t> m_colors;
};

// One menu page. The constructor creates its background, hover and palette, so these can be filled
// through the getters. Before writing, the page needs an id and its background an infile id.
class CPage : public vesk::CObject, public virtual IDiscMenuNode {
public:
    CPage();
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) override;

    vesk::P<CBackground> getBackground() const { return m_background; }
    // Must not be null, since read and write call straight through the pointer; the same holds for
    // the hover and the palette.
    void setBackground(const vesk::P<CBackground>& background) { m_background = background; }
    vesk::P<CHover> getHover() const { return m_hover; }
    void setHover(const vesk::P<CHover>& hover) { m_hover = hover; }
    void addButton(const vesk::P<CButton>& button) { m_buttons.push_back(button); }
    int32_t getButtonCount() const { return int32_t(m_buttons.size()); }
    vesk::P<CButton> getButton(int32_t index) const { return m_buttons[size_t(index)]; }
    vesk::P<CDVDPalette> getDVDPalette() const { return m_palette; }
    void setDVDPalette(const vesk::P<CDVDPalette>& palette) { m_palette = palette; }
    vesk::String getId() const { return m_id; }
    void setId(const vesk::String& id) { m_id = id; }
    vesk::String getFocusedId() const { return m_focusedId; }
    // Stored and written as given, even when empty; it is not compared with the ids of the page's
    // buttons.
    void setFocusedId(const vesk::String& id) { m_focusedId = id; }
    vesk::String getTitle() const { return m_title; }
    void setTitle(const vesk::String& title) { m_title = title; }

private:
    vesk::P<CBackground> m_background;
    vesk::P<CHover> m_hover;
    // Kept in the order added or read, and written in that order after the other children.
    std::vector<vesk::P<CButton>> m_buttons;
    vesk::P<CDVDPalette> m_palette;
    vesk::String m_id;
    vesk::String m_focusedId;
    vesk::String m_title;
};

// A non-empty list must hold the page "mainpage".
class CPages : public vesk::CObject, public virtual IDiscMenuNode {
public:
    void read(const TiXmlElement* element) override;
    // Checks the "mainpage" rule; add() does not, so pages may be added in any order.
    void write(TiXmlElement* element) override;
    void add(const vesk::P<CPage>& page) { m_pages.push_back(page); }
    int32_t getCount() const { return int32_t(m_pages.size()); }
    vesk::P<CPage> get(int32_t index) const { return m_pages[size_t(index)]; }

private:
    std::vector<vesk::P<CPage>> m_pages;
};

// A thin wrapper that puts the page list under its own "pages" element.
class CMenu : public vesk::CObject, public virtual IDiscMenuNode {
public:
    CMenu();
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) override;
    vesk::P<CPages> getPages() const { return m_pages; }
    // Must not be null, since both read and write use the list without a test.
    void setPages(const vesk::P<CPages>& pages) { m_pages = pages; }

private:
    vesk::P<CPages> m_pages;
};

}  // namespace brm::discmenuxml
