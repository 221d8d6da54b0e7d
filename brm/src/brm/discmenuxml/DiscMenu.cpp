/*
 * Turns the disc menu description into an XML tree and back. CContent looks up its three sections
 * by element name and hands them to the display settings, the menu and the infile list, which read
 * their own attributes and children. Enumerated values pass through paired tables, so a number or
 * text outside its set raises CDiscMenuError in either direction. The menu nodes, defined in
 * Menu.cpp, use the same parse and text functions. For text output, toXmlText builds the root,
 * lets write fill it and prints the result.
 */
#include "brm/discmenuxml/DiscMenu.h"

#include <initializer_list>
#include <utility>

#include <tinyxml.h>

#include "brm/discmenuxml/Menu.h"
#include "moviedisc/infilexml/XmlSupport.h"

namespace brm::discmenuxml {

namespace xml = moviedisc::infilexml::xml;
using vesk::create;
using vesk::P;
using vesk::String;

namespace {

using ValueSet = std::initializer_list<std::pair<int32_t, const char16_t*>>;

// Each of these tables serves both reading and writing, so the two directions cannot drift apart.
// A new enum value needs a row here before it can be read or written.
const ValueSet kFormats = {{kFormatDvd, u"dvd"}, {kFormatMiniDvd, u"minidvd"}, {kFormatBluray, u"bluray"}};
const ValueSet kAspects = {{kAspect16To9, u"169"}, {kAspect4To3, u"43"}};
const ValueSet kDisplayFormats = {{kDisplayPal, u"pal"}, {kDisplayNtsc, u"ntsc"}};
const ValueSet kInfileTypes = {
    {kInfileMovie, u"movie"}, {kInfileBackground, u"background"}, {kInfileDependent, u"dependent"}, {kInfileHover, u"hover"}};
const ValueSet kInfileSubtypes = {{kSubtypeMovie, u"movie"},
                                  {kSubtypeSlideshow, u"slideshow"},
                                  {kSubtypeEditedMovie, u"edited-movie"},
                                  {kSubtypeBackground, u"background"},
                                  {kSubtypeThemeM3d, u"theme-m3d"}};
const ValueSet kStateNames = {{kStateNormal, u"normal"}, {kStateHover, u"hover"}};
const ValueSet kActionTypes = {
    {kActionPlay, u"play"}, {kActionSelect, u"select"}, {kActionBack, u"back"}, {kActionPage, u"page"}, {kActionPlayAll, u"playall"}};

// Scans the rows for an equal text. No row has an empty name, so an empty text raises as well.
int32_t parseValue(const ValueSet& set, const String& text, const char16_t* error) {
    for (const auto& [value, name] : set)
        if (text == String(name)) return value;
    throw CDiscMenuError(String(error));
}

// The reverse scan, by number. A field still at -1 matches no row, which is how an unset format or
// aspect is caught on writing.
String valueText(const ValueSet& set, int32_t value, const char16_t* error) {
    for (const auto& [known, name] : set)
        if (known == value) return String(name);
    throw CDiscMenuError(String(error));
}

}  // namespace

int32_t parseFormat(const String& text) { return parseValue(kFormats, text, u"unknown format"); }
String formatToText(int32_t value) { return valueText(kFormats, value, u"unknown format"); }
int32_t parseAspect(const String& text) { return parseValue(kAspects, text, u"unknown aspect ratio"); }
String aspectToText(int32_t value) { return valueText(kAspects, value, u"unknown aspect"); }
int32_t parseDisplayFormat(const String& text) { return parseValue(kDisplayFormats, text, u"unknown display format"); }
String displayFormatToText(int32_t value) { return valueText(kDisplayFormats, value, u"unknown display format"); }
int32_t parseInfileType(const String& text) { return parseValue(kInfileTypes, text, u"unknown infile type"); }
String infileTypeToText(int32_t value) { return valueText(kInfileTypes, value, u"unknown infile type"); }
int32_t parseInfileSubtype(const String& text) { return parseValue(kInfileSubtypes, text, u"unknown infile subtype"); }
String infileSubtypeToText(int32_t value) { return valueText(kInfileSubtypes, value, u"unknown infile subtype"); }
int32_t parseStateName(const String& text) { return parseValue(kStateNames, text, u"unknown state name"); }
String stateNameToText(int32_t value) { return valueText(kStateNames, value, u"unknown state name"); }
int32_t parseActionType(const String& text) { return parseValue(kActionTypes, text, u"unknown action type"); }
String actionTypeToText(int32_t value) { return valueText(kActionTypes, value, u"unknown action type"); }

// --- display settings

void CDisplaySettings::read(const TiXmlElement* element) {
    // These three attributes must each hold a known text, or reading stops with an error. Width
    // and height are optional.
    m_format = parseFormat(xml::codePageAttribute(element, "format"));
    m_aspect = parseAspect(xml::codePageAttribute(element, "aspect"));
    m_displayFormat = parseDisplayFormat(xml::codePageAttribute(element, "displayformat"));
    // Both start again from 0, so a size missing from the element does not keep the value of an
    // earlier read.
    m_width = m_height = 0;
    xml::queryInt(element, "width", m_width);
    xml::queryInt(element, "height", m_height);
}

// Raises until a format and an aspect have been set, since both start at -1. The display format
// starts at PAL and needs no setter call.
void CDisplaySettings::write(TiXmlElement* element) {
    xml::setCodePageAttribute(element, "format", formatToText(m_format));
    xml::setCodePageAttribute(element, "aspect", aspectToText(m_aspect));
    xml::setCodePageAttribute(element, "displayformat", displayFormatToText(m_displayFormat));
    xml::setIntAttribute(element, "width", m_width);
    xml::setIntAttribute(element, "height", m_height);
}

// --- infile entries

CInfile::CInfile() : m_infile(create<moviedisc::infilexml::CInfile>()) {}

// Chapters are appended to those already held, so read into a fresh object. The child elements may
// come in any order, but one with an unknown name raises.
void CInfile::read(const TiXmlElement* element) {
    // Tests for presence, not content: an empty id passes here, while write() asks for a non-empty
    // one.
    if (!xml::hasAttribute(element, "id")) throw CDiscMenuError(String(u"id was not set for infile node"));
    m_id = xml::codePageAttribute(element, "id");
    m_title = xml::utf8Attribute(element, "title");
    m_type = parseInfileType(xml::codePageAttribute(element, "type"));
    m_subtype = parseInfileSubtype(xml::codePageAttribute(element, "subtype"));
    int32_t normalize = 0;
    // Any number other than 0 turns the flag on, and write() gives it back as 1: a value of 5 is
    // read as true and written as 1. Without the attribute the flag stays as it was.
    if (xml::queryInt(element, "normalize-audio", normalize)) m_normalizeAudio = normalize != 0;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const String name = xml::elementName(child);
        if (name == String(u"infile")) {
            m_infile->readXml(child);
        } else if (name == String(u"video")) {
            m_videoWidth = m_videoHeight = 0;
            xml::queryInt(child, "width", m_videoWidth);
            xml::queryInt(child, "height", m_videoHeight);
        } else if (name == String(u"chapters")) {
            // The children of "chapters" are not checked by name; whatever element stands here
            // counts as a chapter and needs a time.
            for (const TiXmlElement* chapter = child->FirstChildElement(); chapter;
                 chapter = chapter->NextSiblingElement()) {
                const char* time = chapter->Attribute("time");
                if (!time) throw CDiscMenuError(String(u"no time was set for chapter"));
                m_chapters.push_back(xml::decimalValue(time));
            }
        } else {
            throw CDiscMenuError(String(u"invalid element found in infile node"));
        }
    }
    // Checked after the loop because the inner infile element may stand anywhere among the
    // children. Video is required for every type; audio may be missing for a dependent infile but
    // not for a movie, background or hover.
    const bool noAudio = m_infile->getAudioTracklist()->isEmpty() && m_type != kInfileDependent;
    if (noAudio || m_infile->getVideoTracklist()->isEmpty())
        throw CDiscMenuError(String(u"video or audio xml was not set in infile node"));
}

void CInfile::write(TiXmlElement* element) {
    // Checked before anything is written, so a missing id leaves the element untouched.
    if (m_id.isEmpty()) throw CDiscMenuError(String(u"id was not set for infile node"));
    xml::setCodePageAttribute(element, "type", infileTypeToText(m_type));
    xml::setCodePageAttribute(element, "subtype", infileSubtypeToText(m_subtype));
    xml::setCodePageAttribute(element, "id", m_id);
    if (!m_title.isEmpty()) xml::setUtf8Attribute(element, "title", m_title);
    xml::setIntAttribute(element, "normalize-audio", m_normalizeAudio ? 1 : 0);
    xml::appendElement(element, "infile", [&](TiXmlElement* infile) { m_infile->writeXml(infile); });
    xml::appendElement(element, "video", [&](TiXmlElement* video) {
        xml::setIntAttribute(video, "width", m_videoWidth);
        xml::setIntAttribute(video, "height", m_videoHeight);
    });
    // Written even with no chapters, as an empty element; read() takes that as zero chapters.
    xml::appendElement(element, "chapters", [&](TiXmlElement* chapters) {
        for (double time : m_chapters)
            xml::appendElement(chapters, "chapter", [&](TiXmlElement* chapter) { xml::setFixedAttribute(chapter, "time", time); });
    });
}

// The name "infile" occurs on two levels: here it is an entry of the list, and inside that entry
// it is the movie description held by CInfile::m_infile.
void CInfiles::read(const TiXmlElement* element) { xml::readChildren(element, "infile", m_infiles); }
void CInfiles::write(TiXmlElement* element) { xml::writeChildren(element, "infile", m_infiles); }

// --- the root

CContent::CContent()
    : m_displaySettings(create<CDisplaySettings>()), m_menu(create<CMenu>()), m_infiles(create<CInfiles>()) {}

// The destructor and getMenu are defined here, where CMenu is a complete type. The header has just
// a forward declaration of it, because Menu.h itself includes DiscMenu.h.
CContent::~CContent() = default;

P<CMenu> CContent::getMenu() const { return m_menu; }

// All three sections are looked up before the first is read, so a missing one raises while the
// object is still unchanged. An error inside a section can leave the earlier sections already
// filled. Children with other names are ignored.
void CContent::read(const TiXmlElement* element) {
    const TiXmlElement* display = element->FirstChildElement("display-settings");
    const TiXmlElement* menu = element->FirstChildElement("menu");
    const TiXmlElement* infiles = element->FirstChildElement("infiles");
    if (!display) throw CDiscMenuError(String(u"display-settingsnode is missing"));
    if (!menu) throw CDiscMenuError(String(u"menunode is missing"));
    if (!infiles) throw CDiscMenuError(String(u"infilenode is missing"));
    m_displaySettings->read(display);
    m_menu->read(menu);
    m_infiles->read(infiles);
}

// The sections are filled while still detached. If one of them raises, the unique pointers free
// the new elements and the target element has gained nothing.
void CContent::write(TiXmlElement* element) {
    auto display = std::make_unique<TiXmlElement>("display-settings");
    auto infiles = std::make_unique<TiXmlElement>("infiles");
    auto menu = std::make_unique<TiXmlElement>("menu");
    m_displaySettings->write(display.get());
    m_infiles->write(infiles.get());
    m_menu->write(menu.get());
    // LinkEndChild takes ownership, hence the release. The order here fixes the order in the text;
    // read() finds the sections by name and does not depend on it.
    element->LinkEndChild(display.release());
    element->LinkEndChild(infiles.release());
    element->LinkEndChild(menu.release());
}

// The root has no parent node to name it, so its name is given here. The tree lives on the stack
// and frees its linked children on return. Raises whenever write() does.
String CContent::toXmlText() {
    TiXmlElement root("content");
    write(&root);
    return xml::printElement(root);
}

}  // namespace brm::discmenuxml
