/*
 * Keeps bitmaps in a map with a running byte total and a growing stamp per entry. Adding evicts by
 * lowest stamp, and a lookup does not renew it, so age means time of storing, not of use. One
 * mutex guards all access.
 */
#include "med/services/ShortTimeImageCache.h"


namespace med {

CShortTimeImageCache::CShortTimeImageCache(int64_t budget) : m_budget(budget) { vesk::initMutex(m_mutex); }

void CShortTimeImageCache::addImage(const wxString& key, const wxBitmap& image) {
    vesk::CMutexLock lock(m_mutex);
    // Runs before the new image is counted, so the total may stay above the budget until the next
    // call: with budget 100 and total 90, adding 50 leaves 140.
    while (m_total > m_budget && !m_entries.empty()) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second.stored < oldest->second.stored) oldest = it;
        m_total -= bytesOf(oldest->second.image);
        m_entries.erase(oldest);
    }
    // The steady tick alone ties within a millisecond; a running count keeps the order of storing.
    const int64_t stamp = m_sequence++;
    auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        // The replaced image's bytes must go first, or the total would drift upward.
        m_total -= bytesOf(found->second.image);
        found->second = SEntry{stamp, image};
    } else {
        m_entries.emplace(key, SEntry{stamp, image});
    }
    m_total += bytesOf(image);
}

std::optional<wxBitmap> CShortTimeImageCache::findImage(const wxString& key) const {
    vesk::CMutexLock lock(m_mutex);
    auto found = m_entries.find(key);
    if (found == m_entries.end()) return std::nullopt;
    return found->second.image;
}

int64_t CShortTimeImageCache::getTotal() const {
    vesk::CMutexLock lock(m_mutex);
    return m_total;
}

vesk::P<CShortTimeImageCache> makeShortTimeImageCache(int64_t budget) {
    return vesk::create<CShortTimeImageCache>(budget);
}

}  // namespace med
