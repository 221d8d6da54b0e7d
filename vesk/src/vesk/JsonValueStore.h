// The value store kept in a JSON file: one variant map, sub-stores as nested maps.
#pragma once

#include "vesk/ValueStore.h"
#include "vesk/Variant.h"

namespace vesk {

// Changes stay in memory until flush, which replaces the whole file at once. No locks.
class CJsonValueStore : public CObject, public virtual IValueStore {
public:
    CJsonValueStore(const IURI& uri, int accessMode);
    CJsonValueStore(const P<CVariantMap>& map, int accessMode);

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
    // A number outside the 32-bit range gives the default.
    int getInt(const String& name, int defaultValue, bool* found = nullptr) override;
    long long getInt64(const String& name, long long defaultValue, bool* found = nullptr) override;
    bool getBool(const String& name, bool defaultValue, bool* found = nullptr) override;
    // Integer members are read as doubles too.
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
    void flush() override;
    void reload() override;
    void assignTo(IValueStore* target) override;

    // The file's text: the map printed as JSON.
    String print();

private:
    void checkRead();
    void checkWrite();

    bool m_pretty = true;
    int m_accessMode;
    P<IURI> m_uri;
    P<CVariantMap> m_map;
};

}  // namespace vesk
