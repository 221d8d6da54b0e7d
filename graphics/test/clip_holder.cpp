// A second program on the clipboard: copies a document ("image", "empty-image", "two", "text" or "far",
// an image far outside any page) or a picture with a text and no document ("bitmap-and-text"), says
// "ready" and keeps serving the clipboard until it is ended.
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/GraphicContainer.h"
#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"

int main(int argc, char** argv) {
    setenv("FONTCONFIG_FILE", GRAPHICS_FONTS_CONF, 1);
    wxApp::SetInstance(new wxApp());
    // wx's own option parser would refuse the argument.
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) return 2;
    wxTheApp->OnInit();
    const char* what = argc > 1 ? argv[1] : "image";
    auto doc = vesk::create<graphics::CGraphicDocument>();
    wxImage picture(64, 48);
    picture.SetRGB(wxRect(0, 0, 64, 48), 200, 40, 40);
    picture.SetRGB(wxRect(0, 0, 32, 24), 40, 40, 200);
    if (std::strcmp(what, "bitmap-and-text") == 0) {
        // GTK hands bitmaps over as PNG.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler());
        auto* both = new wxDataObjectComposite();
        both->Add(new wxBitmapDataObject(wxBitmap(picture)), true);
        both->Add(new wxTextDataObject("Hello clipboard"));
        if (!wxTheClipboard->Open()) return 3;
        const bool set = wxTheClipboard->SetData(both);
        wxTheClipboard->Close();
        if (!set) return 3;
        std::printf("ready\n");
        std::fflush(stdout);
        wxTheApp->MainLoop();
        return 0;
    }
    if (std::strcmp(what, "far") == 0) {
        doc->addElement(vesk::create<graphics::CGraphicImage>(wxBitmap(picture), graphics::CRectD(1000, 1000, 64, 48)));
    } else if (std::strcmp(what, "text") == 0) {
        auto text = vesk::create<graphics::CGraphicText>();
        text->setText("Hello\nclipboard", false);
        doc->addElement(text);
    } else {
        auto image = vesk::create<graphics::CGraphicImage>();
        if (std::strcmp(what, "empty-image") != 0) image = vesk::create<graphics::CGraphicImage>(wxBitmap(picture), graphics::CRectD(0, 0, 64, 48));
        doc->addElement(image);
        if (std::strcmp(what, "two") == 0) doc->addElement(vesk::create<graphics::CGraphicImage>(wxBitmap(picture), graphics::CRectD(70, 0, 64, 48)));
    }
    if (!doc->copyToClipboard()) return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    wxTheApp->MainLoop();
    return 0;
}
