// What the description readers and writers share at the TinyXML boundary: attribute texts in their two
// encodings, numbers in the C formats whatever the user's locale, element building, parsing and printing
// under the foundation's TinyXML lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "vesk/Object.h"

#include "vesk/String.h"

namespace moviedisc::infilexml::xml {

// Texts of attributes, names and text nodes. A missing attribute gives the null String.
vesk::String codePageText(const char* bytes);
vesk::String utf8Text(const char* bytes);
vesk::String codePageAttribute(const TiXmlElement* element, const char* name);
vesk::String utf8Attribute(const TiXmlElement* element, const char* name);
vesk::String elementName(const TiXmlElement* element);
bool hasAttribute(const TiXmlElement* element, const char* name);

std::string codePageBytes(const vesk::String& text);
std::string utf8Bytes(const vesk::String& text);
void setCodePageAttribute(TiXmlElement* element, const char* name, const vesk::String& value);
void setUtf8Attribute(TiXmlElement* element, const char* name, const vesk::String& value);

// As TinyXML's QueryDoubleAttribute ("%lf") and QueryIntAttribute ("%d") in the "C" locale: false when
// the attribute is missing or does not scan, and the value is then left alone.
bool queryDouble(const TiXmlElement* element, const char* name, double& value);
bool queryInt(const TiXmlElement* element, const char* name, int32_t& value);
// The C library's decimal conversion (atof) in the "C" locale.
double decimalValue(const char* text);

// "%g", "%d" and "%2.4f" in the "C" locale.
void setDoubleAttribute(TiXmlElement* element, const char* name, double value);
void setIntAttribute(TiXmlElement* element, const char* name, int64_t value);
void setFixedAttribute(TiXmlElement* element, const char* name, double value);

TiXmlElement* asElement(TiXmlNode* node);

// Creates a child element, lets write fill it and appends it; a writer that raises appends nothing.
template <class Write>
void appendElement(TiXmlNode* parent, const char* name, Write&& write) {
    auto child = std::make_unique<TiXmlElement>(name);
    write(child.get());
    parent->LinkEndChild(child.release());
}

// Every child element of that name, in order, read by a new node that is appended to the list.
template <class T>
void readChildren(const TiXmlElement* parent, const char* name, std::vector<vesk::P<T>>& list) {
    for (const TiXmlElement* child = parent->FirstChildElement(name); child; child = child->NextSiblingElement(name)) {
        vesk::P<T> node = vesk::create<T>();
        if constexpr (requires { node->readXml(child); })
            node->readXml(child);
        else
            node->read(child);
        list.push_back(node);
    }
}

// One element of that name per node, in order, written by the node.
template <class T>
void writeChildren(TiXmlNode* parent, const char* name, const std::vector<vesk::P<T>>& list) {
    for (const vesk::P<T>& node : list)
        appendElement(parent, name, [&](TiXmlElement* child) {
            if constexpr (requires { node->writeXml(child); })
                node->writeXml(child);
            else
                node->write(child);
        });
}

// Parses a text made by printElement (code-page bytes) through the foundation's depth check and lock.
// Raises CDiscMenuError when it does not parse. The texts that come out of the document are taken back
// to the bytes they were printed from by the text functions above.
void parseText(const std::string& bytes, TiXmlDocument& document);

// One tab per level, "\n" after each line, no declaration; the printed bytes as code-page text.
vesk::String printElement(const TiXmlElement& element);

// Counts nested track lists and loops while they read, so that no tree can exhaust the stack.
class CNestingGuard {
public:
    static constexpr int32_t kMaxNesting = 100;
    CNestingGuard();
    ~CNestingGuard();
    CNestingGuard(const CNestingGuard&) = delete;
    CNestingGuard& operator=(const CNestingGuard&) = delete;
};

}  // namespace moviedisc::infilexml::xml
