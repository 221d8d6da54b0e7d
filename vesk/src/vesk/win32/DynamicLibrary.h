// Dynamic libraries over dlopen.
#pragma once

#include <string>

#include "vesk/DynamicLibrary.h"

namespace vesk::win32 {

class IWin32DynamicLibrary : public virtual IBase {
public:
    // The dlopen handle.
    virtual void* getModuleHandle() = 0;
};

class CDynamicLibrary : public CObject, public virtual IDynamicLibrary, public virtual IWin32DynamicLibrary {
public:
    // Takes over a dlopen handle (may be null) and closes it when destroyed.
    explicit CDynamicLibrary(void* handle);
    ~CDynamicLibrary() override;

    void* getSymbol(const String& name) override;
    bool isLoaded() override { return m_handle != nullptr; }
    void* getModuleHandle() override { return m_handle; }

private:
    void* m_handle;
};

class CDynamicLibraryLoader : public CObject, public virtual IDynamicLibraryLoader {
public:
    // A bare module name ("name", "name.dll") becomes "libname.so"; names with ".so" stay. Bare
    // names are searched by the dynamic linker's rules, which never include the current folder.
    P<IDynamicLibrary> loadLibrary(const String& name) override;

    static std::string toModuleFileName(const std::string& name);
};

}  // namespace vesk::win32
