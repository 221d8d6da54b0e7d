/*
 * Stacks an optional icon and an optional text picture from the skin manager and centres the pair
 * in the rectangle.
 */
#include "graphics/Placeholder.h"

#include "graphics/SkinManager.h"

namespace graphics {

void drawPlaceholder(wxDC& dc, const wxString& text, const CRectD& rect, bool emphasis, const wxBitmap* icon) {
    const wxBitmap* label =
        text.empty() ? nullptr : vesk::getGlobal<CSkinManager>()->GetStyledText(text, emphasis ? 2 : 1, int(rect.width));
    const int labelH = label ? label->GetHeight() : 0;
    // The icon needs room for itself and the text together, so in a low rectangle it goes first
    // and the text may remain. The total below counts only what is shown, which keeps the rest
    // centred.
    const bool showIcon = icon && icon->IsOk() && rect.height > icon->GetHeight() + labelH;
    const bool showText = label && rect.height > labelH && rect.width > label->GetWidth();
    const double total = (showIcon ? icon->GetHeight() : 0) + (showText ? labelH : 0);
    const CPointD c = rect.getCenter();
    int top = int(std::floor(c.y - total / 2));
    if (showIcon) {
        dc.DrawBitmap(*icon, int(c.x - icon->GetWidth() / 2.0), top, true);
        top += icon->GetHeight();
    }
    if (showText) dc.DrawBitmap(*label, int(c.x) - label->GetWidth() / 2, top, true);
}

}  // namespace graphics
