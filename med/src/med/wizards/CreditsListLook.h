// What the credits wizard's two picture lists take from the application and the editor skin.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>

namespace med {

// The project's width over height (16:9 without an application).
double creditsListAspectRatio();
// The skin's palette colour, or the fallback without a skin or such an entry.
wxColour creditsListColour(int index, const wxColour& fallback);
// The skin's first font, or wx's normal one.
wxFont creditsListFont();

}  // namespace med
