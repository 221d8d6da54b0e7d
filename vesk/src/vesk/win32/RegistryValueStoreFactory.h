// The value-store factory of the platform registry ("registry:" URIs).
#pragma once

#include "vesk/ValueStore.h"

namespace vesk::win32 {

// Null for every URI that is not a "registry" one. The registry store itself is not built yet, so
// "registry" URIs raise CURITypeNotSupportedError instead of passing on to the file factories.
class CRegistryValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    P<IValueStore> createValueStore(const IURI& uri, int mode) override;
};

}  // namespace vesk::win32
