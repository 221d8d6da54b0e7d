#include "vesk/win32/Trace.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "vesk/String.h"

namespace {
constexpr size_t kTraceLineChars = 1024;

std::u16string wide(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

void writeAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere left to report a failed trace
        }
        done += size_t(n);
    }
}
}  // namespace

void tvl_trace(int32_t line, const char16_t* sourceFile, const char16_t* comment) {
    if (!vesk::win32::isTraceEnabled()) return;
    const std::string digits = std::to_string(line);
    const std::u16string number(digits.begin(), digits.end());
    std::u16string text = u"tvl_trace: " + wide(sourceFile) + u" (" + number + u")";
    const std::u16string note = wide(comment);
    if (!note.empty()) text += u" c=" + note;
    // Room for the line break is kept when a long line is cut; a surrogate pair is not split.
    if (text.size() > kTraceLineChars - 1) {
        size_t cut = kTraceLineChars - 1;
        if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
        text.resize(cut);
    }
    text += u"\n";
    vesk::win32::debugOutput(text.c_str());
}

namespace vesk::win32 {

bool isTraceEnabled() {
    const char* value = std::getenv("FRAMELOOM_TRACE");
    return value && *value;
}

void debugOutput(const char16_t* text) {
    if (!text || !isTraceEnabled()) return;
    const std::u16string units(text);
    writeAll(String::copyFromWChar(units.data(), int(units.size())).toStdString());
}

void shortPause() {
    timespec wanted{0, 1000000L};
    while (nanosleep(&wanted, &wanted) != 0 && errno == EINTR) {
    }
}

uint32_t codePageCharToWide(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x80 ? byte : 0;
}

}  // namespace vesk::win32
