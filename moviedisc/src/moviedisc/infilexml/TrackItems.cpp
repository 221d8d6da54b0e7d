#include "moviedisc/infilexml/TrackItems.h"

#include <algorithm>

#include <tinyxml.h>

#include "moviedisc/infilexml/Infile.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "vesk/Exception.h"

namespace moviedisc::infilexml {

using vesk::create;
using vesk::P;
using vesk::String;

namespace {

template <class T>
P<T> findNamed(const std::vector<P<T>>& list, const String& name) {
    for (const P<T>& parameter : list)
        if (parameter->getName() == name) return parameter;
    return nullptr;
}

bool readFlag(const TiXmlElement* element, const char* name) {
    int32_t value = 0;
    return xml::queryInt(element, name, value) && value != 0;
}

P<vesk::IURI> copyUri(const vesk::IURI* uri) { return uri ? P<vesk::IURI>(create<vesk::CURI>(uri)) : nullptr; }

}  // namespace

// --- clipping rectangle

void CRect::readXml(const TiXmlElement* element) {
    m_x = m_y = m_width = m_height = 0;
    xml::queryInt(element, "x", m_x);
    xml::queryInt(element, "y", m_y);
    xml::queryInt(element, "width", m_width);
    xml::queryInt(element, "height", m_height);
}

void CRect::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    xml::setIntAttribute(element, "x", m_x);
    xml::setIntAttribute(element, "y", m_y);
    xml::setIntAttribute(element, "width", m_width);
    xml::setIntAttribute(element, "height", m_height);
}

// --- video

CVideo::CVideo(double startTime, double duration, const String& source)
    : m_duration(duration), m_startTime(startTime), m_source(source) {}

String CVideo::getElementName() const { return String(u"video"); }

void CVideo::readXml(const TiXmlElement* element) {
    readId(element);
    xml::queryDouble(element, "duration", m_duration);
    xml::queryDouble(element, "starttime", m_startTime);
    m_source = xml::utf8Attribute(element, "src");
    m_infileId = xml::codePageAttribute(element, "infile-id");
    m_clippingRect = nullptr;
    if (const TiXmlElement* rect = element->FirstChildElement("clippingrect")) {
        m_clippingRect = create<CRect>();
        m_clippingRect->readXml(rect);
    }
    m_rotation = 0;
    xml::queryDouble(element, "rotation", m_rotation);
    m_mirrorVertical = readFlag(element, "mirrorvertical");
    m_mirrorHorizontal = readFlag(element, "mirrorhorizontal");
    m_aspectNum = m_aspectDen = -1;
    xml::queryInt(element, "forced-pixel-aspect-num", m_aspectNum);
    xml::queryInt(element, "forced-pixel-aspect-den", m_aspectDen);
}

void CVideo::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    writeId(element);
    xml::setDoubleAttribute(element, "duration", m_duration);
    xml::setDoubleAttribute(element, "starttime", m_startTime);
    if (!m_source.isEmpty()) xml::setUtf8Attribute(element, "src", m_source);
    if (!m_infileId.isEmpty()) xml::setCodePageAttribute(element, "infile-id", m_infileId);
    xml::setDoubleAttribute(element, "rotation", m_rotation);
    xml::setIntAttribute(element, "mirrorvertical", m_mirrorVertical ? 1 : 0);
    xml::setIntAttribute(element, "mirrorhorizontal", m_mirrorHorizontal ? 1 : 0);
    if (m_aspectNum > 0) xml::setIntAttribute(element, "forced-pixel-aspect-num", m_aspectNum);
    if (m_aspectDen > 0) xml::setIntAttribute(element, "forced-pixel-aspect-den", m_aspectDen);
    if (m_clippingRect)
        xml::appendElement(element, "clippingrect", [&](TiXmlElement* child) { m_clippingRect->writeXml(child); });
}

// --- audio

CAudio::CAudio(double startTime, double duration, const String& source)
    : m_duration(duration), m_startTime(startTime), m_source(source) {}

String CAudio::getElementName() const { return String(u"audio"); }

void CAudio::readXml(const TiXmlElement* element) {
    readId(element);
    xml::queryDouble(element, "duration", m_duration);
    xml::queryDouble(element, "starttime", m_startTime);
    xml::queryDouble(element, "fade-in", m_fadeIn);
    xml::queryDouble(element, "fade-out", m_fadeOut);
    xml::queryDouble(element, "volumefactor", m_volumeFactor);
    m_source = xml::utf8Attribute(element, "src");
}

void CAudio::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    writeId(element);
    xml::setDoubleAttribute(element, "duration", m_duration);
    xml::setDoubleAttribute(element, "starttime", m_startTime);
    xml::setDoubleAttribute(element, "volumefactor", m_volumeFactor);
    if (m_fadeIn != 0) xml::setDoubleAttribute(element, "fade-in", m_fadeIn);
    if (m_fadeOut != 0) xml::setDoubleAttribute(element, "fade-out", m_fadeOut);
    xml::setUtf8Attribute(element, "src", m_source);
}

bool CAudio::isSilent() const { return m_source == String(u"silent"); }

CSilentAudio::CSilentAudio() : CAudio(0, 0, String(u"silent")) {}
CSilentAudio::CSilentAudio(double duration) : CAudio(0, duration, String(u"silent")) {}

// --- loop

String CLoop::getElementName() const { return String(u"loop"); }

void CLoop::readXml(const TiXmlElement* element) {
    xml::CNestingGuard guard;
    if (const TiXmlElement* child = element->FirstChildElement()) {
        P<CTrackItem> item = createTrackItem(xml::elementName(child));
        item->readXml(child);
        m_item = item;
    }
}

void CLoop::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    if (m_item)
        xml::appendElement(element, xml::codePageBytes(m_item->getElementName()).c_str(),
                           [&](TiXmlElement* child) { m_item->writeXml(child); });
}

// --- theme and its movies

void CMovie::readXml(const TiXmlElement* element) {
    m_source = xml::utf8Attribute(element, "src");
    m_infileId = xml::codePageAttribute(element, "infile-id");
}

void CMovie::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    if (!m_source.isEmpty()) xml::setUtf8Attribute(element, "src", m_source);
    if (!m_infileId.isEmpty()) xml::setCodePageAttribute(element, "infile-id", m_infileId);
}

CTheme::CTheme(double duration, const String& source) : m_duration(duration), m_source(source) {}
String CTheme::getElementName() const { return String(u"theme"); }

void CTheme::readXml(const TiXmlElement* element) {
    readId(element);
    xml::queryDouble(element, "duration", m_duration);
    m_source = xml::utf8Attribute(element, "src");
    xml::readChildren(element, "movie", m_movies);
}

void CTheme::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    writeId(element);
    xml::setDoubleAttribute(element, "duration", m_duration);
    xml::setUtf8Attribute(element, "src", m_source);
    xml::writeChildren(element, "movie", m_movies);
}

// --- effect

CEffect::CEffect() = default;
CEffect::~CEffect() = default;

String CEffect::getElementName() const { return String(u"effect"); }

void CEffect::addTrack(const vesk::P<CTrack>& track) { m_tracks.push_back(track); }

int32_t CEffect::getTrackCount() const { return int32_t(m_tracks.size()); }

vesk::P<CTrack> CEffect::getTrack(int32_t index) const { return m_tracks[size_t(index)]; }

void CEffect::readXml(const TiXmlElement* element) {
    readId(element);
    m_uri = nullptr;
    if (xml::hasAttribute(element, "uri")) m_uri = create<vesk::CURI>(xml::codePageAttribute(element, "uri"));
    const TiXmlElement* parameters = element->FirstChildElement("parameter");
    if (!parameters) return;
    xml::readChildren(parameters, "float", m_floats);
    xml::readChildren(parameters, "integer", m_integers);
    xml::readChildren(parameters, "string", m_strings);
}

void CEffect::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    writeId(element);
    xml::setCodePageAttribute(element, "uri", m_uri ? m_uri->toString() : String());
    xml::appendElement(element, "parameter", [&](TiXmlElement* parameters) {
        xml::writeChildren(parameters, "float", m_floats);
        xml::writeChildren(parameters, "integer", m_integers);
        xml::writeChildren(parameters, "string", m_strings);
    });
}

P<vesk::IURI> CEffect::getUri() const { return m_uri; }
void CEffect::setUri(const vesk::IURI* uri) { m_uri = copyUri(uri); }
void CEffect::addFloatParameter(const P<CFloat>& parameter) { m_floats.push_back(parameter); }
P<CFloat> CEffect::findFloatParameter(const String& name) const { return findNamed(m_floats, name); }
P<CFloat> CEffect::getFloatParameter(int32_t index) const { return m_floats[size_t(index)]; }
int32_t CEffect::getFloatParameterCount() const { return int32_t(m_floats.size()); }
bool CEffect::hasFloatParameter(const String& name) const { return bool(findFloatParameter(name)); }
void CEffect::addIntegerParameter(const P<CInteger>& parameter) { m_integers.push_back(parameter); }
P<CInteger> CEffect::findIntegerParameter(const String& name) const { return findNamed(m_integers, name); }
P<CInteger> CEffect::getIntegerParameter(int32_t index) const { return m_integers[size_t(index)]; }
int32_t CEffect::getIntegerParameterCount() const { return int32_t(m_integers.size()); }
bool CEffect::hasIntegerParameter(const String& name) const { return bool(findIntegerParameter(name)); }
void CEffect::addStringParameter(const P<CString>& parameter) { m_strings.push_back(parameter); }
P<CString> CEffect::findStringParameter(const String& name) const { return findNamed(m_strings, name); }
P<CString> CEffect::getStringParameter(int32_t index) const { return m_strings[size_t(index)]; }
int32_t CEffect::getStringParameterCount() const { return int32_t(m_strings.size()); }
bool CEffect::hasStringParameter(const String& name) const { return bool(findStringParameter(name)); }

// --- picture

String CPicture::getElementName() const { return String(u"picture"); }

namespace {

void readPoint(const TiXmlElement* element, CPicture::Point& point) {
    const std::pair<const char*, double*> coordinates[] = {{"x", &point.x}, {"y", &point.y}, {"z", &point.z}};
    for (const auto& [name, value] : coordinates)
        if (!xml::queryDouble(element, name, *value)) *value = 0;
}

void writePoint(TiXmlElement* element, const CPicture::Point& point) {
    xml::setDoubleAttribute(element, "x", point.x);
    xml::setDoubleAttribute(element, "y", point.y);
    xml::setDoubleAttribute(element, "z", point.z);
}

}  // namespace

void CPicture::readXml(const TiXmlElement* element) {
    readId(element);
    const TiXmlElement* parameter = element->FirstChildElement("parameter");
    if (!parameter) throw vesk::CError(String(u"exspected parameter node for CPicture not found"));
    if (!xml::queryDouble(parameter, "rotation", m_rotation)) m_rotation = 0;
    const String uri = xml::utf8Attribute(parameter, "uri");
    if (uri.isEmpty()) throw vesk::CError(String(u"uri not found in CPicture parameter node"));
    m_uri = create<vesk::CURI>(uri);
    m_shadow = xml::codePageAttribute(parameter, "shadow") == String(u"true");
    if (const TiXmlElement* start = parameter->FirstChildElement("start")) readPoint(start, m_start);
    if (const TiXmlElement* end = parameter->FirstChildElement("end")) readPoint(end, m_end);
    if (const TiXmlElement* color = parameter->FirstChildElement("color")) {
        const std::pair<const char*, uint8_t*> components[] = {{"r", &m_color.r}, {"g", &m_color.g}, {"b", &m_color.b}};
        for (const auto& [name, component] : components) {
            int32_t value = 0;
            if (xml::queryInt(color, name, value)) *component = uint8_t(std::clamp(value, 0, 255));
        }
    }
}

void CPicture::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    // A picture without its address could not be read back.
    if (!m_uri) throw vesk::CError(String(u"uri not found in CPicture parameter node"));
    writeId(element);
    xml::appendElement(element, "parameter", [&](TiXmlElement* parameter) {
        xml::setDoubleAttribute(parameter, "rotation", m_rotation);
        xml::setUtf8Attribute(parameter, "uri", m_uri->toString());
        parameter->SetAttribute("shadow", m_shadow ? "true" : "false");
        xml::appendElement(parameter, "start", [&](TiXmlElement* start) { writePoint(start, m_start); });
        xml::appendElement(parameter, "end", [&](TiXmlElement* end) { writePoint(end, m_end); });
        xml::appendElement(parameter, "color", [&](TiXmlElement* color) {
            xml::setIntAttribute(color, "r", m_color.r);
            xml::setIntAttribute(color, "g", m_color.g);
            xml::setIntAttribute(color, "b", m_color.b);
        });
    });
}

P<vesk::IURI> CPicture::getUri() const { return m_uri; }
void CPicture::setUri(const vesk::IURI* uri) { m_uri = copyUri(uri); }

}  // namespace moviedisc::infilexml
