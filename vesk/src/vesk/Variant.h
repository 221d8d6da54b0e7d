// Dynamically typed values shaped like JSON values.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "vesk/Array.h"
#include "vesk/Object.h"
#include "vesk/SmallPool.h"
#include "vesk/String.h"

namespace vesk {

class CJsonPrinter;

class IVariant : public virtual IBase {
public:
    virtual String print() = 0;
    virtual P<IVariant> clone() = 0;
};

// The scalar kinds; only the named subclasses are made.
template <class T>
class CVariant : public CObject, public virtual IVariant {
public:
    VESK_POOLED_ALLOCATION
    virtual T getValue() const { return m_value; }

protected:
    friend class CJsonPrinter;
    explicit CVariant(T value) : m_value(std::move(value)) {}

    T m_value;
};

class CVariantString : public CVariant<String> {
public:
    explicit CVariantString(const String& value) : CVariant(value) {}
    // A zero-terminated wide text, copied.
    explicit CVariantString(const char16_t* text) : CVariant(String::copyFromWChar(text, -1)) {}
    String print() override { return m_value; }
    P<IVariant> clone() override;
};

class CVariantBoolean : public CVariant<bool> {
public:
    explicit CVariantBoolean(bool value) : CVariant(value) {}
    String print() override;
    P<IVariant> clone() override;
};

class CVariantDouble : public CVariant<double> {
public:
    explicit CVariantDouble(double value) : CVariant(value) {}
    // "%g", independent of the locale.
    String print() override;
    P<IVariant> clone() override;
};

class CVariantInt32 : public CVariant<int> {
public:
    explicit CVariantInt32(int value) : CVariant(value) {}
    String print() override;
    P<IVariant> clone() override;
};

class CVariantInt64 : public CVariant<long long> {
public:
    explicit CVariantInt64(long long value) : CVariant(value) {}
    String print() override;
    P<IVariant> clone() override;
};

class CVariantNull : public CObject, public virtual IVariant {
public:
    VESK_POOLED_ALLOCATION
    String print() override { return String("null"); }
    P<IVariant> clone() override;
};

class CVariantArray : public CObject, public virtual IVariant {
public:
    VESK_POOLED_ALLOCATION
    CVariantArray();

    void add(IVariant* value);
    int32_t getCount() const { return int32_t(m_items.size()); }
    P<IVariant> get(int32_t index) const;
    // Calls visit(item) for each item in order; the item is borrowed, the array must not change.
    template <class F>
    void forEach(F&& visit) const {
        for (const P<IVariant>& item : m_items) visit(static_cast<IBase*>(item.get()));
    }
    long long getInt64(int32_t index, long long defaultValue) const;
    String getString(int32_t index, const String& defaultValue) const;

    String print() override;
    P<IVariant> clone() override;

private:
    // The item at index; raises for an index outside the array.
    IVariant* at(int32_t index) const;

    std::vector<P<IVariant>, TPoolAllocator<P<IVariant>>> m_items;
};

class CVariantMap : public CObject, public virtual IVariant {
public:
    VESK_POOLED_ALLOCATION
    CVariantMap();
    // Deep copy.
    CVariantMap(const CVariantMap& other);
    CVariantMap& operator=(const CVariantMap&) = delete;

    // Keys in ascending code-point order.
    P<IArray> getKeys() const;
    P<IVariant> get(const String& key) const;
    bool hasKey(const String& key) const;
    bool getBool(const String& key, bool defaultValue) const;
    double getDouble(const String& key, double defaultValue) const;
    long long getInt64(const String& key, long long defaultValue) const;
    String getString(const String& key, const String& defaultValue) const;
    P<CVariantMap> getMap(const String& key, const P<CVariantMap>& defaultValue) const;

    // Calls visit(key, value) for each entry in key order; the value is borrowed, the map must not change.
    template <class F>
    void forEach(F&& visit) const {
        for (const auto& [key, value] : m_index) visit(key, value.get());
    }

    void put(const String& key, IVariant* value);
    void putString(const String& key, const String& value);
    void putBool(const String& key, bool value);
    void putDouble(const String& key, double value);
    void putInt64(const String& key, long long value);
    void remove(const String& key);
    int32_t getCount() const { return int32_t(m_index.size()); }

    String print() override;
    P<IVariant> clone() override;

private:
    IVariant* find(const String& key) const;

    std::map<String, P<IVariant>, StringLess, TPoolAllocator<std::pair<const String, P<IVariant>>>> m_index;
};

}  // namespace vesk
