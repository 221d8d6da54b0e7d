#include "graphics/WXError.h"

#include "graphics/WxText.h"
#include "vesk/Localize.h"

namespace wxutil {

CWXError::CWXError(const wxString& message) : vesk::CError(graphics::fromWx(message)), m_message(message) {}

vesk::P<vesk::CException> CWXError::clone() const { return vesk::P<vesk::CException>(new CWXError(*this)); }

}  // namespace wxutil

namespace graphics {

wxString localizeWx(const char* key, const char* defaultText) {
    return toWx(vesk::localize(vesk::String::fromStdString(key), vesk::String::fromStdString(defaultText)));
}

}  // namespace graphics
