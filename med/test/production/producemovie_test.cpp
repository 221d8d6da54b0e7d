// Slideshows written by the editor's render writers as a picture-only and a sound-only description,
// encoded to MP4 in the encoder slave with the settings the produce workflow makes, and checked with
// ffprobe and the pixels of their frames. The pictures lie in a folder outside Latin-1.
#include <gtest/gtest.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/richtext/richtextbuffer.h>

#include "graphics/TextElement.h"
#include "med/wizards/CreditsWizardEditModulesListParser.h"
#include "med/project/CreditsWizardResult.h"
#include "med/services/DivadAvidavApp.h"
#include "med/production/EncodeStatusDialog.h"
#include "med/services/Helpers.h"
#include "med/services/MediaFormats.h"
#include "med/production/MoviediscEncodeProcess.h"
#include "med/wizards/NewProjectWizardResult.h"
#include "med/production/ProduceWorkflow.h"
#include "med/timeline/TracklistSlideshowXmlWriter.h"
#include "med_test_support.h"
#include "mge/GraphBuilder.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "wxutil/Utils.h"

namespace fs = std::filesystem;

namespace {

// Makes small picture, tone, caption and credits shows, has them encoded to MP4, and judges the
// finished movie by what ffprobe and ffmpeg say of it. Both tests go through produceMp4, which
// runs a show's item list once for the pictures and once for the sound before it drives the
// encoder. frameAt then brings single frames back as raw pixels, and the box helpers measure the
// text in them. The tests share g_root, the folder their media and movies go to, and each
// registers an application of its own globally, which it takes out again at its end.
fs::path g_root;

// Gives only what the command prints to standard output; its exit status is dropped. A command
// that fails shows up as short or empty text, so callers have to check the text itself. Appending
// by length keeps the zero bytes of raw frames.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The picture size here is repeated as plain numbers in SFrame, SBox, frameAt, keepFrame and
// lightLines: another size has to be changed in all of them.
class CQuality : public vesk::CObject, public virtual med::profile::IVideoQuality {
public:
    int getWidth() override { return 640; }
    int getHeight() override { return 360; }
    double getQuality() override { return 1; }
    vesk::P<med::profile::IMediaParameter> getParameters() override {
        return vesk::create<med::profile::CMediaParameter>(
            med::profile::ParameterMap{{"vbvsize", "1835008"}, {"bframes", "2"}, {"gop", "12"}});
    }
};

class CAudio : public vesk::CObject, public virtual med::profile::IAudioQuality {
public:
    int getSampleRate() override { return 48000; }
    int getChannels() override { return 2; }
    int getBitrate() override { return 128; }
    double getQuality() override { return 1; }
    vesk::P<med::profile::IMediaParameter> getParameters() override { return nullptr; }
};

vesk::P<vesk::IURI> fileUri(const fs::path& path) { return vesk::uriFromPath(vesk::String::fromStdString(path.string())); }

// The application is registered globally and has its log and language before onInit runs; the
// plugins are loaded after it. The checks are EXPECT because ASSERT cannot be used in a function
// that returns a value.
vesk::P<med::CDivadAvidavApp> startApplication() {
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
    vesk::getGlobal<med::CDivadAvidavApp>() = app;
    app->setLogManager(vesk::create<med::test::CRecordingLog>());
    app->getSettings().language = "en-us";
    EXPECT_TRUE(app->onInit());
    EXPECT_TRUE(app->getPluginManager()->load());
    return app;
}

using WriteItems = std::function<void(med::CTracklistSlideshowXmlWriter&)>;

// As the window writes its production: the same items twice, one description of each kind; then
// encoded as the produce workflow does.
void produceMp4(const vesk::P<med::CDivadAvidavApp>& app, const WriteItems& items, const fs::path& target) {
    // Each call fills a fresh writer, so the item list runs twice and must add the same things
    // both times. The unwanted kind is cleared only after all items are in, which leaves both
    // descriptions made from one list.
    auto write = [&](bool pictures) {
        auto writer = vesk::create<med::CTracklistSlideshowXmlWriter>(false, *wxBLACK, false, true);
        items(*writer);
        if (pictures)
            writer->clearAudioTracks(true);
        else
            writer->clearVideoTracks(true);
        return writer->getInfileXml();
    };
    med::SEncoderTexts texts;
    texts.video = write(true).utf8_string();
    texts.audio = write(false).utf8_string();
    texts.filterUri = wxutil::pathToURI(app->getFilterDir().GetPath()).utf8_string();
    texts.animationsUri = wxutil::pathToURI(app->getAnimationsDir().GetPath()).utf8_string();

    auto* dialog = new med::CEncodeStatusDialog(nullptr);
    std::vector<wxString> errors;
    // Errors are gathered here instead of being shown, and each becomes a test failure at the end
    // of the function.
    dialog->setErrorPresenter([&](const wxString& text) { errors.push_back(text); });
    const med::CBitrateCalculatorResult result(1, 1500, 128000, vesk::create<CQuality>(), vesk::create<CAudio>());
    // The same flag goes to the graph builder, the progress listener and the dialog, which must
    // agree on the number of passes. The check below fails the test if this size and quality no
    // longer lead to two passes.
    const bool twoPass = med::isTwoPassEncoding(640, 1.0);
    EXPECT_TRUE(twoPass);
    fs::create_directories(target.parent_path());
    // Made on the first call and kept until the process ends, since each call's factory is handed
    // its plain pointer.
    static vesk::P<moviedisc::handler::CMovieDiscHandler> engine(
        vesk::adopt(new moviedisc::handler::CMovieDiscHandler()));
    auto factory = vesk::create<mge::moviedisc_kmf2::CGraphBuilderFactory>(nullptr, engine.get());
    // Joining an empty name to the folder adds the closing slash: "/a/out" becomes "/a/out/".
    vesk::P<mge::IGraphBuilder> builder = factory->createElementaryStreamGraphBuilder(
        true, fileUri(target), vesk::String("264"), vesk::String("m4a"), fileUri(target.parent_path() / ""), twoPass, false);
    ASSERT_TRUE(builder);
    mge::VideoEncoderInfo video = med::makeVideoEncoderInfo(
        result, 2, texts,
        vesk::adopt<moviedisc::kmfstatus::IProcessListener>(new med::CMoviediscEncodeProcess(dialog, twoPass, 10)));
    mge::AudioEncoderInfo audio = med::makeAudioEncoderInfo(result, texts);
    vesk::P<mge::IEncoder> encoder = builder->createEncoder({video}, {audio}, nullptr);
    ASSERT_TRUE(encoder);
    EXPECT_TRUE(dialog->run(builder.get(), encoder.get(), fileUri(target), 1 << 20, twoPass, false, "", "", ""));
    dialog->Destroy();
    for (const auto& e : errors) ADD_FAILURE() << e.utf8_string();
}

// The movie's frame at a time, 640 × 360 RGB.
struct SFrame {
    std::string rgb;
    // Points at the three bytes red, green, blue of one pixel; (40, 40) starts at byte (40 * 640 +
    // 40) * 3 = 76920. There is no range check: x must stay within 0 to 639 and y within 0 to 359.
    const unsigned char* at(int x, int y) const { return reinterpret_cast<const unsigned char*>(rgb.data()) + (y * 640 + x) * 3; }
};

SFrame frameAt(const fs::path& movie, double seconds) {
    SFrame frame{commandOutput("ffmpeg -v error -nostdin -ss " + std::to_string(seconds) + " -i '" + movie.string() +
                               "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -")};
    // A missing or short frame is reported, then filled up with zeros to its full size, so that
    // at() and keepFrame can still read every pixel.
    EXPECT_EQ(frame.rgb.size(), size_t(640 * 360 * 3)) << "a frame at " << seconds << " s";
    frame.rgb.resize(size_t(640 * 360 * 3));
    return frame;
}

// Frames for the eye, beside the build: MED_FRAMES_DIR, or build/med/producemovie.
void keepFrame(const SFrame& frame, const std::string& name) {
    const char* chosen = std::getenv("MED_FRAMES_DIR");
    const fs::path folder = chosen ? fs::path(chosen) : fs::path(MED_BIN_DIR).parent_path() / "med" / "producemovie";
    fs::create_directories(folder);
    // An image of this size holds 640 * 360 * 3 bytes in the same order as the frame, which the
    // copy below relies on.
    wxImage image(640, 360);
    std::copy(frame.rgb.begin(), frame.rgb.end(), image.GetData());
    image.SaveFile(wxString::FromUTF8((folder / name).string()), wxBITMAP_TYPE_PNG);
}

// A box of pixels with both edges included: left 100 and right 199 is 100 wide. The starting
// values are inside out, so the first pixel taken in by min and max sets every edge it is compared
// with, and a right edge still below zero means nothing was found.
struct SBox {
    int left = 640, top = 360, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// The ink of a text line drawn alone with Pango: its width and height at a size of 100 pixels.
SBox inkAlone(const std::string& text, const wxString& face, bool bold, bool italic) {
    // Nothing is painted, the layout is only measured, so a tiny surface will do.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, face.empty() ? "Sans" : face.utf8_string().c_str());
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is counted in Pango units, PANGO_SCALE to the pixel, and does not depend on
    // the screen's resolution. The caller scales the result to the drawn width, so only the
    // proportions matter.
    pango_font_description_set_absolute_size(font, 100 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink{};
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return SBox{ink.x, ink.y, ink.x + ink.width - 1, ink.y + ink.height - 1};
}

// The light pixels' rows split into lines at empty rows; each line's bounding box.
std::vector<SBox> lightLines(const SFrame& frame) {
    std::vector<SBox> lines;
    bool inLine = false;
    for (int y = 0; y < 360; ++y) {
        SBox row;
        for (int x = 0; x < 640; ++x) {
            const unsigned char* p = frame.at(x, y);
            // Blue is left out of the test: white and yellow letters count, while the credits'
            // dark blue background, with no red or green, does not.
            if (p[0] > 128 && p[1] > 128) row.left = std::min(row.left, x), row.right = std::max(row.right, x);
        }
        if (row.right < 0) {
            inLine = false;
            continue;
        }
        // The first light row after an empty one opens a new box, and the following rows stretch
        // it. Light rows 100 to 130 give one box 31 high; two lines of text with no empty row
        // between them would come out as one.
        if (!inLine) lines.push_back(SBox{row.left, y, row.right, y});
        SBox& line = lines.back();
        line.left = std::min(line.left, row.left), line.right = std::max(line.right, row.right), line.bottom = y;
        inLine = true;
    }
    return lines;
}

TEST(ProduceMovie, TenSecondsOfPicturesBecomeAnMp4OfTheProfilesSize) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg here";
    auto app = startApplication();

    const fs::path media = g_root / "Fotos 日本";
    fs::create_directories(media);
    // JPEG and the video coding both shift colours a little, so the checks at the end only ask
    // which channel leads, by more than 80 where the source differs by 170.
    for (const auto& [name, colour] : {std::pair{"rot.jpg", wxColour(200, 30, 30)}, std::pair{"blau.jpg", wxColour(30, 30, 200)}}) {
        wxImage image(640, 360);
        image.SetRGB(wxRect(0, 0, 640, 360), colour.Red(), colour.Green(), colour.Blue());
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8((media / name).string()), wxBITMAP_TYPE_JPEG));
    }
    const fs::path tone = media / "ton.wav";
    ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i 'sine=f=440:r=48000:d=10' -ac 2 '" + tone.string() + "'").c_str()), 0);

    const fs::path target = g_root / "out" / "Urlaub.mp4";
    produceMp4(app, [&](med::CTracklistSlideshowXmlWriter& writer) {
        writer.addPicture(wxFileName(wxString::FromUTF8((media / "rot.jpg").string())), 5, 0, 5, 0, *wxWHITE, false,
                          false, true, nullptr, nullptr);
        writer.addPicture(wxFileName(wxString::FromUTF8((media / "blau.jpg").string())), 5, 5, 5, 0, *wxWHITE, false,
                          false, true, nullptr, nullptr);
        writer.addMusicItem(wxFileName(wxString::FromUTF8(tone.string())), 0, 10, true, 1.0);
    }, target);
    // ffprobe prints one "name=value" per line without section marks, so the three values can be
    // searched for as one block.
    const std::string streams = commandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                              "stream=width,height,avg_frame_rate -of default=nw=1 '" + target.string() + "'");
    EXPECT_NE(streams.find("width=640\nheight=360\navg_frame_rate=25/1"), std::string::npos) << streams;
    const double duration = std::atof(
        commandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + target.string() + "'").c_str());
    // One frame at 25 frames a second lasts 0.04 s. A probe that printed nothing gives 0 and fails
    // here.
    EXPECT_NEAR(duration, 10.0, 0.04);
    // The first picture is red, the second blue: the renderer found both files in their folder.
    const std::string at = commandOutput("ffmpeg -v error -nostdin -ss 2.5 -i '" + target.string() +
                                         "' -frames:v 1 -vf scale=1:1 -f rawvideo -pix_fmt rgb24 - | od -An -tu1");
    // The frame is shrunk to a single pixel, which od prints as three decimal numbers. Both times
    // lie in the middle of a picture, well away from the change at 5 s.
    const std::string later = commandOutput("ffmpeg -v error -nostdin -ss 7.5 -i '" + target.string() +
                                            "' -frames:v 1 -vf scale=1:1 -f rawvideo -pix_fmt rgb24 - | od -An -tu1");
    // Starting at zero makes unreadable output fail the comparisons, as 0 is not greater than 0 +
    // 80.
    int r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
    std::sscanf(at.c_str(), "%d %d %d", &r1, &g1, &b1);
    std::sscanf(later.c_str(), "%d %d %d", &r2, &g2, &b2);
    EXPECT_GT(r1, b1 + 80) << at;
    EXPECT_GT(b2, r2 + 80) << later;
    vesk::getGlobal<med::CDivadAvidavApp>() = nullptr;
}


// The new-project wizard's caption over its photo, then the shipped "Title page" credits template:
// the caption's text and its veil lie over the photo, and every credits line keeps its whole ink.
TEST(ProduceMovie, ACaptionOverItsPhotoAndCreditsWithTheirWholeGlyphs) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg here";
    auto app = startApplication();
    const fs::path photo = g_root / "Fotos" / "strand.png";
    fs::create_directories(photo.parent_path());
    wxImage image(640, 360);
    image.SetRGB(wxRect(0, 0, 640, 360), 180, 120, 60);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(photo.string()), wxBITMAP_TYPE_PNG));

    const vesk::P<graphics::CGraphicDocument> caption =
        vesk::create<med::CNewProjectWizardResult>()->makeCaptionDocument("Summer Holiday 2026");
    med::CCreditsWizardEditModulesListParser fading(wxFileName(app->getSkinDir().GetPath(), "creditsmodules.xml"), 1);
    vesk::P<graphics::CGraphicDocument> titlePage;
    // A copy is taken, so the new content box below leaves the parser's own document as it was. If
    // no template has the name, the pointer stays null and the next check ends the test.
    for (int i = 0; i < fading.getCount(); ++i)
        if (fading.getName(i) == "Title page") titlePage = fading.getDocument(i)->clone();
    ASSERT_TRUE(titlePage) << "the shipped Title page template";
    // 100 wide and 56.25 high, the 16:9 shape of the movie.
    titlePage->setContentBox(graphics::CRectD(0, 0, 100, 100 / (16.0 / 9)));
    auto credits = vesk::create<med::CCreditsWizardResult>();
    credits->setType(1);
    credits->setColourBackground(wxColour(0, 0, 96));
    credits->setPosition(1);
    credits->addDocument(titlePage);

    const fs::path target = g_root / "out" / "Strand.mp4";
    produceMp4(app, [&](med::CTracklistSlideshowXmlWriter& writer) {
        writer.addPicture(wxFileName(wxString::FromUTF8(photo.string())), 10, 0, 10, 0, *wxWHITE, false, false, true,
                          nullptr, nullptr);
        writer.addSubtitle(0, caption, 2, 6, 0, 0);
        writer.addCredits(credits, 10, 6, false);
    }, target);

    // The caption: white letters in its box over the veil, the photo untouched around it.
    const SFrame shown = frameAt(target, 5);
    keepFrame(shown, "caption.png");
    int white = 0;
    // The area holds 320 * 72 = 23040 pixels. The bare photo, with 180 as its strongest channel,
    // cannot reach the threshold of 220, so what is counted comes from the caption.
    for (int y = 240; y < 312; ++y)
        for (int x = 160; x < 480; ++x)
            if (const unsigned char* p = shown.at(x, y); p[0] > 220 && p[1] > 220 && p[2] > 220) ++white;
    EXPECT_GT(white, 200) << "the caption's text pixels";
    // A point inside the caption's box. 109 of 180 and 73 of 120 are both about 0.61: the veil
    // darkens the channels alike. The bare photo would be far outside the tolerance.
    const unsigned char* veil = shown.at(190, 304);
    EXPECT_NEAR(veil[0], 109, 15) << "the veil over the photo";
    EXPECT_NEAR(veil[1], 73, 15);
    for (const auto& [x, y] : {std::pair{40, 40}, std::pair{600, 100}, std::pair{320, 200}, std::pair{100, 340}}) {
        const unsigned char* p = shown.at(x, y);
        EXPECT_NEAR(p[0], 180, 8) << x << "," << y;
        EXPECT_NEAR(p[1], 120, 8) << x << "," << y;
        EXPECT_NEAR(p[2], 60, 8) << x << "," << y;
    }

    // The credits: each line as tall, for its width, as the same text drawn alone.
    const SFrame page = frameAt(target, 13);
    keepFrame(page, "credits1.png");
    const std::vector<SBox> lines = lightLines(page);
    ASSERT_EQ(lines.size(), 2u) << "Movie title, A film by";
    int line = 0;
    // Text elements are matched with the found lines by order, so the document must list its texts
    // from top to bottom. Other elements are passed over.
    for (int i = 0; i < titlePage->getCount(); ++i) {
        auto* text = dynamic_cast<graphics::CGraphicText*>(titlePage->getElement(i).get());
        if (!text || !text->getRichTextBuffer()) continue;
        wxRichTextAttr look;
        // The style at the first character stands for the whole text.
        text->getRichTextBuffer()->GetStyle(0, look);
        const std::string words = text->getRichTextBuffer()->GetText().utf8_string();
        SCOPED_TRACE(words);
        ASSERT_LT(line, 2);
        // A line too long for its box wraps, its box grown to show every row: one of the line's beginnings
        // drawn alone has the shape of the drawn first row, and a wrapped line is at least two rows tall.
        const SBox& drawn = lines[size_t(line++)];
        double nearest = 1e9, row = 0;
        // Tries ever longer beginnings that end at a space, then the whole text: "A film by" gives
        // "A", "A film" and "A film by". When no space is left, end is npos, which makes substr
        // take everything and also ends the loop.
        for (size_t end = 0; end != std::string::npos;) {
            end = words.find(' ', end + 1);
            const SBox alone = inkAlone(words.substr(0, end), look.GetFontFaceName(),
                                        look.GetFontWeight() == wxFONTWEIGHT_BOLD, look.GetFontStyle() == wxFONTSTYLE_ITALIC);
            // A beginning 600 wide and 80 high, drawn 300 wide, should be 40 high. A drawn height
            // of 30 would then be 10 short, and the beginning with the smallest difference is
            // kept.
            const double scale = double(drawn.width()) / alone.width();
            if (std::fabs(drawn.height() - alone.height() * scale) < std::fabs(nearest)) {
                nearest = drawn.height() - alone.height() * scale;
                row = alone.height() * scale;
            }
        }
        // With a row of 40, heights from 36 to 44 pass as one row and heights from 72 up as a
        // wrapped line; 55 fails.
        const bool whole = std::fabs(nearest) <= 4 || drawn.height() >= 1.8 * row;
        EXPECT_TRUE(whole) << "the line's ink is cut: " << drawn.width() << " x " << drawn.height() << ", a row "
                           << row;
    }
    EXPECT_EQ(line, 2);
    vesk::getGlobal<med::CDivadAvidavApp>() = nullptr;
}

}  // namespace

// The image handlers have to be registered before the tests run, because they write JPEG and PNG
// files through wxImage.
int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_producemovie_test", g_root);
}
