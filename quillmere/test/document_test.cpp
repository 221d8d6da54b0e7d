// Graphic documents saved by the editor's own classes, drawn by the engine without wx: alone,
// beside the editor's painter, and as subtitle, menu page and credits layers of a movie.
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <functional>
#include <thread>
#include <tuple>
#include <string>
#include <vector>

#include "core/Document.h"
#include "core/Movie.h"
#include "core/Render.h"
#include "graphics/ImageElement.h"
#include "graphics/Resources.h"
#include "graphics/Shape.h"
#include "graphics/SkinButton.h"
#include "graphics/SkinManager.h"
#include "graphics/Table.h"
#include "graphics/TextElement.h"
#include "graphics/ZipResources.h"
#include "graphics_test_support.h"
#include "moviedisc/menu/InfileCreator.h"

using namespace quillmere::core;

namespace {

// Runs during static initialisation, so the environment is registered before any test starts.
// GoogleTest owns the object from then on and deletes it, so it must not be freed here.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("quillmere_document_test"));

// Places a shape by its centre, not its corner: centre (30, 20) with size 40 × 20 covers units
// 10..50 by 10..30. The transparent pen leaves no outline, so the filled area ends exactly where
// the arithmetic says and tests can probe close to its edges.
vesk::P<graphics::CGraphicShape> shape(int type, double cx, double cy, double w, double h, const wxColour& fill) {
    auto s = vesk::create<graphics::CGraphicShape>();
    s->setShapeType(type);
    s->setCenter(cx, cy);
    s->setSize(w, h);
    s->setBrush(wxBrush(fill));
    s->setPen(*wxTRANSPARENT_PEN);
    return s;
}

// A 160 × 90 title: a red rectangle, a graded ellipse, a picture half yellow half cyan shown mirrored,
// a turned green rectangle and a black bold text.
vesk::P<graphics::CGraphicDocument> title() {
    auto doc = vesk::create<graphics::CGraphicDocument>();
    // Every expected pixel in the tests that use this title follows from this box. At 4 pixels a
    // unit it fills 640 × 360 exactly, so changing the box or an element's place means
    // recalculating the probes.
    doc->setContentBox(graphics::CRectD(0, 0, 160, 90));
    doc->addElement(shape(graphics::CGraphicShape::RECTANGLE, 30, 20, 40, 20, wxColour(255, 0, 0)));
    auto ellipse = shape(graphics::CGraphicShape::ELLIPSE, 120, 20, 40, 20, wxColour(0, 0, 0));
    // The grade has to win over the black brush passed to the helper: tests look for blue at the
    // left end and green at the right.
    ellipse->setColourFill(graphics::CColourFill{wxColour(0, 0, 255), wxColour(0, 255, 0), true});
    doc->addElement(ellipse);
    wxImage halves(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            x < 8 ? halves.SetRGB(x, y, 255, 255, 0) : halves.SetRGB(x, y, 0, 255, 255);
    // Unlike the shape helper, the rectangle here gives the top-left corner and the size: units
    // 10..50 by 50..70, which is pixels 40..200 by 200..280 at 4 a unit.
    auto picture = vesk::create<graphics::CGraphicImage>(wxBitmap(halves), graphics::CRectD(10, 50, 40, 20));
    // The pixels were written yellow for x < 8 and cyan for the rest. With this flag the halves
    // swap on screen, so a reader that ignores the flag shows yellow at the left and fails.
    picture->setFlag(1, true);
    doc->addElement(picture);
    auto turned = shape(graphics::CGraphicShape::RECTANGLE, 120, 60, 30, 6, wxColour(0, 160, 0));
    // Turned about its centre (120, 60), the 30 × 6 bar covers units 117..123 by 45..75, or pixels
    // 468..492 by 180..300 at 4 a unit.
    turned->setRotation(90);
    doc->addElement(turned);
    auto text = vesk::create<graphics::CGraphicText>();
    text->setCenter(80, 75);
    text->setSize(60, 14);
    // The buffer has to be made before it is fetched, because the pointer from getRichTextBuffer
    // is used below without a null check.
    text->createRichTextBuffer(nullptr);
    wxRichTextBuffer* buffer = text->getRichTextBuffer();
    wxRichTextAttr style;
    style.SetFontFaceName("Arial");
    style.SetFontSize(20);
    style.SetFontWeight(wxFONTWEIGHT_BOLD);
    style.SetTextColour(wxColour(0, 0, 0));
    style.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    // Set as the basic style of the buffer, these attributes apply to the paragraph added next,
    // which has none of its own.
    buffer->SetBasicStyle(style);
    buffer->AddParagraph("Hello");
    doc->addElement(text);
    return doc;
}

// Gives the document as the XML text the editor saves, which is the common input of the engine's
// parser and the editor's own reader. Attachments such as pictures and rich text go through the
// Base64 store and end up inside the text, so the string needs no files beside it.
std::string xmlOf(const vesk::P<graphics::CGraphicDocument>& doc) {
    wxXmlDocument xml;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "graphicdocument");
    // The XML document owns the root node from here on, so the raw pointer is never deleted by
    // hand and is valid only while xml lives.
    xml.SetRoot(root);
    auto store = vesk::create<graphics::CBase64Resources>();
    doc->writeXml(root, store.get());
    wxStringOutputStream out;
    xml.Save(out);
    return out.GetString().utf8_string();
}

// Filters carry a document as Base64 inside a passthrough element, so its own tags cannot mix with
// those of the movie around it.
std::string base64(const std::string& text) { return graphics::encodeBase64(text.data(), text.size()); }

// The fields stand in the byte order of a rendered pixel, because the reader below fills them by
// position. They are int rather than bytes, so differences in comparisons can go below zero.
struct Rgba {
    int b, g, r, a;
};

// Pixels are packed four bytes each with no padding between rows: at a width of 640, (120, 80)
// starts at byte (80 · 640 + 120) · 4 = 205280. The coordinates are not checked, so callers must
// stay inside the picture.
Rgba at(const Picture& p, int x, int y) {
    const uint8_t* q = &p.pixels[(size_t(y) * p.width + x) * 4];
    return {q[0], q[1], q[2], q[3]};
}

// Bounding box of the pixels that pass.
struct Box {
    // Starts inside out, so that the first passing pixel sets all four sides. If nothing passes,
    // x1 stays below x0, which is the test for an empty box; its sides mean nothing in that case.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
// Both ends are inclusive, so a width is x1 - x0 + 1. The predicate is called once for each of the
// w · h pixels and alone decides which region counts.
Box boxOf(int w, int h, const std::function<bool(int, int)>& pass) {
    Box b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pass(x, y)) b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
    return b;
}

}  // namespace

// Takes the whole way from the editor's classes through saved text to the engine's drawing, then
// probes single pixels inside, beside and between the elements.
TEST(Document, ElementsOfASavedDocumentLandWhereTheEditorPutsThem) {
    const std::string xml = xmlOf(title());
    auto doc = GraphicDocument::parse(xml);
    ASSERT_EQ(doc->getElementCount(), 5u);
    const DocRect box = doc->getContentBox();
    EXPECT_DOUBLE_EQ(box.width, 160);
    EXPECT_DOUBLE_EQ(box.height, 90);
    // A scale of 4 both ways and no offset: a unit coordinate times 4 is the expected pixel.
    auto p = renderDocument(*doc, 640, 360, 4, 4, 0, 0);
    // Red rectangle (40..200, 40..120); transparent around it.
    const Rgba red = at(*p, 120, 80);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.a, 255);
    // These two points lie 10 pixels left of the rectangle and 10 above it, so a box shifted or
    // enlarged by more than that is noticed.
    EXPECT_EQ(at(*p, 30, 80).a, 0);
    EXPECT_EQ(at(*p, 120, 30).a, 0);
    // Ellipse (400..560, 40..120), graded left blue to right green; its box corners stay clear.
    const Rgba left = at(*p, 410, 80), right = at(*p, 550, 80), middle = at(*p, 480, 80);
    // At x = 410 the grade is 10 of 160 pixels in, so an even one gives about 239 blue and 16
    // green. The wide limits leave room for rounding and for how the ends are sampled.
    EXPECT_GT(left.b, 200);
    EXPECT_LT(left.g, 60);
    EXPECT_GT(right.g, 200);
    EXPECT_LT(right.b, 60);
    EXPECT_NEAR(middle.b, 128, 20);
    // The point is inside the ellipse's bounding box but outside its curve: (76 / 80)² + (36 /
    // 40)² is about 1.71, above 1. A fill that ignored the outline would colour it.
    EXPECT_EQ(at(*p, 404, 44).a, 0);
    // Picture (40..200, 200..280), mirrored: cyan on the left.
    const Rgba leftHalf = at(*p, 50, 240), rightHalf = at(*p, 190, 240);
    EXPECT_EQ(leftHalf.r, 0);
    EXPECT_EQ(leftHalf.b, 255);
    EXPECT_EQ(rightHalf.r, 255);
    EXPECT_EQ(rightHalf.b, 0);
    // The green bar turned upright: 24 px wide and 120 px high about (480, 240).
    EXPECT_EQ(at(*p, 480, 190).g, 160);
    // Left unturned, the bar would cover 420..540 by 228..252. Then rows 190 and 290 would be
    // clear and (420, 240) would be green, so these three probes together prove the rotation.
    EXPECT_EQ(at(*p, 480, 290).g, 160);
    EXPECT_EQ(at(*p, 420, 240).a, 0);
    // Text ink inside its box (200..440, 272..328), black.
    const Box ink = boxOf(640, 360, [&](int x, int y) { return y > 250 && x > 205 && x < 460 && at(*p, x, y).a > 128; });
    // Has to stop the test here, since the sides of an empty box would make the comparisons below
    // meaningless.
    ASSERT_GE(ink.x1, ink.x0) << "no text drawn";
    EXPECT_GE(ink.x0, 200);
    EXPECT_LE(ink.x1, 440);
    EXPECT_GE(ink.y0, 272);
    EXPECT_LE(ink.y1, 328);
}

// Frames of non-square pixels: a caption keeps its letters together and takes the same share of the
// frame's width at every frame size.
TEST(Document, TextTakesTheSameShareOfTheFrameAtEveryFrameSize) {
    auto doc = vesk::create<graphics::CGraphicDocument>();
    doc->setContentBox(graphics::CRectD(0, 0, 160, 90));
    auto text = vesk::create<graphics::CGraphicText>();
    text->setCenter(80, 45);
    text->setSize(150, 20);
    text->createRichTextBuffer(nullptr);
    wxRichTextAttr style;
    style.SetFontFaceName("DejaVu Sans");
    style.SetFontSize(20);
    style.SetTextColour(wxColour(0, 0, 0));
    text->getRichTextBuffer()->SetBasicStyle(style);
    text->getRichTextBuffer()->AddParagraph("Ferien am Meer");
    doc->addElement(text);
    auto parsed = GraphicDocument::parse(xmlOf(doc));
    // The third value is the width of a pixel divided by its height. 720 columns of 64/45 show as
    // 1024, giving 16:9 against 576 rows; 720 of 16/15 show as 768, giving 4:3.
    struct Size {
        int w, h;
        double par;
    };
    // Square 1024 x 576 first: the others are measured against it.
    const Size sizes[] = {{1024, 576, 1.0}, {720, 576, 64.0 / 45}, {720, 576, 16.0 / 15}, {1920, 1080, 1.0},
                          {1280, 720, 1.0}};
    double reference = 0;
    for (const Size& size : sizes) {
        // The proportions of the frame as displayed, with the pixel shape taken in: 720 · (64 /
        // 45) / 576 is 16 / 9.
        const double aspect = size.w * size.par / size.h;
        // The 160 units always span the frame's width, and the number of units down follows from
        // the aspect. For 720 × 576 at 64/45 that is 4.5 pixels a unit across and 576 / 90 = 6.4
        // down; at 16/15 it is 4.5 and 576 / 120 = 4.8.
        auto p = renderDocument(*parsed, size.w, size.h, size.w / 160.0, size.h / (160.0 / aspect), 0, 0);
        const Box ink = boxOf(size.w, size.h, [&](int x, int y) { return at(*p, x, y).a > 128; });
        ASSERT_GE(ink.x1, ink.x0) << size.w << "x" << size.h;
        // The ink's width as a share of the frame's width, against its height's share of the frame's height.
        const double across = double(ink.x1 - ink.x0 + 1) / size.w * aspect, down = double(ink.y1 - ink.y0 + 1) / size.h;
        // Zero means not set yet. The first size fills it and so compares with itself, giving
        // exactly 1; the later sizes may differ from it by 5 percent.
        if (reference == 0) reference = across / down;
        EXPECT_NEAR(across / down / reference, 1.0, 0.05) << size.w << "x" << size.h << " pixel aspect " << size.par;
    }
}

// Draws one saved text twice, with the engine and with the editor's painter, and compares coverage
// and the place of the ink instead of exact pixels, since two text and edge renderers do not agree
// bit by bit.
TEST(Document, MatchesTheEditorsPainter) {
    auto doc = title();
    const std::string xml = xmlOf(doc);
    auto ours = renderDocument(*GraphicDocument::parse(xml), 640, 360, 4, 4, 0, 0);
    // The painter draws the document as read back from the same text (its picture went through JPEG).
    wxXmlDocument saved;
    // The stream reads straight from the string's memory, so xml has to stay alive and unchanged
    // until the load is done.
    wxMemoryInputStream in(xml.data(), xml.size());
    ASSERT_TRUE(saved.Load(in));
    auto reread = vesk::create<graphics::CGraphicDocument>();
    auto store = vesk::create<graphics::CBase64Resources>();
    reread->readXml(saved.GetRoot(), store.get());
    // The painter hands back a bitmap by raw pointer, and the unique_ptr takes over its release.
    // The rectangle of 160 × 90 units on 640 × 360 pixels gives the same scale of 4 as the
    // engine's call.
    std::unique_ptr<wxBitmap> bitmap(graphics::CGraphicContainer::renderDocumentToBitmap(
        640, 360, graphics::CRectD(0, 0, 160, 90), reread, nullptr, false, {0, 0}, 0));
    const wxImage theirs = bitmap->ConvertToImage();
    // Without an alpha plane the GetAlpha calls below would have nothing to read, so the test
    // stops here in that case.
    ASSERT_TRUE(theirs.HasAlpha());
    // Runs only when the variable names a folder. It writes both renderings and the document for
    // viewing by eye, and no check below depends on it.
    if (const char* dump = std::getenv("QUILLMERE_DUMP_DOCUMENTS")) {
        theirs.SaveFile(wxString(dump) + "/theirs.png", wxBITMAP_TYPE_PNG);
        wxImage mine(640, 360);
        // The plane has to exist before SetAlpha may write into it.
        mine.InitAlpha();
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 640; ++x) {
                const Rgba q = at(*ours, x, y);
                mine.SetRGB(x, y, q.r, q.g, q.b);
                mine.SetAlpha(x, y, q.a);
            }
        mine.SaveFile(wxString(dump) + "/ours.png", wxBITMAP_TYPE_PNG);
        wxFile(wxString(dump) + "/document.xml", wxFile::write).Write(wxString::FromUTF8(xml));
        // A picture with alpha travels as JNG: a seed of the picture reader.
        wxImage clear(8, 8);
        // Alpha rises from 0 in the first column to 7 · 32 = 224 in the last, so the picture is
        // partly transparent and cannot be stored as an opaque one.
        clear.InitAlpha();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) clear.SetAlpha(x, y, (unsigned char)(x * 32));
        auto alpha = vesk::create<graphics::CGraphicDocument>();
        // Depth 32 is asked for so that the bitmap keeps the alpha of the image.
        alpha->addElement(vesk::create<graphics::CGraphicImage>(wxBitmap(clear, 32), graphics::CRectD(0, 0, 8, 8)));
        wxFile(wxString(dump) + "/alpha.xml", wxFile::write).Write(wxString::FromUTF8(xmlOf(alpha)));
    }
    // Coverage of the shapes and the picture (above the text) agrees nearly everywhere (the painter
    // fades the picture's edges and sets the turned bar a few pixels aside).
    int both = 0, either = 0;
    // Stops at row 250 because the text box begins at row 272 and letters are compared separately
    // further down.
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool a = at(*ours, x, y).a > 128, b = theirs.GetAlpha(x, y) > 128;
            // Counts the intersection and the union of the two covered areas. Pixels clear in both
            // count in neither, so the large empty background cannot lift the result.
            both += a && b;
            either += a || b;
        }
    ASSERT_GT(either, 0);
    // The union is roughly 32500 pixels: 12800 for the rectangle, 10050 for the ellipse, 8000 for
    // the visible part of the picture and 1700 for the bar. About 1600 of them may differ, so a
    // bar missing altogether would already fail.
    EXPECT_GT(double(both) / either, 0.95);
    // The text: the same ink box within a few pixels.
    const Box a = boxOf(640, 360, [&](int x, int y) { return y > 250 && x > 205 && x < 460 && at(*ours, x, y).a > 128; });
    const Box b = boxOf(640, 360, [&](int x, int y) { return y > 250 && x > 205 && x < 460 && theirs.GetAlpha(x, y) > 128; });
    // Only the painter's box needs the early stop. If the engine drew no text, its untouched
    // starting values of 1 << 30 and -1 fail the comparisons that follow.
    ASSERT_GE(b.x1, b.x0) << "the editor's painter drew no text";
    EXPECT_NEAR(a.x0, b.x0, 12);
    EXPECT_NEAR(a.x1, b.x1, 12);
    EXPECT_NEAR(a.y0, b.y0, 8);
    EXPECT_NEAR(a.y1, b.y1, 8);
}

namespace {

// A button skin whose normal state is a blue face with a white label and whose menu-highlight state
// ("hover_low") an orange face without one.
vesk::P<graphics::skin::CSkin> menuButtonSkin() {
    using namespace graphics::skin;
    auto skin = makeButtonSkin("menu");
    // Makes a 48 × 24 face in one colour with two dark rows on top, so a picture that is upside
    // down or stretched wrongly differs from a flat fill.
    auto face = [](const wxColour& colour) {
        wxImage image(48, 24);
        image.SetRGB(wxRect(0, 0, 48, 24), colour.Red(), colour.Green(), colour.Blue());
        image.SetRGB(wxRect(0, 0, 48, 2), 20, 20, 20);
        // GetAlpha returns null until this call has made the plane, and the fill below writes
        // through that pointer.
        image.InitAlpha();
        std::fill_n(image.GetAlpha(), size_t(48) * 24, (unsigned char)255);
        return wxBitmap(image, 32);
    };
    auto normal = vesk::create<CAnimationLayer>();
    normal->setAttachmentBitmap(face(wxColour(40, 90, 200)));
    // Both faces get the same margins and size, so the two states stretch alike and the same
    // pixels can be probed in either.
    normal->scaleMargins = graphics::CScaleMargins(4, 4, 4, 4);
    auto label = vesk::create<CTextLayer>();
    label->font = wxFont(wxFontInfo(12).FaceName("Arial").Bold());
    label->textColour = *wxWHITE;
    label->horzAlign = label->vertAlign = 0.5;
    skin->findState("normal")->addLayer(normal);
    // The label goes in after the face, since it has to show on top of it.
    skin->findState("normal")->addLayer(label);
    auto highlight = vesk::create<CAnimationLayer>();
    highlight->setAttachmentBitmap(face(wxColour(255, 128, 0)));
    highlight->scaleMargins = graphics::CScaleMargins(4, 4, 4, 4);
    // Gets no text layer. The absence of white ink is how the test below tells this state from the
    // normal one, besides the colour.
    skin->findState("hover_low")->addLayer(highlight);
    return skin;
}

}  // namespace

TEST(Document, SkinButtonsShowTheStateTheFilterNames) {
    auto doc = vesk::create<graphics::CGraphicDocument>();
    doc->setContentBox(graphics::CRectD(0, 0, 160, 90));
    auto skin = menuButtonSkin();
    auto button = graphics::skin::makeSkinButton(skin);
    button->setLabel("Play");
    button->setCenter(80, 45);
    // Centre (80, 45) and size 60 × 20 cover pixels 200..440 by 140..220 at 4 a unit.
    button->setSize(60, 20);
    doc->addElement(button);
    // A second button of the same skin names it only by number.
    auto other = graphics::skin::makeSkinButton(skin);
    other->setCenter(40, 75);
    // Covers pixels 80..240 by 280..320, clear of the first button. A reader that fails to find
    // the shared skin by its number loses this button only, which the probe at (100, 300) notices.
    other->setSize(40, 10);
    doc->addElement(other);
    const std::string xml = xmlOf(doc);
    if (const char* dump = std::getenv("QUILLMERE_DUMP_DOCUMENTS")) wxFile(wxString(dump) + "/skin.xml", wxFile::write).Write(wxString::FromUTF8(xml));
    auto parsed = GraphicDocument::parse(xml);
    ASSERT_EQ(parsed->getElementCount(), 2u);
    // The empty text stands for a filter that names no state. It must look like the normal one.
    for (const char* state : {"", "hover_low"}) {
        SCOPED_TRACE(state);
        // The parsed document serves all states unchanged, as the state is an argument of the
        // drawing call and not part of the saved text.
        auto ours = renderDocument(*parsed, 640, 360, 4, 4, 0, 0, state);
        // The editor's buttons hold their state themselves, so it is set on both before painting.
        // The empty case has to be spelled out as "normal" here.
        button->setStateName(state[0] ? state : "normal");
        other->setStateName(state[0] ? state : "normal");
        std::unique_ptr<wxBitmap> bitmap(graphics::CGraphicContainer::renderDocumentToBitmap(
            640, 360, graphics::CRectD(0, 0, 160, 90), doc, nullptr, false, {0, 0}, 0));
        const wxImage theirs = bitmap->ConvertToImage();
        if (const char* dump = std::getenv("QUILLMERE_DUMP_DOCUMENTS")) {
            theirs.SaveFile(wxString(dump) + "/skin_theirs" + state + ".png", wxBITMAP_TYPE_PNG);
            wxImage mine(640, 360);
            mine.InitAlpha();
            for (int y = 0; y < 360; ++y)
                for (int x = 0; x < 640; ++x) {
                    const Rgba q = at(*ours, x, y);
                    mine.SetRGB(x, y, q.r, q.g, q.b);
                    mine.SetAlpha(x, y, q.a);
                }
            mine.SaveFile(wxString(dump) + "/skin_ours" + state + ".png", wxBITMAP_TYPE_PNG);
        }
        // The face covers the same pixels in the same colour (its dark top rows too).
        for (const auto& [x, y] : {std::pair{210, 150}, std::pair{430, 170}, std::pair{230, 200}, std::pair{100, 300}}) {
            const Rgba q = at(*ours, x, y);
            EXPECT_NEAR(q.r, theirs.GetRed(x, y), 12) << x << "," << y;
            EXPECT_NEAR(q.g, theirs.GetGreen(x, y), 12) << x << "," << y;
            EXPECT_NEAR(q.b, theirs.GetBlue(x, y), 12) << x << "," << y;
            EXPECT_EQ(q.a, 255) << x << "," << y;
        }
        // Both points are 10 pixels outside the button's left and right sides, at 200 and 440.
        EXPECT_EQ(at(*ours, 190, 180).a, 0);
        EXPECT_EQ(at(*ours, 450, 180).a, 0);
        // White label ink in the middle of the first button only in the normal state, as the painter has it.
        auto white = [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; };
        const Box ink = boxOf(640, 360, [&](int x, int y) {
            const Rgba q = at(*ours, x, y);
            return x > 200 && x < 440 && y > 140 && y < 220 && white(q.r, q.g, q.b);
        });
        const Box painted = boxOf(640, 360, [&](int x, int y) {
            return x > 200 && x < 440 && y > 140 && y < 220 && white(theirs.GetRed(x, y), theirs.GetGreen(x, y), theirs.GetBlue(x, y));
        });
        // Compares two truths instead of asserting one: ink must be there in the normal state and
        // must be missing in the highlight. The same goes for the painter on the next line.
        EXPECT_EQ(ink.x1 >= ink.x0, state[0] == 0);
        EXPECT_EQ(painted.x1 >= painted.x0, state[0] == 0);
        if (state[0] == 0) {
            // Middle and width are compared rather than each side, so small differences in letter
            // edges do not matter while a shifted or rescaled label does.
            EXPECT_NEAR((ink.x0 + ink.x1) / 2, (painted.x0 + painted.x1) / 2, 4);
            EXPECT_NEAR((ink.y0 + ink.y1) / 2, (painted.y0 + painted.y1) / 2, 4);
            EXPECT_NEAR(ink.x1 - ink.x0, painted.x1 - painted.x0, 6);
        }
    }
    // A state the skin does not have: the plain state button's look.
    auto plain = renderDocument(*parsed, 640, 360, 4, 4, 0, 0, "pressed");
    // Red near 200 fits neither face of the skin, which have 40 and 255, so it shows that no skin
    // state was used in its place.
    EXPECT_NEAR(at(*plain, 320, 200).r, 200, 2);
}

namespace {

// A shape skin whose normal state is opaque on its left half and clear on its right half.
vesk::P<graphics::skin::CSkin> leftHalfShape() {
    wxImage half(48, 24);
    half.SetRGB(wxRect(0, 0, 48, 24), 0, 0, 0);
    half.InitAlpha();
    // Columns 0..23 of 48 are opaque. Stretched over a button at pixels 200..440, the cut falls at
    // 320, whatever the colour of the shape, because only its alpha counts.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x) half.SetAlpha(x, y, x < 24 ? 255 : 0);
    auto shape = graphics::skin::makeShapeSkin("half");
    auto outline = vesk::create<graphics::skin::CAnimationLayer>();
    // Depth 32 carries the alpha into the bitmap. Without it the right half would be opaque too
    // and nothing would be cut.
    outline->setAttachmentBitmap(wxBitmap(half, 32));
    shape->findState("normal")->addLayer(outline);
    return shape;
}

}  // namespace

// An action button's custom layer shows its element (of any kind) over the layer's content rectangle; with
// a shape, only where the shape's normal state has alpha.
TEST(Document, CustomLayersShowTheButtonsElementCutToTheirShape) {
    using namespace graphics::skin;
    auto shapeSkin = leftHalfShape();
    // The element: a red rectangle on the button's place.
    auto inner = vesk::create<graphics::CGraphicDocument>();
    // The inner document uses the page's own coordinates, so the red rectangle at units 50..110 by
    // 35..55 matches the button's place exactly.
    inner->setContentBox(graphics::CRectD(0, 0, 160, 90));
    inner->addElement(shape(graphics::CGraphicShape::RECTANGLE, 80, 45, 60, 20, wxColour(255, 0, 0)));
    std::string element = xmlOf(inner);
    // Drops the XML declaration in front of the root, which is not allowed in the middle of
    // another document.
    element = element.substr(element.find("<graphicdocument"));
    // Only the tag name is swapped, so the attributes and children of the root stay as saved. The
    // closing tag is searched from the end to get the root's own.
    element.replace(0, std::string("<graphicdocument").size(), "<element");
    element.replace(element.rfind("</graphicdocument>"), std::string("</graphicdocument>").size(), "</element>");
    // Points are in pixels. With the shape, the cut at x = 320 keeps 250 and 300 red and clears
    // 400; without it, 400 is red as well. The point at 190 is outside the button.
    struct Case {
        bool withShape;
        int x, y;
        bool red;
    } cases[] = {
        {false, 250, 180, true}, {false, 400, 180, true}, {false, 190, 180, false},
        {true, 250, 180, true},  {true, 400, 180, false}, {true, 300, 150, true},
    };
    // Builds a new skin and document each time, so nothing from the uncut pass carries over into
    // the cut one.
    for (bool withShape : {false, true}) {
        auto skin = makeButtonSkin(withShape ? "cut" : "whole");
        auto custom = vesk::create<CCustomLayer>();
        custom->id = "movie";
        if (withShape) custom->shape = shapeSkin;
        skin->findState("normal")->addLayer(custom);
        auto doc = vesk::create<graphics::CGraphicDocument>();
        doc->setContentBox(graphics::CRectD(0, 0, 160, 90));
        auto button = makeSkinButton(skin);
        button->setCenter(80, 45);
        button->setSize(60, 20);
        doc->addElement(button);
        std::string xml = xmlOf(doc);
        // The disc menu's action button: a skinned button with the element its custom layers show.
        const std::string type = "type=\"skin-button\"";
        // Must stop the test when the attribute is missing, because replace with a position of
        // npos throws.
        ASSERT_NE(xml.find(type), std::string::npos);
        xml.replace(xml.find(type), type.size(), "type=\"authed-state-button-action\"");
        // The closing tag is searched only after the type was replaced, since the longer type name
        // moves everything behind it. The element lands as the last child of the only button.
        xml.insert(xml.find("</state-button>"), element);
        auto ours = renderDocument(*GraphicDocument::parse(xml), 640, 360, 4, 4, 0, 0);
        // The button spans x 200..440, y 140..220.
        for (const Case& c : cases) {
            // Each pass checks just the three cases made for its kind of skin.
            if (c.withShape != withShape) continue;
            const Rgba q = at(*ours, c.x, c.y);
            // The whole condition is compared with the expected truth, so one line covers the
            // points that must be red and those that must not.
            EXPECT_EQ(q.a > 200 && q.r > 200 && q.g < 50 && q.b < 50, c.red)
                << (withShape ? "cut" : "whole") << " at " << c.x << "," << c.y << ": " << q.r << "," << q.g << ","
                << q.b << "," << q.a;
            // Not being red is too weak here: another colour would also satisfy it, so the point
            // has to be nearly transparent.
            if (!c.red) { EXPECT_LT(q.a, 30) << c.x << "," << c.y; }
        }
    }
}

// A disc menu's movie image with a skin shows the movie's picture through the skin's custom layer: here cut
// to the left half of the image; without the skin the picture fills the box.
TEST(Document, AMovieImageWithASkinShowsItsPictureInTheCustomLayer) {
    using namespace graphics::skin;
    auto shapeSkin = leftHalfShape();
    auto skin = makeButtonSkin("moviebutton");
    auto custom = vesk::create<CCustomLayer>();
    custom->id = "movie";
    custom->shape = shapeSkin;
    skin->findState("normal")->addLayer(custom);
    // This document is never drawn. It exists so that the editor's writer produces the skin and
    // the picture, from which the movie image's XML is put together below.
    auto doc = vesk::create<graphics::CGraphicDocument>();
    auto button = makeSkinButton(skin);
    doc->addElement(button);
    // 32 × 18 has the same proportions as the 64 × 36 box it is fitted into, so no empty bars
    // arise and the plain picture covers the box fully.
    wxImage red(32, 18);
    red.SetRGB(wxRect(0, 0, 32, 18), 255, 0, 0);
    doc->addElement(vesk::create<graphics::CGraphicImage>(wxBitmap(red), graphics::CRectD(0, 0, 32, 18)));
    const std::string saved = xmlOf(doc);
    // The skin comes first, the red picture last.
    auto part = [&](const std::string& open, const std::string& close, bool last = false) {
        const size_t from = last ? saved.rfind(open) : saved.find(open);
        return saved.substr(from, saved.find(close, from) + close.size() - from);
    };
    const std::string skinXml = part("<skin ", "</skin>");
    std::string picture = part("<attachment-bitmap", "</attachment-bitmap>", true);
    // The picture's data is reused as it was saved. Only the tag is renamed, at both ends, to the
    // one the movie element is given here.
    picture.replace(0, std::string("<attachment-bitmap").size(), "<attachment-thumbnail-large");
    picture.replace(picture.rfind("</attachment-bitmap>"), std::string("</attachment-bitmap>").size(),
                    "</attachment-thumbnail-large>");
    for (bool withSkin : {false, true}) {
        const std::string xml = "<graphicdocument version=\"1\"><content-box x=\"0\" y=\"0\" width=\"160\" height=\"90\"/>"
                                "<animation visible=\"true\" rotation=\"0\" scale-mode=\"scale-fitting\">"
                                "<center x=\"80\" y=\"45\"/><size width=\"64\" height=\"36\"/><movie unique=\"5\">" +
                                picture + "</movie>" + (withSkin ? skinXml : std::string()) + "</animation></graphicdocument>";
        auto ours = renderDocument(*GraphicDocument::parse(xml), 640, 360, 4, 4, 0, 0);
        // The image spans x 192..448, y 108..252.
        for (const auto& [x, y, red] : {std::tuple{250, 180, true}, std::tuple{400, 180, !withSkin}}) {
            const Rgba q = at(*ours, x, y);
            EXPECT_EQ(q.a > 200 && q.r > 200 && q.g < 50 && q.b < 50, red)
                << (withSkin ? "skinned" : "plain") << " at " << x << "," << y << ": " << q.r << "," << q.g << "," << q.b
                << "," << q.a;
        }
    }
}

TEST(Document, UnreadableInputIsRefusedOrDrawsNothing) {
    // Text that does not parse is reported by an exception, while single damaged values inside
    // readable XML, as tried below, must not throw.
    EXPECT_THROW(GraphicDocument::parse("not xml <"), std::runtime_error);
    EXPECT_THROW(GraphicDocument::parseBase64("!!"), std::runtime_error);
    // Damaged values: huge sizes, an embedded picture that is no picture, rich text that is no XML.
    auto doc = GraphicDocument::parse(
        "<graphicdocument><image unique=\"1\" rotation=\"1e308\"><center x=\"1\" y=\"1\"/><size width=\"1e300\" "
        "height=\"nan\"/><attachment-bitmap extension=\"jpg\"><![CDATA[AAAA]]></attachment-bitmap></image>"
        "<text><center x=\"5\" y=\"5\"/><size width=\"10\" height=\"10\"/><attachment-richtextbuffer>"
        "<![CDATA[PDw8]]></attachment-richtextbuffer></text><image unique=\"1\"/></graphicdocument>");
    // The damaged elements still count: two images and a text. They are kept in the list and
    // merely draw nothing.
    EXPECT_EQ(doc->getElementCount(), 3u);
    auto p = renderDocument(*doc, 32, 32, 1, 1, 0, 0);
    // Starts at byte 3 and steps by 4, so it visits the alpha of every pixel. The assertion ends
    // the loop at the first one that is not clear instead of reporting each.
    for (size_t i = 3; i < p->pixels.size(); i += 4) ASSERT_EQ(p->pixels[i], 0);
}

namespace {

// Wraps the tracks in a movie of 4 seconds with an empty audio list. The tracks go in as they are,
// so they must be well-formed and the times asked for should lie within 4 s.
std::string movieOf(const std::string& tracks) {
    return "<infile><videotracklist id=\"video\" duration=\"4\">" + tracks +
           "</videotracklist><audiotracklist id=\"audio\" duration=\"4\"/></infile>";
}

// The bottom layer for tests that need something to shine through. Its colour reads back as 0xcc,
// 0x66, 0x33 in bytes 0, 1 and 2, the order of a rendered pixel.
const char* kBlue =
    "<track start=\"0\" duration=\"4\" index=\"0\"><filter duration=\"4\" src=\"blankfilter/filter_blank.filter\">"
    "<string name=\"color\" value=\"#3366cc\"/></filter></track>";

// Parses the movie and builds a new renderer for each call, so no frame can depend on one drawn
// before. Times are in seconds, and the rows of the result follow each other without padding.
std::vector<uint8_t> frameOf(const std::string& text, double t, int w, int h) {
    RenderSettings settings;
    settings.width = w, settings.height = h;
    Renderer renderer(parseMovie(text), settings);
    std::vector<uint8_t> px(size_t(w) * h * 4);
    renderer.renderFrame(t, px.data(), w * 4);
    return px;
}

// Byte 0 is blue, 1 green, 2 red and 3 alpha. The pointer goes into the vector, so it is valid
// only while that vector lives and keeps its size.
const uint8_t* pixel(const std::vector<uint8_t>& px, int w, int x, int y) { return &px[(size_t(y) * w + x) * 4]; }

}  // namespace

TEST(Document, SubtitleFilterLaysTheTitleOverTheMovie) {
    const std::string data = base64(xmlOf(title()));
    // Three tracks over the same 4 seconds, told apart by their index: the blue movie, the title
    // and the filter that merges the title onto it.
    const std::string tracks = std::string(kBlue) +
                               "<track start=\"0\" duration=\"4\" index=\"10000000\"><filter duration=\"4\" "
                               "src=\"subtitlefilter/filter_subtitle.filter\"><passthrough name=\"plugindata\">" +
                               data +
                               "</passthrough></filter></track><track start=\"0\" duration=\"4\" index=\"10000002\">"
                               "<filter duration=\"4\" src=\"mergefilter/filter_merge.filter\"/></track>";
    // 1280 × 720: 8 pixels a unit.
    const auto px = frameOf(movieOf(tracks), 1.0, 1280, 720);
    // Pixel (240, 160) is unit (30, 20), the centre of the red rectangle.
    const uint8_t* red = pixel(px, 1280, 240, 160);
    EXPECT_EQ(red[2], 255);
    EXPECT_EQ(red[1], 0);
    // Unit (80, 37.5) is free of all five elements, so the movie's own colour must come through
    // untouched.
    const uint8_t* blue = pixel(px, 1280, 640, 300);
    EXPECT_EQ(blue[0], 0xcc);
    EXPECT_EQ(blue[1], 0x66);
    EXPECT_EQ(blue[2], 0x33);
    // The same title at 720 × 576 with pixels of 64/45 keeps its display proportions.
    RenderSettings settings;
    // 720 columns at 64/45 show as wide as 1024 square ones, so this frame is 16:9 like the title
    // and needs no bars.
    settings.width = 720, settings.height = 576, settings.parNum = 64, settings.parDen = 45;
    Renderer pal(parseMovie(movieOf(tracks)), settings);
    std::vector<uint8_t> frame(size_t(720) * 576 * 4);
    pal.renderFrame(1.0, frame.data(), 720 * 4);
    // Rectangle units 10..50 wide, 10..30 high: x 4.5 px a unit, y 6.4.
    EXPECT_EQ(pixel(frame, 720, 135, 128)[2], 255);
    EXPECT_EQ(pixel(frame, 720, 40, 128)[2], 0x33);
    // Column 40 is unit 8.9, just left of the rectangle, and row 60 is unit 9.4, just above it.
    // Both show the movie's red of 0x33, so a scale that ignored the pixel shape would be noticed.
    EXPECT_EQ(pixel(frame, 720, 135, 60)[2], 0x33);
}

TEST(Document, MenuPageLayerFillsTheFrameAndNoAlphaMakesItOpaque) {
    const std::string data = base64(xmlOf(title()));
    // Builds the same tracks each time and varies only the noalpha flag, so any difference between
    // the two frames comes from it.
    const auto layer = [&](bool noalpha) {
        return std::string(kBlue) +
               "<track start=\"0\" duration=\"4\" index=\"1\"><filter duration=\"4\" "
               "src=\"authoringfilter/filter_authoring.filter\"><string name=\"skinpath\" value=\"\"/>"
               "<passthrough name=\"plugindata\">" +
               data + "</passthrough><boolean name=\"noalpha\" value=\"" + (noalpha ? "true" : "false") +
               "\"/></filter></track><track start=\"0\" duration=\"4\" index=\"2\"><filter duration=\"4\" "
               "src=\"mergefilter/filter_merge.filter\"/></track>";
    };
    const auto over = frameOf(movieOf(layer(false)), 0.5, 640, 360);
    EXPECT_EQ(pixel(over, 640, 120, 80)[2], 255);
    // Unit (80, 45) is empty in the title. The blue movie shows through here, and the same point
    // must turn black once the flag is set.
    EXPECT_EQ(pixel(over, 640, 320, 180)[0], 0xcc);
    const auto opaque = frameOf(movieOf(layer(true)), 0.5, 640, 360);
    EXPECT_EQ(pixel(opaque, 640, 120, 80)[2], 255);
    EXPECT_EQ(pixel(opaque, 640, 320, 180)[0], 0);
    EXPECT_EQ(pixel(opaque, 640, 320, 180)[2], 0);
}

TEST(Document, TheMenuHighlightLayerDrawsTheButtonsInTheirHighlightState) {
    auto doc = vesk::create<graphics::CGraphicDocument>();
    doc->setContentBox(graphics::CRectD(0, 0, 160, 90));
    auto button = graphics::skin::makeSkinButton(menuButtonSkin());
    button->setCenter(80, 45);
    button->setSize(60, 20);
    doc->addElement(button);
    const std::string data = base64(xmlOf(doc));
    // There is no movie underneath and no merge track, so the frame holds only what the page
    // filter draws in the given state.
    const auto layer = [&](const char* state) {
        return "<track start=\"0\" duration=\"4\" index=\"1\"><filter duration=\"4\" "
               "src=\"authoringfilter/filter_authoring.filter\"><passthrough name=\"plugindata\">" +
               data + "</passthrough><string name=\"state\" value=\"" + state + "\"/></filter></track>";
    };
    const auto normal = frameOf(movieOf(layer("normal")), 0.5, 640, 360);
    const auto highlight = frameOf(movieOf(layer("hover_low")), 0.5, 640, 360);
    // BGRA: blue face, orange face.
    EXPECT_NEAR(pixel(normal, 640, 230, 200)[0], 200, 12);
    EXPECT_NEAR(pixel(highlight, 640, 230, 200)[2], 255, 12);
    EXPECT_NEAR(pixel(highlight, 640, 230, 200)[1], 128, 12);
}

TEST(Document, CreditsScrollUpAndFadePageByPage) {
    // One page: a red bar across the top of a 100 × 200 content.
    auto page = vesk::create<graphics::CGraphicDocument>();
    page->setContentBox(graphics::CRectD(0, 0, 100, 200));
    // Centred at 5 with a height of 10, the bar fills units 0..10, which is rows 0..40 of a page
    // at 4 pixels a unit.
    page->addElement(shape(graphics::CGraphicShape::RECTANGLE, 50, 5, 100, 10, wxColour(255, 0, 0)));
    const std::string data = base64(xmlOf(page));
    // The same page is passed twice under numbered names, making credits of two pages. The type
    // and the background vary from test to test, while the scrolling direction stays fixed.
    const auto credits = [&](const std::string& type, const std::string& background) {
        return "<track start=\"0\" duration=\"4\" index=\"9999999\"><filter duration=\"4\" "
               "src=\"creditsfilter/filter_credits.filter\"><string name=\"backgroundtype\" value=\"" +
               background + "\"/><string name=\"color\" value=\"#00ff00\"/><string name=\"type\" value=\"" + type +
               "\"/><string name=\"direction\" value=\"cd_bottomToTop\"/><passthrough name=\"plugindata_0\">" + data +
               "</passthrough><passthrough name=\"plugindata_1\">" + data + "</passthrough></filter></track>";
    };
    // 400 × 300: 4 pixels a unit, the view 75 units high. At t = 0 it lies just above the content.
    const auto start = frameOf(movieOf(credits("ct_scrolling", "bt_singlecolor")), 0.0, 400, 300);
    // At the start the view holds no content row at all, so its middle shows the green background
    // alone.
    EXPECT_EQ(pixel(start, 400, 200, 150)[1], 255);
    EXPECT_EQ(pixel(start, 400, 200, 150)[2], 0);
    // Two pages of 800 rows under a view of 300: its top row is -300 + 1900·p, 650 at p = 0.5, where the
    // second page's bar (rows 800..840) lies at view rows 150..190.
    const auto half = frameOf(movieOf(credits("ct_scrolling", "bt_singlecolor")), 2.0, 400, 300);
    // View row 160 is content row 650 + 160 = 810, inside the second bar. Row 100 is content row
    // 750, in the empty lower part of the first page, where the green shows.
    EXPECT_EQ(pixel(half, 400, 200, 160)[2], 255);
    EXPECT_EQ(pixel(half, 400, 200, 100)[1], 255);
    // Fading: two pages of 2 s, fades of 0.2 s; the middle of a page is fully shown, its start not.
    const auto shown = frameOf(movieOf(credits("ct_fading", "bt_transparent")), 1.0, 400, 300);
    // Row 10 is inside the bar. Row 100 is below it, and the transparent background leaves no red
    // there.
    EXPECT_EQ(pixel(shown, 400, 50, 10)[2], 255);
    EXPECT_EQ(pixel(shown, 400, 200, 100)[2], 0);
    const auto fadingIn = frameOf(movieOf(credits("ct_fading", "bt_transparent")), 2.02, 400, 300);
    // 2.02 s is a tenth of the way into the second page's fade, where an even fade gives about 25
    // of 255. The limits ask for a bar that is visible but still weak.
    EXPECT_LT(pixel(fadingIn, 400, 50, 10)[2], 120);
    EXPECT_GT(pixel(fadingIn, 400, 50, 10)[2], 10);
}

TEST(Document, MenuPageResourcesComeFromItsAttachmentsZip) {
    // The page written as the disc menu producer writes it: pictures (as PNG) and texts in a zip.
    std::string folder = (std::filesystem::temp_directory_path() / "quillmere_document_XXXXXX").string();
    // mkdtemp writes the real name over the six X's in place, which is why it gets the string's
    // own writable buffer; afterwards folder names the new directory.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string zipPath = std::string(folder) + "/authed00000000tmp.zip";
    std::string xml;
    {
        // The block's end closes the streams, the zip before the file beneath it, because locals
        // go in reverse order. The archive is complete only then, so the rendering further down
        // must stay outside the block.
        wxFileOutputStream file(wxString::FromUTF8(zipPath));
        wxZipOutputStream zip(file);
        auto store = vesk::create<graphics::CZipResources>(zip);
        // Keeps the yellow and cyan of the picture exact, which lets the colours be compared for
        // equality below. JPEG would shift them slightly.
        store->setLossless(true);
        wxXmlDocument doc;
        auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "graphicdocument");
        doc.SetRoot(root);
        title()->writeXml(root, store.get());
        wxStringOutputStream out;
        doc.Save(out);
        xml = out.GetString().utf8_string();
    }
    // Embedded attachments appear as CDATA in the text. If one were still there, the test could
    // pass without the zip ever being read.
    ASSERT_EQ(xml.find("CDATA"), std::string::npos) << "everything went into the zip";
    const std::string tracks = std::string(kBlue) +
                               "<track start=\"0\" duration=\"4\" index=\"1\"><filter duration=\"4\" "
                               "src=\"authoringfilter/filter_authoring.filter\"><passthrough name=\"plugindata\">" +
                               base64(xml) + "</passthrough><string name=\"attachments\" value=\"file://" + zipPath +
                               "\"/></filter></track><track start=\"0\" duration=\"4\" index=\"2\"><filter "
                               "duration=\"4\" src=\"mergefilter/filter_merge.filter\"/></track>";
    const auto px = frameOf(movieOf(tracks), 0.5, 640, 360);
    // The mirrored picture (cyan left, yellow right) and black ink of the text.
    EXPECT_EQ(pixel(px, 640, 50, 240)[2], 0);
    EXPECT_EQ(pixel(px, 640, 50, 240)[0], 255);
    EXPECT_EQ(pixel(px, 640, 190, 240)[2], 255);
    EXPECT_EQ(pixel(px, 640, 190, 240)[0], 0);
    int ink = 0;
    // The movie behind has a blue of 0xcc = 204, so a value below 40 can only come from the black
    // letters. Each such pixel adds 1 to the count.
    for (int y = 272; y < 328; ++y)
        for (int x = 210; x < 440; ++x) ink += pixel(px, 640, x, y)[0] < 40;
    EXPECT_GT(ink, 300);
    // Without the zip the page still shows what it holds itself: the shapes.
    std::string alone = tracks;
    // Puts a folder that does not exist in front of the path. The zip itself stays where it is, so
    // only the lookup fails.
    alone.replace(alone.find("file://"), 7, "file:///missing");
    const auto bare = frameOf(movieOf(alone), 0.5, 640, 360);
    EXPECT_EQ(pixel(bare, 640, 120, 80)[2], 255);
    // The picture's place shows the blue movie, so a picture that cannot be found leaves its area
    // clear and does not stop the rest of the page.
    EXPECT_EQ(pixel(bare, 640, 50, 240)[0], 0xcc);
    // The file goes first, since rmdir removes only an empty directory.
    std::remove(zipPath.c_str());
    rmdir(folder.c_str());
}

TEST(Document, TableCellsMatchTheEditorsPainter) {
    auto doc = vesk::create<graphics::CGraphicDocument>();
    doc->setContentBox(graphics::CRectD(0, 0, 160, 90));
    auto table = vesk::create<graphics::CGraphicTable>();
    table->resize(2, 2);
    // Two columns of 50 add up to the table's width of 100, so each is 200 pixels wide at 4 a
    // unit.
    for (int c = 0; c < 2; ++c) table->getColumn(c)->setWidth(50);
    const char* words[2][2] = {{"North", "East"}, {"West", "South"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            wxRichTextBuffer text;
            wxRichTextAttr style;
            style.SetFontFaceName("Arial");
            style.SetFontSize(12);
            style.SetTextColour(*wxBLACK);
            text.SetBasicStyle(style);
            text.AddParagraph(words[r][c]);
            // Cells are addressed by column and then row, while the words are indexed by row and
            // then column: "West" is words[1][0] and goes to cell (0, 1).
            table->getCell(c, r)->setRichText(&text);
            table->getCell(c, r)->setMargin(2);
        }
    // Only "South" gets a different vertical alignment, so its ink rows check that setting while
    // the other three cells keep the default.
    table->getCell(1, 1)->setVerticalAlign(2);
    table->setCenter(80, 45);
    table->setSize(100, 40);
    doc->addElement(table);
    const std::string xml = xmlOf(doc);
    auto ours = renderDocument(*GraphicDocument::parse(xml), 640, 360, 4, 4, 0, 0);
    wxXmlDocument saved;
    wxMemoryInputStream in(xml.data(), xml.size());
    ASSERT_TRUE(saved.Load(in));
    auto reread = vesk::create<graphics::CGraphicDocument>();
    auto store = vesk::create<graphics::CBase64Resources>();
    // Reading the saved text back means both renderers start from the same stored values, not from
    // the objects built above.
    reread->readXml(saved.GetRoot(), store.get());
    std::unique_ptr<wxBitmap> bitmap(graphics::CGraphicContainer::renderDocumentToBitmap(
        640, 360, graphics::CRectD(0, 0, 160, 90), reread, nullptr, false, {0, 0}, 0));
    const wxImage theirs = bitmap->ConvertToImage();
    // Each cell's ink (the table's top-left at 120, 100; cells 200 × 40 px).
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(words[r][c]);
            const int x0 = 120 + 200 * c, y0 = 100 + 40 * r;
            // The far sides are excluded, so a pixel on a shared border belongs to one cell only
            // and ink that strays into a neighbour is counted there.
            const auto inCell = [&](int x, int y) { return x >= x0 && x < x0 + 200 && y >= y0 && y < y0 + 40; };
            const Box a = boxOf(640, 360, [&](int x, int y) { return inCell(x, y) && at(*ours, x, y).a > 128; });
            const Box b = boxOf(640, 360, [&](int x, int y) { return inCell(x, y) && theirs.GetAlpha(x, y) > 128; });
            ASSERT_GE(a.x1, a.x0) << "no ink of ours";
            ASSERT_GE(b.x1, b.x0) << "no ink of the painter";
            EXPECT_NEAR(a.x0, b.x0, 6);
            EXPECT_NEAR(a.x1, b.x1, 10);
            EXPECT_NEAR(a.y0, b.y0, 8);
            EXPECT_NEAR(a.y1, b.y1, 8);
        }
}

TEST(Document, EightThreadsDrawTheSameFramesAsOne) {
    const std::string data = base64(xmlOf(title()));
    // The title lasts all 4 seconds and the credits start at 1 s, so the first four frames have
    // one document layer and the later ones two. The threads therefore meet different sets of
    // layers at the same time.
    const std::string tracks = std::string(kBlue) +
                               "<track start=\"0\" duration=\"4\" index=\"10000000\"><filter duration=\"4\" "
                               "src=\"subtitlefilter/filter_subtitle.filter\"><passthrough name=\"plugindata\">" +
                               data + "</passthrough></filter></track><track start=\"1\" duration=\"3\" index=\"10000001\">"
                               "<filter duration=\"3\" src=\"creditsfilter/filter_credits.filter\"><string name=\"type\" "
                               "value=\"ct_scrolling\"/><string name=\"backgroundtype\" value=\"bt_transparent\"/>"
                               "<passthrough name=\"plugindata_0\">" + data + "</passthrough></filter></track>"
                               "<track start=\"0\" duration=\"4\" index=\"10000002\"><filter duration=\"4\" "
                               "src=\"mergefilter/filter_merge.filter\"/></track>";
    // Sixteen frames at steps of 0.25 s reach from 0 to 3.75 s, all within the movie.
    const int w = 320, h = 180, frames = 16;
    // The reference comes from a new renderer for each frame on one thread. A shared renderer that
    // let one frame influence another would differ from it even without a race.
    const auto expected = [&] {
        std::vector<std::vector<uint8_t>> out;
        for (int k = 0; k < frames; ++k) out.push_back(frameOf(movieOf(tracks), k * 0.25, w, h));
        return out;
    }();
    RenderSettings settings;
    settings.width = w, settings.height = h;
    // One renderer for all threads is the point of the test: renderFrame is called on it
    // concurrently with no lock outside.
    Renderer shared(parseMovie(movieOf(tracks)), settings);
    // All buffers exist before the threads start and the outer vector never grows. Thread i writes
    // only to slots i · 16 to i · 16 + 15, so the results need no lock.
    std::vector<std::vector<uint8_t>> got(size_t(frames) * 8, std::vector<uint8_t>(size_t(w) * h * 4));
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // As 5 and 16 have no common factor, each thread visits every frame exactly once.
            // Thread 1 begins 3, 8, 13, 2, while thread 0 begins 0, 5, 10, 15.
            for (int n = 0; n < frames; ++n) {
                const int k = (n * 5 + i * 3) % frames;  // every thread its own order
                shared.renderFrame(k * 0.25, got[size_t(i) * frames + k].data(), w * 4);
            }
        });
    // The results may be read only after every thread has finished.
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < frames; ++k) ASSERT_EQ(got[size_t(i) * frames + k], expected[size_t(k)]) << "thread " << i << ", frame " << k;
}

TEST(Document, LongCreditsScrollWithoutOnePictureOfThemAll) {
    // 50000 units high: 200000 rows at 400 × 300, beyond what is drawn in one piece.
    auto page = vesk::create<graphics::CGraphicDocument>();
    // At 4 pixels a unit a single picture of it would take 200000 · 400 · 4 = 320 million bytes.
    page->setContentBox(graphics::CRectD(0, 0, 100, 50000));
    // Centred at 25005 with a height of 10, the bar covers units 25000..25010, halfway down the
    // page.
    page->addElement(shape(graphics::CGraphicShape::RECTANGLE, 50, 25005, 100, 10, wxColour(255, 0, 0)));
    const std::string tracks =
        "<track start=\"0\" duration=\"4\" index=\"9999999\"><filter duration=\"4\" "
        "src=\"creditsfilter/filter_credits.filter\"><string name=\"backgroundtype\" value=\"bt_singlecolor\"/>"
        "<string name=\"color\" value=\"#00ff00\"/><string name=\"type\" value=\"ct_scrolling\"/>"
        "<passthrough name=\"plugindata_0\">" + base64(xmlOf(page)) + "</passthrough></filter></track>";
    // The view's top row is -300 + 200300·p: at p = 0.5 the bar (rows 100000..100040) is at 150..190.
    const auto half = frameOf(movieOf(tracks), 2.0, 400, 300);
    // The view starts at row -300 + 100150 = 99850, so view row 160 is content row 100010, inside
    // the bar, and view row 100 is 99950, just before it.
    EXPECT_EQ(pixel(half, 400, 200, 160)[2], 255);
    EXPECT_EQ(pixel(half, 400, 200, 100)[1], 255);
    EXPECT_EQ(pixel(half, 400, 200, 100)[2], 0);
}

namespace {

// A movie element of a menu page.
class CMovieImage : public graphics::CGraphicImage, public virtual graphics::moviedisc::IElement {};

// Stills share a layer, movies get one each and play the registered infile "movie" in the element's box.
struct MenuFactory : vesk::CObject, graphics::moviedisc::IInfileFactory {
    void sortElement(graphics::moviedisc::IInfileCreator*, graphics::CGraphicLayers* layers,
                     const vesk::P<graphics::CGraphicElement>& e, const graphics::CRectD&) override {
        // The cast gives null for elements that are not movies, so the rectangle and the picture
        // share layer 0 and the movie goes to layer 1.
        layers->layerFor(dynamic_cast<graphics::moviedisc::IElement*>(e.get()) ? 1 : 0)->addElement(e);
    }
    void fillMovieElement(graphics::moviedisc::IInfileCreator*, graphics::CGraphicDocument*,
                          moviedisc::infilexml::CEffect* effect, const vesk::P<graphics::CGraphicElement>& e,
                          const graphics::CMatrixStack& placement, double duration, const graphics::CPointD& target) override {
        // Moves the element's box through the page's placement into target pixels; dividing by the
        // target size below turns it into shares of the frame. The 40 × 30 movie centred at (80,
        // 45) becomes 240..400 by 120..240 of 640 × 360, so x is 0.375, y 0.333, width 0.25 and
        // height 0.333.
        const graphics::CRectD box = graphics::CMatrixD::transformRect(placement.current, e->getBoundingRect());
        auto track = vesk::create<moviedisc::infilexml::CTrack>(0, 0.0, duration);
        track->setX(box.x / target.x), track->setY(box.y / target.y);
        track->setWidth(box.width / target.x), track->setHeight(box.height / target.y);
        auto video = vesk::create<moviedisc::infilexml::CVideo>(0.0, duration, vesk::String());
        // The video refers to another infile by this name. The renderer asks for its text through
        // the settings, so the name has to match the one tested there.
        video->setInfileId(vesk::String(u"movie"));
        track->setItem(video);
        effect->addTrack(track);
    }
    // Nothing is added to the page filter, but the interface calls for the method.
    void authoringFilterMade(moviedisc::infilexml::CAuthoringFilter*, graphics::IResourceOutputStore*) override {}
};

}  // namespace

TEST(Document, AMenuPageMovieFromTheCreatorRendersItsLayers) {
    // A green rectangle, a blue picture kept as a file, and a movie element over the middle.
    std::string folder = (std::filesystem::temp_directory_path() / "quillmere_menu_XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string picturePath = std::string(folder) + "/blue.png";
    wxImage blue(8, 8);
    blue.SetRGB(wxRect(0, 0, 8, 8), 0, 0, 255);
    // Saving as PNG fails without a handler. The check avoids registering a second one when the
    // environment or an earlier test already did; wxImage owns it afterwards.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    ASSERT_TRUE(blue.SaveFile(wxString::FromUTF8(picturePath), wxBITMAP_TYPE_PNG));
    auto page = vesk::create<graphics::CGraphicDocument>();
    page->setContentBox(graphics::CRectD(0, 0, 160, 90));
    page->addElement(shape(graphics::CGraphicShape::RECTANGLE, 20, 15, 20, 10, wxColour(0, 255, 0)));
    auto picture = vesk::create<graphics::CGraphicImage>(wxBitmap(blue), graphics::CRectD(120, 60, 20, 20));
    // The file name makes the difference between a picture that is referred to and one that is
    // embedded, which is checked in the page text below.
    picture->setFileName(wxFileName(wxString::FromUTF8(picturePath)));
    page->addElement(picture);
    auto movie = vesk::create<CMovieImage>();
    movie->setCenter(80, 45);
    movie->setSize(40, 30);
    page->addElement(movie);
    auto creator = vesk::create<graphics::moviedisc::CInfileCreator>(page, vesk::create<MenuFactory>());
    // The page lasts 10 seconds and is laid out for 640 × 360, the size it is rendered at below.
    auto infile = creator->create(10, graphics::CPointD(640, 360));
    const std::string text = infile->getVideoText().toStdString();
    // The picture's file exists: the page names it instead of embedding it, and the engine reads it.
    const std::string mark = "name=\"plugindata\">";
    const auto data = text.find(mark);
    ASSERT_NE(data, std::string::npos);
    const size_t from = data + mark.size();
    std::vector<uint8_t> pageXml;
    // Base64 has no '<' in its alphabet, so the next one after the mark ends the data.
    ASSERT_TRUE(decodeBase64Text(text.substr(from, text.find('<', from) - from), pageXml));
    const std::string pageText(pageXml.begin(), pageXml.end());
    EXPECT_NE(pageText.find("blue.png"), std::string::npos);
    EXPECT_EQ(pageText.find("attachment-bitmap"), std::string::npos);
    RenderSettings settings;
    settings.width = 640, settings.height = 360;
    // Answers the renderer's request for an infile by name with a red clip of 5 seconds, and any
    // other name with one empty text. It has to be set before the renderer is built, since the
    // settings are handed over there.
    settings.infileTexts = [](const std::string& id) {
        return std::vector<std::string>{id != "movie" ? "" :
            "<infile><videotracklist id=\"m\" duration=\"5\"><track start=\"0\" duration=\"5\" index=\"0\">"
            "<filter duration=\"5\" src=\"blankfilter/filter_blank.filter\"><string name=\"color\" "
            "value=\"#ff0000\"/></filter></track></videotracklist></infile>"};
    };
    Renderer renderer(parseMovie(text), settings);
    std::vector<uint8_t> px(size_t(640) * 360 * 4);
    // At 7 s the page is still running but the clip of 5 s is over, so the movie's box has to stay
    // filled past the clip's own length.
    renderer.renderFrame(7.0, px.data(), 640 * 4);
    // Turns the byte order blue, green, red around, so that the expected colours read as red,
    // green, blue.
    const auto rgb = [&](int x, int y) {
        const uint8_t* p = pixel(px, 640, x, y);
        return std::vector<int>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(rgb(80, 60), (std::vector<int>{0, 255, 0}));   // the rectangle (40..120, 40..80)
    EXPECT_EQ(rgb(520, 280), (std::vector<int>{0, 0, 255}));  // the picture from its file (480..560, 240..320)
    EXPECT_EQ(rgb(320, 180), (std::vector<int>{255, 0, 0}));  // the movie (240..400, 120..240)
    EXPECT_EQ(rgb(600, 20), (std::vector<int>{0, 0, 0}));     // the page is opaque black elsewhere
    std::remove(picturePath.c_str());
    rmdir(folder.c_str());
}

TEST(Document, CreditsPictureBackgroundFillsTheWidthCentred) {
    std::string folder = (std::filesystem::temp_directory_path() / "quillmere_credits_XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = std::string(folder) + "/back.png";
    wxImage back(100, 50);
    back.SetRGB(wxRect(0, 0, 100, 50), 0, 0, 255);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    ASSERT_TRUE(back.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    auto page = vesk::create<graphics::CGraphicDocument>();
    // 100 × 75 units at 4 pixels a unit are exactly one frame of 400 × 300.
    page->setContentBox(graphics::CRectD(0, 0, 100, 75));
    page->addElement(shape(graphics::CGraphicShape::RECTANGLE, 50, 5, 100, 10, wxColour(255, 0, 0)));
    // With a single page the fading type shows it for the whole 4 seconds, so the frame taken at 2
    // s is far from both fades.
    const std::string tracks =
        "<track start=\"0\" duration=\"4\" index=\"9999999\"><filter duration=\"4\" "
        "src=\"creditsfilter/filter_credits.filter\"><string name=\"backgroundtype\" value=\"bt_image\"/>"
        "<string name=\"imagepath\" value=\"file://" + path + "\"/><string name=\"type\" value=\"ct_fading\"/>"
        "<passthrough name=\"plugindata_0\">" + base64(xmlOf(page)) + "</passthrough></filter></track>";
    // 400 × 300: the picture becomes 400 × 200 at rows 50..250; the page's bar covers rows 0..40.
    const auto px = frameOf(movieOf(tracks), 2.0, 400, 300);
    // Row 20 lies above the picture and inside the bar, so the page is drawn over the background
    // area.
    EXPECT_EQ(pixel(px, 400, 200, 20)[2], 255);
    EXPECT_EQ(pixel(px, 400, 200, 150)[0], 255);
    // Scaling 100 to 400 columns makes 50 rows into 200 and leaves (300 - 200) / 2 = 50 free at
    // top and bottom. Row 270 is below the picture and row 45 between the bar and the picture, and
    // neither may show its blue.
    EXPECT_EQ(pixel(px, 400, 200, 270)[0], 0);
    EXPECT_EQ(pixel(px, 400, 200, 45)[0], 0);
    std::remove(path.c_str());
    rmdir(folder.c_str());
}
