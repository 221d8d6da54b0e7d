/*
 * Answers what kind of file an extension or URI names: its description, icon, perceived type and,
 * for extensions, the default application. The facts come from GIO's content type functions and
 * the globs2 files of the shared MIME database, which the helpers in the unnamed namespace turn
 * into plain strings. CFileTypesManager has two paths: enumeration builds one list of all
 * registered extensions plus category groups and keeps it in m_types, while single lookups go
 * through m_cache and never touch that list. Both run under the same recursive mutex.
 */
#include "vesk/win32/FileTypes.h"

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/win32/IconFactory.h"

namespace vesk::win32 {

namespace {

// One row per group that enumerateFileTypes appends after the single extensions.
// kPerceivedDocument has no row, so document types carry their perceived type but form no group.
struct Category {
    int32_t perceivedType;
    const char16_t* name;
    // Passed to localize together with name, the English text.
    const char16_t* key;
};
constexpr Category kCategories[] = {
    {kPerceivedImage, u"Image Files", u"vesk.CFileTypesManager.ImageFiles"},
    {kPerceivedAudio, u"Audio Files", u"vesk.CFileTypesManager.AudioFiles"},
    {kPerceivedVideo, u"Video Files", u"vesk.CFileTypesManager.VideoFiles"},
    {kPerceivedText, u"Text Files", u"vesk.CFileTypesManager.TextFiles"},
    {kPerceivedCompressed, u"Compressed Files", u"vesk.CFileTypesManager.CompressedFiles"},
    {kPerceivedSystem, u"System Files", u"vesk.CFileTypesManager.SystemFiles"},
};

// Strings that GLib allocates must go back through g_free, not delete. GText does this on every
// return path.
struct GFree {
    void operator()(void* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFree>;

// Works byte by byte on A to Z alone, independent of the locale, so the bytes of multibyte UTF-8
// characters stay as they are.
std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// Searching backwards from position 0 can match at the very start only, so the rest of the text is
// not scanned.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The content type the system names for a file name; empty when it only guesses.
std::string contentTypeOfName(const std::string& name) {
    gboolean uncertain = FALSE;
    // No file data is passed, so the guess rests on the name alone and the file is neither opened
    // nor required to exist.
    GText type(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
    if (!type || uncertain || g_content_type_is_unknown(type.get())) return std::string();
    return type.get();
}

String descriptionOf(const std::string& contentType) {
    GText description(g_content_type_get_description(contentType.c_str()));
    // A missing and an empty description both become the null String, which callers test with
    // isNull.
    if (!description || !*description.get()) return String();
    return String::fromStdString(description.get());
}

// The icon of a content type as a theme icon name or an absolute file; empty when it has none.
std::string iconLocationOf(const std::string& contentType, bool& isFile) {
    // Set before the first return, so the flag is valid even when the result is empty.
    isFile = false;
    GIcon* icon = g_content_type_get_icon(contentType.c_str());
    if (!icon) return std::string();
    std::string result;
    if (G_IS_THEMED_ICON(icon)) {
        // The names run from the most specific to the most general and belong to the icon, so they
        // must be copied before the unref below.
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        for (size_t i = 0; names && names[i] && result.empty(); ++i) {
            std::string name = names[i];
            // Symbolic variants are passed over, as are names the current theme lacks; the first
            // name left wins.
            if (name.find("-symbolic") == std::string::npos && themeHasIcon(String::fromStdString(name)))
                result = name;
        }
        // With no match in the theme, the generic name of the content type is taken, and after
        // that the first listed name, even though the theme did not confirm either of them.
        if (result.empty()) {
            GText generic(g_content_type_get_generic_icon_name(contentType.c_str()));
            if (generic) result = generic.get();
        }
        if (result.empty() && names && names[0]) result = names[0];
    } else if (G_IS_FILE_ICON(icon)) {
        GText path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
        // The path is null for an icon file without a local path; the result then stays empty and
        // isFile false.
        if (path) {
            result = path.get();
            isFile = true;
        }
    }
    g_object_unref(icon);
    return result;
}

// For callers that need a theme name for systemImageIndexFor: an icon that is a file gives an
// empty string instead of its path.
std::string iconNameOf(const std::string& contentType) {
    bool isFile = false;
    std::string location = iconLocationOf(contentType, isFile);
    return isFile ? std::string() : location;
}

// Leaves name and uri untouched when no default application exists. The two are filled
// independently, so a name can come back without a uri when the program is not found in the path.
void applicationOf(const std::string& contentType, String& name, P<IURI>& uri) {
    GAppInfo* app = g_app_info_get_default_for_type(contentType.c_str(), FALSE);
    if (!app) return;
    if (const char* display = g_app_info_get_name(app)) name = String::fromStdString(display);
    if (const char* executable = g_app_info_get_executable(app)) {
        GText path(g_find_program_in_path(executable));
        if (path) {
            try {
                uri = uriFromPath(String::fromStdString(path.get()));
            } catch (const CException&) {
                uri = nullptr;
            }
        }
    }
    g_object_unref(app);
}

// The extensions the shared MIME database knows, each with the content type of its strongest glob.
std::map<std::string, std::string> registeredExtensions() {
    // The order of this list decides ties between equal weights further down, so the user's data
    // folder has to stay in front of the system ones.
    std::vector<std::string> dirs;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome)
        dirs.push_back(dataHome);
    else if (home && *home)
        dirs.push_back(std::string(home) + "/.local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    // Splits at colons and skips empty parts. For "/a::/b" start goes 0, 3, 4 and then 7, which is
    // past the size 6 and ends the loop, leaving "/a" and "/b".
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) dirs.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    std::map<std::string, std::pair<int, std::string>> best;
    for (const std::string& dir : dirs) {
        // A folder without this file gives a stream that fails at once, so it adds nothing.
        std::ifstream in(dir + "/mime/globs2");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            size_t first = line.find(':');
            // A line reads weight:type:glob, perhaps with further fields. In "50:image/png:*.png"
            // the colons are at 2 and 12, giving weight 50, type "image/png" and glob "*.png".
            // Lines with fewer than two colons are dropped.
            size_t second = first == std::string::npos ? first : line.find(':', first + 1);
            if (second == std::string::npos) continue;
            size_t third = line.find(':', second + 1);
            std::string glob = line.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
            // Keeps globs of the form "*." plus at least one character; whole names and other
            // patterns describe no extension.
            if (glob.size() < 3 || glob[0] != '*' || glob[1] != '.') continue;
            // Drops the star but keeps the dot, so "*.tar.gz" becomes ".tar.gz".
            std::string extension = lowerAscii(glob.substr(1));
            // A wildcard left in the rest, as in "*.[ch]", would not be a literal extension.
            if (extension.find_first_of("*?[]") != std::string::npos) continue;
            int weight = std::atoi(line.substr(0, first).c_str());
            std::string type = line.substr(first + 1, second - first - 1);
            auto found = best.find(extension);
            // Earlier folders win at equal weight: the user's own database comes first.
            if (found == best.end() || weight > found->second.first) best[extension] = {weight, type};
        }
    }
    // Strips the weights. The map is sorted, so enumeration visits the extensions in byte order.
    std::map<std::string, std::string> result;
    for (auto& [extension, entry] : best) result.emplace(extension, entry.second);
    return result;
}

}  // namespace

// The first match wins, so the order of the tests matters. The prefixes come first, so an image
// type derived from a text type, such as SVG, is still an image.
int32_t perceivedTypeOfContentType(const std::string& type) {
    if (type.empty()) return kPerceivedUnknown;
    if (startsWith(type, "image/")) return kPerceivedImage;
    if (startsWith(type, "audio/")) return kPerceivedAudio;
    if (startsWith(type, "video/")) return kPerceivedVideo;
    static const char* const compressed[] = {
        "application/zip",       "application/x-7z-compressed", "application/vnd.rar", "application/x-rar",
        "application/gzip",      "application/x-bzip",          "application/x-bzip2", "application/x-xz",
        "application/x-tar",     "application/x-compress",      "application/zstd",    "application/x-lzma",
        "application/x-lzip",    "application/x-cpio",          "application/x-compressed-tar",
    };
    // g_content_type_is_a accepts the type itself and its subtypes, so formats derived from a
    // listed one are matched too.
    for (const char* parent : compressed)
        if (g_content_type_is_a(type.c_str(), parent)) return kPerceivedCompressed;
    static const char* const system[] = {
        "application/x-sharedlib", "application/x-executable", "application/x-ms-dos-executable",
        "application/x-msi",       "application/x-object",     "application/x-sharedlib",
    };
    for (const char* parent : system)
        if (g_content_type_is_a(type.c_str(), parent)) return kPerceivedSystem;
    static const char* const document[] = {
        "application/pdf", "application/msword", "application/rtf", "application/postscript",
        "application/vnd.oasis.opendocument.text", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
        "application/vnd.ms-excel", "application/vnd.ms-powerpoint",
    };
    // Must run before the text test: RTF, for one, can be registered as a kind of text/plain and
    // would come out as text.
    for (const char* parent : document)
        if (g_content_type_is_a(type.c_str(), parent)) return kPerceivedDocument;
    if (startsWith(type, "text/") || g_content_type_is_a(type.c_str(), "text/plain")) return kPerceivedText;
    return kPerceivedUnknown;
}

P<IURI> CFileType::getIconURI() {
    // An index from the system image list takes precedence over a stored URI.
    // getFileTypeForExtension stores a URI; the other two paths set an index.
    if (m_iconIndex >= 0) return makeSystemIconURI(m_iconIndex);
    return m_iconURI;
}

P<IEnum> CFileType::getExtensions() {
    // A new array on each call, so the enumerator does not depend on later changes to
    // m_extensions.
    P<CArray> list = create<CArray>();
    for (const String& extension : m_extensions) list->add(extension.operator->());
    return list->getEnum();
}

// Visits single extensions first, then the groups. The first complete run builds the list while
// visiting; later runs replay it. The visitor is called with the mutex held, which is recursive so
// that it may call back into the manager on the same thread.
bool CFileTypesManager::enumerateFileTypes(IFileTypeVisitor* visitor, void* context) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_complete) {
        // Iterates over a copy, so the loop does not depend on m_types while visitor code runs.
        std::vector<P<CFileType>> types = m_types;
        for (const P<CFileType>& type : types)
            if (visitor && !visitor->visitFileType(P<IFileType>(type), context)) return false;
        return true;
    }
    // An earlier run that its visitor stopped leaves partial lists with m_complete still false.
    // Without clearing, the next run would add the same extensions again.
    m_types.clear();
    m_members.clear();
    for (const auto& [extension, contentType] : registeredExtensions()) {
        P<CFileType> type = create<CFileType>();
        type->addExtension(String::fromStdString(extension));
        type->setDescription(descriptionOf(contentType));
        type->setIconIndex(systemImageIndexFor(String::fromStdString(iconNameOf(contentType))));
        int32_t perceived = perceivedTypeOfContentType(contentType);
        if (perceived != kPerceivedUnknown) {
            type->setPerceivedType(perceived);
            // The size before the push_back below is the position this type is about to take: the
            // first one gets 0. Positions stay valid because m_types only grows from here on.
            m_members[perceived].push_back(m_types.size());
        }
        m_types.push_back(type);
        if (visitor && !visitor->visitFileType(P<IFileType>(type), context)) return false;
    }
    for (const Category& category : kCategories) {
        P<CFileType> group = create<CFileType>();
        group->setDescription(localize(category.key, category.name));
        group->setPerceivedType(category.perceivedType);
        group->setGroup(true);
        for (size_t position : m_members[category.perceivedType]) {
            const P<CFileType>& member = m_types[position];
            // The group takes the icon of its first member whose index is at least 1; lower values
            // count as no icon yet.
            if (group->getIconIndex() < 1) group->setIconIndex(member->getIconIndex());
            for (const String& extension : member->extensions()) group->addExtension(extension);
        }
        // A category without any registered extension is neither listed nor visited.
        if (group->extensions().isEmpty()) continue;
        m_types.push_back(group);
        if (visitor) visitor->visitFileType(P<IFileType>(group), context);
    }
    // Reached only when no single type's visit stopped the run, so a replay always has the full
    // list.
    m_complete = true;
    return true;
}

// Returns null for an empty extension and for one without a known description. Only successful
// lookups are cached, so a failed one is worked out again next time.
P<IFileType> CFileTypesManager::getFileTypeForExtension(const String& extension) {
    if (extension.isNull() || extension.isEmpty()) return nullptr;
    std::string exact = extension.toStdString();
    std::string key = lowerAscii(exact);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto cached = m_cache.find(key);
    if (cached != m_cache.end()) return P<IFileType>(cached->second);

    // The guess needs a file name, so a stem is put in front: "png" and ".png" both become
    // "x.png".
    std::string name = "x" + (exact[0] == '.' ? exact : "." + exact);
    std::string contentType = contentTypeOfName(name);
    String description = contentType.empty() ? String() : descriptionOf(contentType);
    String applicationName(u"");
    P<IURI> applicationURI;
    // The application is looked up only for a described type, since without a description the
    // function returns null anyway.
    if (!description.isNull()) applicationOf(contentType, applicationName, applicationURI);

    std::string location;
    if (exact == ".exe") {
        P<IURI> stock = getGlobal<IIconFactory>()->getStockIconURI(2);
        location = stock->getPath().toStdString();
    } else if (!contentType.empty()) {
        bool isFile = false;
        location = iconLocationOf(contentType, isFile);
        if (!location.empty()) {
            if (isFile) {
                // Going through a URI turns the file path into the form a URI path has, as it
                // becomes the path of the winresicon URI below.
                P<IURI> file = uriFromPath(String::fromStdString(location));
                location = file->getPath().toStdString();
            }
            // A theme name such as "image-png" becomes "image-png,0". Stock icon paths are used as
            // they come, without this suffix.
            location += ",0";
        }
    }
    if (location.empty()) location = getGlobal<IIconFactory>()->getStockIconURI(1)->getPath().toStdString();
    if (description.isNull() || description.isEmpty() || location.empty()) return nullptr;

    P<CFileType> type = create<CFileType>();
    type->addExtension(extension);
    type->setDescription(description);
    type->setApplication(applicationName, applicationURI);
    int32_t perceived = perceivedTypeOfContentType(contentType);
    if (perceived != kPerceivedUnknown) type->setPerceivedType(perceived);
    type->setIconURI(create<CURI>(String(u"winresicon"), String::fromStdString(location), String(), String(),
                                  String(), String(), String()));
    m_cache.emplace(key, type);
    return P<IFileType>(type);
}

P<IFileType> CFileTypesManager::getFileTypeForURI(const IURI& uri) {
    String extensionText = uri.getExtension();
    std::string extension = extensionText.isNull() ? std::string() : lowerAscii(extensionText.toStdString());
    bool folder = uri.isDirectory();
    // Ordinary files depend on their extension alone and share one entry per extension. Folders,
    // .exe and .lnk files go on below and are looked up by path.
    if (!folder && extension != ".exe" && extension != ".lnk") {
        if (extension.empty()) return nullptr;
        return getFileTypeForExtension(String::fromStdString(extension));
    }
    std::string path;
    try {
        String text = pathFromURI(&uri, false);
        if (!text.isNull()) path = text.toStdString();
    } catch (const CException&) {
        return nullptr;
    }
    // Path keys share m_cache with the extension keys of getFileTypeForExtension. An empty path
    // gives no key, so such a result is neither looked up nor stored.
    std::string key = lowerAscii(path);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!key.empty()) {
        auto cached = m_cache.find(key);
        if (cached != m_cache.end()) return P<IFileType>(cached->second);
    }
    // Folders skip the guess, so a folder whose name ends in an extension is still a folder.
    // Without a path, the extension alone is guessed, as in "x.lnk".
    std::string contentType = folder ? std::string("inode/directory") : contentTypeOfName(path.empty() ? "x" + extension : path);
    if (contentType.empty()) return nullptr;
    String description = descriptionOf(contentType);
    if (description.isNull()) return nullptr;
    P<CFileType> type = create<CFileType>();
    if (!extension.empty()) type->addExtension(String::fromStdString(extension));
    type->setDescription(description);
    // Folders show the shell's folder icon, the one of the closed-folder stock icon.
    std::string icon = folder ? std::string("folder") : iconNameOf(contentType);
    type->setIconIndex(systemImageIndexFor(String::fromStdString(icon)));
    if (!key.empty()) m_cache.emplace(key, type);
    return P<IFileType>(type);
}

void createFileTypesManager(P<IFileTypesManager>& out) { out = create<CFileTypesManager>(); }

}  // namespace vesk::win32

VESK_DEFINE_GLOBAL(vesk::IFileTypesManager, vesk::win32::createFileTypesManager)
