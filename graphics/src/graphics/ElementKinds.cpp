// Creation of the built-in kinds by number; kinds not built yet answer null and are offered to the
// registered factories like any other name.
#include "graphics/GraphicElement.h"
#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"

namespace graphics {

vesk::P<CGraphicElement> createBuiltInElement(int kind) {
    switch (kind) {
    case GT_IMAGE:
        return vesk::create<CGraphicImage>();
    case GT_TEXT:
        return vesk::create<CGraphicText>();
    case GT_ARROW:
        return vesk::create<CGraphicArrow>();
    case GT_DUMMY:
        return vesk::create<CGraphicDummy>();
    default:
        return nullptr;
    }
}

}  // namespace graphics
