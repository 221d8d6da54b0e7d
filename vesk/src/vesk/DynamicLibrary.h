// Dynamic libraries and the functions they export.
#pragma once

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk {

// Symbol addresses stay valid only while the library object lives.
class IDynamicLibrary : public virtual IBase {
public:
    // The address of an export, null when the library has none.
    virtual void* getSymbol(const String& name) = 0;
    virtual bool isLoaded() = 0;
};

class IDynamicLibraryLoader : public virtual IBase {
public:
    // The library of a file name or path, null when it cannot be loaded.
    virtual P<IDynamicLibrary> loadLibrary(const String& name) = 0;
};

// The application's binding of the platform loader; the creator of that global service.
void createDynamicLibraryLoader(P<IDynamicLibraryLoader>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IDynamicLibraryLoader)
