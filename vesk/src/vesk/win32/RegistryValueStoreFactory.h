// The value-store factory of the platform registry ("registry:" URIs).
#pragma once

#include "vesk/ValueStore.h"

namespace vesk::win32 {

// Stores for "registry" URIs: the base key name, then "/" and the sub-key path with "/" between the
// names; null for every other scheme.
class CRegistryValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    P<IValueStore> createValueStore(const IURI& uri, int mode) override;
};

}  // namespace vesk::win32
