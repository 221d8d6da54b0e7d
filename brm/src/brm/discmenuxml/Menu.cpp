/*
 * Reads and writes the menu half of the description. CMenu passes control to CPages, then to each
 * CPage, which hands its background, hover, palette and buttons their own elements; a button does
 * the same for its states and its action lists. Needed values are checked where they are used, and
 * a failed check raises CDiscMenuError through all callers. Some rules are checked only on
 * writing, such as a button's non-zero size and the presence of the page "mainpage", so a tree
 * that was read may still be refused by write.
 */
#include "brm/discmenuxml/Menu.h"

#include <cmath>
#include <limits>

#include <tinyxml.h>

#include "moviedisc/infilexml/XmlSupport.h"

namespace brm::discmenuxml {

namespace xml = moviedisc::infilexml::xml;
using vesk::create;
using vesk::P;
using vesk::String;

namespace {

// Indexed by CButton::Event, so the order must match that enum: index 0 is kOnSelect and index 4
// is kOnDown. Both the reading and the writing of buttons rely on it.
const char* const kEventNames[CButton::kEventCount] = {"onSelect", "onLeft", "onRight", "onUp", "onDown"};

// Truncated toward zero; a value no integer can hold is pinned to the nearest one.
int64_t truncated(double value) {
    // NaN must go first: it compares false with both limits below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(value)) return 0;
    // The limits are tested before the cast because converting a double too large for the integer
    // type is undefined. So 12.9 gives 12, -12.9 gives -12 and 3000000000.0 gives 2147483647.
    if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int64_t(value);
}

}  // namespace

// --- actions

void CAction::read(const TiXmlElement* element) {
    if (!xml::hasAttribute(element, "type")) throw CDiscMenuError(String(u"no type is set for action"));
    m_type = parseActionType(xml::codePageAttribute(element, "type"));
    // A play action names an infile and, if wanted, a chapter. Without the chapter attribute
    // m_chapter keeps its value, 0 in a new action.
    if (m_type == kActionPlay) {
        m_infileId = xml::codePageAttribute(element, "infile-id");
        xml::queryInt(element, "chapter", m_chapter);
    }
    if (m_type != kActionPlayAll) m_target = xml::codePageAttribute(element, "target");
}

void CAction::write(TiXmlElement* element) {
    // Comes first so that an action whose type is still -1 raises before any attribute is set.
    xml::setCodePageAttribute(element, "type", actionTypeToText(m_type));
    if (m_type != kActionPlay) {
        xml::setCodePageAttribute(element, "target", m_target);
        return;
    }
    xml::setCodePageAttribute(element, "infile-id", m_infileId);
    // A chapter of 0 or less is left out, and a new action that reads the element back stays at 0.
    if (m_chapter > 0) xml::setIntAttribute(element, "chapter", m_chapter);
}

// --- states

void CState::read(const TiXmlElement* element) {
    const String name = xml::codePageAttribute(element, "name");
    // An empty name gets its own message here; parseStateName would report it as an unknown name.
    if (name.isEmpty()) throw CDiscMenuError(String(u"statename was not set"));
    m_stateName = parseStateName(name);
    m_source = xml::utf8Attribute(element, "src");
    if (m_source.isEmpty()) throw CDiscMenuError(String(u"sourcefile not set in state node"));
    // Reset first, so that a side missing from the element ends up as 0 and not as a value from an
    // earlier read.
    m_rect = Rect();
    // The two arrays run in parallel: the field and the attribute name at one index belong
    // together, so change them as a pair.
    double* const fields[] = {&m_rect.x, &m_rect.y, &m_rect.width, &m_rect.height};
    const char* const names[] = {"rect_x", "rect_y", "rect_width", "rect_height"};
    for (int i = 0; i < 4; ++i) {
        int32_t value = 0;
        if (xml::queryInt(element, names[i], value)) *fields[i] = value;
    }
}

void CState::write(TiXmlElement* element) {
    if (m_source.isEmpty()) throw CDiscMenuError(String(u"sourcefile not set in state node"));
    xml::setCodePageAttribute(element, "name", stateNameToText(m_stateName));
    xml::setUtf8Attribute(element, "src", m_source);
    // State areas are written as whole numbers because read() takes them as integers: an x of 10.7
    // is written as 10. Button areas keep their fraction.
    xml::setIntAttribute(element, "rect_x", truncated(m_rect.x));
    xml::setIntAttribute(element, "rect_y", truncated(m_rect.y));
    xml::setIntAttribute(element, "rect_width", truncated(m_rect.width));
    xml::setIntAttribute(element, "rect_height", truncated(m_rect.height));
}

// --- buttons

P<CState> CButton::findState(int32_t stateName) const {
    // The first match wins if two states share a name. With no match the result is null, so
    // callers must test it.
    for (const P<CState>& state : m_states)
        if (state->getStateName() == stateName) return state;
    return nullptr;
}

// States and actions are appended to those already held, so read into a fresh button.
void CButton::read(const TiXmlElement* element) {
    const char* x = element->Attribute("x");
    const char* y = element->Attribute("y");
    const char* width = element->Attribute("width");
    const char* height = element->Attribute("height");
    // All four must be present, and this is tested before any field changes. A size of 0 passes
    // here but is refused by write().
    if (!x || !y || !width || !height)
        throw CDiscMenuError(String(u"size constraints were not set in button element"));
    m_rect = {xml::decimalValue(x), xml::decimalValue(y), xml::decimalValue(width), xml::decimalValue(height)};
    if (xml::hasAttribute(element, "id")) m_id = xml::codePageAttribute(element, "id");
    const TiXmlElement* states = element->FirstChildElement("states");
    const TiXmlElement* events[kEventCount];
    for (int i = 0; i < kEventCount; ++i) events[i] = element->FirstChildElement(kEventNames[i]);
    if (states) {
        // Every child counts as a state, whatever its name; one without a valid name or source
        // makes the whole button fail.
        for (const TiXmlElement* child = states->FirstChildElement(); child; child = child->NextSiblingElement()) {
            P<CState> state = create<CState>();
            state->read(child);
            m_states.push_back(state);
        }
    }
    for (int i = 0; i < kEventCount; ++i) {
        // An event without an element simply adds no actions.
        if (!events[i]) continue;
        for (const TiXmlElement* child = events[i]->FirstChildElement(); child; child = child->NextSiblingElement()) {
            P<CAction> action = create<CAction>();
            action->read(child);
            m_actions[i].push_back(action);
        }
    }
}

void CButton::write(TiXmlElement* element) {
    // Either side being 0 is enough to refuse the button: 100 by 0 raises just as 0 by 0 does.
    if (m_rect.width == 0 || m_rect.height == 0) throw CDiscMenuError(String(u"button has no width and height"));
    xml::setFixedAttribute(element, "x", m_rect.x);
    xml::setFixedAttribute(element, "y", m_rect.y);
    xml::setFixedAttribute(element, "width", m_rect.width);
    xml::setFixedAttribute(element, "height", m_rect.height);
    xml::setCodePageAttribute(element, "id", m_id);
    xml::appendElement(element, "states", [&](TiXmlElement* states) { xml::writeChildren(states, "state", m_states); });
    for (int i = 0; i < kEventCount; ++i) {
        // Events without actions get no element, which read() takes as an empty list. The states
        // element, in contrast, is written even when empty.
        if (m_actions[i].empty()) continue;
        xml::appendElement(element, kEventNames[i],
                           [&](TiXmlElement* list) { xml::writeChildren(list, "action", m_actions[i]); });
    }
}

// --- background, hover, palette

void CBackground::read(const TiXmlElement* element) {
    m_infileId = xml::codePageAttribute(element, "infile-id");
    // A background must name an infile, on reading and on writing alike.
    if (m_infileId.isEmpty()) throw CDiscMenuError(String(u"no infile was set for background tag"));
}

void CBackground::write(TiXmlElement* element) {
    if (m_infileId.isEmpty()) throw CDiscMenuError(String(u"no infile was set for background tag"));
    xml::setCodePageAttribute(element, "infile-id", m_infileId);
}

// Unlike a background, a hover may have an empty infile id in both directions, so a page can do
// without one.
void CHover::read(const TiXmlElement* element) { m_infileId = xml::codePageAttribute(element, "infile-id"); }
void CHover::write(TiXmlElement* element) { xml::setCodePageAttribute(element, "infile-id", m_infileId); }

// The palette has three slots, so indexes 0 to 2 pass and -1 or 3 raises.
void CDVDPalette::checkIndex(int32_t index) const {
    if (index < 0 || index >= getColorCount()) throw CDiscMenuError(String(u"invalid index for DVDPalette"));
}

uint32_t CDVDPalette::getColor(int32_t index) const {
    checkIndex(index);
    return m_colors[size_t(index)];
}

void CDVDPalette::setColor(int32_t index, uint32_t color) {
    checkIndex(index);
    m_colors[size_t(index)] = color;
}

void CDVDPalette::read(const TiXmlElement* element) {
    for (const TiXmlElement* entry = element->FirstChildElement("entry"); entry;
         entry = entry->NextSiblingElement("entry")) {
        int32_t index = 0;
        // An entry whose index is missing, unreadable or out of range is skipped without an error,
        // unlike getColor and setColor, which raise.
        if (!xml::queryInt(entry, "index", index) || index < 0 || index >= getColorCount()) continue;
        // The packed number is read as decimal text and is the sole source of the colour; the
        // alpha, red, green and blue attributes are not read. An entry without a color sets its
        // slot to 0.
        m_colors[size_t(index)] =
            xml::hasAttribute(entry, "color") ? String::toUInt(xml::codePageAttribute(entry, "color"), 10) : 0;
    }
}

void CDVDPalette::write(TiXmlElement* element) {
    // Transparent colours are left out and take no index.
    int32_t written = 0;
    for (uint32_t color : m_colors) {
        // The index counts written colours, not slots. With slots 0, 4279246896 and 0, the middle
        // colour is written with index 0.
        const uint32_t alpha = color >> 24;
        if (alpha == 0) continue;
        xml::appendElement(element, "entry", [&](TiXmlElement* entry) {
            // Widened to 64 bits because a colour with an alpha of 128 or more exceeds the signed
            // 32-bit range. For 4279246896, which is 0xFF102030, the parts written below are alpha
            // 255, red 16, green 32 and blue 48.
            xml::setIntAttribute(entry, "color", int64_t(color));
            xml::setIntAttribute(entry, "index", written);
            xml::setIntAttribute(entry, "alpha", alpha);
            xml::setIntAttribute(entry, "red", (color >> 16) & 0xFF);
            xml::setIntAttribute(entry, "green", (color >> 8) & 0xFF);
            xml::setIntAttribute(entry, "blue", color & 0xFF);
        });
        ++written;
    }
}

// --- pages

CPage::CPage() : m_background(create<CBackground>()), m_hover(create<CHover>()), m_palette(create<CDVDPalette>()) {}

// The children may come in any order, and buttons are appended in the order found. An unknown
// child raises, so a new kind of child needs a branch here as well as a line in write().
void CPage::read(const TiXmlElement* element) {
    m_id = xml::codePageAttribute(element, "id");
    m_title = xml::utf8Attribute(element, "title");
    if (m_id.isEmpty()) throw CDiscMenuError(String(u"no id was set for page"));
    m_focusedId = xml::codePageAttribute(element, "focused-id");
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const String name = xml::elementName(child);
        if (name == String(u"button")) {
            P<CButton> button = create<CButton>();
            button->read(child);
            m_buttons.push_back(button);
        } else if (name == String(u"background")) {
            m_background->read(child);
        } else if (name == String(u"hover")) {
            m_hover->read(child);
        } else if (name == String(u"dvd-palette")) {
            m_palette->read(child);
        } else {
            throw CDiscMenuError(String(u"unknown childnode in page"));
        }
    }
}

void CPage::write(TiXmlElement* element) {
    if (m_id.isEmpty()) throw CDiscMenuError(String(u"no id was set for page"));
    xml::setCodePageAttribute(element, "id", m_id);
    if (!m_title.isEmpty()) xml::setUtf8Attribute(element, "title", m_title);
    xml::setCodePageAttribute(element, "focused-id", m_focusedId);
    // Written for every page, so a page whose background has no infile id raises here even if it
    // was read without a background element.
    xml::appendElement(element, "background", [&](TiXmlElement* child) { m_background->write(child); });
    xml::appendElement(element, "hover", [&](TiXmlElement* child) { m_hover->write(child); });
    xml::appendElement(element, "dvd-palette", [&](TiXmlElement* child) { m_palette->write(child); });
    xml::writeChildren(element, "button", m_buttons);
}

void CPages::read(const TiXmlElement* element) { xml::readChildren(element, "page", m_pages); }

// An empty list writes nothing and is valid. Otherwise one page must have the id "mainpage":
// "mainpage" with "second" passes, "second" alone raises.
void CPages::write(TiXmlElement* element) {
    if (m_pages.empty()) return;
    bool mainPage = false;
    for (const P<CPage>& page : m_pages) {
        if (page->getId() == String(u"mainpage")) mainPage = true;
        xml::appendElement(element, "page", [&](TiXmlElement* child) { page->write(child); });
    }
    // Raised after the pages were added, so the element is already filled by then. CContent::write
    // drops its detached sections in that case.
    if (!mainPage) throw CDiscMenuError(String(u"menupages does not contains no \"mainpage\" id"));
}

CMenu::CMenu() : m_pages(create<CPages>()) {}

void CMenu::read(const TiXmlElement* element) {
    // A menu without a pages element is accepted and leaves the list as it was.
    if (const TiXmlElement* pages = element->FirstChildElement("pages")) m_pages->read(pages);
}

void CMenu::write(TiXmlElement* element) {
    // The pages element is written even for an empty list.
    xml::appendElement(element, "pages", [&](TiXmlElement* child) { m_pages->write(child); });
}

}  // namespace brm::discmenuxml
