// The value-store manager, the file-store factories and the settings opener.
#include "vesk/ValueStore.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "vesk/Exception.h"
#include "vesk/JsonValueStore.h"
#include "vesk/XmlValueStore.h"
#include "vesk/win32/DiskStream.h"
#include "vesk/win32/RegistryValueStoreFactory.h"

namespace vesk {

CValueStoreManager::CValueStoreManager() : m_factories(createArray(10)) { initMutex(m_mutex); }

CValueStoreManager::~CValueStoreManager() = default;

void CValueStoreManager::addFactory(const P<IValueStoreFactory>& factory) {
    CMutexLock lock(m_mutex);
    m_factories->add(factory.get());
}

void CValueStoreManager::removeFactory(const P<IValueStoreFactory>& factory) {
    CMutexLock lock(m_mutex);
    m_factories->remove(factory.get());
}

P<IValueStore> CValueStoreManager::createValueStore(const IURI& uri, int mode) {
    CMutexLock lock(m_mutex);
    for (int32_t i = 0, n = m_factories->getCount(); i < n; ++i) {
        auto* factory = dynamicCast<IValueStoreFactory>(m_factories->get(i));
        if (P<IValueStore> store = factory->createValueStore(uri, mode)) return store;
    }
    return nullptr;
}

int32_t CValueStoreManager::getFactoryCount() {
    CMutexLock lock(m_mutex);
    return m_factories->getCount();
}

P<IValueStore> CXmlValueStoreFactory::createValueStore(const IURI& uri, int mode) {
    if (!uri.isScheme(String(u"file")) || !uri.isExtension(String(u".xml"))) return nullptr;
    return create<CXmlValueStore>(uri, mode);
}

P<IValueStore> CJsonValueStoreFactory::createValueStore(const IURI& uri, int mode) {
    if (!uri.isScheme(String(u"file")) || !uri.isExtension(String(u".json"))) return nullptr;
    return create<CJsonValueStore>(uri, mode);
}

void createValueStoreManager(P<IValueStoreManager>& out) {
    P<CValueStoreManager> manager = create<CValueStoreManager>();
    manager->addFactory(create<win32::CRegistryValueStoreFactory>());
    manager->addFactory(create<CXmlValueStoreFactory>());
    manager->addFactory(create<CJsonValueStoreFactory>());
    out = manager;
}

namespace {

// Moves the unreadable file aside without replacing anything already there.
std::string moveAside(const std::string& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string target = path + ".corrupt-" + stamp;
        if (attempt > 0) target += "-" + std::to_string(attempt);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
        if (errno != EEXIST) break;
    }
    throw CFileError(String::fromStdString("The damaged settings file '" + path + "' could not be moved aside."));
}

}  // namespace

P<IValueStore> openSettingsStore(const IURI& uri, int mode, std::string* movedTo) {
    if (movedTo) movedTo->clear();
    P<IValueStoreManager> manager = getGlobal<IValueStoreManager>();
    try {
        return manager->createValueStore(uri, mode);
    } catch (const CParseError&) {
    } catch (const CJsonParserError&) {
    } catch (const CEndOfStreamError&) {
        // a JSON text that stops early
    }
    std::string path;
    if (!win32::diskPathFromURI(uri, path)) throw CFileCorruptedError(&uri);
    const std::string moved = moveAside(path);
    if (movedTo) *movedTo = moved;
    return manager->createValueStore(uri, mode);
}

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IValueStoreManager, vesk::createValueStoreManager)
