// A 1 GiB file uploaded as the file production does it after an encoding (the status dialog shown, the
// portal's sign-in from a cached token after the first round, the resumable upload with its progress),
// beside curl -T of the same file to the same upload address of the same local HTTPS server, which reads
// and hashes every byte. Rows run once; repeat with --benchmark_repetitions=3. "ratio" is our throughput
// over curl's (0.9 or more meets the goal).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "curlpp/Http.h"
#include "https_fixture.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/production/EncodeStatusDialog.h"
#include "med/services/VideoPortal.h"
#include "mge/GraphBuilder.h"
#include "oauth2/OAuth2.h"
#include "portal/Portal.h"
#include "vesk/URI.h"

namespace {

namespace fs = std::filesystem;

// The shift is done in 64 bits. This one size, 1,073,741,824 bytes, serves the file, the dialog's
// run and both throughput figures.
constexpr int64_t kSize = int64_t(1) << 30;

fs::path g_root;
// Seconds of the latest curl upload. It stays 0 when CurlUpload was filtered out, and DialogUpload
// then leaves out its ratio.
double g_curl = 0;

httpsfixture::CServers& servers() {
    static httpsfixture::CServers s;
    return s;
}

// Signs in at once with a token, as a user who already allowed the program would.
class CTokenBrowser : public vesk::CObject, public virtual oauth2::ISignInBrowser {
public:
    vesk::String signIn(const vesk::IURI& request, const vesk::String& prefix, int, int, bool&) override {
        std::string text = request.toString().toStdString();
        // The state value is echoed back, as an OAuth client compares it with the one it sent.
        // Everything after "state=" is taken, so it has to be the last parameter of the request.
        std::string state = text.substr(text.find("state=") + 6);
        return prefix + vesk::String::fromStdString("#access_token=good%20token&token_type=Bearer&state=" + state);
    }
};

// The encoding is done already: the file is there.
class CDoneEncoder : public vesk::CObject, public virtual mge::IEncoder {
public:
    bool encode(mge::IGraphWorkListener* listener) override {
        // Reports work once and returns success without writing anything, which leaves the upload
        // as the bulk of the time measured around run().
        listener->onWork(this);
        return true;
    }
};

fs::path movie() {
    // Made on the first call and kept, so g_root must be set before then. A failure is kept too,
    // as an empty path, which main checks.
    static const fs::path file = [] {
        const fs::path made = g_root / "movie.mp4";
        { std::ofstream(made, std::ios::binary).close(); }
        // Growing the empty file leaves a hole that reads as zeros, so 1 GiB is there without
        // being written.
        if (truncate(made.c_str(), kSize) != 0) return fs::path();
        return made;
    }();
    return file;
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void CurlUpload(benchmark::State& state) {
    // --cacert makes curl accept the local server's certificate; main gives our own client the
    // same file.
    const std::string command = "curl -s -o /dev/null --http1.1 --cacert '" + servers().caFile() + "' -T '" +
                                movie().string() + "' '" + servers().good.url("/put?upload_id=1") + "'";
    for (auto _ : state) {
        const double start = now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
        g_curl = now() - start;
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

void DialogUpload(benchmark::State& state) {
    for (auto _ : state) {
        auto* dialog = new med::CEncodeStatusDialog(nullptr);
        std::vector<wxString> errors;
        // Errors are collected here instead of being shown, since nobody is there to dismiss a
        // message. The lambda holds a reference to the vector, which is local to this round.
        dialog->setErrorPresenter([&](const wxString& text) { errors.push_back(text); });
        dialog->setCloseStateHook([dialog] { dialog->abort(); });
        dialog->Show();
        med::dispatchPendingGuiEvents();
        auto encoder = vesk::create<CDoneEncoder>();
        const auto uri = vesk::create<vesk::CURI>(
            med::fromWx(med::toWx(vesk::String::fromStdString("file://" + movie().string()))));
        // The clock starts after the dialog is built and shown, so only run() is measured.
        const double start = now();
        const bool made = dialog->run(nullptr, encoder.get(), uri, kSize, false, true, "T", "D", "a");
        const double took = now() - start;
        // A round counts only if run() succeeded, no error was presented and the video has an
        // address.
        if (!made || !errors.empty() || dialog->getUploadedVideoAddress().empty())
            state.SkipWithError(errors.empty() ? "upload failed" : errors[0].utf8_string().c_str());
        // wx defers the deletion of a top-level window, so events are dispatched once more before
        // the next round begins.
        dialog->Destroy();
        med::dispatchPendingGuiEvents();
        // Both rows send the same number of bytes, so the throughput ratio is the inverse ratio of
        // the times: curl's 1.8 s over our 2.0 s gives 0.9.
        if (g_curl > 0) state.counters["ratio"] = g_curl / took;
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

// Benchmarks run in the order they are registered, so curl's row must stay first for the ratio to
// have its time. Wall time is used because curl is a child process.
BENCHMARK(CurlUpload)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(DialogUpload)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/bench_portal_upload.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    g_root = pattern;
    // The home and XDG folders are moved into the scratch folder before wx and the program start,
    // so that what they look up there does not touch the user's own. A runtime folder has to be
    // accessible to its owner alone.
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const fs::path folder = g_root / variable;
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);
        setenv(variable, folder.c_str(), 1);
    }
    // No session bus: the token stays in memory.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    int wxArgc = 1;
    char* wxArgv[2] = {argv[0], nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    // In a GUI program wx shows log messages in dialogs by default, which could hold up an
    // unattended run.
    wxLog::EnableLogging(false);
    const fs::path programFolder = fs::canonical("/proc/self/exe").parent_path();
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(wxString::FromUTF8(programFolder.string())));
    vesk::getGlobal<med::CDivadAvidavApp>() = app;
    app->getSettings().language = "en-us";
    if (!app->onInit() || movie().empty()) return 1;
    // The server has to be running before its address and certificate file are used below.
    if (!servers().start(PORTAL_PYTHON, PORTAL_SERVER_SCRIPT)) return 1;
    curlpp::http::httpSettings().caFile = servers().caFile();
    auto browser = vesk::create<CTokenBrowser>();
    // The lambda keeps its own reference to the browser and asks for the server's address at each
    // call.
    med::setVideoPortalMaker([browser] {
        portal::youtube::SYoutubeSettings settings;
        settings.uploadHost = servers().good.url("");
        settings.webSite = "https://videos.example.org";
        settings.redirect = "http://127.0.0.1/success.php";
        oauth2::SOAuthEnvironment environment;
        environment.browser = browser;
        return vesk::adopt<portal::youtube::IYoutube>(new portal::youtube::CYoutube(settings, environment));
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    med::setVideoPortalMaker(nullptr);
    servers().stop();
    vesk::getGlobal<med::CDivadAvidavApp>() = nullptr;
    // With an error code remove_all does not throw, so a failed cleanup leaves the exit status at
    // 0.
    std::error_code ignored;
    fs::remove_all(g_root, ignored);
    return 0;
}
