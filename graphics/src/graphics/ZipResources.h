// Resource stores over zip archives: every resource its own entry, named in the XML by a "name"
// attribute. Clipboard archives, skin packages, animation packages and menu themes use them.
#pragma once

#include <wx/zipstrm.h>

#include <map>
#include <memory>
#include <vector>

#include "graphics/Resources.h"

namespace graphics {

// Numbers the entries of one store; never reuses a number.
class CIdGenerator : public vesk::CObject {
public:
    int next() { return m_counter++; }

private:
    int m_counter = 0;
};

class CZipResources : public CBase64Resources {
public:
    // The caller makes the stream before the store and closes it after the store is done.
    explicit CZipResources(wxZipOutputStream& zip);

    void storeRichText(wxXmlNode* parent, const wxString& name, wxRichTextBuffer& buffer) override;
    void storeBitmap(wxXmlNode* parent, const wxString& name, const wxBitmap& bitmap,
                     const wxFileName& sourceFile) override;
    void storeMemory(wxXmlNode* parent, const wxString& name, const wxMemoryBuffer& block) override;
    void setLossless(bool on) override { m_lossless = on; }
    bool isLossless() override { return m_lossless; }

    // Shared objects stored afterwards are written in full again (each menu page complete by itself).
    void clearReusables() { clearWrittenReusables(); }

private:
    void addEntry(wxXmlNode* child, const wxString& entryName, const void* data, size_t length);

    wxZipOutputStream& m_zip;
    CIdGenerator m_ids;
    bool m_lossless = false;
};

// Archives may come from any program: an entry is read only up to kMaxEntryBytes, all entries
// together up to kMaxTotalBytes, checked before inflating and while inflating; "name" attributes
// resolve only to entries of the archive.
class CZipCatalogue : public CBase64Resources {
public:
    static constexpr size_t kMaxEntryBytes = size_t(128) << 20;
    static constexpr size_t kMaxTotalBytes = size_t(512) << 20;
    // Entries listed at most; a catalogue of more is cut there.
    static constexpr size_t kMaxEntries = 65536;

    explicit CZipCatalogue(wxZipInputStream& zip);
    ~CZipCatalogue() override;

    int getEntryCount();
    // index below getEntryCount.
    const wxZipEntry& getEntry(int index);
    // Positions the zip stream at the entry; false when there is none or it does not open.
    bool openEntry(const wxString& name);
    bool openEntry(const wxZipEntry& entry);
    // The entry's bytes within the caps, or null.
    const std::vector<unsigned char>* readEntry(const wxString& name);
    // Decodes the entry open on the stream, typed by name's extension; fitted into maxSize when one of
    // its sides is 0 or more. Null when it does not decode.
    wxBitmap* loadImage(const wxString& name, const wxSize& maxSize);

    wxBitmap* loadBitmap(wxXmlNode* parent, const wxString& name, wxFileName* fileName) override;
    wxBitmap* loadBitmapByName(wxXmlNode* parent, const wxString& name, wxBitmapType type,
                               wxFileName* fileName) override;
    // Null unless the entry holds at least "size" bytes; never more than "size" are taken.
    wxMemoryBuffer* loadMemory(wxXmlNode* parent, const wxString& name) override;

protected:
    const std::vector<unsigned char>* embedded(wxXmlNode* parent, const wxString& name) override;

private:
    void readEntries();
    // Reads the open entry within the caps, at most limit bytes; false past a cap or on a stream error.
    bool readOpenEntry(size_t limit, std::vector<unsigned char>& out);

    wxZipInputStream& m_zip;
    bool m_entriesRead = false;
    std::vector<std::unique_ptr<wxZipEntry>> m_entries;
    std::map<wxString, wxZipEntry*> m_entriesByName;
    std::map<wxString, const std::vector<unsigned char>*> m_read;
    size_t m_total = 0;
};

}  // namespace graphics
