#include "vesk/Localize.h"

#include <atomic>

#include "vesk/GlobalObjFactory.h"
#include "vesk/String.h"
#include "vesk/StringLocalizer.h"

namespace vesk {

namespace {
std::atomic<LocalizeFunction> g_localizeFunction{nullptr};
}

void setLocalizeFunction(LocalizeFunction function) { g_localizeFunction.store(function); }

String localize(const String& key, const String& defaultText) {
    try {
        if (LocalizeFunction function = g_localizeFunction.load()) return function(key, defaultText);
        // Errors raised while the process ends still get their English text.
        if (!isGlobalObjFactoryAlive()) return defaultText;
        P<IStringLocalizer> localizer = getGlobal<IStringLocalizer>();
        if (localizer) return localizer->localize(key, defaultText);
    } catch (...) {
    }
    return defaultText;
}

void localizeInto(String& out, const String& key, const String& defaultText) { out = localize(key, defaultText); }

}  // namespace vesk
