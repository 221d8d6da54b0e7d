/*
 * Builds the error that carries its message both as foundation text and as wx text, and turns
 * localised texts and byte counts into strings to show.
 */
#include "graphics/WXError.h"

#include "graphics/WxText.h"
#include "vesk/Localize.h"

namespace wxutil {

CWXError::CWXError(const wxString& message) : vesk::CError(graphics::fromWx(message)), m_message(message) {}

// The copy constructor carries over both the base's text and m_message.
vesk::P<vesk::CException> CWXError::clone() const { return vesk::adopt<vesk::CException>(new CWXError(*this)); }

}  // namespace wxutil

namespace graphics {

wxString localizeWx(const char* key, const char* defaultText) {
    return toWx(vesk::localize(vesk::String::fromStdString(key), vesk::String::fromStdString(defaultText)));
}

}  // namespace graphics

namespace graphics {

// A unit starts just above its threshold: 1024 gives "1024 Bytes", 1025 gives "1 KB"; without
// gigabytes 2147483648 gives "2048 MB".
vesk::String formatByteSize(int64_t bytes, bool allowGigabytes) {
    std::string text;
    if (bytes < 0)
        text = std::to_string(bytes) + " Bytes";
    else if (allowGigabytes && bytes > 1073741824)
        text = std::to_string(bytes / 1073741824) + " GB";
    else if (bytes > 1048576)
        text = std::to_string(bytes / 1048576) + " MB";
    else if (bytes > 1024)
        text = std::to_string(bytes / 1024) + " KB";
    else
        text = std::to_string(bytes) + " Bytes";
    return vesk::String::fromStdString(text);
}

}  // namespace graphics
