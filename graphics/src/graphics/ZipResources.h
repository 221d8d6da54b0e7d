// Resource stores over zip archives: every resource its own entry, named in the XML by a "name"
// attribute. The clipboard's document archives and packages use them.
#pragma once

#include <wx/zipstrm.h>

#include <map>
#include <memory>

#include "graphics/Resources.h"

namespace graphics {

class CZipResources : public CBase64Resources {
public:
    explicit CZipResources(wxZipOutputStream& zip) : m_zip(zip) {}

    void storeRichText(wxXmlNode* parent, const wxString& name, wxRichTextBuffer& buffer) override;
    void storeBitmap(wxXmlNode* parent, const wxString& name, const wxBitmap& bitmap,
                     const wxFileName& sourceFile) override;
    void storeMemory(wxXmlNode* parent, const wxString& name, const wxMemoryBuffer& block) override;
    void setPngImages(bool on) override { m_png = on; }
    bool getPngImages() override { return m_png; }

private:
    void addEntry(wxXmlNode* child, const wxString& entryName, const void* data, size_t length);

    wxZipOutputStream& m_zip;
    bool m_png = false;
    int m_counter = 0;
};

// Archives may come from any program: an entry is read only up to kMaxEntryBytes, all entries
// together up to kMaxTotalBytes, checked before inflating and while inflating; "name" attributes
// resolve only to entries of the archive.
class CZipCatalogue : public CBase64Resources {
public:
    static constexpr size_t kMaxEntryBytes = size_t(128) << 20;
    static constexpr size_t kMaxTotalBytes = size_t(512) << 20;

    explicit CZipCatalogue(wxZipInputStream& zip) : m_zip(zip) {}
    ~CZipCatalogue() override;

    // Positions the zip stream at the entry; false when there is none.
    bool openEntry(const wxString& name);
    // The entry's bytes within the caps, or null.
    const std::vector<unsigned char>* readEntry(const wxString& name);

    wxBitmap* loadBitmap(wxXmlNode* parent, const wxString& name, wxFileName* fileName) override;

protected:
    const std::vector<unsigned char>* embedded(wxXmlNode* parent, const wxString& name) override;

private:
    void catalogue();

    wxZipInputStream& m_zip;
    bool m_catalogued = false;
    std::map<wxString, std::unique_ptr<wxZipEntry>> m_entries;
    std::map<wxString, const std::vector<unsigned char>*> m_read;
    size_t m_total = 0;
};

}  // namespace graphics
