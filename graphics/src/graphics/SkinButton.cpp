/*
 * Draws a button whose look comes from a skin, keeps skins in zip packages, finds them by id, and
 * works out the nearest neighbour of an element in four directions. On paint the button asks its
 * skin for a state by name and hands it to the state painter, with the plain state button as
 * fallback. A package passes its skins through XML and a resource store that share one zip. The
 * registry refuses a skin id it already holds and searches its packages in the order they were
 * added. The neighbour tables are filled once, at construction, and then just read.
 */
#include "graphics/SkinButton.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "graphics/WXError.h"
#include "graphics/WxText.h"
#include "graphics/Xml.h"
#include "graphics/ZipResources.h"
#include "vesk/Exception.h"

namespace graphics::skin {

namespace {

// Being noreturn lets a function with a result, such as CPackages::findSkin(), end in this call
// without a return statement.
[[noreturn]] void raise(const wxString& text) { throw vesk::CError(fromWx(text), vesk::String()); }

// Logging stays off while a package is read: a broken file is no message.
class CNoLogging {
public:
    CNoLogging() { wxLog::EnableLogging(false); }
    ~CNoLogging() { wxLog::EnableLogging(true); }
};

}  // namespace

// Name, size and position are left to the base class here: clone() starts from this constructor
// and assignFrom() fills in the rest.
CGraphicSkinButton::CGraphicSkinButton() : m_painter(vesk::create<CStatePainter>()) {}

CGraphicSkinButton::CGraphicSkinButton(const vesk::P<CSkin>& skin)
    : m_skin(skin), m_painter(vesk::create<CStatePainter>()) {
    setName("SkinButton");
    setSize(200, 40);
    setPosition(0, 0);
}

CGraphicSkinButton::~CGraphicSkinButton() = default;

vesk::P<CGraphicSkinButton> makeSkinButton(const vesk::P<CSkin>& skin) {
    return vesk::create<CGraphicSkinButton>(skin);
}

void CGraphicSkinButton::setAttachmentBitmap(const wxBitmap& bitmap) {
    // An invalid bitmap clears the attachment; assignFrom() relies on this when it passes
    // wxNullBitmap.
    m_attachment.reset(bitmap.IsOk() ? new wxBitmap(bitmap) : nullptr);
}

vesk::P<CState> CGraphicSkinButton::getCurrentState(int drawingMode) {
    if (!m_skin) return nullptr;
    // A name given through setStateName() wins over both the drawing mode and the flags.
    if (!m_stateName.empty()) return m_skin->findState(m_stateName);
    wxString name = "normal";
    if (drawingMode == 6) {
        const int flags = getFlags();
        // "down" needs both bits: flags 0x104 give "down", 0x4 gives "hover", and 0x100 alone
        // stays "normal". Modes other than 6 use "normal" whatever the flags are.
        if ((flags & 0x4) && (flags & 0x100)) name = "down";
        else if (flags & 0x4) name = "hover";
    }
    return m_skin->findState(name);
}

void CGraphicSkinButton::paint(const CPaintContext& context) {
    const vesk::P<CState> state = getCurrentState(context.paintMode);
    // Without a skin, or when the skin has no such state, the base class draws the button.
    if (!state) {
        CGraphicStateButton::paint(context);
        return;
    }
    if (!context.dc) return;
    CEffectScope scope(context.dc);
    CEffectDC* dc = scope.get();
    if (!dc) return;
    vesk::P<TEffectGraphicsContext> gc = createEffectGraphicsContext(*dc);
    if (!gc->getContext()) return;
    const CRectD rect = CRectD::fromCenter(getCenter(), getSize());
    m_painter->paintState(state.get(), context, gc.get(), rect, this, this, nullptr);
    gc->Flush();
}

vesk::P<CGraphicElement> CGraphicSkinButton::clone() const {
    auto copy = vesk::create<CGraphicSkinButton>();
    copy->assignFrom(*this);
    return copy;
}

void CGraphicSkinButton::assignFrom(const CGraphicElement& other) {
    CGraphicStateButton::assignFrom(other);
    // An element of another kind hands over just its base part. Between two skin buttons the skin
    // object is shared, while the copy gets a wxBitmap object of its own.
    if (const auto* button = dynamic_cast<const CGraphicSkinButton*>(&other)) {
        m_skin = button->m_skin;
        setAttachmentBitmap(button->m_attachment ? *button->m_attachment : wxNullBitmap);
    }
}

void CGraphicSkinButton::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CGraphicStateButton::writeXml(node, store);
    if (!store) return;
    if (m_skin) store->storeReusable(xml::appendElement(node, "skin"), m_skin->getTypeName(), m_skin.get());
    if (m_attachment) {
        // The scope covers this one call, so the skin above is stored outside it.
        CBase64Resources::CEmbedScope embed(store);
        store->storeBitmap(node, "attachment-bitmap", *m_attachment, wxFileName());
    }
}

void CGraphicSkinButton::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CGraphicStateButton::readXml(node, store);
    if (!store) return;
    // With no "skin" child the present skin stays. With one, an unknown type or a skin that is no
    // CButtonSkin leaves the button without a skin, and paint() then falls back to the base class.
    if (wxXmlNode* child = xml::findChild(node, "skin")) {
        const wxString type = store->getType(child);
        vesk::P<CSkin> fresh = createSkin(type);
        vesk::P<CSkin> read;
        if (fresh) {
            const vesk::P<IReusableResource> got = store->getReusable(child, type, fresh);
            read = vesk::P<CSkin>::share(dynamic_cast<CSkin*>(got.get()));
        }
        m_skin = dynamic_cast<CButtonSkin*>(read.get()) ? read : nullptr;
    }
    wxFileName file;
    // Unlike the skin, the attachment is replaced on each read that has a store; a null result
    // clears it.
    m_attachment.reset(store->loadBitmap(node, "attachment-bitmap", &file));
}

vesk::P<CGraphicElement> CGraphicElementSkinFactory::create(const wxString& typeName) {
    // The null argument picks the constructor that sets the name and the 200 x 40 size, which the
    // default constructor does not.
    if (typeName.IsSameAs("skin-button", false)) return vesk::create<CGraphicSkinButton>(nullptr);
    return nullptr;
}

// ---- packages

vesk::P<CSkin> CPackage::findSkin(const wxString& id, bool mustExist) const {
    for (const auto& skin : m_skins)
        if (skin->getId().IsSameAs(id, false)) return skin;
    if (mustExist) raise(wxString::Format("Could not find skin with '%s'", id));
    return nullptr;
}

void CPackage::writeSkins(wxXmlNode* root, IResourceOutputStore* store) {
    // The element is named after the skin's type, and readSkins() gives that name to createSkin()
    // to get the same type back.
    for (const auto& skin : m_skins) skin->writeXml(xml::appendElement(root, skin->getTypeName()), store);
}

void CPackage::readSkins(wxXmlNode* root, IResourceInputStore* store) {
    for (wxXmlNode* child = root ? root->GetChildren() : nullptr; child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        vesk::P<CSkin> skin = createSkin(child->GetName());
        if (!skin) continue;
        skin->readXml(child, store);
        m_skins.push_back(skin);
    }
}

void CPackage::load(const wxFileName& file) {
    // Declared first and so destroyed last: logging comes back after the streams are gone, on the
    // early returns too.
    CNoLogging quiet;
    wxFileInputStream stream(file.GetFullPath());
    if (!stream.IsOk()) return;
    wxZipInputStream zip(stream, wxConvUTF8);
    auto catalogue = vesk::create<CZipCatalogue>(zip);
    const std::vector<unsigned char>* bytes = catalogue->readEntry("package.xml");
    if (!bytes) return;
    wxXmlDocument document;
    wxMemoryInputStream in(bytes->data(), bytes->size());
    if (!document.Load(in, "UTF-8") || !document.GetRoot()) return;
    // Skins are appended to those already held, so a caller who wants to replace the content calls
    // clear() first. The catalogue doubles as the store from which the skins read their resources.
    readSkins(document.GetRoot(), catalogue.get());
    for (const auto& skin : m_skins) skin->setFileName(file);
}

void CPackage::save(const wxFileName& file) {
    const wxString target = file.GetFullPath();
    const std::string targetBytes = target.utf8_string();
    // A fresh sibling: written in full, synced, then renamed over the target.
    std::string temporary = targetBytes + ".XXXXXX";
    // mkstemp puts the chosen name into the string's own buffer. The file lies in the target's
    // directory, so the later rename stays within one file system and swaps the file in a single
    // step.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) raise("Could not save the skin package " + target);
    // The package keeps the mode of the one it replaces, else the usual one for new files.
    struct stat old {};
    mode_t mode;
    if (::stat(targetBytes.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The mask cannot be read without setting it, so it is zeroed and put back at once; it
        // belongs to the whole process. A mask of 022 gives 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    bool written = false;
    try {
        {
            wxFileOutputStream out(fd);
            wxZipOutputStream zip(out, -1, wxConvUTF8);
            auto store = vesk::create<CZipResources>(zip);
            wxXmlDocument document;
            auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "project");
            document.SetRoot(root);
            xml::writeInt(root, "version", 1);
            // The store works on the same zip stream, so the skins are written before the
            // "package.xml" entry is opened.
            writeSkins(root, store.get());
            zip.PutNextEntry("package.xml", wxDateTime::Now());
            const bool saved = document.Save(zip, 1);
            zip.CloseEntry();
            // Close() writes the zip's central directory, so the sync has to come after it. A
            // failure in this chain leaves written false, and the target is not touched.
            written = saved && zip.Close() && out.IsOk() && out.GetLastError() == wxSTREAM_NO_ERROR;
            written = written && ::fsync(fd) == 0;
        }
    } catch (...) {
        ::close(fd);
        std::remove(temporary.c_str());
        throw;
    }
    ::close(fd);
    if (!written || std::rename(temporary.c_str(), targetBytes.c_str()) != 0) {
        std::remove(temporary.c_str());
        raise("Could not save the skin package " + target);
    }
}

void CPackages::addPackage(const vesk::P<CPackage>& package) {
    if (!package) return;
    // Every id is checked before any is registered: a refused package leaves nothing behind.
    std::map<wxString, bool> fresh;
    for (int i = 0; i < package->getSkinCount(); ++i) {
        const wxString& id = package->getSkin(i)->getId();
        if (m_ids.count(id) || fresh.count(id)) throw wxutil::CWXError("Could not add package. Skin added twice? : " + id);
        fresh[id] = true;
    }
    m_ids.insert(fresh.begin(), fresh.end());
    m_packages.push_back(package);
}

vesk::P<CSkin> CPackages::findSkin(const wxString& id) const {
    for (const auto& package : m_packages)
        if (vesk::P<CSkin> skin = package->findSkin(id, false)) return skin;
    raise("Could not find skin for id=" + id);
}

}  // namespace graphics::skin

namespace graphics {

CGraphicElementRelativeLocator::CGraphicElementRelativeLocator(const vesk::P<CGraphicContainer>& document)
    : m_document(document) {
    // The list must be complete before the first search, because each search compares an element
    // with all the others. It also keeps the elements alive whose raw pointers are the map keys.
    for (int i = 0; document && i < document->getCount(); ++i) m_elements.push_back(document->getElement(i));
    for (const auto& element : m_elements) {
        search(element, -1, 0, m_left);
        search(element, 1, 0, m_right);
        search(element, 0, -1, m_up);
        search(element, 0, 1, m_down);
    }
}

vesk::P<CGraphicElement> CGraphicElementRelativeLocator::find(const Map& map, CGraphicElement* element) {
    const auto found = map.find(element);
    return found == map.end() ? nullptr : found->second;
}

void CGraphicElementRelativeLocator::search(const vesk::P<CGraphicElement>& element, double dx, double dy, Map& map) {
    const CPointD c = element->getBoundingRect().getCenter();
    vesk::P<CGraphicElement> best;
    double bestDistance = 99999999;
    for (const auto& other : m_elements) {
        if (other.get() == element.get()) continue;
        const CPointD v = CPointD::minus(other->getBoundingRect().getCenter(), c);
        const CPointD u = v.normalized();
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
        // the clamp prevents that.
        const double angle = std::acos(std::clamp(dx * u.x + dy * u.y, -1.0, 1.0));
        const double distance = v.length();
        // A neighbour must lie within 45 degrees of the direction. Searching right from (0,0), a
        // centre at (100,50) is about 27 degrees off and counts, with distance 112; one at (50,60)
        // is about 50 degrees off and is passed over though nearer. At equal distance the earlier
        // element stays.
        if (angle < 0.785398163397448279 && distance < bestDistance) {
            best = other;
            bestDistance = distance;
        }
    }
    // No entry is made when nothing lies that way, and find() then returns null.
    if (best) map[element.get()] = best;
}

}  // namespace graphics
