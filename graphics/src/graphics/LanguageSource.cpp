// The graphic library asks the program's language manager which language is current.
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "tvl_lang_manager/LanguageManager.h"

namespace graphics {

namespace {

wxString languageFromManager() {
    const auto& manager = vesk::getGlobal<tvl_lang::CLanguageManager>();
    return manager ? toWx(manager->getCurrentLanguage().toString()) : wxString();
}

const bool g_installed = [] {
    setLanguageIdSource(&languageFromManager);
    return true;
}();

}  // namespace

}  // namespace graphics

// Named by the library's link options, so that every program using the library takes this file in.
extern "C" const bool* graphics_language_hook() { return &graphics::g_installed; }
