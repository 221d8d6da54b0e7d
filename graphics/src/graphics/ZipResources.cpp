/*
 * Stores embedded resources in a zip and reads them back. The writing side puts each text, picture
 * or memory block into its own entry and records the entry's name on an XML child element; the
 * reading side follows that name to the entry. CZipCatalogue lists the entries once, then works on
 * the one stream: openEntry positions it and readOpenEntry reads from there, so nothing else may
 * open an entry in between. Limits per entry and on the sum in m_total bound what is unpacked, and
 * readEntry remembers its results by name.
 */
#include "graphics/ZipResources.h"

#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cmath>

#include "graphics/Xml.h"
#include "vesk/gui/WxJngHandler.h"

namespace graphics {

namespace {

// Null for a picture that did not decode; otherwise the caller owns the new bitmap.
wxBitmap* bitmapOf(const wxImage& image) { return image.IsOk() ? new wxBitmap(image) : nullptr; }

// Only the picture kinds an archive entry may hold by its extension; ".ico" is read by element name.
int entryImageType(const wxString& name) {
    const int type = bitmapTypeOfExtension(wxFileName(name).GetExt());
    return type == wxBITMAP_TYPE_ICO ? -1 : type;
}

}  // namespace

CZipResources::CZipResources(wxZipOutputStream& zip) : m_zip(zip) { ensureImageHandlers(); }

void CZipResources::addEntry(wxXmlNode* child, const wxString& entryName, const void* data, size_t length) {
    xml::writeString(child, "name", entryName);
    m_zip.PutNextEntry(entryName, wxDateTime::Now());
    if (length) m_zip.Write(data, length);
    m_zip.CloseEntry();
}

void CZipResources::storeRichText(wxXmlNode* parent, const wxString& name, wxRichTextBuffer& buffer) {
    const std::vector<unsigned char> bytes = encodeRichText(buffer);
    // Texts, pictures and memory blocks all take their number from m_ids; the prefix tells the
    // kinds apart.
    addEntry(xml::appendElement(parent, name), wxString::Format("text%d.xml", m_ids.next()), bytes.data(),
             bytes.size());
}

void CZipResources::storeBitmap(wxXmlNode* parent, const wxString& name, const wxBitmap& bitmap,
                                const wxFileName& sourceFile) {
    std::vector<unsigned char> bytes;
    wxString extension;
    // The source file only decides the format; the pixels come from the bitmap.
    if (sourceFile.IsOk() && sourceFile.GetExt().IsSameAs("ico", false)) {
        // Icons stay icons, also in lossless stores.
        if (!bitmap.IsOk()) return;
        wxImage image = bitmap.ConvertToImage();
        wxMemoryOutputStream stream;
        wxLogNull quiet;
        if (!image.IsOk() || !image.SaveFile(stream, wxBITMAP_TYPE_ICO)) return;
        const wxStreamBuffer* buffer = stream.GetOutputStreamBuffer();
        const auto* start = static_cast<const unsigned char*>(buffer->GetBufferStart());
        // Copied out because the buffer belongs to the stream, which ends with this block.
        bytes.assign(start, start + stream.GetLength());
        extension = "ico";
    } else if (!encodeBitmap(bitmap, m_lossless, bytes, extension)) {
        return;
    }
    // The element is added only once the bytes exist, so a picture that cannot be encoded leaves
    // neither element nor entry.
    addEntry(xml::appendElement(parent, name), wxString::Format("image%d.%s", m_ids.next(), extension), bytes.data(),
             bytes.size());
}

void CZipResources::storeMemory(wxXmlNode* parent, const wxString& name, const wxMemoryBuffer& block) {
    wxXmlNode* child = xml::appendElement(parent, name);
    const wxString entry = wxString::Format("memory%d", m_ids.next());
    xml::writeString(child, "name", entry);
    // loadMemory needs this size and answers null when it is 0, so an empty block does not come
    // back as a buffer.
    xml::writeInt(child, "size", int(block.GetDataLen()));
    m_zip.PutNextEntry(entry, wxDateTime::Now());
    if (block.GetDataLen()) m_zip.Write(block.GetData(), block.GetDataLen());
    m_zip.CloseEntry();
}

CZipCatalogue::CZipCatalogue(wxZipInputStream& zip) : m_zip(zip) { ensureImageHandlers(); }

CZipCatalogue::~CZipCatalogue() = default;

void CZipCatalogue::readEntries() {
    if (m_entriesRead) return;
    // Set before reading, so the listing is tried once even if it yields nothing.
    m_entriesRead = true;
    wxLogNull quiet;
    while (m_entries.size() < kMaxEntries) {
        wxZipEntry* entry = m_zip.GetNextEntry();
        if (!entry) break;
        // GetNextEntry hands over ownership; m_entries keeps the object and the name map merely
        // points to it.
        m_entries.emplace_back(entry);
        // A later entry of the same name is the one found by name.
        m_entriesByName[entry->GetInternalName()] = entry;
    }
}

int CZipCatalogue::getEntryCount() {
    readEntries();
    return int(m_entries.size());
}

const wxZipEntry& CZipCatalogue::getEntry(int index) {
    readEntries();
    // at throws for an index outside the list; a negative one becomes a huge size_t and throws
    // too.
    return *m_entries.at(size_t(index));
}

bool CZipCatalogue::openEntry(const wxString& name) {
    readEntries();
    const auto found = m_entriesByName.find(wxZipEntry::GetInternalName(name, wxPATH_NATIVE));
    if (found == m_entriesByName.end()) {
        // Names written with backslashes find the entries stored with forward slashes.
        wxString slashed = name;
        slashed.Replace("\\", "/");
        const auto again = m_entriesByName.find(wxZipEntry::GetInternalName(slashed, wxPATH_UNIX));
        if (again == m_entriesByName.end()) return false;
        return openEntry(*again->second);
    }
    return openEntry(*found->second);
}

bool CZipCatalogue::openEntry(const wxZipEntry& entry) {
    wxLogNull quiet;
    // OpenEntry wants a non-const entry; after it succeeds, m_zip reads this entry's data from the
    // start.
    return m_zip.OpenEntry(const_cast<wxZipEntry&>(entry));
}

// Reads at most limit bytes of the open entry, in chunks of up to 64 KiB. Adding to m_total is
// left to the caller after success; on failure the output may hold a part of the data.
bool CZipCatalogue::readOpenEntry(size_t limit, std::vector<unsigned char>& out) {
    out.clear();
    unsigned char chunk[65536];
    wxLogNull quiet;
    while (out.size() < limit) {
        const size_t want = std::min(sizeof chunk, limit - out.size());
        m_zip.Read(chunk, want);
        const size_t got = m_zip.LastRead();
        if (got == 0) break;
        // Checked before the chunk is stored, so the output never grows past either limit.
        if (out.size() + got > kMaxEntryBytes || m_total + out.size() + got > kMaxTotalBytes) return false;
        out.insert(out.end(), chunk, chunk + got);
        if (m_zip.Eof()) break;
    }
    // Reaching the end of the entry is the normal way to stop; other stream errors fail the read.
    return m_zip.GetLastError() == wxSTREAM_NO_ERROR || m_zip.GetLastError() == wxSTREAM_EOF;
}

const std::vector<unsigned char>* CZipCatalogue::readEntry(const wxString& name) {
    const auto done = m_read.find(name);
    if (done != m_read.end()) return done->second;
    // Null is noted first, so each early return below leaves a remembered failure and the next
    // request for the name ends at once.
    m_read[name] = nullptr;
    if (!openEntry(name)) return nullptr;
    // The declared size first; the data may still lie, so the reading is bounded too.
    const wxZipEntry* entry = m_entriesByName[wxZipEntry::GetInternalName(name, wxPATH_NATIVE)];
    const wxFileOffset declared = entry ? entry->GetSize() : 0;
    // A declared size of -1 counts as 0 in the sum; cast directly to size_t it would be enormous.
    if (declared > wxFileOffset(kMaxEntryBytes) || m_total + size_t(std::max<wxFileOffset>(declared, 0)) > kMaxTotalBytes)
        return nullptr;
    auto bytes = std::make_unique<std::vector<unsigned char>>();
    // The extra byte lets an oversized entry show itself; with kMaxEntryBytes as the limit it
    // would come back cut but seemingly complete.
    if (!readOpenEntry(kMaxEntryBytes + 1, *bytes) || bytes->size() > kMaxEntryBytes) return nullptr;
    m_total += bytes->size();
    const std::vector<unsigned char>* kept = keep(std::move(bytes));
    // A repeated request gets the same bytes and adds nothing more to m_total.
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
    if (!child) return nullptr;
    // A picture from a zip has no file of its own.
    if (fileName) fileName->Clear();
    wxString entry;
    xml::readString(child, "name", &entry);
    const int type = bitmapTypeOfExtension(wxFileName(entry).GetExt());
    if (type < 0) return nullptr;
    // The JNG number is exchanged for its wxBitmapType here, and loadBitmapByName turns it back
    // for decodeImage.
    const wxBitmapType wxType = type == wxjng::kJngBitmapType ? wxjng::getJngBitmapType() : wxBitmapType(type);
    return loadBitmapByName(parent, entry, wxType, fileName);
}

wxBitmap* CZipCatalogue::loadBitmapByName(wxXmlNode*, const wxString& name, wxBitmapType type, wxFileName* fileName) {
    const std::vector<unsigned char>* bytes = readEntry(name);
    if (!bytes) return nullptr;
    if (fileName) fileName->Clear();
    const int kind = type == wxjng::getJngBitmapType() ? wxjng::kJngBitmapType : int(type);
    return bitmapOf(decodeImage(bytes->data(), bytes->size(), kind));
}

wxMemoryBuffer* CZipCatalogue::loadMemory(wxXmlNode* parent, const wxString& name) {
    const wxXmlNode* child = xml::findChild(parent, name);
    if (!child) return nullptr;
    wxString entry;
    int size = 0;
    xml::readString(child, "name", &entry);
    xml::readInt(child, "size", &size);
    if (!openEntry(entry) || size <= 0 || size_t(size) > kMaxEntryBytes) return nullptr;
    // "size" is only what the XML claims: the entry must hold as much, and no more is taken.
    std::vector<unsigned char> bytes;
    // With a size of 100, an entry of 80 bytes gives null and one of 120 gives its first 100.
    if (!readOpenEntry(size_t(size), bytes) || bytes.size() < size_t(size)) return nullptr;
    m_total += bytes.size();
    auto* block = new wxMemoryBuffer(bytes.size());
    block->AppendData(bytes.data(), bytes.size());
    return block;
}

// Decodes the entry that is open now: the name only gives the type, so openEntry must have
// succeeded for it just before. The caller owns the bitmap.
wxBitmap* CZipCatalogue::loadImage(const wxString& name, const wxSize& maxSize) {
    const int type = entryImageType(name);
    if (type < 0) return nullptr;
    std::vector<unsigned char> bytes;
    if (!readOpenEntry(kMaxEntryBytes + 1, bytes) || bytes.size() > kMaxEntryBytes ||
        m_total + bytes.size() > kMaxTotalBytes)
        return nullptr;
    m_total += bytes.size();
    wxImage image = decodeImage(bytes.data(), bytes.size(), type);
    if (!image.IsOk()) return nullptr;
    // Two negative limits mean no scaling; the height test guards the division.
    if ((maxSize.x >= 0 || maxSize.y >= 0) && image.GetHeight() > 0) {
        const double aspect = double(image.GetWidth()) / image.GetHeight();
        int w, h;
        // Finds the side that binds. 400 by 200 into 100 by 100 has aspect 2, and 100 / 2 = 50 is
        // not above 100, so w = 100 and h = 50; 200 by 400 gives 200 > 100, so h = 100 and w = 50.
        // Smaller pictures are enlarged the same way.
        if (maxSize.x / aspect > maxSize.y) {
            h = maxSize.y;
            w = int(aspect * maxSize.y + 0.5);
        } else {
            w = maxSize.x;
            h = int(maxSize.x / aspect + 0.5);
        }
        // A very long picture can round to nothing: 1000 by 1 into 100 by 100 gives h = int(0.6) =
        // 0.
        if (w <= 0 || h <= 0) return nullptr;
        image.Rescale(w, h, wxIMAGE_QUALITY_HIGH);
    }
    return bitmapOf(image);
}

}  // namespace graphics
