// The acquire-image dialog for real: before a picture, files and the clipboard, crops, turns and
// mirrors, the recent list, scanned pictures, downloads from a local server and the editor's commands.
#include <filesystem>
#include <gtest/gtest.h>
#include <glob.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/imaggif.h>
#include <wx/anidecod.h>
#include <wx/wfstream.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "clip_holder_support.h"
#include "curlpp/Http.h"
#include "graphics/Clipboard.h"
#include "graphics/SkinManager.h"
#include "graphics/components/AcquireImageDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ModalFrame.h"
#include "graphics/components/PictureBytes.h"
#include "graphics_test_support.h"
#include "pump_support.h"
#include "vesk/System.h"

using namespace graphics;
using namespace graphics::components;

namespace {

// Registered while statics are initialised. gtest takes ownership and calls the environment's
// SetUp only when the tests are run, so XDG_CACHE_HOME is already set by then although g_cache is
// defined after this.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_acquire_test", true));

// Each test program keeps its downloads in a private folder of its own, so cases running side by side
// do not see each other's files; it goes at exit.
const std::string g_cache = [] {
    // mkdtemp writes the chosen name over the six X's, so it needs a modifiable buffer, and the
    // pointer it returns points into this string.
    std::string pattern = (std::filesystem::temp_directory_path() / "acquire_cache.XXXXXX").string();
    const char* dir = mkdtemp(pattern.data());
    if (!dir) return std::string();
    setenv("XDG_CACHE_HOME", dir, 1);
    // Static, so the captureless lambda given to atexit can use it. It is constructed before the
    // handler is registered, and is therefore destroyed only after the handler has run.
    static std::string kept = dir;
    std::atexit([] { std::system(("rm -rf '" + kept + "'").c_str()); });
    return kept;
}();

// Returns an empty string when no folder can be made. The caller removes the folder; nothing here
// does it at exit.
std::string tempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "acquire_test.XXXXXX").string();
    const char* dir = mkdtemp(pattern.data());
    return dir ? dir : "";
}

// A picture whose every pixel differs, so that turns and crops show in the bytes.
wxImage patterned(int w, int h) {
    wxImage image(w, h);
    // Red follows the column, green the row and blue the running index. In a 3 x 2 picture the
    // pixel (2, 1) gets red 14, green 11 and blue 2 + 1 * 3 = 5. The factors 7 and 11 are odd, so
    // red and green repeat only after 256 columns or rows.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.SetRGB(x, y, (x * 7) & 255, (y * 11) & 255, (x + y * w) & 255);
    return image;
}

// The sizes are compared first, so memcmp reads the same number of bytes, three per pixel, from
// both. Alpha is kept apart in a wxImage and is not compared.
bool samePixels(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

// The dialog under test with two replacements: messages are collected, where a real box would
// block the test until someone clicked, and the download limit can be set by each case.
class CRecordingDialog : public CAcquireImageDialog {
public:
    using CAcquireImageDialog::CAcquireImageDialog;
    void showMessage(const wxString& text, const wxString& caption) override {
        messages.emplace_back(text.utf8_string(), caption.utf8_string());
    }
    long downloadTimeLimit() const override { return limit; }
    std::vector<std::pair<std::string, std::string>> messages;
    long limit = 10000;
};

// Answers every file dialog with the next prepared path and keeps the filter.
class CAnsweringApp : public CApp {
public:
    wxArrayString showFileDialog(wxWindow*, const wxString&, const wxString& filter, const wxString&, bool, int,
                                 const wxString&) override {
        wildcard = filter;
        wxArrayString files;
        // Once the answers are used up the list comes back empty, so a test that queues too few
        // paths does not block either.
        if (!answers.empty()) {
            files.Add(answers.front());
            answers.erase(answers.begin());
        }
        return files;
    }
    std::vector<wxString> answers;
    wxString wildcard;
};

// The first modal dialog of that class gets the action, then ends with the code unless the action ended it.
template <class D>
void whenModal(std::function<void(D*)> action, int code, int tries = 100) {
    // CallAfter only queues the work, and the modal dialog's own event loop runs it. whenModal
    // therefore has to come before the call that opens the dialog. The closure copies the action,
    // since this function has long returned by then.
    wxTheApp->CallAfter([=] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<D*>(w); dialog && dialog->IsModal()) {
                action(dialog);
                // The action may have closed the dialog, for instance by pressing Ready, and
                // EndModal may be called only on a dialog that is still modal. If the action left
                // it open, this ends it so that the test cannot hang.
                if (dialog->IsModal()) dialog->EndModal(code);
                return;
            }
        // The dialog may not be up yet, so the search queues itself again. With the default of 100
        // tries it looks 101 times before the test fails.
        if (tries > 0) whenModal<D>(action, code, tries - 1);
        else ADD_FAILURE() << "no modal dialog";
    });
}

// Puts the answering app and the test art folder in place of the global ones, and TearDown
// restores both, so that a case leaves no replaced globals to the next.
class Acquire : public ::testing::Test {
protected:
    void SetUp() override {
        // wx's messages go to the test's output, never into a box that waits for a click.
        static const bool logged = [] {
            // SetActiveTarget hands back the previous target, which then belongs to the caller,
            // hence the delete. The static makes this happen once per program, not once per case.
            delete wxLog::SetActiveTarget(new wxLogStderr());
            return true;
        }();
        (void)logged;
        auto skins = vesk::getGlobal<CSkinManager>();
        savedArt = skins->getArtFolder();
        skins->setArtFolder(wxFileName::DirName(graphics::test::artFolder()));
        // The global is a reference that can be assigned. The old app has to be saved before the
        // next statement replaces it.
        savedApp = vesk::getGlobal<CApp>();
        vesk::getGlobal<CApp>() = app;
        frame = new wxFrame(nullptr, wxID_ANY, "acquire", wxDefaultPosition, wxSize(700, 560));
        frame->Show();
        dialog = new CRecordingDialog(frame, nullptr);
    }
    void TearDown() override {
        dialog->Destroy();
        frame->Destroy();
        // wx deletes top-level windows later, from its event loop, not inside Destroy(). The
        // condition is never true, so the pump runs its full time and the windows can go while the
        // test's app and art folder are still in place.
        vesk::test::pumpEvents([] { return false; }, 20, true);
        vesk::getGlobal<CApp>() = savedApp;
        vesk::getGlobal<CSkinManager>()->setArtFolder(savedArt);
    }
    // Runs acquireImage; while it is modal the step runs, then Ready is pressed.
    wxBitmap* acquire(std::function<void(CAcquireImageDialog*)> step) {
        // The handler is called directly, without a click. If Ready does not end the dialog,
        // whenModal ends it with wxID_CANCEL.
        whenModal<CAcquireImageDialog>([step](CAcquireImageDialog* d) {
            step(d);
            wxCommandEvent ready(wxEVT_BUTTON);
            d->onReadyClicked(ready);
        }, wxID_CANCEL);
        // Blocks until the dialog closes. The result can be the dialog's own picture, as the
        // untouched crop shows, so the tests never delete it.
        return dialog->acquireImage();
    }
    // The recent list is global and outlives a single case, so tests compare with a count taken at
    // their start and not with fixed numbers.
    int recentCount() { return vesk::getGlobal<CRecentImagesManager>()->getCount(); }

    wxFileName savedArt;
    vesk::P<CApp> savedApp;
    vesk::P<CAnsweringApp> app = vesk::create<CAnsweringApp>();
    wxFrame* frame = nullptr;
    // wx owns the window. Tests may swap in another dialog; acquire() and TearDown work on
    // whichever one is here at the time.
    CRecordingDialog* dialog = nullptr;
};

TEST_F(Acquire, BeforeAPictureOnlyImportAndCancelWork) {
    dialog->Show();
    // Sends the update events at once. They otherwise come when the program is idle, and the
    // states checked below could be stale.
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(dialog->getPreviewEditor()->getInfoText(), "No Image acquired");
    EXPECT_FALSE(dialog->m_readyButton->IsEnabled());
    for (int id : {CEditor::kRotateLeft, CEditor::kRotateRight, CEditor::kMirrorX, CEditor::kMirrorY})
        EXPECT_FALSE(dialog->m_toolBar->GetToolEnabled(id)) << id;
    EXPECT_TRUE(dialog->m_importButton->IsEnabled());
    EXPECT_TRUE(dialog->m_cancelButton->IsEnabled());
    EXPECT_FALSE(dialog->m_helpButton->IsShown()) << "no help provider";
    CEnterURLDialog address(dialog);
    EXPECT_FALSE(address.m_helpButton->IsShown());
    dialog->setImage(wxBitmap(patterned(20, 10)), false);
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(dialog->m_readyButton->IsEnabled());
    EXPECT_TRUE(dialog->m_toolBar->GetToolEnabled(CEditor::kRotateLeft));
    EXPECT_EQ(dialog->getPreviewEditor()->getInfoText(), "");
}

TEST_F(Acquire, TheFileFilterNamesTheFiveFormatsAndAFileArrives) {
    const std::string folder = tempFolder();
    const wxImage picture = patterned(40, 30);
    const wxString path = wxString(folder) + "/photo.png";
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
    app->answers = {path};
    dialog->fromFile();
    wxArrayString parts = wxSplit(app->wildcard, '|', 0);
    // A wx filter alternates labels and patterns, separated by bars: two filters make four parts,
    // with the patterns at 1 and 3.
    ASSERT_EQ(parts.size(), 4u) << app->wildcard;
    EXPECT_EQ(parts[0], "All valid formats (*.png,*.jpg,*.bmp,*.gif,*.tif)");
    EXPECT_EQ(parts[2], "All files (*.*)");
    // One part can hold several patterns separated by semicolons, and a name passes if any of them
    // matches.
    auto matches = [](const wxString& patterns, const wxString& name) {
        for (const wxString& p : wxSplit(patterns, ';', 0))
            if (wxMatchWild(p, name, false)) return true;
        return false;
    };
    for (const char* name : {"a.png", "b.jpg", "c.bmp", "d.gif", "e.tif", "F.PNG"}) EXPECT_TRUE(matches(parts[1], name)) << name;
    EXPECT_FALSE(matches(parts[1], "f.txt"));
    EXPECT_TRUE(matches(parts[3], "anything.xyz"));
    ASSERT_NE(dialog->getPicture(), nullptr);
    // PNG is lossless, so the picture must come back byte for byte.
    EXPECT_TRUE(samePixels(dialog->getPicture()->ConvertToImage(), picture));
    EXPECT_FALSE(dialog->isFromRecentList());
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST_F(Acquire, FilesThatCannotBeReadOrNameTooManyPixelsLeaveThePicture) {
    const std::string folder = tempFolder();
    // A PNG header naming 20000 x 20000 pixels, with nothing behind it.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x02\0\0\0\0\0\0\0", 33);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // dialog opens it.
    std::ofstream(folder + "/huge.png", std::ios::binary) << huge;
    std::ofstream(folder + "/text.png") << "not a picture at all, only some words";
    // The header alone names 20000 * 20000 = 400,000,000 pixels, so the size can be judged without
    // decoding anything.
    EXPECT_GT(headerPixelCount(reinterpret_cast<const uint8_t*>(huge.data()), huge.size()), kMaxAcquiredPixels);
    // Three different failures in order: too many pixels, content that is no picture, and a path
    // where no file was written.
    app->answers = {wxString(folder) + "/huge.png", wxString(folder) + "/text.png", wxString(folder) + "/gone.png"};
    for (int i = 0; i < 3; ++i) {
        dialog->fromFile();
        EXPECT_EQ(dialog->getPicture(), nullptr) << i;
    }
    EXPECT_TRUE(dialog->messages.empty());
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST_F(Acquire, AnUntouchedCropReturnsThePictureItselfAMovedOneTheCutOut) {
    const wxImage picture = patterned(60, 40);
    wxBitmap* whole = acquire([&](CAcquireImageDialog* d) { d->setImage(wxBitmap(picture), false); });
    ASSERT_NE(whole, nullptr);
    // The same pointer, not merely equal pixels: with the crop untouched no copy is made.
    EXPECT_EQ(whole, dialog->getPicture());
    EXPECT_TRUE(samePixels(whole->ConvertToImage(), picture));

    auto* second = new CRecordingDialog(frame, nullptr);
    // acquire() works on the member, so the new dialog is swapped in and the first one is kept in
    // second until the end. TearDown then destroys the new one.
    std::swap(dialog, second);
    wxBitmap* cut = acquire([&](CAcquireImageDialog* d) {
        d->setImage(wxBitmap(picture), false);
        d->getCropFrame()->setSize(25, 15);
        // The crop frame is placed in document coordinates, so the picture's own origin is added.
        // The cut is 25 x 15 at (10, 20) and ends at (35, 35), inside the 60 x 40 picture.
        const CRectD pic = d->getPictureElement()->getBoundingRect();
        d->getCropFrame()->setPosition(pic.x + 10, pic.y + 20);
    });
    ASSERT_NE(cut, nullptr);
    EXPECT_NE(cut, dialog->getPicture());
    EXPECT_TRUE(samePixels(cut->ConvertToImage(), picture.GetSubImage(wxRect(10, 20, 25, 15))));
    whenModal<CAcquireImageDialog>([](CAcquireImageDialog*) {}, wxID_CANCEL);
    EXPECT_EQ(dialog->acquireImage(), nullptr) << "a cancelled second run gives nothing";
    second->Destroy();
}

TEST_F(Acquire, TurnsAndMirrorsMovePixelsExactly) {
    // 3 x 2: the pixel at (x, y) must land where each command sends it.
    const wxImage picture = patterned(3, 2);
    // The function maps a source pixel to its place in the result, and w and h are the size after
    // the command; the turns swap 3 x 2 into 2 x 3.
    struct Case {
        int command;
        int w, h;
        std::function<wxPoint(int, int)> to;
    };
    // For a turn to the right, (2, 0), the top right corner, goes to (1 - 0, 2), the bottom right
    // one. kMirrorX keeps the column and swaps the rows, so (0, 0) goes to (0, 1); kMirrorY does
    // the same with the columns.
    const Case cases[] = {
        {CEditor::kRotateRight, 2, 3, [](int x, int y) { return wxPoint(1 - y, x); }},
        {CEditor::kRotateLeft, 2, 3, [](int x, int y) { return wxPoint(y, 2 - x); }},
        {CEditor::kMirrorX, 3, 2, [](int x, int y) { return wxPoint(x, 1 - y); }},
        {CEditor::kMirrorY, 3, 2, [](int x, int y) { return wxPoint(2 - x, y); }},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so the commands do not build on one another.
        dialog->setImage(wxBitmap(picture), false);
        // The tool's own event, as a click sends it.
        wxCommandEvent click(wxEVT_TOOL, c.command);
        dialog->m_toolBar->GetEventHandler()->ProcessEvent(click);
        ASSERT_NE(dialog->getPicture(), nullptr);
        const wxImage turned = dialog->getPicture()->ConvertToImage();
        // Fatal on a wrong size, because the pixel reads below would otherwise fall outside the
        // image.
        ASSERT_EQ(turned.GetSize(), wxSize(c.w, c.h)) << c.command;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const wxPoint p = c.to(x, y);
                EXPECT_EQ(turned.GetRed(p.x, p.y), picture.GetRed(x, y)) << c.command;
                EXPECT_EQ(turned.GetGreen(p.x, p.y), picture.GetGreen(x, y)) << c.command;
                EXPECT_EQ(turned.GetBlue(p.x, p.y), picture.GetBlue(x, y)) << c.command;
            }
        // The crop frame starts again over the whole turned picture.
        EXPECT_EQ(dialog->getCropFrame()->getBoundingRect().width, double(c.w));
    }
}

TEST_F(Acquire, TheRecentListNumbersNewestFirstAndATakenPictureIsNotAddedAgain) {
    const int before = recentCount();
    // Three accepted pictures, 10, 11 and 12 pixels wide, so the width tells later which one an
    // entry stands for. Each needs its own dialog, swapped in for acquire() and swapped back
    // before it is destroyed.
    for (int i = 0; i < 3; ++i) {
        auto* d = new CRecordingDialog(frame, nullptr);
        std::swap(dialog, d);
        ASSERT_NE(acquire([&](CAcquireImageDialog* a) { a->setImage(wxBitmap(patterned(10 + i, 10)), false); }), nullptr);
        std::swap(dialog, d);
        d->Destroy();
    }
    ASSERT_EQ(recentCount(), before + 3);
    // The list is read from a dialog made after the three pictures were added. After the swap,
    // fresh holds the old dialog, and that is the one destroyed.
    auto* fresh = new CRecordingDialog(frame, nullptr);
    std::swap(dialog, fresh);
    fresh->Destroy();
    CRecentImagesList* list = dialog->getRecentList();
    ASSERT_EQ(list->GetItemCount(), before + 3);
    // With nothing in the list before, the rows read Image 3, Image 2, Image 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->GetItemText(i), wxString::Format("Image %d", before + 3 - i));
    // The top entry is the newest picture (11 + 1 pixels wide).
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, CAcquireImageDialog::kRecentList);
    // The event is built by hand, so the row has to be filled in; wx would set it for a real
    // double click.
    activate.m_itemIndex = 0;
    activate.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(activate);
    ASSERT_NE(dialog->getPicture(), nullptr);
    EXPECT_EQ(dialog->getPicture()->GetWidth(), 12);
    EXPECT_TRUE(dialog->isFromRecentList());
    // Turned, it keeps the mark; accepted, it is not added.
    ASSERT_NE(acquire([](CAcquireImageDialog* d) { d->transformImage(CEditor::kRotateLeft); }), nullptr);
    EXPECT_TRUE(dialog->isFromRecentList());
    EXPECT_EQ(recentCount(), before + 3);
    // The thumbnails are counted too: an entry that is not added must not leave a picture behind
    // in the image list.
    EXPECT_EQ(vesk::getGlobal<CRecentImagesManager>()->getImageList()->GetImageCount(), before + 3);
}

TEST_F(Acquire, ScannedPicturesOver3000PixelsAreScaledToFit) {
    struct Case {
        int w, h, ew, eh;
    };
    // The longer side is brought to 3000 and the other follows: 6000 x 2000 is halved to 3000 x
    // 1000. 3000 x 3000 is still within the limit and stays as it is. For 2000 x 9000 the width is
    // 666.67, and the expected 666 shows that the fraction is cut off, not rounded.
    for (const Case& c : {Case{6000, 2000, 3000, 1000}, Case{3000, 3000, 3000, 3000}, Case{2000, 9000, 666, 3000}}) {
        wxBitmap scanned(c.w, c.h, 24);
        dialog->onImage(&scanned);
        ASSERT_NE(dialog->getPicture(), nullptr);
        EXPECT_EQ(dialog->getPicture()->GetSize(), wxSize(c.ew, c.eh)) << c.w << "x" << c.h;
        EXPECT_FALSE(dialog->isFromRecentList());
    }
}

TEST_F(Acquire, TheClipboardsPictureArrivesWhenOffered) {
    {
        std::unique_ptr<wxMenu> menu(dialog->buildImportMenu(false));
        // The desktop's clipboard may hold a picture before the test begins, so the missing entry
        // is checked only when there is none.
        if (!CClipboard::getInstance()->canPasteBitmap()) { EXPECT_EQ(menu->FindItem(CAcquireImageDialog::kFromClipboard), nullptr); }
        EXPECT_NE(menu->FindItem(CAcquireImageDialog::kFromInternet), nullptr);
    }
    // Offers the picture for as long as this object lives, so it has to stay in scope until
    // fromClipboard() is done.
    graphics::test::CClipHolder holder("bitmap-and-text");
    ASSERT_TRUE(holder.ready());
    // The change of clipboard owner takes time to reach this program, so events are pumped until
    // the picture is seen, within the limit given.
    ASSERT_TRUE(vesk::test::pumpEvents([] { return CClipboard::getInstance()->canPasteBitmap(); }, 5000, true));
    std::unique_ptr<wxMenu> menu(dialog->buildImportMenu(false));
    EXPECT_NE(menu->FindItem(CAcquireImageDialog::kFromClipboard), nullptr);
    dialog->fromClipboard();
    ASSERT_NE(dialog->getPicture(), nullptr);
    const wxImage got = dialog->getPicture()->ConvertToImage();
    ASSERT_EQ(got.GetSize(), wxSize(64, 48));
    // One pixel near the top left and one near the bottom right, in different colours, so a
    // flipped picture or swapped red and blue would fail.
    EXPECT_EQ(got.GetBlue(5, 5), 200);
    EXPECT_EQ(got.GetRed(50, 40), 200);
}

TEST_F(Acquire, TheCropFrameCannotBeDraggedOutOfThePicture) {
    dialog->Show();
    dialog->SetSize(600, 450);
    dialog->Layout();
    dialog->setImage(wxBitmap(patterned(200, 150)), false);
    // 100 x 75 around (100, 75) covers x from 50 to 150 and y from 37.5 to 112.5. That leaves 50
    // to the right and 37.5 below before the frame meets the edge of the 200 x 150 picture.
    dialog->getCropFrame()->setSize(100, 75);
    dialog->getCropFrame()->setCenter(100, 75);
    CEditor* editor = dialog->getPreviewEditor();
    vesk::test::pumpEvents([] { return false; }, 100, true);
    // documentToScreen() below uses the transform, which has to match the new size and picture
    // first.
    editor->updateTransform();
    wxUIActionSimulator pointer;
    auto moveTo = [&](const wxPoint& p) {
        pointer.MouseMove(p);
        // A simulated move takes effect later, so this waits until the pointer is reported at the
        // target. False means it never got there.
        return vesk::test::pumpEvents([&] { return wxGetMousePosition() == p; }, 2000, true);
    };
    const CPointD c = editor->documentToScreen(CPointD(100, 75));
    // Two steps: document to the editor's client area, then client area to the screen, where the
    // simulator works. The point is the middle of the crop frame, so the press lands inside it.
    const wxPoint from = editor->ClientToScreen(wxPoint(int(c.x), int(c.y)));
    if (!moveTo(from)) GTEST_SKIP() << "the pointer cannot be driven here";
    pointer.MouseDown();
    vesk::test::pumpEvents([] { return false; }, 50, true);
    // Moves in six steps, as a hand would, up to 360 to the right and 300 down on the screen.
    for (int i = 1; i <= 6; ++i) moveTo(from + wxPoint(i * 60, i * 50));
    vesk::test::pumpEvents([] { return false; }, 50, true);
    pointer.MouseUp();
    // The drag is over when the editor has no drag controller any more; reading the frame earlier
    // could catch it half way.
    vesk::test::pumpEvents([&] { return !editor->getDragController(); }, 2000, true);
    const CRectD crop = dialog->getCropFrame()->getBoundingRect();
    EXPECT_GT(crop.x, 0.5) << "the frame moved";
    // The small margins allow for rounding in floating point. A 100 wide frame can start at 100 at
    // most.
    EXPECT_LE(crop.x + crop.width, 200.001);
    EXPECT_LE(crop.y + crop.height, 150.001);
    EXPECT_GE(crop.x, -0.001);
    EXPECT_GE(crop.y, -0.001);
}

// ---- downloads from a local server

class CServer {
public:
    explicit CServer(const std::string& folder, const std::string& cert = "", const std::string& key = "") {
        int fds[2];
        // Leaves port at 0, as the other failures here do. The tests assert a port above 0, so
        // they stop there and do not try to connect.
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the writing end of the pipe; the reading end is of
        // no use to it and is closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string script = std::string(GRAPHICS_TEST_DIR) + "/acquire/serve.py";
        std::vector<std::string> args = {"python3", script, folder};
        if (!cert.empty()) args.insert(args.end(), {cert, key});
        std::vector<char*> argv;
        // These pointers lead into the strings of args, so args must not change until the spawn is
        // done. The list ends with a null pointer, as spawn requires.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Returns an error number and not -1, hence the comparison with 0.
        if (posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to drop its own writing end. Otherwise a child that dies without printing
        // would never produce an end of file, and fgets would wait for ever.
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[32] = {};
        // The first line the server prints is its port. Waiting for that line also holds the test
        // back until the server has got that far.
        if (out && fgets(line, sizeof line, out)) port = std::atoi(line);
        if (out) fclose(out);
    }
    ~CServer() {
        // kill() with -1 would signal every process it may reach, so a failed spawn must not get
        // here. waitpid then collects the child, which has ended before the folder it serves is
        // removed.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    int port = 0;

private:
    pid_t m_pid = -1;
};

// A file that does not exist reads as an empty string, which is what requests() returns before
// anything has been logged.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int leftDownloads() {
    const std::string folder =
        vesk::pathFromURI(vesk::getGlobal<vesk::ISystem>()->getTempFolder().get(), false).toStdString();
    glob_t found{};
    // glob() reports no match as an error code, so anything but 0 counts as no files.
    const int n = glob((folder + "/themedownload*.download").c_str(), 0, nullptr, &found) == 0 ? int(found.gl_pathc) : 0;
    globfree(&found);
    return n;
}

// Adds a folder with one known picture, which is also the folder the server is given. The server
// is a local of each test, so it has stopped before TearDown removes the folder.
class Download : public Acquire {
protected:
    void SetUp() override {
        Acquire::SetUp();
        folder = tempFolder();
        ASSERT_TRUE(picture.SaveFile(wxString(folder) + "/picture.png", wxBITMAP_TYPE_PNG));
    }
    void TearDown() override {
        std::system(("rm -rf '" + folder + "'").c_str());
        Acquire::TearDown();
    }
    std::string url(int port, const std::string& path, const char* scheme = "http") {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
    }
    std::string requests() { return readAll(folder + "/requests.log"); }
    void expectTheError() {
        // An ASSERT in a helper leaves only the helper. It is fatal here because the next two
        // checks read the first message. Exactly one message is required, so tests that call this
        // repeatedly clear the list in between.
        ASSERT_EQ(dialog->messages.size(), 1u);
        EXPECT_EQ(dialog->messages[0].first, "Image could not be loaded from the given location.");
        EXPECT_EQ(dialog->messages[0].second, "Error");
    }

    std::string folder;
    wxImage picture = patterned(50, 40);
};

TEST_F(Download, APictureArrivesAndTheGaugeMoves) {
    CServer server(folder);
    ASSERT_GT(server.port, 0);
    EXPECT_TRUE(dialog->downloadImage(url(server.port, "/picture.png")));
    EXPECT_TRUE(dialog->messages.empty());
    ASSERT_NE(dialog->getPicture(), nullptr);
    EXPECT_TRUE(samePixels(dialog->getPicture()->ConvertToImage(), picture));
    EXPECT_EQ(dialog->getLastGaugeValue(), 100);
    EXPECT_TRUE(dialog->IsEnabled());
    // Redirects between web addresses are followed.
    dialog->setImage(wxBitmap(patterned(5, 5)), false);
    EXPECT_TRUE(dialog->downloadImage(url(server.port, "/topicture")));
    EXPECT_EQ(dialog->getPicture()->GetWidth(), 50);
    EXPECT_EQ(leftDownloads(), 0);
}

TEST_F(Download, ErrorAnswersReportAtOnce) {
    CServer server(folder);
    ASSERT_GT(server.port, 0);
    // The limit far above the test's time: an answer must end the wait, not the clock.
    dialog->limit = 600000;
    for (const char* path : {"/missing.png", "/error"}) {
        // Without this the second address would find two messages, and expectTheError() wants
        // exactly one.
        dialog->messages.clear();
        EXPECT_FALSE(dialog->downloadImage(url(server.port, path))) << path;
        expectTheError();
        EXPECT_EQ(dialog->getPicture(), nullptr);
    }
    EXPECT_EQ(leftDownloads(), 0);
}

TEST_F(Download, OtherSchemesAndRedirectsToThemSendNothing) {
    CServer server(folder);
    ASSERT_GT(server.port, 0);
    const std::string own = folder + "/picture.png";
    // The first address names a file that really exists, so its failure means that the scheme is
    // refused. The second points at the running server, so a request would show in its log; the
    // third has no scheme at all.
    for (const std::string& address : {"file://" + own, "ftp://127.0.0.1:" + std::to_string(server.port) + "/picture.png",
                                       std::string("picture.png")}) {
        dialog->messages.clear();
        EXPECT_FALSE(dialog->downloadImage(address)) << address;
        expectTheError();
    }
    EXPECT_EQ(requests(), "") << "nothing reached the server";
    dialog->messages.clear();
    EXPECT_FALSE(dialog->downloadImage(url(server.port, "/tofile")));
    expectTheError();
    // Only the first request was made; the redirect to a file was not followed.
    EXPECT_EQ(requests(), "/tofile\n");
    EXPECT_EQ(dialog->getPicture(), nullptr);
}

TEST_F(Download, ABodyOverTheLimitIsAborted) {
    CServer server(folder);
    ASSERT_GT(server.port, 0);
    EXPECT_FALSE(dialog->downloadImage(url(server.port, "/huge")));
    expectTheError();
    // The part already received must not stay behind as a temporary file.
    EXPECT_EQ(leftDownloads(), 0);
}

TEST_F(Download, UnreadableBytesGiveNoPictureAndNoBox) {
    CServer server(folder);
    ASSERT_GT(server.port, 0);
    // The result speaks of the transfer and not of the picture: the bytes arrived, so it is true
    // and no message is shown, although they cannot be decoded.
    EXPECT_TRUE(dialog->downloadImage(url(server.port, "/garbage")));
    EXPECT_TRUE(dialog->messages.empty());
    EXPECT_EQ(dialog->getPicture(), nullptr);
}

// A picture of four coloured blocks, a shift turning each block's colour, on a palette that holds them:
// wx's GIF writer takes only pictures with a palette, and maps each pixel to its entry exactly.
wxImage blocks(int shift) {
    static const unsigned char kColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    wxImage image(16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            // The column half gives 0 or 1 and the row half 0 or 2, so the four blocks have the
            // numbers 0 to 3 before the shift. The pixel (10, 7) with shift 1 gives 1 + 2 + 1 = 4,
            // which wraps to 0, red.
            const unsigned char* c = kColours[(x / 8 + 2 * (y / 6) + shift) % 4];
            image.SetRGB(x, y, c[0], c[1], c[2]);
        }
    unsigned char r[4], g[4], b[4];
    // wxPalette wants the three channels as separate arrays, while the table above keeps them
    // together by colour.
    for (int i = 0; i < 4; ++i) r[i] = kColours[i][0], g[i] = kColours[i][1], b[i] = kColours[i][2];
    image.SetPalette(wxPalette(4, r, g, b));
    return image;
}

// A GIF arrives from a file and from a web address; of an animated one, its first frame.
TEST_F(Download, AGifArrivesFromAFileAndTheWebTheFirstFrameOfAnAnimation) {
    wxGIFHandler gif;
    const struct {
        const char* name;
        int frames;
    } cases[] = {{"still.gif", 1}, {"animated.gif", 3}};
    CServer server(folder);
    ASSERT_GT(server.port, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        {
            // The inner block ends the stream's life, so the file is closed and complete before it
            // is read or served.
            wxImageArray frames;
            // The frames differ by their shift: frame 0 has red at the top left, frame 1 green,
            // frame 2 blue. A later frame taken by mistake would fail the comparison with
            // blocks(0).
            for (int i = 0; i < c.frames; ++i) frames.Add(blocks(i));
            wxFileOutputStream out(path);
            ASSERT_TRUE(gif.SaveAnimation(frames, &out, false, 100));
        }
        for (const bool web : {false, true}) {
            SCOPED_TRACE(web ? "from the web" : "from a file");
            // A 5 x 5 stand-by picture replaces the last result, so a load that silently does
            // nothing cannot pass on what the previous round left.
            dialog->setImage(wxBitmap(patterned(5, 5)), false);
            if (web) {
                EXPECT_TRUE(dialog->downloadImage(url(server.port, std::string("/") + c.name)));
            } else {
                app->answers = {wxString::FromUTF8(path)};
                dialog->fromFile();
            }
            EXPECT_TRUE(dialog->messages.empty());
            ASSERT_NE(dialog->getPicture(), nullptr);
            EXPECT_TRUE(samePixels(dialog->getPicture()->ConvertToImage(), blocks(0)));
        }
    }
}

TEST_F(Download, ASilentServerFailsAtTheLimitAndItsConnectionCloses) {
    CServer server(folder);
    ASSERT_GT(server.port, 0);
    // Short, because this server never answers and the test has to wait out the whole limit.
    dialog->limit = 1500;
    EXPECT_FALSE(dialog->downloadImage(url(server.port, "/silent")));
    expectTheError();
    EXPECT_TRUE(dialog->IsEnabled());
    // The abandoned transfer is aborted, so the server sees the client go and the file goes too.
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return wxFileName::FileExists(wxString(folder) + "/closed"); }, 20000, true));
    EXPECT_TRUE(vesk::test::pumpEvents([] { return leftDownloads() == 0; }, 5000, true));
}

TEST_F(Download, HttpsNeedsATrustedAuthority) {
    const std::string cert = folder + "/cert.pem", key = folder + "/key.pem";
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + key + "' -out '" + cert +
                             "' -subj /CN=127.0.0.1 -days 1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a certificate here";
    CServer server(folder, cert, key);
    ASSERT_GT(server.port, 0);
    EXPECT_FALSE(dialog->downloadImage(url(server.port, "/picture.png", "https")));
    expectTheError();
    auto& settings = curlpp::http::httpSettings();
    // The settings are shared by the whole program, so the old file name is kept and put back
    // right after the second download.
    const std::string saved = settings.caFile;
    // The certificate signed itself, so naming it as the authority file is enough to make the same
    // download succeed.
    settings.caFile = cert;
    dialog->messages.clear();
    EXPECT_TRUE(dialog->downloadImage(url(server.port, "/picture.png", "https")));
    settings.caFile = saved;
    EXPECT_TRUE(dialog->messages.empty());
    ASSERT_NE(dialog->getPicture(), nullptr);
    EXPECT_TRUE(samePixels(dialog->getPicture()->ConvertToImage(), picture));
}

TEST_F(Download, TheAddressDialogHandsBackTheText) {
    CEnterURLDialog ask(dialog);
    wxString address = "http://first";
    // Queued before askForAddress() opens the dialog. It also checks that the text passed in is
    // shown as the starting value.
    whenModal<CEnterURLDialog>([](CEnterURLDialog* d) {
        EXPECT_EQ(d->m_address->GetValue(), "http://first");
        d->m_address->SetValue("http://example.invalid/photo.jpg");
        d->EndModal(wxID_OK);
    }, wxID_CANCEL);
    EXPECT_TRUE(ask.askForAddress(address));
    EXPECT_EQ(address, "http://example.invalid/photo.jpg");
    // The text is changed and the dialog then cancelled: the caller's string must keep the earlier
    // address.
    whenModal<CEnterURLDialog>([](CEnterURLDialog* d) { d->m_address->SetValue("changed"); }, wxID_CANCEL);
    EXPECT_FALSE(ask.askForAddress(address));
    EXPECT_EQ(address, "http://example.invalid/photo.jpg");
}

// ---- the editor's acquire commands

TEST_F(Acquire, TheEditorsCommandsInsertTheImageOrTheBackgroundAsOneStep) {
    auto* editor = new CEditor(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300));
    auto doc = vesk::create<CGraphicDocument>();
    doc->setContentBox(CRectD(0, 0, 400, 300));
    editor->setDocument(doc);
    const wxImage picture = patterned(30, 20);
    // Handling the command opens the modal dialog and blocks in ProcessEvent, so the step that
    // fills and accepts it is queued first. The captures by reference stay valid because run()
    // returns only after the dialog has closed.
    auto run = [&](int command) {
        whenModal<CAcquireImageDialog>([&](CAcquireImageDialog* d) {
            d->setImage(wxBitmap(picture), false);
            wxCommandEvent ready(wxEVT_BUTTON);
            d->onReadyClicked(ready);
        }, wxID_CANCEL);
        wxCommandEvent event(wxEVT_MENU, command);
        editor->GetEventHandler()->ProcessEvent(event);
    };
    run(CEditor::kAcquireImage);
    ASSERT_EQ(doc->getCount(), 1);
    auto image = doc->getElement(0);
    EXPECT_TRUE(image->hasTag("acquired"));
    EXPECT_FALSE(image->hasTag("acquired-background"));
    ASSERT_EQ(editor->getSelectedCount(), 1);
    EXPECT_EQ(editor->getSelected(0), image);
    // A single undo has to empty the document, which shows that the insertion is one step and not
    // several.
    editor->undo();
    EXPECT_EQ(doc->getCount(), 0);

    run(CEditor::kAcquireBackground);
    ASSERT_EQ(doc->getCount(), 1);
    EXPECT_TRUE(doc->getElement(0)->hasTag("acquired"));
    // A background carries the general tag as well as its own, so code looking for acquired
    // pictures finds both kinds.
    EXPECT_TRUE(doc->getElement(0)->hasTag("acquired-background"));
    EXPECT_TRUE(doc->hasElementWithTag("background"));
    editor->undo();
    EXPECT_EQ(doc->getCount(), 0);

    // Cancelled, nothing is inserted.
    whenModal<CAcquireImageDialog>([](CAcquireImageDialog*) {}, wxID_CANCEL);
    wxCommandEvent event(wxEVT_MENU, CEditor::kAcquireImage);
    editor->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(doc->getCount(), 0);

    // While read-only neither command opens the dialog, from a menu or a host's event.
    struct CCounter : wxModalDialogHook {
        int opened = 0;
        // Any result other than wxID_NONE makes ShowModal() return it without showing the dialog,
        // so each attempt is counted and none blocks the test.
        int Enter(wxDialog*) override {
            ++opened;
            return wxID_CANCEL;
        }
        void Exit(wxDialog*) override {}
    } counter;
    counter.Register();
    // The same command while editing is still allowed. It proves that the hook counts, without
    // which an unchanged count below would show nothing.
    editor->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(counter.opened, 1) << "the hook sees the dialog";
    editor->setReadOnly(true);
    for (int id : {int(CEditor::kAcquireImage), int(CEditor::kAcquireBackground)}) {
        wxCommandEvent command(wxEVT_MENU, id);
        editor->GetEventHandler()->ProcessEvent(command);
    }
    // The hook is a local object, so it has to leave wx's list of hooks before it is destroyed.
    counter.Unregister();
    EXPECT_EQ(counter.opened, 1);
    EXPECT_EQ(doc->getCount(), 0);
    editor->Destroy();
}

}  // namespace
