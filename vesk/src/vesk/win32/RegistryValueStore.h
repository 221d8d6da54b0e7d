// The value store over a key of the registry: values of the key are the store's values, sub-keys its
// sub-stores. Each hive is one XML file shared by all stores of the process; every get reads the hive
// and every set writes its file at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vesk/ValueStore.h"

namespace vesk::win32 {

// Registry value types.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_DWORD_BIG_ENDIAN = 5;
constexpr uint32_t REG_LINK = 6;
constexpr uint32_t REG_MULTI_SZ = 7;
constexpr uint32_t REG_QWORD = 11;

// Access rights of an open key.
constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr uint32_t KEY_SET_VALUE = 0x0002;
constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr uint32_t KEY_NOTIFY = 0x0010;
constexpr uint32_t KEY_WOW64_64KEY = 0x0100;
constexpr uint32_t KEY_READ = 0x20019;
constexpr uint32_t KEY_WRITE = 0x20006;

class CRegistryHive;

// An open key: the hive, the key's path below the hive's root (names as they were asked for) and the
// rights it was opened with. The key is found again by its path on every use, so a key deleted since
// (here or by another process) makes the handle fail instead of reading a stale copy.
struct RegistryKey {
    std::shared_ptr<CRegistryHive> hive;
    std::vector<String> path;
    uint32_t rights = 0;
};
using HKEY = std::shared_ptr<const RegistryKey>;

// The base keys "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT" and "HKEY_USERS"
// (exact names); null for any other name. Each call answers a handle on the hive currently in use for
// that name.
HKEY getRegistryBaseKey(const String& name);

// The user's hive file, when it cannot be read, moved aside under a dated name ("HKEY_CURRENT_USER.xml.broken-
// YYYYMMDD-HHMMSS"), so that the settings start anew and later writes succeed. Answers that name, or empty
// when the file was fine, missing or could not be moved.
std::string setBrokenUserHiveAside();

class CRegistryValueStore : public CObject, public virtual IValueStore {
public:
    // Mode with the write flag creates the key (and its missing parents); otherwise a missing key gives
    // a store without key, which reads as empty.
    CRegistryValueStore(const HKEY& parent, const String& subKeyPath, int mode, bool view64 = false);
    ~CRegistryValueStore() override;

    void load(const P<IInStream>& in) override;
    void store(const P<IOutStream>& out) override;
    int getAccessMode() override;
    void setString(const String& name, const String& value) override;
    void setInt(const String& name, int value) override;
    void setInt64(const String& name, long long value) override;
    void setBool(const String& name, bool value) override;
    void setDouble(const String& name, double value) override;
    void storeBinary(const String& name, const IMemoryBlock* block) override;
    void storeBinary(const String& name, const void* data, int32_t count) override;
    String getString(const String& name, const String& defaultValue, bool* found = nullptr) override;
    int getInt(const String& name, int defaultValue, bool* found = nullptr) override;
    long long getInt64(const String& name, long long defaultValue, bool* found = nullptr) override;
    bool getBool(const String& name, bool defaultValue, bool* found = nullptr) override;
    double getDouble(const String& name, double defaultValue, bool* found = nullptr) override;
    P<IMemoryBlock> loadBinary(const String& name, const P<IMemoryBlock>& defaultBlock,
                               const P<IMemoryManager>& memory) override;
    P<IValueStore> getSubStore(const String& name, int mode) override;
    bool hasValue(const String& name) override;
    bool hasSubStore(const String& name) override;
    P<IEnum> getValueNames() override;
    P<IEnum> getSubStoreNames() override;
    void removeValue(const String& name) override;
    void removeSubStore(const String& name) override;
    // The registry is written at every change and read at every get: nothing to flush or reload.
    void flush() override;
    void reload() override;
    void assignTo(IValueStore* target) override;

    // Writes a value of any registry type with exactly the given bytes.
    virtual void setValue(const String& name, uint32_t type, const void* data, uint32_t byteCount);
    // Opens or creates the key at path ("\"-separated) below parent, creating missing parents too.
    virtual HKEY createKey(const HKEY& parent, const String& path, uint32_t rights);

    // Whether the store has a key (false for a key that did not exist when it was opened for reading).
    bool hasKey() const { return bool(m_key); }

private:
    bool readFixed(const String& name, uint32_t type, void* out, uint32_t size);
    bool readVariable(const String& name, uint32_t type, std::vector<uint8_t>& out);

    HKEY m_key;
    int m_mode;
};

}  // namespace vesk::win32
