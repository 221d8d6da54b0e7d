// The scanner over SANE's "test" backend: sources, frames against scanimage's, the size guard,
// cancelling, closing mid-scan and a library that cannot be loaded.
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <glib.h>
#include <wx/timer.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <cstdlib>
#include <fstream>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/components/AcquireImageDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/Scanner.h"
#include "graphics_test_support.h"
#include "pump_support.h"

using namespace graphics::components;

namespace {

// The backend's folder is named before anything loads the library.
class ScannerEnvironment : public graphics::test::GraphicsEnvironment {
public:
    ScannerEnvironment() : GraphicsEnvironment("graphics_scanner_test", true) {}
    // The settings must be on disk and the variable set before the base class starts, so that
    // whatever it loads already sees them.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "scanner_test.XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a buffer that can be
        // changed. If it fails, the folder stays empty, and TearDown takes that as a sign that
        // there is nothing to remove.
        if (char* dir = mkdtemp(pattern.data())) {
            folder = dir;
            // The list names the "test" backend alone for SANE to load, so the scans do not depend
            // on the scanners attached to the machine.
            std::ofstream(folder + "/dll.conf") << "test\n";
            // The backend's own settings file: two devices.
            std::ofstream(folder + "/test.conf") << "number_of_devices 2\n";
            setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
        }
        GraphicsEnvironment::SetUp();
    }
    void TearDown() override {
        // The base class is taken down first, while the settings folder still exists.
        GraphicsEnvironment::TearDown();
        if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
    }
    // SlowBackend also writes here, through g_env.
    std::string folder;
};

// AddGlobalTestEnvironment returns the base type. The cast gives the tests access to the folder,
// and GoogleTest owns the object.
auto* const g_env = static_cast<ScannerEnvironment*>(::testing::AddGlobalTestEnvironment(new ScannerEnvironment()));

using Options = std::vector<std::pair<std::string, std::string>>;

struct Collector : IImageScanner::IListener {
    // The picture is converted into an image of its own at once, so nothing here depends on the
    // bitmap after the callback returns.
    void onImage(wxBitmap* picture) override { pictures.push_back(picture->ConvertToImage()); }
    std::vector<wxImage> pictures;
};

// Collects the manager's messages in place of showing them, for as long as the object lives. The
// sink captures this, so the destructor must take it out again or a later message would reach a
// dead object.
struct Messages {
    Messages() {
        CScanManager::messageSink() = [this](const wxString& text, const wxString& caption) {
            shown.emplace_back(text.utf8_string(), caption.utf8_string());
            // Called after the message is recorded and while the sender is still waiting, so a
            // test can look at the windows as they are at that moment.
            if (onShown) onShown();
        };
    }
    ~Messages() { CScanManager::messageSink() = nullptr; }
    std::vector<std::pair<std::string, std::string>> shown;
    std::function<void()> onShown;
};

// The source's window is found by its name among the top-level windows. One that is hidden counts
// as gone, even if it has not been deleted yet.
wxWindow* findOptionsWindow() {
    for (wxWindow* w : wxTopLevelWindows)
        if (w->GetName() == "scanner-options" && w->IsShown()) return w;
    return nullptr;
}

// Presses a button of the source's window once it is shown, then runs the next step.
// Waits by the clock, not by a count of posted calls: under load the window can take seconds. A
// retry comes from a GLib timeout, not straight from the posted call: a posted call that posts itself
// again keeps wx's pending-event pass busy, and nothing else (a timer starting the scan) would run.
void pressWhenShown(int id, std::function<void()> then = nullptr,
                    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() +
                                                                     std::chrono::seconds(60)) {
    // The call returns at once and the press happens later, in the event loop that the caller then
    // enters. Everything is captured by value because the caller's arguments are gone by that
    // time.
    wxTheApp->CallAfter([=] {
        wxWindow* window = findOptionsWindow();
        if (!window) {
            // The deadline is set once and handed on through the retries, so waiting again does
            // not extend the 60 seconds.
            if (std::chrono::steady_clock::now() < deadline) {
                // A GLib callback is a plain function with one pointer, so the values for the next
                // try travel in a heap object.
                struct SRetry {
                    int id;
                    std::function<void()> then;
                    std::chrono::steady_clock::time_point deadline;
                };
                g_timeout_add(
                    10,
                    [](gpointer data) -> gboolean {
                        // Takes back ownership of the values, which are freed once the next try
                        // has been posted with copies of them.
                        std::unique_ptr<SRetry> retry(static_cast<SRetry*>(data));
                        pressWhenShown(retry->id, retry->then, retry->deadline);
                        // The timeout fires once. If the window is still not there, the posted
                        // call sets up a new one.
                        return G_SOURCE_REMOVE;
                    },
                    new SRetry{id, then, deadline});
            } else {
                ADD_FAILURE() << "no scanner window";
            }
            return;
        }
        auto* button = wxDynamicCast(window->FindWindow(id), wxButton);
        // A failed assertion leaves this lambda only, not the test, and the next step is then not
        // run.
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        // The event is handled before this returns, so the next step sees the state after the
        // button's handler has run.
        button->GetEventHandler()->ProcessEvent(click);
        if (then) then();
    });
}

class Scanner : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "scanner");
        frame->Show();
    }
    void TearDown() override {
        // The manager is global and outlives the test. Without the reset, the source chosen in one
        // test would serve the scans of the next.
        frame->Destroy();
        vesk::getGlobal<CScanManager>()->setDefaultSource("");
    }

    // Makes one complete scan with a new scanner object and the OK button pressed, and returns
    // what the listener got. A scan without a picture gives an empty list, so callers check the
    // size before they use an element.
    std::vector<wxImage> scan(const Options& options, std::string* source = nullptr) {
        auto scanner = vesk::create<CTwain_MSW>(frame);
        EXPECT_TRUE(scanner->isAvailable());
        for (const auto& [name, value] : options) scanner->presetOption(name, value);
        Collector collector;
        scanner->setListener(&collector);
        // Posted before acquire, because acquire does not return until the source's window is done
        // with. The press runs from the event loop inside it.
        pressWhenShown(wxID_OK);
        auto cancel = vesk::createSignal();
        EXPECT_TRUE(scanner->acquire(cancel.get()));
        if (source) *source = scanner->getSourceName();
        return collector.pictures;
    }

    wxFrame* frame = nullptr;
};

// scanimage's picture of the same options, as 8-bit RGB.
wxImage scanimagePicture(const std::string& device, const Options& options) {
    // The pair "mode", "Gray" becomes --mode='Gray', while "br-x", "40" becomes -x '40'.
    std::string command = "scanimage --format=pnm -d " + device;
    // scanimage names the far corner by the width and height (the near one stays at 0).
    for (const auto& [name, value] : options)
        command += (name == "br-x" ? std::string(" -x ") : name == "br-y" ? std::string(" -y ") : " --" + name + "=") +
                   "'" + value + "'";
    // Error output is dropped. A command that fails gives no data, which ends as an invalid image
    // that expectSamePixels reports.
    command += " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return wxImage();
    std::string data;
    char buffer[65536];
    // Appended by length, since the picture data may contain zero bytes.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) data.append(buffer, n);
    pclose(pipe);
    // Header: magic, then width, height and (but for P4) the largest value, comments between.
    size_t at = 2;
    // Skips blanks and comment lines, then reads the digits and leaves the position on the
    // character after them. The calls must therefore follow the order of the header.
    auto number = [&]() {
        for (;;) {
            while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
            if (at < data.size() && data[at] == '#') {
                while (at < data.size() && data[at] != '\n') ++at;
                continue;
            }
            break;
        }
        long v = 0;
        while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) v = v * 10 + (data[at++] - '0');
        return v;
    };
    if (data.size() < 3 || data[0] != 'P') return wxImage();
    const char kind = data[1];
    const int w = int(number()), h = int(number());
    // A P4 file holds one bit per pixel and has no largest value. Asking for a number here would
    // eat into the picture data.
    const long maxValue = kind == '4' ? 1 : number();
    // Exactly one blank separates the header from the data. Skipping blanks in general could
    // swallow picture bytes that happen to look like them.
    ++at;
    wxImage image(w, h);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    const size_t left = data.size() - at;
    // A largest value above 255 means two bytes for each sample.
    const int sample = maxValue > 255 ? 2 : 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char rgb[3];
            if (kind == '4') {
                // Lines of a 1-bit picture start on a whole byte. With a width of 33 a line takes
                // 5 bytes, and pixel 32 is the top bit of the fifth.
                const size_t i = size_t(y) * ((w + 7) / 8) + x / 8;
                if (i >= left) return wxImage();
                // In this format a set bit is black.
                rgb[0] = rgb[1] = rgb[2] = ((p[i] >> (7 - x % 8)) & 1) ? 0 : 255;
            } else {
                const int channels = kind == '6' ? 3 : 1;
                for (int c = 0; c < channels; ++c) {
                    const size_t i = (size_t(y) * w * channels + size_t(x) * channels + c) * sample;
                    if (i >= left) return wxImage();
                    rgb[c] = p[i];  // the high byte of a 16-bit sample comes first
                }
                // Grey is spread over the three channels, as wxImage stores RGB only.
                if (channels == 1) rgb[1] = rgb[2] = rgb[0];
            }
            image.SetRGB(x, y, rgb[0], rgb[1], rgb[2]);
        }
    return image;
}

// The size has to be compared before the bytes, since the length is taken from the first image and
// memcmp would otherwise read past a smaller second one. wxImage keeps its RGB bytes without gaps
// between lines, so one comparison covers the picture.
void expectSamePixels(const wxImage& got, const wxImage& want, const std::string& what) {
    ASSERT_TRUE(want.IsOk()) << what << ": scanimage gave nothing";
    ASSERT_TRUE(got.IsOk()) << what;
    ASSERT_EQ(got.GetSize(), want.GetSize()) << what;
    EXPECT_EQ(0, std::memcmp(got.GetData(), want.GetData(), size_t(got.GetWidth()) * got.GetHeight() * 3)) << what;
}

TEST_F(Scanner, SelectSourceListsBothDevicesAndTheChoiceServesTheNextScan) {
    auto scanner = vesk::create<CTwain_MSW>(frame);
    ASSERT_TRUE(scanner->isAvailable());
    EXPECT_EQ(scanner->listSources(), (std::vector<std::string>{"test:0", "test:1"}));
    std::vector<std::string> offered;
    // Posted first, because selectSource blocks in its modal dialog. The call runs inside that
    // dialog's loop, notes the names on offer, picks the second and closes it.
    wxTheApp->CallAfter([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxSingleChoiceDialog*>(w); dialog && dialog->IsModal()) {
                wxListBox* list = nullptr;
                for (wxWindow* child : dialog->GetChildren())
                    if (!list) list = dynamic_cast<wxListBox*>(child);  // wxDynamicCast downcasts before it checks
                if (list)
                    for (unsigned i = 0; i < list->GetCount(); ++i) offered.push_back(list->GetString(i).utf8_string());
                dialog->SetSelection(1);
                dialog->EndModal(wxID_OK);
                return;
            }
        // Reached only if no modal choice dialog was found.
        ADD_FAILURE() << "no source dialog";
    });
    EXPECT_TRUE(scanner->selectSource());
    EXPECT_EQ(offered, (std::vector<std::string>{"test:0", "test:1"}));
    std::string used;
    // This scan uses a new scanner object, so the choice has to come from the manager they share,
    // not from the scanner that asked for it.
    const auto pictures = scan({{"resolution", "25"}, {"br-x", "20"}, {"br-y", "20"}}, &used);
    EXPECT_EQ(used, "test:1");
    EXPECT_EQ(pictures.size(), 1u);
}

TEST_F(Scanner, WithoutAChosenSourceTheFirstDeviceScans) {
    std::string used;
    // Depends on the default source being empty, as the fixture leaves it after each test.
    scan({{"resolution", "25"}, {"br-x", "20"}, {"br-y", "20"}}, &used);
    EXPECT_EQ(used, "test:0");
}

TEST_F(Scanner, FramesEqualScanimagesPictureOfTheSameOptions) {
    // One case for each way the samples can arrive. The first is 34 mm wide, which at 25 dpi gives
    // 34 / 25.4 * 25 = 33.5, cut to 33 pixels. Its lines end in a byte with one used bit, so an
    // error in the line length or the bit order shows up.
    const std::vector<std::pair<std::string, Options>> cases = {
        {"1-bit grey, 33 wide",
         {{"mode", "Gray"}, {"depth", "1"}, {"resolution", "25"}, {"br-x", "34"}, {"br-y", "12"},
          {"test-picture", "Color pattern"}}},
        {"8-bit grey", {{"mode", "Gray"}, {"depth", "8"}, {"resolution", "25"}, {"br-x", "40"}, {"br-y", "30"},
                        {"test-picture", "Color pattern"}}},
        {"16-bit grey", {{"mode", "Gray"}, {"depth", "16"}, {"resolution", "25"}, {"br-x", "40"}, {"br-y", "30"},
                         {"test-picture", "Color pattern"}}},
        {"colour", {{"mode", "Color"}, {"depth", "8"}, {"resolution", "25"}, {"br-x", "40"}, {"br-y", "30"},
                    {"test-picture", "Color pattern"}}},
        {"three-pass colour", {{"mode", "Color"}, {"depth", "8"}, {"three-pass", "yes"}, {"resolution", "25"},
                               {"br-x", "40"}, {"br-y", "30"}, {"test-picture", "Color pattern"}}},
    };
    for (const auto& [what, options] : cases) {
        const auto pictures = scan(options);
        ASSERT_EQ(pictures.size(), 1u) << what;
        // The comparison names test:0 because a scan without a chosen source takes the first
        // device.
        expectSamePixels(pictures[0], scanimagePicture("test:0", options), what);
    }
    const auto narrow = scan(cases[0].second);
    ASSERT_EQ(narrow.size(), 1u);
    // Makes sure that the width is still not a multiple of 8. Otherwise the first case would pass
    // without testing the unused bits at the line ends.
    EXPECT_EQ(narrow[0].GetWidth(), 33);
}

// scanimage writes the wasted bytes into its picture; the scanner leaves them out of each line.
TEST_F(Scanner, WastedPixelsAtTheLineEndsAreLeftOut) {
    const Options whole = {{"mode", "Color"}, {"resolution", "25"}, {"br-x", "40"}, {"br-y", "30"},
                           {"test-picture", "Color pattern"}};
    Options lossy = whole;
    lossy.emplace_back("ppl-loss", "5");
    const auto full = scan(whole), cut = scan(lossy);
    ASSERT_EQ(full.size(), 1u);
    ASSERT_EQ(cut.size(), 1u);
    ASSERT_EQ(cut[0].GetWidth(), full[0].GetWidth() - 5);
    // The lost pixels are at the right, so the shorter lines must equal the left part of the full
    // picture. If the waste were read as pixels, the lines would shift against each other.
    expectSamePixels(cut[0], full[0].GetSubImage(wxRect(0, 0, cut[0].GetWidth(), cut[0].GetHeight())), "ppl-loss");
}

TEST_F(Scanner, AHandScannerFrameOfUnknownLengthIsTakenWhole) {
    const Options options = {{"mode", "Color"}, {"resolution", "25"}, {"hand-scanner", "yes"}, {"br-y", "60"},
                             {"test-picture", "Color pattern"}};
    const auto pictures = scan(options);
    ASSERT_EQ(pictures.size(), 1u);
    expectSamePixels(pictures[0], scanimagePicture("test:0", options), "hand scanner");
}

TEST_F(Scanner, AFrameOverTheLimitShowsTheErrorAndTheSourceWindowStays) {
    Messages messages;
    auto scanner = vesk::create<CTwain_MSW>(frame);
    // 1200 dpi colour over 80 x 100 mm is about 53 MB.
    scanner->presetOption("mode", "Color");
    scanner->presetOption("resolution", "1200");
    Collector collector;
    scanner->setListener(&collector);
    bool stayed = false;
    // Runs while the error is being shown. The window must still be there, and the posted Cancel
    // then ends the scan, which would otherwise go on waiting for another try.
    messages.onShown = [&] {
        stayed = findOptionsWindow() != nullptr;
        pressWhenShown(wxID_CANCEL);
    };
    pressWhenShown(wxID_OK);
    auto cancel = vesk::createSignal();
    // True although no picture came: the error was shown to the user and the source's window was
    // closed in the ordinary way.
    EXPECT_TRUE(scanner->acquire(cancel.get()));
    EXPECT_TRUE(collector.pictures.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first,
              "Image could not be received from the scanner.\nPlease try a smaller resolution and try again.");
    EXPECT_EQ(messages.shown[0].second, "Error");
    EXPECT_TRUE(stayed);
}

TEST_F(Scanner, CancelInTheSourceWindowEndsWithoutAPicture) {
    auto scanner = vesk::create<CTwain_MSW>(frame);
    Collector collector;
    scanner->setListener(&collector);
    pressWhenShown(wxID_CANCEL);
    auto cancel = vesk::createSignal();
    // Cancelling is an ordinary end too, so acquire gives true and the empty collector is what
    // tells the cases apart.
    EXPECT_TRUE(scanner->acquire(cancel.get()));
    EXPECT_TRUE(collector.pictures.empty());
    EXPECT_EQ(findOptionsWindow(), nullptr);
}

TEST_F(Scanner, TheCancelSignalMidScanStopsTheSlowTransfer) {
    auto scanner = vesk::create<CTwain_MSW>(frame);
    // With reads of 16 bytes and a delay before each, the transfer is still running when the
    // signal is set.
    scanner->presetOption("read-delay", "yes");
    scanner->presetOption("read-delay-duration", "200000");
    scanner->presetOption("read-limit", "yes");
    scanner->presetOption("read-limit-size", "16");
    Collector collector;
    scanner->setListener(&collector);
    auto cancel = vesk::createSignal();
    // The signal is set from a second posted call, after the handler of the OK button has
    // returned, so it reaches a scan that has already begun.
    pressWhenShown(wxID_OK, [&] { wxTheApp->CallAfter([&] { cancel->set(); }); });
    EXPECT_TRUE(scanner->acquire(cancel.get()));
    EXPECT_TRUE(collector.pictures.empty());
    scanner = nullptr;  // joins nothing further: the worker has gone
}

TEST_F(Scanner, TheDialogScansAndHidingItMidScanCancels) {
    auto* dialog = new CAcquireImageDialog(frame, nullptr);
    dialog->Show();
    pressWhenShown(wxID_OK);
    // Returns when the scan is over, so the picture can be checked on the next line.
    dialog->fromScanner();
    ASSERT_NE(dialog->getPicture(), nullptr) << "the default scan arrives";
    EXPECT_FALSE(dialog->isScanning());
    EXPECT_FALSE(dialog->getPreviewEditor()->isCaptionVisible());
    EXPECT_TRUE(dialog->m_importButton->IsEnabled());

    auto* second = new CAcquireImageDialog(frame, nullptr);
    second->Show();
    bool scanning = false;
    pressWhenShown(wxID_OK, [&] {
        // Noted before the dialog is hidden, since hiding it cancels the scan and the state would
        // no longer show that one was running.
        scanning = second->isScanning();
        second->Show(false);
    });
    second->fromScanner();
    EXPECT_TRUE(scanning);
    EXPECT_EQ(second->getPicture(), nullptr) << "no frame reaches a hidden dialog";
    EXPECT_FALSE(second->isScanning());
    // Runs the events that are still waiting, so that a source window with its closing still
    // queued has gone before it is looked for.
    vesk::test::pumpEvents([] { return false; }, 20, true);
    EXPECT_EQ(findOptionsWindow(), nullptr);
    second->Destroy();
    dialog->Destroy();
}

// The backend's settings for the scans that follow, put back when it goes: a transfer of 16 bytes
// every 0.2 s, so a frame takes minutes and only a cancel ends it.
struct SlowBackend {
    SlowBackend() {
        // Opening the stream replaces the whole file, and the temporary closes it at the end of
        // the statement. The settings are thus on disk before the test goes on to open the device.
        std::ofstream(g_env->folder + "/test.conf")
            << "number_of_devices 2\nread-limit true\nread-limit-size 16\nread-delay true\nread-delay-duration 200000\n";
    }
    ~SlowBackend() { std::ofstream(g_env->folder + "/test.conf") << "number_of_devices 2\n"; }
};

TEST_F(Scanner, ClosingTheModalDialogMidScanCancelsTheTransferAndEndsIt) {
    // Declared first, so it is destroyed last and the normal settings return after the scan has
    // ended.
    SlowBackend slow;
    auto* dialog = new CAcquireImageDialog(frame, nullptr);
    bool scanning = false;
    // Started by a timer inside the modal loop, as a menu choice would start it: from a CallAfter (wx's
    // idle time) the scan's own event loop would run no idle time and no CallAfter of its own. The
    // button is looked for from there too: posted before, its calls that post themselves again would
    // keep the modal loop's pending-event pass busy, and the timer would never fire.
    wxTimer start;
    start.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The button is pressed during fromScanner below, which runs its own event loop inside the
        // modal one.
        pressWhenShown(wxID_OK, [&] {
            scanning = dialog->isScanning();
            // Closing is posted so that the button's handler and this step return first. The close
            // then arrives in the middle of the transfer.
            wxTheApp->CallAfter([&] { dialog->Close(); });
        });
        dialog->fromScanner();
    });
    start.StartOnce(1);
    // Returns once both loops have ended: the close cancels the scan, and the dialog gives the
    // result of a cancelled one. Had the scan run on, this line would block for minutes.
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(scanning);
    EXPECT_EQ(dialog->getPicture(), nullptr);
    EXPECT_FALSE(dialog->isScanning());
    vesk::test::pumpEvents([] { return false; }, 20, true);
    EXPECT_EQ(findOptionsWindow(), nullptr);
    dialog->Destroy();
}

TEST_F(Scanner, DestroyingTheDialogMidScanWaitsForTheScanToEnd) {
    SlowBackend slow;
    auto* dialog = new CAcquireImageDialog(frame, nullptr);
    bool gone = false;
    dialog->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        // Destroy events travel up from child windows as well, so the object has to be compared.
        // Without that, the first child to go would count as the dialog.
        if (event.GetEventObject() == dialog) gone = true;
        event.Skip();
    });
    dialog->Show();
    // Destroy is called while fromScanner is still on the stack. Deleting the dialog at once would
    // leave that method running on a dead object.
    pressWhenShown(wxID_OK, [&] { wxTheApp->CallAfter([&] { dialog->Destroy(); }); });
    dialog->fromScanner();
    // The dialog outlives its own scan; it goes once the scan has ended.
    EXPECT_FALSE(gone);
    // Ends as soon as the dialog has gone; the number is just an upper limit.
    vesk::test::pumpEvents([&] { return gone; }, 30000, true);
    EXPECT_TRUE(gone);
    EXPECT_EQ(findOptionsWindow(), nullptr);
}

TEST(ScanFrames, TheConverterChecksSizesBeforeReading) {
    wxImage picture;
    // The buffer really holds 64 bytes, while some of the headers below promise far more. A
    // converter that trusted the header would read past its end.
    const std::vector<uint8_t> bytes(64, 0xFF);
    struct Case {
        const char* what;
        SScanFrame frame;
        size_t size;
        bool ok;
    };
    // The numbers are bytes a line, pixels a line, lines and depth. 33 one-bit pixels need 5
    // bytes, as 4 hold just 32. The colour frame needs 3 lines of 12 bytes, 36 in all, but has 24.
    // A length of -1 is refused as well, so the real number of lines must be filled in before
    // converting.
    const Case cases[] = {
        {"33 pixels, 1 bit, 5 bytes a line", {SScanFrame::kGray, true, 5, 33, 2, 1}, 10, true},
        {"line too short for its pixels", {SScanFrame::kGray, true, 4, 33, 2, 1}, 8, false},
        {"frame ends early", {SScanFrame::kRGB, true, 12, 4, 3, 8}, 24, false},
        {"unknown length", {SScanFrame::kGray, true, 4, 4, -1, 8}, 64, false},
        {"depth 4", {SScanFrame::kGray, true, 4, 8, 2, 4}, 8, false},
        {"no lines", {SScanFrame::kGray, true, 4, 4, 0, 8}, 8, false},
        {"huge header", {SScanFrame::kGray, true, 1 << 30, 1 << 30, 1 << 30, 8}, 64, false},
    };
    for (const Case& c : cases) {
        // A new image for each case, so that no result of the one before is carried over.
        picture = wxImage();
        EXPECT_EQ(convertScanFrame(c.frame, bytes.data(), c.size, picture), c.ok) << c.what;
    }
    // Set 1-bit grey samples are black.
    picture = wxImage();
    // Nine pixels take two bytes. The top bit of the first byte is pixel 0, so that one is black
    // and pixel 1 is white.
    const uint8_t line[2] = {0x80, 0x00};
    ASSERT_TRUE(convertScanFrame({SScanFrame::kGray, true, 2, 9, 1, 1}, line, 2, picture));
    EXPECT_EQ(picture.GetRed(0, 0), 0);
    EXPECT_EQ(picture.GetRed(1, 0), 255);
    // The guard counts real bytes: a 1-bit frame is not free.
    EXPECT_EQ(scanFrameBytes({SScanFrame::kGray, true, 5, 33, 100, 1}), 500);
    // The product is 3,000,000,000, more than a 32-bit int can hold, so the count has to be made
    // in 64 bits.
    EXPECT_EQ(scanFrameBytes({SScanFrame::kRGB, true, 30000, 10000, 100000, 8}), int64_t(30000) * 100000);
}

TEST(ScanManager, AMissingLibraryShowsTheInformationAndGivesNoScanner) {
    Messages messages;
    // A copy, because libraryName gives a reference to the very string that is changed next.
    const std::string saved = CScanManager::libraryName();
    CScanManager::libraryName() = "libframeloom-no-such-scanner.so";
    auto* dialog = new CAcquireImageDialog(nullptr, nullptr);
    EXPECT_EQ(vesk::getGlobal<CScanManager>()->getScanner(dialog), nullptr);
    // Building the menu asks for the scanner again, and with none to be had it leaves out both
    // scanner entries but keeps the one for files.
    std::unique_ptr<wxMenu> menu(dialog->buildImportMenu(true));
    EXPECT_EQ(menu->FindItem(CAcquireImageDialog::kFromScanner), nullptr);
    EXPECT_EQ(menu->FindItem(CAcquireImageDialog::kSelectSource), nullptr);
    EXPECT_NE(menu->FindItem(CAcquireImageDialog::kFromFile), nullptr);
    dialog->Destroy();
    // Put back before the assertion below, which would leave the test on failure and pass the
    // wrong name on to the tests that follow.
    CScanManager::libraryName() = saved;
    // Two attempts, two messages: one from the direct call and one from building the menu.
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const auto& [text, caption] : messages.shown) {
        EXPECT_EQ(text, "Scanner could not be initialized. Scanning not possible.");
        EXPECT_EQ(caption, "Information");
    }
}

TEST(ScanManager, WithTheLibraryTheImportMenuOffersTheScanner) {
    auto* dialog = new CAcquireImageDialog(nullptr, nullptr);
    // The menu belongs to the caller, here as above, and the pointer deletes it.
    std::unique_ptr<wxMenu> menu(dialog->buildImportMenu(true));
    EXPECT_NE(menu->FindItem(CAcquireImageDialog::kFromScanner), nullptr);
    EXPECT_NE(menu->FindItem(CAcquireImageDialog::kSelectSource), nullptr);
    dialog->Destroy();
}

}  // namespace
