// Creation of the built-in kinds by number; kinds without a class of their own answer null and are
// offered to the registered factories like any other name.
#include "graphics/GraphicElement.h"
#include "graphics/ImageElement.h"
#include "graphics/Shape.h"
#include "graphics/SimpleElements.h"
#include "graphics/Table.h"
#include "graphics/TextElement.h"

namespace graphics {

vesk::P<CGraphicElement> createBuiltInElement(int kind) {
    switch (kind) {
    case GT_IMAGE:
        return vesk::create<CGraphicImage>();
    case GT_TEXT:
        return vesk::create<CGraphicText>();
    case GT_PAPER:
        return vesk::create<CGraphicPaper>();
    case GT_TEXT_CIRCLE:
        return vesk::create<CGraphicTextCircle>();
    case GT_TABLE:
        return vesk::create<CGraphicTable>();
    case GT_LINE:
        return vesk::create<CGraphicLine>();
    case GT_POINT:
        return vesk::create<CGraphicPoint>();
    case GT_CIRCLE:
        return vesk::create<CGraphicCircle>();
    case GT_RECTANGLE:
        return vesk::create<CGraphicRectangle>();
    case GT_SHAPE:
        return vesk::create<CGraphicShape>();
    case GT_DIMENSION:
        return vesk::create<CGraphicDimension>();
    case GT_STATE_BUTTON:
        return vesk::create<CGraphicStateButton>();
    case GT_MIRROR:
        return vesk::create<CGraphicMirror>();
    case GT_LABEL:
        return vesk::create<CGraphicLabel>();
    case GT_ARROW:
        return vesk::create<CGraphicArrow>();
    case GT_DUMMY:
        return vesk::create<CGraphicDummy>();
    default:
        return nullptr;
    }
}

}  // namespace graphics
