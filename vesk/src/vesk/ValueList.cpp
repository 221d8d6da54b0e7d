#include "vesk/ValueList.h"

#include <cmath>
#include <limits>

#include "vesk/Exception.h"

namespace vesk {

namespace {
// Truncates toward zero; NaN gives 0 and values outside the range saturate.
template <class I, class F>
I truncateTo(F value) {
    if (std::isnan(value)) return 0;
    if (value <= F(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (value >= F(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return I(value);
}
}  // namespace

bool toBool(IBase* object, bool defaultValue) {
    if (IBool* b = dynamicCast<IBool>(object)) return b->get();
    return defaultValue;
}

int32_t toInt(IBase* object, int32_t defaultValue) {
    if (!object) return defaultValue;
    if (IInt* v = dynamicCast<IInt>(object)) return v->get();
    if (IInt64* v = dynamicCast<IInt64>(object)) return int32_t(uint32_t(uint64_t(v->get())));
    if (IDouble* v = dynamicCast<IDouble>(object)) return truncateTo<int32_t>(v->get());
    if (IFloat* v = dynamicCast<IFloat>(object)) return truncateTo<int32_t>(v->get());
    return defaultValue;
}

int64_t toInt64(IBase* object, int64_t defaultValue) {
    if (!object) return defaultValue;
    if (IInt64* v = dynamicCast<IInt64>(object)) return v->get();
    if (IDouble* v = dynamicCast<IDouble>(object)) return truncateTo<int64_t>(v->get());
    if (IInt* v = dynamicCast<IInt>(object)) return v->get();
    if (IFloat* v = dynamicCast<IFloat>(object)) return truncateTo<int64_t>(v->get());
    return defaultValue;
}

float toFloat(IBase* object, float defaultValue) {
    if (!object) return defaultValue;
    if (IFloat* v = dynamicCast<IFloat>(object)) return v->get();
    if (IDouble* v = dynamicCast<IDouble>(object)) return float(v->get());
    if (IInt64* v = dynamicCast<IInt64>(object)) return float(v->get());
    if (IInt* v = dynamicCast<IInt>(object)) return float(v->get());
    return defaultValue;
}

double toDouble(IBase* object, double defaultValue) {
    if (!object) return defaultValue;
    if (IDouble* v = dynamicCast<IDouble>(object)) return v->get();
    if (IFloat* v = dynamicCast<IFloat>(object)) return double(v->get());
    if (IInt64* v = dynamicCast<IInt64>(object)) return double(v->get());
    if (IInt* v = dynamicCast<IInt>(object)) return double(v->get());
    return defaultValue;
}

// --- name enumerator

CValueList::CNameEnum::CNameEnum(IBase* keeper, const CValueList* list)
    : m_keeper(P<IBase>::share(keeper)), m_list(list) {
    reset();
}

bool CValueList::CNameEnum::hasMore() { return m_next < m_names.size(); }

PC<IBase> CValueList::CNameEnum::nextConst() {
    if (m_next >= m_names.size()) throw CEndOfEnumError(this, &typeid(IConstEnum));
    return PC<IBase>::share(m_names[m_next++].get());
}

void CValueList::CNameEnum::reset() {
    m_names.clear();
    m_names.reserve(size_t(m_list->m_entries.getCount()));
    for (const auto& node : m_list->m_entries) m_names.push_back(node.value.name);
    m_next = 0;
}

// --- list

CValueList::CValueList(bool caseSensitive) : m_caseSensitive(caseSensitive) {}

CValueList::CValueList(IValueList* other) : m_caseSensitive(true) {
    if (other) assign(other);
}

CValueList::CValueList(const CValueList& other) : IBase(other), CObject(other), m_caseSensitive(true) {
    assign(const_cast<CValueList*>(&other));
}

CValueList::~CValueList() { m_entries.clear(); }

IBase* CValueList::find(const String& name) const {
    auto* node = m_entries.find(keyOf(name));
    return node ? node->value.value.get() : nullptr;
}

bool CValueList::hasValue(const String& name) const { return m_entries.contains(keyOf(name)); }

P<IBase> CValueList::getValue(const String& name) const { return P<IBase>::share(find(name)); }

bool CValueList::getBool(const String& name, bool defaultValue) const { return toBool(find(name), defaultValue); }
int32_t CValueList::getInt(const String& name, int32_t defaultValue) const { return toInt(find(name), defaultValue); }
int64_t CValueList::getInt64(const String& name, int64_t defaultValue) const {
    return toInt64(find(name), defaultValue);
}
float CValueList::getFloat(const String& name, float defaultValue) const { return toFloat(find(name), defaultValue); }
double CValueList::getDouble(const String& name, double defaultValue) const {
    return toDouble(find(name), defaultValue);
}

String CValueList::getString(const String& name, const String& defaultValue) const {
    IString* s = dynamicCast<IString>(find(name));
    if (!s || s->isNull()) return defaultValue;
    return String(s);
}

P<IURI> CValueList::getURI(const String& name, const P<IURI>& defaultValue) const {
    if (IURI* uri = dynamicCast<IURI>(find(name))) return P<IURI>::share(uri);
    return defaultValue;
}

P<IValueList> CValueList::getValueList(const String& name, const P<IValueList>& defaultValue) const {
    if (IValueList* list = dynamicCast<IValueList>(find(name))) return P<IValueList>::share(list);
    return defaultValue;
}

P<IArray> CValueList::getValueListArray(const String& name) const {
    P<IArray> result = createArray(10);
    IArray* stored = dynamicCast<IArray>(find(name));
    if (!stored) return result;
    for (int32_t i = 0, n = stored->getCount(); i < n; ++i) {
        IBase* element = stored->get(i);
        result->add(element ? castTo<IValueList>(element) : nullptr);
    }
    return result;
}

bool CValueList::setValue(const String& name, IBase* object) {
    String key = keyOf(name);
    if (auto* node = m_entries.find(key)) {
        node->value.value = P<IBase>::share(object);
        return false;
    }
    m_entries.set(key, Entry{name, P<IBase>::share(object)});
    return true;
}

bool CValueList::setInt(const String& name, int32_t value) { return setValue(name, create<CInt>(value).get()); }
bool CValueList::setInt64(const String& name, int64_t value) { return setValue(name, create<CInt64>(value).get()); }
bool CValueList::setBool(const String& name, bool value) { return setValue(name, create<CBool>(value).get()); }
bool CValueList::setDouble(const String& name, double value) { return setValue(name, create<CDouble>(value).get()); }
bool CValueList::setFloat(const String& name, float value) { return setValue(name, create<CFloat>(value).get()); }
bool CValueList::setString(const String& name, const String& value) { return setValue(name, value.get()); }
bool CValueList::setObject(const String& name, IBase* object) { return setValue(name, object); }

bool CValueList::setValueListArray(const String& name, P<IArray> array) {
    P<IArray> copy = createArray(10);
    if (array)
        for (int32_t i = 0, n = array->getCount(); i < n; ++i) copy->add(dynamicCast<IValueList>(array->get(i)));
    array.reset();
    return setValue(name, copy.get());
}

bool CValueList::remove(const String& name) { return m_entries.remove(keyOf(name)); }

void CValueList::clear() { m_entries.clear(); }

P<IConstEnum> CValueList::makeNameEnum(IBase* keeper) const { return create<CNameEnum>(keeper, this); }

P<IConstEnum> CValueList::getNames() const { return makeNameEnum(const_cast<CValueList*>(this)); }

P<IValueList> CValueList::clone() const { return create<CValueList>(*this); }

void CValueList::assign(IValueList* other) {
    if (!other || other == static_cast<IValueList*>(this)) return;
    // Hold the other's values first: clearing could release the last reference to other itself.
    P<IBase> keepOther = P<IBase>::share(other);
    bool caseSensitive = other->isCaseSensitive();
    std::vector<std::pair<String, P<IBase>>> items;
    for (P<IConstEnum> names = other->getNames(); names->hasMore();) {
        String name(dynamicCast<IString>(const_cast<IBase*>(names->nextConst().get())));
        items.emplace_back(name, other->getValue(name));
    }
    clear();
    m_caseSensitive = caseSensitive;
    for (auto& item : items) setValue(item.first, item.second.get());
}

}  // namespace vesk
