// The preview module: texts, the skin's pictures and colours, the error codes, the engine's buffer
// listener and the chunk adapter.
#include <sys/stat.h>

#include <fstream>

#include "kmf2/common/AudioChunk.h"
#include "moviedisc/wx/preview/Scale.h"
#include "preview_support.h"

using namespace preview_test;

namespace {

// Tests small parts of the preview module one at a time, without opening a panel: text lookup, the
// skin's pictures and colours, error texts, the buffer listener, the audio chunk adapter and image
// scaling. The skin test writes one-coloured PNG files into subfolders of the scratch folder, so
// the colour of one pixel tells which file was loaded. The text test works on the global CApp and
// leaves its added key there, while the other tests build their own objects.
std::string folder(const std::string& name) {
    const std::string path = scratchFolder() + "/" + name;
    mkdir(path.c_str(), 0755);
    return path;
}

// The ASSERT needs a void function, and a failure leaves just this helper, not the calling test.
void writePicture(const std::string& path, const wxColour& colour, int w = 4, int h = 3) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
}

// Alpha is not read, so the result is opaque and can be compared with wx's stock colours.
wxColour colourOf(wxBitmap* bitmap) {
    const wxImage image = bitmap->ConvertToImage();
    return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
}

}  // namespace

TEST(ModuleTest, TextsAreTheDefaultsOrUntranslated) {
    CApp& app = *vesk::getGlobal<CApp>();
    EXPECT_EQ(app.translate("moviedisc.wx.preview.buffering"), "Buffering...");
    EXPECT_EQ(app.translate("moviedisc.wx.preview.skip"), "Skip to %time%");
    // The placeholder is %volume%; the percent sign after it stays in the text, as in "Volume:
    // 50%".
    EXPECT_EQ(app.translate("moviedisc.wx.preview.volume"), "Volume: %volume%%");
    EXPECT_EQ(app.translate("moviedisc.wx.preview.menu.InfileEncodeProcessLabel"), "Creating preview for: %ID%");
    // A key without a text gives this fixed string and no error. Having been asked for before does
    // not stop the key from resolving once addTexts has supplied it.
    EXPECT_EQ(app.translate("no.such.key"), "untranslated!");
    app.addTexts({{"no.such.key", "Now there"}});
    EXPECT_EQ(app.translate("no.such.key"), "Now there");
    EXPECT_TRUE(app.getHandler());
}

TEST(ModuleTest, SkinTakesTheOverrideFolderFirstAndNeedsTheSkinFolderFile) {
    CSkinManager skin;
    const std::string main = folder("skin_main"), override = folder("skin_override");
    writePicture(main + "/both.png", *wxRED);
    writePicture(override + "/both.png", *wxGREEN);
    writePicture(main + "/main_only.png", *wxBLUE);
    writePicture(override + "/override_only.png", *wxGREEN);
    // DirName takes the whole string as a folder; the plain constructor would read the last part
    // as a file name.
    skin.setSkinFolder(wxFileName::DirName(wxString::FromUTF8(main)));
    skin.setOverrideFolder(wxFileName::DirName(wxString::FromUTF8(override)));

    wxBitmap* both = skin.getBitmap("both.png");
    EXPECT_EQ(colourOf(both), *wxGREEN);
    // The bitmap belongs to the manager, so a caller must not delete it.
    EXPECT_EQ(skin.getBitmap("both.png"), both);  // kept for the skin's life
    EXPECT_EQ(colourOf(skin.getBitmap("main_only.png")), *wxBLUE);
    try {
        // The override folder can replace a picture of the skin but not add one: the file has to
        // exist in the skin folder, and the error names the path there.
        skin.getBitmap("override_only.png");
        FAIL() << "a picture missing from the skin folder must be an error";
    } catch (const CwxPreviewError& error) {
        EXPECT_EQ(error.getCode(), 3);
        EXPECT_EQ(error.getType().toStdString(), "invalidSkinFile");
        EXPECT_EQ(error.getText().toStdString(), "invalid filename: " + main + "/override_only.png");
    }
    try {
        // A default wxFileName is not valid, and the setter itself throws, not a later lookup.
        skin.setSkinFolder(wxFileName());
        FAIL() << "an invalid folder must be an error";
    } catch (const CwxPreviewError& error) {
        EXPECT_EQ(error.getCode(), 2);
        // With start position 0, rfind can match at the beginning alone, which makes this a test
        // for the prefix.
        EXPECT_EQ(error.getText().toStdString().rfind("invalid path: ", 0), 0u);
    }
}

// No folder is set, so the colours are found without one. An unknown name quietly gives black,
// unlike a missing picture, which throws.
TEST(ModuleTest, ColoursAreTheAnalyzersOrBlack) {
    CSkinManager skin;
    EXPECT_EQ(skin.getColour("audio_analyzer_top"), wxColour(26, 182, 255, 255));
    EXPECT_EQ(skin.getColour("audio_analyzer_bottom"), wxColour(0, 51, 179, 255));
    EXPECT_EQ(skin.getColour("audio_analyzer_peak"), wxColour(26, 182, 255, 255));
    EXPECT_EQ(skin.getColour("no_such_colour"), wxColour(0, 0, 0));
}

// The gap at 4 and the unlisted 42 get their number put into the text, while 0 has a text of its
// own. The texts of 1 and 7 differ only in capitals, so a comparison has to respect case.
TEST(ModuleTest, ErrorCodesGiveTheirTypeTexts) {
    const struct {
        int code;
        const char* type;
    } cases[] = {{0, "undefinedError"},  {1, "moviediscerror"}, {2, "invalidSkinManagerPath"},
                 {3, "invalidSkinFile"}, {4, "undefined code 4"}, {5, "XMLError"},
                 {6, "CouldNotCreateExtractor"}, {7, "MoviediscError"}, {42, "undefined code 42"}};
    for (const auto& c : cases) {
        CwxPreviewError error(c.code, "text");
        EXPECT_EQ(error.getType().toStdString(), c.type) << c.code;
        EXPECT_EQ(error.getText().toStdString(), "text");
        EXPECT_EQ(error.getCode(), c.code);
    }
    // Without an engine error the engine's three texts are empty.
    CwxPreviewError engine("Could not create AudioExtractor", nullptr);
    // This constructor sets code 7 itself and accepts a null engine error; the labels stay in the
    // text with nothing after them.
    EXPECT_EQ(engine.getCode(), 7);
    EXPECT_EQ(engine.getText().toStdString(), "Message: Could not create AudioExtractor\nString: \nWhat: \nXml: ");
}

TEST(ModuleTest, BufferListenerReportsTwentyOfTwentyWhileDisabled) {
    CBufferedExtractorListener listener;
    int32_t fill = -1, capacity = -1;
    listener.getState(fill, capacity);
    EXPECT_EQ(fill, 0);
    EXPECT_EQ(capacity, 0);
    // Reports enter through the engine's interface and are read back through the listener. The 99
    // does not show up in the state; the fill of 3 and the capacity of 8 do.
    moviedisc::IBufferListener& engineSide = listener;
    engineSide.clearFlag();
    engineSide.report(99, 3, 8);
    engineSide.setFlag();
    listener.getState(fill, capacity);
    EXPECT_EQ(fill, 3);
    EXPECT_EQ(capacity, 8);
    // Disabling hides the last report of 3 of 8, so to a reader the buffer looks full.
    listener.setEnabled(false);
    listener.getState(fill, capacity);
    EXPECT_EQ(fill, 20);
    EXPECT_EQ(capacity, 20);
}

namespace {

// Gives null from getData(), so the adapter has to work from getSampleData() and getSampleSize().
class CChunk : public vesk::CObject, public virtual kmf2::audio::IAudioChunk {
public:
    explicit CChunk(int bytes) : m_data(size_t(bytes), 7) {}
    double getTimestamp() override { return 1.5; }
    uint8_t* getSampleData() override { return m_data.data(); }
    int32_t getSampleSize() override { return int32_t(m_data.size()); }
    vesk::P<vesk::IMemoryBlock> getData() override { return nullptr; }
    void serialize(vesk::IDataOutStream*) override {}
    bool deserialize(vesk::IDataInStream*) override { return true; }

private:
    std::vector<uint8_t> m_data;
};

}  // namespace

TEST(ModuleTest, ChunkAdapterCountsFramesOfSixteenBitSamples) {
    vesk::P<kmf2::audio::IAudioChunk> chunk(vesk::adopt(new CChunk(4000)));
    vesk::P<CwxPreviewPanel::CKmf2ToMoviediscAudioChunk> adapter(
        vesk::adopt(new CwxPreviewPanel::CKmf2ToMoviediscAudioChunk(chunk, 48000, 2)));
    // 4000 bytes / (2 channels * 2 bytes) = 1000 frames. Asking with -1 gives the size of the
    // whole chunk. The data pointer is the chunk's own, so no samples are copied and the chunk has
    // to outlive their use.
    EXPECT_EQ(adapter->getFrameCount(), 1000);
    EXPECT_EQ(adapter->getByteSize(-1), 4000);
    EXPECT_EQ(adapter->getData(), chunk->getSampleData());
    EXPECT_EQ(adapter->getSampleRate(), 48000);
    EXPECT_EQ(adapter->getChannels(), 2);
}

// Nearest maps the end pixels onto the ends of the target with a step of (4 - 1) / (width - 1).
// For width 7 that is 0.5, so the positions 0, 0.5, 1, 1.5, 2, 2.5, 3 are cut to 0, 0, 1, 1, 2, 2,
// 3. For width 2 it is 3, which takes the first and the last pixel.
TEST(ScaleTest, NearestStepsInSixteenSixteenAndBilinearKeepsTheCorners) {
    const uint32_t row[4] = {0xff000010, 0xff000020, 0xff000030, 0xff000040};
    const struct {
        int width;
        std::vector<uint32_t> nearest;
    } cases[] = {
        {7, {0xff000010, 0xff000010, 0xff000020, 0xff000020, 0xff000030, 0xff000030, 0xff000040}},
        {2, {0xff000010, 0xff000040}},
        {1, {0xff000010}},  // below 2 the step is 0
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> out(size_t(c.width), 0);
        resampleImageNearest(row, 4, 1, 16, out.data(), 0, 0, c.width, 1, c.width * 4);
        EXPECT_EQ(out, c.nearest) << c.width;
    }
    // Into a rectangle of a larger target, leaving the rest alone.
    const uint32_t square[4] = {0xff0000ff, 0xff00ff00, 0xffff0000, 0xffffffff};  // 2 x 2
    std::vector<uint32_t> target(5 * 5, 0x12345678);
    // Strides are in bytes: 8 for two source pixels, 20 for five target ones. The rectangle covers
    // columns and rows 1 to 3, so the first and last target pixels must keep the filling value.
    resampleImage(square, 2, 2, 8, target.data(), 1, 1, 3, 3, 5 * 4);
    EXPECT_EQ(target[0], 0x12345678u);
    EXPECT_EQ(target[1 * 5 + 1], 0xff0000ffu);
    EXPECT_EQ(target[1 * 5 + 3], 0xff00ff00u);
    EXPECT_EQ(target[3 * 5 + 1], 0xffff0000u);
    EXPECT_EQ(target[3 * 5 + 3], 0xffffffffu);
    // The middle is the mean of the four, channel by channel.
    const uint32_t middle = target[2 * 5 + 2];
    // In each colour channel two of the four pixels hold 255 and two hold 0, so the mean is 127.5;
    // the tolerance allows rounding either way.
    EXPECT_NEAR(int(middle >> 16 & 0xff), 127, 1);
    EXPECT_NEAR(int(middle >> 8 & 0xff), 127, 1);
    EXPECT_NEAR(int(middle & 0xff), 127, 1);
    EXPECT_EQ(middle >> 24, 0xffu);
    EXPECT_EQ(target[4 * 5 + 4], 0x12345678u);

    // Covering 2 x 2 with a 4 x 2 picture keeps its middle two columns.
    const uint32_t strip[8] = {row[0], row[1], row[2], row[3], row[0], row[1], row[2], row[3]};
    std::vector<uint32_t> cover(4, 0);
    // The height needs scale 1 and the width just 0.5; the larger one is used so that nothing
    // stays uncovered. The 4-pixel rows then exceed the target by 2 and lose one column on each
    // side.
    coverScale(strip, 4, 2, 16, cover.data(), 2, 2);
    EXPECT_EQ(cover[0], 0xff000020u);
    EXPECT_EQ(cover[1], 0xff000030u);
    EXPECT_EQ(cover[2], 0xff000020u);
    EXPECT_EQ(cover[3], 0xff000030u);
}

int main(int argc, char** argv) { return previewTestMain(argc, argv, "module_test"); }
