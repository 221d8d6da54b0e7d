// window.external: a tree of registered names. Each node answers name lookups with the DISPID of a child
// (the hash of its name) and routes calls by DISPID; registered functions reach the listener with
// their full dotted name.
#pragma once

#include <map>
#include <functional>
#include <optional>

#include "html/Html.h"
#include "vesk/Mutex.h"
#include "vesk/Variant.h"

namespace html::win32 {

class CExternalHandler : public vesk::CObject {
public:
    // The root: DISPID -1, no name, not callable.
    CExternalHandler();
    CExternalHandler(const vesk::String& name, const vesk::String& fullName);

    void addName(const vesk::String& dottedName, const vesk::String& prefix);

    // The DISPID of the child of exactly that name.
    std::optional<int32_t> getIDOfName(const vesk::String& name);
    // A call of the page. Either result holds the listener's answer or, for a namespace, child holds it.
    void invoke(int32_t dispid, CScriptArgs* args, vesk::P<IScriptObject>& result, vesk::P<CExternalHandler>& child);
    // The first child in name order with that DISPID.
    vesk::P<CExternalHandler> findChild(int32_t dispid);

    void setListener(IHtmlExternalListener* listener) { m_listener = listener; }
    int32_t getDispid() const { return m_dispid; }
    bool isCallable() const { return m_callable; }
    const vesk::String& getFullName() const { return m_fullName; }

    // The answer to one page message: {"t":"ids","p":[dispids],"n":name} or {"t":"invoke","p":[...],"a":[...]}.
    // fromPage turns the page's argument values into script values.
    vesk::P<vesk::CVariantMap> answer(const vesk::CVariantMap& message, IHtmlExternalListener* listener,
                                      const std::function<vesk::P<IScriptObject>(vesk::IVariant*)>& fromPage);

private:
    vesk::P<CExternalHandler> walk(const vesk::CVariantArray* path, int32_t count, IHtmlExternalListener* listener);

    int32_t m_dispid;
    bool m_callable;
    vesk::String m_name;
    vesk::String m_fullName;
    std::map<vesk::String, vesk::P<CExternalHandler>, vesk::StringLess> m_children;
    IHtmlExternalListener* m_listener = nullptr;
    vesk::P<vesk::IMutex> m_callLock;
};

}  // namespace html::win32
