// What crosses between the program and a page's scripts: boolean, integer and string values, the
// wrappers of page objects, and the argument list of a call.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Object.h"
#include "vesk/String.h"

namespace html {

class IScriptObject : public virtual vesk::IBase {};

class IScriptBool : public virtual IScriptObject {
public:
    virtual bool getValue() const = 0;
};

class IScriptInteger : public virtual IScriptObject {
public:
    virtual int32_t getValue() const = 0;
};

class IScriptString : public virtual IScriptObject {
public:
    virtual vesk::String getValue() const = 0;
};

// Immutable; an entry may be null (an argument without a script form).
class CScriptArgs : public vesk::CObject {
public:
    CScriptArgs() = default;
    explicit CScriptArgs(std::vector<vesk::P<IScriptObject>> entries) : m_entries(std::move(entries)) {}

    int32_t getCount() const { return int32_t(m_entries.size()); }
    bool isValidIndex(int32_t index) const { return index >= 0 && index < getCount(); }
    vesk::P<IScriptObject> get(int32_t index) const;
    vesk::P<IScriptInteger> getScriptInteger(int32_t index) const;
    vesk::P<IScriptString> getScriptString(int32_t index) const;
    int32_t getInt(int32_t index, int32_t defaultValue) const;
    vesk::String getString(int32_t index, const vesk::String& defaultValue) const;

private:
    std::vector<vesk::P<IScriptObject>> m_entries;
};

}  // namespace html

namespace html::win32 {

class CScriptBool : public vesk::CObject, public virtual IScriptBool {
public:
    explicit CScriptBool(bool value) : m_value(value) {}
    bool getValue() const override { return m_value; }
    vesk::String toString() const override;

private:
    const bool m_value;
};

class CScriptInteger : public vesk::CObject, public virtual IScriptInteger {
public:
    explicit CScriptInteger(int32_t value) : m_value(value) {}
    int32_t getValue() const override { return m_value; }
    vesk::String toString() const override;

private:
    const int32_t m_value;
};

class CScriptString : public vesk::CObject, public virtual IScriptString {
public:
    explicit CScriptString(const vesk::String& value) : m_value(value) {}
    // Zero-terminated UTF-8 text (null: the empty text).
    explicit CScriptString(const char* text);
    vesk::String getValue() const override { return m_value; }
    vesk::String toString() const override { return m_value; }

private:
    const vesk::String m_value;
};

vesk::P<IScriptObject> createScriptString(const vesk::String& text);

}  // namespace html::win32
