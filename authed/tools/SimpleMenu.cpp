/*
 * Draws a small set of button and frame skins, saves them as a package and writes a menu theme
 * that uses them. The theme is a zip whose theme.xml holds the header, the artwork and one page
 * layout for each pair of aspect ratio and menu kind. Layouts and skins meet only through the skin
 * ids: the elements are written without skins, and a pass over the finished XML adds the
 * references. The package is saved first, because embedding it reads the saved file back. The
 * theme grows under a temporary name and is renamed once it is complete.
 */
#include "SimpleMenu.h"

#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <fstream>
#include <iterator>

#include "graphics/SimpleElements.h"
#include "graphics/SkinButton.h"
#include "graphics/TextElement.h"
#include "graphics/Xml.h"
#include "graphics/ZipResources.h"
#include "vesk/Exception.h"
#include "wxutil/EditorTexts.h"

namespace authed::tools {

namespace xml = graphics::xml;
using namespace graphics::skin;

namespace {

// Each id is used twice, for the skin in the package and for the reference in theme.xml. Both
// sides have to take it from here, or the loader finds no skin.
const char* const kButtonSkin = "simplemenu.button";
const char* const kMovieSkin = "simplemenu.movie";
const char* const kFrameSkin = "simplemenu.frame";

// A rounded face with a rim, shaded from top to bottom; the corners are transparent.
wxBitmap face(int w, int h, const wxColour& colour, const wxColour& rim, bool hollow) {
    wxImage image(w, h);
    // A new wxImage has no alpha channel, and SetAlpha below needs one.
    image.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The corners are squares of 3 pixels and the rim is 2 pixels wide. At a width of 64
            // the corner columns are 0 to 2 and 61 to 63.
            const bool corner = (x < 3 || x >= w - 3) && (y < 3 || y >= h - 3);
            const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            // Falls from 1.0 in the top row towards 0.65. In a face 24 high, row 12 gets 1 - 0.35
            // * 12 / 24 = 0.825, so a blue of 150 becomes 123. The rim keeps its full colour.
            const double shade = 1.0 - 0.35 * y / h;
            const wxColour c = edge ? rim : colour;
            image.SetRGB(x, y, (unsigned char)(c.Red() * (edge ? 1 : shade)), (unsigned char)(c.Green() * (edge ? 1 : shade)),
                         (unsigned char)(c.Blue() * (edge ? 1 : shade)));
            // The corner test comes first, so corners are clear even where they belong to the rim.
            // A hollow face keeps only the rim opaque.
            image.SetAlpha(x, y, corner ? 0 : (hollow && !edge) ? 0 : 255);
        }
    return wxBitmap(image, 32);
}

struct Look {
    const char* state;
    wxColour colour;
};
// The names must be states that makeButtonSkin creates, because the result of findState is used
// without a check.
const Look kLooks[] = {{"normal", wxColour(40, 70, 150)},   {"hover", wxColour(240, 170, 40)},
                       {"hover_low", wxColour(120, 110, 80)}, {"down", wxColour(200, 60, 40)},
                       {"disabled", wxColour(110, 110, 110)}, {"selected", wxColour(60, 160, 80)}};

vesk::P<CSkin> buttonSkin() {
    vesk::P<CSkin> skin = makeButtonSkin(kButtonSkin);
    for (const Look& look : kLooks) {
        auto picture = vesk::create<CAnimationLayer>();
        picture->setAttachmentBitmap(face(64, 24, look.colour, wxColour(20, 20, 30), false));
        // Four pixels on each side take in both the 2 pixel rim and the 3 pixel corners of face().
        picture->scaleMargins = graphics::CScaleMargins(4, 4, 4, 4);
        auto text = vesk::create<CTextLayer>();
        text->font = wxFont(wxFontInfo(12).FaceName("Arial").Bold());
        text->textColour = *wxWHITE;
        text->horzAlign = text->vertAlign = 0.5;
        vesk::P<CState> state = skin->findState(look.state);
        // The face is opaque inside, so the text layer is added after it.
        state->addLayer(picture);
        state->addLayer(text);
    }
    return skin;
}

// A frame whose inside shows the movie image of the button.
vesk::P<CSkin> movieSkin(const vesk::P<CSkin>& shape) {
    vesk::P<CSkin> skin = makeButtonSkin(kMovieSkin);
    for (const Look& look : kLooks) {
        auto custom = vesk::create<CCustomLayer>();
        custom->id = "movie";
        custom->contentMargins = graphics::CScaleMargins(3, 3, 3, 3);
        // All six states share this one frame skin, which is also saved in the package under its
        // own id.
        custom->shape = shape;
        auto frame = vesk::create<CAnimationLayer>();
        // Hollow, so that the movie image shows through. Only the rim is visible, and so it is the
        // rim that carries the colour of the state.
        frame->setAttachmentBitmap(face(48, 32, look.colour, look.colour, true));
        frame->scaleMargins = graphics::CScaleMargins(4, 4, 4, 4);
        vesk::P<CState> state = skin->findState(look.state);
        state->addLayer(custom);
        state->addLayer(frame);
    }
    return skin;
}

vesk::P<CSkin> frameSkin() {
    vesk::P<CSkin> skin = makeShapeSkin(kFrameSkin);
    auto picture = vesk::create<CAnimationLayer>();
    picture->setAttachmentBitmap(face(32, 32, wxColour(30, 30, 60), wxColour(200, 200, 220), false));
    picture->scaleMargins = graphics::CScaleMargins(4, 4, 4, 4);
    skin->findState("normal")->addLayer(picture);
    return skin;
}

vesk::P<graphics::CGraphicElement> button(const vesk::P<CSkin>& skin, const wxString& id, int index, double x, double y,
                                          double w, double h) {
    // Made without a skin, so that none is written into theme.xml; addSkinIds puts in the
    // reference by id afterwards.
    auto element = vesk::create<CGraphicSkinButton>(nullptr);
    element->setContentId(id);
    element->setContentIndex(index);
    element->setSize(w, h);
    element->setCenter(x, y);
    return element;
}

vesk::P<graphics::CGraphicElement> text(const wxString& id, int index, double x, double y, double w, double h) {
    auto element = vesk::create<graphics::CGraphicText>();
    // The star only stands in until a page is built, when for example "$title" becomes the title
    // of the production.
    element->setText("*", id == "$title");
    // Light and centred: the page behind the texts is dark.
    wxRichTextBuffer* buffer = element->getRichTextBuffer();
    wxRichTextAttr look;
    look.SetTextColour(wxColour(240, 240, 250));
    look.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    // The style is set on existing text, so it has to follow setText, and the range covers all of
    // it.
    buffer->SetStyle(wxRichTextRange(0, buffer->GetOwnRange().GetEnd()), look);
    // The buffer was changed directly, so the element has to be told that what it drew before is
    // out of date.
    element->markDirty();
    element->setContentId(id);
    element->setContentIndex(index);
    element->setSize(w, h);
    element->setCenter(x, y);
    return element;
}

// One page layout; H is the height of the 160 units wide page.
vesk::P<graphics::CGraphicDocument> page(bool main, double H, const vesk::P<CSkin>& buttons, const vesk::P<CSkin>& movies) {
    auto document = vesk::create<graphics::CGraphicDocument>();
    document->setContentBox(graphics::CRectD(0, 0, 160, H));
    document->addElement(text("$title", 0, 80, H * 0.12, 140, 12));
    if (main) {
        document->addElement(button(movies, "$image.movie", 0, 58, H * 0.5, 80, 45));
        document->addElement(button(buttons, "$play", 0, 130, H * 0.42, 40, 10));
        document->addElement(button(buttons, "$scenes", 0, 130, H * 0.58, 40, 10));
    } else {
        for (int i = 0; i < 4; ++i) {
            // A grid of two by two: slots 0 and 1 form the upper row at x 48 and 112, slots 2 and
            // 3 the lower one.
            const double x = i % 2 ? 112 : 48, y = H * (i < 2 ? 0.36 : 0.66);
            document->addElement(button(movies, "$image.movie", i, x, y, 56, 32));
            // The title shares the index of its image, so both stand for the same movie. Its
            // centre is 19 units lower: half the image, 16, plus half the text, 3, so the text
            // starts at the image's lower edge.
            document->addElement(text("$title.movie", i, x, y + 19, 56, 6));
        }
        document->addElement(button(buttons, "$prev", 0, 30, H * 0.9, 30, 8));
        document->addElement(button(buttons, "$up", 0, 80, H * 0.9, 30, 8));
        document->addElement(button(buttons, "$next", 0, 130, H * 0.9, 30, 8));
    }
    return document;
}

// The theme's documents name their skins by id; the skins themselves live in the package.
void addSkinIds(wxXmlNode* node, const wxString& buttons, const wxString& movies) {
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        if (child->GetAttribute("type") == "skin-button") {
            wxString id;
            xml::readString(child, "content-id", &id);
            // Only a reference: the package holds the skin.
            wxXmlNode* skin = xml::appendElement(child, "skin");
            xml::writeString(skin, "type", "buttonskin");
            // The prefix also takes in longer ids such as "$image.movie.random"; every other
            // button, like "$play", gets the button skin.
            xml::writeString(skin, "skin-id", id.StartsWith("$image.movie") ? movies : buttons);
        }
        // Also enters the skin node just added. Its type is "buttonskin", not "skin-button", so it
        // gets no reference itself.
        addSkinIds(child, buttons, movies);
    }
}

std::string xmlBytes(wxXmlNode* root) {
    wxXmlDocument document;
    // The document takes over the tree and deletes it on return, so callers must not touch root
    // afterwards.
    document.SetRoot(root);
    wxStringOutputStream out;
    if (!document.Save(out)) throw vesk::CError(vesk::String("could not print theme.xml"));
    return out.GetString().utf8_string();
}

void putEntry(wxZipOutputStream& zip, const wxString& name, const std::string& bytes) {
    zip.PutNextEntry(name);
    zip.Write(bytes.data(), bytes.size());
    zip.CloseEntry();
}

std::string readFile(const wxString& path) {
    // Binary mode, because the package is a zip and must not have its line ends converted.
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The folder must exist already. The loose package is written in either case; embedPackage adds a
// second copy inside the theme. Both files share a base name, which ties the package to the theme.
// Throws CError when the theme cannot be written.
void writeSimpleMenuTheme(const wxFileName& folder, bool embedPackage) {
    const wxString packagePath = wxFileName(folder.GetPath(), "simplemenu.grskn").GetFullPath();
    const wxString themePath = wxFileName(folder.GetPath(), "simplemenu.authedtheme").GetFullPath();
    // The frame has to be made first, since the movie skin keeps it as its shape.
    vesk::P<CSkin> frame = frameSkin(), buttons = buttonSkin(), movies = movieSkin(frame);
    auto package = vesk::create<CPackage>();
    package->addSkin(buttons);
    package->addSkin(movies);
    package->addSkin(frame);
    package->save(wxFileName(packagePath));

    // Lies in the same folder, so the rename at the end stays within one file system.
    const std::string temporary = (themePath + ".tmp").utf8_string();
    {
        // This block ends before the rename, so the streams are closed and gone by then.
        wxFileOutputStream file(wxString::FromUTF8(temporary));
        if (!file.IsOk()) throw vesk::CError(med::fromWx("could not write " + themePath));
        wxZipOutputStream zip(file, -1, wxConvUTF8);
        {
            auto store = vesk::create<graphics::CZipResources>(zip);
            // Not owned by anything until xmlBytes takes it over.
            auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "theme");
            xml::writeInt(root, "themecategory", 0);
            xml::writeString(root, "customdisplayname", "Simple Menu");
            wxImage thumbnail(96, 54);
            for (int y = 0; y < 54; ++y)
                for (int x = 0; x < 96; ++x) thumbnail.SetRGB(x, y, 30 + x, 40 + y, 120);
            store->setLossless(true);
            store->storeBitmap(root, "attachment-thumbnail", wxBitmap(thumbnail), wxFileName());
            // Set back at once, so that only the thumbnail is stored with this setting.
            store->setLossless(false);
            // The artwork: a backdrop over the whole page.
            auto artwork = vesk::create<graphics::CGraphicDocument>();
            auto backdrop = vesk::create<graphics::CGraphicRectangle>();
            backdrop->setSize(160, 90);
            backdrop->setCenter(80, 45);
            artwork->addElement(backdrop);
            artwork->writeXml(xml::appendElement(root, "document"), store.get());
            wxXmlNode* formats = xml::appendElement(root, "formats");
            const struct {
                const char* aspect;
                double height;
            } aspects[] = {{"16:9", 90}, {"4:3", 120}};
            for (const auto& aspect : aspects) {
                for (bool main : {true, false}) {
                    wxXmlNode* format = xml::appendElement(formats, "format");
                    xml::writeString(format, "aspect-ratio", aspect.aspect);
                    xml::writeString(format, "usage", main ? "mainmenu" : "submenu");
                    wxXmlNode* palette = xml::appendElement(format, "palette");
                    // The last two are the hover and normal colours of kLooks as RGB: 0xF0AA28 is
                    // 240, 170, 40 and 0x284696 is 40, 70, 150.
                    const int colours[] = {0x000000, 0xFFFFFF, 0xF0AA28, 0x284696};
                    for (int i = 0; i < 4; ++i) xml::writeInt(palette, wxString::Format("color_%d", i), colours[i]);
                    page(main, aspect.height, buttons, movies)->writeXml(xml::appendElement(format, "graphic-document"), store.get());
                    store->clearReusables();
                }
            }
            // Must come after the last layout is written and before xmlBytes, which prints the
            // tree and frees it.
            addSkinIds(root, kButtonSkin, kMovieSkin);
            putEntry(zip, "theme.xml", xmlBytes(root));
        }
        if (embedPackage) putEntry(zip, "simplemenu.grskn", readFile(packagePath));
        // The zip goes first, since closing it still writes its directory into the file. If either
        // fails, the rename is not reached and an earlier theme stays as it was.
        if (!zip.Close() || !file.Close()) throw vesk::CError(med::fromWx("could not write " + themePath));
    }
    if (std::rename(temporary.c_str(), themePath.utf8_string().c_str()) != 0)
        throw vesk::CError(med::fromWx("could not write " + themePath));
}

}  // namespace authed::tools
