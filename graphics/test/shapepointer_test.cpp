// A real click on the shape dialog's pictures, on a display of its own: the triangle picture picks
// its choice and the preview follows; the rectangle one picks kind 0.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "drag_test_support.h"
#include "graphics/components/EditShapeDialog.h"
#include "graphics_test_support.h"
#include "pump_support.h"

using namespace graphics;
using namespace graphics::components;

namespace {

// Drives the dialog from inside its own modal loop: the clicks are queued first, editShape then
// opens the dialog, and the queued code ends it with wxID_OK. The results come back through
// captured locals and through the copy that was handed in.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(
    new graphics::test::GraphicsEnvironment("graphics_shapepointer_test", true));

TEST(ShapePointer, PictureClicksPickTheirKinds) {
    auto shape = graphics::test::box(10, 20, 100, 50);
    CEditShapeDialog dialog(shape, nullptr, nullptr);
    auto copy = vesk::create<CGraphicShape>();
    copy->assignFrom(*shape);
    bool triangle = false;
    int previewKind = -1;
    // This has to be queued before editShape is called, because that call does not return until
    // the queued code has ended the dialog.
    wxTheApp->CallAfter([&] {
        vesk::test::pumpEvents([&] { return dialog.getShapePicture(6)->IsShownOnScreen(); }, 2000, true);
        // The condition is constantly false, so this pumps events for the full 200 ms.
        vesk::test::pumpEvents([] { return false; }, 200, true);
        wxUIActionSimulator simulator;
        auto click = [&](int i) {
            const wxRect r = dialog.getShapePicture(i)->GetScreenRect();
            simulator.MouseMove(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
            vesk::test::pumpEvents([] { return false; }, 100, true);
            simulator.MouseClick();
        };
        click(6);
        vesk::test::pumpEvents([&] { return dialog.getShapeChoice(6)->GetValue(); }, 3000, true);
        // Both values are read before the second click, which moves the choice on to kind 0.
        triangle = dialog.getShapeChoice(6)->GetValue();
        previewKind = dialog.getPreviewShape()->getShapeType();
        click(0);
        vesk::test::pumpEvents([&] { return dialog.getShapeChoice(0)->GetValue(); }, 3000, true);
        dialog.EndModal(wxID_OK);
    });
    ASSERT_TRUE(dialog.editShape(copy));
    EXPECT_TRUE(triangle);
    EXPECT_EQ(previewKind, 3);
    EXPECT_EQ(copy->getShapeType(), 0);
    EXPECT_FALSE(copy->getFreeForm());
}

}  // namespace
