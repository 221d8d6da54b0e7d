// Writes the program's own title themes into a "themes" folder: each package through the theme writer,
// its preview pictures through the thumbnail creator; their names come from the language packs.
//
// usage: make_themes PROGRAM_FOLDER
#include <cstdio>

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/richtext/richtextbuffer.h>

#include "graphics/Shape.h"
#include "graphics/TextElement.h"
#include "med/effects/ThemeThumbnails.h"

namespace {

using graphics::CRectD;

// An empty tag leaves the shape untagged, and the corner radius is set for rounded rectangles
// alone. The alpha in the colour carries through the brush, which is how the bands become
// translucent.
vesk::P<graphics::CGraphicShape> shape(const CRectD& box, const wxColour& colour, int type, const wxString& tag) {
    auto made = vesk::adopt(new graphics::CGraphicShape(box, *wxTRANSPARENT_PEN, wxBrush(colour)));
    made->setShapeType(type);
    if (type == graphics::CGraphicShape::ROUNDED_RECTANGLE) made->setCornerRadius(4.0);
    if (!tag.empty()) made->addTag(tag);
    return made;
}

// The text goes straight into the element's rich text buffer. The style covers a range of existing
// text, so the paragraph has to be added first, and markDirty then tells the element that its
// buffer has changed.
vesk::P<graphics::CGraphicText> text(const CRectD& box, const wxString& placeholder, const wxColour& colour, int points,
                                     const wxString& tag) {
    auto made = vesk::adopt(new graphics::CGraphicText());
    made->setSize(box.width, box.height);
    // The element is placed by its centre, not its corner: a box at x 10 with width 80 gives a
    // centre x of 50.
    const auto centre = box.getCenter();
    made->setCenter(centre.x, centre.y);
    made->setText(wxString(), false);
    wxRichTextBuffer* buffer = made->getRichTextBuffer();
    buffer->Clear();
    wxRichTextAttr look;
    look.SetTextColour(colour);
    look.SetFontSize(points);
    look.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    buffer->AddParagraph(placeholder);
    buffer->SetStyle(wxRichTextRange(0, buffer->GetOwnRange().GetEnd()), look);
    made->markDirty();
    if (!tag.empty()) made->addTag(tag);
    return made;
}

using Designer = void (*)(graphics::CGraphicDocument& doc, double w, double h);

// A full title: a dark band, the title, a subtitle and a small logo.
void classic(graphics::CGraphicDocument& doc, double w, double h) {
    // Positions are fractions of the page, so one design fits each format. The band covers 0.3 to
    // 0.7 of the height; the title takes 0.32 to 0.52 and the subtitle 0.52 to 0.66, both inside
    // it.
    const wxString logo = med::theme::getCategoryTag(1), subtitle = med::theme::getCategoryTag(2);
    doc.addElement(shape(CRectD(0, h * 0.3, w, h * 0.4), wxColour(20, 30, 60, 200), graphics::CGraphicShape::RECTANGLE, ""));
    doc.addElement(text(CRectD(w * 0.1, h * 0.32, w * 0.8, h * 0.2), "$$INSERTTITLE$$", *wxWHITE, 14, ""));
    doc.addElement(text(CRectD(w * 0.1, h * 0.52, w * 0.8, h * 0.14), "$$INSERTSUBTITLE$$", wxColour(220, 220, 160), 9,
                        subtitle));
    // Both sides come from the width, which keeps the ellipse a circle on pages of any shape.
    doc.addElement(shape(CRectD(w * 0.86, h * 0.04, w * 0.1, w * 0.1), wxColour(240, 180, 40),
                         graphics::CGraphicShape::ELLIPSE, logo));
}

// Logos in two corners.
void logos(graphics::CGraphicDocument& doc, double w, double h) {
    const wxString logo = med::theme::getCategoryTag(1);
    doc.addElement(shape(CRectD(w * 0.04, h * 0.05, w * 0.16, h * 0.14), wxColour(200, 40, 40),
                         graphics::CGraphicShape::ROUNDED_RECTANGLE, logo));
    doc.addElement(shape(CRectD(w * 0.82, h * 0.78, w * 0.14, w * 0.14 * 0.6), wxColour(40, 120, 200),
                         graphics::CGraphicShape::ELLIPSE, logo));
}

// A lower third for picture subtitles.
void lowerThird(graphics::CGraphicDocument& doc, double w, double h) {
    // The band and its text carry the same tag, so both belong to the subtitle category. The text
    // box is inset by 0.03 of the width on each side.
    const wxString subtitle = med::theme::getCategoryTag(2);
    doc.addElement(shape(CRectD(w * 0.05, h * 0.74, w * 0.9, h * 0.18), wxColour(0, 0, 0, 140),
                         graphics::CGraphicShape::ROUNDED_RECTANGLE, subtitle));
    doc.addElement(text(CRectD(w * 0.08, h * 0.75, w * 0.84, h * 0.16), "$$INSERTSUBTITLE$$", *wxWHITE, 9, subtitle));
}

// The name is both the file name without its extension and the end of the language pack key, so
// renaming a theme means changing the packs too. The design is run once for each format.
struct Shipped {
    const char* name;
    int category;
    double fade;
    Designer design;
};

const Shipped kThemes[] = {
    {"Classic", 0, 1.0, classic},
    {"CornerLogos", 1, 0.5, logos},
    {"LowerThird", 2, 1.0, lowerThird},
};

// The skin's picture is taken if it loads and measures at least 140 by 76, because the rectangle
// main gives the creator starts at 10,10 and is 130 by 66, ending exactly there. Otherwise a plain
// grey picture of 150 by 86 serves, which leaves a margin of 10 on each side. Changing that
// rectangle means changing these sizes.
wxBitmap thumbnailBackground(const wxString& programFolder) {
    const wxString skin = programFolder + "/skins/default/theme_thumb_background.png";
    wxImage image;
    if (wxFileExists(skin) && image.LoadFile(skin, wxBITMAP_TYPE_PNG) && image.GetWidth() >= 140 && image.GetHeight() >= 76)
        return wxBitmap(image);
    wxImage plain(150, 86);
    plain.SetRGB(wxRect(0, 0, 150, 86), 70, 70, 70);
    return wxBitmap(plain);
}

}  // namespace

int main(int argc, char** argv) {
    // Exit codes: 2 for wrong usage, 1 for a failure to start, make the folder or write a theme, 0
    // when each theme was written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_themes PROGRAM_FOLDER\n");
        return 2;
    }
    // There is no wxWidgets main macro here, so the application object is set by hand before
    // wxEntryStart. wxWidgets is given the program name alone and does not try to read the folder
    // as an option of its own.
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "make_themes: wx does not start (no display?)\n");
        return 1;
    }
    // Needed before thumbnailBackground, which loads a PNG.
    wxInitAllImageHandlers();
    const wxString folder = wxString::FromUTF8(argv[1]);
    const wxString themes = folder + "/themes";
    if (!wxDirExists(themes) && !wxFileName::Mkdir(themes, 0777, wxPATH_MKDIR_FULL)) {
        std::fprintf(stderr, "make_themes: cannot make %s\n", themes.utf8_string().c_str());
        return 1;
    }
    med::theme::CThumbnailCreator creator(wxRect(10, 10, 130, 66), thumbnailBackground(folder));
    int result = 0;
    for (const Shipped& shipped : kThemes) {
        auto theme = vesk::create<med::theme::CTheme>();
        theme->setCategory(shipped.category);
        theme->setFadeDuration(shipped.fade);
        // Formats can differ in page size, so the design is drawn anew from each format's own
        // rectangle instead of being scaled from one.
        for (int f = 0; f < theme->getFormatCount(); ++f) {
            auto format = theme->getFormat(f);
            const CRectD box = format->getDocumentRect();
            shipped.design(*format->getDocument(), box.width, box.height);
        }
        // The creator fills in the placeholders for its pictures; the package keeps them.
        auto placeholders = vesk::create<med::theme::CTheme>();
        // The second theme is filled from clones, so what the creator puts in place of the
        // placeholders does not reach the theme that is written. Index f has to mean the same
        // format in both, which holds because both are made alike.
        for (int f = 0; f < theme->getFormatCount(); ++f)
            placeholders->getFormat(f)->getDocument()->copyElementsFrom(*theme->getFormat(f)->getDocument()->clone());
        creator.createThemeThumbnails(*placeholders);
        for (int f = 0; f < theme->getFormatCount(); ++f)
            for (int slot = 0; slot < med::theme::CThemeFormat::kSlots; ++slot) {
                auto from = placeholders->getFormat(f);
                // A slot without a picture is skipped and stays as it was in the package. Plain
                // and transparent pictures are checked separately, so one can be present without
                // the other.
                if (const wxBitmap* b = from->getThumbnail(slot)) theme->getFormat(f)->setThumbnail(slot, *b);
                if (const wxBitmap* b = from->getTransparentThumbnail(slot))
                    theme->getFormat(f)->setTransparentThumbnail(slot, *b);
            }
        const wxString base = themes + "/" + wxString::FromUTF8(shipped.name);
        // One failed theme does not stop the others. The exit code becomes 1, and this theme's
        // side file is left alone.
        if (!theme->write(wxFileName(base + ".medtheme"))) {
            std::fprintf(stderr, "make_themes: cannot write %s.medtheme\n", shipped.name);
            result = 1;
            continue;
        }
        // A side file names a downloaded theme in its own language; the shipped ones are named by the
        // language packs ("med.file." and the file name), which a side file would hide.
        if (wxFileExists(base + ".displayname")) wxRemoveFile(base + ".displayname");
    }
    wxEntryCleanup();
    return result;
}
