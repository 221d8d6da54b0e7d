/*
 * Turns errno codes into text and into foundation exceptions, and answers version questions from
 * two constants. getWin32ErrorText supplies both the placeholder's replacement and the fallback
 * message, so a code without text gives an empty string in either place. raiseWin32Error handles
 * the two not-found codes first and leaves the rest to CError.
 */
#include "vesk/win32/Win32Error.h"

#include <cerrno>
#include <cstring>

#include "vesk/Exception.h"
#include "vesk/URI.h"

namespace vesk::win32 {

namespace {
constexpr int32_t kRunningMajor = 10;
constexpr int32_t kRunningMinor = 0;

String replaceErrorDesc(const String& description, uint32_t code) {
    return description.replaceStrings(String(u"%ERRORDESC%"), getWin32ErrorText(code));
}
}  // namespace

String getWin32ErrorText(uint32_t code) {
    // strerrordesc_np tells the codes the library knows; strerror_r gives their localised text.
    if (code > uint32_t(INT32_MAX) || !strerrordesc_np(int(code))) return String::makeEmpty();
    char buffer[256];
    // This is the GNU form, which returns the text and may leave buffer untouched, so the result
    // is read through the returned pointer.
    const char* text = strerror_r(int(code), buffer, sizeof buffer);
    if (!text) return String::makeEmpty();
    size_t length = std::strlen(text);
    if (length >= 2 && text[length - 2] == '\r' && text[length - 1] == '\n')
        length -= 2;
    else if (length >= 1 && text[length - 1] == '\n')
        length -= 1;
    return String::copyFromCodePage(text, int(length));
}

void raiseWin32Error(uint32_t code, const String& description, IBase* subject) {
    if (code == ENOENT || code == ENOTDIR) {
        IURI* uri = subject ? dynamicCast<IURI>(subject) : nullptr;
        // The placeholder is filled here too: a file error must not show it to the user.
        const bool noText = description.isNull() || description.isEmpty();
        if (uri) {
            if (noText) throw CFileNotFoundError(uri);
            throw CFileNotFoundError(uri, replaceErrorDesc(description, code));
        }
        if (noText) throw CFileNotFoundError();
        throw CFileNotFoundError(replaceErrorDesc(description, code));
    }
    // An empty description counts as given here, unlike in the not-found branch, where it is
    // treated like null.
    if (description.isNull()) throw CError(getWin32ErrorText(code));
    throw CError(replaceErrorDesc(description, code));
}

bool isWindowsNT() { return true; }

bool isWindowsVersionAtLeast(int32_t ntMajor, int32_t ntMinor, int32_t w9xMajor, int32_t w9xMinor) {
    (void)w9xMajor;
    (void)w9xMinor;
    if (ntMajor == -1 || ntMinor == -1) return false;
    // Against 10.0, a request for 6.1 passes on the major number, 10.0 passes on the minor, and
    // 10.1 fails.
    return kRunningMajor > ntMajor || (kRunningMajor == ntMajor && kRunningMinor >= ntMinor);
}

bool isWindowsNTVersion(int32_t major, int32_t minMinor) {
    if (major == -1 || minMinor == -1) return false;
    return kRunningMajor == major && kRunningMinor >= minMinor;
}

}  // namespace vesk::win32
