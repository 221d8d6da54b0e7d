#include "moviedisc/infilexml/Infile.h"

#include <tinyxml.h>

#include "moviedisc/infilexml/DiscMenuError.h"
#include "moviedisc/infilexml/TrackItems.h"
#include "moviedisc/infilexml/XmlSupport.h"

namespace moviedisc::infilexml {

using vesk::create;
using vesk::P;
using vesk::String;

// --- nodes

void CTrackItem::setId(const String& id) { m_id = id; }
String CTrackItem::getId() const { return m_id; }

void CTrackItem::readId(const TiXmlElement* element) {
    m_id = xml::utf8Attribute(element, "id");
    if (m_id.isEmpty()) m_id = String();
}

void CTrackItem::writeId(TiXmlElement* element) const {
    if (!m_id.isEmpty()) xml::setUtf8Attribute(element, "id", m_id);
}

void CFilterParam::readName(const TiXmlElement* element) { m_name = xml::codePageAttribute(element, "name"); }
void CFilterParam::writeName(TiXmlElement* element) const { xml::setCodePageAttribute(element, "name", m_name); }

P<CTrackItem> createTrackItem(const String& name) {
    if (name == String(u"video")) return create<CVideo>();
    if (name == String(u"audio")) return create<CAudio>();
    if (name == String(u"filter")) return create<CFilter>();
    if (name == String(u"theme")) return create<CTheme>();
    if (name == String(u"videotracklist")) return create<CVideoTracklist>();
    if (name == String(u"loop")) return create<CLoop>();
    if (name == String(u"effect")) return create<CEffect>();
    if (name == String(u"picture")) return create<CPicture>();
    throw vesk::CError(String(u"unknown track item type"));
}

P<CFilterParam> createFilterParam(const String& name) {
    if (name == String(u"string")) return create<CString>();
    if (name == String(u"passthrough")) return create<CPassThrough>();
    if (name == String(u"boolean")) return create<CBoolean>();
    if (name == String(u"bool")) return create<CBool>();
    if (name == String(u"uri")) return create<CUri>();
    if (name == String(u"float")) return create<CFloat>();
    if (name == String(u"integer")) return create<CInteger>();
    throw vesk::CError(String(u"unknown filter param type"));
}

String toXmlText(IInfileXmlNode* node, const String& rootName) {
    TiXmlElement root(xml::codePageBytes(rootName));
    node->writeXml(&root);
    return xml::printElement(root);
}

// --- tracks

void CTrack::readXml(const TiXmlElement* element) {
    xml::queryDouble(element, "duration", m_duration);
    xml::queryDouble(element, "x", m_x);
    xml::queryDouble(element, "y", m_y);
    xml::queryDouble(element, "width", m_width);
    xml::queryDouble(element, "height", m_height);
    xml::queryDouble(element, "start", m_start);
    xml::queryInt(element, "index", m_index);
    int32_t enabled = 0;
    m_enabled = xml::queryInt(element, "enabled", enabled) ? enabled != 0 : true;
    if (const TiXmlElement* child = element->FirstChildElement()) {
        P<CTrackItem> item = createTrackItem(xml::elementName(child));
        item->readXml(child);
        m_item = item;
    }
}

void CTrack::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    xml::setDoubleAttribute(element, "duration", m_duration);
    const std::pair<const char*, double> placement[] = {{"x", m_x}, {"y", m_y}, {"width", m_width}, {"height", m_height}};
    for (const auto& [name, value] : placement)
        if (value > 0.001) xml::setDoubleAttribute(element, name, value);
    xml::setDoubleAttribute(element, "start", m_start);
    xml::setIntAttribute(element, "index", m_index);
    xml::setIntAttribute(element, "enabled", m_enabled ? 1 : 0);
    if (m_item)
        xml::appendElement(element, xml::codePageBytes(m_item->getElementName()).c_str(),
                           [&](TiXmlElement* child) { m_item->writeXml(child); });
}

void CTrack::setItemLooped(const P<CTrackItem>& item, double itemLength, double trackLength) {
    if (itemLength < trackLength)
        m_item = create<CLoop>(item);
    else
        m_item = item;
}

// --- track lists

void CTracklist::readList(const TiXmlElement* element, bool* normalize) {
    readId(element);
    if (normalize) {
        *normalize = false;
        int32_t value = 0;
        if (xml::queryInt(element, "normalize", value)) *normalize = value != 0;
    }
    xml::queryDouble(element, "duration", m_duration);
    m_listId = xml::codePageAttribute(element, "id");
    xml::readChildren(element, "track", m_tracks);
}

void CTracklist::writeList(TiXmlNode* node, const bool* normalize) const {
    TiXmlElement* element = xml::asElement(node);
    writeId(element);
    if (normalize && *normalize) xml::setIntAttribute(element, "normalize", 1);
    xml::setDoubleAttribute(element, "duration", m_duration);
    // Replaces an item id written above in place: one "id", holding the list id.
    xml::setCodePageAttribute(element, "id", m_listId);
    xml::writeChildren(element, "track", m_tracks);
}

String CVideoTracklist::getElementName() const { return String(u"videotracklist"); }

void CVideoTracklist::readXml(const TiXmlElement* element) {
    xml::CNestingGuard guard;
    readList(element, nullptr);
}

void CVideoTracklist::writeXml(TiXmlNode* node) { writeList(node, nullptr); }

String CAudioTracklist::getElementName() const { return String(u"CAudioTracklist"); }
void CAudioTracklist::readXml(const TiXmlElement* element) { readList(element, &m_normalize); }
void CAudioTracklist::writeXml(TiXmlNode* node) { writeList(node, &m_normalize); }

// --- the root

CInfile::CInfile() : m_video(create<CVideoTracklist>()), m_audio(create<CAudioTracklist>()) {}

void CInfile::readXml(const TiXmlElement* element) {
    m_id = xml::codePageAttribute(element, "id");
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const String name = xml::elementName(child);
        if (name == String(u"videotracklist"))
            m_video->readXml(child);
        else if (name == String(u"audiotracklist"))
            m_audio->readXml(child);
        else
            throw brm::discmenuxml::CDiscMenuError(String(u"invalid element found in infile node"));
    }
}

void CInfile::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    if (!m_id.isEmpty()) xml::setCodePageAttribute(element, "id", m_id);
    if (m_video) xml::appendElement(element, "videotracklist", [&](TiXmlElement* child) { m_video->writeXml(child); });
    if (m_audio) xml::appendElement(element, "audiotracklist", [&](TiXmlElement* child) { m_audio->writeXml(child); });
}

P<CInfile> CInfile::findEmbeddedInfile(const String& id) const {
    for (const P<CInfile>& infile : m_embedded)
        if (infile->getId() == id) return infile;
    return nullptr;
}

namespace {

// Prints the root without one of its lists and puts the list back, also when printing fails.
template <class List>
String printWithout(CInfile* root, P<List>& list) {
    P<List> held = std::move(list);
    struct Restore {
        P<List>& slot;
        P<List>& held;
        ~Restore() { slot = std::move(held); }
    } restore{list, held};
    return toXmlText(root, String(u"infile"));
}

// The first element of the text and its first child of the given name.
template <class List>
P<List> parseList(const String& text, const char* listName) {
    TiXmlDocument document;
    xml::parseText(xml::codePageBytes(text), document);
    const TiXmlElement* root = document.FirstChildElement();
    if (!root) throw brm::discmenuxml::CDiscMenuError(String(u"no root element found in infile text"));
    const TiXmlElement* element = root->FirstChildElement(listName);
    if (!element)
        throw brm::discmenuxml::CDiscMenuError(String(u"no ") + String(listName) + String(u" found in infile text"));
    P<List> list = create<List>();
    list->readXml(element);
    return list;
}

}  // namespace

String CInfile::getAudioText() { return printWithout(this, m_video); }
String CInfile::getVideoText() { return printWithout(this, m_audio); }

void CInfile::parseVideoTracklist(const String& text) {
    m_video = parseList<CVideoTracklist>(text, "videotracklist");
}

void CInfile::parseAudioTracklist(const String& text) {
    m_audio = parseList<CAudioTracklist>(text, "audiotracklist");
}

}  // namespace moviedisc::infilexml
