// The JSON value-store file.
#include "vesk/JsonValueStore.h"

#include <climits>

#include "vesk/AtomicFile.h"
#include "vesk/Exception.h"
#include "vesk/Json.h"
#include "vesk/StreamManager.h"
#include "vesk/System.h"
#include "vesk/TextFile.h"
#include "vesk/win32/DiskStream.h"

namespace vesk {

CJsonValueStore::CJsonValueStore(const IURI& uri, int accessMode)
    : m_accessMode(accessMode), m_uri(uri.clone()), m_map(create<CVariantMap>()) {
    reload();
}

CJsonValueStore::CJsonValueStore(const P<CVariantMap>& map, int accessMode) : m_accessMode(accessMode), m_map(map) {}

void CJsonValueStore::checkRead() {
    if (!(m_accessMode & kValueStoreRead)) throw CFileAccessDeniedError(String(u"No read access"), m_uri.get());
}

void CJsonValueStore::checkWrite() {
    if (!(m_accessMode & kValueStoreWrite)) throw CFileAccessDeniedError(String(u"No write access"), m_uri.get());
}

void CJsonValueStore::load(const P<IInStream>& in) {
    CTextFileReader reader(in, kEncUTF8);
    P<IVariant> parsed = create<CJsonParser>()->parse(reader.readAll());
    // Parsed first: a text that does not parse leaves the store as it was.
    P<CVariantMap> map = P<CVariantMap>::share(dynamicCast<CVariantMap>(parsed.get()));
    m_uri = nullptr;
    m_map = map ? map : create<CVariantMap>();
}

String CJsonValueStore::print() { return CJsonPrinter::printToString(m_map.get(), m_pretty); }

void CJsonValueStore::store(const P<IOutStream>& out) {
    const std::string bytes = print().toStdString();
    out->write(bytes.data(), int32_t(bytes.size()));
    out->flush();
}

int CJsonValueStore::getAccessMode() { return m_accessMode; }

void CJsonValueStore::setString(const String& name, const String& value) {
    checkWrite();
    m_map->putString(name, value);
}

void CJsonValueStore::setInt(const String& name, int value) {
    checkWrite();
    m_map->putInt64(name, value);
}

void CJsonValueStore::setInt64(const String& name, long long value) {
    checkWrite();
    m_map->putInt64(name, value);
}

void CJsonValueStore::setBool(const String& name, bool value) {
    checkWrite();
    m_map->putBool(name, value);
}

void CJsonValueStore::setDouble(const String& name, double value) {
    checkWrite();
    m_map->putDouble(name, value);
}

void CJsonValueStore::storeBinary(const String&, const IMemoryBlock*) {
    checkWrite();
    throw CException(String(u"Not implemented"), String());
}

void CJsonValueStore::storeBinary(const String&, const void*, int32_t) {
    checkWrite();
    throw CException(String(u"Not implemented"), String());
}

String CJsonValueStore::getString(const String& name, const String& defaultValue, bool*) {
    return m_map->getString(name, defaultValue);
}

int CJsonValueStore::getInt(const String& name, int defaultValue, bool*) {
    checkRead();
    const long long value = m_map->getInt64(name, defaultValue);
    return value < INT_MIN || value > INT_MAX ? defaultValue : int(value);
}

long long CJsonValueStore::getInt64(const String& name, long long defaultValue, bool*) {
    checkRead();
    return m_map->getInt64(name, defaultValue);
}

bool CJsonValueStore::getBool(const String& name, bool defaultValue, bool*) {
    checkRead();
    const String text = m_map->getString(name, defaultValue ? String(u"true") : String(u"false"));
    return m_map->getBool(name, text == String(u"true"));
}

double CJsonValueStore::getDouble(const String& name, double defaultValue, bool*) {
    checkRead();
    P<IVariant> value = m_map->get(name);
    if (auto* d = dynamicCast<CVariantDouble>(value.get())) return d->getValue();
    if (auto* i = dynamicCast<CVariantInt64>(value.get())) return double(i->getValue());
    return defaultValue;
}

P<IMemoryBlock> CJsonValueStore::loadBinary(const String&, const P<IMemoryBlock>&, const P<IMemoryManager>&) {
    checkRead();
    throw CMethodNotImplementedError(String(u"CJsonValueStore::loadBinary"), this);
}

P<IValueStore> CJsonValueStore::getSubStore(const String& name, int mode) {
    if (P<CVariantMap> sub = m_map->getMap(name, nullptr)) {
        if (!(mode & kValueStoreRead)) throw CFileAccessDeniedError(String(u"No read access"), m_uri.get());
        return create<CJsonValueStore>(sub, mode);
    }
    if (!(mode & kValueStoreWrite)) return nullptr;
    checkWrite();
    P<CVariantMap> sub = create<CVariantMap>();
    m_map->put(name, sub.get());
    return create<CJsonValueStore>(sub, mode);
}

bool CJsonValueStore::hasValue(const String& name) { return m_map->hasKey(name); }

bool CJsonValueStore::hasSubStore(const String& name) { return m_map->getMap(name, nullptr) != nullptr; }

P<IEnum> CJsonValueStore::getValueNames() { return m_map->getKeys()->getEnum(); }

P<IEnum> CJsonValueStore::getSubStoreNames() {
    P<IArray> keys = m_map->getKeys();
    P<IArray> names = createArray(10);
    for (int32_t i = 0, n = keys->getCount(); i < n; ++i) {
        String key(dynamicCast<IString>(keys->get(i)));
        if (m_map->getMap(key, nullptr)) names->add(key.get());
    }
    return names->getEnum();
}

void CJsonValueStore::removeValue(const String& name) {
    checkWrite();
    m_map->remove(name);
}

void CJsonValueStore::removeSubStore(const String& name) {
    checkWrite();
    m_map->remove(name);
}

void CJsonValueStore::flush() {
    checkWrite();
    if (!m_uri) return;
    std::string path;
    if (win32::diskPathFromURI(*m_uri, path)) {
        const std::string bytes = print().toStdString();
        writeFileAtomically(path, bytes.data(), bytes.size(), m_uri.get());
        return;
    }
    store(openOutStream(*m_uri, 0, 2, false));
}

void CJsonValueStore::reload() {
    if (!m_uri || !(m_accessMode & kValueStoreRead)) return;
    P<CVariantMap> map;
    if (getGlobal<ISystem>()->fileExists(m_uri.get())) {
        // Parsed first: a file that does not parse leaves the store as it was.
        P<IVariant> parsed = create<CJsonParser>()->parseFile(*m_uri);
        map = P<CVariantMap>::share(dynamicCast<CVariantMap>(parsed.get()));
    }
    m_map = map ? map : create<CVariantMap>();
}

void CJsonValueStore::assignTo(IValueStore* target) {
    P<IArray> keys = m_map->getKeys();
    for (int32_t i = 0, n = keys->getCount(); i < n; ++i) {
        String key(dynamicCast<IString>(keys->get(i)));
        P<IVariant> value = m_map->get(key);
        if (auto* l = dynamicCast<CVariantInt64>(value.get())) {
            target->setInt64(key, l->getValue());
        } else if (auto* s = dynamicCast<CVariantString>(value.get())) {
            target->setString(key, s->getValue());
        } else if (auto* d = dynamicCast<CVariantDouble>(value.get())) {
            target->setDouble(key, d->getValue());
        } else if (auto* b = dynamicCast<CVariantBoolean>(value.get())) {
            target->setBool(key, b->getValue());
        } else if (dynamicCast<CVariantMap>(value.get())) {
            P<IValueStore> from = getSubStore(key, kValueStoreRead);
            P<IValueStore> to = target->getSubStore(key, kValueStoreReadWrite);
            if (from && to) from->assignTo(to.get());
        }
    }
}

}  // namespace vesk
