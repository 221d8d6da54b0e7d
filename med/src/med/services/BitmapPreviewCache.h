// Decoded thumbnails of photos by file, rotation and aspect ratio, kept for the life of the program
// and shared by the threads that make thumbnails.
#pragma once

#include <map>
#include <optional>

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/string.h>

#include "vesk/Mutex.h"
#include "vesk/Object.h"

namespace med {

// Workers store and find pictures as images; only the GUI thread turns them into bitmaps.
class CBitmapPreviewCache : public vesk::CObject {
public:
    struct SEntry {
        wxImage picture;
        wxDateTime date;
    };
    static constexpr size_t kLimit = 10000;

    CBitmapPreviewCache();

    // Ignored once the cache holds more than kLimit entries; an entry under the same key is replaced.
    void storePreview(const wxFileName& file, double rotation, double aspectRatio, const wxImage& picture,
                      const wxDateTime& date);
    // A private copy of the entry, made under the lock, so that a concurrent store cannot free it.
    std::optional<SEntry> findPreview(const wxFileName& file, double rotation, double aspectRatio) const;
    size_t size() const;

    // "path-rotation×100-aspect×100", both truncated towards zero.
    static wxString keyOf(const wxFileName& file, double rotation, double aspectRatio);

private:
    vesk::P<vesk::IMutex> m_mutex;
    std::map<wxString, SEntry> m_entries;
};

}  // namespace med
