#include "vesk/win32/DataObject.h"

#include <cstring>
#include <mutex>
#include <random>
#include <unordered_map>

#include <gtk/gtk.h>
#include <unistd.h>

#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/URI.h"

namespace vesk::win32 {

const char kUriListTarget[] = "text/uri-list";
const char kMozUrlTarget[] = "text/x-moz-url";
const char kObjectPtrPrefix[] = "vesk.objectPtr:";

namespace {

// Objects offered by pointer, by the token that names them, while their data object lives.
std::mutex g_objectsMutex;
std::unordered_map<uint64_t, P<IBase>>& objects() {
    static auto* table = new std::unordered_map<uint64_t, P<IBase>>();
    return *table;
}

uint64_t registerObject(const P<IBase>& object) {
    static std::mt19937_64 random{std::random_device{}() ^ (uint64_t(std::random_device{}()) << 32)};
    std::lock_guard<std::mutex> lock(g_objectsMutex);
    uint64_t token;
    do token = random();
    while (token == 0 || objects().count(token));
    objects()[token] = object;
    return token;
}

void unregisterObject(uint64_t token) {
    P<IBase> released;
    {
        std::lock_guard<std::mutex> lock(g_objectsMutex);
        auto it = objects().find(token);
        if (it == objects().end()) return;
        released = std::move(it->second);
        objects().erase(it);
    }
}

P<IBase> lookupObject(uint64_t token) {
    std::lock_guard<std::mutex> lock(g_objectsMutex);
    auto it = objects().find(token);
    return it == objects().end() ? nullptr : it->second;
}

bool isEscaped(unsigned char c) {
    return c <= 0x20 || (c >= 0x22 && c <= 0x26) || c == 0x2B || c == 0x2C || c == 0x2F ||
           (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x5E) || c == 0x60 || (c >= 0x7B && c <= 0x7D) ||
           c == 0x7F;
}

std::string escape(const std::string& utf8) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : utf8) {
        if (isEscaped(c)) {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string utf16Block(const String& text) {
    std::string out;
    const String utf16 = text.toWChar();
    const char16_t* wide = utf16.wc_str();
    for (int32_t i = 0, n = utf16.length(); i < n; ++i) {
        out.push_back(char(wide[i] & 0xff));
        out.push_back(char(wide[i] >> 8));
    }
    out.append(2, '\0');
    return out;
}

// A file URI as a uri-list line, through its path, as other programs expect it; empty when it has none.
std::string uriListLine(const String& text) {
    P<IURI> uri = create<CURI>(text);
    String path = pathFromURI(uri.get(), false);
    if (path.isNull() || path.isEmpty()) return std::string();
    return uriFromPath(path)->toASCIIString().toStdString() + "\r\n";
}

String stringOf(IBase* object) { return String(castTo<IString>(object)); }

bool isFileURIText(const String& text) { return create<CURI>(text)->isScheme("file"); }

}  // namespace

std::string objectPtrTarget(const String& contentType, const String& format) {
    return std::string(kObjectPtrPrefix) + "contentType=" + escape(contentType.toStdString()) +
           "&format=" + escape(format.toStdString());
}

CMultiFormatDataToDataObject::CMultiFormatDataToDataObject(const P<IMultiFormatData>& source) : m_source(source) {
    const String contentType = source->getContentType();
    P<IConstEnum> formats = source->getFormats();
    while (formats->hasMore()) {
        const String format = stringOf(const_cast<IBase*>(formats->nextConst().get()));
        if (format == String("string") && contentType == String("uri")) {
            const String text = stringOf(source->getData(format).get());
            if (isFileURIText(text)) add(contentType, format, kUriListTarget, false);
            add(contentType, format, kMozUrlTarget, false);
        } else if (format == String("stringEnum") && contentType == String("multipleURIs")) {
            P<IBase> held = source->getData(format);
            P<IConstEnum> uris = P<IConstEnum>::share(castTo<IConstEnum>(held.get()));
            uris->reset();
            int32_t count = 0;
            bool allFiles = true;
            while (uris->hasMore()) {
                const String text = stringOf(const_cast<IBase*>(uris->nextConst().get()));
                ++count;
                if (allFiles && !isFileURIText(text)) allFiles = false;
            }
            uris->reset();
            if (allFiles) add(contentType, format, kUriListTarget, false);
            if (count == 1) add(contentType, format, kMozUrlTarget, false);
        }
        add(contentType, format, objectPtrTarget(contentType, format), true);
    }
}

CMultiFormatDataToDataObject::~CMultiFormatDataToDataObject() {
    for (const FormatAssoc& assoc : m_assocs)
        if (assoc.objectPointer) unregisterObject(assoc.token);
}

void CMultiFormatDataToDataObject::add(const String& contentType, const String& format, const std::string& target,
                                       bool objectPointer) {
    FormatAssoc assoc{contentType, format, target, objectPointer, 0};
    if (objectPointer) assoc.token = registerObject(m_source->getData(format));
    m_assocs.push_back(std::move(assoc));
}

const CMultiFormatDataToDataObject::FormatAssoc* CMultiFormatDataToDataObject::find(const std::string& target) const {
    for (auto it = m_assocs.rbegin(); it != m_assocs.rend(); ++it)
        if (it->target == target) return &*it;
    return nullptr;
}

std::vector<std::string> CMultiFormatDataToDataObject::getTargets() const {
    std::vector<std::string> targets;
    for (const FormatAssoc& assoc : m_assocs) {
        bool seen = false;
        for (const std::string& t : targets) seen = seen || t == assoc.target;
        if (!seen) targets.push_back(assoc.target);
    }
    return targets;
}

bool CMultiFormatDataToDataObject::render(const std::string& target, std::string& out) const {
    const FormatAssoc* assoc = find(target);
    if (!assoc) return false;
    out.clear();
    if (assoc->objectPointer) {
        const uint32_t pid = uint32_t(::getpid());
        for (int i = 0; i < 4; ++i) out.push_back(char((pid >> (8 * i)) & 0xff));
        for (int i = 0; i < 8; ++i) out.push_back(char((assoc->token >> (8 * i)) & 0xff));
        return true;
    }
    try {
        if (assoc->contentType == String("uri")) {
            const String text = stringOf(m_source->getData(String("string")).get());
            out = target == kUriListTarget ? uriListLine(text) : utf16Block(text);
            return true;
        }
        P<IBase> held = m_source->getData(String("stringEnum"));
        P<IConstEnum> uris = P<IConstEnum>::share(castTo<IConstEnum>(held.get()));
        uris->reset();
        std::vector<String> texts;
        while (uris->hasMore()) texts.push_back(stringOf(const_cast<IBase*>(uris->nextConst().get())));
        uris->reset();
        if (target == kUriListTarget) {
            for (const String& text : texts) out += uriListLine(text);
            return true;
        }
        if (texts.size() != 1) return false;
        out = utf16Block(texts[0]);
        return true;
    } catch (const CException&) {
        return false;
    }
}

wxDataFormat CMultiFormatDataToDataObject::GetPreferredFormat(Direction) const {
    std::vector<std::string> targets = getTargets();
    return targets.empty() ? wxDataFormat() : wxDataFormat(wxString::FromUTF8(targets[0].c_str()));
}

size_t CMultiFormatDataToDataObject::GetFormatCount(Direction dir) const {
    return dir == Get ? getTargets().size() : 0;
}

void CMultiFormatDataToDataObject::GetAllFormats(wxDataFormat* formats, Direction dir) const {
    if (dir != Get) return;
    for (const std::string& target : getTargets()) *formats++ = wxDataFormat(wxString::FromUTF8(target.c_str()));
}

size_t CMultiFormatDataToDataObject::GetDataSize(const wxDataFormat& format) const {
    std::string bytes;
    return render(format.GetId().utf8_string(), bytes) ? bytes.size() : 0;
}

bool CMultiFormatDataToDataObject::GetDataHere(const wxDataFormat& format, void* buffer) const {
    std::string bytes;
    if (!render(format.GetId().utf8_string(), bytes)) return false;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return true;
}

std::vector<std::string> CClipboardOffer::getTargets() {
    std::vector<std::string> targets;
    GtkClipboard* clipboard = gtk_clipboard_get(m_primary ? GDK_SELECTION_PRIMARY : GDK_SELECTION_CLIPBOARD);
    GdkAtom* atoms = nullptr;
    gint count = 0;
    if (!gtk_clipboard_wait_for_targets(clipboard, &atoms, &count)) return targets;
    for (gint i = 0; i < count; ++i) {
        gchar* name = gdk_atom_name(atoms[i]);
        if (name) targets.emplace_back(name);
        g_free(name);
    }
    g_free(atoms);
    return targets;
}

bool CClipboardOffer::getData(const std::string& target, size_t limit, std::string& out) {
    GtkClipboard* clipboard = gtk_clipboard_get(m_primary ? GDK_SELECTION_PRIMARY : GDK_SELECTION_CLIPBOARD);
    GtkSelectionData* data = gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern(target.c_str(), FALSE));
    if (!data) return false;
    const gint length = gtk_selection_data_get_length(data);
    const guchar* bytes = gtk_selection_data_get_data(data);
    const bool ok = length >= 0 && size_t(length) <= limit && (bytes || length == 0);
    if (ok) out.assign(reinterpret_cast<const char*>(bytes), size_t(length));
    gtk_selection_data_free(data);
    return ok;
}

std::vector<std::string> CWxDataObjectOffer::getTargets() {
    std::vector<std::string> targets;
    const size_t count = m_data.GetFormatCount(wxDataObject::Get);
    std::vector<wxDataFormat> formats(count);
    if (count) m_data.GetAllFormats(formats.data(), wxDataObject::Get);
    for (const wxDataFormat& format : formats) targets.push_back(format.GetId().utf8_string());
    return targets;
}

bool CWxDataObjectOffer::getData(const std::string& target, size_t limit, std::string& out) {
    const wxDataFormat format(wxString::FromUTF8(target.c_str()));
    const size_t size = m_data.GetDataSize(format);
    if (size > limit) return false;
    out.assign(size, '\0');
    return size == 0 || m_data.GetDataHere(format, out.data());
}

CDataObjectToMultiFormatData::CDataObjectToMultiFormatData(IDataOffer& offer) : m_contentType(String::makeEmpty()) {
    for (const std::string& target : offer.getTargets()) {
        // Only what this reader understands is fetched at all.
        if (target != kUriListTarget && target != kMozUrlTarget && target.rfind(kObjectPtrPrefix, 0) != 0) continue;
        std::string bytes;
        if (!offer.getData(target, kMaxPayload, bytes)) continue;
        read(target, bytes);
    }
}

void CDataObjectToMultiFormatData::read(const std::string& target, const std::string& bytes) {
    if (target.rfind(kObjectPtrPrefix, 0) == 0) {
        // Only our own process's block naming a live object counts; anyone can forge the rest.
        if (bytes.size() != 12) return;
        uint32_t pid = 0;
        uint64_t token = 0;
        for (int i = 0; i < 4; ++i) pid |= uint32_t(uint8_t(bytes[size_t(i)])) << (8 * i);
        for (int i = 0; i < 8; ++i) token |= uint64_t(uint8_t(bytes[size_t(4 + i)])) << (8 * i);
        if (pid != uint32_t(::getpid())) return;
        std::string rest = target.substr(std::strlen(kObjectPtrPrefix));
        if (rest.rfind("contentType=", 0) != 0) return;
        rest.erase(0, 12);
        const size_t amp = rest.find('&');
        if (amp == std::string::npos || rest.compare(amp + 1, 7, "format=") != 0) return;
        const std::string contentType = rest.substr(0, amp);
        std::string format = rest.substr(amp + 8);
        format = format.substr(0, format.find('&'));
        P<IBase> object = lookupObject(token);
        if (object) add(String::fromStdString(unescape(contentType)), String::fromStdString(unescape(format)), object);
        return;
    }
    if (target == kUriListTarget) {
        P<CConstArray> uris = create<CConstArray>();
        std::vector<String> texts;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos) end = bytes.size();
            std::string line = bytes.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#' || line.find('\0') != std::string::npos) continue;
            try {
                P<IURI> uri = create<CURI>(String::fromStdString(line));
                if (!uri->hasScheme() || uri->isRelative()) continue;
                String text = uri->toString();
                if (uri->isScheme("file")) {
                    String path = pathFromURI(uri.get(), false);
                    if (path.isNull() || path.isEmpty()) continue;
                    text = uriFromPath(path)->toString();
                }
                texts.push_back(text);
            } catch (const CException&) {
                // A line that is no usable URI is passed over.
            }
        }
        for (const String& text : texts) uris->add(text.get());
        add(String("multipleURIs"), String("stringEnum"), uris->getConstEnum());
        if (texts.size() == 1) add(String("multipleURIs"), String("string"), texts[0].ptr());
        return;
    }
    if (target == kMozUrlTarget) {
        std::u16string text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const char16_t c = char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
            // Other programs put the page's title after a line break.
            if (c == 0 || c == u'\n') break;
            text.push_back(c);
        }
        add(String("uri"), String("string"), String::copyFromWChar(text.data(), int(text.size())).ptr());
    }
}

void CDataObjectToMultiFormatData::add(const String& contentType, const String& format, const P<IBase>& object) {
    if (m_entries.empty())
        m_contentType = contentType;
    else if (m_contentType != contentType)
        return;
    if (hasFormat(format)) return;
    m_entries.emplace_back(format, object);
}

bool CDataObjectToMultiFormatData::hasFormat(const String& format) {
    for (const auto& entry : m_entries)
        if (entry.first == format) return true;
    return false;
}

P<IConstEnum> CDataObjectToMultiFormatData::getFormats() {
    P<CConstArray> names = create<CConstArray>();
    for (const auto& entry : m_entries) names->add(entry.first.get());
    return names->getConstEnum();
}

P<IBase> CDataObjectToMultiFormatData::getData(const String& format) {
    for (const auto& entry : m_entries)
        if (entry.first == format) return entry.second;
    return nullptr;
}

}  // namespace vesk::win32
