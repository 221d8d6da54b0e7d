/*
 * Offers program functions to page scripts under dotted names, as a tree in which inner nodes are
 * namespaces and callable nodes are functions. addName builds the tree, so it has to run before
 * the names can be found. A script message reaches answer, which follows a path of numeric ids
 * from this node with walk, and then either looks up the id of a name or invokes the last id.
 * Calls end in the listener's onExternalCall with the full dotted name, and the outcome goes back
 * as a small map.
 */
#include "html/win32/ExternalHandler.h"

#include <functional>
#include <string>

namespace html::win32 {

namespace {

// Empty parts are dropped, so "a..b" and ".a.b" both give a and b, and "." gives nothing.
std::vector<vesk::String> splitDots(const vesk::String& text) {
    std::vector<vesk::String> parts;
    if (text.isNull() || text.isEmpty()) return parts;
    const std::string all = text.toStdString();
    size_t start = 0;
    while (true) {
        const size_t dot = all.find('.', start);
        const std::string part = all.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!part.empty()) parts.push_back(vesk::String::fromStdString(part));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

}  // namespace

// The root has no name and is not callable. Its id of -1 can never be addressed, since walk and
// answer refuse negative ids.
CExternalHandler::CExternalHandler() : m_dispid(-1), m_callable(false), m_name(vesk::String::makeEmpty()),
                                       m_fullName(vesk::String::makeEmpty()) {
    vesk::initMutex(m_callLock);
}

CExternalHandler::CExternalHandler(const vesk::String& name, const vesk::String& fullName)
    : m_dispid(name.hashCode() & 0x7fffffff), m_callable(true), m_name(name), m_fullName(fullName) {
    vesk::initMutex(m_callLock);
}

void CExternalHandler::addName(const vesk::String& dottedName, const vesk::String& prefix) {
    std::vector<vesk::String> parts = splitDots(dottedName);
    if (parts.empty()) return;
    const vesk::String& first = parts.front();
    const vesk::String full = prefix.isNull() || prefix.isEmpty() ? first : prefix + "." + first;
    vesk::P<CExternalHandler>& child = m_children[first];
    if (!child) child = vesk::create<CExternalHandler>(first, full);
    // The last registration decides what the node is. Adding "a.b" makes a a namespace, then
    // passes "b" with the prefix "a" to it, where b becomes callable with the full name "a.b".
    child->m_callable = parts.size() < 2;
    std::string rest;
    for (size_t i = 1; i < parts.size(); ++i) rest += (i > 1 ? "." : "") + parts[i].toStdString();
    if (!rest.empty()) child->addName(vesk::String::fromStdString(rest), full);
}

std::optional<int32_t> CExternalHandler::getIDOfName(const vesk::String& name) {
    vesk::CMutexLock lock(m_callLock);
    auto found = m_children.find(name);
    if (found == m_children.end()) return std::nullopt;
    return found->second->m_dispid;
}

// The children are keyed by name, so finding one by id means going through them all.
vesk::P<CExternalHandler> CExternalHandler::findChild(int32_t dispid) {
    for (auto& [name, child] : m_children)
        if (child->m_dispid == dispid) return child;
    return nullptr;
}

void CExternalHandler::invoke(int32_t dispid, CScriptArgs* args, vesk::P<IScriptObject>& result,
                              vesk::P<CExternalHandler>& child) {
    vesk::CMutexLock lock(m_callLock);
    // A callable node answers for itself and ignores dispid. At most one of result and child is
    // set by a call: result for a function, child for a namespace. If both stay null, the id was
    // unknown or the function returned nothing.
    if (m_callable && m_listener) {
        result = m_listener->onExternalCall(m_fullName, args);
        return;
    }
    vesk::P<CExternalHandler> found = findChild(dispid);
    if (!found) return;
    // The listener is handed down one level at a time, so a node has one only after a call has
    // come through its parent. walk starts this at the root.
    found->m_listener = m_listener;
    if (found->m_callable) {
        found->invoke(dispid, args, result, child);
        return;
    }
    child = found;
}

vesk::P<CExternalHandler> CExternalHandler::walk(const vesk::CVariantArray* path, int32_t count,
                                                 IHtmlExternalListener* listener) {
    // A count of 0 returns this node itself, which is how names at the top level are looked up.
    vesk::P<CExternalHandler> node = vesk::P<CExternalHandler>::share(this);
    node->m_listener = listener;
    for (int32_t i = 0; i < count; ++i) {
        vesk::P<vesk::IVariant> item = path->get(i);
        auto* number = item ? vesk::dynamicCast<vesk::CVariantInt64>(item.get()) : nullptr;
        auto* small = item ? vesk::dynamicCast<vesk::CVariantInt32>(item.get()) : nullptr;
        if (!number && !small) return nullptr;
        const long long dispid = number ? number->getValue() : small->getValue();
        if (dispid < 0 || dispid > INT32_MAX) return nullptr;
        vesk::P<IScriptObject> result;
        vesk::P<CExternalHandler> next;
        node->invoke(int32_t(dispid), nullptr, result, next);
        // Only namespaces lie on the way: a function met here was called and its path ends.
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

vesk::P<vesk::CVariantMap> CExternalHandler::answer(
    const vesk::CVariantMap& message, IHtmlExternalListener* listener,
    const std::function<vesk::P<IScriptObject>(vesk::IVariant*)>& fromPage) {
    // Each failure returns this map as it is, so an empty reply means a bad message, an unknown
    // name or a call without a usable result.
    auto reply = vesk::create<vesk::CVariantMap>();
    const std::string type = message.getString(vesk::String("t"), vesk::String("")).toStdString();
    vesk::P<vesk::IVariant> pathValue = message.get(vesk::String("p"));
    auto* path = pathValue ? vesk::dynamicCast<vesk::CVariantArray>(pathValue.get()) : nullptr;
    // Limits how deep a message can make walk go; a path of 64 ids is still accepted.
    if (!path || path->getCount() > 64) return reply;
    if (type == "ids") {
        vesk::P<vesk::IVariant> nameValue = message.get(vesk::String("n"));
        auto* name = nameValue ? vesk::dynamicCast<vesk::CVariantString>(nameValue.get()) : nullptr;
        if (!name) return reply;
        vesk::P<CExternalHandler> node = walk(path, path->getCount(), listener);
        if (!node) return reply;
        std::optional<int32_t> dispid = node->getIDOfName(name->getValue());
        if (!dispid) return reply;
        // With "a.b" registered, asking for "a" on an empty path gives its id and c as false.
        // Asking for "b" on the path [id of a] gives c as true, and the script can then invoke [id
        // of a, id of b].
        vesk::P<CExternalHandler> child = node->findChild(*dispid);
        reply->putInt64(vesk::String("d"), *dispid);
        reply->putBool(vesk::String("c"), child && child->m_callable);
        return reply;
    }
    if (type != "invoke" || path->getCount() < 1) return reply;
    // The last id is held back because it names the member to invoke, while those before it only
    // lead to its parent.
    vesk::P<CExternalHandler> node = walk(path, path->getCount() - 1, listener);
    if (!node) return reply;
    vesk::P<vesk::IVariant> last = path->get(path->getCount() - 1);
    auto* number = last ? vesk::dynamicCast<vesk::CVariantInt64>(last.get()) : nullptr;
    auto* small = last ? vesk::dynamicCast<vesk::CVariantInt32>(last.get()) : nullptr;
    if (!number && !small) return reply;
    const long long dispid = number ? number->getValue() : small->getValue();
    if (dispid < 0 || dispid > INT32_MAX) return reply;
    std::vector<vesk::P<IScriptObject>> entries;
    vesk::P<vesk::IVariant> argsValue = message.get(vesk::String("a"));
    if (auto* list = argsValue ? vesk::dynamicCast<vesk::CVariantArray>(argsValue.get()) : nullptr)
        list->forEach([&](vesk::IBase* item) { entries.push_back(fromPage(vesk::dynamicCast<vesk::IVariant>(item))); });
    // Without an argument array the listener gets an empty list here, not null.
    auto args = vesk::create<CScriptArgs>(std::move(entries));
    vesk::P<IScriptObject> result;
    vesk::P<CExternalHandler> child;
    node->invoke(int32_t(dispid), args.get(), result, child);
    // The last id named a namespace, so nothing was called. The reply says so, and the script can
    // go one level deeper.
    if (child) {
        reply->putBool(vesk::String("ns"), true);
        return reply;
    }
    if (!result) return reply;
    // Only strings, booleans and integers are sent back; a result of another kind leaves the reply
    // empty.
    if (auto* text = vesk::dynamicCast<IScriptString>(result.get())) reply->putString(vesk::String("r"), text->getValue());
    else if (auto* flag = vesk::dynamicCast<IScriptBool>(result.get())) reply->putBool(vesk::String("r"), flag->getValue());
    else if (auto* value = vesk::dynamicCast<IScriptInteger>(result.get())) reply->putInt64(vesk::String("r"), value->getValue());
    return reply;
}

}  // namespace html::win32
