#include "graphics/ZipResources.h"

#include <wx/datetime.h>
#include <wx/log.h>

#include "graphics/Xml.h"

namespace graphics {

void CZipResources::addEntry(wxXmlNode* child, const wxString& entryName, const void* data, size_t length) {
    xml::writeString(child, "name", entryName);
    m_zip.PutNextEntry(entryName, wxDateTime::Now());
    if (length) m_zip.Write(data, length);
    m_zip.CloseEntry();
}

void CZipResources::storeRichText(wxXmlNode* parent, const wxString& name, wxRichTextBuffer& buffer) {
    const std::vector<unsigned char> bytes = encodeRichText(buffer);
    addEntry(xml::appendElement(parent, name), wxString::Format("text%d.xml", m_counter++), bytes.data(),
             bytes.size());
}

void CZipResources::storeBitmap(wxXmlNode* parent, const wxString& name, const wxBitmap& bitmap,
                                const wxFileName& sourceFile) {
    std::vector<unsigned char> bytes;
    wxString extension;
    if (!encodeBitmap(bitmap, m_png, bytes, extension)) return;
    // Icons keep their extension, as their source named them.
    if (sourceFile.IsOk() && sourceFile.GetExt().IsSameAs("ico", false)) extension = "ico";
    addEntry(xml::appendElement(parent, name), wxString::Format("image%d.%s", m_counter++, extension), bytes.data(),
             bytes.size());
}

void CZipResources::storeMemory(wxXmlNode* parent, const wxString& name, const wxMemoryBuffer& block) {
    wxXmlNode* child = xml::appendElement(parent, name);
    xml::writeInt(child, "size", int(block.GetDataLen()));
    addEntry(child, wxString::Format("memory%d", m_counter++), block.GetData(), block.GetDataLen());
}

CZipCatalogue::~CZipCatalogue() = default;

void CZipCatalogue::catalogue() {
    if (m_catalogued) return;
    m_catalogued = true;
    wxLogNull quiet;
    while (wxZipEntry* entry = m_zip.GetNextEntry()) {
        const wxString name = entry->GetInternalName();
        if (m_entries.count(name)) delete entry;
        else m_entries[name].reset(entry);
    }
}

bool CZipCatalogue::openEntry(const wxString& name) {
    catalogue();
    const auto found = m_entries.find(wxZipEntry::GetInternalName(name));
    if (found == m_entries.end()) return false;
    wxLogNull quiet;
    return m_zip.OpenEntry(*found->second);
}

const std::vector<unsigned char>* CZipCatalogue::readEntry(const wxString& name) {
    const auto done = m_read.find(name);
    if (done != m_read.end()) return done->second;
    m_read[name] = nullptr;
    if (!openEntry(name)) return nullptr;
    const wxZipEntry& entry = *m_entries[wxZipEntry::GetInternalName(name)];
    // The declared size first; the data may still lie, so the reading is bounded too.
    const wxFileOffset declared = entry.GetSize();
    if (declared > wxFileOffset(kMaxEntryBytes) || m_total + size_t(std::max<wxFileOffset>(declared, 0)) > kMaxTotalBytes)
        return nullptr;
    auto bytes = std::make_unique<std::vector<unsigned char>>();
    unsigned char chunk[65536];
    wxLogNull quiet;
    for (;;) {
        m_zip.Read(chunk, sizeof chunk);
        const size_t got = m_zip.LastRead();
        if (got == 0) break;
        if (bytes->size() + got > kMaxEntryBytes || m_total + bytes->size() + got > kMaxTotalBytes) return nullptr;
        bytes->insert(bytes->end(), chunk, chunk + got);
        if (m_zip.Eof()) break;
    }
    if (m_zip.GetLastError() != wxSTREAM_NO_ERROR && m_zip.GetLastError() != wxSTREAM_EOF) return nullptr;
    m_total += bytes->size();
    const std::vector<unsigned char>* kept = keep(std::move(bytes));
    m_read[name] = kept;
    return kept;
}

const std::vector<unsigned char>* CZipCatalogue::embedded(wxXmlNode* parent, const wxString& name) {
    const wxXmlNode* child = xml::findChild(parent, name);
    wxString entry;
    if (!child || !xml::readString(child, "name", &entry) || entry.empty()) return nullptr;
    return readEntry(entry);
}

wxBitmap* CZipCatalogue::loadBitmap(wxXmlNode* parent, const wxString& name, wxFileName* fileName) {
    const wxXmlNode* child = xml::findChild(parent, name);
    wxString entry;
    if (!child || !xml::readString(child, "name", &entry)) return nullptr;
    const int type = bitmapTypeOfExtension(wxFileName(entry).GetExt());
    if (type < 0) return nullptr;
    return loadEmbeddedBitmap(parent, name, type, fileName);
}

}  // namespace graphics
