/*
 * Keeps the infile texts of a context as an ordered list of id and text pairs, and turns that
 * state into XML and back. getText writes what loadText reads, so a change to the format has to be
 * made in both. Members are read and written under m_mutex, because registering, lookups and
 * loading may come from different threads.
 */
#include "Context.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

#include "LastError.h"
#include "core/Xml.h"

namespace quillmere {

namespace {

// A CDATA section cannot hold "]]>": it is split across two sections.
std::string cdata(const std::string& text) {
    std::string out = "<![CDATA[";
    size_t from = 0;
    // The cut falls after the two brackets, so neither section holds the full terminator: "a]]>b"
    // is stored as "a]]" and ">b".
    for (size_t at; (at = text.find("]]>", from)) != std::string::npos; from = at + 2)
        out += text.substr(from, at + 2 - from) + "]]><![CDATA[";
    out += text.substr(from) + "]]>";
    return out;
}

}  // namespace

bool CContext::registerInfile(const char* id, const char* infileText) {
    if (!id || !infileText) return false;
    std::lock_guard lock(m_mutex);
    // A repeated id is appended, not replaced; MovieDisc_encode relies on the order to tell video
    // from audio.
    m_infiles.emplace_back(id, infileText);
    return true;
}

void CContext::setFileMovie(bool fileMovie) {
    std::lock_guard lock(m_mutex);
    m_fileMovie = fileMovie;
}

int32_t CContext::getFlags() const {
    std::lock_guard lock(m_mutex);
    return m_flags;
}

bool CContext::isFileMovie() const {
    std::lock_guard lock(m_mutex);
    return m_fileMovie;
}

std::vector<std::string> CContext::getInfiles(const std::string& id) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> texts;
    for (const auto& [key, text] : m_infiles)
        if (key == id) texts.push_back(text);
    return texts;
}

// The pointer leads into m_text and holds until the next getText on this context.
const char* CContext::getText() {
    std::lock_guard lock(m_mutex);
    std::string text = "<moviedisc-context flags=\"" + std::to_string(m_flags) + "\" filemovie=\"" +
                       (m_fileMovie ? "1" : "0") + "\">";
    for (const auto& [id, infile] : m_infiles) text += "<infile id=\"" + xmlEscaped(id) + "\">" + cdata(infile) + "</infile>";
    text += "</moviedisc-context>";
    m_text = std::move(text);
    return m_text.c_str();
}

}  // namespace quillmere

namespace quillmere {

// Parses into locals and swaps them in at the end, so a refused document leaves the context as it
// was.
bool CContext::loadText(const char* text) {
    if (!text) return false;
    TiXmlDocument doc;
    core::parseXmlText(doc, text);
    const TiXmlElement* root = doc.RootElement();
    if (doc.Error() || !root || std::strcmp(root->Value(), "moviedisc-context") != 0) return false;
    // Stays 0 when the attribute is missing or not a number.
    int flags = 0;
    root->QueryIntAttribute("flags", &flags);
    const char* fileMovie = root->Attribute("filemovie");
    std::vector<std::pair<std::string, std::string>> infiles;
    for (const TiXmlElement* e = root->FirstChildElement("infile"); e; e = e->NextSiblingElement("infile")) {
        const char* id = e->Attribute("id");
        if (!id) return false;
        // Split CDATA sections come back as several text nodes.
        std::string body;
        for (const TiXmlNode* n = e->FirstChild(); n; n = n->NextSibling())
            if (const TiXmlText* t = n->ToText()) body += t->Value();
        infiles.emplace_back(id, std::move(body));
    }
    std::lock_guard lock(m_mutex);
    m_flags = flags;
    m_fileMovie = fileMovie && std::strcmp(fileMovie, "1") == 0;
    m_infiles = std::move(infiles);
    return true;
}

}  // namespace quillmere
