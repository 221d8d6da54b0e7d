// A ten-second slideshow of two pictures over a tone, written by the editor's render writers as a
// picture-only and a sound-only description, encoded to MP4 in the encoder slave with the settings the
// produce workflow makes, and checked with ffprobe. The pictures lie in a folder outside Latin-1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <wx/image.h>

#include "med/app/DivadAvidavApp.h"
#include "med/app/Helpers.h"
#include "med/app/MediaFormats.h"
#include "med/production/EncodeStatusDialog.h"
#include "med/production/MoviediscEncodeProcess.h"
#include "med/production/ProduceWorkflow.h"
#include "med/timeline/TracklistSlideshowXmlWriter.h"
#include "med_test_support.h"
#include "mge/GraphBuilder.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "wxutil/Utils.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;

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

TEST(ProduceMovie, TenSecondsOfPicturesBecomeAnMp4OfTheProfilesSize) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg here";
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
    vesk::getGlobal<med::CDivadAvidavApp>() = app;
    app->setLogManager(vesk::create<med::test::CRecordingLog>());
    app->getSettings().language = "en-us";
    ASSERT_TRUE(app->onInit());
    ASSERT_TRUE(app->getPluginManager()->load());

    const fs::path media = g_root / "Fotos 日本";
    fs::create_directories(media);
    for (const auto& [name, colour] : {std::pair{"rot.jpg", wxColour(200, 30, 30)}, std::pair{"blau.jpg", wxColour(30, 30, 200)}}) {
        wxImage image(640, 360);
        image.SetRGB(wxRect(0, 0, 640, 360), colour.Red(), colour.Green(), colour.Blue());
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8((media / name).string()), wxBITMAP_TYPE_JPEG));
    }
    const fs::path tone = media / "ton.wav";
    ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i 'sine=f=440:r=48000:d=10' -ac 2 '" + tone.string() + "'").c_str()), 0);

    // As the window writes its production: the same items twice, one description of each kind.
    auto write = [&](bool pictures) {
        auto writer = vesk::create<med::CTracklistSlideshowXmlWriter>(false, *wxBLACK, false, true);
        writer->addPicture(wxFileName(wxString::FromUTF8((media / "rot.jpg").string())), 5, 0, 5, 0, *wxWHITE, false,
                           false, true, nullptr, nullptr);
        writer->addPicture(wxFileName(wxString::FromUTF8((media / "blau.jpg").string())), 5, 5, 5, 0, *wxWHITE, false,
                           false, true, nullptr, nullptr);
        writer->addMusicItem(wxFileName(wxString::FromUTF8(tone.string())), 0, 10, true, 1.0);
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
    dialog->setErrorPresenter([&](const wxString& text) { errors.push_back(text); });
    const med::CBitrateCalculatorResult result(1, 1500, 128000, vesk::create<CQuality>(), vesk::create<CAudio>());
    const bool twoPass = med::isTwoPassEncoding(640, 1.0);
    EXPECT_TRUE(twoPass);
    const fs::path target = g_root / "out" / "Urlaub.mp4";
    fs::create_directories(target.parent_path());
    static vesk::P<moviedisc::handler::CMovieDiscHandler> engine(new moviedisc::handler::CMovieDiscHandler());
    auto factory = vesk::create<mge::moviedisc_kmf2::CGraphBuilderFactory>(nullptr, engine.get());
    vesk::P<mge::IGraphBuilder> builder = factory->createElementaryStreamGraphBuilder(
        true, fileUri(target), vesk::String("264"), vesk::String("m4a"), fileUri(g_root / "out" / ""), twoPass, false);
    ASSERT_TRUE(builder);
    mge::VideoEncoderInfo video = med::makeVideoEncoderInfo(
        result, 2, texts, vesk::P<moviedisc::kmfstatus::IProcessListener>(new med::CMoviediscEncodeProcess(dialog, twoPass, 10)));
    mge::AudioEncoderInfo audio = med::makeAudioEncoderInfo(result, texts);
    vesk::P<mge::IEncoder> encoder = builder->createEncoder({video}, {audio}, nullptr);
    ASSERT_TRUE(encoder);
    EXPECT_TRUE(dialog->run(builder.get(), encoder.get(), fileUri(target), 1 << 20, twoPass, false, "", "", ""));
    dialog->Destroy();
    for (const auto& e : errors) ADD_FAILURE() << e.utf8_string();

    const std::string streams = commandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                              "stream=width,height,avg_frame_rate -of default=nw=1 '" + target.string() + "'");
    EXPECT_NE(streams.find("width=640\nheight=360\navg_frame_rate=25/1"), std::string::npos) << streams;
    const double duration = std::atof(
        commandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + target.string() + "'").c_str());
    EXPECT_NEAR(duration, 10.0, 0.04);
    // The first picture is red, the second blue: the renderer found both files in their folder.
    const std::string at = commandOutput("ffmpeg -v error -nostdin -ss 2.5 -i '" + target.string() +
                                         "' -frames:v 1 -vf scale=1:1 -f rawvideo -pix_fmt rgb24 - | od -An -tu1");
    const std::string later = commandOutput("ffmpeg -v error -nostdin -ss 7.5 -i '" + target.string() +
                                            "' -frames:v 1 -vf scale=1:1 -f rawvideo -pix_fmt rgb24 - | od -An -tu1");
    int r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
    std::sscanf(at.c_str(), "%d %d %d", &r1, &g1, &b1);
    std::sscanf(later.c_str(), "%d %d %d", &r2, &g2, &b2);
    EXPECT_GT(r1, b1 + 80) << at;
    EXPECT_GT(b2, r2 + 80) << later;
    vesk::getGlobal<med::CDivadAvidavApp>() = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_producemovie_test", g_root);
}
