// Native GTK widgets let no program paint them: they take the skin's images, colours and fonts from a
// GTK style sheet made of the skin, scoped by a style class of its own per provider.
#pragma once

#include <wx/window.h>

#include <string>

#include "common/skin/SkinProvider.h"

namespace common::skin {

// The style class of a provider ("frameloom-skin-N", N counting the providers seen).
std::string skinStyleClass(vesk::gui::IBaseSkinProvider* provider);
// The style sheet of the provider; names the skin lacks are left out of it.
std::string makeSkinCss(vesk::gui::IBaseSkinProvider& provider, const std::string& styleClass);
// Loads the provider's style sheet for the screen once and gives the window's widget its class.
// False when GTK rejects the sheet (its message is logged).
bool applySkinCss(wxWindow* window, vesk::gui::IBaseSkinProvider* provider);

// Takes the provider's class off the window's widget again: the window shows GTK's own look.
void removeSkinCss(wxWindow* window, vesk::gui::IBaseSkinProvider* provider);

// The same for a GTK widget that is no wx window (a menu and the window it pops up in).
bool applySkinCssToWidget(void* gtkWidget, vesk::gui::IBaseSkinProvider* provider);

}  // namespace common::skin
