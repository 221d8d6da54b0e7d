// Graphic skins, their states and layers, and the state painter, drawn into pictures with alpha.
#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "graphics/Skin.h"
#include "graphics/Xml.h"
#include "graphics/ZipResources.h"
#include "graphics_test_support.h"

using namespace graphics;
using namespace graphics::skin;

namespace {

// Builds skins, states and layers in memory, then checks them by measuring, by sending them
// through XML and a zip held in memory, or by painting them and reading single pixels back. Small
// local sources supply text and bitmaps, and a counting painter fills custom layers. Drawing
// mostly goes through a Canvas, and its pixels may be read only after picture() has ended the
// drawing, since the graphics context writes to the image when it is destroyed.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_skin_test"));

// A transparent picture and a context drawing into it; picture() ends the drawing.
struct Canvas {
    wxImage image;
    std::unique_ptr<CEffectDC> dc;
    vesk::P<TEffectGraphicsContext> gc;
    // InitAlpha starts out opaque, so the alpha is cleared by hand; whatever alpha a test finds
    // later was put there by the painting.
    Canvas(int w, int h) : image(w, h, true) {
        image.InitAlpha();
        std::fill_n(image.GetAlpha(), size_t(w) * h, 0);
        dc = std::make_unique<CEffectDC>(wxGraphicsContext::Create(image));
        gc = createEffectGraphicsContext(*dc);
    }
    // The context is built on the raw dc pointer, so it is of use only until picture() destroys
    // dc. The identity matrix makes one unit one pixel.
    CPaintContext context() {
        CPaintContext c(dc.get(), nullptr);
        c.matrix = CMatrixD::identity();
        return c;
    }
    // gc was made from dc and is therefore released first. Destroying dc then brings the drawing
    // into the image; nothing can be painted on this canvas afterwards.
    const wxImage& picture() {
        gc = nullptr;
        dc.reset();
        return image;
    }
};

// The same alpha goes to every pixel, and the depth of 32 keeps that channel in the bitmap.
wxBitmap filled(int w, int h, const wxColour& colour, int alpha = 255) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), size_t(w) * h, (unsigned char)alpha);
    return wxBitmap(image, 32);
}

// Answers with the same text whatever property name it is asked for.
class CText : public vesk::CObject, public virtual ITextSource {
public:
    explicit CText(const wxString& text) : m_text(text) {}
    wxString getText(const wxString&) override { return m_text; }

private:
    wxString m_text;
};

// Hands out a pointer to its own member, so the bitmap is valid only as long as this object lives
// and must not be deleted by the caller.
class CBitmaps : public vesk::CObject, public virtual IAnimationSource {
public:
    explicit CBitmaps(const wxBitmap& bitmap) : m_bitmap(bitmap) {}
    wxBitmap* getBitmap(const wxString&) override { return &m_bitmap; }

private:
    wxBitmap m_bitmap;
};

// Fills the whole rectangle it is given; counts its calls.
class CFiller : public vesk::CObject, public virtual ICustomLayerPainter {
public:
    int calls = 0;
    bool paint(CLayer*, const CPaintContext&, TEffectGraphicsContext* gc, const CRectD& rect, ITextSource*,
               IAnimationSource*) override {
        ++calls;
        gc->SetPen(*wxTRANSPARENT_PEN);
        // Alpha 128 lets a test tell the painter's own transparency from clipping, which shows as
        // 0.
        gc->SetBrush(wxBrush(wxColour(0, 0, 255, 128)));
        gc->DrawRectangle(rect.x, rect.y, rect.width, rect.height);
        return true;
    }
};

// Gives a layer whose size comes from its margins alone: the halves on opposite sides add up to w
// by h. For example, 40 by 10 becomes margins of 20, 5, 20 and 5.
vesk::P<CLayer> marginLayer(double w, double h) {
    auto layer = createLayer("custom");
    layer->contentMargins = CScaleMargins(w / 2, h / 2, w / 2, h / 2);
    return layer;
}

TEST(Skin, KindsStatesAndNames) {
    auto button = makeButtonSkin("Blue");
    const char* names[] = {"hover", "hover_low", "down", "disabled", "normal", "selected"};
    ASSERT_EQ(button->getStateCount(), 6);
    // The order of the states matters, as they are also reached by index: "normal" is at 4, not at
    // 0.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(button->getState(i)->getName(), names[i]);
    // State names are found without regard to case. The kind names given to createSkin and
    // createLayer further down are case-sensitive, and an unknown one gives null.
    EXPECT_EQ(button->findState("NORMAL").get(), button->getState(4).get());
    EXPECT_FALSE(button->findState("pressed"));
    auto shape = makeShapeSkin("outline");
    ASSERT_EQ(shape->getStateCount(), 1);
    EXPECT_EQ(shape->getState(0)->getName(), "normal");
    EXPECT_EQ(createSkin("buttonskin")->getTypeName(), "buttonskin");
    EXPECT_EQ(createSkin("shapeskin")->getTypeName(), "shapeskin");
    EXPECT_FALSE(createSkin("ButtonSkin"));
    EXPECT_TRUE(createLayer("text"));
    EXPECT_FALSE(createLayer("Text"));
    EXPECT_GT(button->getUniqueId(), 0);
    EXPECT_NE(button->getUniqueId(), shape->getUniqueId());
}

TEST(Skin, MeasuresTheLargestStatePlusOne) {
    auto skin = makeButtonSkin("m");
    skin->findState("normal")->addLayer(marginLayer(40, 10));
    skin->findState("hover")->addLayer(marginLayer(30, 20));
    Canvas canvas(10, 10);
    // Width and height are maximised separately: 40 comes from "normal" and 20 from "hover", and
    // one is added to each, giving 41 by 21.
    EXPECT_EQ(skin->getSize(canvas.gc.get(), nullptr, nullptr), CPointD(41, 21));
    // With the width prescribed, it is returned as given, and the height is the largest state's 20
    // without the extra one.
    EXPECT_EQ(skin->getSizeForWidth(canvas.gc.get(), nullptr, nullptr, 50), CPointD(50, 20));
    // A state without layers measures 0 by 0, so only the added one is left.
    EXPECT_EQ(makeShapeSkin("")->getSize(canvas.gc.get(), nullptr, nullptr), CPointD(1, 1));
    // A text layer measures its text.
    auto text = vesk::create<CTextLayer>();
    auto source = vesk::create<CText>("Hello");
    const CPointD size = text->getSize(canvas.gc.get(), source.get(), nullptr);
    EXPECT_GT(size.x, 10);
    EXPECT_GT(size.y, 5);
    // The text width has to come out as a whole number.
    EXPECT_EQ(size.x, std::floor(size.x));
    // Measured on a window's measuring context as well.
    EXPECT_GT(skin->getSize(static_cast<wxWindow*>(nullptr), nullptr, nullptr).x, 40);
}

TEST(Skin, XmlRoundTripKeepsStatesLayersAndShapes) {
    auto skin = makeButtonSkin("Blue");
    auto shape = makeShapeSkin("round");
    shape->findState("normal")->addLayer(createLayer("animation"));
    auto text = vesk::create<CTextLayer>();
    text->shadowOffset = CPointD(2, 1);
    text->haloEnabled = true;
    text->propertyName = "label";
    text->horzAlign = 0.5;
    auto picture = vesk::create<CAnimationLayer>();
    picture->scalingMode = 1;
    picture->scalingProportional = true;
    picture->setAttachmentBitmap(filled(6, 4, *wxRED));
    picture->setPropertyBitmap("icon", filled(3, 3, *wxGREEN));
    auto custom = vesk::create<CCustomLayer>();
    custom->id = "preview";
    // The same shape skin hangs on two layers in different states, so that the reading side can be
    // checked for giving back one object instead of two copies.
    custom->shape = shape;
    auto custom2 = vesk::create<CCustomLayer>();
    custom2->shape = shape;
    skin->findState("normal")->addLayer(picture);
    skin->findState("normal")->addLayer(text);
    skin->findState("normal")->addLayer(custom);
    skin->findState("down")->addLayer(custom2);

    wxXmlNode node(wxXML_ELEMENT_NODE, "buttonskin");
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory, -1, wxConvUTF8);
        auto store = vesk::create<CZipResources>(zip);
        skin->writeXml(&node, store.get());
        // The zip directory is written on closing, so this must happen before the bytes in memory
        // are read.
        zip.Close();
    }
    EXPECT_EQ(node.GetAttribute("id"), "Blue");
    wxXmlNode* states = xml::findChild(&node, "states");
    ASSERT_TRUE(states);
    // The states are written in the order the skin holds them, so "hover" comes first.
    EXPECT_EQ(states->GetChildren()->GetName(), "hover");
    wxXmlNode* normal = xml::findChild(states, "normal");
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->GetAttribute("name"), "normal");
    const wxXmlNode* layers = xml::findChild(normal, "layers");
    EXPECT_EQ(layers->GetChildren()->GetName(), "animation");
    // Scaling mode 1 is stored as a word, not as a number; reading turns "tile" back into 1 below.
    EXPECT_EQ(layers->GetChildren()->GetAttribute("scaling"), "tile");

    const wxStreamBuffer* buffer = memory.GetOutputStreamBuffer();
    // The input stream reads the output buffer in place, without a copy, so memory must outlive it
    // and must not be written to meanwhile.
    wxMemoryInputStream in(buffer->GetBufferStart(), memory.GetLength());
    wxZipInputStream zip(in, wxConvUTF8);
    auto catalogue = vesk::create<CZipCatalogue>(zip);
    auto back = createSkin("buttonskin");
    back->readXml(&node, catalogue.get());
    EXPECT_EQ(back->getId(), "Blue");
    // The unique id travels with the XML: the skin read back is another object but answers with
    // the id of the one written.
    EXPECT_EQ(back->getUniqueId(), skin->getUniqueId());
    vesk::P<CState> readNormal = back->findState("normal");
    ASSERT_EQ(readNormal->getLayerCount(), 3);
    EXPECT_EQ(readNormal->getLayer(0)->getTypeName(), "animation");
    auto* readText = dynamic_cast<CTextLayer*>(readNormal->getLayer(1).get());
    ASSERT_TRUE(readText);
    EXPECT_EQ(readText->getShadowOffset(), CPointD(2, 1));
    EXPECT_EQ(xml::findChild(normal, "layers")->GetChildren()->GetNext()->GetAttribute("horzalign"), "0.5");
    EXPECT_TRUE(readText->haloEnabled);
    EXPECT_EQ(readText->propertyName, "label");
    EXPECT_DOUBLE_EQ(readText->horzAlign, 0.5);
    auto* readPicture = dynamic_cast<CAnimationLayer*>(readNormal->getLayer(0).get());
    // The caller owns the bitmap returned here, hence the unique_ptr.
    std::unique_ptr<wxBitmap> attachment(readPicture->getAttachmentBitmap());
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->GetSize(), wxSize(6, 4));
    EXPECT_EQ(readPicture->scalingMode, 1);
    // Both custom layers share the one shape read.
    auto* c1 = dynamic_cast<CCustomLayer*>(readNormal->getLayer(2).get());
    auto* c2 = dynamic_cast<CCustomLayer*>(back->findState("down")->getLayer(0).get());
    ASSERT_TRUE(c1 && c2 && c1->shape);
    EXPECT_EQ(c1->shape.get(), c2->shape.get());
    EXPECT_EQ(c1->id, "preview");
    EXPECT_EQ(c1->shape->getId(), "round");

    // Reading a state again appends its layers again.
    back->findState("normal")->readXml(normal, catalogue.get());
    // Three layers from the first reading and three from this one: readXml does not clear the
    // state, so a caller who wants a fresh state must start with a new one.
    EXPECT_EQ(back->findState("normal")->getLayerCount(), 6);

    // Only "normal" and a state the skin lacks: "normal" is filled, the rest ignored.
    wxXmlNode partial(wxXML_ELEMENT_NODE, "buttonskin");
    wxXmlNode* ps = xml::appendElement(&partial, "states");
    // appendElement returns the new child, so the nested calls build states, NORMAL, layers and
    // text from the inside out. The upper-case name also checks that states are matched ignoring
    // case on reading.
    xml::appendElement(xml::appendElement(xml::appendElement(ps, "NORMAL"), "layers"), "text");
    xml::appendElement(xml::appendElement(xml::appendElement(ps, "pressed"), "layers"), "text");
    auto some = makeButtonSkin("");
    some->readXml(&partial, catalogue.get());
    // The unknown "pressed" adds no state, and the states missing from the XML stay in place
    // without layers.
    EXPECT_EQ(some->getStateCount(), 6);
    EXPECT_EQ(some->findState("normal")->getLayerCount(), 1);
    EXPECT_EQ(some->findState("hover")->getLayerCount(), 0);
    EXPECT_TRUE(some->getId().empty());
    wxXmlNode empty(wxXML_ELEMENT_NODE, "shapeskin");
    // With no layers there is nothing to store, so a null store will do here. An empty id leaves
    // the attribute out altogether.
    makeShapeSkin("")->writeXml(&empty, nullptr);
    EXPECT_FALSE(empty.HasAttribute("id"));
}

TEST(Skin, TextLayerDrawsHaloAndShadowCopies) {
    auto source = vesk::create<CText>("Ab");
    // The halo adds eight draws to the one of the text, and a shadow adds one more: halo with
    // shadow (-2, 3) gives 8 + 1 + 1 = 10. Among these offsets (1, 0) and (-2, 3) draw a shadow
    // while (-2, -3) draws none, so one positive coordinate is enough, and two negative ones count
    // as no shadow.
    struct Case {
        bool halo;
        CPointD shadow;
        int draws;
    } cases[] = {{false, {0, 0}, 1}, {true, {0, 0}, 9}, {true, {-2, 3}, 10}, {false, {-2, -3}, 1}, {false, {1, 0}, 2}};
    for (const Case& c : cases) {
        auto layer = vesk::create<CTextLayer>();
        layer->haloEnabled = c.halo;
        layer->shadowOffset = c.shadow;
        Canvas canvas(80, 40);
        layer->paint(canvas.context(), canvas.gc.get(), CRectD(0, 0, 80, 40), source.get(), nullptr, nullptr);
        EXPECT_EQ(layer->lastDrawCount, c.draws);
    }
    // No text source: nothing at all.
    auto layer = vesk::create<CTextLayer>();
    Canvas canvas(20, 20);
    layer->paint(canvas.context(), canvas.gc.get(), CRectD(0, 0, 20, 20), nullptr, nullptr, nullptr);
    EXPECT_EQ(layer->lastDrawCount, 0);
}

TEST(Skin, AnimationLayerPlacesAndConvertsItsBitmap) {
    // Scaling off, centred: (21 - 10) x 0.5 truncates to 5.
    auto layer = vesk::create<CAnimationLayer>();
    layer->scalingEnabled = false;
    layer->horzAlign = 0.5;
    layer->setAttachmentBitmap(filled(10, 10, *wxRED));
    Canvas canvas(30, 10);
    layer->paint(canvas.context(), canvas.gc.get(), CRectD(0, 0, 21, 10), nullptr, nullptr, nullptr);
    const wxImage& centred = canvas.picture();
    // Ten columns starting at 5 cover 5 to 14, so columns 4 and 15 must stay clear. Rounding 5.5
    // up to 6 would leave column 5 empty and fill column 15.
    EXPECT_EQ(centred.GetAlpha(4, 5), 0);
    EXPECT_EQ(centred.GetAlpha(5, 5), 255);
    EXPECT_EQ(centred.GetAlpha(14, 5), 255);
    EXPECT_EQ(centred.GetAlpha(15, 5), 0);

    // A masked bitmap from the source: its mask colour becomes fully transparent.
    wxImage masked(4, 4);
    masked.SetRGB(wxRect(0, 0, 4, 4), 0, 255, 0);
    // One pixel gets the mask colour and the other fifteen stay green, so both outcomes can be
    // seen in one picture.
    masked.SetRGB(0, 0, 255, 0, 255);
    wxBitmap withMask(masked);
    // The bitmap takes ownership of the mask.
    withMask.SetMask(new wxMask(withMask, wxColour(255, 0, 255)));
    auto source = vesk::create<CBitmaps>(withMask);
    auto fromSource = vesk::create<CAnimationLayer>();
    fromSource->scalingEnabled = false;
    Canvas second(4, 4);
    fromSource->paint(second.context(), second.gc.get(), CRectD(0, 0, 4, 4), nullptr, source.get(), nullptr);
    const wxImage& converted = second.picture();
    EXPECT_EQ(converted.GetAlpha(0, 0), 0);
    EXPECT_EQ(converted.GetAlpha(2, 2), 255);
    EXPECT_EQ(converted.GetGreen(2, 2), 255);
    // Measured: the bitmap's natural size when not scaled.
    EXPECT_EQ(fromSource->getSize(nullptr, nullptr, source.get()), CPointD(4, 4));
}

TEST(Skin, CustomLayerIsClippedByItsShape) {
    // The shape: opaque on its left half only.
    auto shape = makeShapeSkin("half");
    auto half = vesk::create<CAnimationLayer>();
    wxImage left(20, 10);
    left.InitAlpha();
    // Only the alpha differs between the halves; the colour is the same black throughout, so the
    // clipping seen below can come from nothing but the shape's alpha.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) left.SetAlpha(x, y, x < 10 ? 255 : 0);
    half->setAttachmentBitmap(wxBitmap(left, 32));
    shape->findState("normal")->addLayer(half);
    auto layer = vesk::create<CCustomLayer>();
    layer->shape = shape;
    auto filler = vesk::create<CFiller>();
    Canvas canvas(20, 10);
    layer->paint(canvas.context(), canvas.gc.get(), CRectD(0, 0, 20, 10), nullptr, nullptr, filler.get());
    const wxImage& clipped = canvas.picture();
    // The content is painted once; the shape is applied to that result, not by painting again.
    EXPECT_EQ(filler->calls, 1);
    EXPECT_NEAR(clipped.GetAlpha(5, 5), 128, 2);  // the content's own alpha where it is lower
    // The content has alpha 128 here too, but the shape's 0 wins.
    EXPECT_EQ(clipped.GetAlpha(15, 5), 0);

    // The design view shows a red placeholder without a painter.
    auto plain = vesk::create<CCustomLayer>();
    plain->id = "x";
    Canvas design(20, 10);
    CPaintContext context = design.context();
    context.paintMode = 2;
    plain->paint(context, design.gc.get(), CRectD(0, 0, 20, 10), nullptr, nullptr, nullptr);
    const wxImage& shown = design.picture();
    EXPECT_GT(shown.GetRed(10, 8), 200);
    EXPECT_LT(shown.GetGreen(10, 8), 50);
}

TEST(StatePainter, OffscreenSizeOrderAndSelfReference) {
    auto state = makeState("normal");
    auto picture = vesk::create<CAnimationLayer>();
    picture->setAttachmentBitmap(filled(4, 4, *wxRED));
    auto text = vesk::create<CTextLayer>();
    text->font = wxFont(wxFontInfo(30).FaceName("Arial"));
    text->textColour = *wxBLUE;
    // The text is added before the bitmap, so in plain list order the bitmap would hide it. Both
    // of the first two blocks depend on this order.
    state->addLayer(text);
    state->addLayer(picture);
    auto source = vesk::create<CText>("WWWW");
    auto painter = vesk::create<CStatePainter>();
    {
        // Outside offscreen painting the text lands on top of the bitmap below it in the list.
        Canvas canvas(100, 50);
        CPaintContext context = canvas.context();
        // Maps the 25.4 by 12.7 units painted below onto the whole 100 by 50 pixel canvas.
        context.matrix = CMatrixD::scaling(100 / 25.4, 50 / 12.7);
        painter->paintState(state.get(), context, canvas.gc.get(), CRectD(0, 0, 25.4, 12.7), source.get(), nullptr,
                            nullptr);
        // The offscreen size follows from the rectangle in units, at about 300 pixels per 25.4
        // units, and not from the 100 by 50 pixels of the target.
        EXPECT_EQ(painter->getOffscreenBitmap().GetSize(), wxSize(299, 149));
        const wxImage& picture = canvas.picture();
        int blue = 0;
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 50; ++y)
                if (picture.GetBlue(x, y) > 150 && picture.GetRed(x, y) < 100) ++blue;
        EXPECT_GT(blue, 20);
    }
    {
        // Offscreen painting keeps the list order: the bitmap covers the text.
        Canvas canvas(100, 50);
        CPaintContext context = canvas.context();
        context.offscreen = 1;
        painter->paintState(state.get(), context, canvas.gc.get(), CRectD(0, 0, 100, 50), source.get(), nullptr,
                            nullptr);
        const wxImage& picture = canvas.picture();
        // The 4 by 4 bitmap is stretched over the whole rectangle, so the samples along the middle
        // row, at 10, 19 and on to 82, must all be red even where letters lie beneath.
        for (int x = 10; x < 90; x += 9) EXPECT_GT(picture.GetRed(x, 25), 200) << x;
    }
    {
        // Sizes from document data are capped.
        Canvas canvas(10, 10);
        auto big = makeState("normal");
        big->addLayer(marginLayer(1, 1));
        painter->paintState(big.get(), canvas.context(), canvas.gc.get(), CRectD(0, 0, 100000, 10), nullptr, nullptr,
                            nullptr);
        EXPECT_EQ(painter->getOffscreenBitmap().GetWidth(), CStatePainter::kMaxOffscreenSide);
    }
    {
        // A shape skin that reaches itself through its own custom layer paints once.
        auto shape = makeShapeSkin("self");
        auto custom = vesk::create<CCustomLayer>();
        custom->shape = shape;
        // This closes the circle: painting the state paints the custom layer, whose shape is the
        // skin that holds this very state.
        shape->findState("normal")->addLayer(custom);
        auto filler = vesk::create<CFiller>();
        Canvas canvas(20, 20);
        painter->paintState(shape->findState("normal").get(), canvas.context(), canvas.gc.get(),
                            CRectD(0, 0, 20, 20), nullptr, nullptr, filler.get());
        // The inner round through the shape must stop before it reaches the painter again;
        // otherwise the count would grow or the recursion would not end.
        EXPECT_EQ(filler->calls, 1);
    }
}

TEST(StatePainter, MaskModeTextIsTheGreyOfItsAlpha) {
    wxImage image(40, 30, true);
    {
        CEffectDC dc(wxGraphicsContext::Create(image));
        dc.setMaskMode(true);
        auto gc = createEffectGraphicsContext(dc);
        ASSERT_TRUE(gc->isMaskMode());
        // Red at alpha 128 has to turn into the grey (128, 128, 128): the colour is dropped and
        // the alpha becomes the brightness.
        gc->setFont(wxFont(wxFontInfo(20).FaceName("Arial").Bold()), wxColour(255, 0, 0, 128));
        gc->DrawText("W", 2, 2);
    }
    int grey = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (image.GetRed(x, y) == 128 && image.GetGreen(x, y) == 128 && image.GetBlue(x, y) == 128) ++grey;
    // Only pixels fully covered by the letter reach exactly 128, so a large bold letter is used
    // and a modest count is asked for.
    EXPECT_GT(grey, 10);
}

TEST(StatePainter, MultilineTextGoesDownOneLineAtATime) {
    wxBitmap target(60, 60, 24);
    wxMemoryDC dc(target);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxBLACK);
    dc.SetFont(wxFont(wxFontInfo(10).FaceName("Arial")));
    // Measured with the font that is selected for drawing, so the checks below hold for whatever
    // height the platform gives it.
    const int line = dc.GetTextExtent("I").GetHeight();
    drawMultilineText(dc, "I\nI", 5, 0);
    // The bitmap is taken out of the DC before it is converted, so that the drawing is complete
    // and the bitmap is free to be read.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = target.ConvertToImage();
    // Looks for a dark pixel in the rows from "from" up to, but not including, "to".
    const auto dark = [&](int from, int to) {
        for (int y = from; y < to; ++y)
            for (int x = 0; x < 60; ++x)
                if (image.GetRed(x, y) < 100) return true;
        return false;
    };
    EXPECT_TRUE(dark(0, line));
    EXPECT_TRUE(dark(line, 2 * line));
    // With a line height of 16, for example, the letters must show in rows 0 to 15 and 16 to 31,
    // and nothing from row 34 on; the two rows of slack allow for a slight overhang.
    EXPECT_FALSE(dark(2 * line + 2, 60));
}

}  // namespace
