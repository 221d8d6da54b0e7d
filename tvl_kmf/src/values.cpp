// Objects, strings, tables and lists.
#include "internal.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

using kmf::Ref;

namespace {

// Yields a borrowed pointer: the table keeps its reference, so a caller that hands the value out
// must retain it first, as kmf_tableGet does. Null table, null key and unknown key all come back
// as null, which lets the typed getters fall through to their default.
const KMFValue* entryOf(const KMFTable* t, const char* key)
{
    if (!t || !key) return nullptr;
    int i = t->find(key);
    return i < 0 ? nullptr : t->entries[static_cast<size_t>(i)].second;
}

// Shared numeric reading for kmf_valueGetInt and kmf_valueGetDouble. Only ints, doubles and
// fractions count as numbers; a string is not parsed. When it returns false, *out is left unset,
// so callers must test the result before using it.
bool numberOf(const KMFValue* v, double* out)
{
    if (!v) return false;
    switch (v->type) {
    case KMF_VALUE_INT:
        *out = static_cast<double>(static_cast<const KMFIntValue*>(v)->value);
        return true;
    case KMF_VALUE_DOUBLE:
        *out = static_cast<const KMFDoubleValue*>(v)->value;
        return true;
    case KMF_VALUE_FRACTION: {
        auto f = static_cast<const KMFFractionValue*>(v);
        // A fraction is whole + numerator / denominator, so 1, 1, 2 reads as 1.5. A zero
        // denominator makes the value not a number at all rather than infinity.
        if (f->denominator == 0) return false;
        *out = static_cast<double>(f->whole) + static_cast<double>(f->numerator) / static_cast<double>(f->denominator);
        return true;
    }
    default:
        return false;
    }
}

// Appends code point cp as UTF-16.
void putUtf16(std::u16string& out, uint32_t cp)
{
    if (cp >= 0x10000) {
        // Above the 16-bit range the code point is split into a surrogate pair. For U+1F600 the
        // remainder is 0xF600: the upper bits 0x3D give 0xD83D and the lower ten bits 0x200 give
        // 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// The -1 for a character that is no hex digit is what kmf_uriToFilePath tests to refuse a broken
// percent escape.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// ---- tables and lists

KMFTable::~KMFTable()
{
    for (auto& e : entries) kmf_release(e.second);
}

// Linear search by exact text. Keys stay unique because put looks here before it appends. The key
// must not be null, so callers check it first.
int KMFTable::find(const char* key) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].first == key) return static_cast<int>(i);
    return -1;
}

// Takes over the caller's reference to v on every path, failures included, so nobody may release v
// after this call. That lets the setters pass a freshly made value straight in, even a null one
// from a failed allocation, which simply returns false.
bool KMFTable::put(const char* key, KMFValue* v)
{
    if (!key || !v) {
        kmf_release(v);
        return false;
    }
    int i = find(key);
    if (i >= 0) {
        // The old value goes and the new one takes its slot, so the key keeps its index. Storing
        // the value that is already there works because the incoming reference is a second one,
        // which survives this release.
        kmf_release(entries[static_cast<size_t>(i)].second);
        entries[static_cast<size_t>(i)].second = v;
        return true;
    }
    try {
        entries.emplace_back(key, v);
    } catch (const std::bad_alloc&) {
        kmf_release(v);
        kmf::setError(context, KMF_ERROR_NO_MEMORY);
        return false;
    }
    return true;
}

// Deep copy: each value is cloned, so later changes to either table do not show in the other. If
// one entry cannot be cloned the result is null, and the Ref drops the partial copy with the
// entries it already holds.
KMFValue* KMFTable::clone() const
{
    Ref<KMFTable> copy(new (std::nothrow) KMFTable(context));
    if (!copy) return nullptr;
    for (const auto& e : entries) {
        KMFValue* v = e.second->clone();
        if (!v) return nullptr;
        if (!copy->put(e.first.c_str(), v)) return nullptr;
    }
    return copy.release();
}

KMFList::~KMFList()
{
    for (KMFValue* v : entries) kmf_release(v);
}

KMFValue* KMFList::clone() const
{
    Ref<KMFList> copy(new (std::nothrow) KMFList(context));
    if (!copy) return nullptr;
    // The limit travels with the copy. The entries below are pushed directly instead of through
    // kmf_listAdd, so a list that already holds more than its limit still copies whole.
    copy->maxEntries = maxEntries;
    for (const KMFValue* e : entries) {
        KMFValue* v = e->clone();
        if (!v) return nullptr;
        copy->entries.push_back(v);
    }
    return copy.release();
}

KMFPlugin::~KMFPlugin()
{
    kmf_release(extensions);
}

// ---- objects

extern "C" {

KMF_API void kmf_retain(const void* object)
{
    kmf::retain(static_cast<const KMFValue*>(object));
}

// Works for any object whose address is also that of its KMFValue part, since the cast from void
// adjusts nothing. Null is ignored. Whoever drops the count from 1 to 0 deletes the object;
// acquire-release ordering makes writes by other threads, done before their own release, visible
// to the destructor.
KMF_API void kmf_release(const void* object)
{
    auto v = const_cast<KMFValue*>(static_cast<const KMFValue*>(object));
    if (!v) return;
    if (v->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // The context pointer has to be read before the delete, because v is gone afterwards. The
        // context's own reference is dropped last, once the destructor has finished with it.
        KMFContext* c = v->context;
        delete v;
        kmf::contextRelease(c);
    }
}

KMF_API KMFContext* kmf_objectGetContext(const void* object)
{
    return object ? static_cast<const KMFValue*>(object)->context : nullptr;
}

KMF_API KMFValue* kmf_asValue(const void* object)
{
    return const_cast<KMFValue*>(static_cast<const KMFValue*>(object));
}

// A checked cast without a retain: the result shares the reference the caller already holds and
// must not be released separately. A value of another type gives null, which the table functions
// here accept.
KMF_API KMFTable* kmf_asTable(const KMFValue* value)
{
    return value && value->type == KMF_VALUE_TABLE ? static_cast<KMFTable*>(const_cast<KMFValue*>(value)) : nullptr;
}

KMF_API KMFList* kmf_asList(const KMFValue* value)
{
    return value && value->type == KMF_VALUE_LIST ? static_cast<KMFList*>(const_cast<KMFValue*>(value)) : nullptr;
}

KMF_API KMFString* kmf_asString(const KMFValue* value)
{
    return value && value->type == KMF_VALUE_STRING ? static_cast<KMFString*>(const_cast<KMFValue*>(value))
                                                    : nullptr;
}

KMF_API KMFValueType kmf_valueGetType(const KMFValue* value)
{
    return value ? value->type : KMF_VALUE_NONE;
}

// *out is cleared before anything can fail, so the caller never sees a stale pointer after a 0. On
// success the caller owns the copy.
KMF_API int kmf_valueClone(const KMFValue* value, KMFValue** out)
{
    if (!out) return 0;
    *out = nullptr;
    if (!value) return 0;
    KMFValue* copy = value->clone();
    if (!copy) {
        kmf::setError(value->context, KMF_ERROR_NOT_SUPPORTED);
        return 0;
    }
    *out = copy;
    return 1;
}

// Ints are returned directly, without a detour through double, which would lose digits above 2^53.
// Doubles are cut towards zero: 2.9 gives 2 and -2.9 gives -2. Whatever has no integer reading
// gives def.
KMF_API int64_t kmf_valueGetInt(const KMFValue* value, int64_t def)
{
    if (value && value->type == KMF_VALUE_INT) return static_cast<const KMFIntValue*>(value)->value;
    if (value && value->type == KMF_VALUE_FRACTION) {
        auto f = static_cast<const KMFFractionValue*>(value);
        if (f->denominator == 0) return def;
        // The smallest int64 divided by -1 does not fit in int64 and the division would be
        // undefined, so this one pair falls back to def.
        if (f->denominator == -1 && f->numerator == std::numeric_limits<int64_t>::min()) return def;
        // Integer division keeps large values exact: whole 1 with 7/2 gives 1 + 3 = 4, where
        // kmf_valueGetDouble would give 4.5.
        return f->whole + f->numerator / f->denominator;
    }
    double d;
    // The bounds are 2^63 and -2^63. The upper one is excluded because 2^63 itself is one past the
    // largest int64, while -2^63 is representable. Converting a NaN, an infinity or anything
    // outside this range would be undefined.
    if (!numberOf(value, &d) || !std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
        return def;
    return static_cast<int64_t>(d);
}

KMF_API double kmf_valueGetDouble(const KMFValue* value, double def)
{
    double d;
    return numberOf(value, &d) ? d : def;
}

// ---- strings

KMF_API KMFString* kmf_newString(KMFContext* context, const char* text)
{
    if (!context || !text) {
        kmf::setError(context, KMF_ERROR_INVALID_ARGUMENT);
        return nullptr;
    }
    try {
        return new KMFString(context, text);
    } catch (const std::bad_alloc&) {
        kmf::setError(context, KMF_ERROR_NO_MEMORY);
        return nullptr;
    }
}

KMF_API const char* kmf_stringGetValue(const KMFString* string)
{
    return string ? string->text.c_str() : nullptr;
}

// Decodes strictly, but never fails on malformed input: a byte that starts no valid sequence is
// kept as one unit and decoding resumes at the next byte. The result is a zero-terminated block
// from kmf_alloc that belongs to the caller.
KMF_API uint16_t* kmf_utf8ToUTF16(KMFContext* context, const char* text)
{
    if (!context || !text) {
        kmf::setError(context, KMF_ERROR_INVALID_ARGUMENT);
        return nullptr;
    }
    std::u16string out;
    try {
        const auto* s = reinterpret_cast<const unsigned char*>(text);
        size_t n = std::strlen(text);
        for (size_t i = 0; i < n;) {
            unsigned char b = s[i];
            uint32_t cp = 0;
            size_t len = 0;
            // The smallest code point that needs this sequence length. It exposes overlong forms:
            // C0 80 decodes to 0, which is below 0x80, so both bytes are kept raw as DCC0 and
            // DC80.
            uint32_t min = 0;
            if (b < 0x80) {
                cp = b, len = 1;
            } else if ((b & 0xE0) == 0xC0) {
                cp = b & 0x1F, len = 2, min = 0x80;
            } else if ((b & 0xF0) == 0xE0) {
                cp = b & 0x0F, len = 3, min = 0x800;
            } else if ((b & 0xF8) == 0xF0) {
                cp = b & 0x07, len = 4, min = 0x10000;
            }
            // A length of zero marks a byte that cannot lead a sequence; the second test stops a
            // sequence cut off by the end of the text from being read past it.
            bool ok = len > 0 && i + len <= n;
            for (size_t k = 1; ok && k < len; ++k) {
                if ((s[i + k] & 0xC0) != 0x80) ok = false;
                else cp = (cp << 6) | (s[i + k] & 0x3F);
            }
            // Encoded surrogates are refused as well, so a lone low surrogate in the output can
            // only stand for a raw byte and never for decoded text.
            if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
            if (!ok) {
                // Keep the raw byte as a lone low surrogate (U+DC80..U+DCFF).
                out.push_back(static_cast<char16_t>(0xDC00 + b));
                ++i;
                continue;
            }
            putUtf16(out, cp);
            i += len;
        }
    } catch (const std::bad_alloc&) {
        kmf::setError(context, KMF_ERROR_NO_MEMORY);
        return nullptr;
    }
    auto* block = static_cast<uint16_t*>(kmf_alloc(context, (out.size() + 1) * sizeof(uint16_t)));
    if (!block) return nullptr;
    std::memcpy(block, out.data(), out.size() * sizeof(uint16_t));
    block[out.size()] = 0;
    return block;
}

KMF_API KMFString* kmf_uriToFilePath(KMFContext* context, const char* uri)
{
    if (!context || !uri) {
        kmf::setError(context, KMF_ERROR_INVALID_ARGUMENT);
        return nullptr;
    }
    std::string s(uri);
    std::string path;
    if (s.rfind("file:", 0) == 0) {
        std::string rest = s.substr(5);
        if (rest.rfind("//", 0) == 0) {
            // Authority: empty or "localhost"; other hosts are not local.
            size_t slash = rest.find('/', 2);
            if (slash == std::string::npos) {
                kmf::setError(context, KMF_ERROR_INVALID_ARGUMENT);
                return nullptr;
            }
            std::string host = rest.substr(2, slash - 2);
            if (!host.empty() && host != "localhost") {
                kmf::setError(context, KMF_ERROR_NOT_SUPPORTED);
                return nullptr;
            }
            rest = rest.substr(slash);
        }
        // The fragment and query are not part of the path.
        size_t cut = rest.find_first_of("?#");
        // Cut before decoding, so that an escaped %3F or %23 stays in the file name as a real ? or
        // #.
        if (cut != std::string::npos) rest.resize(cut);
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '%') {
                int hi = i + 2 < rest.size() ? hexDigit(rest[i + 1]) : -1;
                int lo = i + 2 < rest.size() ? hexDigit(rest[i + 2]) : -1;
                // %00 is refused along with broken escapes: the path is passed on as a C string
                // and would silently end at that byte.
                if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) {
                    kmf::setError(context, KMF_ERROR_INVALID_ARGUMENT);
                    return nullptr;
                }
                path.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
            } else {
                path.push_back(rest[i]);
            }
        }
    } else if (!s.empty() && s[0] == '/') {
        // A plain path is taken literally, so a % or ? in it remains part of the name.
        path = s;
    } else {
        kmf::setError(context, KMF_ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    // Catches what is left of a URI such as "file:" or "file:name", which holds no absolute path.
    if (path.empty() || path[0] != '/') {
        kmf::setError(context, KMF_ERROR_INVALID_ARGUMENT);
        return nullptr;
    }
    return kmf_newString(context, path.c_str());
}

// ---- tables

KMF_API KMFTable* kmf_newTable(KMFContext* context)
{
    if (!context) return nullptr;
    auto* t = new (std::nothrow) KMFTable(context);
    if (!t) kmf::setError(context, KMF_ERROR_NO_MEMORY);
    return t;
}

KMF_API int kmf_tableSet(KMFTable* table, const char* key, KMFValue* value)
{
    if (!table || !key || !value) return 0;
    // put consumes a reference, so one is added here and the caller keeps its own.
    kmf::retain(value);
    return table->put(key, value);
}

KMF_API int kmf_tableSetString(KMFTable* table, const char* key, const char* text)
{
    if (!table || !key || !text) return 0;
    return table->put(key, kmf_newString(table->context, text));
}

KMF_API int kmf_tableSetInt(KMFTable* table, const char* key, int64_t value)
{
    if (!table || !key) return 0;
    return table->put(key, new (std::nothrow) KMFIntValue(table->context, value));
}

KMF_API int kmf_tableSetDouble(KMFTable* table, const char* key, double value)
{
    if (!table || !key) return 0;
    return table->put(key, new (std::nothrow) KMFDoubleValue(table->context, value));
}

KMF_API int kmf_tableSetFract(KMFTable* table, const char* key, int64_t whole, int64_t numerator,
                              int64_t denominator)
{
    // A zero denominator is refused at the door, since the numeric getters could only answer with
    // their default.
    if (!table || !key || denominator == 0) return 0;
    return table->put(key, new (std::nothrow) KMFFractionValue(table->context, whole, numerator, denominator));
}

// Copies the bytes, so the caller's buffer may go away as soon as this returns. Null data is
// accepted only with size 0 and stores an empty block.
KMF_API int kmf_tableSetData(KMFTable* table, const char* key, const void* data, size_t size)
{
    if (!table || !key || (!data && size != 0)) return 0;
    try {
        const auto* b = static_cast<const unsigned char*>(data);
        std::vector<unsigned char> bytes(b, b + size);
        return table->put(key, new KMFDataValue(table->context, std::move(bytes)));
    } catch (const std::bad_alloc&) {
        kmf::setError(table->context, KMF_ERROR_NO_MEMORY);
        return 0;
    }
}

// Later entries move down by one, so indices used with kmf_tableGetKey shift after a removal.
// Returns 0 if the key was not there.
KMF_API int kmf_tableRemove(KMFTable* table, const char* key)
{
    if (!table || !key) return 0;
    int i = table->find(key);
    if (i < 0) return 0;
    kmf_release(table->entries[static_cast<size_t>(i)].second);
    table->entries.erase(table->entries.begin() + i);
    return 1;
}

// Unlike the typed getters, this hands out a reference of its own, which the caller must release.
KMF_API KMFValue* kmf_tableGet(const KMFTable* table, const char* key)
{
    auto v = const_cast<KMFValue*>(entryOf(table, key));
    kmf::retain(v);
    return v;
}

// The text still belongs to the table: it lasts until the entry is replaced or removed or the
// table dies, unless the caller holds the string itself. Numbers are not turned into text; they
// give def.
KMF_API const char* kmf_tableGetString(const KMFTable* table, const char* key, const char* def)
{
    const KMFValue* v = entryOf(table, key);
    return v && v->type == KMF_VALUE_STRING ? static_cast<const KMFString*>(v)->text.c_str() : def;
}

KMF_API int64_t kmf_tableGetInt(const KMFTable* table, const char* key, int64_t def)
{
    return kmf_valueGetInt(entryOf(table, key), def);
}

KMF_API double kmf_tableGetDouble(const KMFTable* table, const char* key, double def)
{
    return kmf_valueGetDouble(entryOf(table, key), def);
}

// Gives the three parts as stored, without reducing them. Outputs are written only on success.
KMF_API int kmf_tableGetFract(const KMFTable* table, const char* key, int64_t* whole, int64_t* numerator,
                              int64_t* denominator)
{
    const KMFValue* v = entryOf(table, key);
    if (!v || v->type != KMF_VALUE_FRACTION || !whole || !numerator || !denominator) return 0;
    auto f = static_cast<const KMFFractionValue*>(v);
    *whole = f->whole;
    *numerator = f->numerator;
    *denominator = f->denominator;
    return 1;
}

// *data points into the stored value and is not a copy, so the table has to outlive its use.
KMF_API int kmf_tableGetData(const KMFTable* table, const char* key, const void** data, size_t* size, int flags)
{
    const KMFValue* v = entryOf(table, key);
    if (!v || v->type != KMF_VALUE_DATA || !data || !size) return 0;
    auto d = static_cast<const KMFDataValue*>(v);
    *data = d->bytes.data();
    *size = d->bytes.size();
    return 1;
}

KMF_API int kmf_tableGetEntryCount(const KMFTable* table)
{
    return table ? static_cast<int>(table->entries.size()) : 0;
}

KMF_API const char* kmf_tableGetKey(const KMFTable* table, int index)
{
    if (!table || index < 0 || static_cast<size_t>(index) >= table->entries.size()) return nullptr;
    return table->entries[static_cast<size_t>(index)].first.c_str();
}

// ---- lists

KMF_API KMFList* kmf_newList(KMFContext* context)
{
    if (!context) return nullptr;
    auto* l = new (std::nothrow) KMFList(context);
    if (!l) kmf::setError(context, KMF_ERROR_NO_MEMORY);
    return l;
}

// The list takes its own reference and the caller keeps the one it had. A full list refuses with
// KMF_ERROR_REFUSED, which is how a bounded queue holds back its producer; a limit of 0 means no
// limit.
KMF_API int kmf_listAdd(KMFList* list, KMFValue* value)
{
    if (!list || !value) return 0;
    if (list->maxEntries > 0 && list->entries.size() >= static_cast<size_t>(list->maxEntries)) {
        kmf::setError(list->context, KMF_ERROR_REFUSED);
        return 0;
    }
    try {
        list->entries.push_back(value);
    } catch (const std::bad_alloc&) {
        kmf::setError(list->context, KMF_ERROR_NO_MEMORY);
        return 0;
    }
    // Retained only after the push succeeded, so a failed add leaves the count as it was.
    kmf::retain(value);
    return 1;
}

KMF_API int kmf_listAddString(KMFList* list, const char* text)
{
    if (!list || !text) return 0;
    // The Ref drops the creating reference on return; after a successful add the list's own keeps
    // the string alive.
    Ref<KMFString> s(kmf_newString(list->context, text));
    return s ? kmf_listAdd(list, s.get()) : 0;
}

KMF_API int kmf_listGetEntryCount(const KMFList* list)
{
    return list ? static_cast<int>(list->entries.size()) : 0;
}

KMF_API KMFValue* kmf_listGetEntry(const KMFList* list, int index)
{
    if (!list || index < 0 || static_cast<size_t>(index) >= list->entries.size()) return nullptr;
    KMFValue* v = list->entries[static_cast<size_t>(index)];
    kmf::retain(v);
    return v;
}

// The list's reference passes to the caller, hence no retain here, in contrast to
// kmf_listGetEntry. The caller must release the value.
KMF_API KMFValue* kmf_listRemoveFirst(KMFList* list)
{
    if (!list || list->entries.empty()) return nullptr;
    KMFValue* v = list->entries.front();
    list->entries.pop_front();
    return v;
}

// Zero and negative counts both mean no limit. Entries already above a new, lower limit stay; only
// further adds are refused.
KMF_API void kmf_listSetMaxEntryCount(KMFList* list, int count)
{
    if (list) list->maxEntries = count > 0 ? count : 0;
}

}  // extern "C"
