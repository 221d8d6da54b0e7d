/*
 * Turns icon URIs into numbered handles, and handles into wx icons. A handle stands for BGRA
 * pixels in one process-wide, mutex-guarded table; the loaders for files, theme icons and embedded
 * pixels end in createIconHandle, and destroyIcon takes the entry out. loadIcon picks the loader
 * by scheme, and the make functions and getStockIconURI build URIs for it. A loaded handle passes
 * to a CIcon that owns it, while a winHandle URI destroys its icon unless the handle was taken
 * over first. A second table gives theme icon names stable numbers, which winsysicon URIs carry.
 */
#include "vesk/win32/IconFactory.h"
#include "vesk/win32/WxImageHandlers.h"

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "vesk/Base64.h"
#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/MemoryBlock.h"
#include "vesk/win32/Win32Error.h"

namespace vesk::win32 {

namespace {

// 0 is kept free to mean no icon: numbers start at 1, and destroying an icon does not put its
// number back into use.
struct HandleTable {
    std::mutex mutex;
    std::unordered_map<IconHandle, IconPixels> icons;
    IconHandle next = 1;
};

HandleTable& handles() {
    static HandleTable* table = new HandleTable();  // outlives icons released at exit
    return *table;
}

struct ImageList {
    std::mutex mutex;
    std::vector<std::string> names;
    std::unordered_map<std::string, int32_t> indexes;
};

ImageList& imageList() {
    static ImageList* list = new ImageList();
    return *list;
}

// Keeps the designed resource numbers beside the theme icons that stand for them on this system.
struct StockIcon {
    const char* name;
    int32_t resource;
};
// The order is the numbering: getStockIconURI indexes this table, and entry 0 doubles as its
// fallback and as system image 0, the unknown file.
constexpr StockIcon kStockIcons[] = {
    {"application-x-generic", -1}, {"text-x-generic", -2},  {"application-x-executable", -15},
    {"folder", -5},                {"folder-open", -4},     {"drive-harddisk", -25},
    {"computer", -113},            {"user-bookmarks", -1024}, {"network-workgroup", -242},
    {"user-trash-full", -299},     {"user-desktop", -61},   {"help-browser", -319},
    {"system-file-manager", -101},
};

P<IURI> uriOf(const String& scheme, const String& path, const String& fragment = String()) {
    return create<CURI>(scheme, path, String(), String(), String(), String(), fragment);
}

// The file-system path of a path taken from an icon URI.
std::string filePathOf(const String& path) {
    if (path.isNull() || path.isEmpty()) return std::string();
    try {
        CURI file(String(u"file"), path, String(), String(), String(), String(), String());
        return pathFromURI(&file, false).toStdString();
    } catch (const CException&) {
        return std::string();
    }
}

void ensureImageHandlers() { vesk::win32::addMissingImageHandlers(); }

// The file and theme loaders end here. Rescales only when both sizes are positive and one differs
// from the image's, then merges wx's separate RGB and alpha planes into BGRA.
IconHandle handleFromImage(wxImage image, int32_t width, int32_t height) {
    if (!image.IsOk()) return 0;
    if (width > 0 && height > 0 && (image.GetWidth() != width || image.GetHeight() != height))
        image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
    IconPixels pixels;
    pixels.width = image.GetWidth();
    pixels.height = image.GetHeight();
    pixels.bgra.resize(size_t(pixels.width) * size_t(pixels.height) * 4);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (size_t i = 0, n = size_t(pixels.width) * size_t(pixels.height); i < n; ++i) {
        // An RGB pixel 30, 20, 10 in an image without alpha is stored as 10, 20, 30, 255, that is,
        // opaque.
        pixels.bgra[i * 4] = rgb[i * 3 + 2];
        pixels.bgra[i * 4 + 1] = rgb[i * 3 + 1];
        pixels.bgra[i * 4 + 2] = rgb[i * 3];
        pixels.bgra[i * 4 + 3] = alpha ? alpha[i] : 255;
    }
    return createIconHandle(std::move(pixels));
}

IconHandle loadFileImage(const std::string& path, int index, int32_t width, int32_t height) {
    if (path.empty()) return 0;
    ensureImageHandlers();
    // Silences wx's own error messages until the function returns; the caller learns of a failure
    // from the 0.
    wxLogNull quiet;
    wxImage image;
    // Any negative index becomes -1, which asks wx for the file's default image.
    if (!image.LoadFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_ANY, index < 0 ? -1 : index)) return 0;
    return handleFromImage(image, width, height);
}

IconHandle loadThemeIcon(const String& name, int32_t size) {
    if (name.isNull() || name.isEmpty()) return 0;
    wxLogNull quiet;
    wxBitmap bitmap = wxArtProvider::GetBitmap(wxString::FromUTF8(name.toStdString().c_str()), wxART_OTHER,
                                               wxSize(size, size));
    if (!bitmap.IsOk()) return 0;
    return handleFromImage(bitmap.ConvertToImage(), size, size);
}

// A path part of a "winresicon" URI: an absolute file, or else the name of a theme icon.
IconHandle loadResourceIcon(const String& location, int32_t index, int32_t size) {
    std::string text = location.isNull() ? std::string() : location.toStdString();
    if (text.find('/') != std::string::npos) return loadFileImage(filePathOf(location), index, size, size);
    return loadThemeIcon(location, size);
}

// Reads what makeEmbeddedIconURI writes: width and height as 32-bit numbers, low byte first, then
// the BGRA rows. A 16 by 16 icon takes 8 + 1024 = 1032 bytes.
IconHandle loadEmbedded(const String& text) {
    std::string base64 = text.isNull() ? std::string() : text.toStdString();
    P<IMemoryBlock> block = decodeBase64(base64.data(), int32_t(base64.size()));
    if (!block) return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(block->getData());
    int64_t size = block->getSize();
    // Covers the two header reads below and keeps size - 8 from going negative.
    if (size < 8) return 0;
    auto le32 = [&](int offset) {
        return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
               uint32_t(bytes[offset + 3]) << 24;
    };
    uint32_t width = le32(0), height = le32(4);
    // The sizes come from outside: they must fit what the text holds.
    if (width == 0 || height == 0 || width > 0x4000 || height > 0x4000) return 0;
    // At the largest sizes let through this is 16384 * 16384 * 4 = 2^30, so the product cannot
    // overflow. Bytes beyond what is needed are ignored.
    uint64_t needed = uint64_t(width) * height * 4;
    if (needed > uint64_t(size - 8)) return 0;
    IconPixels pixels;
    pixels.width = int32_t(width);
    pixels.height = int32_t(height);
    pixels.bgra.assign(bytes + 8, bytes + 8 + needed);
    return createIconHandle(std::move(pixels));
}

void collectIconNames(const std::filesystem::path& root, std::unordered_set<std::string>& names) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(
        root, std::filesystem::directory_options::skip_permission_denied, error);
    // A root that does not exist sets error at construction and the loop does not run. An error on
    // the way ends the scan of this root and keeps the names found so far.
    for (std::filesystem::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        // Entries directly in root have depth 0, so hicolor/48x48/apps/x.png has depth 3. Anything
        // deeper than 4 is neither counted nor descended into.
        if (it.depth() > 4) {
            it.disable_recursion_pending();
            continue;
        }
        std::string extension = it->path().extension().string();
        if (extension == ".png" || extension == ".svg" || extension == ".xpm")
            names.insert(it->path().stem().string());
    }
}

}  // namespace

IconHandle createIconHandle(IconPixels pixels) {
    HandleTable& table = handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    IconHandle handle = table.next++;
    table.icons.emplace(handle, std::move(pixels));
    return handle;
}

bool destroyIcon(IconHandle handle) {
    HandleTable& table = handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.icons.erase(handle) > 0;
}

bool getIconPixels(IconHandle handle, IconPixels& out) {
    HandleTable& table = handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.icons.find(handle);
    if (found == table.icons.end()) return false;
    // Copied under the lock, so the caller's pixels stay valid if another thread destroys the
    // icon.
    out = found->second;
    return true;
}

// The reverse of handleFromImage: BGRA is split into the separate RGB and alpha planes wxImage
// wants. An unknown handle or a failed allocation gives an empty wxIcon.
wxIcon toWxIcon(IconHandle handle) {
    IconPixels pixels;
    if (!getIconPixels(handle, pixels)) return wxIcon();
    size_t n = size_t(pixels.width) * size_t(pixels.height);
    // wxImage frees these with free().
    auto* rgb = static_cast<unsigned char*>(std::malloc(n * 3));
    auto* alpha = static_cast<unsigned char*>(std::malloc(n));
    if (!rgb || !alpha) {
        std::free(rgb);
        std::free(alpha);
        return wxIcon();
    }
    for (size_t i = 0; i < n; ++i) {
        rgb[i * 3] = pixels.bgra[i * 4 + 2];
        rgb[i * 3 + 1] = pixels.bgra[i * 4 + 1];
        rgb[i * 3 + 2] = pixels.bgra[i * 4];
        alpha[i] = pixels.bgra[i * 4 + 3];
    }
    wxImage image(pixels.width, pixels.height, rgb, alpha);
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}

CIcon::~CIcon() {
    if (m_owns) destroyIcon(m_handle);
}

void CIcon::getSize(int32_t& width, int32_t& height) {
    IconPixels pixels;
    if (!getIconPixels(m_handle, pixels)) {
        width = height = 0;
        return;
    }
    width = pixels.width;
    height = pixels.height;
}

// The handle is also written into the path, as "/5" for handle 5, where loadImageFromURI can read
// it even after takeHandle has cleared the member.
CWin32IconHandleURI::CWin32IconHandleURI(IconHandle handle)
    : CURI(String(u"winHandle"), String(u"/") + String::fromStdString(std::to_string(handle)), String(), String(),
           String(), String(), String()),
      m_handle(handle) {}

CWin32IconHandleURI::~CWin32IconHandleURI() {
    if (m_handle) destroyIcon(m_handle);
}

// Clearing the member passes ownership on: the destructor then leaves the icon alone.
IconHandle CWin32IconHandleURI::takeHandle() {
    IconHandle handle = m_handle;
    m_handle = 0;
    return handle;
}

// Numbers are given out in order of first request and entries are not removed, so an index stays
// good for the process's life. With an empty list, "folder" first puts in the generic name as 0
// and then gets 1; asked again, it gets 1 from the map. An empty name gives -1.
int32_t systemImageIndexFor(const String& iconName) {
    std::string name = iconName.isNull() ? std::string() : iconName.toStdString();
    if (name.empty()) return -1;
    ImageList& list = imageList();
    std::lock_guard<std::mutex> lock(list.mutex);
    if (list.names.empty()) list.names.push_back(kStockIcons[0].name);  // index 0: the unknown file
    auto found = list.indexes.find(name);
    if (found != list.indexes.end()) return found->second;
    // Entry 0 is not in the map, so its name is compared here; otherwise it would be added a
    // second time.
    if (name == list.names[0]) return 0;
    int32_t index = int32_t(list.names.size());
    list.names.push_back(name);
    list.indexes.emplace(name, index);
    return index;
}

String systemImageName(int32_t index) {
    ImageList& list = imageList();
    std::lock_guard<std::mutex> lock(list.mutex);
    // Answered without the list, which is empty until systemImageIndexFor first adds to it.
    if (index == 0) return String::fromStdString(kStockIcons[0].name);
    if (index < 0 || size_t(index) >= list.names.size()) return String();
    return String::fromStdString(list.names[size_t(index)]);
}

// Scans the icon folders once, on the first call, and answers from the set of names after that, so
// icons installed later are not seen. Once call_once is done the set is only read and needs no
// lock.
bool themeHasIcon(const String& iconName) {
    static std::once_flag once;
    static std::unordered_set<std::string>* names = new std::unordered_set<std::string>();
    std::call_once(once, [] {
        std::vector<std::filesystem::path> roots;
        const char* home = std::getenv("HOME");
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        if (dataHome && *dataHome)
            roots.emplace_back(std::string(dataHome) + "/icons");
        else if (home && *home)
            roots.emplace_back(std::string(home) + "/.local/share/icons");
        if (home && *home) roots.emplace_back(std::string(home) + "/.icons");
        const char* dataDirs = std::getenv("XDG_DATA_DIRS");
        std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
        for (size_t start = 0; start <= dirs.size();) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            // Empty parts are skipped: "/a::/b" gives /a/icons and /b/icons.
            if (end > start) roots.emplace_back(dirs.substr(start, end - start) + "/icons");
            start = end + 1;
        }
        roots.emplace_back("/usr/share/pixmaps");
        for (const auto& root : roots) collectIconNames(root, *names);
    });
    return !iconName.isNull() && names->count(iconName.toStdString()) > 0;
}

CIconFactory::CIconFactory() : m_vista(isWindowsVersionAtLeast(6, 0, -1, -1)) {}

// width and height matter only for winresicon, where they choose between the small and the large
// size. The other schemes ask for the small size, except that embedded pixels keep their own. The
// result is an icon that owns its handle; a failure throws instead of returning null.
P<IIcon> CIconFactory::loadIcon(const IURI& uri, int32_t width, int32_t height) {
    IconHandle handle = 0;
    if (uri.isScheme(u"winsysicon")) {
        int32_t index = String::toInt(uri.getSchemeSpecificPart());
        handle = loadThemeIcon(systemImageName(index), kSmallIconSize);
    } else if (uri.isScheme(u"iconfile")) {
        String fragment = uri.getFragment();
        int index = -1;
        if (!fragment.isNull() && !fragment.isEmpty() && fragment != String(u"-1")) index = String::toIntOr(fragment, 0);
        handle = loadFileImage(filePathOf(uri.getPath()), index, kSmallIconSize, kSmallIconSize);
    } else if (uri.isScheme(u"winresicon")) {
        std::string path = uri.getPath().isNull() ? std::string() : uri.getPath().toStdString();
        size_t comma = path.find(',');
        // The path "folder,-5" splits into the name folder and the index -5. Without a comma the
        // location is null, no icon loads and this branch throws.
        String location = comma == std::string::npos ? String() : String::fromStdString(path.substr(0, comma));
        int32_t index = comma == std::string::npos ? 0 : String::toIntOr(String::fromStdString(path.substr(comma + 1)), 0);
        bool small = width == kSmallIconSize || height == kSmallIconSize;
        handle = loadResourceIcon(location, index, small ? kSmallIconSize : kLargeIconSize);
        if (!handle) {
            std::string text = "CIconFactory::loadIcon: ResourceIcon with URI: " + uri.toString().toStdString() +
                               " could not be loaded";
            throw CError(String::fromStdString(text));
        }
    } else if (uri.isScheme(u"embeddedresourceicon")) {
        handle = loadEmbedded(uri.getPath());
    } else {
        handle = loadImageFromURI(uri, kSmallIconSize, kSmallIconSize, kLoadShared);
    }
    if (!handle) {
        String text = localize(u"vesk.gui.win32.CIconFactory.loadIcon", u"Error loading icon '%URI%'.");
        String key(u"%URI%");
        throw CError(String(text->replaceAll(key.ptr().get(), uri.toString().ptr().get())));
    }
    return create<CIcon>(handle, true);
}

P<IURI> CIconFactory::getStockIconURI(int32_t index) {
    // Every system here is past Windows 6.0: one column of the design's table applies.
    (void)m_vista;
    // Index 3 gives "winresicon:folder,-5"; an index outside the table gives the generic file
    // icon.
    const StockIcon& stock =
        index >= 0 && size_t(index) < std::size(kStockIcons) ? kStockIcons[index] : kStockIcons[0];
    std::string text = std::string("winresicon:") + stock.name + "," + std::to_string(stock.resource);
    return create<CURI>(String::fromStdString(text));
}

// Rows are copied at their full stride behind an 8-byte header. A negative stride walks backwards
// through memory, for a bitmap stored bottom row first, and pixels then points at the row to be
// written first. Zero rows still give a URI, but loadEmbedded refuses it.
P<IURI> CIconFactory::makeEmbeddedIconURI(const void* pixels, int32_t stride, int32_t rows) {
    // Widened before negating, since the lowest int32_t has no positive counterpart.
    int64_t rowBytes = stride < 0 ? -int64_t(stride) : int64_t(stride);
    if (rows < 0 || (rowBytes > 0 && !pixels)) throw CInvalidArgError(u"pixels", u"makeEmbeddedIconURI");
    uint32_t width = uint32_t(rowBytes / 4);
    std::string data;
    data.reserve(size_t(8 + rowBytes * rows));
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(char((v >> (8 * i)) & 0xff));
    };
    put32(width);
    put32(uint32_t(rows));
    const uint8_t* row = static_cast<const uint8_t*>(pixels);
    for (int32_t r = 0; r < rows; ++r, row += stride) data.append(reinterpret_cast<const char*>(row), size_t(rowBytes));
    String text = encodeBase64(data.data(), int32_t(data.size()));
    return uriOf(String(u"embeddedresourceicon"), text);
}

void createIconFactory(P<IIconFactory>& out) { out = create<CIconFactory>(); }

IconHandle loadLargeIcon(const IURI& uri, uint32_t flags) {
    return loadImageFromURI(uri, kLargeIconSize, kLargeIconSize, flags);
}

IconHandle loadSmallIcon(const IURI& uri, uint32_t flags) {
    return loadImageFromURI(uri, kSmallIconSize, kSmallIconSize, flags);
}

IconHandle loadImageFromURI(const IURI& uri, int32_t width, int32_t height, uint32_t) {
    if (uri.isScheme(u"winModRes")) return 0;  // modules carry no icon resources on this system
    if (uri.isScheme(u"winHandle")) {
        // The URI gives up its claim before the handle is returned; otherwise its destructor would
        // destroy an icon the caller is using. The cast drops const because takeHandle changes the
        // URI.
        if (auto* owner = const_cast<CWin32IconHandleURI*>(dynamic_cast<const CWin32IconHandleURI*>(&uri)))
            owner->takeHandle();
        // The number is read from the path, so a plain CURI with the same text works too;
        // getIconPixels then checks that the icon still exists.
        String path = uri.getPath();
        std::string digits = path.isNull() ? std::string() : path.toStdString();
        if (!digits.empty() && digits[0] == '/') digits.erase(0, 1);
        try {
            IconHandle handle = String::toUInt64(String::fromStdString(digits));
            IconPixels unused;
            return getIconPixels(handle, unused) ? handle : 0;
        } catch (const CException&) {
            return 0;
        }
    }
    std::string path;
    try {
        path = pathFromURI(&uri, false).isNull() ? std::string() : pathFromURI(&uri, false).toStdString();
    } catch (const CException&) {
        return 0;
    }
    if (path.empty() || path[0] != '/') return 0;
    return loadFileImage(path, -1, width, height);
}

// Parses the number as loadImageFromURI does but does not look it up, since the handle table holds
// icons only.
uint64_t loadMenuFromURI(const IURI& uri) {
    if (!uri.isScheme(u"winHandle")) return 0;
    String path = uri.getPath();
    std::string digits = path.isNull() ? std::string() : path.toStdString();
    if (!digits.empty() && digits[0] == '/') digits.erase(0, 1);
    try {
        return String::toUInt64(String::fromStdString(digits));
    } catch (const CException&) {
        return 0;
    }
}

P<IURI> makeSystemIconURI(int32_t index) {
    return create<CURI>(String::fromStdString("winsysicon:" + std::to_string(index)));
}

// The index travels as the fragment, where loadIcon reads it; -1 asks for the default image.
P<IURI> makeIconFileURI(const IURI& file, int32_t index) {
    return uriOf(String(u"iconfile"), file.getPath(), String::fromInt(index));
}

// The URI owns the handle from here on: dropped without being loaded, it destroys the icon.
P<IURI> makeHandleIconURI(IconHandle handle) { return create<CWin32IconHandleURI>(handle); }

}  // namespace vesk::win32

VESK_DEFINE_GLOBAL(vesk::IIconFactory, vesk::win32::createIconFactory)
