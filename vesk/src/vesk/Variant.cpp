#include "vesk/Variant.h"

#include <charconv>

namespace vesk {

namespace {
template <class T>
String numberText(T value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return String::copyFromLatin1(buffer, int(result.ptr - buffer));
}
}  // namespace

P<IVariant> CVariantString::clone() { return create<CVariantString>(m_value); }

String CVariantBoolean::print() { return String(m_value ? "true" : "false"); }
P<IVariant> CVariantBoolean::clone() { return create<CVariantBoolean>(m_value); }

String CVariantDouble::print() {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, m_value, std::chars_format::general, 6);
    return String::copyFromLatin1(buffer, int(result.ptr - buffer));
}
P<IVariant> CVariantDouble::clone() { return create<CVariantDouble>(m_value); }

String CVariantInt32::print() { return numberText(m_value); }
P<IVariant> CVariantInt32::clone() { return create<CVariantInt32>(m_value); }

String CVariantInt64::print() { return numberText(m_value); }
P<IVariant> CVariantInt64::clone() { return create<CVariantInt64>(m_value); }

P<IVariant> CVariantNull::clone() { return create<CVariantNull>(); }

// --- array

CVariantArray::CVariantArray() = default;

void CVariantArray::add(IVariant* value) {
    // Most arrays are short: room for a few spares the first regrowths.
    if (m_items.empty()) m_items.reserve(4);
    m_items.push_back(P<IVariant>::share(value));
}

IVariant* CVariantArray::at(int32_t index) const {
    if (index < 0 || index >= getCount())
        detail::throwArrayArgumentError("index out of range", "get", const_cast<CVariantArray*>(this));
    return m_items[size_t(index)].get();
}

P<IVariant> CVariantArray::get(int32_t index) const { return P<IVariant>::share(at(index)); }

long long CVariantArray::getInt64(int32_t index, long long defaultValue) const {
    auto* v = dynamicCast<CVariantInt64>(at(index));
    return v ? v->getValue() : defaultValue;
}

String CVariantArray::getString(int32_t index, const String& defaultValue) const {
    auto* v = dynamicCast<CVariantString>(at(index));
    return v ? v->getValue() : defaultValue;
}

String CVariantArray::print() {
    String text = String::makeEmpty();
    for (int32_t i = 0, n = getCount(); i < n; ++i) {
        if (i > 0) text += ", ";
        P<IVariant> element = get(i);
        if (element) text += element->print();
    }
    return text;
}

P<IVariant> CVariantArray::clone() {
    P<CVariantArray> copy = create<CVariantArray>();
    for (int32_t i = 0, n = getCount(); i < n; ++i) {
        P<IVariant> element = get(i);
        copy->add(element ? element->clone().get() : nullptr);
    }
    return copy;
}

// --- map

CVariantMap::CVariantMap() = default;

CVariantMap::CVariantMap(const CVariantMap& other) : IBase(other), CObject(other) {
    for (const auto& [key, value] : other.m_index) put(key, value ? value->clone().get() : nullptr);
}

IVariant* CVariantMap::find(const String& key) const {
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : it->second.get();
}

P<IArray> CVariantMap::getKeys() const {
    P<IArray> keys = createArray(10);
    for (const auto& entry : m_index) keys->add(entry.first.get());
    return keys;
}

P<IVariant> CVariantMap::get(const String& key) const { return P<IVariant>::share(find(key)); }

bool CVariantMap::hasKey(const String& key) const { return m_index.count(key) != 0; }

bool CVariantMap::getBool(const String& key, bool defaultValue) const {
    auto* v = dynamicCast<CVariantBoolean>(find(key));
    return v ? v->getValue() : defaultValue;
}

double CVariantMap::getDouble(const String& key, double defaultValue) const {
    auto* v = dynamicCast<CVariantDouble>(find(key));
    return v ? v->getValue() : defaultValue;
}

long long CVariantMap::getInt64(const String& key, long long defaultValue) const {
    auto* v = dynamicCast<CVariantInt64>(find(key));
    return v ? v->getValue() : defaultValue;
}

String CVariantMap::getString(const String& key, const String& defaultValue) const {
    auto* v = dynamicCast<CVariantString>(find(key));
    return v ? v->getValue() : defaultValue;
}

P<CVariantMap> CVariantMap::getMap(const String& key, const P<CVariantMap>& defaultValue) const {
    if (auto* v = dynamicCast<CVariantMap>(find(key))) return P<CVariantMap>::share(v);
    return defaultValue;
}

void CVariantMap::put(const String& key, IVariant* value) {
    // Held first: putting the value already mapped must not free it in between.
    P<IVariant> keep = P<IVariant>::share(value);
    // Keys that come in order, as a parsed or saved document gives them, go to the end at once.
    if (m_index.empty() || m_index.key_comp()(m_index.rbegin()->first, key)) {
        m_index.emplace_hint(m_index.end(), key, std::move(keep));
        return;
    }
    // One search finds the entry or the place for it.
    auto it = m_index.lower_bound(key);
    if (it != m_index.end() && !m_index.key_comp()(key, it->first))
        it->second = std::move(keep);
    else
        m_index.emplace_hint(it, key, std::move(keep));
}

void CVariantMap::putString(const String& key, const String& value) { put(key, create<CVariantString>(value).get()); }
void CVariantMap::putBool(const String& key, bool value) { put(key, create<CVariantBoolean>(value).get()); }
void CVariantMap::putDouble(const String& key, double value) { put(key, create<CVariantDouble>(value).get()); }
void CVariantMap::putInt64(const String& key, long long value) { put(key, create<CVariantInt64>(value).get()); }

void CVariantMap::remove(const String& key) {
    auto it = m_index.find(key);
    if (it == m_index.end()) return;
    // The value goes after the entry: its release may reach back into this map.
    P<IVariant> value = std::move(it->second);
    m_index.erase(it);
}

String CVariantMap::print() {
    String text = String::makeEmpty();
    for (const auto& [key, value] : m_index) {
        text += "Key: ";
        text += key;
        text += "\n";
        text += "Value: ";
        if (value) text += value->print();
        text += "\n";
    }
    return text;
}

P<IVariant> CVariantMap::clone() { return create<CVariantMap>(*this); }

}  // namespace vesk
