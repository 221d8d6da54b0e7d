/*
 * Splits URI text into its parts, rebuilds the text from them, resolves and relativizes one URI
 * against another, and converts between file URIs and path bytes. Each part except scheme, host
 * and port is held twice, raw (escapes kept) and decoded; the raw parts are the source, and the
 * decoded ones are derived from them or copied along. A part is a counted slice of a shared
 * buffer, and an absent part differs from a present, empty one. Whatever changes raw parts must
 * then rebuild the scheme-specific part, split the path and decode, in that order. Paths go to and
 * from bytes by way of the raw path, so that file names which are not UTF-8 survive.
 */
#include "vesk/URI.h"
#include "vesk/URIFromWide.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "vesk/Array.h"
#include "vesk/CharEncoding.h"
#include "vesk/CodePoints.h"
#include "vesk/Enum.h"
#include "vesk/Exception.h"
#include "vesk/Localize.h"

namespace vesk {

// ---- parts

CURIText::CURIText(std::u32string_view text) {
    if (text.empty()) {
        // Present and empty: one shared buffer that is never freed.
        static Buffer* const empty = [] {
            // Room for one character follows the header, though the text has none. The count
            // starts at 1 for the static pointer itself, a reference that nobody gives back.
            auto* b = new (::operator new(sizeof(Buffer) + sizeof(char32_t))) Buffer{};
            b->refs.store(1, std::memory_order_relaxed);
            return b;
        }();
        m_buffer = empty;
        // Adding a reference needs no ordering with other memory, so relaxed is enough.
        m_buffer->refs.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Header and characters share one allocation, which is why the buffer is built with placement
    // new and release() has to take it apart by hand.
    void* memory = ::operator new(sizeof(Buffer) + text.size() * sizeof(char32_t));
    m_buffer = new (memory) Buffer{};
    m_buffer->refs.store(1, std::memory_order_relaxed);
    std::memcpy(const_cast<char32_t*>(m_buffer->characters()), text.data(), text.size() * sizeof(char32_t));
    // Lengths and offsets are kept in 32 bits, while the allocation above is sized with size_t.
    m_length = uint32_t(text.size());
}

// Shares the buffer instead of copying characters. The start counts from the start of this slice,
// not of the buffer, and both numbers are clamped: on a text of 5 characters, slice(3, 10) gives
// the last 2. A slice of an absent text is absent; a slice of length 0 is present and empty.
CURIText CURIText::slice(size_t start, size_t length) const noexcept {
    CURIText part(*this);
    if (!part) return part;
    start = std::min<size_t>(start, m_length);
    part.m_start = m_start + uint32_t(start);
    part.m_length = uint32_t(std::min<size_t>(length, m_length - start));
    return part;
}

// Mirrors the constructor: the object was placed into raw memory from ::operator new, so a plain
// delete expression would not match it.
void CURIText::release(Buffer* buffer) noexcept {
    buffer->~Buffer();
    ::operator delete(buffer);
}

namespace {

using U32 = std::u32string;
using View = std::u32string_view;
using Text = CURI::Text;
constexpr size_t npos = U32::npos;

// Keeps null and empty apart: a null String becomes an absent part, any other String a present
// one, even with no characters. stringOf() is the way back.
Text textOf(const String& s) {
    if (s.isNull()) return Text();
    return Text(codepoints::of(s));
}

String stringOf(const Text& t) { return t ? codepoints::toString(*t) : String(); }

// ---- escaping

constexpr const char* kUserInfoAllowed = ";:,&=+$";
// No allowed set holds '%', so text passed through escape() is taken as unescaped: "a%20b" becomes
// "a%2520b".
constexpr const char* kPathAllowed = ";:,/@&=+$";
// Serves fragments as well as queries. It adds '?' to the path's set, since a '?' there no longer
// ends anything.
constexpr const char* kQueryAllowed = ";:,/?@&=+$";

// Characters from 0x80 up answer false and stay readable in the raw text; toASCIIString() is what
// escapes those. Zero is caught by the first test, before strchr could match it with the
// terminator.
bool alwaysEscaped(char32_t c) {
    if (c <= 0x20 || c == 0x7F) return true;
    return c < 0x80 && std::strchr("\"#$%&+,/:;<=>?@[\\]^`{|}", int(c)) != nullptr;
}

bool mustEscape(char32_t c, const char* allowed) {
    // strchr also finds the terminating zero of its string, so without c > 0 a zero character
    // would count as allowed.
    return alwaysEscaped(c) && !(c > 0 && c < 0x80 && std::strchr(allowed, int(c)) != nullptr);
}

// Takes one byte, 0 to 255, and writes upper-case digits: 0x2F gives "%2F".
void appendEscape(U32& out, unsigned byte) {
    static const char kHex[] = "0123456789ABCDEF";
    out.push_back(U'%');
    out.push_back(char32_t(kHex[byte >> 4 & 0xF]));
    out.push_back(char32_t(kHex[byte & 0xF]));
}

U32 escape(View t, const char* allowed) {
    U32 out;
    out.reserve(t.size());
    for (char32_t c : t) {
        // mustEscape() holds only for characters below 0x80, so the value passed on fits one byte
        // and one escape.
        if (mustEscape(c, allowed))
            appendEscape(out, unsigned(c));
        else
            out.push_back(c);
    }
    return out;
}

Text escape(const Text& t, const char* allowed) {
    // An absent part stays absent. Escaping it to an empty one would make compose() write a stray
    // "?" or "#".
    if (!t) return Text();
    return Text(escape(*t, allowed));
}

int hexValue(char32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    return -1;
}

// The byte of a "%XY" at i, or -1.
int escapedByte(View s, size_t i) {
    // An index at or past the end also answers -1; unescape() relies on that when it looks ahead
    // for continuation bytes.
    if (i + 2 >= s.size() || s[i] != '%') return -1;
    const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
    return hi < 0 || lo < 0 ? -1 : hi << 4 | lo;
}

// Looks at the lead byte alone. ASCII, continuation bytes and 0xF8 upwards answer 1, which callers
// read as "starts no multi-byte character".
int utf8Length(unsigned lead) {
    if (lead >= 0xC0 && lead < 0xE0) return 2;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    return 1;
}

// Strict UTF-8 of n bytes (no overlong forms, no surrogates); false when invalid.
bool decodeUTF8(const unsigned char* b, int n, char32_t& cp) {
    // The smallest value that needs n bytes, indexed by n. Anything below it is an overlong form:
    // C0 80 decodes to 0, which is under 0x80, and is refused.
    static const uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (n < 2 || n > 4 || utf8Length(b[0]) != n) return false;
    // The shift leaves the payload bits of the lead byte: 0x1F for 2 bytes, 0x0F for 3, 0x07 for
    // 4. E2 82 AC starts with 2, grows to 0x82 and ends as 0x20AC.
    uint32_t value = b[0] & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        if ((b[k] & 0xC0) != 0x80) return false;
        value = value << 6 | (b[k] & 0x3F);
    }
    if (value < kMinimum[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    cp = value;
    return true;
}

// Decoding (prePass false) replaces every escape; the parsing pre-pass replaces only escapes that form
// non-ASCII UTF-8 characters. A lone non-UTF-8 byte stays escaped there, so file names keep their bytes.
Text unescape(const Text& t, bool prePass) {
    if (!t) return Text();
    const View s = *t;
    // Most texts hold no escape at all: they share the text they decode.
    if (s.find(U'%') == View::npos) return t;
    // Reserving the source length is enough, since the output is never longer than the input: an
    // escape of three characters yields at most three.
    U32 out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != U'%') {
            // The run up to the next escape in one piece.
            size_t end = s.find(U'%', i);
            if (end == View::npos) end = s.size();
            out.append(s.substr(i, end - i));
            i = end;
            continue;
        }
        // From here s[i] is a '%'. A '%' without two hex digits is kept as it stands, and only
        // that one character is passed over, so "%%41" decodes to "%A".
        const int v = escapedByte(s, i);
        if (v < 0) {
            out.push_back(s[i++]);
            continue;
        }
        if (v < 0x80) {
            // ASCII escapes must outlive the pre-pass: a "%2F" or "%3F" turned into its character
            // before parse() cuts the text would be taken for a separator.
            if (prePass)
                out.append(s.substr(i, 3));
            else
                out.push_back(char32_t(v));
            i += 3;
            continue;
        }
        // Try to join this escape with the ones right behind it into one character.
        const int n = utf8Length(unsigned(v));
        if (n > 1) {
            unsigned char bytes[4] = {static_cast<unsigned char>(v)};
            int k = 1;
            for (; k < n; ++k) {
                // Each escape is three characters wide, so the k-th following byte sits at i + 3 *
                // k. A plain character there breaks the sequence.
                const int next = escapedByte(s, i + 3 * size_t(k));
                if (next < 0) break;
                bytes[k] = static_cast<unsigned char>(next);
            }
            char32_t cp;
            // k == n says that all the bytes were there. "%C3%A9" becomes the single character
            // U+00E9 and moves i on by 6.
            if (k == n && decodeUTF8(bytes, n, cp)) {
                out.push_back(cp);
                i += 3 * size_t(n);
                continue;
            }
        }
        // The byte belongs to no valid character. Decoding gives the character of the same number,
        // so "%E9" becomes U+00E9. Only this escape is consumed; the next one gets its own try.
        if (prePass)
            out.append(s.substr(i, 3));
        else
            out.push_back(char32_t(v));
        i += 3;
    }
    return Text(out);
}

// ---- dot segments

// One pass over the segments, each kept or dropped once, so that long paths stay linear. ".." drops the
// segment before it; at the start of the path and at the root (an empty first segment) it stays as
// written, unless clampAtRoot, which drops it at the root as the kernel does with a file path.
template <class S, class V>
S removeDotSegments(V p, bool clampAtRoot = false) {
    // A segment is remembered by its place in p, so nothing is copied until the join at the end.
    // dots marks a ".." that was kept, which a later ".." must not cancel.
    struct Kept {
        size_t start, length;
        bool dots;
    };
    std::vector<Kept> kept;
    for (size_t start = 0;;) {
        size_t end = p.find('/', start);
        const bool last = end == V::npos;
        if (last) end = p.size();
        const size_t length = end - start;
        // p[start] is read only after the length test, so an empty segment at the end of the text
        // is not read past.
        const bool dot = length == 1 && p[start] == '.';
        const bool dots = length == 2 && p[start] == '.' && p[start + 1] == '.';
        if (dot) {
            // A closing "." or a resolved closing ".." leaves an empty segment, which the join
            // turns into the trailing "/": "a/." gives "a/".
            if (last) kept.push_back({end, 0, false});
        } else if (dots) {
            // An absolute path begins with "/", so its first segment is empty; when that is all
            // that is kept, we stand at the root.
            const bool atRoot = kept.size() == 1 && kept[0].length == 0;
            // "/a/../b" drops "a" and gives "/b", while in "../.." the second ".." finds only
            // another ".." and both stay.
            if (!kept.empty() && !kept.back().dots && !atRoot) {
                kept.pop_back();
                if (last) kept.push_back({end, 0, false});
            } else if (atRoot && clampAtRoot) {
                // At the root the ".." simply vanishes: "/../a" becomes "/a", and "/.." needs the
                // empty segment to become "/" and not an empty text.
                if (last) kept.push_back({end, 0, false});
            } else {
                // Nothing to cancel: a relative path keeps climbing, and without the clamp "/../a"
                // stays as written.
                kept.push_back({start, length, true});
            }
        } else {
            kept.push_back({start, length, false});
        }
        if (last) break;
        start = end + 1;
    }
    S out;
    out.reserve(p.size());
    for (size_t k = 0; k < kept.size(); ++k) {
        if (k) out.push_back('/');
        out.append(p.substr(kept[k].start, kept[k].length));
    }
    return out;
}

// S appears only as the template's return type and cannot be deduced, so this overload fixes both
// types. It also leaves clampAtRoot off, as URI paths want here.
U32 removeDotSegments(View p) { return removeDotSegments<U32, View>(p); }

// Whether p has a "." or ".." segment: one begins the text or follows a "/".
bool hasDotSegment(View p) { return (!p.empty() && p[0] == '.') || p.find(U"/.") != View::npos; }

Text removeDots(Text t) {
    // A text without such segments comes back sharing its buffer. The test may say yes too often,
    // as for ".profile"; that costs a pass which changes nothing.
    if (!t || !hasDotSegment(*t)) return t;
    return Text(removeDotSegments(*t));
}

Text nullIfEmpty(View s) {
    if (s.empty()) return Text();
    return Text(s);
}

Text nullIfEmpty(const Text& t) {
    if (!t || t->empty()) return Text();
    return t;
}

// Compares character by character through the case table, so pairs whose cases differ in length do
// not match.
bool equalsIgnoreCase(View a, View b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (g_caseTable.toLower(a[i]) != g_caseTable.toLower(b[i])) return false;
    return true;
}

bool equalsIgnoreCase(const Text& a, const String& b) {
    if (!a || b.isNull()) return false;
    return equalsIgnoreCase(*a, codepoints::of(b));
}

// Decimal digits only, no sign, the whole text, within 32 bits.
bool parsePort(View text, int32_t& port) {
    // No digits is a failure, not port 0. The out parameter is written only on success.
    if (text.empty()) return false;
    int64_t value = 0;
    for (char32_t c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value stays small enough that the next step cannot overflow
        // 64 bits, however long the text: 2147483647 passes, 2147483648 fails.
        if (value > INT32_MAX) return false;
    }
    port = int32_t(value);
    return true;
}

// The raw path without one leading "/", cut at every "/" as the separator tokenizer does.
std::vector<Text> pathSegments(const Text& rawPath) {
    std::vector<Text> segments;
    if (!rawPath) return segments;
    const View p = *rawPath;
    // "/a//b/" gives "a", an absent segment and "b": two slashes in a row enclose an empty
    // segment, but the closing "/" adds none. Segments are slices of rawPath and stay escaped.
    size_t pos = p.empty() || p[0] != '/' ? 0 : 1;
    while (pos < p.size()) {
        size_t end = p.find(U'/', pos);
        if (end == npos) end = p.size();
        if (end == pos)
            segments.emplace_back();
        else
            segments.push_back(rawPath.slice(pos, end - pos));
        // Steps over the separator, or stops at the end where there is none.
        pos = end < p.size() ? end + 1 : end;
    }
    return segments;
}

U32 concat(std::initializer_list<View> pieces) {
    // Summing the sizes first lets the result be built with one allocation.
    size_t size = 0;
    for (View piece : pieces) size += piece.size();
    U32 out;
    out.reserve(size);
    for (View piece : pieces) out.append(piece);
    return out;
}

}  // namespace

// ---- construction

CURI::CURI() = default;

// Goes round textOf() so that parse() gets a present text, which it dereferences unchecked.
CURI::CURI(const String& text) { parse(Text(codepoints::of(text))); }

// The reference is copied first and then resolved in place; with a null base it stays as it was.
CURI::CURI(const IURI* base, const IURI* reference) {
    if (reference) copyFrom(*reference);
    resolve(base);
}

CURI::CURI(const IURI* other) {
    if (other) copyFrom(*other);
}

CURI::CURI(const CURI& other) : IBase(other), IURI(other), CObject(other) { copyFrom(other); }

// Builds a URI from unescaped parts, where parse() takes escaped text. Host and port go in
// unescaped, the other parts are escaped here.
CURI::CURI(const String& scheme, const String& path, const String& host, const String& portText,
           const String& userInfo, const String& query, const String& fragment) {
    m_scheme = textOf(scheme);
    // A URI is relative exactly when it has no scheme.
    m_relative = !m_scheme;
    m_hierarchical = true;
    m_rawUserInfo = escape(textOf(userInfo), kUserInfoAllowed);
    m_host = textOf(host);
    m_portText = textOf(portText);
    if (m_portText && !parsePort(*m_portText, m_port)) throw CParseError(String(u"Error parsing integer."));
    // Any one of the three makes an authority, so user info alone gives "user@".
    if (m_rawUserInfo || m_host || m_portText) {
        U32 authority;
        if (m_rawUserInfo) authority += concat({*m_rawUserInfo, U"@"});
        if (m_host) authority += *m_host;
        if (m_portText) authority += concat({U":", *m_portText});
        m_rawAuthority = Text(authority);
    }
    if (!path.isNull()) {
        U32 p = codepoints::of(path);
        // Without the slash the path would run into the host: host "h" and path "a" must give
        // "//h/a". An empty path becomes "/" for the same reason.
        if (m_host && (p.empty() || p[0] != '/')) p.insert(p.begin(), U'/');
        m_rawPath = removeDots(Text(escape(p, kPathAllowed)));
    }
    m_rawQuery = escape(textOf(query), kQueryAllowed);
    m_rawFragment = escape(textOf(fragment), kQueryAllowed);
    // The last three steps work on the raw parts set above; decodeAll() must come last because it
    // also decodes what the other two produce.
    rebuildSchemeSpecificPart();
    splitPath();
    decodeAll();
}

CURI::~CURI() = default;

CURI& CURI::operator=(const CURI& other) {
    if (this != &other) copyFrom(other);
    return *this;
}

CURI& CURI::operator=(const IURI& other) {
    // Both sides are compared as IURI pointers, since the other object is known only by that base.
    if (static_cast<const IURI*>(this) != &other) copyFrom(other);
    return *this;
}

void CURI::copyFrom(const IURI& other) {
    // Another CURI is copied part by part, sharing its text buffers. A new member has to be added
    // to this list and to the one below, or copies lose it.
    if (const CURI* uri = dynamic_cast<const CURI*>(&other)) {
        m_scheme = uri->m_scheme;
        m_rawSchemeSpecificPart = uri->m_rawSchemeSpecificPart;
        m_schemeSpecificPart = uri->m_schemeSpecificPart;
        m_rawAuthority = uri->m_rawAuthority;
        m_authority = uri->m_authority;
        m_rawUserInfo = uri->m_rawUserInfo;
        m_userInfo = uri->m_userInfo;
        m_host = uri->m_host;
        m_portText = uri->m_portText;
        m_port = uri->m_port;
        m_rawPath = uri->m_rawPath;
        m_path = uri->m_path;
        m_rawFileName = uri->m_rawFileName;
        m_fileName = uri->m_fileName;
        m_rawName = uri->m_rawName;
        m_name = uri->m_name;
        m_rawExtension = uri->m_rawExtension;
        m_extension = uri->m_extension;
        m_rawDirectory = uri->m_rawDirectory;
        m_directory = uri->m_directory;
        m_rawQuery = uri->m_rawQuery;
        m_query = uri->m_query;
        m_rawFragment = uri->m_rawFragment;
        m_fragment = uri->m_fragment;
        m_relative = uri->m_relative;
        m_hierarchical = uri->m_hierarchical;
        return;
    }
    // Any other implementation is read through its getters. Decoded parts are taken as it gives
    // them and not derived again from the raw ones.
    m_scheme = textOf(other.getScheme());
    m_rawSchemeSpecificPart = textOf(other.getRawSchemeSpecificPart());
    m_schemeSpecificPart = textOf(other.getSchemeSpecificPart());
    m_rawAuthority = textOf(other.getRawAuthority());
    m_authority = textOf(other.getAuthority());
    m_rawUserInfo = textOf(other.getRawUserInfo());
    m_userInfo = textOf(other.getUserInfo());
    m_host = textOf(other.getHost());
    m_portText = textOf(other.getPortText());
    m_port = other.getPort();
    m_rawPath = textOf(other.getRawPath());
    m_path = textOf(other.getPath());
    m_rawFileName = textOf(other.getRawFileName());
    m_fileName = textOf(other.getFileName());
    m_rawName = textOf(other.getRawName());
    m_name = textOf(other.getName());
    m_rawExtension = textOf(other.getRawExtension());
    m_extension = textOf(other.getExtension());
    m_rawDirectory = textOf(other.getRawDirectory());
    m_directory = textOf(other.getDirectory());
    m_rawQuery = textOf(other.getRawQuery());
    m_query = textOf(other.getQuery());
    m_rawFragment = textOf(other.getRawFragment());
    m_fragment = textOf(other.getFragment());
    m_relative = other.isRelative();
    m_hierarchical = other.isHierarchical();
}

// Expects a present text and a fresh object: parts that the text lacks are mostly left untouched,
// not reset.
void CURI::parse(Text input) {
    const Text text = unescape(input, true);
    const View t = *text;
    // A ':' ends a scheme only if no '/', '?' or '#' comes before it: "a:b" has the scheme "a",
    // "a/b:c" has none.
    const size_t first = t.find_first_of(U":/?#");
    if (first != npos && t[first] == ':') {
        m_scheme = text.slice(0, first);
        m_rawSchemeSpecificPart = text.slice(first + 1);
        m_relative = false;
    } else {
        m_rawSchemeSpecificPart = text;
        m_relative = true;
    }
    const Text& ssp = m_rawSchemeSpecificPart;
    const View s = *ssp;
    // A scheme not followed by "/" makes an opaque URI. All the rest is its path, with any '?' or
    // '#' in it, so "mailto:x?y" has the path "x?y" and no query.
    if (m_scheme && (s.empty() || s[0] != '/')) {
        m_hierarchical = false;
        m_rawPath = ssp;
    } else {
        m_hierarchical = true;
        // pos moves over authority, path, query and fragment in this order; each step starts where
        // the one before it stopped.
        size_t pos = 0;
        bool relativePath = false;
        // Needs no scheme: "//h/p" is a relative URI that has an authority.
        if (s.compare(0, 2, U"//") == 0) {
            size_t end = s.find_first_of(U"/?#", 2);
            if (end == npos) end = s.size();
            m_rawAuthority = ssp.slice(2, end - 2);
            parseAuthority();
            pos = end;
        } else if (m_relative && (s.empty() || s[0] != '/')) {
            relativePath = true;
        }
        if ((pos < s.size() && s[pos] == '/') || relativePath) {
            size_t end = s.find_first_of(U"?#", pos);
            if (end == npos) end = s.size();
            // An empty path counts as absent, so "?q" has a query and no path. resolve() depends
            // on that to know what a reference leaves out.
            m_rawPath = nullIfEmpty(ssp.slice(pos, end - pos));
            pos = end;
        }
        if (pos < s.size() && s[pos] == '?') {
            // Only '#' ends a query, so a further '?' belongs to it. "a?" has a query that is
            // present and empty, and compose() writes its "?" again.
            size_t end = s.find(U'#', pos + 1);
            if (end == npos) end = s.size();
            m_rawQuery = ssp.slice(pos + 1, end - pos - 1);
            pos = end;
        }
        if (pos < s.size() && s[pos] == '#') m_rawFragment = ssp.slice(pos + 1);
    }
    splitPath();
    decodeAll();
}

void CURI::parseAuthority() {
    // resolve() calls this on an object that already has parts, so the old ones must go before the
    // new authority is read.
    m_rawUserInfo.reset();
    m_host.reset();
    m_portText.reset();
    m_port = -1;
    if (!m_rawAuthority) return;
    const View a = *m_rawAuthority;
    size_t hostStart = 0;
    const size_t at = a.find(U'@');
    if (at != npos) {
        m_rawUserInfo = m_rawAuthority.slice(0, at);
        hostStart = at + 1;
    }
    // The last ':' or ']' decides. In "[::1]:80" it is the ':' before the port; in "[::1]" it is
    // the bracket, so the colons of the address are not taken for a port mark.
    const size_t mark = a.find_last_of(U":]");
    // A mark before the host belongs to the user info: "u:p@h" has the host "h" and no port.
    if (mark == npos || mark < hostStart || a[mark] == ']') {
        m_host = m_rawAuthority.slice(hostStart);
    } else {
        m_host = m_rawAuthority.slice(hostStart, mark - hostStart);
        m_portText = m_rawAuthority.slice(mark + 1);
        // When the port is not a number the authority is not split at all: "h:x" has no host, user
        // info or port, and its text remains only in the raw authority.
        if (!parsePort(*m_portText, m_port)) {
            m_rawUserInfo.reset();
            m_host.reset();
            m_portText.reset();
            m_port = -1;
        }
    }
}

// Derives file name, name, extension and directory as slices of the raw path. Cutting before
// decoding keeps an escaped "/" inside the name it belongs to.
void CURI::splitPath() {
    m_rawFileName.reset();
    m_rawName.reset();
    m_rawExtension.reset();
    m_rawDirectory.reset();
    if (!m_rawPath || m_rawPath->empty()) return;
    const View p = *m_rawPath;
    // A closing slash means a folder, which has a name but no file name: "/a/b/" gives the name
    // "b" and the directory "/a/".
    if (p.back() == '/') {
        if (p.size() == 1) {
            // The root is its own directory and has no name.
            m_rawDirectory = m_rawPath;
            return;
        }
        const size_t slash = p.rfind(U'/', p.size() - 2);
        if (slash == npos) return;
        m_rawName = m_rawPath.slice(slash + 1, p.size() - 2 - slash);
        m_rawDirectory = m_rawPath.slice(0, slash + 1);
        return;
    }
    const size_t slash = p.rfind(U'/');
    m_rawFileName = slash == npos ? m_rawPath : m_rawPath.slice(slash + 1);
    m_rawName = m_rawFileName;
    // The extension starts at the last dot and includes it: "x.tar.gz" has ".gz", and ".profile"
    // is all extension. The name still contains it.
    const size_t dot = m_rawFileName->rfind(U'.');
    if (dot != npos) m_rawExtension = m_rawFileName.slice(dot);
    if (slash != npos) m_rawDirectory = m_rawPath.slice(0, slash + 1);
}

void CURI::decodeAll() {
    m_schemeSpecificPart = unescape(m_rawSchemeSpecificPart, false);
    m_authority = unescape(m_rawAuthority, false);
    m_userInfo = unescape(m_rawUserInfo, false);
    // Dot segments are removed after decoding, as a "." written "%2E" only shows then. The raw
    // path keeps the escaped form.
    m_path = removeDots(unescape(m_rawPath, false));
    m_fileName = unescape(m_rawFileName, false);
    m_name = unescape(m_rawName, false);
    m_extension = unescape(m_rawExtension, false);
    m_directory = unescape(m_rawDirectory, false);
    m_query = unescape(m_rawQuery, false);
    m_fragment = unescape(m_rawFragment, false);
}

// Must run after the raw parts change and before decodeAll(), which decodes the text built here.
// The result is present even when all the parts are absent.
void CURI::rebuildSchemeSpecificPart() {
    U32 s;
    if (m_rawAuthority) s += concat({U"//", *m_rawAuthority});
    if (m_rawPath) s += *m_rawPath;
    if (m_rawQuery) s += concat({U"?", *m_rawQuery});
    if (m_rawFragment) s += concat({U"#", *m_rawFragment});
    m_rawSchemeSpecificPart = Text(s);
}

// Joins the raw parts, so existing escapes are not escaped twice. It serves opaque URIs too, as
// parse() puts their whole remainder into the raw path.
U32 CURI::compose() const {
    U32 out;
    if (m_scheme) out += concat({*m_scheme, U":"});
    if (m_rawAuthority) out += concat({U"//", *m_rawAuthority});
    if (m_rawPath) out += *m_rawPath;
    if (m_rawQuery) out += concat({U"?", *m_rawQuery});
    if (m_rawFragment) out += concat({U"#", *m_rawFragment});
    return out;
}

// ---- getters

bool CURI::isEmpty() const {
    // A present but empty query or fragment counts as content; only the path may be present and
    // empty.
    return !m_scheme && !m_userInfo && !m_host && !m_portText && !m_query && !m_fragment &&
           (!m_path || m_path->empty());
}
bool CURI::isRelative() const { return m_relative; }
bool CURI::isHierarchical() const { return m_hierarchical; }
bool CURI::isDirectory() const { return m_path && !m_path->empty() && m_path->back() == '/'; }
bool CURI::hasScheme() const { return bool(m_scheme); }
bool CURI::isScheme(const String& name) const { return equalsIgnoreCase(m_scheme, name); }
String CURI::getScheme() const { return stringOf(m_scheme); }
String CURI::getSchemeSpecificPart() const { return stringOf(m_schemeSpecificPart); }
String CURI::getRawSchemeSpecificPart() const { return stringOf(m_rawSchemeSpecificPart); }
bool CURI::hasAuthority() const { return bool(m_authority); }
String CURI::getAuthority() const { return stringOf(m_authority); }
String CURI::getRawAuthority() const { return stringOf(m_rawAuthority); }
bool CURI::hasUserInfo() const { return bool(m_userInfo); }
String CURI::getUserInfo() const { return stringOf(m_userInfo); }
String CURI::getRawUserInfo() const { return stringOf(m_rawUserInfo); }
bool CURI::hasHost() const { return bool(m_host); }
String CURI::getHost() const { return stringOf(m_host); }
bool CURI::hasPort() const { return bool(m_portText); }
String CURI::getPortText() const { return stringOf(m_portText); }
int32_t CURI::getPort() const { return m_port; }
bool CURI::hasPath() const { return bool(m_path); }
String CURI::getPath() const { return stringOf(m_path); }
String CURI::getRawPath() const { return stringOf(m_rawPath); }
bool CURI::hasFileName() const { return bool(m_fileName); }
String CURI::getFileName() const { return stringOf(m_fileName); }
String CURI::getRawFileName() const { return stringOf(m_rawFileName); }
bool CURI::hasName() const { return bool(m_name); }
String CURI::getName() const { return stringOf(m_name); }
String CURI::getRawName() const { return stringOf(m_rawName); }
bool CURI::isExtension(const String& ext) const {
    // An empty ext asks whether there is no extension, while a null one matches nothing. Otherwise
    // ext must include the dot, as the stored extension does.
    if (!m_extension) return !ext.isNull() && ext.isEmpty();
    return equalsIgnoreCase(m_extension, ext);
}
bool CURI::hasExtension() const { return bool(m_extension); }
String CURI::getExtension() const { return stringOf(m_extension); }
String CURI::getRawExtension() const { return stringOf(m_rawExtension); }
bool CURI::hasDirectory() const { return bool(m_directory); }
String CURI::getDirectory() const { return stringOf(m_directory); }
String CURI::getRawDirectory() const { return stringOf(m_rawDirectory); }

P<IURI> CURI::getParentURI() const {
    if (!m_directory) return nullptr;
    // Passes decoded parts because this constructor escapes them again; raw ones would be escaped
    // twice. Query and fragment go along, so "/a/b.txt?q" has the parent "/a/?q".
    return create<CURI>(getScheme(), getDirectory(), getHost(), getPortText(), getUserInfo(), getQuery(),
                        getFragment());
}

P<IURI> CURI::getDirectoryURI() const {
    // A path ending in "/" is already the folder, so the answer is a copy and not the folder above
    // it.
    if (isDirectory()) return create<CURI>(*this);
    return getParentURI();
}

bool CURI::hasQuery() const { return bool(m_query); }
String CURI::getQuery() const { return stringOf(m_query); }
String CURI::getRawQuery() const { return stringOf(m_rawQuery); }

P<IConstEnum> CURI::getQueryParameterNames() const {
    P<IArray> names = createArray(10);
    if (m_query) {
        const View q = *m_query;
        size_t pos = 0;
        while (pos < q.size()) {
            size_t end = q.find(U'&', pos);
            if (end == npos) end = q.size();
            if (end == pos) {
                // An empty piece adds a null entry: "a=1&&b" lists "a", null and "b".
                names->add(String().get());
            } else {
                const View piece = q.substr(pos, end - pos);
                // Without a '=', find() answers npos and substr() takes the whole piece as the
                // name.
                names->add(codepoints::toString(piece.substr(0, piece.find(U'='))).get());
            }
            pos = end < q.size() ? end + 1 : end;
        }
    }
    return names->getConstEnum();
}

// Answers the value of the first match, ignoring case. A parameter without '=' is not found,
// whereas one with nothing after the '=' gives an empty value.
String CURI::getQueryParameter(const String& name) const {
    if (!m_query || name.isNull()) return String();
    const View q = *m_query;
    const U32 wanted = codepoints::of(name);
    for (size_t pos = 0; pos != npos && pos <= q.size();) {
        // The '=' must stand exactly where the name would end. Looking for "a" in "ab=1&a=2", the
        // first piece has 'b' there and is skipped; the second matches. The bounds test comes
        // first, so substr() stays in range.
        const size_t eq = pos + wanted.size();
        if (eq < q.size() && q[eq] == '=' && equalsIgnoreCase(q.substr(pos, wanted.size()), wanted)) {
            size_t end = q.find(U'&', eq + 1);
            if (end == npos) end = q.size();
            return stringOf(unescape(m_query.slice(eq + 1, end - eq - 1), false));
        }
        pos = q.find(U'&', pos);
        // pos is always the start of a piece. A closing '&' puts it at the very end, which the
        // loop condition allows; the next round then finds nothing and stops.
        if (pos != npos) ++pos;
    }
    return String();
}

bool CURI::hasFragment() const { return bool(m_fragment); }
String CURI::getFragment() const { return stringOf(m_fragment); }
String CURI::getRawFragment() const { return stringOf(m_rawFragment); }
bool CURI::isRootPath() const { return m_path && *m_path == U"/"; }
bool CURI::isInRootDirectory() const { return m_directory && *m_directory == U"/"; }

// ---- resolution and relativization

void CURI::resolve(const IURI* base) {
    if (!m_relative || !base) return;
    if (!m_scheme && !m_authority && !m_path && !m_query) {
        // Saved first, because copyFrom() overwrites every part, the fragment included.
        const Text rawFragment = m_rawFragment, fragment = m_fragment;
        copyFrom(*base);
        m_rawFragment = rawFragment;
        m_fragment = fragment;
        // The copied scheme-specific part still ends in the base's fragment and has to be built
        // again.
        if (m_hierarchical) {
            rebuildSchemeSpecificPart();
            m_schemeSpecificPart = unescape(m_rawSchemeSpecificPart, false);
        }
    } else {
        if (base->hasScheme()) m_scheme = textOf(base->getScheme());
        // A reference with its own authority takes nothing but the scheme from the base, so its
        // other parts are already right.
        if (!m_authority) {
            const Text baseAuthority = textOf(base->getRawAuthority());
            if (baseAuthority) m_rawAuthority = baseAuthority;
            // An absolute path stands as it is; only a relative or absent one is merged with the
            // base's.
            if (!m_rawPath || m_rawPath->empty() || (*m_rawPath)[0] != '/') {
                const Text basePath = textOf(base->getRawPath());
                if (basePath && !basePath->empty()) {
                    const size_t slash = basePath->rfind(U'/');
                    // Whatever follows the base's last "/" is dropped before joining: "../c"
                    // against "/a/b" becomes "/a/../c" and then "/c".
                    U32 merged = slash == npos ? U32() : U32(basePath->substr(0, slash + 1));
                    if (m_rawPath) merged += *m_rawPath;
                    m_rawPath = nullIfEmpty(removeDotSegments(merged));
                } else if (baseAuthority && m_rawPath) {
                    // A base with an authority and no path stands for "/": "g" against "ftp://a" is "ftp://a/g".
                    m_rawPath = nullIfEmpty(removeDotSegments(concat({U"/", *m_rawPath})));
                }
            }
            rebuildSchemeSpecificPart();
            // The authority may now be the base's, so host and port are read from it again before
            // everything is decoded.
            parseAuthority();
            splitPath();
            decodeAll();
        }
    }
    // Against a base that has no scheme either, the result is still relative.
    if (m_scheme) m_relative = false;
}

void CURI::relativize(const IURI* base) {
    if (m_relative || !m_scheme || !base) return;
    const Text baseScheme = textOf(base->getScheme());
    // Schemes are compared exactly here, case included, unlike in isScheme().
    if (!baseScheme || *baseScheme != *m_scheme) return;
    // A URI of another host is not relative to this base: the result would resolve to the wrong place.
    if (!(textOf(base->getRawAuthority()) == m_rawAuthority)) return;
    const std::vector<Text> segments = pathSegments(m_rawPath);
    const Text basePath = textOf(base->getRawPath());
    const std::vector<Text> baseSegments = pathSegments(basePath);
    // The index of the last segment that both paths share from the start, or -1 for none.
    long n = -1;
    while (size_t(n + 1) < segments.size() && size_t(n + 1) < baseSegments.size() &&
           segments[size_t(n + 1)] == baseSegments[size_t(n + 1)])
        ++n;
    // With no common start there is nothing to be relative to, unless the base is the root, under
    // which every absolute path lies.
    if (n == -1 && !(basePath && *basePath == U"/")) return;
    U32 path;
    // One step up for each base segment that is not shared. From "/a/b/" to "/a/c/d.txt", n is 0,
    // so one "../" is written and then "c/d.txt".
    for (long k = 0; k < long(baseSegments.size()) - n - 1; ++k) path += U"../";
    for (size_t k = size_t(n + 1); k < segments.size(); ++k) {
        if (segments[k]) path += *segments[k];
        path += U"/";
    }
    // The loop ends every segment with "/", which only a folder keeps. isDirectory() reads the
    // decoded path, still the old one until decodeAll() runs below.
    if (!isDirectory() && !path.empty() && path.back() == '/') path.pop_back();
    // All that the base supplies goes, the authority's derived parts included, as parseAuthority()
    // is not called here.
    m_scheme.reset();
    m_rawAuthority.reset();
    m_relative = true;
    m_rawUserInfo.reset();
    m_host.reset();
    m_portText.reset();
    m_port = -1;
    m_rawPath = nullIfEmpty(path);
    rebuildSchemeSpecificPart();
    splitPath();
    decodeAll();
}

P<IURI> CURI::clone() const { return create<CURI>(*this); }

String CURI::toString() const { return codepoints::toString(compose()); }

String CURI::toASCIIString() const {
    const U32 text = compose();
    U32 out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // ASCII passes unchanged, '%' included, since the composed text is already escaped.
        if (c < 0x80) {
            out.push_back(c);
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // Each character from 0xDC80 to 0xDCFF stands for one byte from 0x80 to 0xFF: 0xDCE9
            // is written "%E9", not as the UTF-8 of the character.
            appendEscape(out, unsigned(c - 0xDC00));  // an escaped code-page byte stands for itself
        } else {
            std::string bytes;
            // Other characters get one escape for each of their UTF-8 bytes: U+20AC becomes
            // "%E2%82%AC".
            codepoints::appendUTF8(bytes, c);
            for (unsigned char b : bytes) appendEscape(out, b);
        }
    }
    return codepoints::toString(out);
}

String CURI::toUTF8String() const { return toString().toUTF8(); }

// ---- free functions

P<IArray> getPathSegments(const IURI* uri) {
    P<IArray> segments = createArray(10);
    // A null URI gives an empty array, not null. Empty segments become null entries.
    if (!uri) return segments;
    for (const Text& segment : pathSegments(textOf(uri->getRawPath()))) segments->add(stringOf(segment).get());
    return segments;
}

// Without fallback there are two kinds of refusal: a URI of another scheme answers the null
// String, but a file URI that names no local path throws CURIError. With fallback both answer the
// URI's text.
String pathFromURI(const IURI* uri, bool fallback) {
    if (!uri || uri->isEmpty()) return String(u"");
    if (!uri->isScheme(String(u"file"))) return fallback ? uri->toString() : String();

    bool local = uri->isHierarchical();
    const Text authority = textOf(uri->getRawAuthority());
    if (authority && !authority->empty() && !equalsIgnoreCase(*authority, U"localhost")) local = false;
    const Text rawPath = textOf(uri->getRawPath());
    if (!rawPath || rawPath->empty() || (*rawPath)[0] != '/') local = false;

    // The path's bytes: escapes are bytes, characters their code-page bytes.
    std::string bytes;
    if (local) {
        const View p = *rawPath;
        for (size_t i = 0; i < p.size();) {
            // Reads the raw path, as the decoded one can no longer tell an escaped byte from a
            // character: "%E9" must give the byte 0xE9, while the character U+00E9 gives C3 A9.
            const int v = escapedByte(p, i);
            if (v >= 0) {
                bytes.push_back(char(v));
                i += 3;
            } else if (p[i] >= 0xDC80 && p[i] <= 0xDCFF) {
                bytes.push_back(char(p[i++] - 0xDC00));
            } else {
                codepoints::appendUTF8(bytes, p[i++]);
            }
        }
        // "/.." is "/" to the kernel; saying so here keeps every guard on the path honest.
        bytes = removeDotSegments<std::string, std::string_view>(bytes, true);
        // An escaped zero byte would cut the path short in every system call.
        if (bytes.find('\0') != std::string::npos) local = false;
    }
    if (!local) {
        if (fallback) return uri->toString();
        throw CURIError(localize(String(u"vesk.pathFromURI.notALocalPath"),
                                 String(u"The URI '%URI%' does not name a local file.")),
                        uri);
    }
    return String::copyFromCodePage(bytes.data(), int(bytes.size()));
}

// A null or empty URI and one of another scheme all give an empty string; CURIError from
// pathFromURI() passes through.
std::string pathBytesFromURI(const IURI* uri) {
    const String path = pathFromURI(uri, false);
    if (path.isNull()) return std::string();
    const String codePage = path.toCodePageUnterminated();
    return std::string(static_cast<const char*>(codePage->getBuffer()), size_t(codePage->getByteLength()));
}

namespace {

// The current folder with its trailing "/".
std::string currentFolder() {
    // current_path() throws if the folder cannot be read. The root already ends in "/", hence the
    // test before adding one.
    std::string folder = std::filesystem::current_path().native();
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

}  // namespace

P<IURI> uriFromPath(const String& path) {
    if (path.isNull() || path.isEmpty()) return create<CURI>();
    const String codePage = path.toCodePage();
    // The view points into codePage, which has to live until the URI is built.
    const std::string_view bytes(static_cast<const char*>(codePage->getBuffer()), size_t(codePage->getByteLength()));
    // A text with no code-page bytes at all still stands for a relative path: the current folder.
    if (bytes.empty()) return fileURIOfPathBytes(currentFolder());
    return fileURIOfPathBytes(bytes);
}

// The URI that parsing "file://" + the escaped path would give, set part by part: the path is absolute
// and escapes '?', '#' and '%', so the text has an empty authority, no query and no fragment, and its
// escapes of lone bytes never join into a character, which leaves the parsing pre-pass nothing to do.
P<IURI> fileURIOfPathBytes(std::string_view input) {
    if (input.empty()) return create<CURI>();
    // Declared outside the block because input is made to point into it and is read to the end of
    // the function.
    std::string absolute;
    if (input[0] != '/') {
        absolute = currentFolder();
        absolute.append(input);
        input = absolute;
    }
    // Which ASCII bytes a path escapes, looked up once.
    static const std::array<bool, 0x80> escaped = [] {
        // Bytes from 0x80 up need no entry; the loop sends them through the UTF-8 branch.
        std::array<bool, 0x80> table{};
        for (unsigned c = 0; c < 0x80; ++c) table[c] = mustEscape(char32_t(c), kPathAllowed);
        return table;
    }();
    // "//" and the path in one buffer, which every raw part of the path shares; written in place into
    // room for the worst case (every byte escaped), then cut to what it holds.
    static const char kHex[] = "0123456789ABCDEF";
    // Read as unsigned: where char is signed, bytes from 0x80 up would be negative and pass the "<
    // 0x80" test.
    const auto* b = reinterpret_cast<const unsigned char*>(input.data());
    const size_t size = input.size();
    // The part's own buffer is a copy: the scratch is the thread's, kept from call to call.
    thread_local U32 text;
    // "/a b" has 4 bytes, so there is room for 14 characters; "///a%20b" uses 8 of them. The
    // writes through out are unchecked and rely on this bound.
    text.resize(2 + 3 * size);
    text[0] = text[1] = U'/';
    char32_t* out = text.data() + 2;
    bool escapes = false;
    auto escape = [&](unsigned byte) {
        out[0] = U'%';
        out[1] = char32_t(kHex[byte >> 4]);
        out[2] = char32_t(kHex[byte & 0xF]);
        out += 3;
        escapes = true;
    };
    for (size_t i = 0; i < size;) {
        if (b[i] < 0x80) {
            if (escaped[b[i]])
                escape(b[i]);
            else
                *out++ = b[i];
            ++i;
            continue;
        }
        const int n = utf8Length(b[i]);
        char32_t cp;
        // The length is tested before decodeUTF8() reads the bytes, so a character cut off at the
        // end of the input is not read past it.
        if (n > 1 && i + size_t(n) <= size && decodeUTF8(b + i, n, cp)) {
            *out++ = cp;
            i += size_t(n);
        } else {
            // One byte that starts no valid character is escaped by itself and the next is tried
            // afresh, so the name's bytes come back exactly in pathFromURI().
            escape(b[i++]);
        }
    }
    // The argument is computed from out before the text shrinks; out must not be used afterwards.
    text.resize(size_t(out - text.data()));
    P<CURI> uri = create<CURI>();
    static const Text scheme(U"file");
    uri->m_scheme = scheme;
    uri->m_relative = false;
    uri->m_hierarchical = true;
    uri->m_rawSchemeSpecificPart = Text(text);
    uri->m_rawAuthority = uri->m_rawSchemeSpecificPart.slice(2, 0);
    uri->m_host = uri->m_rawAuthority;
    uri->m_rawPath = uri->m_rawSchemeSpecificPart.slice(2);
    uri->splitPath();
    // With escapes the decoded parts differ from the raw ones and must be worked out. Without them
    // sharing the slices saves that work, but the list below has to match decodeAll().
    if (escapes) {
        uri->decodeAll();
    } else {
        // Nothing to unescape: each decoded part is its raw part, as decoding would find.
        uri->m_schemeSpecificPart = uri->m_rawSchemeSpecificPart;
        uri->m_authority = uri->m_rawAuthority;
        uri->m_userInfo = uri->m_rawUserInfo;
        // The raw path can hold dot segments, since input is not cleaned up before; as in
        // decodeAll(), only the decoded path drops them.
        uri->m_path = removeDots(uri->m_rawPath);
        uri->m_fileName = uri->m_rawFileName;
        uri->m_name = uri->m_rawName;
        uri->m_extension = uri->m_rawExtension;
        uri->m_directory = uri->m_rawDirectory;
        uri->m_query = uri->m_rawQuery;
        uri->m_fragment = uri->m_rawFragment;
    }
    return uri;
}

P<CURI> makeURIFromWide(const char16_t* text) {
    // A null pointer gives an empty URI and is not passed on to String.
    if (!text) return create<CURI>();
    return create<CURI>(String(text, copyText));
}

}  // namespace vesk
