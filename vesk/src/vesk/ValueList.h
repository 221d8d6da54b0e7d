// Named property bags and the small boxed values their typed setters store.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Array.h"
#include "vesk/Enum.h"
#include "vesk/HashTable.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace vesk {

class IBool : public virtual IBase {
public:
    virtual void set(bool value) = 0;
    virtual bool get() const = 0;
};
class IInt : public virtual IBase {
public:
    virtual void set(int32_t value) = 0;
    virtual int32_t get() const = 0;
};
class IInt64 : public virtual IBase {
public:
    virtual void set(int64_t value) = 0;
    virtual int64_t get() const = 0;
};
class IFloat : public virtual IBase {
public:
    virtual void set(float value) = 0;
    virtual float get() const = 0;
};
class IDouble : public virtual IBase {
public:
    virtual void set(double value) = 0;
    virtual double get() const = 0;
};

namespace detail {
template <class I, class T>
class TBoxedValue : public CObject, public virtual I {
public:
    explicit TBoxedValue(T value = T()) : m_value(value) {}
    void set(T value) override { m_value = value; }
    T get() const override { return m_value; }

private:
    T m_value;
};
}  // namespace detail

class CBool : public detail::TBoxedValue<IBool, bool> {
public:
    using TBoxedValue::TBoxedValue;
};
class CInt : public detail::TBoxedValue<IInt, int32_t> {
public:
    using TBoxedValue::TBoxedValue;
};
class CInt64 : public detail::TBoxedValue<IInt64, int64_t> {
public:
    using TBoxedValue::TBoxedValue;
};
class CFloat : public detail::TBoxedValue<IFloat, float> {
public:
    using TBoxedValue::TBoxedValue;
};
class CDouble : public detail::TBoxedValue<IDouble, double> {
public:
    using TBoxedValue::TBoxedValue;
};

// Conversions between the numeric kinds; the default when the object has none of them (or is null).
bool toBool(IBase* object, bool defaultValue);
int32_t toInt(IBase* object, int32_t defaultValue);
int64_t toInt64(IBase* object, int64_t defaultValue);
float toFloat(IBase* object, float defaultValue);
double toDouble(IBase* object, double defaultValue);

class IValueList : public virtual IBase {
public:
    virtual bool isCaseSensitive() const = 0;
    virtual bool hasValue(const String& name) const = 0;
    virtual P<IBase> getValue(const String& name) const = 0;
    virtual bool getBool(const String& name, bool defaultValue) const = 0;
    virtual int32_t getInt(const String& name, int32_t defaultValue) const = 0;
    virtual int64_t getInt64(const String& name, int64_t defaultValue) const = 0;
    virtual float getFloat(const String& name, float defaultValue) const = 0;
    virtual double getDouble(const String& name, double defaultValue) const = 0;
    virtual String getString(const String& name, const String& defaultValue) const = 0;
    virtual P<IURI> getURI(const String& name, const P<IURI>& defaultValue) const = 0;
    virtual P<IValueList> getValueList(const String& name, const P<IValueList>& defaultValue) const = 0;
    virtual P<IArray> getValueListArray(const String& name) const = 0;
    // True when the entry was new.
    virtual bool setValue(const String& name, IBase* object) = 0;
    virtual bool setInt(const String& name, int32_t value) = 0;
    virtual bool setInt64(const String& name, int64_t value) = 0;
    virtual bool setBool(const String& name, bool value) = 0;
    virtual bool setDouble(const String& name, double value) = 0;
    virtual bool setFloat(const String& name, float value) = 0;
    virtual bool setString(const String& name, const String& value) = 0;
    virtual bool setObject(const String& name, IBase* object) = 0;
    virtual bool setValueListArray(const String& name, P<IArray> array) = 0;
    virtual bool remove(const String& name) = 0;
    virtual void clear() = 0;
    virtual P<IConstEnum> getNames() const = 0;
    virtual P<IValueList> clone() const = 0;
    virtual void assign(IValueList* other) = 0;
};

class CValueList : public CObject, public virtual IValueList {
public:
    struct Entry {
        String name;
        P<IBase> value;
    };
    using Table = TSimpleHashTable<String, Entry>;

    // Walks a copy of the names taken when made (and on reset) and keeps its list alive,
    // so changing the list while enumerating cannot leave it on freed nodes.
    class CNameEnum : public CObject, public virtual IConstEnum {
    public:
        CNameEnum(IBase* keeper, const CValueList* list);
        bool hasMore() override;
        int32_t getCount() override { return -1; }
        PC<IBase> nextConst() override;
        void reset() override;

    private:
        P<IBase> m_keeper;
        const CValueList* m_list;
        std::vector<String> m_names;
        size_t m_next = 0;
    };

    explicit CValueList(bool caseSensitive = true);
    explicit CValueList(IValueList* other);
    CValueList(const CValueList& other);
    ~CValueList() override;

    bool isCaseSensitive() const override { return m_caseSensitive; }
    bool hasValue(const String& name) const override;
    P<IBase> getValue(const String& name) const override;
    bool getBool(const String& name, bool defaultValue) const override;
    int32_t getInt(const String& name, int32_t defaultValue) const override;
    int64_t getInt64(const String& name, int64_t defaultValue) const override;
    float getFloat(const String& name, float defaultValue) const override;
    double getDouble(const String& name, double defaultValue) const override;
    String getString(const String& name, const String& defaultValue) const override;
    P<IURI> getURI(const String& name, const P<IURI>& defaultValue) const override;
    P<IValueList> getValueList(const String& name, const P<IValueList>& defaultValue) const override;
    P<IArray> getValueListArray(const String& name) const override;
    bool setValue(const String& name, IBase* object) override;
    bool setInt(const String& name, int32_t value) override;
    bool setInt64(const String& name, int64_t value) override;
    bool setBool(const String& name, bool value) override;
    bool setDouble(const String& name, double value) override;
    bool setFloat(const String& name, float value) override;
    bool setString(const String& name, const String& value) override;
    bool setObject(const String& name, IBase* object) override;
    bool setValueListArray(const String& name, P<IArray> array) override;
    bool remove(const String& name) override;
    void clear() override;
    P<IConstEnum> getNames() const override;
    P<IValueList> clone() const override;
    void assign(IValueList* other) override;

    // Names in table order; keeper is held by the enumerator (the object owning this list).
    P<IConstEnum> makeNameEnum(IBase* keeper) const;
    int32_t getCount() const { return m_entries.getCount(); }

private:
    String keyOf(const String& name) const { return m_caseSensitive ? name : name.toLower(); }
    IBase* find(const String& name) const;

    Table m_entries;
    bool m_caseSensitive;
};

}  // namespace vesk
