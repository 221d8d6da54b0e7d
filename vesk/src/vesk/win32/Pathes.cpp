#include "vesk/win32/Pathes.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vesk/Exception.h"

namespace vesk::win32 {

namespace {

// Windows refuses these in names; files written here often end up on such file systems (USB sticks,
// shares). The zero character would cut the name short in every system call.
constexpr char kForbidden[] = "\"*/:<>?\\|";

// Expansion results are limited as the design's buffers were.
constexpr int32_t kMaxExpanded = 32000;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The raw (escaped) path of a URI as bytes: escapes become bytes, the stand-ins U+DC80..U+DCFF for
// undecodable bytes become those bytes, every other character its UTF-8.
std::string decodeRawPath(const String& raw) {
    const std::string text = raw.toStdString();
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 3;
        } else if (c == 0xED && i + 2 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xFE) == 0xB2) {
            // UTF-8 of U+DC80..U+DCFF.
            const unsigned cp = 0xD000u | ((unsigned(static_cast<unsigned char>(text[i + 1])) & 0x3Fu) << 6) |
                                (unsigned(static_cast<unsigned char>(text[i + 2])) & 0x3Fu);
            out.push_back(char(cp - 0xDC00u));
            i += 3;
        } else {
            out.push_back(char(c));
            ++i;
        }
    }
    return out;
}

bool isUTF8Sequence(const unsigned char* p, size_t left, size_t& length) {
    const unsigned char c = p[0];
    size_t n;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return false;
    }
    if (left < n) return false;
    for (size_t k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return false;
    length = n;
    return true;
}

// A relative path as the text of a URI reference. ":" is escaped as well, so that no first segment reads
// as a scheme; bytes that are not UTF-8 are escaped and so kept.
std::string escapeRelativePath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    const auto* b = reinterpret_cast<const unsigned char*>(path.data());
    for (size_t i = 0; i < path.size();) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            if (std::isalnum(c) || std::strchr("-._~/!$&'()*+,;=@", c)) {
                out.push_back(char(c));
            } else {
                out.push_back('%');
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 15]);
            }
            ++i;
            continue;
        }
        size_t n = 0;
        if (isUTF8Sequence(b + i, path.size() - i, n)) {
            out.append(path, i, n);
            i += n;
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
            ++i;
        }
    }
    return out;
}

// RFC 3986 dot-segment removal on a path whose segments are still escaped.
std::string removeDots(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> segments;
    size_t start = absolute ? 1 : 0;
    bool trailing = false;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string seg = path.substr(start, end - start);
        const bool last = end == path.size();
        if (seg == ".") {
            trailing = last;
        } else if (seg == "..") {
            if (!segments.empty() && segments.back() != "..")
                segments.pop_back();
            else if (!absolute)
                segments.push_back(seg);
            trailing = last;
        } else {
            segments.push_back(seg);
            trailing = false;
        }
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i) out.push_back('/');
        out += segments[i];
    }
    if (trailing && !out.empty() && out.back() != '/') out.push_back('/');
    return out;
}

bool schemesMatch(const IURI& a, const IURI& b) {
    return a.hasScheme() && b.hasScheme() && a.isScheme(b.getScheme());
}

// Path bytes (the code page keeps bytes that are not UTF-8) and back.
std::string bytesOf(const String& path) {
    if (path.isNull()) return std::string();
    const String cp = path.toCodePageUnterminated();
    return std::string(static_cast<const char*>(cp->getBuffer()), size_t(cp->getByteLength()));
}

String textOf(const std::string& bytes) { return String::copyFromCodePage(bytes.data(), int(bytes.size())); }

}  // namespace

bool pathBytesOfURI(const IURI& uri, std::string& path) {
    if (uri.hasScheme()) {
        if (!uri.isScheme(String(u"file"))) return false;
        // pathFromURI has removed the dot segments, "/.." ending at "/" as it does for the kernel.
        path = bytesOf(vesk::pathFromURI(&uri, false));
        return true;
    }
    path = uri.hasPath() ? decodeRawPath(uri.getRawPath()) : std::string();
    return true;
}

String CPathes::pathOfURI(const IURI* uri, bool uriTextForOtherSchemes) {
    if (!uri || uri->isEmpty()) return String::makeEmpty();
    std::string path;
    if (!pathBytesOfURI(*uri, path)) return uriTextForOtherSchemes ? uri->toString() : String::makeEmpty();
    return textOf(path);
}

P<IURI> CPathes::pathToURI(const String& path) {
    const std::string bytes = bytesOf(path);
    if (bytes.empty()) return create<CURI>();
    if (bytes[0] == '/') return uriFromPath(path);
    return create<CURI>(String::fromStdString(escapeRelativePath(bytes)));
}

String CPathes::getPathSeparator() { return String(u"/"); }

bool CPathes::fileExists(const IURI* uri) {
    try {
        if (!uri) return false;
        std::string path;
        if (!pathBytesOfURI(*uri, path) || path.empty() || path.find('\0') != std::string::npos) return false;
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    } catch (...) {
        return false;
    }
}

bool CPathes::checkFileName(const String& name, String& invalidCharacters) {
    // Every refused character is ASCII, so the UTF-8 bytes can be scanned one by one.
    const std::string text = name.toStdString();
    bool valid = true;
    for (char c : text) {
        if (c == '\0') {
            valid = false;
            continue;
        }
        if (!std::strchr(kForbidden, c)) continue;
        valid = false;
        if (!invalidCharacters.isEmpty()) invalidCharacters += ", ";
        const char one[2] = {c, 0};
        invalidCharacters += one;
    }
    return valid;
}

bool CPathes::isWithin(const IURI* uri, const IURI* location) {
    if (!uri || !location || !schemesMatch(*uri, *location)) return false;
    if (uri->isScheme(String(u"file"))) {
        // File names on Linux differ by letter case, so the paths compare exactly.
        std::string a, b;
        try {
            pathBytesOfURI(*uri, a);
            pathBytesOfURI(*location, b);
        } catch (const CURIError&) {
            return false;
        }
        if (!b.empty() && b.back() == '/') return a.compare(0, b.size(), b) == 0;
        return a == b;
    }
    // Elsewhere the host is part of the location, and ".." must not climb out of it.
    const String hostA = uri->getRawAuthority(), hostB = location->getRawAuthority();
    if (hostA.isNull() != hostB.isNull()) return false;
    if (!hostA.isNull() && hostA.toLower() != hostB.toLower()) return false;
    const std::string a = bytesOf(textOf(removeDots(bytesOf(uri->getRawPath()))).toLower());
    const std::string b = bytesOf(textOf(removeDots(bytesOf(location->getRawPath()))).toLower());
    if (!b.empty() && b.back() == '/') return a.compare(0, b.size(), b) == 0;
    return a == b;
}

String CPathes::expandEnvironmentStrings(const String& text) {
    const std::string in = bytesOf(text);
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        const size_t open = in.find('%', i);
        if (open == std::string::npos) {
            out.append(in, i, std::string::npos);
            break;
        }
        out.append(in, i, open - i);
        const size_t close = in.find('%', open + 1);
        if (close == std::string::npos) {
            out.append(in, open, std::string::npos);
            break;
        }
        const std::string name = in.substr(open + 1, close - open - 1);
        const char* value = name.empty() || name.find('=') != std::string::npos ? nullptr : std::getenv(name.c_str());
        if (value) {
            out += value;
            i = close + 1;
        } else {
            // Unknown names stay as written; the closing sign may open the next name.
            out.append(in, open, close - open);
            i = close;
        }
    }
    String result = textOf(out);
    if (result.length() >= kMaxExpanded) throw CError(String(u"error expanding environmental string"));
    return result;
}

String CPathes::unexpandEnvironmentStrings(const String& text) {
    static const char* const kNames[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME",
                                         "XDG_CONFIG_HOME", "HOME"};
    const std::string in = bytesOf(text);
    const char* best = nullptr;
    size_t bestLength = 0;
    for (const char* name : kNames) {
        const char* value = std::getenv(name);
        if (!value || value[0] != '/') continue;
        std::string v = value;
        while (v.size() > 1 && v.back() == '/') v.pop_back();
        if (v.size() <= 1 || v.size() <= bestLength) continue;
        // Only whole folder names count: "/home/ann" is not a prefix of "/home/anna".
        if (in.compare(0, v.size(), v) == 0 && (in.size() == v.size() || in[v.size()] == '/')) {
            best = name;
            bestLength = v.size();
        }
    }
    if (!best) return text.isNull() ? String::makeEmpty() : text;
    String result = textOf("%" + std::string(best) + "%" + in.substr(bestLength));
    if (result.length() >= kMaxExpanded) throw CError(String(u"error unexpanding environmental string"));
    return result;
}

void createPathes(P<IPathes>& out) { out = create<CPathes>(); }

}  // namespace vesk::win32

namespace vesk {

String pathOfURI(const IURI* uri, bool uriTextForOtherSchemes) {
    return getGlobal<IPathes>()->pathOfURI(uri, uriTextForOtherSchemes);
}

P<IURI> pathToURI(const String& path) { return getGlobal<IPathes>()->pathToURI(path); }

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IPathes, vesk::win32::createPathes)
