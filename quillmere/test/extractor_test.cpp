// The rendered video source: pictures in the encoder's layouts are the rendered frames converted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DataExtractor.h"
#include "core/Movie.h"
#include "kmf2/common/ColourConversion.h"

using namespace quillmere;
namespace kc = kmf2::common;

namespace {

// Two seconds: a picture of the blank filter fading through a crossfade into another colour, then a fade out.
std::string show() {
    // At 25 frames per second the crossfade covers frames 25 to 29 and the fade-out begins at
    // frame 38, since 1.5 s falls between 37 and 38. The conversion is thus compared on still,
    // mixed and darkening pictures.
    return "<infile><videotracklist id=\"v\" duration=\"2\">"
           "<track start=\"0\" duration=\"1.2\" index=\"-100000\" enabled=\"1\"><filter duration=\"1.2\" "
           "src=\"blankfilter/filter_blank.filter\"><string name=\"backgroundType\" value=\"bt_singlecolor\"/>"
           "<string name=\"color\" value=\"#d0a020\"/></filter></track>"
           "<track start=\"1\" duration=\"1\" index=\"-99999\" enabled=\"1\"><filter duration=\"1\" "
           "src=\"blankfilter/filter_blank.filter\"><string name=\"backgroundType\" value=\"bt_singlecolor\"/>"
           "<string name=\"color\" value=\"#3366cc\"/></filter></track>"
           "<track start=\"1\" duration=\"0.2\" index=\"0\" enabled=\"1\"><filter duration=\"0.2\" "
           "src=\"crossfade/transition_crossfade.m3danim\"/></track>"
           "<track start=\"1.5\" duration=\"0.5\" index=\"10000001\" enabled=\"1\"><filter duration=\"0.5\" "
           "src=\"fadefilter/filter_fade.filter\"><boolean name=\"fadein\" value=\"false\"/></filter></track>"
           "</videotracklist><audiotracklist id=\"a\" duration=\"2\"/></infile>";
}

// Parses the movie anew on each call, so two sources share no playing position and can be stepped
// side by side.
vesk::P<CRenderedVideoSource> source(int w, int h) {
    core::RenderSettings settings;
    settings.width = w;
    settings.height = h;
    return vesk::create<CRenderedVideoSource>(core::parseMovie(show()), settings, 25, 1);
}

// Copies the picture's data, so the result does not depend on how long the picture lives. A null
// picture, one of another class or one without data gives an empty vector.
std::vector<uint8_t> bytes(kc::IKMFPicture* picture) {
    auto* base = vesk::dynamicCast<kc::CPictureBase>(picture);
    if (!base || !base->getData()) return {};
    return std::vector<uint8_t>(base->getData()->getData(), base->getData()->getData() + base->getData()->getSize());
}

// The encoder's own conversion of 32-bit rows: NV12, or YV12 with V before U.
std::vector<uint8_t> converted(const std::vector<uint8_t>& rgb, int w, int h, int32_t layout) {
    // A full luma plane and two chroma planes of a quarter each: for 320 x 240 that is 76,800 + 2
    // * 19,200 = 115,200 bytes.
    std::vector<uint8_t> planes(size_t(w) * h * 3 / 2);
    uint8_t* luma = planes.data();
    uint8_t* chroma = luma + size_t(w) * h;
    // NV12 interleaves its chroma in one plane, so one pointer is enough. The planar conversion
    // takes the U target before the V target; handing it the second quarter for U, at byte 96,000
    // for 320 x 240, puts V first.
    if (layout == kc::kPictureNV12) kc::rgbToNv12(w, h, rgb.data(), luma, chroma);
    else kc::rgbToYuv420Planar(w, h, rgb.data(), luma, chroma + size_t(w / 2) * (h / 2), chroma);
    return planes;
}

}  // namespace

class RenderedLayout : public ::testing::TestWithParam<int32_t> {};

TEST_P(RenderedLayout, PicturesAreTheRenderedFramesConverted) {
    const int32_t layout = GetParam();
    constexpr int kW = 320, kH = 240;
    // The first source never gets a layout and stays RGB, which makes it the reference for the
    // second.
    vesk::P<CRenderedVideoSource> rgb = source(kW, kH), yuv = source(kW, kH);
    ASSERT_TRUE(yuv->choosePictureLayout(layout));
    int frames = 0;
    while (vesk::P<kc::IKMFPicture> reference = rgb->getNextPicture()) {
        vesk::P<kc::IKMFPicture> picture = yuv->getNextPicture();
        ASSERT_TRUE(picture) << "frame " << frames;
        ASSERT_EQ(picture->getType(), layout);
        EXPECT_EQ(picture->getTimestamp(), reference->getTimestamp());
        EXPECT_EQ(bytes(picture.get()), converted(bytes(reference.get()), kW, kH, layout)) << "frame " << frames;
        ++frames;
    }
    // 2 s * 25 = 50. The count guards against a loop that ends early, and the next line against a
    // converted source that runs longer than its reference.
    EXPECT_EQ(frames, 50);
    EXPECT_FALSE(yuv->getNextPicture());
}

TEST_P(RenderedLayout, FramesStartedBeforeTheChoiceComeInTheNewLayout) {
    const int32_t layout = GetParam();
    vesk::P<CRenderedVideoSource> video = source(64, 48);
    // Taking one picture first lets rendering begin in RGB before the layout changes.
    ASSERT_EQ(video->getNextPicture()->getType(), kc::kPictureRGB);
    ASSERT_TRUE(video->choosePictureLayout(layout));
    vesk::P<kc::IKMFPicture> next = video->getNextPicture();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->getType(), layout);
    // The second picture is at 0.04 s, so the switch neither drops nor repeats a frame.
    EXPECT_DOUBLE_EQ(next->getTimestamp(), 1.0 / 25);
}

// The encoder chooses the layout before its format's slave is up: the first frames render meanwhile, and
// choosing the same layout again hands them out in order.
TEST_P(RenderedLayout, TheChoiceStartsTheFirstFrames) {
    const int32_t layout = GetParam();
    vesk::P<CRenderedVideoSource> video = source(64, 48);
    ASSERT_TRUE(video->choosePictureLayout(layout));
    // The status is read before the first getNextPicture(), so it is the choice alone that has put
    // the source ahead.
    EXPECT_EQ(video->getBufferStatus(), CRenderedVideoSource::kAhead);
    ASSERT_TRUE(video->choosePictureLayout(layout));
    for (int k = 0; k < 3; ++k) {
        vesk::P<kc::IKMFPicture> next = video->getNextPicture();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->getType(), layout);
        // Expected times are 0, 0.04 and 0.08 s: the repeated choice must not lose the frames
        // already started.
        EXPECT_DOUBLE_EQ(next->getTimestamp(), k / 25.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RenderedLayout, ::testing::Values(kc::kPictureNV12, kc::kPictureYV12),
                         [](const auto& info) { return info.param == kc::kPictureNV12 ? "NV12" : "YV12"; });

// The parameterized tests run under the prefix "Layouts/", so this plain test can share their
// suite name.
TEST(RenderedLayout, OddSizesAndOtherLayoutsStayRGB) {
    // Chroma is halved in both directions, so an odd width (63) or an odd height (47) is refused.
    // The last two cases have even sizes and fail on the layout alone.
    struct Case {
        int w, h;
        int32_t layout;
    } cases[] = {{63, 48, kc::kPictureNV12}, {64, 47, kc::kPictureYV12}, {64, 48, kc::kPictureYUY2}, {64, 48, 99}};
    for (const Case& c : cases) {
        vesk::P<CRenderedVideoSource> video = source(c.w, c.h);
        EXPECT_FALSE(video->choosePictureLayout(c.layout)) << c.w << "x" << c.h << " layout " << c.layout;
        // A refused choice must leave the source usable in its former layout.
        EXPECT_EQ(video->getNextPicture()->getType(), kc::kPictureRGB);
    }
}
