/*
 * Looks up the application or the skin afresh on each call and returns a fixed value when there is
 * none, so the lists can be drawn without either.
 */
#include "med/wizards/CreditsListLook.h"

#include <stdexcept>

#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinManager.h"

namespace med {

double creditsListAspectRatio() {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    return app ? app->getAspectRatioValue() : 16.0 / 9.0;
}

wxColour creditsListColour(int index, const wxColour& fallback) {
    const auto& skin = vesk::getGlobal<CSkinManager>();
    if (!skin) return fallback;
    try {
        // An index the skin lacks arrives as std::out_of_range; other exceptions pass through to
        // the caller.
        return skin->getColour(index);
    } catch (const std::out_of_range&) {
        return fallback;
    }
}

wxFont creditsListFont() {
    const auto& skin = vesk::getGlobal<CSkinManager>();
    if (!skin) return *wxNORMAL_FONT;
    try {
        return skin->getFont(0);
    } catch (const std::out_of_range&) {
        return *wxNORMAL_FONT;
    }
}

}  // namespace med
