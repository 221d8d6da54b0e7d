// Adding real pictures and sound files into a real slideshow window: the order the user gives, the
// failures listed in one message, music laid under the pictures, and the window's state afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/radiobox.h>
#include <wx/splitter.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "med/services/DivadAvidavApp.h"
#include "med/dialogs/LocalFileCopyDialog.h"
#include "med/dialogs/SelectFileOrderDialog.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"
#include "med/timeline/SlideshowTrackListBox.h"
#include "med/services/UriMediaIdentifier.h"
#include "app_test_support.h"
#include "../../../vesk/test/private_display.h"
#include "med_test_support.h"

namespace fs = std::filesystem;
using med::CSlideshowDivadAvidavFrame;

namespace {

fs::path g_root;

// Picks an entry of one of the order dialog's radio boxes as the user would.
void choose(wxRadioBox* box, int entry) {
    ASSERT_NE(box, nullptr);
    // SetSelection sends no event by itself, so the dialog would not notice the change; the event
    // is built and processed by hand.
    box->SetSelection(entry);
    wxCommandEvent event(wxEVT_RADIOBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(entry);
    box->GetEventHandler()->ProcessEvent(event);
}

// Answers the order dialog (after letting the test rearrange it) and any other modal dialog.
class COrderHook : public wxModalDialogHook {
public:
    // The hook works from construction to destruction, so a test creates it before the call that
    // opens a dialog.
    COrderHook() { Register(); }
    ~COrderHook() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        if (auto* order = dynamic_cast<med::CSelectFileOrderDialog*>(dialog)) {
            ++orders;
            if (rearrange) rearrange(*order);
            // Any answer but wxID_NONE makes ShowModal return it at once without showing the
            // dialog, so no test waits for a user.
            return orderAnswer;
        }
        others.push_back(dialog->GetTitle());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

    int orders = 0;
    int orderAnswer = wxID_OK;
    std::function<void(med::CSelectFileOrderDialog&)> rearrange;
    std::vector<wxString> others;
};

// Collects message boxes while it lives. The hook captures this, so the destructor has to take it
// out again.
struct SMessages {
    std::vector<std::pair<wxString, wxString>> shown;
    SMessages() {
        med::setMessageBoxHook([this](wxWindow*, const wxString& m, const wxString& c, long) {
            // The title is stored first and the text second, the reverse of the order in which the
            // hook receives them.
            shown.emplace_back(c, m);
            return int(wxID_OK);
        });
    }
    ~SMessages() { med::setMessageBoxHook(nullptr); }
};

// Handling one event may queue others, so the queues are emptied in several rounds. It waits for
// nothing: what arrives later needs another call.
void pump() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
    }
}

// A mono 8 kHz 16-bit silence of the given length.
std::string writeWave(const std::string& name, int seconds) {
    const fs::path path = g_root / name;
    // Two bytes per sample: 4 seconds make 8000 * 2 * 4 = 64000 bytes.
    const uint32_t rate = 8000, bytes = rate * 2 * uint32_t(seconds);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's header make 36. With 64000 bytes of sound the field holds 64036.
    u32(36 + bytes);
    out << "WAVEfmt ";
    // In the order of the format chunk: its size, PCM, one channel, samples per second, bytes per
    // second, bytes per sample frame, bits per sample. The numbers go out in the machine's byte
    // order, which has to be little-endian to suit RIFF.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out << "data";
    u32(bytes);
    std::string silence(bytes, '\0');
    out.write(silence.data(), std::streamsize(silence.size()));
    return path.string();
}

// The name may contain a folder, which must exist already. Writing a valid picture needs the JPEG
// handler that main registers.
std::string writePicture(const std::string& name, bool valid = true) {
    const fs::path path = g_root / name;
    if (valid) {
        wxImage image(64, 48);
        image.SetRGB(wxRect(0, 0, 64, 48), 200, 120, 40);
        image.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_JPEG);
    } else {
        // The extension and the first two bytes are those of a JPEG, so the failure comes when the
        // picture is decoded, not when files are sorted by extension.
        std::ofstream(path) << "\xff\xd8 not really a picture";
    }
    return path.string();
}

class AddMedia : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_app = med::test::startProgramApplication();
        ASSERT_TRUE(s_app);
    }
    void SetUp() override {
        // The application and its settings are shared by the whole suite, so the interval is set
        // anew for each test. It is in minutes: the first test expects a timer of 5 * 60 * 1000 =
        // 300000 ms.
        s_app->getSettings().autosaveInterval = 5;
        med::resetExternalDriveWarning();
        frame = new med::CSlideshowEditorFrame(nullptr);
        frame->SetSize(1200, 800);
        frame->Show();
        pump();
        // Stopped so that a test can tell from IsRunning whether its own action started the timer.
        frame->getAutosaveTimer()->Stop();
    }
    void TearDown() override {
        // Destroy merely schedules the deletion of a top-level window; pump then lets it happen
        // before the next test builds its frame.
        frame->Destroy();
        pump();
    }

    // Hands the files over in the given order. A time of 0 means the start and -1 the end of the
    // timeline. The list of video extensions stays empty, so these tests cover pictures and sound.
    void add(const std::vector<std::string>& paths, double time, double pictureDuration = 5) {
        vesk::P<vesk::IArray> files = vesk::createArray(10);
        for (const auto& path : paths) files->add(vesk::uriFromPath(vesk::String::fromStdString(path)).get());
        wxArrayString pictures, videos, audio;
        med::CMovieDiscHandler::getSupportedExtensions(2, pictures);
        med::CMovieDiscHandler::getSupportedExtensions(0, audio);
        frame->addFiles(files, pictures, videos, audio, pictureDuration, time);
    }
    // The picture row also holds the transitions between pictures; the cast skips them. Two
    // pictures with one transition are three items but give two names.
    std::vector<wxString> pictureNames() {
        std::vector<wxString> names;
        auto* list = frame->getTrackList();
        for (int i = 0; i < list->getPictureRow()->getItemCount(); ++i)
            if (auto* picture = dynamic_cast<med::CTrackListBoxPictureItem*>(list->getPictureRow()->getItem(i).get()))
                names.push_back(picture->getFileName().GetFullName());
        return names;
    }

    static inline vesk::P<med::CDivadAvidavApp> s_app;
    CSlideshowDivadAvidavFrame* frame = nullptr;
};

TEST_F(AddMedia, PicturesComeInTheOrderTheUserGivesAndTheWindowIsLeftAsBefore) {
    // The files are handed over as b, a, c. The expected c, b, a is neither that order nor the
    // order by name, so it can come from the user's choice alone.
    const std::string a = writePicture("a.jpg"), b = writePicture("b.jpg"), c = writePicture("c.jpg");
    COrderHook hook;
    // The user asks for the names backwards.
    hook.rearrange = [](med::CSelectFileOrderDialog& dialog) { choose(dialog.getSequence(), 1); };
    SMessages messages;
    add({b, a, c}, 0);
    EXPECT_EQ(hook.orders, 1);
    EXPECT_EQ(pictureNames(), (std::vector<wxString>{"c.jpg", "b.jpg", "a.jpg"}));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(frame->isModified());
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_TRUE(frame->getTrackList()->getHintText().empty());
    EXPECT_TRUE(frame->getAutosaveTimer()->IsRunning());
    EXPECT_EQ(frame->getAutosaveTimer()->GetInterval(), 300000);
    EXPECT_FALSE(wxIsBusy());
}

// From the bottom: a pane too low for the rows is raised to fit one whole line of them; a tall one stays.
TEST_F(AddMedia, AddedPicturesKeepOneWholeLineOfTheTimeLineInSight) {
    COrderHook hook;
    for (const int bottomHeight : {60, 420}) {
        SCOPED_TRACE(::testing::Message() << "pane of " << bottomHeight);
        auto* splitter = wxDynamicCast(frame->FindWindow(XRCID("MainSplitter")), wxSplitterWindow);
        ASSERT_TRUE(splitter);
        // The sash position counts from the top, so the wanted height of the lower pane is
        // subtracted: a splitter 700 high with a sash of 5 and a pane of 60 gives 635.
        splitter->SetSashPosition(splitter->GetSize().y - splitter->GetSashSize() - bottomHeight, true);
        pump();
        // Read back, as the splitter may not take exactly the position asked for.
        const int before = splitter->GetSashPosition();
        add({writePicture("one.jpg"), writePicture("two.jpg")}, -1);
        pump();
        auto* tracks = frame->getTrackList();
        ASSERT_TRUE(tracks->hasContent());
        EXPECT_GE(tracks->GetClientSize().y, tracks->lineHeight());
        // A smaller sash position means a taller lower pane, so the low pane must end with a
        // smaller value than before.
        if (bottomHeight > 300) EXPECT_EQ(splitter->GetSashPosition(), before);
        else EXPECT_LT(splitter->GetSashPosition(), before);
    }
}

// SetUp stopped the timer, so finding it stopped here shows that the cancelled run did not start
// it.
TEST_F(AddMedia, CancellingTheOrderAddsNothingAndLeavesTheTimerAlone) {
    COrderHook hook;
    hook.orderAnswer = wxID_CANCEL;
    add({writePicture("x.jpg"), writePicture("y.jpg")}, 0);
    EXPECT_EQ(hook.orders, 1);
    EXPECT_TRUE(pictureNames().empty());
    EXPECT_FALSE(frame->isModified());
    EXPECT_FALSE(frame->getAutosaveTimer()->IsRunning());
}

// Sorted as plain text the names would come as img1, img10, img2. The hook changes nothing in the
// dialog, so the result shows the order it opens with.
TEST_F(AddMedia, ConfirmingTheOrderAsOpenedAddsByNameWithNumbersByValue) {
    COrderHook hook;
    add({writePicture("img10.jpg"), writePicture("img2.jpg"), writePicture("img1.jpg")}, 0);
    EXPECT_EQ(hook.orders, 1);
    EXPECT_EQ(pictureNames(), (std::vector<wxString>{"img1.jpg", "img2.jpg", "img10.jpg"}));
}

TEST_F(AddMedia, ACorruptPictureIsListedOnceAndTheOthersAreAdded) {
    COrderHook hook;
    SMessages messages;
    add({writePicture("good.jpg"), writePicture("broken.jpg", false), writePicture("fine.jpg")}, 0);
    // The order dialog, confirmed as it opens, puts them in name order.
    EXPECT_EQ(pictureNames(), (std::vector<wxString>{"fine.jpg", "good.jpg"}));
    // One message box for the whole run, not one per file. The line break after the name shows
    // that it ends its line in the list.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "Error while opening");
    EXPECT_TRUE(messages.shown[0].second.StartsWith(
        "Following files couldn't be opened. Either no codec is installed or the file is erroneous."));
    EXPECT_TRUE(messages.shown[0].second.Contains("broken.jpg\n"));
}

TEST_F(AddMedia, OnePictureAndItsMusicNeedNoOrderAndTheMusicStartsWithThePicture) {
    COrderHook hook;
    SMessages messages;
    // The sound is handed over before the picture and still ends up under it. Its 4 seconds fit
    // below the 5 seconds the picture is shown.
    add({writeWave("tune.wav", 4), writePicture("only.jpg")}, 0);
    EXPECT_EQ(hook.orders, 0);
    EXPECT_EQ(pictureNames(), (std::vector<wxString>{"only.jpg"}));
    auto* list = frame->getTrackList();
    ASSERT_EQ(list->getMusicRow()->getItemCount(), 1);
    EXPECT_EQ(frame->getMusicManager()->getCount(), 1);
    EXPECT_NEAR(list->getMusicRow()->getItem(0)->getFrom(), 0, 1e-9);
    EXPECT_LE(list->getMusicRow()->getItem(0)->getTo(), list->getEndTime() + 1e-9);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AddMedia, OnlySoundOnAnEmptyTimelineAddsNothingAndSaysNothing) {
    COrderHook hook;
    SMessages messages;
    add({writeWave("alone.wav", 3)}, 0);
    EXPECT_EQ(frame->getTrackList()->getMusicRow()->getItemCount(), 0);
    EXPECT_EQ(frame->getMusicManager()->getCount(), 0);
    EXPECT_TRUE(messages.shown.empty());
    // Every run marks the project, even one that added nothing.
    EXPECT_TRUE(frame->isModified());
}

// Both calls add a single picture, so no order dialog decides the result; the time of -1 does.
TEST_F(AddMedia, AppendingPutsTheNewPictureAfterTheOthers) {
    COrderHook hook;
    add({writePicture("first.jpg")}, 0);
    add({writePicture("second.jpg")}, -1);
    EXPECT_EQ(pictureNames(), (std::vector<wxString>{"first.jpg", "second.jpg"}));
}

TEST_F(AddMedia, DroppedFilesAreAddedAndAProjectAmongThemIsLeftOut) {
    COrderHook hook;
    wxArrayString dropped;
    dropped.Add(wxString::FromUTF8(writePicture("dropped.jpg")));
    // The temporary stream is closed at the end of the statement, so the project file is complete
    // before it is dropped.
    std::ofstream((g_root / "other.flmprj").string()) << "<project/>";
    dropped.Add(wxString::FromUTF8((g_root / "other.flmprj").string()));
    frame->onDroppedFiles(dropped);
    EXPECT_EQ(pictureNames(), (std::vector<wxString>{"dropped.jpg"}));
}

// Photos dropped on a slide go after it, as Add puts them: that slide keeps the transition after it.
TEST_F(AddMedia, PhotosDroppedOnASlideLeaveItItsTransition) {
    COrderHook hook;
    add({writePicture("a.jpg"), writePicture("b.jpg")}, -1);
    auto* list = frame->getTrackList();
    const auto& row = list->getPictureRow();
    // Two pictures and the transition between them. The items are kept to be compared by identity
    // after the drop.
    ASSERT_EQ(row->getItemCount(), 3);
    const auto first = row->getItem(0), transition = row->getItem(1);
    ASSERT_TRUE(dynamic_cast<med::CTrackListBoxVideoTransitionItem*>(transition.get()));
    // The pointer over the middle of the first slide, where the program says that slide is.
    const double middle = (first->getFrom() + first->getTo()) / 2;
    const wxSize size = list->GetClientSize();
    wxPoint over(-1, -1);
    // Searches the list in steps of 2 pixels for a point that lies on the first slide and within
    // 0.25 s of its middle: for a slide from 0 to 5 s, between 2.25 and 2.75 s. A negative over.x
    // means nothing was found yet and keeps both loops going.
    for (int y = 0; y < size.GetHeight() && over.x < 0; y += 2)
        for (int x = 0; x < size.GetWidth() && over.x < 0; x += 2) {
            int offsetX = 0, offsetY = 0, index = 0;
            if (list->itemAtPoint(x, y, offsetX, offsetY, index) == first.get() &&
                std::abs(list->timeAtPoint(x, y) - middle) < 0.25)
                over = wxPoint(x, y);
        }
    ASSERT_GE(over.x, 0);
    list->WarpPointer(over.x, over.y);
    // The window system moves the pointer in its own time, and the drop reads where it is. The
    // loop waits up to 100 * 10 ms, about a second, for it to arrive.
    for (int i = 0; i < 100 && wxGetMousePosition() != list->ClientToScreen(over); ++i) {
        pump();
        wxMilliSleep(10);
    }
    ASSERT_EQ(wxGetMousePosition(), list->ClientToScreen(over));
    wxArrayString dropped;
    dropped.Add(wxString::FromUTF8(writePicture("dropped.jpg")));
    frame->onDroppedFiles(dropped);
    EXPECT_EQ(pictureNames(), (std::vector<wxString>{"a.jpg", "dropped.jpg", "b.jpg"}));
    // Three pictures with a transition between each two neighbours.
    ASSERT_EQ(row->getItemCount(), 5);
    EXPECT_EQ(row->getItem(1), transition) << "the slide dropped on keeps its transition";
}

TEST_F(AddMedia, ADroppedFolderIsSearchedForThePicturesInIt) {
    COrderHook hook;
    SMessages messages;
    const fs::path folder = g_root / "holiday";
    // Creates both levels at once; writePicture below relies on them. The picture in day2 shows
    // that subfolders are searched too, and notes.txt has to be passed over without a message.
    fs::create_directories(folder / "day2");
    writePicture("holiday/beach.jpg");
    writePicture("holiday/day2/hill.jpg");
    std::ofstream((folder / "notes.txt").string()) << "not a picture";
    wxArrayString dropped;
    // As a file manager hands it over: the folder's path without a closing "/".
    dropped.Add(wxString::FromUTF8(folder.string()));
    frame->onDroppedFiles(dropped);
    EXPECT_EQ(pictureNames(), (std::vector<wxString>{"beach.jpg", "hill.jpg"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AddMedia, DeviceAddressesAreCopiedLocallyAndAFailedCopyNamesWhatIsLeft) {
    COrderHook hook;
    struct SCopierReset {
        // A destructor takes the copier out even when an ASSERT leaves the test early. The copier
        // refers to local variables, so it must not stay installed for later tests.
        ~SCopierReset() { med::CLocalFileCopyDialog::setCopier(nullptr); }
    } reset;
    std::vector<std::string> asked;
    med::CLocalFileCopyDialog::setCopier(
        [&](const vesk::IURI*, const vesk::IURI* source, vesk::ICopyLocalProgessListener*) -> vesk::P<vesk::IURI> {
            const std::string address = source->toString().toStdString();
            // Noted before the failure is thrown, so a failed attempt is counted as well.
            asked.push_back(address);
            if (address.ends_with("broken.jpg")) throw std::runtime_error("the device went away");
            return vesk::uriFromPath(vesk::String::fromStdString(writePicture("copied.jpg")));
        });
    const std::string plain = writePicture("plain.jpg");
    vesk::P<vesk::IArray> files = vesk::createArray(4);
    files->add(vesk::uriFromPath(vesk::String::fromStdString(plain)).get());
    files->add(vesk::create<vesk::CURI>(vesk::String(u"mtp://camera/DCIM/first.jpg")).get());
    files->add(vesk::create<vesk::CURI>(vesk::String(u"mtp://camera/DCIM/broken.jpg")).get());
    // Serves for comparison by identity: the plain file's entry must be the same object
    // afterwards, not an equal copy.
    vesk::IBase* const untouched = files->get(0);
    frame->makeLocalCopies(files);
    // Plain files are never copied; the copy takes the device address's place, the failed one stays.
    EXPECT_EQ(asked, (std::vector<std::string>{"mtp://camera/DCIM/first.jpg", "mtp://camera/DCIM/broken.jpg"}));
    ASSERT_EQ(files->getCount(), 3);
    EXPECT_EQ(files->get(0), untouched);
    auto* copy = dynamic_cast<vesk::IURI*>(files->get(1));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isScheme(vesk::String(u"file")));
    EXPECT_EQ(vesk::pathFromURI(copy, false).toStdString(), (g_root / "copied.jpg").string());
    auto* left = dynamic_cast<vesk::IURI*>(files->get(2));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->toString().toStdString(), "mtp://camera/DCIM/broken.jpg");
    // The failure is reported by a modal dialog, whose title the hook records while answering OK.
    EXPECT_EQ(hook.others, (std::vector<wxString>{"Copy failed"}));
    EXPECT_TRUE(frame->IsEnabled());
}

// Needs no window, as the checked method is static. "Photo.JPG" matches ".jpg", so case does not
// count, and an empty list of extensions matches nothing.
TEST(AddMediaExtensions, AnyAddressWithOneOfTheExtensionsCounts) {
    vesk::P<vesk::IArray> files = vesk::createArray(10);
    files->add(vesk::uriFromPath(vesk::String(u"/m/Song.MP3")).get());
    files->add(vesk::uriFromPath(vesk::String(u"/m/Photo.JPG")).get());
    wxArrayString pictures, none;
    pictures.Add(".jpg");
    pictures.Add(".png");
    EXPECT_TRUE(CSlideshowDivadAvidavFrame::hasFileWithExtension(files, pictures));
    EXPECT_FALSE(CSlideshowDivadAvidavFrame::hasFileWithExtension(files, none));
    // Takes out the photo; the song that remains has neither extension.
    files->removeAt(1);
    EXPECT_FALSE(CSlideshowDivadAvidavFrame::hasFileWithExtension(files, pictures));
}

}  // namespace

int main(int argc, char** argv) {
    // A drop reads where the pointer is: this program moves it on a display of its own.
    ::testing::InitGoogleTest(&argc, argv);
    // GDK reads this when it opens its display, so it must be set before the toolkit starts. The
    // display object lives until main returns and thus outlasts the tests.
    setenv("GDK_BACKEND", "x11", 1);
    vesk::test::CPrivateDisplay display;
    vesk::test::usePrivateDisplay(display);
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_addmedia_test", g_root);
}
