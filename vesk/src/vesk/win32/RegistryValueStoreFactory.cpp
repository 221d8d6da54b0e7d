#include "vesk/win32/RegistryValueStoreFactory.h"

#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/win32/RegistryValueStore.h"

namespace vesk::win32 {

P<IValueStore> CRegistryValueStoreFactory::createValueStore(const IURI& uri, int mode) {
    if (!uri.isScheme(String(u"registry"))) return nullptr;
    const String path = uri.getPath();
    const int32_t slash = path.isNull() ? -1 : path->indexOf(uint32_t(u'/'), 0).index;
    const String baseName = slash < 0 ? path : path.substring(0, slash);
    const String subKeyPath =
        slash < 0 ? String::makeEmpty() : path.substring(slash + 1, path.length()).replaceWide(u"/", u"\\");
    HKEY base = getRegistryBaseKey(baseName);
    if (!base)
        throw CError(localize(String(u"vesk.win32.CRegistryValueStore.unknownBaseKey"),
                              String(u"Unknown registry base key: %KEY%"))
                         .replaceStrings(String(u"%KEY%"), baseName.isNull() ? String::makeEmpty() : baseName));
    return create<CRegistryValueStore>(base, subKeyPath, mode, false);
}

}  // namespace vesk::win32
