// The prompts of themes and the plain menu icon modifier.
#pragma once

#include "vesk/Object.h"

namespace graphics {
class CGraphicElement;
class CGraphicElementTextReplacer;
class IMenuBarIconModifier;
}  // namespace graphics

namespace med {

// A theme's placeholders and English prompts become the prompts of the user's language.
void addThemePlaceholderTexts(graphics::CGraphicElementTextReplacer& replacer);
void localizeThemePlaceholders(graphics::CGraphicElement& element);
// Menu icons as they are.
vesk::P<graphics::IMenuBarIconModifier> makeNoModifyingMenuBarIconModifier();

}  // namespace med
