/*
 * Loads a menu theme from its zip: first the skin packages, then "theme.xml", whose skins are
 * looked up in those packages by id. That order matters, because reading the XML asks the
 * catalogue for skins as it goes. Packages come from a shared registry, from ".grskn" entries in
 * the zip, or from a file beside the theme. A header-only load looks for no packages and stops
 * after thumbnail, category and display name.
 */
#include "authed/data/Theme.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <unistd.h>

#include <cstdio>

#include "graphics/Skin.h"
#include "graphics/Xml.h"
#include "vesk/Exception.h"
#include "vesk/System.h"
#include "wxutil/EditorTexts.h"

namespace authed::data {

namespace xml = graphics::xml;

namespace {

// wx logging off for a scope, whichever way it ends.
class CLoggingOff {
public:
    // EnableLogging returns the former setting, so nested scopes each put back what they found.
    CLoggingOff() : m_was(wxLog::EnableLogging(false)) {}
    ~CLoggingOff() { wxLog::EnableLogging(m_was); }

private:
    bool m_was;
};

// A temporary file that is gone when the scope ends.
class CTemporaryFile {
public:
    // Takes over a file that already exists; the destructor removes it on a raise as well.
    explicit CTemporaryFile(const wxString& path) : m_path(path) {}
    ~CTemporaryFile() {
        if (!m_path.empty()) ::unlink(m_path.utf8_string().c_str());
    }
    const wxString& path() const { return m_path; }

private:
    wxString m_path;
};

wxString newTemporaryPackagePath() {
    vesk::P<vesk::IURI> uri = vesk::getGlobal<vesk::ISystem>()->createTempFile(vesk::String(), vesk::String(".grskn"));
    if (!uri) throw vesk::CError(vesk::String("could not create a temporary skin package file"));
    return med::toWx(vesk::pathFromURI(uri.get(), true));
}

}  // namespace

CTheme::CMyZipCatalogue::CMyZipCatalogue(wxZipInputStream& zip, const vesk::P<graphics::skin::CPackages>& packages)
    : graphics::CZipCatalogue(zip), m_packages(packages) {}

vesk::P<graphics::IReusableResource> CTheme::CMyZipCatalogue::getReusable(
    wxXmlNode* node, const wxString& type, const vesk::P<graphics::IReusableResource>& candidate) {
    // For a skin the candidate only tells the kind: the result comes from the theme's packages.
    // Other resources, and skins when there is no registry, take the base class's way.
    if (dynamic_cast<graphics::skin::CSkin*>(candidate.get()) && m_packages) {
        wxString id;
        xml::readString(node, "skin-id", &id);
        return m_packages->findSkin(id);
    }
    return graphics::CZipCatalogue::getReusable(node, type, candidate);
}

// Makes a slot for each pair of aspect ratio 0 or 1 and use 0 to 2. readXml only swaps the
// contents of these slots, so getFormat finds a format for these pairs even when the theme lacks
// one.
CTheme::CTheme() : m_document(vesk::create<graphics::CGraphicDocument>()) {
    const int order[][2] = {{1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 1}, {0, 2}};
    for (const auto& format : order) m_formats.push_back(vesk::create<CThemeFormat>(format[0], format[1]));
}

vesk::P<CThemeFormat> CTheme::getFormat(int aspectRatio, int usage) const {
    // Chapter pages have no slot of their own. Aspect 0 with use 3 gives the format for aspect 0,
    // use 2; a pair without a slot gives null.
    if (usage == 3) usage = 2;
    for (const vesk::P<CThemeFormat>& format : m_formats)
        if (format->getAspectRatio() == aspectRatio && format->getUsage() == usage) return format;
    return nullptr;
}

// Walks the zip forward to its end, so the caller has to open it anew before reading anything else
// from it.
bool CTheme::loadEmbeddedPackages(wxZipInputStream& zip, graphics::skin::CPackages& packages) {
    bool found = false;
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        if (!entry->GetName().Lower().EndsWith(".grskn")) continue;
        found = true;
        // The entry's size in its header is not trusted: real bytes are counted while inflating.
        std::vector<unsigned char> bytes;
        unsigned char chunk[65536];
        while (true) {
            zip.Read(chunk, sizeof chunk);
            const size_t got = zip.LastRead();
            if (got == 0) break;
            // Checked before the chunk is added, so the buffer never grows past the limit: exactly
            // 67108864 bytes pass, one more raises.
            if (bytes.size() + got > kMaxPackageBytes)
                throw vesk::CError(med::fromWx("skin package " + entry->GetName() + " is larger than 64 MiB"));
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        // The package is loaded by file name, so the bytes pass through a temporary file. The
        // object lives to the end of this round, which keeps the file in place until the load is
        // done.
        CTemporaryFile temporary(newTemporaryPackagePath());
        FILE* out = std::fopen(temporary.path().utf8_string().c_str(), "wb");
        if (!out) throw vesk::CError(med::fromWx("could not write " + temporary.path()));
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        // fclose comes first in the test so that the file is closed even after a short write. It
        // also reports errors that only show when buffered data is flushed.
        if (std::fclose(out) != 0 || !written) throw vesk::CError(med::fromWx("could not write " + temporary.path()));
        auto package = vesk::create<graphics::skin::CPackage>();
        package->load(wxFileName(temporary.path()));
        packages.addPackage(package);
    }
    return found;
}

void CTheme::loadSiblingSkinPackage(const wxFileName& file, graphics::skin::CPackages& packages) {
    wxString path = file.GetFullPath();
    // Searches from the end, so only the last extension is replaced: "Blue.v2.zip" becomes
    // "Blue.v2.grskn".
    const int dot = path.Find('.', true);
    if (dot != wxNOT_FOUND) path = path.Left(size_t(dot) + 1);
    path += "grskn";
    if (!wxFileName::FileExists(path))
        throw vesk::CError(med::fromWx("could not find skin file associated with theme " + file.GetName()));
    auto package = vesk::create<graphics::skin::CPackage>();
    package->load(wxFileName(path));
    packages.addPackage(package);
}

// Gives false when the file cannot be opened or "theme.xml" is missing or does not parse. File
// name and packages are taken over only after readXml has finished.
bool CTheme::load(const wxFileName& file, bool headerOnly) {
    CLoggingOff quiet;
    auto input = std::make_unique<wxFileInputStream>(file.GetFullPath());
    if (!input->IsOk()) return false;
    auto zip = std::make_unique<wxZipInputStream>(*input, wxConvLocal);
    vesk::P<graphics::skin::CPackages> packages = m_sharedPackages;
    if (!packages) {
        packages = vesk::create<graphics::skin::CPackages>();
        if (!headerOnly) {
            if (!loadEmbeddedPackages(*zip, *packages)) loadSiblingSkinPackage(file, *packages);
            // The zip stream reads from the file stream by reference, so it has to go before that
            // stream is replaced. The new pair starts again at the first entry.
            zip.reset();
            input = std::make_unique<wxFileInputStream>(file.GetFullPath());
            if (!input->IsOk()) return false;
            zip = std::make_unique<wxZipInputStream>(*input, wxConvLocal);
        }
    }
    auto catalogue = vesk::create<CMyZipCatalogue>(*zip, packages);
    const std::vector<unsigned char>* bytes = catalogue->readEntry("theme.xml");
    if (!bytes) return false;
    // The memory stream reads the bytes in place without copying them, so they must stay alive
    // until the document is parsed.
    wxMemoryInputStream in(bytes->data(), bytes->size());
    wxXmlDocument document;
    if (!document.Load(in, "UTF-8") || !document.GetRoot()) return false;
    readXml(document.GetRoot(), catalogue.get(), headerOnly);
    m_fileName = file;
    m_packages = packages;
    return true;
}

// Thumbnail, category and display name are reset first, so values from an earlier load do not
// linger when the new XML lacks them.
void CTheme::readXml(wxXmlNode* root, graphics::IResourceInputStore* store, bool headerOnly) {
    m_headerOnly = headerOnly;
    wxFileName none;
    m_thumbnail.reset(store ? store->loadBitmap(root, "attachment-thumbnail", &none) : nullptr);
    m_category = 0;
    wxString text;
    if (xml::readString(root, "themecategory", &text) && !text.empty()) {
        try {
            // The unsigned cast lets one comparison reject negative values too: -1 becomes
            // 4294967295 and the category stays 0. Text that raises in the conversion also leaves
            // 0.
            const uint32_t category = uint32_t(vesk::String::toInt(med::fromWx(text)));
            if (category <= 1) m_category = int(category);
        } catch (const vesk::CException&) {
        }
    }
    m_displayName.clear();
    xml::readString(root, "customdisplayname", &m_displayName);
    if (headerOnly) return;
    if (wxXmlNode* document = xml::findChild(root, "document")) m_document->readXml(document, store);
    if (wxXmlNode* formats = xml::findChild(root, "formats")) {
        for (wxXmlNode* child = formats->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "format") continue;
            auto format = vesk::create<CThemeFormat>();
            format->readXml(child, store);
            // A format whose pair of aspect ratio and use has no slot is dropped. When two formats
            // share a pair, the later one stays.
            for (vesk::P<CThemeFormat>& held : m_formats) {
                if (held->getAspectRatio() == format->getAspectRatio() && held->getUsage() == format->getUsage()) {
                    held = format;
                    break;
                }
            }
        }
    }
}

}  // namespace authed::data
