#include "kmf2/common/KMFError.h"

#include <string>

#include "vesk/win32/Trace.h"

namespace kmf2::common {

CKMFError::CKMFError(const vesk::String& message) : vesk::CError(message, vesk::String(u"CKMFError")) {
    vesk::String line = m_text + vesk::String(u"\n");
    vesk::win32::debugOutput(line.toWChar().wc_str());
}

CKMFError::CKMFError(const CKMFError& other) : vesk::CError(other) {}

vesk::P<vesk::CException> CKMFError::clone() const { return vesk::create<CKMFError>(*this); }

vesk::String formatMessage(const char* format, std::initializer_list<vesk::String> texts) {
    const std::string pattern(format);
    std::string out;
    auto next = texts.begin();
    size_t from = 0;
    for (size_t at = pattern.find("%s"); at != std::string::npos; at = pattern.find("%s", from)) {
        out.append(pattern, from, at - from);
        if (next != texts.end()) out += (next++)->toStdString();
        from = at + 2;
    }
    out.append(pattern, from, std::string::npos);
    return vesk::String::fromStdString(out);
}

}  // namespace kmf2::common
