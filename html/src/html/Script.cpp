/*
 * Turns the untyped arguments of a script call into typed values and builds the string results.
 * The reads form one chain: getInt and getString ask for a typed entry, which comes from get,
 * where the index is checked. A bad index, a null entry and an entry of another type therefore all
 * end in the caller's default.
 */
#include "html/Script.h"

namespace html {

vesk::P<IScriptObject> CScriptArgs::get(int32_t index) const {
    return isValidIndex(index) ? m_entries[size_t(index)] : nullptr;
}

vesk::P<IScriptInteger> CScriptArgs::getScriptInteger(int32_t index) const {
    vesk::P<IScriptObject> entry = get(index);
    return vesk::P<IScriptInteger>::share(entry ? vesk::dynamicCast<IScriptInteger>(entry.get()) : nullptr);
}

vesk::P<IScriptString> CScriptArgs::getScriptString(int32_t index) const {
    vesk::P<IScriptObject> entry = get(index);
    return vesk::P<IScriptString>::share(entry ? vesk::dynamicCast<IScriptString>(entry.get()) : nullptr);
}

// Nothing is converted: the string "5" gives defaultValue, not 5.
int32_t CScriptArgs::getInt(int32_t index, int32_t defaultValue) const {
    vesk::P<IScriptInteger> value = getScriptInteger(index);
    return value ? value->getValue() : defaultValue;
}

vesk::String CScriptArgs::getString(int32_t index, const vesk::String& defaultValue) const {
    vesk::P<IScriptString> value = getScriptString(index);
    return value ? value->getValue() : defaultValue;
}

}  // namespace html

namespace html::win32 {

vesk::String CScriptBool::toString() const { return vesk::String(m_value ? "true" : "false"); }

vesk::String CScriptInteger::toString() const { return vesk::String::fromInt(m_value); }

CScriptString::CScriptString(const char* text)
    : m_value(text ? vesk::String::fromStdString(text) : vesk::String::makeEmpty()) {}

// Null is replaced here because the String constructor of CScriptString stores its argument
// unchanged.
vesk::P<IScriptObject> createScriptString(const vesk::String& text) {
    return vesk::create<CScriptString>(text.isNull() ? vesk::String::makeEmpty() : text);
}

}  // namespace html::win32
