/*
 * Implements texts in several encodings and String, the counted value type over them. A CString
 * pairs bytes with an encoding, a byte length and a character count; it owns its bytes, refers to
 * foreign ones, or is a slice that keeps its owner alive. String relies on m_string never being
 * null, so null input is replaced by shared null strings kept in registry cells. Conversions share
 * the object when its encoding already fits and otherwise build a new one, in bulk or code point
 * by code point. For reading, stringText gives a flat view and peekString shortens the way for
 * exactly known types.
 */
#include "vesk/String.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/SmallPool.h"
#include "vesk/StringInternal.h"
#include "vesk/TextBulk.h"

namespace vesk {

namespace strimpl {

// Each cache holds its own reference, so a string made late at exit still finds a live encoding.
const P<ICharEncoding>& utf8() {
    // Initialised on the first call, and only once even when threads race, as the language
    // promises for local statics. Callers get a reference to the cache, so no count changes.
    static const P<ICharEncoding> e(getGlobal<CUTF8CharEncoding>());
    return e;
}
const P<ICharEncoding>& utf16() {
    static const P<ICharEncoding> e(getGlobal<CUTF16CharEncoding>());
    return e;
}
const P<ICharEncoding>& utf32() {
    static const P<ICharEncoding> e(getGlobal<CUTF32CharEncoding>());
    return e;
}
const P<ICharEncoding>& latin1() {
    static const P<ICharEncoding> e(getGlobal<CLatin1CharEncoding>());
    return e;
}
const P<ICharEncoding>& codePage() {
    static const P<ICharEncoding> e(getGlobal<CCPCharEncoding>());
    return e;
}

// Null for an id outside these five; stringText then goes back to asking the string itself. The
// pointer is borrowed from the cache.
const ICharEncoding* builtInEncoding(uint32_t id) {
    switch (id) {
        case kEncodingUTF8: return utf8().get();
        case kEncodingUTF16: return utf16().get();
        case kEncodingUTF32: return utf32().get();
        case kEncodingLatin1: return latin1().get();
        case kEncodingCodePage: return codePage().get();
        default: return nullptr;
    }
}

// Builds a view, not a copy: buf points into the string, so s must outlive the Text. A null s
// reads as an empty UTF-8 text.
Text stringText(const IString* s) {
    Text t;
    if (!s) {
        t.enc = utf8().get();
        t.chars = 0;
        return t;
    }
    Peeked own;
    // For exactly known types the fields are read without virtual calls. If the encoding is not
    // built in, as can happen with a slice or a plain CString, the general way below is taken.
    if (peekString(s, own)) {
        t.enc = builtInEncoding(own.encoding);
        if (t.enc) {
            t.buf = own.bytes;
            t.len = own.byteLength;
            t.chars = own.length;
            // Readers may rely on a length of 0 whenever there is no buffer.
            if (!t.buf || t.len < 0) {
                t.len = 0;
                t.chars = 0;
            }
            return t;
        }
    }
    // The built-in encodings live as long as the program: no reference is taken for them.
    switch (s->getEncodingId()) {
        case kEncodingUTF8: t.enc = utf8().get(); break;
        case kEncodingUTF16: t.enc = utf16().get(); break;
        case kEncodingUTF32: t.enc = utf32().get(); break;
        case kEncodingLatin1: t.enc = latin1().get(); break;
        case kEncodingCodePage: t.enc = codePage().get(); break;
        default:
            // A foreign encoding may go away with its last holder, so the view keeps a reference
            // of its own in hold.
            t.hold = s->getEncoding();
            t.enc = t.hold.get();
    }
    t.buf = static_cast<const uint8_t*>(s->getBuffer());
    t.len = s->getByteLength();
    t.chars = s->length();
    if (!t.buf || t.len < 0) {
        t.len = 0;
        t.chars = 0;
    }
    return t;
}

}  // namespace strimpl

using namespace strimpl;

namespace {
// Zero units wide enough for every encoding's terminator.
alignas(4) const uint8_t kZeros[8] = {};

// Asks for at least one byte, so an empty text also gets a buffer of its own.
uint8_t* allocateBytes(int n) { return new uint8_t[size_t(n > 0 ? n : 1)]; }
// Pairs with new uint8_t[]. Adopted and bulk-converted buffers end here as well, so they too must
// come from the global array new.
void freeBytes(const uint8_t* p) { ::operator delete[](const_cast<uint8_t*>(p)); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// CString

CString::CString(const void* buffer, int byteLength, int length, bool terminated, const P<ICharEncoding>& encoding,
                 int mode)
    : m_encoding(encoding) {
    // A byteLength of -1 means up to the first zero unit, and a negative length means the
    // characters are counted here. A length given by the caller is stored unchecked, so it must
    // fit the bytes.
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    if (!bytes) {
        // Nothing to show: an empty text over static zeros.
        bytes = kZeros;
        byteLength = 0;
        length = 0;
        terminated = true;
        // Overrides even kAdopt: the static zeros must never reach freeBytes.
        mode = kReference;
    }
    if (byteLength == -1) byteLength = m_encoding->getTerminatedSize(bytes);
    // Any negative length other than -1 ends up as an empty text.
    if (byteLength < 0) byteLength = 0;
    if (mode == kAdopt || mode == kReference) {
        // No bytes are copied, so a referenced buffer must outlive this object, while an adopted
        // one is freed by the destructor.
        m_buffer = bytes;
        m_ownsBuffer = mode == kAdopt;
        m_terminated = terminated;
    } else {
        // The terminator is as wide as the encoding makes it. Three UTF-16 units with a two-byte
        // terminator take 6 + 2 = 8 bytes, while m_byteLength stays 6.
        const int t = m_encoding->getEncodedSize(0);
        uint8_t* copy = allocateBytes(byteLength + t);
        if (byteLength > 0) std::memcpy(copy, bytes, size_t(byteLength));
        m_encoding->encode(0, copy + byteLength, t, 0);
        m_buffer = copy;
        m_terminated = m_ownsBuffer = true;
    }
    m_byteLength = byteLength;
    m_length = length < 0 ? m_encoding->countChars(m_buffer, m_byteLength, 0) : length;
}

// Latin-1 has one byte per character, so the byte length, once measured, also serves as the
// character count.
CString::CString(const char* buffer, int byteLength, int mode)
    : CString(buffer, byteLength, -1, byteLength == -1, latin1(), mode) {
    m_length = m_byteLength;
}

// Copies the bytes whatever the other's ownership is, so a copy of a slice is independent of the
// slice's owner and gains a terminator.
CString::CString(const CString& other)
    : CString(other.m_buffer, other.m_byteLength, other.m_length, true, other.m_encoding, kCopy) {}

// Converts any text to the target encoding; the result is terminated and owns its buffer. Built-in
// pairs are tried in bulk first, and a refusal there leads to the slow way below.
CString::CString(const IString* source, const P<ICharEncoding>& target) : m_encoding(target) {
    Text src = stringText(source);
    const ICharEncoding* enc = m_encoding.get();
    textbulk::SConverted bulk;
    if (textbulk::isBuiltIn(src.enc->getId()) &&
        textbulk::convert(src.enc->getId(), src.buf, src.len, enc->getId(), bulk)) {
        // The buffer passes from bulk to this object, which frees it in the destructor.
        m_buffer = bulk.bytes;
        m_byteLength = bulk.byteLength;
        m_length = bulk.chars;
        m_terminated = m_ownsBuffer = true;
        return;
    }
    // Decoded once; then measured and encoded from the code points.
    std::vector<uint32_t> cps;
    cps.reserve(size_t(src.chars > 0 ? src.chars : 0));
    {
        CharReader r(src);
        r.seekForward(IString::kStart);
        while (r.next()) cps.push_back(r.ch());
    }
    // Measured before allocating, so one buffer of the exact size is enough. Characters for which
    // the target reports no size add neither bytes nor count: three code points of sizes 1, 0 and
    // 2 give total 3 and kept 2.
    int total = 0;
    int kept = 0;
    for (uint32_t c : cps) {
        const int size = enc->getEncodedSize(c);
        if (size > 0) {
            total += size;
            ++kept;
        }
    }
    const int t = enc->getEncodedSize(0);
    uint8_t* buf = allocateBytes(total + t);
    int pos = 0;
    // The limit passed is total, without the terminator's room, and each call returns the position
    // for the next.
    for (uint32_t c : cps) pos = enc->encode(c, buf, total, pos);
    // Written at total, just behind the text, with the limit raised by t to admit it.
    enc->encode(0, buf, total + t, total);
    m_buffer = buf;
    m_byteLength = total;
    m_length = kept;
    m_terminated = m_ownsBuffer = true;
}

CString::~CString() {
    if (m_ownsBuffer && m_buffer) freeBytes(m_buffer);
}

// Hands out a new reference to this object. The const_cast is needed because P holds a non-const
// IString.
P<IString> CString::self() const { return P<IString>::share(const_cast<CString*>(this)); }

// Shares this object when it is terminated already, and copies only for texts such as slices,
// whose bytes are followed by more of the owner's text.
P<IString> CString::getTerminated() const {
    if (m_terminated) return self();
    return adopt<IString>(new CString(*this));
}

// Null sorts before any string. An object that is not a string is ordered by type, and 0 is never
// returned for it.
int CString::compareTo(IBase* other) const {
    if (!other) return 1;
    if (IString* s = dynamicCast<IString>(other)) return compare(s, 0, -1);
    return typeid(*this).before(typeid(*other)) ? -1 : 1;
}

// Points into the owner's bytes, and the reference in m_owner keeps them valid. Passing false for
// terminated makes getTerminated copy.
CStringSlice::CStringSlice(const uint8_t* buffer, int byteLength, int length, const P<ICharEncoding>& encoding,
                           const P<IString>& owner)
    : CString(buffer, byteLength, length, false, encoding, kReference), m_owner(owner) {}

// Releasing the owner before the base destructor runs does no harm, since a reference-mode CString
// does not touch its buffer there.
CStringSlice::~CStringSlice() { m_owner.reset(); }

// ---------------------------------------------------------------------------------------------
// The per-encoding classes

CUTF8String::CUTF8String(const uint8_t* text, int byteLength, int charCount, int mode)
    : CString(text, byteLength, charCount, byteLength == -1, utf8(), mode) {}
CUTF8String::CUTF8String(const IString* source) : CString(source, utf8()) {}

CUTF16String::CUTF16String(const uint8_t* text, int byteLength, int charCount, int mode)
    : CString(text, byteLength, charCount, byteLength == -1, utf16(), mode) {}
CUTF16String::CUTF16String(const IString* source) : CString(source, utf16()) {}

// byteLength counts bytes, not UTF-16 units, so callers with a unit count double it first.
CWCharString::CWCharString(const char16_t* text, int byteLength, int charCount, int mode)
    : CString(text, byteLength, charCount, byteLength == -1, utf16(), mode) {}
CWCharString::CWCharString(const IString* source) : CString(source, utf16()) {}

// Takes a count of code points: 5 becomes 20 bytes with a character count of 5. Any negative count
// means zero-terminated.
CUTF32String::CUTF32String(const uint32_t* text, int count, int mode)
    : CString(text, count < 0 ? -1 : count * 4, count < 0 ? -1 : count, count < 0, utf32(), mode) {}
CUTF32String::CUTF32String(const IString* source) : CString(source, utf32()) {}

CLatin1String::CLatin1String(const char* text, int length, int mode) : CString(text, length, mode) {}
CLatin1String::CLatin1String(const IString* source) : CString(source, latin1()) {}

CCPString::CCPString(const char* text, int byteLength, int charCount, int mode)
    : CString(text, byteLength, charCount, byteLength == -1, codePage(), mode) {}
CCPString::CCPString(const IString* source) : CString(source, codePage()) {}

// ---------------------------------------------------------------------------------------------
// Shared null and empty strings

namespace {
alignas(4) const unsigned char kEmpty8[4] = {};
alignas(4) const char16_t kEmpty16[2] = {};
alignas(4) const unsigned int kEmpty32[2] = {};
alignas(4) const char kEmptyChars[4] = {};

// The registry cell, remembered while the registry lives (a String is made very often).
P<IString>& sharedCell(std::atomic<P<IString>*>& cache, const void* key, void (*creator)(P<IString>&)) {
    P<IString>* cell = cache.load(std::memory_order_acquire);
    // The remembered address is good only while the registry lives; after that the request goes to
    // the registry code again.
    if (cell && isGlobalObjFactoryAlive()) return *cell;
    P<IString>& fresh = detail::requestGlobal<IString>(key, creator);
    // Release pairs with the acquire load above, so a thread that sees the address also sees the
    // cell filled in before it was stored.
    cache.store(&fresh, std::memory_order_release);
    return fresh;
}
}  // namespace

// These creators fill a registry cell on first request. Each null string is typed by encoding, so
// a conversion of a null text can stay null in the target encoding.
void createNullUTF8String(P<IString>& out) { out.adopt(new TNullString<unsigned char, CUTF8String>(kEmpty8)); }
void createNullWCharString(P<IString>& out) { out.adopt(new TNullString<char16_t, CWCharString>(kEmpty16)); }
void createNullUTF16String(P<IString>& out) { out.adopt(new TNullString<unsigned char, CUTF16String>(kEmpty8)); }
void createNullUTF32String(P<IString>& out) { out.adopt(new TNullString<unsigned int, CUTF32String>(kEmpty32)); }
void createNullCPString(P<IString>& out) { out.adopt(new TNullString<unsigned char, CCPString>(kEmpty8)); }
void createNullLatin1String(P<IString>& out) { out.adopt(new TNullString<char, CLatin1String>(kEmptyChars)); }
// An empty text that is not one of the null strings. The -1 is measured over the zeros and gives
// length 0.
void createEmptyString(P<IString>& out) { out.adopt(new CUTF8String(kEmpty8, -1, -1, CString::kReference)); }

// Each expansion has its own static key, whose address tells the registry which string is meant.
// IString alone could not, as all these cells share that type.
#define VESK_SHARED_STRING(getter, creator)                             \
    P<IString>& getter() {                                              \
        static char key = 0;                                            \
        static std::atomic<P<IString>*> cache{nullptr};                 \
        return sharedCell(cache, &key, creator);                        \
    }
VESK_SHARED_STRING(getNullUTF8String, createNullUTF8String)
VESK_SHARED_STRING(getNullWCharString, createNullWCharString)
VESK_SHARED_STRING(getNullUTF16String, createNullUTF16String)
VESK_SHARED_STRING(getNullUTF32String, createNullUTF32String)
VESK_SHARED_STRING(getNullCPString, createNullCPString)
VESK_SHARED_STRING(getNullLatin1String, createNullLatin1String)
VESK_SHARED_STRING(getEmptyString, createEmptyString)
#undef VESK_SHARED_STRING

// ---------------------------------------------------------------------------------------------
// String

namespace {
// The added reference belongs to the caller, who stores it in m_string; the cell keeps its own.
IString* shared(P<IString>& cell) {
    IString* s = cell.get();
    s->addRef();
    return s;
}
}  // namespace

// Takes over a reference the caller already holds, without adding one. The pointer must not be
// null.
String::String(IString* owned, Adopt) noexcept : m_string(owned) {}

String::String() : m_string(shared(getNullUTF8String())) {}

String::String(const String& other) noexcept : m_string(other.m_string) { m_string->addRef(); }

// detach moves the reference out of the P, so the count does not change.
String::String(P<IString>&& string) : m_string(string.detach()) {
    if (!m_string) m_string = shared(getNullUTF8String());
}

String::String(IString* string) : m_string(string) {
    if (m_string) m_string->addRef();
    else m_string = shared(getNullUTF8String());
}

// Refers to the text without copying, so it must outlive this String and whatever shares or slices
// its text. Use the CopyText form for a buffer that will change or go away.
String::String(const char* literal)
    : m_string(literal ? static_cast<IString*>(new CCPString(literal, -1, -1, CString::kReference))
                       : shared(getNullUTF8String())) {}

String::String(const char* text, CopyText)
    : m_string(text ? static_cast<IString*>(new CCPString(text, -1, -1, CString::kCopy))
                    : shared(getNullCPString())) {}

String::String(const char16_t* literal)
    : m_string(literal ? static_cast<IString*>(new CWCharString(literal, -1, -1, CString::kReference))
                       : shared(getNullWCharString())) {}

String::String(const char16_t* text, CopyText)
    : m_string(text ? static_cast<IString*>(new CWCharString(text, -1, -1, CString::kCopy))
                    : shared(getNullWCharString())) {}

String::String(const uint32_t* text)
    : m_string(text ? static_cast<IString*>(new CUTF32String(text, -1, CString::kCopy))
                    : shared(getNullUTF32String())) {}

String::~String() { m_string->release(); }

// The new text gets its reference before the old one is released; otherwise self-assignment could
// destroy the text being assigned.
String& String::operator=(const String& other) noexcept {
    IString* old = m_string;
    other.m_string->addRef();
    m_string = other.m_string;
    old->release();
    return *this;
}

// The incoming reference is moved in, so only the old one has to be given up, and that happens
// last.
String& String::operator=(P<IString>&& string) {
    IString* fresh = string.detach();
    if (!fresh) fresh = shared(getNullUTF8String());
    IString* old = m_string;
    m_string = fresh;
    old->release();
    return *this;
}

// A borrowed pointer, which may even be this String's own text: the reference is added before the
// old one goes.
String& String::operator=(IString* string) {
    IString* fresh = string ? string : getNullUTF8String().get();
    fresh->addRef();
    IString* old = m_string;
    m_string = fresh;
    old->release();
    return *this;
}

String String::makeEmpty() { return String(shared(getEmptyString()), Adopt{}); }

// ---- factories

namespace {

// Carries the extra byte count to the operator new below and makes that overload distinct from
// ordinary placement forms.
struct PackedRoom {
    size_t bytes;
};

// A copy whose bytes follow the object in one allocation, instead of an object and a buffer. It is
// terminated, owns its bytes and names itself by its encoding class.
template <class S, class E>
class TPackedCopy final : public S {
public:
    // Short texts, the most of them, come from the small-object pool; the size of the whole block is
    // known again from the text's length when it goes.
    static void* operator new(size_t size, PackedRoom room) { return smallpool::allocate(size + room.bytes); }
    // Called by the language only when the constructor throws, with the same room that operator
    // new was given.
    static void operator delete(void* p, PackedRoom room) { smallpool::release(p, sizeof(TPackedCopy) + room.bytes); }
    // A destroying delete gets the object still alive, which it needs because the block's size
    // depends on m_byteLength. It must therefore run the destructor itself.
    static void operator delete(TPackedCopy* p, std::destroying_delete_t) {
        // Must equal the size asked for in make. For u"ab" both give sizeof(TPackedCopy) + 4 + 2.
        const size_t bytes = sizeof(TPackedCopy) + size_t(p->m_byteLength) + sizeof(E);
        p->~TPackedCopy();
        smallpool::release(p, bytes);
    }

    // byteLength -1: up to the first zero unit.
    static IString* make(const E* text, int byteLength) {
        // The text must not be null here; the String factories sort out null before calling.
        const ICharEncoding& enc = *encodingOf();
        if (byteLength == -1) byteLength = enc.getTerminatedSize(reinterpret_cast<const uint8_t*>(text));
        if (byteLength < 0) byteLength = 0;
        // The terminator: one unit, as the delete above counts it.
        const int t = int(sizeof(E));
        // Room is for text and terminator only, since operator new adds the size of the object
        // itself.
        return new (PackedRoom{size_t(byteLength) + size_t(t)}) TPackedCopy(text, byteLength, t);
    }

    // Uses typeid(S) so that the packed form does not show in the name.
    String toString() const override { return getTypeName(typeid(S)) + String(u" object"); }

    const uint8_t* bytes() const { return this->m_buffer; }
    int32_t byteLength() const { return this->m_byteLength; }

private:
    // fill runs before the base class exists and may only write behind the object. Reference mode
    // keeps ~CString from freeing bytes that belong to the same block.
    TPackedCopy(const E* text, int byteLength, int t)
        : S(fill(this, text, byteLength, t), byteLength, -1, CString::kReference) {
        // Set by hand, because the base takes an explicit byteLength to mean unterminated.
        this->m_terminated = true;
    }
    // Covers just the two uses, CUTF8String and CWCharString; another S would be taken as UTF-16.
    static const P<ICharEncoding>& encodingOf() { return std::is_same_v<S, CUTF8String> ? utf8() : utf16(); }
    static const E* fill(TPackedCopy* self, const E* text, int byteLength, int t) {
        // The size of an object is a multiple of its alignment, so the text that follows is
        // aligned for char16_t too.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(self) + sizeof(TPackedCopy);
        if (byteLength > 0) std::memcpy(bytes, text, size_t(byteLength));
        std::memset(bytes + byteLength, 0, size_t(t));
        return reinterpret_cast<const E*>(bytes);
    }
};

}  // namespace

namespace {

template <class S>
bool peekAs(const IString* text, strimpl::Peeked& out, uint32_t encoding) {
    // The exact type is known, so the object's start is an S.
    const auto* s = static_cast<const S*>(dynamic_cast<const void*>(text));
    // The qualified names call CString's own versions directly, without virtual dispatch.
    out.bytes = static_cast<const uint8_t*>(s->CString::getBuffer());
    out.byteLength = s->CString::getByteLength();
    out.length = s->CString::length();
    // Slices and plain copies keep the encoding they were given.
    out.encoding = encoding ? encoding : s->CString::getEncodingId();
    return true;
}

}  // namespace

// Only exact types match, as a derived class may override the getters. False is no error: it sends
// stringText the general way. That also covers a type whose type_info has a second address.
bool strimpl::peekString(const IString* text, Peeked& out) {
    if (!text) return false;
    const std::type_info* t = &typeid(*text);
    if (t == &typeid(TPackedCopy<CUTF8String, uint8_t>))
        return peekAs<TPackedCopy<CUTF8String, uint8_t>>(text, out, kEncodingUTF8);
    if (t == &typeid(TPackedCopy<CWCharString, char16_t>))
        return peekAs<TPackedCopy<CWCharString, char16_t>>(text, out, kEncodingUTF16);
    if (t == &typeid(CUTF8String)) return peekAs<CUTF8String>(text, out, kEncodingUTF8);
    if (t == &typeid(CCPString)) return peekAs<CCPString>(text, out, kEncodingCodePage);
    if (t == &typeid(CWCharString)) return peekAs<CWCharString>(text, out, kEncodingUTF16);
    if (t == &typeid(CLatin1String)) return peekAs<CLatin1String>(text, out, kEncodingLatin1);
    if (t == &typeid(CUTF16String)) return peekAs<CUTF16String>(text, out, kEncodingUTF16);
    if (t == &typeid(CUTF32String)) return peekAs<CUTF32String>(text, out, kEncodingUTF32);
    // An encoding of 0 makes peekAs read the id from the object, since the type does not fix it
    // here.
    if (t == &typeid(CStringSlice)) return peekAs<CStringSlice>(text, out, 0);
    if (t == &typeid(CString)) return peekAs<CString>(text, out, 0);
    return false;
}

// Succeeds only for packed UTF-8 copies, so false does not mean the text is in another encoding.
// The bytes are borrowed and last as long as the string does.
bool peekUTF8(const IString* text, const uint8_t*& bytes, int32_t& byteLength) {
    using Packed = TPackedCopy<CUTF8String, uint8_t>;
    if (!text || typeid(*text) != typeid(Packed)) return false;
    const auto* packed = static_cast<const Packed*>(dynamic_cast<const void*>(text));
    bytes = packed->bytes();
    byteLength = packed->byteLength();
    return true;
}

// A byteLength of -1 measures up to the first zero byte; an explicit length may include zeros.
String String::copyFromCodePage(const char* text, int byteLength) {
    if (!text) return String(shared(getNullCPString()), Adopt{});
    return String(new CCPString(text, byteLength, -1, CString::kCopy), Adopt{});
}

String String::copyFromLatin1(const char* text, int length) {
    if (!text) return String(shared(getNullLatin1String()), Adopt{});
    return String(new CLatin1String(text, length, CString::kCopy), Adopt{});
}

String String::copyFromWChar(const char16_t* text, int charCount) {
    if (!text) return String(shared(getNullWCharString()), Adopt{});
    // Three units become 6 bytes, and any negative count becomes the -1 that make measures.
    return String(TPackedCopy<CWCharString, char16_t>::make(text, charCount < 0 ? -1 : charCount * 2), Adopt{});
}

String String::copyFromUTF16(const unsigned char* bytes, int byteLength) {
    if (!bytes) return String(shared(getNullUTF16String()), Adopt{});
    return String(new CUTF16String(bytes, byteLength, -1, CString::kCopy), Adopt{});
}

String String::copyFromUTF32(const uint32_t* text, int count) {
    if (!text) return String(shared(getNullUTF32String()), Adopt{});
    return String(new CUTF32String(text, count, CString::kCopy), Adopt{});
}

String String::copyFromUTF8(const unsigned char* bytes, int byteLength) {
    if (!bytes) return String(shared(getNullUTF8String()), Adopt{});
    return String(TPackedCopy<CUTF8String, uint8_t>::make(bytes, byteLength), Adopt{});
}

// Gives a wide text in one block. The -1 ends the copy at the first zero unit, so bytes 61 00 62
// with length 3 come out as a one-character text.
String String::fromUTF8(const unsigned char* bytes, int byteLength) {
    String wide = copyFromUTF8(bytes, byteLength).toWChar();
    return copyFromWChar(static_cast<const char16_t*>(wide.m_string->getBuffer()), -1);
}

String String::fromUTF16(const unsigned char* bytes, int byteLength) {
    String wide = copyFromUTF16(bytes, byteLength).toWChar();
    return copyFromWChar(static_cast<const char16_t*>(wide.m_string->getBuffer()), -1);
}

// The String frees the buffer with the global array delete, so it must come from new[] and must
// not be used for another owner.
String String::adoptCodePage(char* text) {
    if (!text) return String(shared(getNullCPString()), Adopt{});
    return String(new CCPString(text, -1, -1, CString::kAdopt), Adopt{});
}

String String::adoptWChar(char16_t* text) {
    if (!text) return String(shared(getNullWCharString()), Adopt{});
    return String(new CWCharString(text, -1, -1, CString::kAdopt), Adopt{});
}

String String::adoptUTF8(unsigned char* bytes, int byteLength) {
    if (!bytes) return String(shared(getNullUTF8String()), Adopt{});
    return String(new CUTF8String(bytes, byteLength, -1, CString::kAdopt), Adopt{});
}

// No copy is made, so the buffer must outlive every text that refers to it. With an explicit count
// the result is unterminated, and wc_str raises on it until toWChar has made a copy.
String String::referWChar(const char16_t* text, int charCount) {
    if (!text) return String(shared(getNullWCharString()), Adopt{});
    if (charCount < 0) return String(new CWCharString(text, -1, -1, CString::kReference), Adopt{});
    return String(new CWCharString(text, charCount * 2, charCount, CString::kReference), Adopt{});
}

// The length is passed on, so zero bytes inside the text are kept.
String String::fromStdString(const std::string& utf8Text) {
    return copyFromUTF8(reinterpret_cast<const unsigned char*>(utf8Text.data()), int(utf8Text.size()));
}

// ---- conversions

namespace {
// Compares encoding ids, not classes: toWChar on a terminated CUTF16String returns that same
// object. Only a different encoding leads to a new Result, and a null text then becomes the
// target's shared null string.
template <class Result>
String convertTo(IString* s, const P<ICharEncoding>& target, bool terminated, P<IString>& (*nullString)()) {
    if (s->getEncodingId() == target->getId()) {
        if (!terminated || s->isTerminated()) return String(s);
        return String(s->getTerminated());
    }
    if (s->isNull()) return String(nullString().get());
    return String(adopt<IString>(new Result(s)));
}
}  // namespace

String String::toUTF8() const { return convertTo<CUTF8String>(m_string, utf8(), true, getNullUTF8String); }
String String::toUTF8Unterminated() const {
    return convertTo<CUTF8String>(m_string, utf8(), false, getNullUTF8String);
}
String String::toWChar() const { return convertTo<CWCharString>(m_string, utf16(), true, getNullWCharString); }
String String::toWCharUnterminated() const {
    return convertTo<CWCharString>(m_string, utf16(), false, getNullWCharString);
}
// A UTF-16 slice comes back as it is, unterminated; callers that need the zero at the end use
// toWChar.
String String::toUTF16() const { return convertTo<CUTF16String>(m_string, utf16(), false, getNullUTF16String); }
String String::toUTF32() const { return convertTo<CUTF32String>(m_string, utf32(), false, getNullUTF32String); }
String String::toCodePage() const { return convertTo<CCPString>(m_string, codePage(), true, getNullCPString); }
String String::toCodePageUnterminated() const {
    return convertTo<CCPString>(m_string, codePage(), false, getNullCPString);
}
String String::toLatin1() const { return convertTo<CLatin1String>(m_string, latin1(), true, getNullLatin1String); }
String String::toLatin1Unterminated() const {
    return convertTo<CLatin1String>(m_string, latin1(), false, getNullLatin1String);
}

// Tries the bulk routine first; direct is returned only if that succeeds, so a refused attempt
// leaves no trace in the result. Null strings go the way of the conversion.
std::string String::toStdString() const {
    std::string direct;
    const uint32_t id = m_string->getEncodingId();
    // UTF-8 text is handed over as it is, invalid bytes included.
    if (id != kEncodingUTF8 && textbulk::isBuiltIn(id) && !m_string->isNull() &&
        textbulk::appendUTF8(id, static_cast<const uint8_t*>(m_string->getBuffer()), m_string->getByteLength(),
                             direct))
        return direct;
    String u = toUTF8Unterminated();
    // Built from pointer and length, because the text need not be terminated and may contain
    // zeros.
    return std::string(static_cast<const char*>(u.m_string->getBuffer()), size_t(u.m_string->getByteLength()));
}

// Never converts: a wide text or an unterminated slice raises, so callers go through toUTF8,
// toCodePage or toLatin1 first. The pointer is borrowed and lasts only as long as the text is
// held.
const char* String::c_str() const {
    const uint32_t id = m_string->getEncodingId();
    if (m_string->isTerminated() && (id == kEncodingUTF8 || id == kEncodingCodePage || id == kEncodingLatin1))
        return static_cast<const char*>(m_string->getBuffer());
    throw CInvalidArgError(String(u"the string is not a terminated narrow string"), String(u"String::c_str"));
}

// Any UTF-16 text qualifies, whatever its class, provided it is terminated; toWChar brings other
// texts into that form.
const char16_t* String::wc_str() const {
    if (m_string->isTerminated() && m_string->getEncodingId() == kEncodingUTF16)
        return static_cast<const char16_t*>(m_string->getBuffer());
    throw CInvalidArgError(String(u"the string is not a terminated wide string"), String(u"String::wc_str"));
}

// ---- operations

String String::substring(Position from, Position to) const { return String(m_string->substring(from, to)); }
String String::substring(int from, int to) const { return String(m_string->substring(from, to)); }
String String::trim(uint32_t c) const { return String(m_string->trim(c)); }
String String::replaceWide(const char16_t* x, const char16_t* y) const { return String(m_string->replaceAll(x, y)); }
String String::replaceNarrow(const char* x, const char* y) const { return String(m_string->replaceAll(x, y)); }
String String::replaceStrings(const String& x, const String& y) const {
    // The cast selects the IString overload of replaceAll.
    return String(m_string->replaceAll(static_cast<const IString*>(x.m_string), y.m_string));
}
String String::toLower() const { return String(m_string->toLowerCase()); }
String String::plusWide(const char16_t* x) const { return String(m_string->append(x)); }

// append gives a new reference, which the moving assignment stores before the old text is
// released.
String& String::operator+=(const String& x) {
    return *this = m_string->append(static_cast<const IString*>(x.m_string));
}
String& String::appendWide(const char16_t* x) { return *this = m_string->append(x); }
String& String::operator+=(const char* x) { return *this = m_string->append(x); }

bool String::operator==(const String& other) const {
    return m_string->equals(static_cast<const IString*>(other.m_string), 0, -1);
}
bool String::operator!=(const String& other) const { return !(*this == other); }
// Returns a negative, zero or positive order. The fast way must agree with IString::compare, or
// sorted containers would see two orders.
int String::compare(const String& other) const {
    const IString* a = m_string;
    const IString* b = other.m_string;
    if (a == b) return 0;
    // Map keys are mostly UTF-8: equal bytes are equal texts, and where the bytes first differ on
    // two ASCII characters those decide. Anything else goes the way of the characters.
    if (a->getEncodingId() == kEncodingUTF8 && b->getEncodingId() == kEncodingUTF8) {
        const auto* x = static_cast<const uint8_t*>(a->getBuffer());
        const auto* y = static_cast<const uint8_t*>(b->getBuffer());
        const int xn = a->getByteLength(), yn = b->getByteLength();
        // A null buffer is accepted only with length 0; otherwise the bytes are left alone.
        if (xn >= 0 && yn >= 0 && (x || xn == 0) && (y || yn == 0)) {
            const int n = xn < yn ? xn : yn;
            int d = 0;
            while (d < n && x[d] == y[d]) ++d;
            if (d == xn && d == yn) return 0;
            // For "abc" and "abd", d stops at 2 and gives -1. If either byte is 0x80 or above, as
            // with C3 against 7A, or if one text is the start of the other, the comparison below
            // decides.
            if (d < n && x[d] < 0x80 && y[d] < 0x80) return x[d] < y[d] ? -1 : 1;
        }
    }
    return a->compare(b, 0, -1);
}

String operator+(const String& a, const String& b) {
    return String(a.get()->append(static_cast<const IString*>(b.get())));
}
String operator+(const String& a, const char* b) { return String(a.get()->append(b)); }
// The raw text is on the left, so the String on the right does the work through prepend.
String operator+(const char16_t* a, const String& b) { return String(b.get()->prepend(a)); }
String operator+(const char* a, const String& b) { return String(b.get()->prepend(a)); }

// ---------------------------------------------------------------------------------------------
// Zero-terminated wide texts

int compareNoCaseC(const char16_t* a, const char16_t* b) {
    // Both texts must be non-null and zero-terminated. A text that is the start of the other sorts
    // first.
    for (;; ++a, ++b) {
        if (*a == 0) return *b != 0 ? -1 : 0;
        if (*b == 0) return 1;
        // The whole unit counts: units that differ above their low byte are different keys.
        const unsigned ua = *a < 0x100 ? unsigned(std::tolower(*a)) : unsigned(*a);
        // tolower takes only values that fit an unsigned char, hence the bound of 0x100. Its
        // result for 0x80 to 0xFF depends on the C locale, so the order may as well.
        const unsigned ub = *b < 0x100 ? unsigned(std::tolower(*b)) : unsigned(*b);
        if (ua != ub) return ua < ub ? -1 : 1;
    }
}

// Like compareNoCaseC, but every unit is lowered through g_caseTable, so case is also ignored
// above 0xFF where the table has a mapping, and the C locale plays no part.
int compareNoCaseTable(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (*a == 0) return *b != 0 ? -1 : 0;
        if (*b == 0) return 1;
        // Cut to 16 bits, so the comparison is between single UTF-16 units, not whole code points.
        const uint16_t ua = uint16_t(g_caseTable.toLower(*a));
        const uint16_t ub = uint16_t(g_caseTable.toLower(*b));
        if (ua != ub) return ua < ub ? -1 : 1;
    }
}

}  // namespace vesk
