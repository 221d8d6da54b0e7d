// Reports what the display's settings make of program lengths: dpiScale(7) before and after the display
// opens, the window system's default font size, the DPI awareness, and how many screen pixels a painted
// 100 x 50 canvas covers.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <cstdio>

#include "vesk/System.h"
#include "vesk/gui/CanvasWindow.h"
#include "vesk/gui/win32/WindowSystem.h"
#include "vesk/gui/win32/WrappedWindow.h"
#include "vesk/win32/MessageWindow.h"
#include "../xwd_support.h"

using namespace vesk;
using namespace vesk::gui;

namespace {
class CRedPainter : public CObject, public virtual ICanvasWindowPainter {
public:
    void paint(ICanvasWindow*, IDraw* draw) override {
        draw->setColour(0x0000FF);
        draw->fillRect(CRect{0, 0, 100, 50});
    }
    void paintBackground(ICanvasWindow*, IDraw*) override {}
};

void pump(int milliseconds) {
    const wxLongLong end = wxGetLocalTimeMillis() + milliseconds;
    while (wxGetLocalTimeMillis() < end) {
        while (vesk::win32::dispatchPendingPlatformEvent()) {
        }
        wxMilliSleep(5);
    }
}
}  // namespace

int main(int argc, char** argv) {
    // Code that scales a length before the display opens.
    printf("before7=%d awareness=%d\n", dpiScale(7), getGlobal<ISystem>()->getDPIAwareness());
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "no display\n");
        return 2;
    }
    wxTheApp->OnInit();
    int red = 0;
    {
        P<IWindowSystem> system = getGlobal<IWindowSystem>();
        printf("scale7=%d font=%d\nawareness=%d\n", dpiScale(7), system->getDefaultFont()->getSize(),
               getGlobal<ISystem>()->getDPIAwareness());
        auto* frame = new wxFrame(nullptr, wxID_ANY, "probe", wxPoint(0, 0), wxSize(200, 150));
        frame->Show();
        pump(200);
        P<vesk::gui::win32::CWrappedWindow> wrapped = vesk::gui::win32::makeWrappedWindow(frame);
        auto canvas = create<CCanvasWindow>(wrapped.get());
        canvas->setRect(CRect{10, 10, 100, 50});
        canvas->setPainter(create<CRedPainter>().get());
        canvas->repaint(nullptr, true);
        pump(300);
        const unsigned long id = GDK_WINDOW_XID(gtk_widget_get_window(frame->GetHandle()));
        vesk::test::CScreenshot shot = vesk::test::takeScreenshot(id);
        for (uint32_t pixel : shot.pixels) red += pixel == 0xFF0000u;
        canvas.reset();
        wrapped.reset();
        frame->Destroy();
        pump(50);
    }
    printf("red=%d\n", red);
    fflush(stdout);
    // The process ends here; the global services go with it.
    _exit(0);
}
