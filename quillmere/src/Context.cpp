#include "Context.h"

#include "LastError.h"

namespace quillmere {

namespace {

// A CDATA section cannot hold "]]>": it is split across two sections.
std::string cdata(const std::string& text) {
    std::string out = "<![CDATA[";
    size_t from = 0;
    for (size_t at; (at = text.find("]]>", from)) != std::string::npos; from = at + 2)
        out += text.substr(from, at + 2 - from) + "]]><![CDATA[";
    out += text.substr(from) + "]]>";
    return out;
}

}  // namespace

bool CContext::registerInfile(const char* id, const char* infileText) {
    if (!id || !infileText) return false;
    std::lock_guard lock(m_mutex);
    m_infiles.emplace_back(id, infileText);
    return true;
}

void CContext::setFileMovie(bool fileMovie) {
    std::lock_guard lock(m_mutex);
    m_fileMovie = fileMovie;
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
