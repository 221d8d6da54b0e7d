/*
 * Reads and writes theme packages: zip files whose theme.xml holds the settings and, for each
 * picture format, a graphic document, its tags and its thumbnails. open() reads just settings,
 * tags and thumbnails for browsing, while the documents are loaded by the first acquireDocuments()
 * and replaced with empty ones by the last releaseDocuments(). write() stores what the formats
 * hold in memory, so it belongs between those two calls. The new package is built in a temporary
 * file beside the target and then renamed over it.
 */
#include "med/effects/Theme.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <set>

#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "graphics/Xml.h"
#include "graphics/ZipResources.h"
#include "med/services/Helpers.h"

namespace med::theme {

namespace xml = graphics::xml;

int getCategoryCount() { return 3; }

wxString getCategoryDisplayName(int category) {
    switch (category) {
        case 0: return localizeWx(vesk::String("med.theme.CTHemeCategories.theme"), vesk::String("Theme"));
        case 1: return localizeWx(vesk::String("med.theme.CThemeCategories.logo"), vesk::String("Logos"));
        case 2: return localizeWx(vesk::String("med.theme.CThemeCategories.subtitle"), vesk::String("Subtitle"));
        default: return localizeWx(vesk::String("med.theme.CThemeCategories.unknown"), vesk::String("Unknown"));
    }
}

// Category 0 has no tag; it gets the same empty string as an unknown number.
wxString getCategoryTag(int category) {
    switch (category) {
        case 1: return "med.CThemeCategory.logo";
        case 2: return "med.CThemeCategory.tc_subtitle";
        default: return wxString();
    }
}

namespace {

std::vector<wxString> sortedTags(graphics::CGraphicDocument& document) {
    // getAllTags already collects into a sorted set.
    return document.getAllTags();
}

// Slot numbers also come from package files, so they are checked before they index the arrays.
bool validSlot(int index) { return index >= 0 && index < CThemeFormat::kSlots; }

}  // namespace

CThemeFormat::CThemeFormat() = default;
CThemeFormat::~CThemeFormat() = default;

// Makes a new document rather than emptying the old one, so a pointer taken from getDocument()
// earlier no longer leads to what write() stores.
void CThemeFormat::resetDocument() {
    m_document = vesk::adopt(new graphics::CGraphicDocument());
    m_document->setContentBox(getDocumentRect());
}

// Never null: the document is made on first use. That also means write() will from then on put out
// this format, even if nothing was drawn.
vesk::P<graphics::CGraphicDocument> CThemeFormat::getDocument() {
    if (!m_document) resetDocument();
    return m_document;
}

// Null for a slot that is empty or out of range. The bitmap belongs to the slot, so the pointer
// ends with the next setThumbnail() for that index.
const wxBitmap* CThemeFormat::getThumbnail(int index) const {
    return validSlot(index) ? m_thumbnails[size_t(index)].get() : nullptr;
}

const wxBitmap* CThemeFormat::getTransparentThumbnail(int index) const {
    return validSlot(index) ? m_transparentThumbnails[size_t(index)].get() : nullptr;
}

void CThemeFormat::setThumbnail(int index, const wxBitmap& bitmap) {
    if (validSlot(index)) m_thumbnails[size_t(index)] = std::make_unique<wxBitmap>(bitmap);
}

void CThemeFormat::setTransparentThumbnail(int index, const wxBitmap& bitmap) {
    if (validSlot(index)) m_transparentThumbnails[size_t(index)] = std::make_unique<wxBitmap>(bitmap);
}

// Compares without regard to letter case, against the tags found at the last read; a later change
// to the document does not show here.
bool CThemeFormat::hasTag(const wxString& name) const {
    for (const wxString& tag : m_tags)
        if (tag.IsSameAs(name, false)) return true;
    return false;
}

// Fills the slots that the element names and leaves the others as they were. A missing or
// out-of-range index skips the entry, while a named slot without a store is emptied.
void CThemeFormat::readSlots(wxXmlNode* parent, graphics::IResourceInputStore* store, Slots& slots) {
    if (!parent) return;
    for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "thumbnail") continue;
        int index = -1;
        if (!xml::readInt(child, "index", &index) || !validSlot(index)) continue;
        wxFileName none;
        slots[size_t(index)].reset(store ? store->loadBitmap(child, "imagedata", &none) : nullptr);
    }
}

// Takes the tags from the stored list, so browsing need not build the document. If the package
// lacks this format, nothing changes, not even m_loaded.
void CThemeFormat::readThumbnails(wxXmlNode* formats, graphics::IResourceInputStore* store) {
    wxXmlNode* element = xml::findChild(formats, getElementName());
    if (!element) return;
    m_tags.clear();
    if (wxXmlNode* tags = xml::findChild(element, "tags")) {
        for (wxXmlNode* child = tags->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "tag") continue;
            wxString name;
            xml::readString(child, "name", &name);
            m_tags.push_back(name);
        }
    }
    readSlots(xml::findChild(element, "thumbnails"), store, m_thumbnails);
    readSlots(xml::findChild(element, "transparent-thumbnails"), store, m_transparentThumbnails);
    m_loaded = true;
}

void CThemeFormat::readDocument(wxXmlNode* formats, graphics::IResourceInputStore* store) {
    // Stays null if the package lacks this format, and write() then leaves the format out.
    m_document = nullptr;
    wxXmlNode* element = xml::findChild(formats, getElementName());
    wxXmlNode* source = element ? xml::findChild(element, "graphicdocument") : nullptr;
    if (source) {
        resetDocument();
        m_document->readXml(source, store);
        // With the document at hand its own tags are used, not the list stored beside it.
        m_tags = sortedTags(*m_document);
    } else {
        m_tags.clear();
    }
    m_loaded = true;
}

void CThemeFormat::write(wxXmlNode* formats, graphics::IResourceOutputStore* store) {
    // Without a document nothing is written, thumbnails and tags included. A theme that was merely
    // opened for browsing is in this state.
    if (!m_document) return;
    wxXmlNode* element = xml::appendElement(formats, getElementName());
    m_document->writeXml(xml::appendElement(element, "graphicdocument"), store);
    wxXmlNode* tags = xml::appendElement(element, "tags");
    for (const wxString& tag : sortedTags(*m_document)) xml::writeString(xml::appendElement(tags, "tag"), "name", tag);
    wxXmlNode* thumbnails = xml::appendElement(element, "thumbnails");
    for (int i = 0; i < kSlots; ++i) {
        if (!m_thumbnails[size_t(i)]) continue;
        wxXmlNode* child = xml::appendElement(thumbnails, "thumbnail");
        xml::writeInt(child, "index", i);
        store->storeBitmap(child, "imagedata", *m_thumbnails[size_t(i)], wxFileName());
    }
    wxXmlNode* transparent = xml::appendElement(element, "transparent-thumbnails");
    for (int i = 0; i < kSlots; ++i) {
        if (!m_transparentThumbnails[size_t(i)]) continue;
        wxXmlNode* child = xml::appendElement(transparent, "thumbnail");
        xml::writeInt(child, "index", i);
        const wxBitmap& bitmap = *m_transparentThumbnails[size_t(i)];
        store->storeBitmap(child, "imagedata", bitmap, wxFileName());
        // Slot 0 is stored a second time without loss under its own name. The store's former
        // setting is put back afterwards, so later bitmaps are stored as before.
        if (i == 0) {
            const bool lossless = store->isLossless();
            store->setLossless(true);
            store->storeBitmap(child, "imagedata-uncompressed", bitmap, wxFileName());
            store->setLossless(lossless);
        }
    }
}

// The order fixes the meaning of getFormat(): 0 is the 4:3 format, 1 the 16:9 one. The number of
// entries has to agree with kFormats, which is the bound checked there.
CTheme::CTheme() {
    m_formats.push_back(vesk::adopt<CThemeFormat>(new CThemeFormat_43()));
    m_formats.push_back(vesk::adopt<CThemeFormat>(new CThemeFormat_169()));
}

CTheme::~CTheme() = default;

vesk::P<CThemeFormat> CTheme::getFormat(int index) const {
    return index >= 0 && index < kFormats ? m_formats[size_t(index)] : nullptr;
}

// The answer is true whatever the file holds; after a missing or unreadable package the theme
// simply keeps the values it had.
bool CTheme::open(const wxFileName& file) {
    m_file = file;
    readPackage(true);
    return true;
}

// With browse it reads tags and thumbnails, without it the documents. Settings are read both ways.
// Each failure on the way returns quietly and keeps what was set so far.
void CTheme::readPackage(bool browse) {
    wxLogNull quiet;
    if (!m_file.IsOk() || !wxFileName::FileExists(m_file.GetFullPath())) return;
    wxFileInputStream input(m_file.GetFullPath());
    if (!input.IsOk()) return;
    wxZipInputStream zip(input, wxConvUTF8);
    auto catalogue = vesk::create<graphics::CZipCatalogue>(zip);
    // The catalogue caps every entry before inflating it.
    const std::vector<unsigned char>* bytes = catalogue->readEntry("theme.xml");
    if (!bytes) return;
    wxMemoryInputStream in(bytes->data(), bytes->size());
    wxXmlDocument document;
    if (!document.Load(in, "UTF-8") || !document.GetRoot()) return;
    wxXmlNode* root = document.GetRoot();
    // Happens after theme.xml has been parsed, so an unreadable package does not discard the
    // documents in memory. If the package has no formats element, these empty documents remain.
    if (!browse)
        for (auto& format : m_formats) format->resetDocument();
    if (wxXmlNode* settings = xml::findChild(root, "settings")) {
        double fade = 1;
        if (!xml::readDouble(settings, "fadeduration", &fade)) fade = 1;
        m_fadeDuration = fade;
        int category = 0;
        // Numbers up to 10 are kept although just 0 to 2 have names: 5 stays 5 and is displayed as
        // "Unknown", while 11 or -1 becomes 0.
        if (!xml::readInt(settings, "category", &category) || category < 0 || category > 10) category = 0;
        m_category = category;
    }
    wxXmlNode* formats = xml::findChild(root, "formats");
    if (!formats) return;
    for (auto& format : m_formats) {
        if (browse) format->readThumbnails(formats, catalogue.get());
        else format->readDocument(formats, catalogue.get());
    }
}

// Writes six decimals with a point whatever the locale: 1.5 printed as "1,500000" becomes
// "1.500000".
wxString CTheme::formatDouble(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    wxString result = wxString::FromAscii(text);
    const lconv* conv = std::localeconv();
    const char* point = conv && conv->decimal_point && *conv->decimal_point ? conv->decimal_point : ".";
    result.Replace(wxString::FromUTF8(point), ".");
    result.Replace(",", ".");
    return result;
}

// Writes the whole package to the descriptor and reports whether every step worked. In the "&& ok"
// lines the step stands first, so it runs even after an earlier failure.
bool CTheme::writeTo(int fd) {
    // The stream owns the descriptor and closes it.
    wxFileOutputStream file(fd);
    bool ok = true;
    {
        wxZipOutputStream zip(file, -1, wxConvUTF8);
        auto resources = vesk::create<graphics::CZipResources>(zip);
        wxXmlDocument document;
        auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "theme");
        document.SetRoot(root);
        xml::writeString(root, "version", "1");
        wxXmlNode* settings = xml::appendElement(root, "settings");
        xml::writeString(settings, "duration", formatDouble(m_duration));
        xml::writeString(settings, "fadeduration", formatDouble(m_fadeDuration));
        xml::writeString(settings, "category", wxString::Format("%d", m_category));
        wxXmlNode* formats = xml::appendElement(root, "formats");
        // The formats hand their bitmaps to the store, which works on the same zip, so this must
        // be finished before the entry for theme.xml is opened.
        for (auto& format : m_formats) format->write(formats, resources.get());
        zip.PutNextEntry("theme.xml", wxDateTime::Now());
        ok = document.Save(zip, 1) && ok;
        ok = zip.CloseEntry() && ok;
        // Closing writes the zip's central directory, without which the package cannot be read; it
        // has to precede the sync below.
        ok = zip.Close() && ok;
    }
    ok = file.IsOk() && ok;
    file.Sync();
    // Must come before Close(), after which the descriptor is no longer valid.
    ok = ::fsync(fd) == 0 && ok;
    ok = file.Close() && ok;
    return ok;
}

bool CTheme::write(const wxFileName& target) {
    wxLogNull quiet;
    const wxString path = target.GetFullPath();
    // A hidden sibling whose name does not end in ".medtheme", so that no manager lists a leftover.
    std::string temporary = fileNameBytes(target.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + "." +
                                          target.GetFullName() + ".writing-XXXXXX");
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    // umask() can be read only by setting it, so it is set and put back at once. mkstemp() creates
    // the file for its owner alone; with a mask of 022 the mode becomes 0666 & ~022 = 0644, as for
    // an ordinary new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    bool ok = writeTo(fd);
    // Both names lie in the same folder, so the rename replaces the target in one step: a reader
    // finds the old package or the new one, never a part.
    if (ok) ok = ::rename(temporary.c_str(), fileNameBytes(path).c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself survives a crash only once the folder is synced.
    const int folder = ::open(fileNameBytes(target.GetPath()).c_str(), O_RDONLY | O_DIRECTORY);
    // The package is already in place, so a folder that cannot be opened does not turn the result
    // into a failure.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    // Later loads and clones read from the new place.
    m_file = target;
    return true;
}

// Calls nest, and only the first one reads the file. Since it reads again after a full release,
// changes that were not written are gone by then.
void CTheme::acquireDocuments() {
    if (m_loadCount == 0) readPackage(false);
    ++m_loadCount;
}

void CTheme::releaseDocuments() {
    if (m_loadCount <= 0) return;
    // The old count is compared: going from 2 to 1 keeps the documents, from 1 to 0 replaces them
    // with empty ones.
    if (m_loadCount-- == 1)
        for (auto& format : m_formats) format->resetDocument();
}

// The copy is read from the file, so unsaved changes are not in it, and its documents are not
// loaded until it acquires them itself.
vesk::P<CTheme> CTheme::clone() const {
    auto copy = vesk::create<CTheme>();
    copy->open(m_file);
    return copy;
}

// Prefers the text of a file beside the package: for "Sea.medtheme" that is "Sea.displayname".
wxString CTheme::getDisplayName() const {
    wxString path = m_file.GetFullPath();
    const int dot = path.Find('.', true);
    if (dot != wxNOT_FOUND) path = path.Left(size_t(dot) + 1);
    path += "displayname";
    if (wxFileName::FileExists(path)) {
        if (FILE* in = std::fopen(path.utf8_string().c_str(), "rb")) {
            unsigned char bytes[kMaxDisplayNameBytes];
            size_t length = std::fread(bytes, 1, sizeof bytes, in);
            std::fclose(in);
            // A cut inside a character goes back to the character's start.
            size_t start = length;
            while (start > 0 && (bytes[start - 1] & 0xC0) == 0x80 && length - start < 3) --start;
            // The read stops at kMaxDisplayNameBytes, which may split a UTF-8 character. If the
            // bytes end in E2 82, the lead byte E2 needs 3 and has 2, so both are dropped; a
            // complete C3 A9 needs 2, has 2 and stays.
            if (start > 0 && bytes[start - 1] >= 0xC0) {
                const unsigned char lead = bytes[start - 1];
                const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
                if (length - (start - 1) < need) length = start - 1;
            }
            return toWx(vesk::String::fromUTF8(bytes, int(length)));
        }
    }
    // Without such a file the translation for the full file name is used, and failing that the
    // name without its extension.
    return localizeWx(vesk::String("med.file.") + fromWx(m_file.GetFullName()), fromWx(m_file.GetName()));
}

}  // namespace med::theme
