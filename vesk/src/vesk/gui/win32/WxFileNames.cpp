/*
 * Converts file names between bytes and wide text through the code page's encoding, as a wx
 * conversion object. Both directions only count when dst is null, count and write when it is not,
 * and return wxCONV_FAILED at the first item they cannot convert. One shared instance serves wx,
 * fileNameText and fileNameBytes.
 */
#include "vesk/gui/win32/WxFileNames.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "vesk/CharEncoding.h"

namespace vesk::gui::win32 {

namespace {

const CCPCharEncoding& codePage() {
    static const P<CCPCharEncoding> encoding = getGlobal<CCPCharEncoding>();
    return *encoding;
}

// Byte 0xE9 is held as 0xDC00 + 0xE9 = U+DCE9. The range starts at 0xDC80 because bytes below 0x80
// are valid UTF-8 by themselves.
bool isKeptByte(wxUniChar c) { return c.GetValue() >= 0xDC80 && c.GetValue() <= 0xDCFF; }

}  // namespace

size_t CCodePageFileNameConv::ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen) const {
    if (!src) return wxCONV_FAILED;
    // Without a length the text ends at its zero, which is converted too.
    if (srcLen == wxNO_LEN) srcLen = std::strlen(src) + 1;
    if (srcLen > size_t(INT32_MAX)) return wxCONV_FAILED;
    const auto* bytes = reinterpret_cast<const uint8_t*>(src);
    const int length = int(srcLen);
    size_t written = 0;
    for (int pos = 0; pos < length;) {
        uint32_t c = 0;
        const int next = codePage().decodeNext(&c, bytes, length, pos);
        // Without progress this loop would not end.
        if (next <= pos) return wxCONV_FAILED;
        pos = next;
        if (dst) {
            if (written >= dstLen) return wxCONV_FAILED;
            dst[written] = wchar_t(c);
        }
        ++written;
    }
    return written;
}

size_t CCodePageFileNameConv::FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const {
    if (!src) return wxCONV_FAILED;
    if (srcLen == wxNO_LEN) srcLen = std::wcslen(src) + 1;
    const CCPCharEncoding& encoding = codePage();
    size_t written = 0;
    for (size_t i = 0; i < srcLen; ++i) {
        const uint32_t c = uint32_t(src[i]);
        const int size = encoding.getEncodedSize(c);
        if (size <= 0) return wxCONV_FAILED;
        if (dst) {
            // The subtraction is unsigned, hence the comparison before it. With dstLen 4 and
            // written 3, a two-byte character fails because 1 byte is left.
            if (written > dstLen || dstLen - written < size_t(size)) return wxCONV_FAILED;
            encoding.encode(c, reinterpret_cast<uint8_t*>(dst + written), size, 0);
        }
        written += size_t(size);
    }
    return written;
}

CCodePageFileNameConv& fileNameConv() {
    static CCodePageFileNameConv conversion;
    return conversion;
}

void useCodePageFileNames() { wxConvFileName = &fileNameConv(); }

wxString fileNameText(std::string_view bytes) { return wxString(bytes.data(), fileNameConv(), bytes.size()); }

std::string fileNameBytes(const wxString& name) {
    const wxScopedCharBuffer bytes = name.mb_str(fileNameConv());
    return std::string(bytes.data(), bytes.length());
}

// For display only: U+FFFD no longer tells which byte it replaced, so the result cannot name the
// file again.
wxString shownFileName(const wxString& name) {
    wxString shown;
    shown.reserve(name.length());
    for (const wxUniChar c : name) shown += isKeptByte(c) ? wxUniChar(0xFFFD) : c;
    return shown;
}

}  // namespace vesk::gui::win32
