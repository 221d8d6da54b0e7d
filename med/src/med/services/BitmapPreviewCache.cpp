/*
 * Keeps decoded pictures in one map behind one mutex. Pictures are deep-copied on the way in and
 * on the way out, so no caller ever shares image data with the map or with another thread.
 */
#include "med/services/BitmapPreviewCache.h"

namespace med {

namespace {

// A copy that shares no data with the original, since wx counts its references without atomics.
CBitmapPreviewCache::SEntry deepCopy(const wxImage& picture, const wxDateTime& date) {
    // wxImage::Copy asserts on an invalid image, so such a picture becomes an empty one.
    return {picture.IsOk() ? picture.Copy() : wxImage(), date};
}

}  // namespace

CBitmapPreviewCache::CBitmapPreviewCache() { vesk::initMutex(m_mutex); }

wxString CBitmapPreviewCache::keyOf(const wxFileName& file, double rotation, double aspectRatio) {
    // Rotation 90 and aspect 1.3333 give "path-9000-133"; ratios that differ only past the second
    // decimal share an entry.
    return wxString::Format("%s-%d-%d", file.GetFullPath(), int(rotation * 100), int(aspectRatio * 100));
}

void CBitmapPreviewCache::storePreview(const wxFileName& file, double rotation, double aspectRatio,
                                       const wxImage& picture, const wxDateTime& date) {
    const wxString key = keyOf(file, rotation, aspectRatio);
    // Copied before the lock is taken, which keeps other threads waiting less.
    SEntry entry = deepCopy(picture, date);
    vesk::CMutexLock lock(m_mutex);
    // A full cache also refuses to replace an entry it already has.
    if (m_entries.size() > kLimit) return;
    m_entries[key] = std::move(entry);
}

std::optional<CBitmapPreviewCache::SEntry> CBitmapPreviewCache::findPreview(const wxFileName& file, double rotation,
                                                                            double aspectRatio) const {
    const wxString key = keyOf(file, rotation, aspectRatio);
    vesk::CMutexLock lock(m_mutex);
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) return std::nullopt;
    return deepCopy(found->second.picture, found->second.date);
}

size_t CBitmapPreviewCache::size() const {
    vesk::CMutexLock lock(m_mutex);
    return m_entries.size();
}

}  // namespace med
