// Frame animations, GIF animations and the animated image element, on packages and GIFs made by
// test/animations/make_animations.py; the clock is the test's.
#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/mstream.h>

#include <future>

#include "graphics/AnimationImage.h"
#include "graphics/Xml.h"
#include "graphics/ZipResources.h"
#include "graphics_test_support.h"

using namespace graphics;
using namespace graphics::animation;

namespace {

// Loads, scales, steps, paints and saves animations, and checks the frame index, sizes, delays and
// pixels that come out. Frames are either read from fixture files or made as plain bitmaps whose
// red value or width tells them apart. Tests that depend on time install a clock that reads one
// global number and move it by hand between paints. The save tests write an XML node and a zip in
// memory together, close the zip, and then read both back into a new object.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_animation_test"));

wxFileName fixture(const char* name) { return wxFileName(GRAPHICS_ANIMATION_DIR, name); }

// The one clock value for the tests, in milliseconds. The tick source reads it at each call, so a
// plain assignment moves time for the next paint.
uint32_t g_now = 1000;

// Holds the test clock for one scope. The destructor resets the source even when an ASSERT leaves
// the test early, so later tests don't run on a clock that stands still.
struct Clock {
    Clock() { setTickSource([] { return g_now; }); }
    ~Clock() { setTickSource(nullptr); }
};

// Created at the first call and shared by the tests from then on. Some tests call it and drop the
// result before they look up an animation kind by name: there its creation is what counts.
const vesk::P<CGraphicElementAnimationFactory>& factory() {
    static const auto f = vesk::create<CGraphicElementAnimationFactory>();
    return f;
}

// The bitmap is allocated with new and given straight to addFrame; no test deletes it. The red
// value serves as the frame's mark when pixels are read back.
wxBitmap* solid(int w, int h, unsigned char red) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), red, 0, 0);
    return new wxBitmap(image);
}

// Paints the element once into a 200 x 200 bitmap; answers the paint context's update hint.
int paintOnce(CGraphicElement& element, int mode = 0) {
    wxBitmap target{wxImage(200, 200)};
    TEffectDC<wxMemoryDC, wxBitmap&> dc(target);
    // Each call builds a new context, so the hint it answers comes from this paint and not from an
    // earlier one.
    CPaintContext context(&dc, nullptr);
    context.matrix = CMatrixD::identity();
    context.paintMode = mode;
    element.paint(context);
    return context.updateHint;
}

TEST(Animation, PackagesOrderFramesByTheirDigits) {
    auto animation = vesk::create<CAnimation>(-1);
    ASSERT_TRUE(animation->loadPackage(fixture("numbered.anm")));
    ASSERT_EQ(animation->getFrameCount(), 3);
    EXPECT_EQ(animation->getDelay(), 40);
    // Each width stands for one frame. Sorted as text, 10 would come before 9; the expected order
    // 1, 9, 10 needs the digits compared as a number.
    const int widths[] = {1, 9, 10};
    for (int w : widths) {
        ASSERT_TRUE(animation->getCurrentFrame());
        EXPECT_EQ(animation->getCurrentFrame()->GetWidth(), w);
        animation->next();
    }
    // The third next() in the loop already found no further frame, and this fourth one doesn't
    // either: it answers false and the index stays at 2 instead of running past the end.
    EXPECT_FALSE(animation->next());
    EXPECT_EQ(animation->getCurrentIndex(), 2);

    auto four = vesk::create<CAnimation>(-1);
    ASSERT_TRUE(four->loadPackage(fixture("four.zip")));
    // Built with -1 as its delay, the animation gets 250, which fits one second shared by four
    // frames. The same division would give three frames 333, so the 40 above doesn't come from the
    // frame count.
    EXPECT_EQ(four->getDelay(), 250);
    auto text = vesk::create<CAnimation>(-1);
    EXPECT_FALSE(text->loadPackage(fixture("text.zip")));
    EXPECT_FALSE(text->loadPackage(fixture("missing.zip")));
    // Without frames a second is not divided by zero.
    EXPECT_EQ(text->getDelay(), 1000);
    // After failed loads the animation is empty but can still be asked: no frame is a null
    // pointer, and no width is -1.
    EXPECT_EQ(text->getCurrentFrame(), nullptr);
    EXPECT_EQ(text->getWidth(), -1);
}

TEST(Animation, FramesAreScaledOncePerSize) {
    auto animation = vesk::create<CAnimation>(100);
    animation->addFrame(solid(10, 10, 200), true);
    animation->addFrame(solid(10, 10, 100), true);
    // Before any size: the stored frame.
    ASSERT_TRUE(animation->getCurrentFrame());
    EXPECT_EQ(animation->getCurrentFrame()->GetWidth(), 10);
    animation->setFrameSize(wxSize(30, 20));
    // The count adds up over the animation's life: two frames make two tasks, the same size again
    // adds none, and the change to 5 x 5 brings it to four.
    EXPECT_EQ(animation->getScalingTaskCount(), 2);
    animation->setFrameSize(wxSize(30, 20));
    EXPECT_EQ(animation->getScalingTaskCount(), 2);
    // Nothing in the test waits for the tasks, so getCurrentFrame has to answer with the scaled
    // picture even when it is asked right after the size was set.
    EXPECT_EQ(animation->getCurrentFrame()->GetSize(), wxSize(30, 20));
    animation->next();
    EXPECT_EQ(animation->getCurrentFrame()->GetSize(), wxSize(30, 20));
    // The middle of the 30 x 20 picture, far from edges that scaling could blend. Red 100 is the
    // second frame's mark, so the copies weren't swapped.
    EXPECT_EQ(animation->getCurrentFrame()->ConvertToImage().GetRed(15, 10), 100);
    animation->setFrameSize(wxSize(5, 5));
    EXPECT_EQ(animation->getScalingTaskCount(), 4);
    EXPECT_EQ(animation->getFirstFrame()->GetSize(), wxSize(5, 5));
    // A size no screen has is not scaled to: the stored frame shows.
    animation->setFrameSize(wxSize(100000, 100000));
    EXPECT_EQ(animation->getFirstFrame()->GetSize(), wxSize(10, 10));
    // Dropping the animation while tasks run waits for them.
    animation->setFrameSize(wxSize(64, 64));
    animation->clear();
    EXPECT_TRUE(animation->isEmpty());
}

// At their own size the frames' scaled copies are their sources themselves, made on the worker
// threads: they come back whole and as stored (pixels shared with the GUI thread lost their counts
// there, now and then freeing a picture still drawn, which an ASan build shows).
TEST(Animation, FramesAtTheirOwnSizeComeBackAsStored) {
    // Many frames over several rounds give the threads many chances to collide. The count has to
    // stay at 256 or below, because the index is also the frame's red value and would wrap in an
    // unsigned char.
    constexpr int kFrames = 200;
    for (int round = 0; round < 5; ++round) {
        auto animation = vesk::create<CAnimation>(100);
        for (int i = 0; i < kFrames; ++i) animation->addFrame(solid(12, 9, static_cast<unsigned char>(i)), true);
        animation->setFrameSize(wxSize(12, 9));
        for (int i = 0; i < kFrames; ++i, animation->next()) {
            wxBitmap* frame = animation->getCurrentFrame();
            // Checked before the size and pixels are read, since a null or broken bitmap would
            // otherwise end the run without naming its round and frame.
            ASSERT_TRUE(frame && frame->IsOk()) << "round " << round << " frame " << i;
            ASSERT_EQ(frame->GetSize(), wxSize(12, 9));
            ASSERT_EQ(frame->ConvertToImage().GetRed(6, 4), i) << "round " << round;
        }
    }
}

TEST(Animation, DocumentFormKeepsFramesAsJpegAndBoundsTheCount) {
    auto animation = vesk::create<CAnimation>(70);
    animation->setLoop(true);
    animation->addFrame(solid(8, 8, 200), true);
    animation->addFrame(solid(8, 8, 50), true);
    wxXmlNode node(wxXML_ELEMENT_NODE, "animation");
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory, -1, wxConvUTF8);
        auto store = vesk::create<CZipResources>(zip);
        // Set on purpose before writing: the frames must come out as .jpg all the same, and the
        // store must still say lossless afterwards, so writeXml may not leave its setting changed.
        store->setLossless(true);
        animation->writeXml(&node, store.get());
        EXPECT_TRUE(store->isLossless());
        // Closing writes the zip's central directory. Without it the bytes in memory are not a
        // complete archive to read back.
        zip.Close();
    }
    EXPECT_EQ(node.GetAttribute("count"), "2");
    EXPECT_EQ(node.GetAttribute("delay"), "70");
    EXPECT_EQ(node.GetAttribute("loop"), "true");
    // Frames are numbered from 0, so frame1 is the second one and its picture is image1.jpg.
    EXPECT_EQ(xml::findChild(&node, "frame1")->GetAttribute("name"), "image1.jpg");
    // A count far beyond the children present reads only what is there.
    node.DeleteAttribute("count");
    node.AddAttribute("count", "2000000000");
    const wxStreamBuffer* buffer = memory.GetOutputStreamBuffer();
    // The input stream reads the output stream's buffer in place, so memory must outlive it and
    // must not be written to meanwhile.
    wxMemoryInputStream in(buffer->GetBufferStart(), memory.GetLength());
    wxZipInputStream zip(in, wxConvUTF8);
    auto catalogue = vesk::create<CZipCatalogue>(zip);
    // Starts with -1 and no loop set, so the 70 and the loop flag found below can only have come
    // from the node.
    auto back = vesk::create<CAnimation>(-1);
    back->readXml(&node, catalogue.get());
    EXPECT_EQ(back->getFrameCount(), 2);
    EXPECT_EQ(back->getDelay(), 70);
    EXPECT_TRUE(back->isLoop());
    EXPECT_EQ(back->getFirstFrame()->GetWidth(), 8);
}

TEST(Animation, KindsAreFoundByTheirExactName) {
    factory();
    EXPECT_EQ(createAnimationByKind("animation")->getKindName(), "animation");
    EXPECT_EQ(createAnimationByKind("gif")->getKindName(), "gif");
    // Upper and lower case count, and an unknown name gives an empty pointer instead of a default
    // kind.
    EXPECT_FALSE(createAnimationByKind("Animation"));
    EXPECT_FALSE(createAnimationByKind("zip"));
}

// With 100 ms a frame, the first paint at 5000 shows frame 0 and starts the count. At 5050 there
// are 50 ms left and nothing moves, 5100 brings frame 1, 5200 frame 2, and 5300 goes round to 0.
TEST(Animation, PainterStepsByTheClock) {
    Clock clock;
    auto animation = vesk::create<CAnimation>(100);
    for (int i = 0; i < 3; ++i) animation->addFrame(solid(4, 4, 10), true);
    CAnimationPainter painter;
    wxBitmap target(20, 20);
    wxMemoryDC dc(target);
    g_now = 5000;
    // Looping is asked for by this argument; the animation's own loop flag isn't set in this test.
    painter.paint(animation.get(), true, dc, {0, 0});
    EXPECT_EQ(animation->getCurrentIndex(), 0);
    g_now = 5050;
    EXPECT_EQ(painter.getRemaining(animation.get()), 50);
    painter.paint(animation.get(), true, dc, {0, 0});
    EXPECT_EQ(animation->getCurrentIndex(), 0);
    g_now = 5100;
    painter.paint(animation.get(), true, dc, {0, 0});
    EXPECT_EQ(animation->getCurrentIndex(), 1);
    g_now = 5200;
    painter.paint(animation.get(), true, dc, {0, 0});
    g_now = 5300;
    painter.paint(animation.get(), true, dc, {0, 0});
    // Past the last frame with loop: back to the first.
    EXPECT_EQ(animation->getCurrentIndex(), 0);
    dc.SelectObject(wxNullBitmap);
}

TEST(GifAnimation, DisposalToBackgroundClearsTheFrameForTheNext) {
    auto gif = vesk::create<CGIFAnimation>();
    ASSERT_TRUE(gif->loadGif(fixture("disposal.gif")));
    ASSERT_EQ(gif->getFrameCount(), 3);
    EXPECT_EQ(gif->getWidth(), 8);
    // GIF files count delays in hundredths of a second, while the animation answers in
    // milliseconds: a stored 30 is 300 here.
    EXPECT_EQ(gif->getFrameDelay(2), 300);
    // The comma steps to the second frame before its picture is taken. Converting it to an image
    // keeps a copy to check after the animation has moved on.
    const wxImage second = gif->getFrameCount() > 1 ? (gif->next(), gif->getCurrentFrame()->ConvertToImage()) : wxImage();
    EXPECT_EQ(second.GetGreen(1, 1), 255);
    gif->next();
    const wxImage third = gif->getCurrentFrame()->ConvertToImage();
    // Where the disposed green frame was: the background (blue); elsewhere the first frame's red.
    EXPECT_EQ(third.GetBlue(1, 1), 255);
    EXPECT_EQ(third.GetRed(1, 1), 0);
    EXPECT_EQ(third.GetRed(5, 1), 255);
    EXPECT_EQ(third.GetRed(7, 7), 255);
    // Red and blue together are neither the blue background nor the first frame's red, so this
    // corner shows what the third frame itself drew.
    EXPECT_EQ(third.GetBlue(7, 7), 255);
    // The delay is that of the current frame, here the third. Once cleared, the animation falls
    // back to 1000, as an empty package does.
    EXPECT_EQ(gif->getDelay(), 300);
    gif->clear();
    EXPECT_EQ(gif->getDelay(), 1000);
    EXPECT_FALSE(gif->loadGif(fixture("four.zip")));
}

// An interlaced GIF of eight rows stores them in the order 0, 4, 2, 6, 1, 3, 5, 7. The file
// therefore begins with two red rows, then two green, then four white. Written straight down, the
// second red row would land in row 1, where white is expected, and row 4 would be white instead of
// red.
TEST(GifAnimation, InterlacedRowsLandInTheirPlaces) {
    auto gif = vesk::create<CGIFAnimation>();
    ASSERT_TRUE(gif->loadGif(fixture("interlaced.gif")));
    const wxImage frame = gif->getFirstFrame()->ConvertToImage();
    const int red[] = {255, 255, 0, 255, 255, 255, 0, 255};  // rows 0 and 4 red, 2 and 6 green, others white
    // White has full red and full green, so both tables are needed: red alone can't tell a white
    // row from a red one.
    const int green[] = {0, 255, 255, 255, 0, 255, 255, 255};
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(frame.GetRed(0, y), red[y]) << y;
        EXPECT_EQ(frame.GetGreen(0, y), green[y]) << y;
    }
}

TEST(GifAnimation, DamagedFilesAreReadWithinTheirBounds) {
    // A screen of 65535 x 65535 pixels is refused before any canvas is made.
    const unsigned char huge[] = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x3B};
    EXPECT_FALSE(vesk::create<CGIFAnimation>()->loadGifData(huge, sizeof huge));
    // The signature alone, with the screen size missing, must be refused without reading past the
    // six bytes.
    EXPECT_FALSE(vesk::create<CGIFAnimation>()->loadGifData("GIF89a", 6));
    // Codes that would run past the string table (wx's decoder writes beyond it) end the frame.
    wxFFile seed(wxString(graphics::test::fuzzSeedFolder()) + "/animationpackage/gif-code-table-overflow", "rb");
    std::vector<unsigned char> bytes(size_t(seed.Length()));
    seed.Read(bytes.data(), bytes.size());
    auto damaged = vesk::create<CGIFAnimation>();
    // The seed's first byte is not passed on as part of the GIF. The answer isn't checked: the
    // point is that decoding ends without writing outside its tables.
    damaged->loadGifData(bytes.data() + 1, bytes.size() - 1);
    // A file cut inside its second frame keeps what it has.
    wxFFile whole(fixture("disposal.gif").GetFullPath(), "rb");
    std::vector<unsigned char> gif(size_t(whole.Length()));
    whole.Read(gif.data(), gif.size());
    auto cut = vesk::create<CGIFAnimation>();
    ASSERT_TRUE(cut->loadGifData(gif.data(), 90));
    // Both counts are accepted, so the test leaves open whether the half-read second frame is
    // kept; the complete first one must be there.
    EXPECT_GE(cut->getFrameCount(), 1);
    EXPECT_LE(cut->getFrameCount(), 2);
}

TEST(AnimationImage, GifElementRoundTripsThroughAZip) {
    factory();
    auto element = vesk::create<CGraphicAnimationImage>();
    auto gif = vesk::create<CGIFAnimation>();
    ASSERT_TRUE(gif->loadGif(fixture("disposal.gif")));
    gif->setLoop(true);
    element->setAnimation(gif);
    wxXmlNode node(wxXML_ELEMENT_NODE, "element");
    wxMemoryOutputStream memory;
    {
        // The inner scope ends the store and the zip stream before the bytes in memory are read
        // back.
        wxZipOutputStream zip(memory, -1, wxConvUTF8);
        auto store = vesk::create<CZipResources>(zip);
        element->writeXml(&node, store.get());
        zip.Close();
    }
    wxXmlNode* child = xml::findChild(&node, "animation");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetAttribute("type"), "gif");
    EXPECT_EQ(child->GetAttribute("count"), "3");
    EXPECT_EQ(child->GetAttribute("loop"), "true");
    EXPECT_EQ(xml::findChild(child, "size")->GetAttribute("x"), "8");
    // Each frame carries its own delay, unlike a plain animation, which writes a single delay for
    // all its frames.
    EXPECT_EQ(xml::findChild(child, "frame2")->GetAttribute("delay"), "300");
    ASSERT_TRUE(xml::findChild(xml::findChild(child, "frame0"), "frame"));

    const wxStreamBuffer* buffer = memory.GetOutputStreamBuffer();
    wxMemoryInputStream in(buffer->GetBufferStart(), memory.GetLength());
    wxZipInputStream zip(in, wxConvUTF8);
    auto catalogue = vesk::create<CZipCatalogue>(zip);
    // The factory makes elements by their own names, which are not the animation kinds:
    // "Animation-Image" gives an element, while "animation" gives nothing at the end of this test.
    auto back = factory()->create("Animation-Image");
    ASSERT_TRUE(back);
    back->readXml(&node, catalogue.get());
    auto* image = dynamic_cast<CGraphicAnimationImage*>(back.get());
    // The cast gives null if another kind was read, which the assertion below catches. Otherwise
    // the pointer shares ownership with the element that holds the animation.
    auto read = vesk::P<CGIFAnimation>::share(dynamic_cast<CGIFAnimation*>(image->getAnimation().get()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getFrameCount(), 3);
    EXPECT_EQ(read->getFrameDelay(1), 200);
    EXPECT_EQ(read->getWidth(), 8);
    EXPECT_TRUE(read->isLoop());

    // An unknown kind leaves the element without animation.
    child->DeleteAttribute("type");
    child->AddAttribute("type", "zip");
    auto unknown = vesk::create<CGraphicAnimationImage>();
    unknown->readXml(&node, catalogue.get());
    EXPECT_FALSE(unknown->hasAnimation());
    EXPECT_FALSE(factory()->create("animation"));
}

TEST(AnimationImage, PlayingElementStepsWhenItsFrameIsDue) {
    Clock clock;
    // The two cases differ at the fourth paint: without loop the element stays on frame 2 and
    // stops playing, with loop it goes back to 0 and plays on.
    struct Case {
        bool loop;
        int lastIndex;
        bool playingAfter;
    } cases[] = {{false, 2, false}, {true, 0, true}};
    for (const Case& c : cases) {
        auto element = vesk::create<CGraphicAnimationImage>();
        element->setPosition(10, 10);
        element->setSize(40, 40);
        auto animation = vesk::create<CAnimation>(100);
        for (int i = 0; i < 3; ++i) animation->addFrame(solid(4, 4, 80), true);
        animation->setLoop(c.loop);
        element->setAnimation(animation);
        element->startAnimation();
        EXPECT_TRUE(element->isAnimationPlaying());
        g_now = 10000;
        // The first paint starts the clock: the frame is due at once.
        EXPECT_EQ(paintOnce(*element), 10);
        EXPECT_EQ(animation->getCurrentIndex(), 0);
        g_now = 10130;
        // The paint comes 30 ms late and steps once. The wait is shortened by that delay, 100 - 30
        // = 70, so the next frame is due at 10200 and lateness doesn't add up over the frames.
        EXPECT_EQ(paintOnce(*element), 70);
        EXPECT_EQ(animation->getCurrentIndex(), 1);
        // A clone shares the animation and its frame.
        auto copy = element->clone();
        // The same pointer, not an equal copy: when one element steps the animation, the other
        // shows the new frame too.
        EXPECT_EQ(dynamic_cast<CGraphicAnimationImage*>(copy.get())->getAnimation().get(), animation.get());
        // Past the frame due at 10200, so the index becomes 2. The paint at 10340 is then past
        // 10300, where the last frame's time ends and loop decides.
        g_now = 10235;
        paintOnce(*element);
        EXPECT_EQ(animation->getCurrentIndex(), 2);
        g_now = 10340;
        paintOnce(*element);
        EXPECT_EQ(animation->getCurrentIndex(), c.lastIndex);
        EXPECT_EQ(element->isAnimationPlaying(), c.playingAfter);
    }
    // A stopped element asks for nothing; an element playing without animation frames every 100 ms.
    auto empty = vesk::create<CGraphicAnimationImage>();
    empty->setSize(20, 20);
    // Never started and without an animation, the element leaves the hint at 0, so it causes no
    // repaints.
    EXPECT_EQ(paintOnce(*empty, 2), 0);
    auto still = vesk::create<CGraphicAnimationImage>();
    still->setAnimation(vesk::create<CAnimation>(100));
    still->startAnimation();
    EXPECT_EQ(paintOnce(*still), 100);
    EXPECT_EQ(empty->getHint(), "Double click to load an animation");
}

}  // namespace
