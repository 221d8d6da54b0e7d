// The address of every file, stream and store: generic URIs after RFC 2396, with raw and decoded parts.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vesk/Enum.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk {

// Array.h needs the errors, which need this header.
class IArray;

// Getters answer the null String for an absent part; an empty part is an empty String.
class IURI : public virtual IBase {
public:
    virtual bool isEmpty() const = 0;
    virtual bool isRelative() const = 0;
    virtual bool isHierarchical() const = 0;
    // The decoded path ends with "/".
    virtual bool isDirectory() const = 0;
    virtual bool hasScheme() const = 0;
    // The scheme equals name ignoring letter case.
    virtual bool isScheme(const String& name) const = 0;
    virtual String getScheme() const = 0;
    virtual String getSchemeSpecificPart() const = 0;
    virtual String getRawSchemeSpecificPart() const = 0;
    virtual bool hasAuthority() const = 0;
    virtual String getAuthority() const = 0;
    virtual String getRawAuthority() const = 0;
    virtual bool hasUserInfo() const = 0;
    virtual String getUserInfo() const = 0;
    virtual String getRawUserInfo() const = 0;
    virtual bool hasHost() const = 0;
    virtual String getHost() const = 0;
    virtual bool hasPort() const = 0;
    virtual String getPortText() const = 0;
    // -1 when there is none.
    virtual int32_t getPort() const = 0;
    virtual bool hasPath() const = 0;
    // Decoded, dot segments removed.
    virtual String getPath() const = 0;
    virtual String getRawPath() const = 0;
    virtual bool hasFileName() const = 0;
    virtual String getFileName() const = 0;
    virtual String getRawFileName() const = 0;
    virtual bool hasName() const = 0;
    virtual String getName() const = 0;
    virtual String getRawName() const = 0;
    // ext with its dot (".jpg"), ignoring letter case; without extension only "" matches.
    virtual bool isExtension(const String& ext) const = 0;
    virtual bool hasExtension() const = 0;
    virtual String getExtension() const = 0;
    virtual String getRawExtension() const = 0;
    virtual bool hasDirectory() const = 0;
    virtual String getDirectory() const = 0;
    virtual String getRawDirectory() const = 0;
    // Null when there is no directory.
    virtual P<IURI> getParentURI() const = 0;
    virtual P<IURI> getDirectoryURI() const = 0;
    virtual bool hasQuery() const = 0;
    virtual String getQuery() const = 0;
    virtual String getRawQuery() const = 0;
    virtual P<IConstEnum> getQueryParameterNames() const = 0;
    // The decoded value of the first parameter of that name (ignoring letter case), null when absent.
    virtual String getQueryParameter(const String& name) const = 0;
    virtual bool hasFragment() const = 0;
    virtual String getFragment() const = 0;
    virtual String getRawFragment() const = 0;
    virtual bool isRootPath() const = 0;
    virtual bool isInRootDirectory() const = 0;
    // Makes this relative reference absolute; no effect on an absolute URI.
    virtual void resolve(const IURI* base) = 0;
    // Makes this absolute URI relative to base (a directory URI) when both share scheme and authority.
    virtual void relativize(const IURI* base) = 0;
    virtual P<IURI> clone() const = 0;
    virtual String toASCIIString() const = 0;
    virtual String toUTF8String() const = 0;
};

// One part of a URI: absent, or a run of characters in a counted buffer. The parts of one URI, its
// decoded parts without escapes and its copies share buffers, so a URI costs few allocations.
class CURIText {
public:
    CURIText() noexcept = default;
    CURIText(std::nullopt_t) noexcept {}
    // A copy of text in a buffer of its own.
    explicit CURIText(std::u32string_view text);
    CURIText(const CURIText& other) noexcept : m_buffer(other.m_buffer), m_start(other.m_start), m_length(other.m_length) {
        if (m_buffer) m_buffer->refs.fetch_add(1, std::memory_order_relaxed);
    }
    CURIText(CURIText&& other) noexcept : m_buffer(other.m_buffer), m_start(other.m_start), m_length(other.m_length) {
        other.m_buffer = nullptr;
        other.m_start = other.m_length = 0;
    }
    CURIText& operator=(const CURIText& other) noexcept {
        CURIText copy(other);
        swap(copy);
        return *this;
    }
    CURIText& operator=(CURIText&& other) noexcept {
        CURIText moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~CURIText() { reset(); }

    explicit operator bool() const noexcept { return m_buffer != nullptr; }
    // The characters; empty for an absent part.
    std::u32string_view operator*() const noexcept {
        return m_buffer ? std::u32string_view(m_buffer->characters() + m_start, m_length) : std::u32string_view();
    }
    struct Arrow {
        std::u32string_view view;
        const std::u32string_view* operator->() const noexcept { return &view; }
    };
    Arrow operator->() const noexcept { return {**this}; }
    // The characters from start on, at most length of them, sharing this buffer; absent stays absent.
    CURIText slice(size_t start, size_t length = std::u32string_view::npos) const noexcept;
    void reset() noexcept {
        if (m_buffer && m_buffer->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) release(m_buffer);
        m_buffer = nullptr;
        m_start = m_length = 0;
    }
    void swap(CURIText& other) noexcept {
        std::swap(m_buffer, other.m_buffer);
        std::swap(m_start, other.m_start);
        std::swap(m_length, other.m_length);
    }
    // Both absent, or both present with the same characters.
    friend bool operator==(const CURIText& a, const CURIText& b) noexcept {
        return bool(a) == bool(b) && *a == *b;
    }

private:
    struct Buffer {
        std::atomic<uint32_t> refs;
        const char32_t* characters() const noexcept { return reinterpret_cast<const char32_t*>(this + 1); }
    };
    static void release(Buffer* buffer) noexcept;

    Buffer* m_buffer = nullptr;
    // A String holds at most 2^31 characters.
    uint32_t m_start = 0;
    uint32_t m_length = 0;
};

class CURI : public CObject, public virtual IURI {
public:
    // An empty relative URI.
    CURI();
    // Parsing never fails: any text gives a URI.
    explicit CURI(const String& text);
    // reference resolved against base.
    CURI(const IURI* base, const IURI* reference);
    explicit CURI(const IURI* other);
    CURI(const CURI& other);
    // From decoded components, any of them null. A port text that is no number raises CParseError.
    CURI(const String& scheme, const String& path, const String& host, const String& portText,
         const String& userInfo, const String& query, const String& fragment);
    ~CURI() override;

    CURI& operator=(const CURI& other);
    CURI& operator=(const IURI& other);

    bool isEmpty() const override;
    bool isRelative() const override;
    bool isHierarchical() const override;
    bool isDirectory() const override;
    bool hasScheme() const override;
    bool isScheme(const String& name) const override;
    String getScheme() const override;
    String getSchemeSpecificPart() const override;
    String getRawSchemeSpecificPart() const override;
    bool hasAuthority() const override;
    String getAuthority() const override;
    String getRawAuthority() const override;
    bool hasUserInfo() const override;
    String getUserInfo() const override;
    String getRawUserInfo() const override;
    bool hasHost() const override;
    String getHost() const override;
    bool hasPort() const override;
    String getPortText() const override;
    int32_t getPort() const override;
    bool hasPath() const override;
    String getPath() const override;
    String getRawPath() const override;
    bool hasFileName() const override;
    String getFileName() const override;
    String getRawFileName() const override;
    bool hasName() const override;
    String getName() const override;
    String getRawName() const override;
    bool isExtension(const String& ext) const override;
    bool hasExtension() const override;
    String getExtension() const override;
    String getRawExtension() const override;
    bool hasDirectory() const override;
    String getDirectory() const override;
    String getRawDirectory() const override;
    P<IURI> getParentURI() const override;
    P<IURI> getDirectoryURI() const override;
    bool hasQuery() const override;
    String getQuery() const override;
    String getRawQuery() const override;
    P<IConstEnum> getQueryParameterNames() const override;
    String getQueryParameter(const String& name) const override;
    bool hasFragment() const override;
    String getFragment() const override;
    String getRawFragment() const override;
    bool isRootPath() const override;
    bool isInRootDirectory() const override;
    void resolve(const IURI* base) override;
    void relativize(const IURI* base) override;
    P<IURI> clone() const override;
    String toASCIIString() const override;
    String toUTF8String() const override;

    String toString() const override;

    // An absent part is the empty CURIText.
    using Text = CURIText;

private:
    friend P<IURI> fileURIOfPathBytes(std::string_view bytes);

    void copyFrom(const IURI& other);
    void parse(Text text);
    void parseAuthority();
    void splitPath();
    void decodeAll();
    void rebuildSchemeSpecificPart();
    std::u32string compose() const;

    Text m_scheme;
    Text m_rawSchemeSpecificPart, m_schemeSpecificPart;
    Text m_rawAuthority, m_authority;
    Text m_rawUserInfo, m_userInfo;
    Text m_host;
    Text m_portText;
    int32_t m_port = -1;
    Text m_rawPath, m_path;
    Text m_rawFileName, m_fileName;
    Text m_rawName, m_name;
    Text m_rawExtension, m_extension;
    Text m_rawDirectory, m_directory;
    Text m_rawQuery, m_query;
    Text m_rawFragment, m_fragment;
    bool m_relative = true;
    bool m_hierarchical = true;
};

// The raw path without one leading "/", split at every "/" (empty segments are null Strings;
// a trailing "/" adds no segment); each segment a String element.
P<IArray> getPathSegments(const IURI* uri);

// The file-system path of a "file" URI (an absolute POSIX path, bytes kept exactly). A file URI that
// names no local absolute path, or whose path holds an escaped zero byte, raises CURIError, or gives the
// URI's own text with the fallback. Any other URI gives its own text with the fallback, else the null
// String; an empty URI gives "".
String pathFromURI(const IURI* uri, bool fallback);
// The same path (without the fallback) as the bytes the system's calls take: its code-page form, so a
// name that is not UTF-8 keeps its bytes. Empty for a URI that names no path.
std::string pathBytesFromURI(const IURI* uri);

// The "file" URI of a file-system path; a relative path is taken from the current folder. Bytes that are
// not UTF-8 (escaped code-page characters) are kept as escapes.
P<IURI> uriFromPath(const String& path);

// uriFromPath of a path given as its code-page bytes (a file name straight from the system).
P<IURI> fileURIOfPathBytes(std::string_view bytes);

}  // namespace vesk
