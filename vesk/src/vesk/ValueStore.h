// Hierarchical typed key/value stores opened by URI through the global value-store manager.
#pragma once

#include <cstdint>
#include <string>

#include "vesk/Array.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryManager.h"
#include "vesk/Mutex.h"
#include "vesk/Object.h"
#include "vesk/Stream.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace vesk {

// Access mode flags, handed on to sub-stores.
enum ValueStoreAccess : int { kValueStoreRead = 1, kValueStoreWrite = 2, kValueStoreReadWrite = 3 };

class IValueStore : public virtual IBase {
public:
    // Replaces the whole content by what the stream holds.
    virtual void load(const P<IInStream>& in) = 0;
    // Writes the whole content to the stream.
    virtual void store(const P<IOutStream>& out) = 0;
    virtual int getAccessMode() = 0;
    virtual void setString(const String& name, const String& value) = 0;
    virtual void setInt(const String& name, int value) = 0;
    virtual void setInt64(const String& name, long long value) = 0;
    virtual void setBool(const String& name, bool value) = 0;
    virtual void setDouble(const String& name, double value) = 0;
    virtual void storeBinary(const String& name, const IMemoryBlock* block) = 0;
    virtual void storeBinary(const String& name, const void* data, int32_t count) = 0;
    // The value, or the default when absent; found (may be null) tells whether it exists where the kind
    // supports it.
    virtual String getString(const String& name, const String& defaultValue, bool* found = nullptr) = 0;
    virtual int getInt(const String& name, int defaultValue, bool* found = nullptr) = 0;
    virtual long long getInt64(const String& name, long long defaultValue, bool* found = nullptr) = 0;
    virtual bool getBool(const String& name, bool defaultValue, bool* found = nullptr) = 0;
    virtual double getDouble(const String& name, double defaultValue, bool* found = nullptr) = 0;
    virtual P<IMemoryBlock> loadBinary(const String& name, const P<IMemoryBlock>& defaultBlock,
                                       const P<IMemoryManager>& memory) = 0;
    // A missing sub-store is created when mode has the write flag; else null.
    virtual P<IValueStore> getSubStore(const String& name, int mode) = 0;
    virtual bool hasValue(const String& name) = 0;
    virtual bool hasSubStore(const String& name) = 0;
    // The names as string objects.
    virtual P<IEnum> getValueNames() = 0;
    virtual P<IEnum> getSubStoreNames() = 0;
    virtual void removeValue(const String& name) = 0;
    virtual void removeSubStore(const String& name) = 0;
    virtual void flush() = 0;
    virtual void reload() = 0;
    virtual void assignTo(IValueStore* target) = 0;
};

class IValueStoreFactory : public virtual IBase {
public:
    // Null when the URI is not of this factory's kind.
    virtual P<IValueStore> createValueStore(const IURI& uri, int mode) = 0;
};

class IValueStoreManager : public virtual IValueStoreFactory {
public:
    virtual void addFactory(const P<IValueStoreFactory>& factory) = 0;
    // A factory that is not registered is no error.
    virtual void removeFactory(const P<IValueStoreFactory>& factory) = 0;
};

// Asks its factories in registration order; the first store that is not null is the answer.
class CValueStoreManager : public CObject, public virtual IValueStoreManager {
public:
    CValueStoreManager();
    ~CValueStoreManager() override;

    void addFactory(const P<IValueStoreFactory>& factory) override;
    void removeFactory(const P<IValueStoreFactory>& factory) override;
    P<IValueStore> createValueStore(const IURI& uri, int mode) override;

    int32_t getFactoryCount();

private:
    P<IArray> m_factories;
    P<IMutex> m_mutex;
};

// "file" URIs with the extension ".xml".
class CXmlValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    P<IValueStore> createValueStore(const IURI& uri, int mode) override;
};

// "file" URIs with the extension ".json".
class CJsonValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    P<IValueStore> createValueStore(const IURI& uri, int mode) override;
};

// The creator of the global manager: the registry, XML and JSON factories, in this order.
void createValueStoreManager(P<IValueStoreManager>& out);

// Opens the settings store at uri through the global manager. A file that cannot be read as a store
// (a parse error) is renamed to "<name>.corrupt-<YYYYMMDD-HHMMSS>" beside itself and an empty store is
// opened in its place; movedTo, when given, receives the new path (empty when nothing was moved).
// Null when no factory serves the URI.
P<IValueStore> openSettingsStore(const IURI& uri, int mode = kValueStoreReadWrite, std::string* movedTo = nullptr);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IValueStoreManager)
