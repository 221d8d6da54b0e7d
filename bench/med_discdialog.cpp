// A 119-s PAL 16:9 show with the simple menu made into a DVD folder: through the disc production dialog
// (its worker, its wait in 100-ms slices and its pictures), by the DVD creator alone on the same content,
// and by ffmpeg's -target pal-dvd plus dvdauthor over the same frames: the picture zooming from the whole
// to its middle half over the show, with the same tone. The peer makes no menu, so it is set against the
// creator on the same show without a menu, both rendering the zoom inside their timing. Each round writes
// into a fresh folder; the content is produced before the round's timing starts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/app.h>
#include <wx/xrc/xmlres.h>

#include "SimpleMenu.h"
#include "authed/data/Project.h"
#include "brm/filesystem/dvd/DiscCreator.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/production/DiscContentProducers.h"
#include "med/production/MoviediscEncodeStatusDialog.h"
#include "vesk/System.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSeconds = 119;
fs::path g_folder;
std::string g_show;
wxFileName g_theme;
double g_creatorTime = 0;

std::string showText(const std::string& picture, const std::string& tone, int seconds) {
    const std::string d = std::to_string(seconds);
    return "<infile><videotracklist id=\"v\" duration=\"" + d + "\"><track start=\"0\" duration=\"" + d +
           "\" index=\"0\" enabled=\"1\"><filter duration=\"" + d +
           "\" src=\"kenburns/filter_kenburns.filter\"><uri name=\"first\" value=\"file://" + picture +
           "\"/><string name=\"color\" value=\"#202020\"/><float name=\"endz\" value=\"0.275\"/></filter></track>"
           "</videotracklist><audiotracklist id=\"a\" duration=\"" + d + "\"><track start=\"0\" duration=\"" + d +
           "\" index=\"0\" enabled=\"1\"><audio duration=\"" + d +
           "\" starttime=\"0\" volumefactor=\"1\" fade-in=\"0\" fade-out=\"0\" src=\"file://" + tone +
           "\"/></track></audiotracklist></infile>";
}

vesk::P<vesk::IURI> folderUri(const wxFileName& folder) {
    wxString path = folder.GetPath();
    if (!path.EndsWith("/")) path += "/";
    return vesk::getGlobal<vesk::ISystem>()->uriFromPath(med::fromWx(path));
}

fs::path freshFolder(const char* name) {
    const fs::path folder = g_folder / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

vesk::P<brm::discmenuxml::CContent> content() {
    const fs::path work = freshFolder("menuwork");
    auto producer = vesk::create<med::CMenuContentProducer>(
        true, false, false, true, wxString::FromUTF8(g_show), wxString::FromUTF8(g_show),
        wxFileName::DirName(wxString::FromUTF8(work.string())), "Bench", g_theme);
    return producer->produce();
}

class CQuietListener : public vesk::CObject, public virtual brm::filesystem::IDiscCreatorListener {
public:
    void onStreamStatusA(const vesk::String&, int32_t, int32_t, const char*) override {}
    void onStreamStatusB(const vesk::String&, int32_t, int32_t, const char*) override {}
    void onFinalPhaseStart() override {}
    void onFinalPhaseProgress(const vesk::String&, int32_t, int32_t, double) override {}
    void onPreviewImage(const vesk::String&, int32_t, int32_t, int32_t, const uint8_t*, int32_t) override {}
    void onStatusChanged(const vesk::String&, int32_t, int32_t) override {}
    bool isAborted() override { return false; }
    void onEncodeProgress(double, double) override {}
    void onMessage(const vesk::String&, int32_t, int32_t) override {}
};

// The DVD creator on one content into fresh folders; false when it fails.
bool runCreator(brm::discmenuxml::CContent* disc, const fs::path& out, const fs::path& work) {
    auto app = vesk::getGlobal<med::CDivadAvidavApp>();
    std::vector<vesk::P<vesk::IURI>> folders, files;
    auto listener = vesk::create<CQuietListener>();
    try {
        brm::filesystem::dvd::createDiscCreator()->create(
            folderUri(wxFileName::DirName(wxString::FromUTF8(out.string()))).get(),
            folderUri(wxFileName::DirName(wxString::FromUTF8(work.string()))).get(), &folders, &files,
            folderUri(app->getFilterDir()).get(), folderUri(app->getAnimationsDir()).get(),
            folderUri(app->getThemesDir()).get(), folderUri(app->getDownloadedThemesDir()).get(), disc,
            uint64_t(100) << 30, listener.get());
    } catch (...) {
        return false;
    }
    return true;
}

// The show rendered (the zoom), encoded as PAL DVD and authored by ffmpeg and dvdauthor into out.
bool runFfmpegAndDvdauthor(const fs::path& out) {
    const std::string picture = (g_folder / "picture.png").string(), tone = (g_folder / "tone.wav").string();
    const std::string movie = (out / "movie.mpg").string(), disc = (out / "DVD").string();
    // Our show's movement: z from 0 to 0.275 is a view from the whole picture to half its width, about
    // the middle, linear over the show's frames.
    const std::string frames = std::to_string(kSeconds * 25 - 1);
    const std::string zoom = "zoompan=z='1+in/" + frames + "':x='iw/2-iw/zoom/2':y='ih/2-ih/zoom/2':d=1:s=1024x576:fps=25";
    const std::string encode = "ffmpeg -v error -nostdin -y -loop 1 -framerate 25 -i '" + picture + "' -i '" + tone +
                               "' -t " + std::to_string(kSeconds) + " -vf \"" + zoom +
                               ",scale=720:576\" -aspect 16:9 -target pal-dvd '" + movie + "'";
    const std::string author = "VIDEO_FORMAT=PAL dvdauthor -o '" + disc + "' -t '" + movie +
                               "' >/dev/null 2>&1 && VIDEO_FORMAT=PAL dvdauthor -o '" + disc + "' -T >/dev/null 2>&1";
    return std::system(encode.c_str()) == 0 && std::system(author.c_str()) == 0;
}

// The DVD creator alone on the content with the simple menu (the show rendered with its zoom, the menu
// rendered, all encoded and authored); no peer does the menu, so this row has no ratio.
void creatorAlone(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vesk::P<brm::discmenuxml::CContent> disc = content();
        const fs::path out = freshFolder("creator"), work = freshFolder("creatorwork");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!runCreator(disc.get(), out, work)) return state.SkipWithError("the creator failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_creatorTime = total / double(state.iterations());
}

// Ours: the DVD creator on the show without a menu (rendering the zoom, encoding, authoring); "ratio" is
// ffmpeg and dvdauthor doing the same, rendering the zoom inside their timing too, in the same row.
void creatorWithoutMenu(benchmark::State& state) {
    double ours = 0, peer = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto producer = vesk::create<med::CNoMenuContentProducer>(true, false, false, true,
                                                                  wxString::FromUTF8(g_show), wxString::FromUTF8(g_show));
        vesk::P<brm::discmenuxml::CContent> disc = producer->produce();
        const fs::path out = freshFolder("nomenu"), work = freshFolder("nomenuwork");
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        if (!runCreator(disc.get(), out, work)) return state.SkipWithError("the creator failed");
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        const fs::path peerOut = freshFolder("nomenuffmpeg");
        start = std::chrono::steady_clock::now();
        if (!runFfmpegAndDvdauthor(peerOut)) return state.SkipWithError("ffmpeg or dvdauthor failed");
        peer += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["ratio"] = ours > 0 ? peer / ours : 0;
    state.counters["peer_s"] = peer / double(state.iterations());
}

// The dialog on the content with the simple menu; "dialog_over_creator" is its time over the creator
// alone on the same content (the dialog's own cost).
void throughTheDialog(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vesk::P<brm::discmenuxml::CContent> disc = content();
        const fs::path out = freshFolder("dialog");
        auto* dialog = new med::CMoviediscEncodeStatusDialog(nullptr);
        wxString shown;
        dialog->setErrorPresenter([&](const wxString& text) { shown = text; });
        dialog->setCloseStateHook([dialog] {
            wxCommandEvent click(wxEVT_BUTTON, XRCID("AbortButton"));
            dialog->onAbortButton(click);
        });
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool made = dialog->run(wxFileName::DirName(wxString::FromUTF8(out.string())), disc.get(), false);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        dialog->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
        if (!made) return state.SkipWithError(("the dialog's run failed: " + shown.utf8_string()).c_str());
    }
    const double ours = total / double(state.iterations());
    if (g_creatorTime > 0) state.counters["dialog_over_creator"] = ours / g_creatorTime;
}

// The peer alone: ffmpeg rendering the zoom and encoding, dvdauthor authoring, without a menu.
void ffmpegAndDvdauthor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = freshFolder("ffmpeg");
        state.ResumeTiming();
        if (!runFfmpegAndDvdauthor(out)) return state.SkipWithError("ffmpeg or dvdauthor failed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/bench_discdialog.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    g_folder = pattern;
    const std::string picture = (g_folder / "picture.png").string(), tone = (g_folder / "tone.wav").string();
    if (std::system(("ffmpeg -v error -nostdin -y -f lavfi -i 'testsrc=s=1024x576' -frames:v 1 '" + picture + "'").c_str()) ||
        std::system(("ffmpeg -v error -nostdin -y -f lavfi -i 'sine=f=440:r=48000:d=" + std::to_string(kSeconds) +
                     "' -ac 2 '" + tone + "'").c_str()))
        return 1;
    g_show = showText(picture, tone, kSeconds);
    int wxArgc = 1;
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, argv)) return 1;
    wxTheApp->OnInit();
    wxInitAllImageHandlers();
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BENCH_PROGRAM_DIR));
    vesk::getGlobal<med::CDivadAvidavApp>() = app;
    app->getSettings().language = "en-us";
    if (!app->onInit()) return 1;
    const fs::path themes = g_folder / "menutheme";
    fs::create_directories(themes);
    authed::tools::writeSimpleMenuTheme(wxFileName::DirName(wxString::FromUTF8(themes.string())));
    g_theme = wxFileName(wxString::FromUTF8((themes / "simplemenu.authedtheme").string()));

    benchmark::RegisterBenchmark("DvdCreatorAlone", creatorAlone)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("DvdThroughTheDialog", throughTheDialog)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("DvdCreatorWithoutMenu", creatorWithoutMenu)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("FfmpegPalDvdAndDvdauthor", ffmpegAndDvdauthor)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vesk::getGlobal<med::CDivadAvidavApp>() = nullptr;
    fs::remove_all(g_folder);
    return 0;
}
