// TinyXML parsing of texts from outside.
#pragma once

#include <tinyxml.h>

#include <string>

namespace quillmere::core {

// TinyXML steps over a cut UTF-8 sequence at the end of a text and past its terminating zero: the
// copy it reads ends in zeros enough for any such step.
inline void parseXmlText(TiXmlDocument& doc, const std::string& text, TiXmlEncoding encoding = TIXML_ENCODING_UTF8) {
    std::string padded(text.c_str());
    padded.append(8, '\0');
    doc.Parse(padded.c_str(), nullptr, encoding);
}

}  // namespace quillmere::core
