// Recently made bitmaps (tinted skin images, rendered timeline pictures) under text keys, within a
// byte budget; the oldest go first.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include <wx/bitmap.h>
#include <wx/string.h>

#include "vesk/Mutex.h"
#include "vesk/Object.h"

namespace med {

class CShortTimeImageCache : public vesk::CObject {
public:
    explicit CShortTimeImageCache(int64_t budget);

    // Evicts the oldest entries while the total exceeds the budget, then counts the new image.
    void addImage(const wxString& key, const wxBitmap& image);
    // A copy (wx bitmaps share their data), so a later eviction never frees a picture being drawn.
    std::optional<wxBitmap> findImage(const wxString& key) const;
    int64_t getTotal() const;

private:
    struct SEntry {
        int64_t stored;
        wxBitmap image;
    };
    static int64_t bytesOf(const wxBitmap& image) { return int64_t(image.GetWidth()) * image.GetHeight() * 4; }

    vesk::P<vesk::IMutex> m_mutex;
    int64_t m_budget;
    int64_t m_total = 0;
    int64_t m_sequence = 0;
    std::map<wxString, SEntry> m_entries;
};

vesk::P<CShortTimeImageCache> makeShortTimeImageCache(int64_t budget);

}  // namespace med
