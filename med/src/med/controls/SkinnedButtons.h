// Dressing the editor's buttons from the skin: bitmap buttons, the preview's play/stop toggle, the
// title editor's new-element buttons and the colours of screen buttons.
#pragma once

#include <wx/string.h>

#include "graphics/components/GraphicControls.h"
#include "med/controls/EditorButtons.h"

namespace med {

// States 0, 1, 3 and 4 from the four skin bitmaps, the size scaled for the DPI.
void layoutSkinnedButton(CDivadAvidavBitmapButton* button, const wxString& text, const wxString& normal,
                         const wxString& hover, const wxString& pressed, const wxString& disabled,
                         const wxPoint& offset1, const wxPoint& offset2, const wxSize& size, const wxColour& background);
void setSkinnedButtonBitmaps(CDivadAvidavBitmapButton* button, const wxString& normal, const wxString& hover,
                             const wxString& pressed, const wxString& disabled, const wxPoint& offset1,
                             const wxPoint& offset2, const wxColour& background);
// The same at a fixed size (no DPI scaling), the bitmaps loaded at that size over the colour.
void layoutFixedSkinnedButton(CDivadAvidavBitmapButton* button, const wxString& text, const wxString& normal,
                              const wxString& hover, const wxString& pressed, const wxString& disabled,
                              const wxPoint& offset1, const wxPoint& offset2, const wxSize& size, const wxColour& colour,
                              const wxColour& colour2);
// Play when off (states 0 to 4), stop when on (5 to 9); null does nothing.
void createPlayStopToggleButton(CDivadAvidavBitmapToggleButton* button);
// The bitmap at the largest size of its ratio inside size (sides rounded).
vesk::P<CSkinManagerBitmap> fitSkinBitmap(const wxBitmap& bitmap, const wxSize& size);
// "New text", "New image" and "New shape" (ids 6205 to 6207) stacked at the view's left.
void addNewElementButtons(wxWindow* editor, graphics::components::CGraphicScreenControls* container);
void styleScreenButton(graphics::components::CGraphicScreenButton* button);

}  // namespace med
