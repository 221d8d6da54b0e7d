// Page messages as a hostile page may send them: the reader, the window.external tree and the value
// conversion must answer or refuse, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "html/win32/ExternalHandler.h"
#include "html/win32/PageBridge.h"
#include "vesk/Json.h"

namespace {

// Reads each argument both as an integer and as a string, whatever its type, and returns the name
// so that the reply has a result to convert.
class CListener : public vesk::CObject, public virtual html::IHtmlExternalListener {
public:
    vesk::P<html::IScriptObject> onExternalCall(const vesk::String& name, html::CScriptArgs* args) {
        if (args)
            for (int32_t i = 0; i < args->getCount(); ++i) args->getInt(i, 0), args->getString(i, name);
        return html::win32::createScriptString(name);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vesk::P<html::win32::CExternalHandler> root = [] {
        auto made = vesk::create<html::win32::CExternalHandler>();
        // Some names are also the prefix of others, "a.b" of "a.b.c" and "ns" of "ns.inner", so a
        // name can be a call and a branch at once.
        for (const char* name : {"translate", "layout", "a.b", "a.b.c", "ns", "ns.inner"})
            made->addName(vesk::String(name), vesk::String());
        return made;
    }();
    // Root, bridge and listener are built once and reused, so state they keep carries over between
    // inputs.
    static vesk::P<html::win32::CPageBridge> bridge = vesk::create<html::win32::CPageBridge>(nullptr);
    static CListener listener;
    // The input has no terminating zero, so the size must be passed.
    const std::string text(reinterpret_cast<const char*>(data), size);
    vesk::P<vesk::CVariantMap> message = html::win32::readPageMessage(text);
    if (!message) return 0;
    vesk::P<vesk::CVariantMap> reply = root->answer(*message, &listener, [](vesk::IVariant* value) {
        return bridge->fromPage(value);
    });
    vesk::CJsonPrinter::printToString(reply.get(), false);
    message->forEach([](const vesk::String&, vesk::IBase* value) {
        // Converts the values directly too, including those the answer above did not use.
        vesk::P<html::IScriptObject> converted = bridge->fromPage(vesk::dynamicCast<vesk::IVariant>(value));
        html::win32::toPageJson(converted.get());
    });
    // The raw text also takes the bridge's own path, with an origin.
    bridge->answer(text, "http://127.0.0.1");
    return 0;
}
