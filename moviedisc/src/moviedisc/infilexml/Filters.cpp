/*
 * Reads and writes filters and their parameters as XML elements. A filter holds a duration, a
 * source and an ordered list of parameters; a parameter has a name and a value and knows its own
 * element name. On reading, CFilter passes each child's element name to createFilterParam and lets
 * the new object read itself. On writing, it appends one child per parameter under the name the
 * object reports. The derived filters fix the source, and some keep a second pointer to a
 * parameter in the list, so that changing it changes what is written.
 */
#include "moviedisc/infilexml/Filters.h"

#include <cstdio>

#include <tinyxml.h>

#include "moviedisc/infilexml/XmlSupport.h"
#include "vesk/Base64.h"
#include "vesk/MemoryBlock.h"

namespace moviedisc::infilexml {

using vesk::create;
using vesk::P;
using vesk::String;

// --- parameters

CBoolean::CBoolean(const String& name, bool value) : m_value(value) { m_name = name; }
String CBoolean::getElementName() const { return String(u"boolean"); }

// The words "true" and "false" and the digit "1" are recognised; any other text, "yes" for
// example, gives false.
void CBoolean::readXml(const TiXmlElement* element) {
    readName(element);
    const String text = xml::codePageAttribute(element, "value");
    const bool isTrue = text == String(u"true");
    const bool isFalse = text == String(u"false");
    m_value = isTrue || text == String(u"1");
    // Written as words, written back as words.
    if (isTrue || isFalse) {
        m_trueText = String(u"true");
        m_falseText = String(u"false");
    }
}

// Writes one of two stored texts, which readXml switches to words once it has met a word. They
// stay words even if the object later reads "1".
void CBoolean::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    writeName(element);
    xml::setCodePageAttribute(element, "value", m_value ? m_trueText : m_falseText);
}

// Must match the tag in the XML, since CFilter::writeXml names the child element after it.
String CBool::getElementName() const { return String(u"bool"); }

CFloat::CFloat(const String& name, double value) : m_value(value) { m_name = name; }
String CFloat::getElementName() const { return String(u"float"); }

void CFloat::readXml(const TiXmlElement* element) {
    readName(element);
    xml::queryDouble(element, "value", m_value);
}

void CFloat::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    writeName(element);
    xml::setDoubleAttribute(element, "value", m_value);
}

CInteger::CInteger(const String& name, int32_t value) : m_value(value) { m_name = name; }
String CInteger::getElementName() const { return String(u"integer"); }

void CInteger::readXml(const TiXmlElement* element) {
    readName(element);
    xml::queryInt(element, "value", m_value);
}

void CInteger::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    writeName(element);
    xml::setIntAttribute(element, "value", m_value);
}

CString::CString(const String& name, const String& value) : m_value(value) { m_name = name; }
String CString::getElementName() const { return String(u"string"); }

// The value has two forms: a plain UTF-8 attribute, or Base64 of the UTF-8 bytes in a text child
// when usesmime is present and not 0.
void CString::readXml(const TiXmlElement* element) {
    readName(element);
    // Reset first, so an object that is read a second time does not keep the form of the earlier
    // element.
    m_usesMime = false;
    int32_t usesMime = 0;
    if (xml::queryInt(element, "usesmime", usesMime)) m_usesMime = usesMime != 0;
    if (!m_usesMime) {
        m_value = xml::utf8Attribute(element, "value");
        return;
    }
    // Without a text child there is nothing to decode: the value is empty.
    const TiXmlNode* first = element->FirstChild();
    // ToText gives null for a node of another kind, so a comment placed before the text also leads
    // to the empty value. Only the first child is looked at.
    const TiXmlText* text = first ? first->ToText() : nullptr;
    if (!text) {
        m_value = String();
        return;
    }
    const std::string base64 = text->ValueStr();
    P<vesk::IMemoryBlock> decoded = vesk::decodeBase64(base64.data(), int32_t(base64.size()));
    m_value = String::copyFromUTF8(decoded->getData(), int(decoded->getSize()));
}

// Keeps the form that was read. With usesmime the value "Hi" becomes the text "SGk=" and no value
// attribute is written; otherwise only the attribute is.
void CString::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    writeName(element);
    if (!m_usesMime) {
        xml::setUtf8Attribute(element, "value", m_value);
        return;
    }
    xml::setIntAttribute(element, "usesmime", 1);
    // Held in a named string because the encoder is given a pointer into it.
    const std::string bytes = xml::utf8Bytes(m_value);
    auto* text = new TiXmlText(xml::codePageBytes(vesk::encodeBase64(bytes.data(), int32_t(bytes.size()))));
    // CDATA is printed without entity escaping.
    text->SetCDATA(true);
    // The element takes ownership of the node, so it must not be deleted here.
    element->LinkEndChild(text);
}

CUri::CUri(const String& name, const String& value) : m_value(value) { m_name = name; }
String CUri::getElementName() const { return String(u"uri"); }

// Read as UTF-8, like the plain form of CString, while CPassThrough goes through the code page.
// Reader and writer must stay with the same encoding, or characters outside ASCII would change.
void CUri::readXml(const TiXmlElement* element) {
    readName(element);
    m_value = xml::utf8Attribute(element, "value");
}

void CUri::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    writeName(element);
    xml::setUtf8Attribute(element, "value", m_value);
}

CPassThrough::CPassThrough() : m_value(String::makeEmpty()) { m_name = String::makeEmpty(); }
CPassThrough::CPassThrough(const String& name, const String& value) : m_value(value) { m_name = name; }
String CPassThrough::getElementName() const { return String(u"passthrough"); }

void CPassThrough::readXml(const TiXmlElement* element) {
    readName(element);
    m_value = xml::codePageText(element->GetText());
}

// The value goes into the element's text and not into an attribute. It is an ordinary text node,
// so TinyXML escapes characters such as < and & when it prints the document.
void CPassThrough::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    writeName(element);
    element->LinkEndChild(new TiXmlText(xml::codePageBytes(m_value)));
}

// --- filters

CFilter::CFilter(double duration, const String& source) : m_duration(duration), m_source(source) {}
String CFilter::getElementName() const { return String(u"filter"); }

void CFilter::readXml(const TiXmlElement* element) {
    readId(element);
    xml::queryDouble(element, "duration", m_duration);
    m_source = xml::utf8Attribute(element, "src");
    // Children are taken in document order, and writeXml keeps the order of the list.
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // A new parameter type has to be known to createFilterParam under the same name its
        // getElementName returns, or written filters would not read back.
        P<CFilterParam> parameter = createFilterParam(xml::elementName(child));
        parameter->readXml(child);
        m_parameters.push_back(parameter);
    }
}

void CFilter::writeXml(TiXmlNode* node) {
    TiXmlElement* element = xml::asElement(node);
    writeId(element);
    xml::setDoubleAttribute(element, "duration", m_duration);
    xml::setUtf8Attribute(element, "src", m_source);
    for (const P<CFilterParam>& parameter : m_parameters)
        xml::appendElement(element, xml::codePageBytes(parameter->getElementName()).c_str(),
                           [&](TiXmlElement* child) { parameter->writeXml(child); });
}

// Adds to the end without looking for the name, so adding a name twice keeps both entries.
void CFilter::addStringParameter(const String& name, const String& value) {
    m_parameters.push_back(create<CString>(name, value));
}

void CFilter::addFloatParameter(const String& name, double value) {
    m_parameters.push_back(create<CFloat>(name, value));
}

// A negative duration becomes 0, and so does NaN, because the comparison is then false.
CSubtitleFilter::CSubtitleFilter(double duration)
    : CFilter(duration >= 0 ? duration : 0, String(u"subtitlefilter/filter_subtitle.filter")),
      m_pluginData(create<CPassThrough>(String(u"plugindata"), String::makeEmpty())) {
    // The list and the member share one object, so text set through m_pluginData is written by
    // CFilter::writeXml without further work.
    m_parameters.push_back(m_pluginData);
}

String CSubtitleFilter::getFilterKind() const { return String(u"subtitlefilter"); }

// Limits the duration as the subtitle filter does, but starts with no parameters.
CCreditsFilter::CCreditsFilter(double duration)
    : CFilter(duration >= 0 ? duration : 0, String(u"creditsfilter/filter_credits.filter")) {}

String CCreditsFilter::getFilterKind() const { return String(u"creditsfilter"); }

// The number is the list size before the entry is added, so names run plugindata_0, plugindata_1
// and so on.
void CCreditsFilter::addPluginData(const String& text) {
    char name[32];
    // The longest result is 11 characters of prefix, 11 for an int and the final zero, 23 in all,
    // so it fits the buffer.
    std::snprintf(name, sizeof name, "plugindata_%d", int(m_pluginData.size()));
    m_pluginData.push_back(create<CPassThrough>(String::copyFromCodePage(name, -1), text));
}

void CCreditsFilter::readXml(const TiXmlElement* element) {
    CFilter::readXml(element);
    xml::readChildren(element, "passthrough", m_pluginData);
}

void CCreditsFilter::writeXml(TiXmlNode* node) {
    CFilter::writeXml(node);
    xml::writeChildren(xml::asElement(node), "passthrough", m_pluginData);
}

// The duration is passed on as given, without the lower limit of the subtitle and credits filters.
CAuthoringFilter::CAuthoringFilter(double duration)
    : CFilter(duration, String(u"authoringfilter/filter_authoring.filter")),
      m_skinPath(create<CString>(String(u"skinpath"), String::makeEmpty())),
      m_pluginData(create<CPassThrough>(String(u"plugindata"), String::makeEmpty())),
      m_noAlpha(create<CBoolean>(String(u"noalpha"), false)) {
    // The order of these calls is the order of the elements in the written XML. As shared objects,
    // the three can be changed later through their members.
    m_parameters.push_back(m_skinPath);
    m_parameters.push_back(m_pluginData);
    m_parameters.push_back(m_noAlpha);
}

// Has no parameters of its own; what the add methods append is still written by CFilter. The
// duration is not limited here.
CBlackFrameFilter::CBlackFrameFilter(double duration)
    : CFilter(duration, String(u"blackframefilter/filter_blackframe.filter")) {}

// As with the black frame filter, only the source is fixed and a negative duration is kept.
CMergeFilter::CMergeFilter(double duration) : CFilter(duration, String(u"mergefilter/filter_merge.filter")) {}

}  // namespace moviedisc::infilexml
