/*
 * Raises the media client's error and lets the file a slave was working on survive the trip as
 * plain text. slaveFileLine writes that file as one marked line and findSlaveFile reads it back;
 * both share the two prefix constants, so a changed prefix breaks the exchange with a process that
 * still uses the old one. slaveFileOf prefers the file stored in the error object and scans the
 * text only when there is none.
 */
#include "kmf2/common/KMFError.h"

#include <string>
#include <string_view>

#include "vesk/win32/Trace.h"

namespace kmf2::common {

CKMFError::CKMFError(const vesk::String& message) : vesk::CError(message, vesk::String(u"CKMFError")) {
    vesk::String line = m_text + vesk::String(u"\n");
    vesk::win32::debugOutput(line.toWChar().wc_str());
}

CKMFError::CKMFError(const CKMFError& other) : vesk::CError(other), m_slaveFile(other.m_slaveFile) {}

vesk::P<vesk::CException> CKMFError::clone() const { return vesk::create<CKMFError>(*this); }

namespace {
constexpr const char* kReadingLine = "kmf2_slave was reading ";
constexpr const char* kWritingLine = "kmf2_slave was writing ";
}  // namespace

std::string slaveFileLine(const SSlaveFile& file) {
    return file.known() ? (file.writing ? kWritingLine : kReadingLine) + file.uri : std::string();
}

SSlaveFile findSlaveFile(const std::string& text) {
    SSlaveFile found;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + from, end - from);
        for (const bool writing : {false, true}) {
            const std::string_view start = writing ? kWritingLine : kReadingLine;
            // The strict comparison skips a prefix with no URI behind it, and so keeps back() off
            // an empty string.
            if (line.size() > start.size() && line.substr(0, start.size()) == start) {
                found.writing = writing;
                found.uri = std::string(line.substr(start.size()));
                if (found.uri.back() == '\r') found.uri.pop_back();
            }
        }
        from = end + 1;
    }
    return found;
}

SSlaveFile slaveFileOf(const vesk::CException& error) {
    if (const auto* own = dynamic_cast<const CKMFError*>(&error); own && own->getSlaveFile().known())
        return own->getSlaveFile();
    return findSlaveFile(error.getText().toStdString());
}

vesk::String formatMessage(const char* format, std::initializer_list<vesk::String> texts) {
    const std::string pattern(format);
    std::string out;
    auto next = texts.begin();
    size_t from = 0;
    for (size_t at = pattern.find("%s"); at != std::string::npos; at = pattern.find("%s", from)) {
        out.append(pattern, from, at - from);
        // A placeholder with no text left vanishes and surplus texts are dropped: "%s-%s" with the
        // single text "a" gives "a-".
        if (next != texts.end()) out += (next++)->toStdString();
        from = at + 2;
    }
    out.append(pattern, from, std::string::npos);
    return vesk::String::fromStdString(out);
}

}  // namespace kmf2::common
