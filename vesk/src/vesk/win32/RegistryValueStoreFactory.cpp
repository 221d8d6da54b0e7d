#include "vesk/win32/RegistryValueStoreFactory.h"

#include "vesk/Exception.h"

namespace vesk::win32 {

P<IValueStore> CRegistryValueStoreFactory::createValueStore(const IURI& uri, int) {
    if (!uri.isScheme(String(u"registry"))) return nullptr;
    throw CURITypeNotSupportedError(&uri);
}

}  // namespace vesk::win32
