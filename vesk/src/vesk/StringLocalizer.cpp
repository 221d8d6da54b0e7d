#include "vesk/StringLocalizer.h"

namespace vesk {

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
    CMutexLock lock(m_mutex);
    m_texts.insert_or_assign(key, text);
}

String CStringLocalizer::localize(const String& key, const String& defaultText) {
    CMutexLock lock(m_mutex);
    const auto found = m_texts.find(key);
    if (found != m_texts.end() && !found->second.isNull()) return found->second;
    if (m_fallback) return m_fallback->localize(key, defaultText);
    return defaultText;
}

void createStringLocalizer(P<IStringLocalizer>& out) { out = create<CStringLocalizer>(); }

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IStringLocalizer, vesk::createStringLocalizer)
