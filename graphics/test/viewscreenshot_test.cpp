// The graphic view as the X server shows it: an xwd screenshot of the window against the stored picture
// of the same page painted in memory.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "graphics/SimpleElements.h"
#include "graphics/components/View.h"
#include "graphics_test_support.h"
#include "pump_support.h"

// X11's macros come last.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#undef None
#undef Bool
#undef Status
#include "xwd_support.h"

using namespace graphics;
using namespace graphics::components;

namespace {

// A display of its own: no other test's window can cover the view.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_viewscreenshot_test", true));

// The view's rectangle out of a screenshot of its top-level window.
wxImage viewOnScreen(wxWindow* frame, wxWindow* view) {
    GdkWindow* top = gtk_widget_get_window(frame->GetHandle());
    if (!top) return wxImage();
    const vesk::test::CScreenshot shot = vesk::test::takeScreenshot(GDK_WINDOW_XID(top));
    int originX = 0, originY = 0;
    gdk_window_get_origin(top, &originX, &originY);
    const wxPoint at = view->GetScreenPosition() - wxPoint(originX, originY);
    const wxSize size = view->GetSize();
    if (shot.width < at.x + size.x || shot.height < at.y + size.y || at.x < 0 || at.y < 0) return wxImage();
    wxImage image(size);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const uint32_t p = shot.at(at.x + x, at.y + y);
            image.SetRGB(x, y, (unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p);
        }
    return image;
}

// Channels within 8 on all but 0.5 % of the pixels, as the golden comparison counts them.
bool nearlyEqual(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
    long off = 0;
    const long count = long(a.GetWidth()) * a.GetHeight();
    const unsigned char *p = a.GetData(), *q = b.GetData();
    for (long i = 0; i < count * 3; i += 3)
        if (std::abs(p[i] - q[i]) > 8 || std::abs(p[i + 1] - q[i + 1]) > 8 || std::abs(p[i + 2] - q[i + 2]) > 8) ++off;
    return off <= count * 5 / 1000;
}

TEST(ViewScreenshot, TheWindowShowsThePageAsItsGoldenPicture) {
    if (system("command -v xwd >/dev/null 2>&1") != 0) GTEST_SKIP() << "xwd is not installed";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(0, 0), wxSize(500, 500));
    auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(500, 500));
    auto* view = new CView(panel, wxID_ANY, wxDefaultPosition, wxSize(420, 420), nullptr, wxBORDER_NONE);
    view->SetSize(0, 0, 420, 420);
    // The page of the pixel-ruler golden: rulers, a highlighted range and one red rectangle on white.
    auto param = vesk::create<CRulerParam>();
    param->mode = 1;
    param->highlight = wxColour(255, 220, 120);
    view->setRulerParam(param);
    vesk::P<CGraphicContainer> doc(vesk::adopt(new CGraphicDocument()));
    doc->setContentBox(CRectD(0, 0, 300, 200));
    vesk::P<CGraphicElement> rect(
        vesk::adopt(new CGraphicRectangle(CRectD(20, 20, 100, 60), *wxBLACK_PEN, *wxRED_BRUSH)));
    rect->setFlags(rect->getFlags() | 0x1);
    doc->addElement(rect);
    view->setDocument(doc);
    view->setRulersVisible(true);
    view->setHighlightRange(CRectD(20, 20, 100, 60));
    view->setCanvasStyle(CColourFill(*wxWHITE, *wxWHITE, 0));
    frame->Show();

    wxImage golden;
    const wxString path = wxString(graphics::test::goldenFolder()) + "/view_rulers_pixel.png";
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    ASSERT_TRUE(golden.LoadFile(path, wxBITMAP_TYPE_PNG)) << path;
    // The window is mapped and exposed when the server gets to it: wait for the page, however long the
    // machine takes (the limit only ends a run whose window never shows).
    wxImage shown;
    vesk::test::pumpEvents(
        [&] {
            view->Refresh();
            view->Update();
            shown = viewOnScreen(frame, view);
            return nearlyEqual(shown, golden);
        },
        60000, true);
    ASSERT_TRUE(shown.IsOk()) << "no screenshot of the view";
    graphics::test::expectMatchesGolden(shown, "view_rulers_pixel");
    frame->Destroy();
    vesk::test::pumpEvents([] { return true; }, 0, true);
}

}  // namespace
