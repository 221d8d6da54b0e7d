// The prompts that themes carry in their texts, in the user's language.
#include "graphics/MenuIconModifier.h"
#include "graphics/TextReplacer.h"
#include "med/services/Helpers.h"
#include "med/effects/ThemePlaceholders.h"

namespace med {

void addThemePlaceholderTexts(graphics::CGraphicElementTextReplacer& replacer) {
    const wxString title = localizeWx("med.theme.inserttitle", "Click here to edit title");
    const wxString subtitle = localizeWx("med.theme.insertsubtitle", "Click here to edit subtitle");
    replacer.add("$$INSERTTITLE$$", title);
    replacer.add("$$INSERTSUBTITLE$$", subtitle);
    // Themes made with the English prompts written out.
    replacer.add("Click here to edit title", title);
    replacer.add("Click here to edit subtitle", subtitle);
}

void localizeThemePlaceholders(graphics::CGraphicElement& element) {
    auto replacer = vesk::create<graphics::CGraphicElementTextReplacer>();
    addThemePlaceholderTexts(*replacer);
    replacer->replaceIn(element);
}

vesk::P<graphics::IMenuBarIconModifier> makeNoModifyingMenuBarIconModifier() {
    return vesk::create<graphics::CNoModifingMenuBarIconModifier>();
}

}  // namespace med
