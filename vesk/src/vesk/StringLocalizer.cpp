#include "vesk/StringLocalizer.h"

namespace vesk {

namespace {
// The key's UTF-16 units; a wide key is read in place, any other through hold.
std::u16string_view unitsOf(const String& key, String& hold) {
    hold = key->getEncodingId() == kEncodingUTF16 ? key : key.toWCharUnterminated();
    return {static_cast<const char16_t*>(hold->getBuffer()), size_t(hold->getByteLength() / 2)};
}
}  // namespace

CStringLocalizer::CStringLocalizer() : m_mutex(createMutex()) {}

CStringLocalizer::~CStringLocalizer() = default;

void CStringLocalizer::clear() {
    CMutexLock lock(m_mutex);
    m_texts.clear();
}

void CStringLocalizer::setFallback(IStringLocalizer* fallback) {
    CMutexLock lock(m_mutex);
    m_fallback = fallback;
}

void CStringLocalizer::setText(const String& key, const String& text) {
    String hold;
    const std::u16string_view units = unitsOf(key, hold);
    CMutexLock lock(m_mutex);
    const auto found = m_texts.find(units);
    if (found != m_texts.end())
        found->second = text;
    else
        m_texts.emplace(std::u16string(units), text);
}

String CStringLocalizer::localize(const String& key, const String& defaultText) {
    String hold;
    const std::u16string_view units = unitsOf(key, hold);
    CMutexLock lock(m_mutex);
    const auto found = m_texts.find(units);
    if (found != m_texts.end() && !found->second.isNull()) return found->second;
    if (m_fallback) return m_fallback->localize(key, defaultText);
    return defaultText;
}

void createStringLocalizer(P<IStringLocalizer>& out) { out = create<CStringLocalizer>(); }

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IStringLocalizer, vesk::createStringLocalizer)
