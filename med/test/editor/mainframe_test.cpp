// The main editor window built from the program's own layout and skin, headless: its controls, menus,
// caption and geometry, and the project's life cycle (save, load, autosave, start, close).
#include <gtest/gtest.h>

#include "graphics/GraphicElement.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/listctrl.h>
#include <wx/button.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/statbmp.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include "common/components/wx/BitmapButton.h"
#include <wx/xrc/xmlres.h>

#include "graphics/TextElement.h"
#include "audio_test_support.h"
#include "vesk/Pathes.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/controls/MoviePlayerCallbackEvent.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/project/KenBurnsParams.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/timeline/TrackListBoxMusicItem.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med_test_support.h"
#include "tvl_lang_manager/LanguageManager.h"
#include "../../../vesk/test/gtk_box_answerer.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"
#include "../../../common/test/dialog_test_support.h"

namespace fs = std::filesystem;
using med::CSlideshowDivadAvidavFrame;
using med::CSlideshowEditorFrame;

namespace {

// Stays empty until main hands it to runInPrivateHome, so it may be read from test bodies and
// fixture code but not from static initialisers. The fixture's case folders and the folders of the
// AtomicWriteTest cases are built under it.
fs::path g_root;
// The display of this test program alone, so keys typed here reach no other test's window.
std::string g_display;

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// must tell the two apart checks fs::exists as well. Binary mode keeps the bytes as they are,
// which the comparisons of whole files rely on.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, closed and flushed at the end of the statement, so the content is on
// disk when the function returns. An existing file is cut to nothing first. A folder that does not
// exist makes the write fail without a word: the callers create it beforehand.
void writeAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Takes the path's bytes as UTF-8, and FromUTF8 gives an empty string for bytes that are not. The
// recovery test with such a name therefore goes through fileNameText instead of this helper.
wxString wx(const fs::path& path) { return wxString::FromUTF8(path.string()); }

// Read before main runs, so it may depend on the compiled-in data path but not on g_root. Many
// tests edit a copy by searching for marks such as <tracks>, <musicitems/>, <subtitles/> or
// version="3". The data file must go on holding these spellings, since the replaced lengths are
// counted from them.
const std::string kProject = readAll(fs::path(MED_TEST_DATA) / "projects" / "background-auto.flmprj");

// The recordings on the time line's music row.
struct SRecording {
    // Held by value, so a list taken before an edit can still be read after the edit has deleted
    // the items.
    wxFileName file;
    double start = 0, duration = 0;
};
std::vector<SRecording> recordingsOf(med::CTrackListBox& list) {
    std::vector<SRecording> out;
    // The music row also holds ordinary music. The cast lets just the recording items through, so
    // the size of the result is the number of takes on the time line, in row order.
    for (int i = 0; i < list.getMusicRow()->getItemCount(); ++i)
        if (auto* item = dynamic_cast<med::CTrackListBoxRecordingItem*>(list.getMusicRow()->getItem(i).get()))
            out.push_back({item->getFile(), item->getFrom(), item->getDuration()});
    return out;
}

// Gives the file name of the first item, without its folder. An empty row and a first item that is
// no video item both give an empty string. A picture put there by addPicture passes the cast as
// well: the recovery test reads "beach.jpg" through it.
wxString firstFileName(med::CTrackListBox& list) {
    if (list.getPictureRow()->getItemCount() == 0) return wxString();
    auto* video = dynamic_cast<med::CTrackListBoxVideoItem*>(list.getPictureRow()->getItem(0).get());
    return video ? video->getFileName().GetFullName() : wxString();
}

// A real clip of the length, which the time line measures.
bool makeClip(const fs::path& file, int seconds, int rate = 25) {
    // The clip is ffmpeg's own test pattern, so no media file is needed. -nostdin keeps ffmpeg off
    // the terminal and -y lets it replace an earlier file. The rate sets the length of a frame: 4
    // s at rate 10 are 40 frames of 0.1 s, which the frame step test counts on.
    const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=" +
                                std::to_string(rate) + ":duration=" + std::to_string(seconds) + " -c:v mpeg4 \"" +
                                file.string() + "\"";
    // A missing ffmpeg and a failed encoding both give a status other than 0. The callers then
    // skip their test instead of failing it.
    return std::system(command.c_str()) == 0;
}

// Every message box the window shows, answered from a queue (OK when it runs dry).
struct Messages {
    struct Shown {
        wxString message, caption;
        long style;
    };
    // Filled in the order the boxes came. Tests compare its size to prove that no further box
    // appeared, and clear it between steps when they want to count anew.
    std::vector<Shown> shown;
    // The front answers the next box. An answer too many stays in the queue for a later box, so
    // tests that go on with the same object set the queue afresh.
    std::deque<int> answers;
    Messages() {
        // The hook keeps a pointer to this object, so the object has to stay where it is while the
        // hook is set. There is one hook for the program: a second Messages takes it over, and its
        // destructor leaves none behind. Nested use would therefore end the recording of the outer
        // one.
        med::setMessageBoxHook([this](wxWindow*, const wxString& m, const wxString& c, long s) {
            shown.push_back({m, c, s});
            // The fallback is OK, which is neither Yes nor No. A question that wants Yes is thus
            // not agreed to by accident when a test forgot to queue an answer. The conversion to
            // int gives both returns the one type the lambda needs.
            if (answers.empty()) return int(wxID_OK);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~Messages() { med::setMessageBoxHook(nullptr); }
    // Looks for the part in the message and in the caption, for tests where other boxes may come
    // too and the exact count does not matter.
    bool any(const wxString& part) const {
        for (const auto& s : shown)
            if (s.message.Contains(part) || s.caption.Contains(part)) return true;
        return false;
    }
};

// The real wizard window without its pages: the tests answer in place of the user.
struct ScriptlessWizard : med::CNewProjectWizardSlideshow {
    // The base gets null and empty arguments, which serve as long as the pages are not built.
    // createPages is overridden to do nothing for that reason, and the derived wizards add the
    // answers they need.
    ScriptlessWizard() : CNewProjectWizardSlideshow(nullptr, wxArrayString(), wxString(), nullptr) {}
    void createPages() override {}
};

// A wizard that reports it ran and makes nothing.
struct WizardProbe {
    // The count lives in the probe and not in the wizard, because each start makes a new wizard.
    // It adds up over all starts during the probe's life.
    int runs = 0;
    // What runWizard returns. In these tests 0 stands for a wizard closed by the user, 1 for a
    // finished one and 2 for opening the project chosen on its open page.
    int code = 0;
    WizardProbe() {
        // The factory and the wizards it makes point back to this probe, so the probe must outlive
        // them. Tests declare it before they start the project, and the destructor takes the
        // factory away again so that the next test does not call into a dead object.
        CSlideshowEditorFrame::setWizardFactory([this](const vesk::P<med::CNewProjectWizardResult>&) {
            struct Wizard : ScriptlessWizard {
                WizardProbe* probe;
                explicit Wizard(WizardProbe* p) : probe(p) {}
                int runWizard(bool, bool, bool) override { return ++probe->runs, probe->code; }
            };
            return new Wizard(this);
        });
    }
    ~WizardProbe() { CSlideshowEditorFrame::setWizardFactory(nullptr); }
};

void pump() {
    // One round is not enough: an event handled in one may queue another, or leave work for idle
    // time, where wx deletes windows given to Destroy. Five rounds cover the chains used here. The
    // function does not wait for other threads. Where their result matters, a test joins the
    // thread, waits for the worker or uses pumpEvents with a time limit.
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
    }
}

class MainFrameTest : public ::testing::Test {
protected:
    // One application serves all tests of the fixture, because starting it loads the layout and
    // skin. What a test changes in it, such as the aspect mode, language, hardware support or
    // internet manager, is therefore seen by the next one. SetUp resets a few of these values, and
    // the tests put back the others they touch.
    static void SetUpTestSuite() {
        s_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        // The global has to be set before onInit and before the first window, so that code asking
        // for the application through getGlobal finds this one. The log manager and the language
        // below come before onInit for the same reason: start-up then already logs to s_log and
        // reads the English texts.
        vesk::getGlobal<med::CDivadAvidavApp>() = s_app;
        s_app->setLogManager(s_log);
        // The texts compared are the English ones, whatever the user's locale.
        s_app->getSettings().language = "en-us";
        wxXmlResource::Get()->Unload(wx(fs::path(MED_BIN_DIR) / "skins/default/med.xrc"));
        ASSERT_TRUE(s_app->onInit());
    }

    void SetUp() override {
        // The counter goes on over the whole run, so a folder that could not be removed does not
        // pass its files on to a later test.
        m_dir = g_root / ("case-" + std::to_string(++s_count));
        fs::create_directories(m_dir);
        // Tests set this to 1 or 0, and the settings outlive them. Recordings, the autosave file
        // and the log entries are likewise left over from the test before. An old autosave would
        // bring a question at the next startProject and shift the answers queued for it.
        s_app->getSettings().autosaveInterval = 5;
        s_app->getRecordingManager()->clearList();
        fs::remove(s_app->getAutosaveFile().GetFullPath().utf8_string());
        s_log->entries.clear();
    }
    void TearDown() override {
        // gone() and the loops that end their own window set m_frame to null, so a window already
        // deleted is not touched here. The pump lets wx delete the window before its folder is
        // removed.
        if (m_frame) {
            m_frame->Destroy();
            pump();
        }
        // Permissions come first, since remove_all cannot empty a folder its owner may not write
        // to. The overloads with an error code keep a missing folder from throwing out of the
        // teardown. Just the case folder itself is opened up again: a test that locks a folder
        // inside it has to unlock that one on its own.
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }

    // The bare window, neither shown nor given its menus. The test without graphics support uses
    // it directly, because it wants the state right after construction.
    CSlideshowEditorFrame* make() {
        m_frame = new CSlideshowEditorFrame(nullptr);
        return m_frame;
    }
    // A frame shown with the menus built, as start-up leaves it.
    CSlideshowEditorFrame* shown() {
        // A second call replaces m_frame while the earlier window goes on living, so loops destroy
        // theirs before they come round again. The final pump lets the first layout and the queued
        // events happen, and sizes, sash and status bar can then be read.
        make();
        m_frame->rebuildMenuBar();
        m_frame->Show();
        m_frame->updateCaption();
        pump();
        return m_frame;
    }
    // The content is plain text, which is enough wherever the file is copied or named but not
    // decoded. Each caller picks its own text when it wants to recognise the copy later.
    fs::path media(const char* name, const std::string& content = "media") {
        writeAll(m_dir / name, content);
        return m_dir / name;
    }
    // A picture on the time line and the first edit. A real one: a file that gives no thumbnail leaves
    // the time line when its thumbnail fails, whenever that comes.
    void addPicture(double duration = 5) {
        // The file is made once per test and shared by later calls, so two calls give two items of
        // the same picture. The item is put in the list first and markModified follows, so the
        // window takes the edit with the picture already in place.
        const fs::path beach = m_dir / "beach.jpg";
        if (!fs::exists(beach)) wxImage(32, 24).SaveFile(wx(beach), wxBITMAP_TYPE_JPEG);
        m_frame->getTrackList()->addPicture(wxFileName(wx(beach)), duration, -1, true);
        m_frame->markModified();
    }
    // The text "take " plus the name is what the save tests look for in the copy, which proves
    // that the right file was copied and not just one of that name created.
    vesk::P<med::CMusicItem> recording(const char* name) {
        return vesk::create<med::CMusicItem>(wxFileName(wx(media(name, std::string("take ") + name))), 0.0, 1.0);
    }
    // The window gone as a killed run leaves it: no close, no question.
    void gone() {
        // Destroy, unlike Close, sends no close event, so nothing can ask or veto. m_frame is
        // cleared after the pump because the fixture's teardown would otherwise use the deleted
        // window.
        m_frame->Destroy();
        pump();
        m_frame = nullptr;
    }
    // A run that made the edits, autosaved and was killed.
    void autosavedAndKilled(const std::function<void(CSlideshowEditorFrame&)>& edits) {
        // These messages take the program's one hook and clear it when the helper returns, so a
        // test creates its own Messages afterwards. An ASSERT that fails in here ends just the
        // helper, not the test that called it.
        Messages messages;
        auto* frame = shown();
        edits(*frame);
        frame->doAutosave();
        ASSERT_TRUE(fs::exists(s_app->getAutosaveFile().GetFullPath().utf8_string()));
        gone();
    }
    // A project begun with the wizard closed, its history running from there.
    CSlideshowEditorFrame* begun() {
        // The probe lives for this call alone. Once it returns the factory is cleared, so a test
        // that goes on to start another project must set its own.
        WizardProbe wizard;  // closed: an empty project
        shown()->startProject(false, false, wxString(), true);
        return m_frame;
    }
    // A take of 2 s as the recorder leaves it, in the program's recordings folder (lengths read as 2 s until
    // the caller gives the duration source back).
    vesk::P<med::CMusicItem> unsavedTake(const char* name) {
        // The folder is the program's and not the case folder, so the teardown does not remove the
        // take. Tests that leave one behind clear the recording list.
        const wxFileName folder = s_app->getRecordingDir();
        wxFileName::Mkdir(folder.GetPath(), 0700, wxPATH_MKDIR_FULL);
        const wxFileName file(folder.GetPath(), name);
        writeAll(fs::path(file.GetFullPath().utf8_string()), "take");
        // The source is shared by the whole program and has to be set before the item is created,
        // since the item takes its length then. It stays set on purpose through the undo and redo
        // of the callers, who give it back with a null source afterwards.
        med::CMusicItem::setDurationSource([](const wxFileName&) { return 2.0; });
        return vesk::create<med::CMusicItem>(file, 0.0, 1.0);
    }

    static inline vesk::P<med::CDivadAvidavApp> s_app;
    static inline vesk::P<med::test::CRecordingLog> s_log = vesk::create<med::test::CRecordingLog>();
    static inline int s_count = 0;
    fs::path m_dir;
    CSlideshowEditorFrame* m_frame = nullptr;
};

// ---- the window

TEST_F(MainFrameTest, StartUpRegistersTheAnimationAndSkinButtonKinds) {
    // The kinds are registered by name while the application starts, in SetUpTestSuite, so the
    // test needs no window. An unregistered name would give null here and leave the layout without
    // those items.
    EXPECT_TRUE(graphics::CSheetItemFormat::NewInstance("animation-image"));
    EXPECT_TRUE(graphics::CSheetItemFormat::NewInstance("skin-button"));
}

// The banners name the product in light letters right of the title's sun, the name ending inside the
// frame (not cut at its edge), at both scales.
TEST_F(MainFrameTest, TheBannersNameTheProductInsideTheirFrame) {
    // The scale has to be set before the window is made, because the banners are composed for the
    // scale in force then. The window is also destroyed inside the loop, so the next turn builds
    // its banners anew at the other scale.
    for (const int dpi : {96, 144}) {
        med::test::ScopedDpi scale(dpi);
        auto* frame = shown();
        const struct {
            const char* what;
            wxBitmap banner;
        } cases[] = {
            {"main window", frame->getTitleBitmap()},
            {"About", frame->composeDialogBanner("aboutdialog.png", wxSize(520, 44))},
            {"language", frame->composeDialogBanner("SelectLanguageTitle.png", wxSize(850, 44))},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << " at " << dpi << " dpi");
            ASSERT_TRUE(c.banner.IsOk());
            const wxImage image = c.banner.ConvertToImage();
            // Near-white on all three channels. The blue of the frame fails the test by its red,
            // so just the letters and similarly light parts of the picture are counted.
            auto light = [&](int x, int y) {
                return image.GetRed(x, y) > 0xD0 && image.GetGreen(x, y) > 0xD0 && image.GetBlue(x, y) > 0xD0;
            };
            // The scan goes column by column, so the first hit is the leftmost light column and
            // the last one the rightmost. The span between them tells a name from a single light
            // spot, which the count alone could not.
            int first = -1, last = -1, count = 0;
            for (int x = 0; x < image.GetWidth(); ++x)
                for (int y = 0; y < image.GetHeight(); ++y)
                    if (light(x, y)) {
                        if (first < 0) first = x;
                        last = x, ++count;
                    }
            // Nine letters a good part of the banner's height tall.
            EXPECT_GT(count, image.GetHeight() * 4);
            // With a banner 44 pixels high the two bounds are more than 176 light pixels, spread
            // over more than 66 columns. Both grow with the height, so the same test holds at
            // either scale.
            EXPECT_GT(last - first, image.GetHeight() * 3 / 2);
            // The frame's blue goes on right of the name.
            const int middle = image.GetHeight() / 2;
            // Searches the middle row right of the last light column for one pixel of the frame's
            // blue. A name cut off at the edge has its last light column at the image's end: the
            // loop then does not run at all and the flag stays false.
            bool frameAfter = false;
            for (int x = last + 1; x < image.GetWidth() && !frameAfter; ++x)
                frameAfter = image.GetBlue(x, middle) > 0x80 && image.GetRed(x, middle) < 0x60;
            EXPECT_TRUE(frameAfter);
        }
        // The window goes while ScopedDpi still holds, and m_frame is cleared so that neither the
        // next turn nor the teardown touches it.
        frame->Destroy();
        pump();
        m_frame = nullptr;
    }
}

// GTK's complaints while the window is made, shown and sized, one line each; passed on as usual.
std::vector<std::string> g_gtkComplaints;
// Runs for every structured log entry, in place of GLib's default writer. A negative length marks
// a text ended by a zero byte. A field with a given length need not end that way and is skipped
// rather than read as a C string.
GLogWriterOutput recordGtkComplaints(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
        for (gsize i = 0; i < count; ++i)
            if (std::string(fields[i].key) == "MESSAGE" && fields[i].length < 0)
                g_gtkComplaints.emplace_back(static_cast<const char*>(fields[i].value));
    return g_log_writer_default(level, fields, count, data);
}

// A control given less room than GTK needs for its parts (a scroll bar's arrows in a list of wx's default
// 20 x 20, before the first layout) makes GTK complain and leave parts undrawn.
TEST_F(MainFrameTest, TheWindowIsMadeWithoutGtkComplainingOfTooLittleRoom) {
    // GLib takes a writer function once per process, so it stays installed for the tests that
    // follow and goes on collecting. It is set before the window is made, because the complaints
    // in question come during construction and the first layout.
    g_log_set_writer_func(recordGtkComplaints, nullptr, nullptr);
    auto* frame = shown();
    frame->SetSize(wxSize(1000, 700));
    pump();
    // Just the two texts about negative sizes count. Other GTK warnings, which may depend on the
    // theme or the machine, are recorded but do not fail the test.
    std::vector<std::string> room;
    for (const auto& line : g_gtkComplaints)
        if (line.find("size >= 0") != std::string::npos || line.find("Negative content") != std::string::npos)
            room.push_back(line);
    EXPECT_TRUE(room.empty()) << ::testing::PrintToString(room);
}

TEST_F(MainFrameTest, EveryNamedControlStatusFieldAndTooltipIsThere) {
    // The sizes below are plain pixels, so the scale is fixed before the window is built.
    med::test::ScopedDpi dpi(96);
    Messages messages;
    auto* frame = shown();
    EXPECT_EQ(frame->GetTitle(), "Tervalon Frameloom 2017 - Frameloom project");
    EXPECT_TRUE(frame->hasPreview());
    EXPECT_TRUE(messages.shown.empty());
    for (const char* name :
         {"TracklistPanel", "VideoPanel", "ThemePanel", "EditorButtonPanel", "MainSplitter", "BottomAreaPanel",
          "MovieAddButton", "EmptyItemButton", "EditMovieButton", "CutAreasButton", "SplitvideoButton",
          "MovieDeleteButton", "EffectButton", "CreditsButton", "PropertiesButton", "MovieMusicButton",
          "ChangePictureDurationButton", "PlayPauseButton", "RecordButton", "DivadAvidavFooterPanel_EncodeButton",
          "DivadAvidavFooterPanel_HelpButton", "StatusBar"})
        EXPECT_NE(frame->FindWindow(XRCID(name)), nullptr) << name;
    // These two panels are looked up by window name, the controls above by their resource id. Both
    // ways must go on working, since a change to the layout file can break one without the other.
    EXPECT_NE(frame->FindWindow("med.NewDivadAvidavPanel"), nullptr);
    EXPECT_NE(frame->FindWindow("med.DivadAvidavFooterPanel"), nullptr);
    // Slideshows offer no video cutting.
    EXPECT_FALSE(frame->FindWindow(XRCID("CutAreasButton"))->IsShown());
    EXPECT_FALSE(frame->FindWindow(XRCID("SplitvideoButton"))->IsShown());

    auto* status = wxDynamicCast(frame->FindWindow(XRCID("StatusBar")), wxStatusBar);
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->GetFieldsCount(), 4);
    // The widths of the four fields. Other tests read the same fields by number: 0 for notes, 1
    // for the item count, 2 for the position and 3 for the duration.
    const int widths[] = {350, 170, 170, 170};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(status->GetStatusWidth(i), widths[i]) << i;

    const std::pair<const char*, const char*> tips[] = {
        {"MovieAddButton", "Add"},          {"EmptyItemButton", "Add blank item"}, {"EditMovieButton", "Edit"},
        {"MovieDeleteButton", "Delete"},    {"EffectButton", "Picture information"}, {"CreditsButton", "Credits"},
        {"PropertiesButton", "Transition"}, {"MovieMusicButton", "Music"},         {"RecordButton", "Start recording"}};
    // The buttons carry pictures alone, so the tooltip is the text a user can read. A label
    // turning up here would be drawn beside the picture.
    for (const auto& [name, tip] : tips) {
        wxWindow* button = frame->FindWindow(XRCID(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->GetToolTipText(), tip) << name;
        EXPECT_TRUE(button->GetLabel().empty()) << name;
    }
    EXPECT_EQ(frame->FindWindow(XRCID("MovieAddButton"))->GetMinSize(), wxSize(36, 32));
    EXPECT_EQ(frame->FindWindow(XRCID("EmptyItemButton"))->GetMaxSize(), wxSize(32, 32));
    EXPECT_EQ(frame->FindWindow(XRCID("DivadAvidavFooterPanel_EncodeButton"))->GetLabel(), "&Produce slideshow");

    // The zoom steps and the track list's span at the fifth of them.
    ASSERT_EQ(frame->getZoomSteps().size(), 15u);
    // Index 4 is the fifth of the 15 steps, and the visible span has to equal it, which shows that
    // the window starts at that zoom step.
    EXPECT_NEAR(frame->getZoomSteps()[4], 17.4667, 1e-4);
    EXPECT_NEAR(frame->getVisibleSpan(), 17.4667, 1e-4);
    // 0x46 is 70, the same options the bottom bar test passes to createPreviewPanel. A change here
    // has to be made there too, or that test no longer lays out the window's kind of preview.
    EXPECT_EQ(frame->getPreview()->getOptions(), 0x46);
}

struct MenuRow {
    // The text keeps its & marks, so a changed access key fails the comparison as well.
    wxString label;
    std::vector<int> ids;  // wxID_SEPARATOR for separators
};

// Goes through the top level of each menu in the order shown. A window without a menu bar gives an
// empty list instead of a crash, and the size check in the tests then fails first.
std::vector<MenuRow> menusOf(wxFrame* frame) {
    std::vector<MenuRow> rows;
    wxMenuBar* bar = frame->GetMenuBar();
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i) {
        MenuRow row{bar->GetMenuLabel(i), {}};
        for (wxMenuItem* item : bar->GetMenu(i)->GetMenuItems()) row.ids.push_back(item->GetId());
        rows.push_back(row);
    }
    return rows;
}

// The identifiers are compared as whole rows with their separators, so an entry that moves,
// doubles or disappears is noticed. The other tests send commands by the same numbers.
TEST_F(MainFrameTest, MenusWithoutLibraryEntriesHoldTheirFixedIdentifiers) {
    Messages messages;
    auto* frame = shown();
    const auto menus = menusOf(frame);
    const int sep = wxID_SEPARATOR;
    const std::vector<MenuRow> expected = {
        {"&File", {6248, sep, 6249, 6250, 6251, sep, 6254, sep, 5006}},
        // The canvas editor's own entries (undo and redo first; the canvas's feature bits choose the rest).
        {"&Edit", {5201, 5202, sep, 5210, 5211, 5212, 5214, sep, 5209, sep, 5200}},
        {"&Insert", {5217, 5219, 5250, 5218, 5221}},
        {"&Element", {5203, sep, 5204, sep, 5215, 5216, sep, 5222, 5249, 5223, 5224}},
        {"&View", {6101, 6099, 6100, 5253}},
        {"&Settings", {6562, sep, 6556}},
        {"&?", {6240, sep, 6558}},
    };
    // Must be an ASSERT: with fewer menus than expected the loop would read past the shorter list.
    ASSERT_EQ(menus.size(), expected.size());
    for (size_t i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(menus[i].label, expected[i].label);
        EXPECT_EQ(menus[i].ids, expected[i].ids) << expected[i].label;
    }
    wxMenuBar* bar = frame->GetMenuBar();
    // No internet manager has been started in this test, so the menu made of the library's entries
    // must be absent. The next test starts one and gets eight menus instead of seven.
    EXPECT_EQ(bar->FindMenu("&My Frameloom"), wxNOT_FOUND);
    EXPECT_EQ(bar->FindItem(6254), frame->getProduceMenuItem());
    EXPECT_EQ(frame->getProduceMenuItem()->GetItemLabel(), "Create slideshow");
    EXPECT_EQ(bar->FindItem(6251)->GetItemLabelText(), "Save project as...");
    EXPECT_EQ(bar->FindItem(6558)->GetItemLabel(), "About..");
    EXPECT_TRUE(bar->FindItem(6251)->GetBitmap().IsOk());
    // Rebuilding replaces the bar and the stored produce entry with it.
    wxMenuItem* before = frame->getProduceMenuItem();
    // The old bar goes with its items, so the earlier pointer is compared and not used. The window
    // has to fetch its stored entry again on each rebuild, or it would point into the deleted bar.
    frame->rebuildMenuBar();
    EXPECT_NE(frame->getProduceMenuItem(), before);
    EXPECT_EQ(frame->GetMenuBar()->FindItem(6254), frame->getProduceMenuItem());
}

// An entry's identifier is 6354 plus its own number. Number 6 becomes 6360, the homepage entry
// looked up below, and the entries 6363, 6365, 6375 and 6376 of the help menu have the numbers 9,
// 11, 21 and 22.
TEST_F(MainFrameTest, LibraryEntriesOfTheProductFileGoInAt6354PlusTheirId) {
    Messages messages;
    // The manager must be there before shown(), because the menus are built from it then. A
    // manager started later would show up at the next rebuildMenuBar.
    s_app->initInternetManager(0);
    auto* frame = shown();
    const auto menus = menusOf(frame);
    const int sep = wxID_SEPARATOR;
    ASSERT_EQ(menus.size(), 8u);
    EXPECT_EQ(menus[5].label, "&Settings");
    EXPECT_EQ(menus[5].ids, (std::vector<int>{6562, sep, 6556, sep, 6354 + 8, sep, 6354 + 17}));
    EXPECT_EQ(menus[6].label, "&My Frameloom");
    EXPECT_EQ(menus[6].ids, (std::vector<int>{6354 + 6, 6354 + 7, 6354 + 5}));
    EXPECT_EQ(menus[7].label, "&?");
    EXPECT_EQ(menus[7].ids, (std::vector<int>{6240, sep, 6363, 6365, 6375, 6376, sep, 6558}));
    EXPECT_EQ(frame->GetMenuBar()->FindItem(6360)->GetItemLabel(), "Homepage");
    // The application outlives this test. Without the reset to null the menu test with fixed
    // identifiers would find the library's entries when it runs later.
    s_app->getInternetManager()->shutdown(0);
    s_app->setInternetManager(nullptr);
}

TEST_F(MainFrameTest, TheCaptionHasItsFourFormsAndTheFirstEditAddsTheStar) {
    Messages messages;
    auto* frame = shown();
    // The four forms are the base alone, the base with a star, the base with the file in brackets,
    // and both. The brackets hold the full path, and the star comes after them. A save removes the
    // star, and the next markModified brings it back.
    const wxString base = "Tervalon Frameloom 2017 - Frameloom project";
    EXPECT_EQ(frame->GetTitle(), base);
    addPicture();
    EXPECT_EQ(frame->GetTitle(), base + "*");
    const fs::path file = m_dir / "Summer.flmprj";
    ASSERT_TRUE(frame->saveProject(wxFileName(wx(file)), false));
    EXPECT_EQ(frame->GetTitle(), base + " (" + wx(file) + ")");
    frame->markModified();
    EXPECT_EQ(frame->GetTitle(), base + " (" + wx(file) + ")*");
}

TEST_F(MainFrameTest, GeometryComesBackAndBadPositionsKeepTheLaidOutPlace) {
    Messages messages;
    // keepsPlace marks the positions that are not used because a coordinate is 0 or negative. A
    // width of 0 stands for no saved size and a sash of 0 for no saved sash.
    struct Case {
        wxSize size;
        wxPoint position;
        int sash;
        bool keepsPlace;
    } cases[] = {
        {{900, 700}, {120, 80}, 300, false},
        // A sash above the canvas's tiles comes back lowered to them.
        {{900, 700}, {120, 80}, 60, false},
        {{900, 700}, {0, 80}, 0, true},
        {{900, 700}, {120, -5}, 0, true},
        {{0, 700}, {120, 80}, 0, false},
        // Saved on a larger screen: it still fits this display's 1280x1024, moved to lie wholly on it.
        {{2560, 1600}, {120, 80}, 0, false},
        // Saved on this display reaching past its edge, as the user left it: it comes back there.
        {{1100, 760}, {200, 100}, 0, false},
    };
    for (const auto& c : cases) {
        auto* frame = shown();
        // Starting from (-40, -30) makes the work of the restore visible: a window it had left
        // alone would not be at (10, 0), where the cases with an unusable position are expected.
        frame->Move(-40, -30);
        const wxSize before = frame->GetSize();
        auto& settings = s_app->getSettings();
        settings.lastWindowSize = c.size;
        settings.lastWindowPosition = c.position;
        settings.lastSashPosition = c.sash;
        settings.windowMaximized = false;
        frame->restoreWindowGeometry();
        pump();
        // Works out the expected size: the saved one, or the present one when none was saved, cut
        // to the display. 2560 x 1600 becomes 1280 x 1024, and the position is then held to at
        // most 1280 - 1280 = 0 and 1024 - 1024 = 0. The 1100 x 760 window at (200, 100) keeps its
        // size, so it stays there although it reaches to 1300.
        wxSize size = c.size.x > 0 ? c.size : before;
        size.DecTo(wxSize(1280, 1024));
        EXPECT_EQ(frame->GetSize(), size);
        if (c.keepsPlace) EXPECT_EQ(frame->GetPosition(), wxPoint(10, 0));
        else if (c.size != size)
            EXPECT_EQ(frame->GetPosition(), wxPoint(std::min(c.position.x, 1280 - size.x),
                                                     std::min(c.position.y, 1024 - size.y)));
        else
            EXPECT_EQ(frame->GetPosition(), c.position);
        auto* splitter = wxDynamicCast(frame->FindWindow(XRCID("MainSplitter")), wxSplitterWindow);
        ASSERT_NE(splitter, nullptr);
        // A saved sash is used but not above the height the canvas needs. 60 is thus replaced by
        // that height, which is over 100, while 300 stays if the tiles fit in it. Without a saved
        // sash the window is halved, give or take 2 pixels.
        if (c.sash > 0) EXPECT_EQ(splitter->GetSashPosition(), std::max(c.sash, frame->canvasHeightNeeded()));
        else EXPECT_NEAR(splitter->GetSashPosition(), frame->GetSize().y / 2, 2);
        EXPECT_GT(frame->canvasHeightNeeded(), 100) << "the canvas's tiles are counted";
        EXPECT_GE(splitter->GetSashPosition(), frame->canvasHeightNeeded());
        // The end of the window stores what the next start restores.
        frame->SetSize(wxSize(880, 660));
        frame->Move(wxPoint(60, 40));
        pump();
        // The window writes its geometry into the settings as it goes, so the pump has to come
        // before they are read. The settings belong to the application, which keeps the reference
        // taken above valid after the window is deleted.
        frame->Destroy();
        pump();
        m_frame = nullptr;
        EXPECT_EQ(settings.lastWindowSize, wxSize(880, 660));
        EXPECT_EQ(settings.lastWindowPosition, wxPoint(60, 40));
        EXPECT_GT(settings.lastSashPosition, 0);
    }
}

// ---- saving

TEST_F(MainFrameTest, SaveAsMakesTheRecordingsFolderAndTheCaptionLosesTheStar) {
    Messages messages;
    auto* frame = shown();
    addPicture(30);
    frame->addRecording(recording("narration.wav"));
    const fs::path file = m_dir / "Summer.flmprj";
    // The answer has no extension, yet the project appears as Summer.flmprj: the program adds it.
    // The hook checks on the way that the dialog is a save dialog with the default name offered to
    // an unnamed project.
    med::setFileDialogHook([&](wxWindow*, const wxString& title, const wxString& wildcard, const wxString& name,
                               bool save) {
        EXPECT_TRUE(save);
        EXPECT_EQ(title, "Save project");
        EXPECT_EQ(name, "MyProject");
        EXPECT_EQ(wildcard, "*Frameloom project (*.flmprj)|*.flmprj|All files (*.*)|*.*");
        return wx(m_dir / "Summer");
    });
    // "Save project" on a project never saved asks for a name.
    wxCommandEvent save(wxEVT_MENU, CSlideshowDivadAvidavFrame::kSaveProjectId);
    // ProcessEvent runs the whole save before it returns, so the hook may use local variables and
    // can be taken away on the next line.
    frame->GetEventHandler()->ProcessEvent(save);
    med::setFileDialogHook(nullptr);
    ASSERT_TRUE(fs::exists(file));
    // The recordings go to a folder beside the project that has the project's name without its
    // extension.
    EXPECT_EQ(readAll(m_dir / "Summer" / "narration.wav"), "take narration.wav");
    // The marker tells a folder the program made from one of the user's. A later save replaces the
    // folder on the strength of it, and refuses a folder that lacks it.
    EXPECT_TRUE(fs::exists(m_dir / "Summer" / med::kRecordingsMarker));
    EXPECT_FALSE(frame->isModified());
    EXPECT_FALSE(frame->GetTitle().EndsWith("*"));
    EXPECT_EQ(frame->getProjectFile().GetFullPath(), wx(file));
    // The recording item names its copy.
    ASSERT_EQ(recordingsOf(*frame->getTrackList()).size(), 1u);
    EXPECT_EQ(recordingsOf(*frame->getTrackList())[0].file.GetFullPath(), wx(m_dir / "Summer" / "narration.wav"));
    // The project holds the bare file name and not a path, so the project and its folder can be
    // moved together.
    EXPECT_NE(readAll(file).find("filename=\"narration.wav\""), std::string::npos);
    EXPECT_TRUE(messages.shown.empty());

    // Saving again to the same file replaces the folder the program made, from the copies inside it.
    frame->markModified();
    // The file is known now, so this command asks for no name, and no dialog hook is set. The item
    // already names the copy inside the folder that is being replaced, so the recording must be
    // read or moved out before the old folder goes. Otherwise it would be lost here.
    wxCommandEvent again(wxEVT_MENU, CSlideshowDivadAvidavFrame::kSaveProjectId);
    frame->GetEventHandler()->ProcessEvent(again);
    EXPECT_EQ(readAll(m_dir / "Summer" / "narration.wav"), "take narration.wav");
    EXPECT_FALSE(frame->isModified());
}

// The save dialog's "Replace" on a file the show is made of would turn it into the project: the program
// refuses, names it, and asks for another name.
TEST_F(MainFrameTest, SaveAsOntoAFileOfTheShowIsRefusedAndAsksAgain) {
    auto* frame = shown();
    addPicture(30);
    const fs::path song = media("song.mp3", "take song.mp3");
    frame->getTrackList()->addMusic(vesk::create<med::CMusicItem>(wxFileName(wx(song)), 0.0, 1.0), 0.0, 1.0);
    const fs::path beach = m_dir / "beach.jpg", link = m_dir / "link.jpg";
    // The link has another path than the picture but leads to the same file. A comparison of names
    // alone would let it through, and this case catches that.
    fs::create_symlink(beach, link);
    const std::string photo = readAll(beach);
    const struct {
        fs::path chosen;
        const char* says;
    } cases[] = {{beach, "is a picture of the project"},
                 {link, "is a picture of the project"},
                 {song, "is music of the project"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.string());
        Messages messages;
        std::vector<wxString> names;
        // The first call returns the file that must be refused, the calls after it a free name. A
        // window that gave up after the refusal would leave one name in the list, and one that
        // took the file would show in the comparison of the contents.
        med::setFileDialogHook([&](wxWindow*, const wxString&, const wxString&, const wxString& name, bool) {
            names.push_back(name);
            return wx(names.size() == 1 ? c.chosen : m_dir / "Show.flmprj");
        });
        frame->markModified();
        frame->showSaveProjectDialog();
        med::setFileDialogHook(nullptr);
        // Compared byte for byte, because a refusal that came after the file was opened for
        // writing would already have emptied it.
        EXPECT_EQ(readAll(beach), photo);
        EXPECT_EQ(readAll(song), "take song.mp3");
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].message.Contains(c.says)) << messages.shown[0].message;
        EXPECT_EQ(messages.shown[0].caption, "File belongs to the project");
        // Asked again with the refused name, and the second name saves.
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[1], wx(c.chosen.filename()));
        EXPECT_EQ(frame->getProjectFile().GetFullPath(), wx(m_dir / "Show.flmprj"));
        EXPECT_FALSE(frame->isModified());
        // The file is removed so that the next case finds the second name free again.
        fs::remove(m_dir / "Show.flmprj");
    }
}

TEST_F(MainFrameTest, SaveAsFromTheKeyboardWritesTheProjectAndItsRecordings) {
    // g_display is empty when main could not start a private display. The keys would then go to
    // the user's own desktop, so the test is skipped. "command -v" prints nothing when xdotool is
    // not installed.
    if (g_display.empty() || vesk::test::runOnDisplay(g_display, "command -v xdotool").empty())
        GTEST_SKIP() << "no display of our own or no xdotool";
    Messages messages;
    auto* frame = shown();
    addPicture(30);
    frame->addRecording(recording("narration.wav"));
    wxString asked;
    med::setFileDialogHook([&](wxWindow*, const wxString& title, const wxString&, const wxString&, bool) {
        asked = title;
        return wx(m_dir / "Summer.flmprj");
    });
    frame->Raise();
    frame->SetFocus();
    // The condition is never met, so this just runs the event loop for 300 ms. The window has to
    // be on the screen with the focus before the key is sent, and the menu has to be open before
    // the arrows follow.
    vesk::test::pumpEvents([] { return false; }, 300, true);
    // F10 opens the File menu; the fourth entry is "Save project as...".
    vesk::test::runOnDisplay(g_display, "xdotool key F10");
    vesk::test::pumpEvents([] { return false; }, 300, true);
    // Separators are stepped over: the entries are 6248, 6249, 6250 and 6251, so four steps down
    // reach 6251. A new entry above it changes the number of steps.
    vesk::test::runOnDisplay(g_display, "xdotool key Down Down Down Down Return");
    // The keys reach the window through the display server at some later moment, so the loop runs
    // until the file is there, for at most 10 s. The dialog hook has to stay set until then.
    const bool saved = vesk::test::pumpEvents([&] { return fs::exists(m_dir / "Summer.flmprj"); }, 10000, true);
    med::setFileDialogHook(nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(asked, "Save project");
    EXPECT_EQ(readAll(m_dir / "Summer" / "narration.wav"), "take narration.wav");
    EXPECT_FALSE(frame->GetTitle().EndsWith("*"));
}

TEST_F(MainFrameTest, AFailedWriteKeepsTheStarTheOldFileAndTheProjectFile) {
    auto* frame = shown();
    addPicture();
    const fs::path old = m_dir / "old.flmprj";
    {
        // A first save that works gives the window a project file and an old text, which the
        // failed saves below must both leave alone.
        Messages quiet;
        ASSERT_TRUE(frame->saveProject(wxFileName(wx(old)), false));
    }
    const std::string oldText = readAll(old);
    const fs::path locked = m_dir / "locked";
    fs::create_directories(locked);
    writeAll(locked / "Show.flmprj", "the old show");
    ::chmod(locked.c_str(), 0555);
    // A path below a plain file fails with ENOTDIR for everyone, root included. It therefore still
    // checks the failure when the case with the locked folder is left out.
    writeAll(m_dir / "plain", "a file, not a folder");
    struct Case {
        fs::path target;
        int reason;
        bool rootMayWrite;
    } cases[] = {
        {locked / "Show.flmprj", EACCES, true},
        {m_dir / "plain" / "Show.flmprj", ENOTDIR, false},
    };
    for (const auto& c : cases) {
        // access asks for the rights of the running user. Permissions do not hold root back, so
        // the write would succeed and the case would prove nothing.
        if (c.rootMayWrite && ::access(locked.c_str(), W_OK) == 0) continue;  // root writes anyway
        Messages messages;
        // The star is set anew for each case, so that finding it afterwards means the failed save
        // did not clear it.
        frame->markModified();
        EXPECT_FALSE(frame->saveProject(wxFileName(wx(c.target)), false)) << c.target;
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].message.Contains(wx(c.target))) << messages.shown[0].message;
        EXPECT_TRUE(messages.shown[0].message.Contains(med::systemErrorText(c.reason)))
            << messages.shown[0].message;
        EXPECT_TRUE(frame->isModified());
        EXPECT_TRUE(frame->GetTitle().EndsWith("*"));
        // The project file changes when a save succeeds and not before. Otherwise the next plain
        // save would go to the place that just failed.
        EXPECT_EQ(frame->getProjectFile().GetFullPath(), wx(old));
        EXPECT_EQ(readAll(old), oldText);
        EXPECT_TRUE(frame->IsEnabled());
    }
    EXPECT_EQ(readAll(locked / "Show.flmprj"), "the old show");
    ::chmod(locked.c_str(), 0755);
}

TEST_F(MainFrameTest, AFolderTheProgramDidNotMakeIsNeverDeleted) {
    Messages messages;
    auto* frame = shown();
    addPicture();
    frame->addRecording(recording("narration.wav"));
    // The folder has the name the recordings of Photos.flmprj would need, but no marker in it, so
    // the program has to treat it as the user's. The save fails as a whole and the project file is
    // not written either, as it would name recordings that are not there.
    fs::create_directories(m_dir / "Photos");
    writeAll(m_dir / "Photos" / "holiday.jpg", "the user's photo");
    EXPECT_FALSE(frame->saveProject(wxFileName(wx(m_dir / "Photos.flmprj")), false));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].message.Contains(wx(m_dir / "Photos")));
    EXPECT_EQ(readAll(m_dir / "Photos" / "holiday.jpg"), "the user's photo");
    EXPECT_FALSE(fs::exists(m_dir / "Photos.flmprj"));
    EXPECT_TRUE(frame->isModified());

    // Without recordings the save goes on and the folder stays as it is.
    s_app->getRecordingManager()->clearList();
    // With the recording list empty the save needs no folder, so the same name now works and the
    // folder is not touched.
    messages.shown.clear();
    EXPECT_TRUE(frame->saveProject(wxFileName(wx(m_dir / "Photos.flmprj")), false));
    EXPECT_EQ(readAll(m_dir / "Photos" / "holiday.jpg"), "the user's photo");
}

TEST_F(MainFrameTest, ARecordingThatCannotBeCopiedFailsTheSave) {
    Messages messages;
    auto* frame = shown();
    addPicture();
    // The file is removed after the item was made: the window holds a valid item whose file is
    // gone. The save must notice that while copying and leave neither the project nor a
    // half-filled folder behind.
    auto take = recording("lost.wav");
    fs::remove(m_dir / "lost.wav");
    frame->addRecording(take);
    EXPECT_FALSE(frame->saveProject(wxFileName(wx(m_dir / "Show.flmprj")), false));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].message.Contains("lost.wav"));
    EXPECT_FALSE(fs::exists(m_dir / "Show.flmprj"));
    EXPECT_FALSE(fs::exists(m_dir / "Show"));
    EXPECT_TRUE(frame->isModified());
}

// Needs neither window nor application, so it is a plain test outside the fixture and makes its
// own folder under g_root.
TEST(AtomicWriteTest, AKillDuringTheWriteLeavesTheOldOrTheNewFileWhole) {
    const fs::path dir = g_root / "atomic";
    fs::create_directories(dir);
    const fs::path file = dir / "Show.flmprj";
    // Each text is a mebibyte of one letter. A cut file then shows by its length and a mixed one
    // by its letters, and the size gives the kill time to land inside a write.
    const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
    wxString reason;
    ASSERT_TRUE(med::writeFileAtomically(wxFileName(wx(file)), a, reason));
    for (int round = 0; round < 5; ++round) {
        int ready[2];
        // The pipe tells the parent that the child runs: the read below blocks until the child has
        // sent its byte. Without it the first kills could come before any write.
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            wxString why;
            (void)!::write(ready[1], "x", 1);
            // The child writes the two texts in turn without end and does not return into the test
            // program: the parent's kill is its one way out. SIGKILL cannot be caught, so no
            // clean-up code runs in it.
            for (int i = 0;; ++i) med::writeFileAtomically(wxFileName(wx(file)), i % 2 ? a : b, why);
        }
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        // Let the child get into its writes: the kill lands at some point of one.
        for (int spin = 0; spin < 2000 * (round + 1); ++spin) (void)fs::exists(file);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]), ::close(ready[1]);
        // The wait has a different length in each round, from 2000 to 10000 checks of the file, to
        // hit different points of the write. Wherever the kill lands, the name has to lead to one
        // of the two complete texts.
        const std::string now = readAll(file);
        EXPECT_TRUE(now == a || now == b) << "a torn file of " << now.size() << " bytes";
    }
    // The next save removes what the killed ones left.
    ASSERT_TRUE(med::writeFileAtomically(wxFileName(wx(file)), a, reason));
    // A killed write can leave its unfinished file beside the project. After one write that
    // completes, the folder holds the project alone.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Show.flmprj"});
    fs::remove_all(dir);
}

TEST(AtomicWriteTest, WhatTheUserMadeReadOnlyIsRefusedAndKeepsItsPermissions) {
    const fs::path dir = g_root / "readonly";
    struct Case {
        const char* name;
        mode_t file, folder;
    };
    // A file that is replaced by renaming needs write permission for the folder and not for the
    // file. The first case, a read-only file in a writable folder, would therefore succeed unless
    // the function looks at the file's own mode.
    for (const Case& c : {Case{"read-only file", 0444, 0755}, Case{"read-only folder", 0644, 0555},
                          Case{"both", 0400, 0500}}) {
        SCOPED_TRACE(c.name);
        fs::create_directories(dir);
        const fs::path file = dir / "Show.flmprj";
        writeAll(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), c.file), 0);
        ASSERT_EQ(::chmod(dir.c_str(), c.folder), 0);
        wxString reason;
        EXPECT_FALSE(med::writeFileAtomically(wxFileName(wx(file)), "new", reason));
        EXPECT_EQ(reason, med::systemErrorText(EACCES));
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // The mask keeps the permission bits and drops the file type. The comparison shows that
        // the function did not lift the protection and leave it lifted.
        EXPECT_EQ(st.st_mode & 07777, c.file);
        ASSERT_EQ(::stat(dir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.folder);
        EXPECT_EQ(readAll(file), "old");
        ::chmod(dir.c_str(), 0755);
        // The folder is made writable again just above, since a read-only one could not be emptied
        // at the end. The listing shows that the refused write left no unfinished file.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"Show.flmprj"});
        fs::remove_all(dir);
    }
}

TEST(PathInsideTest, ComponentsNotTextDecide) {
    // A folder counts as inside itself. tvl_tmp2 begins with the text of tvl_tmp but is another
    // folder, and the path with ".." leads to /run/user/elsewhere, so both are outside. A
    // comparison of the texts would get these two wrong.
    struct Case {
        const char* folder;
        const char* base;
        bool inside;
    } cases[] = {
        {"/run/user/tvl_tmp/x", "/run/user/tvl_tmp", true},
        {"/run/user/tvl_tmp", "/run/user/tvl_tmp", true},
        {"/run/user/tvl_tmp2/x", "/run/user/tvl_tmp", false},
        {"/run/user/tvl_tmp/../elsewhere", "/run/user/tvl_tmp", false},
        {"/run/user", "/run/user/tvl_tmp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(med::isPathInside(wxFileName::DirName(c.folder), wxFileName::DirName(c.base)), c.inside)
            << c.folder;
}

// ---- loading

TEST_F(MainFrameTest, AProjectOpensAndItsFileBecomesTheProjectFile) {
    Messages messages;
    auto* frame = shown();
    const fs::path file = m_dir / "demo.flmprj";
    writeAll(file, kProject);
    frame->openProjectFile(wxFileName(wx(file)), true, false);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(frame->getTrackList()->hasContent());
    EXPECT_EQ(frame->getProjectFile().GetFullPath(), wx(file));
    EXPECT_FALSE(frame->isModified());
    // The window must take input again and the list must repaint after a load. Either one left as
    // during the load would make the window look open but dead.
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_FALSE(frame->getTrackList()->isFrozen());
    EXPECT_EQ(frame->GetTitle(), "Tervalon Frameloom 2017 - Frameloom project (" + wx(file) + ")");
}

TEST_F(MainFrameTest, AnOpenedProjectKeepsOneWholeLineOfTheTimeLineInSight) {
    Messages messages;
    const fs::path file = m_dir / "demo.flmprj";
    writeAll(file, kProject);
    // From the bottom: a pane too low for the rows is raised to fit them; a tall one stays where it is.
    for (const int bottomHeight : {120, 420}) {
        auto* frame = shown();
        frame->SetSize(wxSize(1000, 760));
        pump();
        auto* splitter = wxDynamicCast(frame->FindWindow(XRCID("MainSplitter")), wxSplitterWindow);
        wxWindow* bottom = frame->FindWindow(XRCID("BottomAreaPanel"));
        ASSERT_TRUE(splitter && bottom);
        // Sash positions count from the top, so the wanted height of the lower pane is taken off
        // the splitter's height. In a splitter 700 high with a sash of 5, a pane of 120 puts the
        // sash at 575.
        splitter->SetSashPosition(splitter->GetSize().y - splitter->GetSashSize() - bottomHeight, true);
        pump();
        const int before = splitter->GetSashPosition();
        frame->openProjectFile(wxFileName(wx(file)), false, false);
        pump();
        auto* tracks = frame->getTrackList();
        ASSERT_TRUE(tracks->hasContent());
        EXPECT_GE(tracks->GetClientSize().y, tracks->lineHeight()) << "pane of " << bottomHeight;
        // A smaller position means a higher sash and so a taller lower pane. The pane of 120 has
        // to grow, while the one of 420 has room for a line and keeps the sash exactly where it
        // was.
        if (bottomHeight > 300) EXPECT_EQ(splitter->GetSashPosition(), before);
        else EXPECT_LT(splitter->GetSashPosition(), before);
        frame->Destroy();
        pump();
        m_frame = nullptr;
    }
}

// A caption keeps its saved times when the layout after reading lays in what the reader left out of
// place: closing credits (read at 0) and a transition the program lacks (given one it has).
TEST_F(MainFrameTest, AnOpenedCaptionKeepsItsSavedTimes) {
    struct SCase {
        const char* what;
        const char* transition;
        const char* credits;
    };
    // Both cases make the reader leave something out of its place, so the time line is laid out
    // once more after reading. The caption's start must not move along with that.
    const SCase cases[] = {
        {"closing credits", "med.transitions.crossfade",
         "<credits index=\"5\" noMusic=\"false\" type=\"ct_fading\" background=\"bt_singlecolor\" "
         "direction=\"cd_bottomToTop\" position=\"cp_end\" duration=\"4.000000\" fadeinout=\"true\" "
         "color=\"#000000\"><documents/></credits>"},
        {"a transition the program lacks", "crossfade", ""},
    };
    wxImage image(64, 36);
    image.SetRGB(wxRect(0, 0, 64, 36), 180, 120, 60);
    for (const char* name : {"one.png", "two.png", "three.png"})
        ASSERT_TRUE(image.SaveFile(wx(m_dir / name), wxBITMAP_TYPE_PNG));
    Messages messages;
    auto* frame = shown();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string project = kProject;
        std::string items;
        int index = 0;
        // The numbers run through pictures and transitions alike: the pictures get 0, 2 and 4 and
        // the transitions 1 and 3. The closing credits in the first case continue with 5.
        for (const char* name : {"one.png", "two.png", "three.png"}) {
            if (index)
                items += "<transition name=\"" + std::string(c.transition) + "\" duration=\"1.500000\" index=\"" +
                         std::to_string(index++) + "\" autoresizable=\"true\" manualtransition=\"true\"/>";
            items += "<picture filename=\"file://" + (m_dir / name).string() + "\" duration=\"4.500000\" index=\"" +
                     std::to_string(index++) + "\" rotation=\"0.000000\" autoresizable=\"true\"/>";
        }
        // 8 is the length of <tracks>, so the replacement starts right after the tag and ends
        // before the closing one. The demo's own items go, and the times depend on the three
        // pictures alone.
        const size_t tracks = project.find("<tracks>") + 8;
        project.replace(tracks, project.find("</tracks>") - tracks, items + c.credits);
        project.replace(project.find("<subtitles/>"), 12,
                        "<subtitles><subtitle fromposition=\"6.500000\" duration=\"3.000000\" fadeduration=\"0.750000\" "
                        "specialuse=\"0\" order=\"0\"><documentdata version=\"1\"><text type=\"text\" unique=\"5\">"
                        "<center x=\"80\" y=\"70\"/><size width=\"100\" height=\"16\"/></text></documentdata>"
                        "</subtitle></subtitles>");
        writeAll(m_dir / "caption.flmprj", project);
        frame->openProjectFile(wxFileName(wx(m_dir / "caption.flmprj")), false, false);
        EXPECT_TRUE(messages.shown.empty());
        const auto& row = frame->getTrackList()->getSubtitleRow();
        ASSERT_EQ(row->getItemCount(), 1);
        EXPECT_NEAR(row->getItem(0)->getFrom(), 6.5, 1e-6);
        // The end is the saved start plus the saved duration, 6.5 + 3 = 9.5.
        EXPECT_NEAR(row->getItem(0)->getTo(), 9.5, 1e-6);
    }
}

// A picture that is not there and one that is there but cannot be read are kept alike: a dummy in its
// place, its name in the message, and the open changes nothing to save.
TEST_F(MainFrameTest, MissingAndUnreadableImagesAreReplacedAndNamed) {
    const std::string missing = "Some images were not found. The missing images were replaced by dummies.";
    const std::string unreadable = "Some images could not be read: they are no pictures, or you may not read them. "
                                   "They were replaced by dummies.";
    // Each case makes its own kind of bad picture and names the text expected for it. Something
    // that is no regular file, such as a folder or a pipe, counts as missing. A regular file that
    // cannot be decoded or read counts as unreadable.
    const struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const std::string* text;
    } cases[] = {
        {"gone.jpg", [](const fs::path&) {}, &missing},
        {"text.jpg", [](const fs::path& p) { writeAll(p, "these are words, no picture\n"); }, &unreadable},
        {"empty.png", [](const fs::path& p) { writeAll(p, ""); }, &unreadable},
        // Its start is a PNG's; its thumbnail would fail and take it off the time line.
        {"cut.png",
         [](const fs::path& p) { fs::copy_file(fs::path(MED_TEST_DATA) / "pictures" / "cut_short.png", p); },
         &unreadable},
        {"folder.jpg", [](const fs::path& p) { fs::create_directories(p); }, &missing},
        // Its open would wait for a writer for ever.
        {"fifo.jpg", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, &missing},
        {"linked.jpg",
         [](const fs::path& p) {
             // The pipe stands behind a link, so looking at the link itself is not enough: the
             // check has to follow it to what it leads to.
             ASSERT_EQ(mkfifo((p.string() + ".fifo").c_str(), 0600), 0);
             fs::create_symlink(p.string() + ".fifo", p);
         },
         &missing},
        {"locked.jpg",
         [](const fs::path& p) {
             wxImage(32, 24).SaveFile(wx(p), wxBITMAP_TYPE_JPEG);
             fs::permissions(p, fs::perms::none);
         },
         &unreadable},
    };
    auto* frame = shown();
    // The application keeps this choice, and other tests change it, so it is set here rather than
    // assumed.
    s_app->setAutoReplaceMissingPictures(true);
    for (const auto& c : cases) {
        // The system's administrator reads a file of no permissions.
        if (std::string(c.name) == "locked.jpg" && geteuid() == 0) continue;
        Messages messages;
        const fs::path picture = m_dir / c.name;
        c.make(picture);
        std::string project = kProject;
        // The picture goes in front of the demo's own items. It is therefore item 0 of the picture
        // row, where the dummy is looked for below.
        project.replace(project.find("<tracks>") + 8, 0,
                        "<picture filename=\"file://" + picture.string() + "\" duration=\"4.500000\" index=\"0\" "
                        "rotation=\"0.000000\" autoresizable=\"true\"/>");
        writeAll(m_dir / "missing.flmprj", project);
        frame->openProjectFile(wxFileName(wx(m_dir / "missing.flmprj")), false, false);
        pump();
        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(messages.shown[0].caption, "Missing images") << c.name;
        EXPECT_TRUE(messages.shown[0].message.StartsWith(wxString::FromUTF8(*c.text))) << c.name << ": "
                                                                                     << messages.shown[0].message;
        EXPECT_TRUE(messages.shown[0].message.EndsWith("\n\n" + wx(picture))) << messages.shown[0].message;
        // The dummy is an item of its own type that holds the path of the file it stands for. The
        // project can thus still name the picture although nothing could be shown.
        auto* dummy = dynamic_cast<med::CTrackListBoxPictureMissingItem*>(
            frame->getTrackList()->getPictureRow()->getItem(0).get());
        ASSERT_TRUE(dummy) << c.name;
        EXPECT_EQ(dummy->getMissingFile().GetFullPath(), wx(picture)) << c.name;
        EXPECT_FALSE(frame->isModified()) << c.name;
        if (fs::is_directory(picture)) fs::remove_all(picture);
    }
}

// A photo whose start and length look whole but whose data is damaged fails only at its thumbnail: it stays
// in its place as a dummy too, named, and the project is not changed by it.
TEST_F(MainFrameTest, APhotoThatFailsAtItsThumbnailStaysAsADummyAndIsNamed) {
    const fs::path damaged = m_dir / "damaged.png";
    fs::copy_file(fs::path(MED_TEST_DATA) / "pictures" / "damaged.png", damaged);
    std::string project = kProject;
    project.replace(project.find("<tracks>") + 8, 0,
                    "<picture filename=\"file://" + damaged.string() + "\" duration=\"4.500000\" index=\"0\" "
                    "rotation=\"90.000000\" autoresizable=\"true\"/>");
    writeAll(m_dir / "damaged.flmprj", project);
    Messages messages;
    auto* frame = shown();
    frame->openProjectFile(wxFileName(wx(m_dir / "damaged.flmprj")), false, false);
    pump();
    EXPECT_TRUE(messages.shown.empty());
    const int items = frame->getTrackList()->getPictureRow()->getItemCount();
    // The open succeeds because the damage does not show until the data is decoded. The thumbnails
    // are requested by hand, waitForWorker lets the decoding finish, and the pump then delivers
    // the report to the window. In another order the message might not have come yet.
    frame->getTrackList()->requestWaitingThumbnails();
    frame->getTrackList()->getResolver()->waitForWorker();
    pump();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Missing images");
    EXPECT_TRUE(messages.shown[0].message.EndsWith("\n\n" + wx(damaged))) << messages.shown[0].message;
    ASSERT_EQ(frame->getTrackList()->getPictureRow()->getItemCount(), items);
    auto* dummy = dynamic_cast<med::CTrackListBoxPictureMissingItem*>(
        frame->getTrackList()->getPictureRow()->getItem(0).get());
    ASSERT_TRUE(dummy);
    EXPECT_EQ(dummy->getMissingFile().GetFullPath(), wx(damaged));
    // The dummy takes over length and rotation from the item it replaces, so the times of the show
    // stay as saved. Its rotation is in degrees as in the file, while a picture item gives radians
    // in the quarter turn test.
    EXPECT_NEAR(dummy->getDuration(), 4.5, 1e-6);
    EXPECT_EQ(dummy->getRotation(), 90);
    EXPECT_FALSE(frame->isModified());
    // A replacement must not count as a removal. The window takes a removed item as an unsaved
    // change, and would then ask on closing about something the user did not do.
    EXPECT_FALSE(frame->getTrackList()->wasItemRemoved());
}

TEST_F(MainFrameTest, LoadProjectAsksForAFileAndOpensIt) {
    Messages messages;
    auto* frame = shown();
    writeAll(m_dir / "picked.flmprj", kProject);
    wxString wildcard;
    // The hook checks that the one dialog function is called for opening, and returns the file as
    // if it had been picked. The wildcard is kept and compared afterwards as exact text, including
    // which filter comes first.
    med::setFileDialogHook([&](wxWindow*, const wxString& title, const wxString& w, const wxString&, bool save) {
        EXPECT_FALSE(save);
        EXPECT_EQ(title, "Load project");
        wildcard = w;
        return wx(m_dir / "picked.flmprj");
    });
    wxCommandEvent load(wxEVT_MENU, CSlideshowDivadAvidavFrame::kLoadProjectId);
    frame->GetEventHandler()->ProcessEvent(load);
    med::setFileDialogHook(nullptr);
    EXPECT_EQ(wildcard, "Frameloom project (*.flmprj)|*.flmprj|All files (*.*)|*.*");
    EXPECT_EQ(frame->getProjectFile().GetFullPath(), wx(m_dir / "picked.flmprj"));
    EXPECT_TRUE(messages.shown.empty());
}

// A song that is gone costs neither the project nor the song: both stay, and the message names it.
TEST_F(MainFrameTest, AProjectWithAMissingSongOpensWithItAndNamesIt) {
    // 13 is the length of <musicitems/>, which is replaced by a list with one song. The path leads
    // nowhere on purpose.
    std::string missingMusic = kProject;
    missingMusic.replace(missingMusic.find("<musicitems/>"), 13,
                         "<musicitems><music filename=\"file:///nowhere/song.mp3\" fromPosition=\"0.000000\" "
                         "duration=\"10.000000\" index=\"1\" volumeFactor=\"1.000000\"/></musicitems>");
    auto* frame = shown();
    Messages messages;
    writeAll(m_dir / "song.flmprj", missingMusic);
    frame->openProjectFile(wxFileName(wx(m_dir / "song.flmprj")), true, false);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Missing music");
    EXPECT_TRUE(messages.shown[0].message.Contains("\n\n/nowhere/song.mp3")) << messages.shown[0].message;
    EXPECT_TRUE(frame->getTrackList()->hasContent());
    // The song is looked for in the music manager and on the music row. Losing it in either place
    // would drop it from the project at the next save.
    ASSERT_EQ(frame->getMusicManager()->getCount(), 1);
    EXPECT_EQ(frame->getMusicManager()->getItem(0)->getFile().GetFullPath(), "/nowhere/song.mp3");
    EXPECT_EQ(frame->getTrackList()->getMusicRow()->getItemCount(), 1);
    EXPECT_EQ(frame->getProjectFile().GetFullPath(), wx(m_dir / "song.flmprj"));
    EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(MainFrameTest, BadFilesSayWhyAndLeaveTheOpenProjectInPlace) {
    std::string version4 = kProject;
    version4.replace(version4.find("version=\"3\""), 11, "version=\"4\"");
    // The first duration of the file, on its fourth line, given another value.
    auto duration = [](const char* value) {
        // The search steps over the 10 characters of duration=" and the value up to the next
        // quotation mark is replaced. The line number in the expected messages is that of this
        // first duration.
        std::string text = kProject;
        const size_t at = text.find("duration=\"") + 10;
        text.replace(at, text.find('"', at) - at, value);
        return text;
    };
    const std::string bad = (m_dir / "bad.flmprj").string();
    const std::string longest = "longer than the longest time a project may hold, 24 hours.";
    // A mark that is not in the project makes replace throw, so a changed data file stops the test
    // instead of quietly testing the unchanged project.
    const auto replaced = [](const std::string& mark, const std::string& by) {
        std::string text = kProject;
        text.replace(text.find(mark), mark.size(), by);
        return text;
    };
    // A caption whose text (on line 34) is larger than the bound; what it holds is never decoded.
    const std::string largeCaption = replaced(
        " <subtitles/>\n", " <subtitles>\n  <subtitle fromposition=\"0\" duration=\"2\" order=\"0\">\n   <documentdata version=\"1\">\n"
                           "    <text unique=\"7\" type=\"text\">\n     <attachment-richtextbuffer><![CDATA[" +
                               std::string(1500000, 'A') +
                               "]]></attachment-richtextbuffer>\n    </text>\n   </documentdata>\n  </subtitle>\n </subtitles>\n");
    const struct Case {
        const char* name;
        std::string text;
        std::string message;
        // resize_file lengthens the file without writing the rest. One byte over 64 MB is refused
        // although the content is the valid demo project, so the check goes by the size.
        uintmax_t size = 0;  // the file made that long, as a hole
    } cases[] = {
        {"not xml", "this is no project",
         "could not read the project xml\n\n" + bad + "\nThe file is not well-formed XML.\nLine 1: this is not XML."},
        {"cut short", kProject.substr(0, kProject.size() / 2), "\n\n" + bad + "\nThe file is not well-formed XML.\n"},
        {"empty", "",
         "could not read the project xml\n\n" + bad +
             "\nThe file is not well-formed XML.\nLine 1: the file ends before the project is complete."},
        {"other program", "<valuestore/>", bad + "\nThe file is not a project of this program."},
        {"version 4", version4, bad + "\nThe project was saved by a newer version of the program."},
        {"nan", duration("nan"), "could not read the project xml\n\n" + bad + "\nLine 4, duration=\"nan\": this is not a number."},
        {"abc", duration("abc"), bad + "\nLine 4, duration=\"abc\": this is not a number."},
        {"a billion seconds", duration("1e9"), bad + "\nLine 4, duration=\"1e9\": " + longest},
        {"a day and a second", duration("86401"), bad + "\nLine 4, duration=\"86401\": " + longest},
        {"utf-8 that is not", "<?xml version=\"1.0\"?><divadavidav slideshow=\"true\" name=\"\xFC\"/>",
         "could not read the project xml\n\n" + bad + "\nThe file is not UTF-8 text."},
        {"too large", kProject, bad + "\nThe file is larger than the largest project the program reads, 64 MB.",
         (uintmax_t(64) << 20) + 1},
        {"no display system", replaced(" <display-system norm=\"pal\" aspect-ratio=\"16:9\"/>\n", ""),
         "could not read the project xml\n\n" + bad +
             "\nThe file has no \"display-system\" element, which every project holds."},
        {"an item of a newer version", replaced(" <tracks>\n", " <tracks>\n  <slide duration=\"3\"/>\n"),
         "could not read the project xml\n\n" + bad +
             "\nLine 4: an item of the kind \"slide\", which this version of the program does not know."},
        {"a caption's text too large", largeCaption,
         "could not read the project xml\n\n" + bad +
             "\nLine 34: the text is larger than the largest text the program reads, 1 MB."},
    };
    auto* frame = shown();
    for (const auto& c : cases) {
        // The bound of 24 hours is 86400 s, so the case with 86401 lies one second beyond it. The
        // good project is opened afresh in each turn, which keeps the cases independent. That open
        // asks nothing although the turn before left unsaved changes: the question belongs to the
        // ways the user takes, such as dropping a file, and not to openProjectFile.
        Messages messages;
        // A project is open, changed and unsaved, when the bad one comes.
        writeAll(m_dir / "good.flmprj", kProject);
        frame->openProjectFile(wxFileName(wx(m_dir / "good.flmprj")), false, false);
        ASSERT_TRUE(frame->getTrackList()->hasContent()) << c.name;
        frame->markModified();
        // The whole project as text, taken before the bad file comes. Comparing it afterwards
        // shows that a load builds the new project apart and replaces the open one when reading
        // has succeeded.
        const wxString state = frame->writeUndoState();
        writeAll(m_dir / "bad.flmprj", c.text);
        if (c.size) fs::resize_file(m_dir / "bad.flmprj", c.size);
        frame->openProjectFile(wxFileName(wx(m_dir / "bad.flmprj")), true, false);
        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        EXPECT_TRUE(messages.shown[0].message.Contains(wxString::FromUTF8(c.message))) << c.name << ": "
                                                                                    << messages.shown[0].message;
        EXPECT_EQ(messages.shown[0].caption, "Error") << c.name;
        EXPECT_TRUE(frame->IsEnabled()) << c.name;
        EXPECT_FALSE(frame->getTrackList()->isFrozen()) << c.name;
        EXPECT_EQ(frame->writeUndoState().utf8_string(), state.utf8_string()) << c.name;
        EXPECT_EQ(frame->getProjectFile().GetFullPath(), wx(m_dir / "good.flmprj")) << c.name;
        // The changes are still unsaved and belong to the good project, so neither its file nor
        // the flag may change with the failed load.
        EXPECT_TRUE(frame->isModified()) << c.name;
    }
}

// Parts a newer version wrote would be lost by a save over their file: it is refused, and another name takes
// the project; a file of this version saves over itself.
TEST_F(MainFrameTest, AProjectWithPartsOfANewerVersionIsNotSavedOverButUnderAnotherName) {
    auto* frame = shown();
    std::string newer = kProject;
    // 11 is the length of "<emptyitem " with its space, so the unknown attribute lands first in
    // the tag. Together with the unknown element this gives the two kinds of parts the message
    // lists, an element by its path and an attribute with @.
    newer.insert(newer.find("<emptyitem ") + 11, "grain=\"0.3\" ");
    newer.insert(newer.find(" <settings>"), " <chapters/>\n");
    const fs::path original = m_dir / "newer.flmprj", copy = m_dir / "copy.flmprj";
    writeAll(original, newer);
    {
        Messages quiet;
        frame->openProjectFile(wxFileName(wx(original)), false, false);
    }
    ASSERT_TRUE(frame->getTrackList()->hasContent());
    int asked = 0;
    med::setFileDialogHook([&](wxWindow*, const wxString&, const wxString&, const wxString&, bool) {
        ++asked;
        return wx(copy);
    });
    {
        Messages messages;
        frame->markModified();
        // One call goes through both steps: the save over the original is refused with a message,
        // and then the dialog asks for a name and gets the copy.
        frame->saveCurrentProject();
        ASSERT_EQ(messages.shown.size(), 1u);
        const wxString& said = messages.shown[0].message;
        EXPECT_TRUE(said.Contains(wx(original))) << said;
        EXPECT_TRUE(said.Contains("\nchapters\ntracks/emptyitem/@grain\n")) << said;
        EXPECT_TRUE(said.Contains("Please save the project under another name.")) << said;
    }
    med::setFileDialogHook(nullptr);
    EXPECT_EQ(readAll(original), newer) << "the newer file as it was";
    EXPECT_EQ(asked, 1) << "Save asks for another name";
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(frame->getProjectFile().GetFullPath(), wx(copy));
    EXPECT_FALSE(frame->isModified());
    {
        // Chosen again by name, the newer file is still refused.
        Messages messages;
        // The window's project is the copy by now, but the refusal depends on the file to be
        // written. Picking the original by name must not get round it.
        EXPECT_FALSE(frame->saveProject(wxFileName(wx(original)), false));
        EXPECT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(readAll(original), newer);
    }
    // The copy holds only what this version knows: it saves over itself without a word.
    Messages messages;
    // The unknown parts were not written into the copy, so nothing in it would be lost and the
    // plain save runs without a box.
    frame->openProjectFile(wxFileName(wx(copy)), false, false);
    frame->markModified();
    frame->saveCurrentProject();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(frame->isModified());
}

// ---- autosave

TEST_F(MainFrameTest, AnEditReachesTheAutosaveAtTheNextTickAndAQuietTickWritesNothing) {
    Messages messages;
    s_app->getSettings().autosaveInterval = 1;
    auto* frame = shown();
    frame->startAutosaveTimer();
    EXPECT_TRUE(frame->getAutosaveTimer()->IsRunning());
    // The setting is in minutes and the timer in milliseconds, so 1 gives 60000.
    EXPECT_EQ(frame->getAutosaveTimer()->GetInterval(), 60000);
    addPicture();
    // The tick is made by hand and sent straight to the window, so the test does not wait a
    // minute. It takes the same way as a tick of the running timer.
    wxTimerEvent tick(*frame->getAutosaveTimer());
    frame->GetEventHandler()->ProcessEvent(tick);
    const fs::path autosave = s_app->getAutosaveFile().GetFullPath().utf8_string();
    ASSERT_TRUE(fs::exists(autosave));
    EXPECT_NE(readAll(autosave).find("beach.jpg"), std::string::npos);
    // Two flags are kept. The autosave clears the one about itself, while the project stays
    // unsaved until the user saves it, so closing still asks.
    EXPECT_TRUE(frame->isModified());
    EXPECT_FALSE(frame->isModifiedSinceAutosave());
    EXPECT_TRUE(frame->IsEnabled());
    // Nothing changed since: the next tick neither writes nor logs.
    fs::remove(autosave);
    // The file is removed and the log emptied to make a second write visible in either place.
    s_log->entries.clear();
    frame->GetEventHandler()->ProcessEvent(tick);
    EXPECT_FALSE(fs::exists(autosave));
    EXPECT_TRUE(s_log->entries.empty());

    // An interval of 0 turns the autosave off: calling startAutosaveTimer again also stops a timer
    // that is already running.
    s_app->getSettings().autosaveInterval = 0;
    frame->startAutosaveTimer();
    EXPECT_FALSE(frame->getAutosaveTimer()->IsRunning());
}

TEST_F(MainFrameTest, AFailedAutosaveIsLoggedAsAnErrorAndTheWindowStaysEnabled) {
    Messages messages;
    auto* frame = shown();
    addPicture();
    // A folder where the file should be: no write replaces it, whoever runs the test.
    const fs::path autosave = s_app->getAutosaveFile().GetFullPath().utf8_string();
    // A folder that is not empty cannot be replaced by renaming a file over it, not even by root,
    // so the failure is certain on any machine.
    fs::create_directories(autosave / "inside");
    frame->doAutosave();
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_TRUE(messages.shown.empty());
    bool logged = false;
    // The log gives each entry with its level in front. The level matters as much as the text
    // here, since no box tells the user.
    for (const auto& e : s_log->entries) logged |= e.StartsWith("error ") && e.Contains("autosave");
    EXPECT_TRUE(logged);
    // The next tick tries again.
    EXPECT_TRUE(frame->isModifiedSinceAutosave());
    // The user is told in the status bar, and it stays said while the autosaves fail, not said again.
    auto* status = wxDynamicCast(frame->FindWindow(XRCID("StatusBar")), wxStatusBar);
    ASSERT_TRUE(status);
    const wxString said = status->GetStatusText(0);
    EXPECT_TRUE(said.StartsWith("The autosave failed: save your project. (")) << said;
    // The note is shown again and a second autosave fails. The text must come out the same,
    // neither doubled nor replaced by the next message.
    frame->showStatusNote();
    frame->doAutosave();
    EXPECT_EQ(status->GetStatusText(0), said);
    // Once an autosave works again the note goes.
    fs::remove_all(autosave);
    // The removal of the folder lets this autosave succeed, with no edit in between. It writes
    // because the failed one left its changes marked as not yet autosaved.
    frame->doAutosave();
    EXPECT_TRUE(fs::is_regular_file(autosave));
    EXPECT_FALSE(frame->isModifiedSinceAutosave());
    EXPECT_EQ(status->GetStatusText(0), "");
}

// ---- start and close

void ageFile(const fs::path& file, int minutes) {
    // The offer goes by the file's modification time, so moving that back makes an old autosave
    // without waiting. Both values come from the file system's own clock, and no conversion is
    // needed.
    const auto when = fs::file_time_type::clock::now() - std::chrono::minutes(minutes);
    fs::last_write_time(file, when);
}

TEST_F(MainFrameTest, TheAutosaveIsOfferedWhileYoungerThanSixHours) {
    const fs::path autosave = s_app->getAutosaveFile().GetFullPath().utf8_string();
    const wxString question = "An autosave file was found.\nDo you want to load this file?";
    autosavedAndKilled([&](CSlideshowEditorFrame&) { addPicture(); });
    {
        WizardProbe wizard;
        Messages messages;
        messages.answers = {wxID_YES};
        // 359 minutes is one short of the bound, and the 360 used further down is no longer
        // offered. The bound itself thus already counts as too old.
        ageFile(autosave, 5 * 60 + 59);
        auto* frame = shown();
        writeAll(m_dir / "other.flmprj", kProject);
        EXPECT_TRUE(frame->startProject(true, false, wx(m_dir / "other.flmprj"), false));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].message, question);
        EXPECT_EQ(messages.shown[0].caption, "Found an autosave file");
        // startProject returns before the file is read: the load is left to the event loop, so the
        // content can be checked after the pump.
        pump();
        EXPECT_TRUE(frame->getTrackList()->hasContent());
        EXPECT_NE(firstFileName(*frame->getTrackList()), "");
        // The autosave is no project file: a later save asks for a name; "-open" was not followed.
        EXPECT_TRUE(frame->getProjectFile().GetFullPath().empty());
        EXPECT_EQ(wizard.runs, 0);
        EXPECT_TRUE(frame->getAutosaveTimer()->IsRunning());
        m_frame->Destroy();
        pump();
        m_frame = nullptr;
    }
    {
        // Six hours old: not offered, and it stays.
        WizardProbe wizard;
        // No answer is queued, because no question may come. The wizard runs instead, as at a
        // start without an autosave.
        Messages messages;
        ageFile(autosave, 6 * 60);
        auto* frame = shown();
        frame->startProject(true, false, wxString(), false);
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_TRUE(fs::exists(autosave));
        EXPECT_EQ(wizard.runs, 1);
        m_frame->Destroy();
        pump();
        m_frame = nullptr;
    }
    {
        // Any answer but Yes gives the file up, to the trash: No, and a box closed without an answer.
        WizardProbe wizard;
        Messages messages;
        const fs::path kept = m_dir / "autosave.kept";
        // Each answer moves the autosave away, so a copy is kept in the case folder and put back
        // before each turn.
        fs::copy_file(autosave, kept, fs::copy_options::overwrite_existing);
        // XDG_DATA_HOME has to be set here, and the trash is looked for below it, not in the
        // user's own home.
        const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash";
        const fs::path trashed = trash / "files" / "autosave.tmp";
        auto* frame = shown();
        int runs = 0;
        for (const int answer : {wxID_NO, wxID_CANCEL}) {
            SCOPED_TRACE(answer);
            fs::copy_file(kept, autosave, fs::copy_options::overwrite_existing);
            ageFile(autosave, 10);
            // The earlier entry and its info file are taken out of the trash, so that the next one
            // gets the same name again. Otherwise the check could find the file of the turn
            // before.
            fs::remove(trashed);
            fs::remove(trash / "info" / "autosave.tmp.trashinfo");
            messages.answers = {answer};
            frame->startProject(true, false, wxString(), false);
            EXPECT_FALSE(fs::exists(autosave));
            EXPECT_TRUE(fs::exists(trashed));
            EXPECT_EQ(wizard.runs, ++runs);
        }
    }
}

// After a crash the recovered work is its project's again: the question names the file, the title carries
// it, and a plain save writes it there; a project never saved comes back unnamed, as before.
TEST_F(MainFrameTest, ARecoveredAutosaveNamesItsProjectAndOffersItsFileOnSave) {
    const fs::path autosave = s_app->getAutosaveFile().GetFullPath().utf8_string();
    const wxString question = "An autosave file was found.\nDo you want to load this file?";
    // A name that is not UTF-8, and one with what XML escapes.
    for (const std::string& name : {std::string(""), std::string("Reise \xe9t\xe9.flmprj"), std::string("a&b \"<c>\".flmprj")}) {
        SCOPED_TRACE(name);
        const fs::path project = name.empty() ? fs::path() : m_dir / name;
        // fileNameText also turns bytes that are not UTF-8 into a text that leads back to the
        // file. wx() would give an empty name for the second case.
        const wxString path = name.empty() ? wxString() : vesk::gui::win32::fileNameText(project.string());
        autosavedAndKilled([&](CSlideshowEditorFrame& frame) {
            addPicture();
            if (!name.empty()) {
                ASSERT_TRUE(frame.saveProject(wxFileName(path), false));
            }
            // The edit after the save is what was lost in the crash: the autosave holds two
            // pictures while the saved project holds one. The count at the end tells the two
            // apart.
            addPicture(7);
        });
        WizardProbe wizard;
        Messages messages;
        messages.answers = {wxID_YES};
        auto* frame = shown();
        EXPECT_TRUE(frame->startProject(true, false, wxString(), false));
        pump();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].message,
                  name.empty() ? question : question + "\n\n" + vesk::gui::win32::shownFileName(path));
        // The recovered work is saved nowhere yet: a save asks where, offering its project.
        EXPECT_EQ(frame->getProjectFile().GetFullPath(), wxString());
        EXPECT_EQ(frame->shownProjectFile().GetFullPath(), path);
        EXPECT_TRUE(frame->isModified());
        EXPECT_TRUE(frame->GetTitle().EndsWith("*")) << frame->GetTitle();
        if (!name.empty()) {
            EXPECT_TRUE(frame->GetTitle().Contains(vesk::gui::win32::shownFileName(path))) << frame->GetTitle();
            wxString offered;
            med::setFileDialogHook([&](wxWindow*, const wxString&, const wxString&, const wxString& name, bool) {
                offered = name;
                // Returns the offered project, as a user who accepts it would.
                return path;
            });
            frame->saveCurrentProject();
            med::setFileDialogHook(nullptr);
            EXPECT_EQ(offered, wxFileName(path).GetFullName());
            EXPECT_EQ(messages.shown.size(), 1u) << "no box";
            EXPECT_FALSE(frame->isModified());
            EXPECT_EQ(frame->getProjectFile().GetFullPath(), path);
            // The file on disk is read again and its pictures counted. 2 proves that the recovered
            // state was written and not the older saved one.
            const std::string saved = readAll(project);
            size_t pictures = 0;
            for (size_t at = saved.find("<picture "); at != std::string::npos; at = saved.find("<picture ", at + 1)) ++pictures;
            EXPECT_EQ(pictures, 2u);
        }
        gone();
        fs::remove(autosave);
    }
}

// An autosave that could not be restored outlives the edits after it: their autosaves go beside it, and
// after a crash the next start offers it first, then the later one.
TEST_F(MainFrameTest, AnAutosaveThatCouldNotBeRestoredOutlivesTheAutosavesAfterIt) {
    const fs::path autosave = s_app->getAutosaveFile().GetFullPath().utf8_string();
    const fs::path later = s_app->getLaterAutosaveFile().GetFullPath().utf8_string();
    // Cut off inside a tag, so it cannot be read. The same text is later compared with the file to
    // show that it was not written over.
    const std::string crashed = "<divadavidav slideshow=\"true\" version=\"3\"><tracks><picture";
    writeAll(autosave, crashed);
    {
        WizardProbe wizard;
        Messages messages;
        messages.answers = {wxID_YES};
        auto* frame = shown();
        frame->startProject(true, false, wxString(), false);
        pump();
        // The flag says that the autosave at its usual place has to be preserved. While it is set,
        // the ticks write to the later file and put the recordings in a folder of their own beside
        // it.
        ASSERT_TRUE(s_app->isAutosaveKept());
        ASSERT_FALSE(frame->getTrackList()->hasContent());
        addPicture(30);
        frame->addRecording(recording("narration.wav"));
        wxTimerEvent tick(*frame->getAutosaveTimer());
        frame->GetEventHandler()->ProcessEvent(tick);
        EXPECT_FALSE(frame->isModifiedSinceAutosave());
        EXPECT_EQ(readAll(autosave), crashed);
        ASSERT_TRUE(fs::exists(later));
        EXPECT_NE(readAll(later).find("beach.jpg"), std::string::npos);
        EXPECT_EQ(readAll(later.parent_path() / "autosave.next" / "narration.wav"), "take narration.wav");
        // The run is killed here.
        m_frame->Destroy();
        pump();
        m_frame = nullptr;
    }
    // A real new start begins without the flag, but the application object here lives on. It is
    // reset by hand to play the next run.
    s_app->setAutosaveKept(false);
    {
        WizardProbe wizard;
        Messages messages;
        // The first answer turns the unreadable autosave down, the second accepts the later one.
        // The order of the two questions is part of what is tested.
        messages.answers = {wxID_NO, wxID_YES};
        auto* frame = shown();
        EXPECT_TRUE(frame->startProject(true, false, wxString(), false));
        pump();
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[0].caption, "Found an autosave file");
        EXPECT_EQ(messages.shown[1].caption, "Found an autosave file");
        EXPECT_EQ(firstFileName(*frame->getTrackList()), "beach.jpg");
        // Its recording came with it.
        EXPECT_EQ(s_app->getRecordingManager()->getCount(), 1);
        // Once opened, the later file is used up. Left in place, it would be offered again at the
        // next start.
        EXPECT_FALSE(fs::exists(later));
        EXPECT_EQ(wizard.runs, 0);
    }
    // Flag, recordings and folder are program state that SetUp does not fully reset, so they are
    // cleared here for the tests that follow.
    s_app->setAutosaveKept(false);
    s_app->getRecordingManager()->clearList();
    fs::remove_all(autosave.parent_path() / "autosave");
}

TEST_F(MainFrameTest, OpenNamesAFileThatOpensOnceTheLoopRunsAndAMissingOneRunsTheWizard) {
    Messages messages;
    WizardProbe wizard;
    auto* frame = shown();
    const fs::path file = m_dir / "demo.flmprj";
    writeAll(file, kProject);
    // True means that the start has found something to open, not that it is open: the list is
    // still empty on the next line and filled after the pump.
    EXPECT_TRUE(frame->startProject(true, false, wx(file), false));
    EXPECT_FALSE(frame->getTrackList()->hasContent());
    pump();
    EXPECT_TRUE(frame->getTrackList()->hasContent());
    EXPECT_EQ(frame->getProjectFile().GetFullPath(), wx(file));
    EXPECT_EQ(wizard.runs, 0);
    // The second name exists but has its extension in capitals, and the wizard runs for it as for
    // the missing file. The path given at the start is taken more strictly than a dropped file,
    // which opens in any case.
    for (const fs::path& other : {m_dir / "missing.flmprj", m_dir / "DEMO.FLMPRJ"}) {
        if (other.filename() == "DEMO.FLMPRJ") writeAll(other, kProject);
        frame->startProject(true, false, wx(other), false);
        pump();
    }
    EXPECT_EQ(wizard.runs, 2);
}

// A project begun with the wizard closed keeps a time line history from its first edit on: a Delete is
// undone before the project was ever saved.
TEST_F(MainFrameTest, AProjectBegunWithTheWizardClosedUndoesItsFirstEdit) {
    Messages messages;
    WizardProbe wizard;  // closed: code 0
    auto* frame = shown();
    // The empty project left by the closed wizard is the first state of the history. The pump
    // after the pictures lets that edit be recorded before the deletion follows.
    frame->startProject(false, false, wxString(), true);
    EXPECT_EQ(wizard.runs, 1);
    auto* list = frame->getTrackList();
    for (const char* name : {"a.jpg", "b.jpg"}) {
        const wxString path = wx(m_dir / name);
        wxImage(32, 24).SaveFile(path, wxBITMAP_TYPE_JPEG);
        list->addPicture(wxFileName(path), 3, -1, true);
    }
    frame->markModified();
    pump();
    // One of two pictures is selected and deleted, so 1 is left. The undo brings 2 back, which it
    // could not if the history had begun at the deletion.
    list->setSelection({list->getPictureRow()->getItem(0)});
    frame->deleteTimelineSelection();
    pump();
    EXPECT_EQ(list->countPictures(), 1);
    ASSERT_TRUE(frame->canUndoTimeline());
    EXPECT_TRUE(frame->undoTimeline());
    EXPECT_EQ(list->countPictures(), 2);
}

// A wizard that answers with a code and fills the result as a finished wizard would.
struct ScriptedWizard : ScriptlessWizard {
    // The code is returned by runWizard as it is. openPath matters for code 2, where the window
    // asks the wizard for the project chosen, and the aspect of 2 differs from the 1 the tests
    // restore, so its effect can be seen.
    int code;
    wxString openPath;
    ScriptedWizard(int c, wxString path) : code(c), openPath(std::move(path)) {}
    int runWizard(bool, bool, bool) override { return code; }
    int getAspectRatio() const override { return 2; }
    wxString getProjectFile() const override { return openPath; }
};

TEST_F(MainFrameTest, TheWizardsProjectOpensAndItsTemporaryFolderGoes) {
    Messages messages;
    const fs::path made = fs::path(s_app->getTempDir().GetPath().utf8_string()) / "wizard-project";
    fs::create_directories(made);
    writeAll(made / "new.flmprj", kProject);
    // A finished wizard hands over its work in the result object, so the factory fills that before
    // it returns the wizard: the pictures and a project already written to a temporary folder. The
    // window opens that project and then deletes the folder it lies in.
    CSlideshowEditorFrame::setWizardFactory([&](const vesk::P<med::CNewProjectWizardResult>& result) {
        result->setPictureItems({vesk::create<med::CNewProjectWizardItem>(nullptr, wxFileName(wx(media("beach.jpg"))),
                                                                          false)});
        result->setProjectFile(wxFileName(wx(made / "new.flmprj")));
        return new ScriptedWizard(1, wxString());
    });
    auto* frame = shown();
    EXPECT_TRUE(frame->startProject(false, false, wxString(), true));
    EXPECT_TRUE(frame->getTrackList()->hasContent());
    EXPECT_FALSE(fs::exists(made));
    s_app->setAspectMode(1);

    // Without pictures the project is reset and the user asked to add some.
    CSlideshowEditorFrame::setWizardFactory(
        [&](const vesk::P<med::CNewProjectWizardResult>&) { return new ScriptedWizard(1, wxString()); });
    // The result has no pictures this time, so the window resets the project and asks whether to
    // add some. The No keeps the add command from being run.
    messages.answers = {wxID_NO};
    frame->startProject(false, false, wxString(), true);
    EXPECT_FALSE(frame->getTrackList()->hasContent());
    EXPECT_TRUE(messages.any("Add files"));
    // The wizard's aspect choice holds for the new project.
    EXPECT_EQ(s_app->getAspectMode(), 2);
    s_app->setAspectMode(1);

    // Code 2 opens the project chosen on the open page.
    writeAll(m_dir / "chosen.flmprj", kProject);
    CSlideshowEditorFrame::setWizardFactory([&](const vesk::P<med::CNewProjectWizardResult>&) {
        return new ScriptedWizard(2, wx(m_dir / "chosen.flmprj"));
    });
    frame->startProject(false, false, wxString(), true);
    EXPECT_EQ(frame->getProjectFile().GetFullPath(), wx(m_dir / "chosen.flmprj"));
    CSlideshowEditorFrame::setWizardFactory(nullptr);
}

TEST_F(MainFrameTest, TheAutosaveKeepsItsRecordingsBesideIt) {
    Messages messages;
    auto* frame = shown();
    addPicture(30);
    frame->addRecording(recording("narration.wav"));
    frame->doAutosave();
    const wxFileName autosave = s_app->getAutosaveFile();
    // The recordings folder has the autosave's name without its extension, as with a saved
    // project. The recovery finds the takes there.
    const fs::path folder = fs::path(autosave.GetPath().utf8_string()) / "autosave";
    EXPECT_EQ(readAll(folder / "narration.wav"), "take narration.wav");
    EXPECT_TRUE(fs::exists(autosave.GetFullPath().utf8_string()));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainFrameTest, SavingWithAMissingPictureAsksWhetherToKeepItsPath) {
    auto* frame = shown();
    frame->getTrackList()->addMissingPicture(wxFileName(wx(m_dir / "gone.jpg")), 5, -1, true);
    frame->markModified();
    // Yes keeps the path of the missing picture in the project and turns the automatic replacement
    // off. No turns it on. The flag for missing pictures is set again in each turn, because the
    // question depends on it.
    for (int answer : {int(wxID_YES), int(wxID_NO)}) {
        Messages messages;
        messages.answers = {answer};
        s_app->setProjectHasMissingPictures(true);
        ASSERT_TRUE(frame->saveProject(wxFileName(wx(m_dir / "Show.flmprj")), false));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].caption, "Missing images");
        EXPECT_EQ(s_app->getAutoReplaceMissingPictures(), answer != wxID_YES);
    }
    // Without a missing project earlier in the run nothing is asked.
    Messages messages;
    s_app->setProjectHasMissingPictures(false);
    ASSERT_TRUE(frame->saveProject(wxFileName(wx(m_dir / "Show.flmprj")), true));
    EXPECT_TRUE(messages.shown.empty());
    // The choice lives in the application, so it is put back for the tests that open projects with
    // missing pictures.
    s_app->setAutoReplaceMissingPictures(true);
}

TEST_F(MainFrameTest, ClosingAModifiedProjectAsksAndNoKeepsTheWindow) {
    Messages messages;
    auto* frame = shown();
    addPicture();
    // No keeps the work, and so does a question closed without an answer (Escape).
    for (int answer : {int(wxID_NO), int(wxID_CANCEL)}) {
        messages.shown.clear();
        messages.answers = {answer};
        // Close gives false when the window vetoes it. The pump then proves that no delayed
        // destruction was set off all the same.
        EXPECT_FALSE(frame->Close()) << answer;
        pump();
        ASSERT_EQ(messages.shown.size(), 1u) << answer;
        EXPECT_EQ(messages.shown[0].caption, "Close window?");
        EXPECT_TRUE(frame->IsShown()) << answer;
    }
    messages.shown.clear();
    // Quit asks the same question.
    messages.answers = {wxID_NO};
    wxCommandEvent quit(wxEVT_MENU, CSlideshowDivadAvidavFrame::kQuitId);
    frame->GetEventHandler()->ProcessEvent(quit);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(frame->IsShown());
    // So does the internet library's close request.
    messages.answers = {wxID_NO};
    frame->closeForShutdown();
    // The list was not cleared after Quit, so the second entry is the question of this request.
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(frame->IsShown());
    messages.answers = {wxID_YES};
    EXPECT_TRUE(frame->Close());
    // An accepted close destroys the window, so the pointer is dropped before the pump deletes it.
    m_frame = nullptr;
    pump();
}

TEST_F(MainFrameTest, RecoveredWorkIsUnsavedAndASaveEndsTheQuestion) {
    Messages messages;
    auto* frame = shown();
    writeAll(m_dir / "autosave.tmp", kProject);
    // The third argument marks the file as recovered work. It counts as unsaved from the start
    // although nothing was edited, since the autosave is no place the user chose.
    frame->openProjectFile(wxFileName(wx(m_dir / "autosave.tmp")), false, true);
    ASSERT_TRUE(frame->getTrackList()->hasContent());
    EXPECT_TRUE(frame->isModified());
    EXPECT_TRUE(frame->GetTitle().EndsWith("*")) << frame->GetTitle();
    // Saved, nothing is left to ask about; a removal in the track list itself is an edit again.
    ASSERT_TRUE(frame->saveProject(wxFileName(wx(m_dir / "Show.flmprj")), false));
    EXPECT_FALSE(frame->isModified());
    frame->getTrackList()->selectAll();
    // The deletion goes to the track list directly, without markModified. The window has to notice
    // it through the list itself.
    frame->getTrackList()->deleteSelection();
    EXPECT_TRUE(frame->isModified());
    ASSERT_TRUE(frame->saveProject(wxFileName(wx(m_dir / "Show.flmprj")), true));
    messages.shown.clear();
    wxCommandEvent quit(wxEVT_MENU, CSlideshowDivadAvidavFrame::kQuitId);
    frame->GetEventHandler()->ProcessEvent(quit);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].caption;
    EXPECT_FALSE(frame->IsShown());
}

TEST_F(MainFrameTest, QuitWithoutChangesEndsWithoutAQuestion) {
    Messages messages;
    auto* frame = shown();
    wxCommandEvent quit(wxEVT_MENU, CSlideshowDivadAvidavFrame::kQuitId);
    frame->GetEventHandler()->ProcessEvent(quit);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(frame->IsShown());
}

TEST_F(MainFrameTest, NoUsableGraphicsAdapterWritesTheAutosaveFirst) {
    Messages messages;
    auto* frame = shown();
    addPicture();
    // The event has no type of its own, and the window knows it by its identifier. The autosave
    // has to be written before the window goes, as there is no chance for a question or a save
    // dialog any more.
    wxCommandEvent event(wxEVT_NULL, CSlideshowDivadAvidavFrame::kNoGraphicsAdapterId);
    frame->ProcessEvent(event);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_TRUE(fs::exists(s_app->getAutosaveFile().GetFullPath().utf8_string()));
}

TEST_F(MainFrameTest, WithoutGraphicsSupportTheWindowIsBuiltButHasNoPreview) {
    Messages messages;
    // The support is looked at while the window is built, so it is switched off just around make()
    // and put back before the first check. A failed check then cannot leave it off for later
    // tests.
    s_app->setHardwareSupport(false);
    auto* frame = make();
    s_app->setHardwareSupport(true);
    EXPECT_FALSE(frame->hasPreview());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Graphics card not valid");
    EXPECT_EQ(messages.shown[0].style, 0x204);
    EXPECT_NE(frame->getTrackList(), nullptr);
    EXPECT_NE(frame->getCanvas(), nullptr);
}

TEST_F(MainFrameTest, FailedPicturesAreListedOnceAndAnEmptyListShowsNothing) {
    Messages messages;
    auto* frame = shown();
    wxCommandEvent report(wxEVT_NULL, CSlideshowDivadAvidavFrame::kFailedPicturesId);
    frame->ProcessEvent(report);
    EXPECT_TRUE(messages.shown.empty());
    // The names are collected in the resolver and the event asks for a report of them. Reporting
    // empties the collection, so the same event sent again shows nothing.
    frame->getTrackList()->getResolver()->addFailedFileName("a.jpg");
    frame->getTrackList()->getResolver()->addFailedFileName("b.jpg");
    frame->ProcessEvent(report);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message,
              "The following images could not be opened and were deleted in the list.\n\na.jpg\nb.jpg");
    EXPECT_EQ(messages.shown[0].caption, "Error during filecheck");
    frame->ProcessEvent(report);
    EXPECT_EQ(messages.shown.size(), 1u);
    // Those kept as dummies are named by their paths, apart from those that went.
    frame->getTrackList()->getResolver()->addFailedFileName("/photos/kept.png", true);
    frame->ProcessEvent(report);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].caption, "Missing images");
    EXPECT_EQ(messages.shown[1].message, "Some images could not be read: they are no pictures, or you may not read "
                                         "them. They were replaced by dummies.\n\n/photos/kept.png");
    frame->ProcessEvent(report);
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(MainFrameTest, ADroppedProjectFileOpensInAnyCaseAndNotAmongOtherFiles) {
    Messages messages;
    auto* frame = shown();
    writeAll(m_dir / "SHOW.FLMPRJ", kProject);
    frame->onDroppedFiles(wxArrayString(1, wx(m_dir / "SHOW.FLMPRJ")));
    EXPECT_TRUE(frame->getTrackList()->hasContent());
    EXPECT_EQ(frame->getProjectFile().GetFullPath(), wx(m_dir / "SHOW.FLMPRJ"));
    // shown() makes a second window while the first still lives. Two files at once are taken as
    // media to add, so the project among them must not replace the show.
    auto* again = shown();
    wxArrayString both;
    both.Add(wx(m_dir / "SHOW.FLMPRJ"));
    both.Add(wx(media("beach.jpg")));
    again->onDroppedFiles(both);
    EXPECT_FALSE(again->getTrackList()->hasContent());
    again->Destroy();
}

TEST_F(MainFrameTest, AnotherProjectTakesTheWindowOnlyWhenTheUnsavedChangesMayGo) {
    Messages messages;
    WizardProbe wizard;
    auto* frame = shown();
    writeAll(m_dir / "first.flmprj", kProject);
    writeAll(m_dir / "second.flmprj", kProject);
    frame->onDroppedFiles(wxArrayString(1, wx(m_dir / "first.flmprj")));
    ASSERT_EQ(frame->getProjectFile().GetFullPath(), wx(m_dir / "first.flmprj"));
    frame->markModified();
    auto asked = [&] {
        // Counts by caption, so that other boxes on the way do not disturb the number. The list is
        // not cleared, and the expected counts go up from 2 to 3.
        const size_t n = std::count_if(messages.shown.begin(), messages.shown.end(),
                                       [](const auto& m) { return m.caption == "Unsaved changes"; });
        return n;
    };
    wxCommandEvent newProject(wxEVT_MENU, CSlideshowDivadAvidavFrame::kNewProjectId);
    // No keeps the changed project: neither a dropped project nor New takes its place.
    messages.answers = {wxID_NO, wxID_NO};
    frame->onDroppedFiles(wxArrayString(1, wx(m_dir / "second.flmprj")));
    frame->ProcessEvent(newProject);
    EXPECT_EQ(asked(), 2u);
    EXPECT_EQ(frame->getProjectFile().GetFullPath(), wx(m_dir / "first.flmprj"));
    EXPECT_TRUE(frame->isModified());
    EXPECT_EQ(wizard.runs, 0);
    // Yes lets them go.
    messages.answers = {wxID_YES};
    frame->onDroppedFiles(wxArrayString(1, wx(m_dir / "second.flmprj")));
    EXPECT_EQ(asked(), 3u);
    EXPECT_EQ(frame->getProjectFile().GetFullPath(), wx(m_dir / "second.flmprj"));
    // With nothing unsaved nothing is asked.
    ASSERT_FALSE(frame->isModified());
    frame->ProcessEvent(newProject);
    EXPECT_EQ(asked(), 3u);
    EXPECT_EQ(wizard.runs, 1);
    frame->Destroy();
}

TEST_F(MainFrameTest, TheLibrarysCloseRequestAsksLikeQuitOnTheGuiThread) {
    Messages messages;
    auto* frame = shown();
    addPicture();
    auto bridge = vesk::create<med::CSlideshowDivadAvidavFrameTvlInetListenerBridge>(frame);
    messages.answers = {wxID_YES};
    // The library calls from a thread of its own, where no window may be touched. join makes sure
    // the call is over, and still no box has come: the request was queued for the GUI thread and
    // is handled in the pump.
    std::thread([&] { bridge->closeApplication(); }).join();
    EXPECT_TRUE(messages.shown.empty());
    pump();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Close window?");
    EXPECT_FALSE(frame->IsShown());
}

TEST_F(MainFrameTest, ATimerTickDuringALoadWritesNoAutosave) {
    Messages messages;
    auto* frame = shown();
    addPicture();
    frame->startAutosaveTimer();
    writeAll(m_dir / "demo.flmprj", kProject);
    // The tick arrives while the load waits for its thread.
    wxTimerEvent tick(*frame->getAutosaveTimer());
    // The load handles events while it waits, so a queued tick reaches the window in the middle of
    // it. An autosave at that point could store a project half read. After the load the timer must
    // be running again.
    frame->GetEventHandler()->QueueEvent(tick.Clone());
    frame->openProjectFile(wxFileName(wx(m_dir / "demo.flmprj")), false, false);
    EXPECT_FALSE(fs::exists(s_app->getAutosaveFile().GetFullPath().utf8_string()));
    EXPECT_TRUE(frame->getAutosaveTimer()->IsRunning());
}

TEST_F(MainFrameTest, AboutShowsThePlainPictureWithoutTheVectorTitleAndTheVersion) {
    Messages messages;
    auto* frame = shown();
    auto* about = frame->createAboutDialog();
    EXPECT_EQ(about->GetSize(), wxSize(520, 630));
    EXPECT_EQ(about->m_titleText->GetLabel(), "Tervalon Frameloom 2017, v1.0.0.7 (1166)");
    EXPECT_EQ(about->m_subtitleText->GetLabel(), "Copyright Frameloom. All rights reserved.");
    EXPECT_TRUE(about->m_headerBitmap->IsShown());
    EXPECT_EQ(about->m_headerBitmap->GetBitmap().GetSize(), wxSize(520, 44));
    // The maker's and wx's links come first, then the FFmpeg notice and the sound credit.
    std::vector<wxString> texts;
    // Just the text children are collected, in the order they were made, so the last entry is the
    // last text of the window.
    for (wxWindow* child : about->m_textWindow->GetChildren())
        if (auto* text = wxDynamicCast(child, wxStaticText)) texts.push_back(text->GetLabel());
    ASSERT_GE(texts.size(), 2u);
    EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const wxString& t) { return t.Contains("FFmpeg"); }),
              texts.end());
    EXPECT_TRUE(texts.back().Contains("freesound.org")) << texts.back();
    EXPECT_EQ(about->GetParent(), frame);
    about->Destroy();
}


common::dialog::wx::CLanguageDialog* modalLanguageDialog() {
    // A dialog that exists but is not yet modal cannot be ended, so the script waits until it is
    // modal and on the screen. Null means not yet, or no longer.
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* modal = wxDynamicCast(top, common::dialog::wx::CLanguageDialog);
            modal && modal->IsModal() && modal->IsShownOnScreen())
            return modal;
    return nullptr;
}

long languageRow(common::dialog::wx::CLanguageDialog* dialog, const wxString& code) {
    auto languages = vesk::getGlobal<tvl_lang::CLanguageManager>();
    // The item data of a row leads to its language pack, so the row is found by the language code.
    // Sorting and the names shown in the list do not matter. -1 says that the pack is not in the
    // list.
    for (long row = 0; row < dialog->m_languageList->GetItemCount(); ++row) {
        auto file = languages->getPackFile(vesk::String("divadavidav"), int32_t(dialog->m_languageList->GetItemData(row)));
        if (file && med::toWx(file->language.toString()) == code) return row;
    }
    return -1;
}

void pressDialogButton(wxButton* button) {
    // Sends the event a click would cause, without the pointer. The object is set because a
    // handler may ask the event which button it came from.
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

TEST_F(MainFrameTest, TheLanguageDialogListsThePacksCancelKeepsAndOkSwitches) {
    Messages messages;
    auto* frame = shown();
    auto* dialog = frame->createLanguageDialog();
    EXPECT_EQ(dialog->GetSize(), wxSize(850, 600));
    EXPECT_EQ(dialog->GetParent(), frame);
    EXPECT_EQ(dialog->m_headerBitmap->GetBitmap().GetSize(), wxSize(850, 44));
    dialog->fillList("divadavidav");
    EXPECT_NE(languageRow(dialog, "en-US"), -1);
    EXPECT_NE(languageRow(dialog, "de-DE"), -1);
    dialog->Destroy();

    struct Case {
        const char* what;
        const char* choose;  // the row chosen before the button, or none
        bool ok;
        const char* language;  // the settings' language afterwards
        size_t boxes;
    };
    const Case cases[] = {
        {"cancel on another language", "de-DE", false, "en-us", 0},
        {"OK on the current language", nullptr, true, "en-us", 0},
        {"OK on another language", "de-DE", true, "de-DE", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case, since the last one really switches the language.
        s_app->setLanguage("en-us");
        // Answers the GTK boxes that do not come through the message hook, and keeps their texts
        // so that they can be counted: the switch to another language shows one.
        vesk::test::CGtkBoxAnswerer boxes;
        bool pressed = false;
        // The script must be set up before the command, because the command does not return while
        // the dialog is open. The step gives false until the dialog is there and is then tried
        // again. The second function closes a dialog left open, so that a failure does not hang
        // the run.
        common::test::CScript script(
            {[&] {
                 auto* modal = modalLanguageDialog();
                 if (!modal) return false;
                 if (c.choose) {
                     const long row = languageRow(modal, c.choose);
                     if (row == -1) return false;
                     modal->m_languageList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                 }
                 pressDialogButton(c.ok ? modal->m_okButton : modal->m_cancelButton);
                 pressed = true;
                 return true;
             }},
            [] {
                if (auto* modal = modalLanguageDialog()) modal->EndModal(wxID_CANCEL);
            });
        wxCommandEvent language(wxEVT_MENU, CSlideshowDivadAvidavFrame::kLanguageId);
        frame->GetEventHandler()->ProcessEvent(language);
        EXPECT_TRUE(pressed);
        EXPECT_EQ(s_app->getSettings().language.utf8_string(), c.language);
        EXPECT_EQ(boxes.texts.size(), c.boxes);
        EXPECT_EQ(modalLanguageDialog(), nullptr);
    }
    s_app->setLanguage("en-us");
}

// The internet library as the problem report meets it: what was attached and sent, and the support answer.
struct SReportLibrary {
    std::vector<std::string> calls;
    int32_t support = 8;
};
// The library's functions are plain functions without captures, so what they record has to lie in
// a global. It is replaced by a fresh one before each case.
SReportLibrary g_report;

vesk::P<tvl_manager2::CTvlInetManager> reportManager() {
    tvl_manager2::SLibrary lib;
    lib.reportClear = [] { g_report.calls.push_back("clear"); };
    // The name comes as UTF-16 ended by a zero, and the narrowing is enough for the plain names
    // used here. Just the part after the last slash is kept, so the result does not depend on
    // where the logs lie.
    lib.reportAdd = [](const char16_t* file) {
        std::string name;
        for (; file && *file; ++file) name += char(*file);
        g_report.calls.push_back("add " + name.substr(name.find_last_of('/') + 1));
    };
    lib.reportSend = [](uint32_t) -> int32_t {
        g_report.calls.push_back("send");
        return 0;
    };
    lib.canContactSupport = [](uint32_t) { return g_report.support; };
    return vesk::create<tvl_manager2::CTvlInetManager>(
        0, vesk::String("Tervalon Frameloom 2017"), vesk::String("1166"), vesk::String("1.0.0"), false,
        vesk::String(""), vesk::String("Software\\Tervalon\\Tervalon Frameloom 2017"), vesk::String("en-us"),
        vesk::String(MED_BIN_DIR), vesk::String(MED_BIN_DIR), false, lib);
}

TEST_F(MainFrameTest, TheProblemReportCommandSendsOnlyWhenTheSupportCanBeReached) {
    Messages messages;
    auto* frame = shown();
    const vesk::P<tvl_manager2::CTvlInetManager> saved = s_app->getInternetManager();
    s_app->setInternetManager(reportManager());
    const wxFileName crashLog = s_app->getCrashLogFile();
    writeAll(crashLog.GetFullPath().utf8_string(), "\n");
    const bool hardware = s_app->getHardwareSupport();
    // Gives the system description in the log a value to look for: the line about hardware support
    // then reads false.
    s_app->setHardwareSupport(false);
    struct Case {
        int32_t support;
        std::vector<std::string> calls;
        bool shownAfter;
        bool logged;
    };
    // With 8 the report is sent and the window stays. With 0 nothing is sent and the window stays.
    // With 1 nothing is sent and the window goes.
    const Case cases[] = {
        {8, {"add med_crashlog.log", "send"}, true, true},
        {0, {}, true, false},
        {1, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.support);
        frame->Show();
        g_report = SReportLibrary();
        g_report.support = c.support;
        s_log->entries.clear();
        wxCommandEvent report(wxEVT_MENU, CSlideshowDivadAvidavFrame::kProblemReportId);
        frame->GetEventHandler()->ProcessEvent(report);
        // The logs of this run lie elsewhere in the test; only the crash log is certain.
        std::vector<std::string> calls;
        // rfind with position 0 asks whether the text begins with "add med". Such files are
        // dropped except the crash log, which the test wrote itself and can count on.
        for (const std::string& call : g_report.calls)
            if (call.rfind("add med", 0) != 0 || call == "add med_crashlog.log") calls.push_back(call);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(frame->IsShown(), c.shownAfter);
        bool logged = false;
        for (const wxString& entry : s_log->entries) logged |= entry.Contains("Hardware Support enabled = false");
        EXPECT_EQ(logged, c.logged);
    }
    // The wizard's road empties the list first.
    g_report = SReportLibrary();
    s_app->sendProblemReport();
    // The menu command is expected not to clear the list, while this way must do so first. "send"
    // has to be last in both, as files added after it would not go along.
    ASSERT_FALSE(g_report.calls.empty());
    EXPECT_EQ(g_report.calls.front(), "clear");
    EXPECT_EQ(g_report.calls.back(), "send");
    s_app->setHardwareSupport(hardware);
    s_app->setInternetManager(saved);
    wxRemoveFile(crashLog.GetFullPath());
}

TEST_F(MainFrameTest, ThePreviewOfTheWindowNeverDrawsPlayOrStopOnThePicture) {
    Messages messages;
    auto* preview = shown()->getPreview();
    ASSERT_TRUE(preview && preview->hasControls());
    using moviedisc::wx::preview::CwxControlEvent;
    // Evaluated again after each event, because the player's state decides about the two buttons.
    // For this window the answer has to stay no in all of them.
    auto drawn = [&] { return preview->getPlayButton()->isVisible() || preview->getStopButton()->isVisible(); };
    EXPECT_FALSE(drawn());
    EXPECT_TRUE(preview->getTimeControl()->isVisible());
    EXPECT_TRUE(preview->getVolumeControl()->isVisible());
    EXPECT_TRUE(preview->getBackground()->isVisible());
    ASSERT_EQ(preview->getSeparatorLines().size(), 2u);
    EXPECT_TRUE(preview->getSeparatorLines()[0]->isVisible() && preview->getSeparatorLines()[1]->isVisible());
    for (int code : {1, 2, 1, 4}) {
        CwxControlEvent event(nullptr, code, 0);
        EXPECT_TRUE(preview->ProcessEvent(event));
        EXPECT_FALSE(drawn()) << code;
    }
    CwxControlEvent volume(nullptr, 5, 50);
    // The control counts from 0 to 100 and the player from 0 to 1, so 50 arrives as 0.5.
    EXPECT_TRUE(preview->ProcessEvent(volume));
    EXPECT_NEAR(preview->getVolume(), 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(preview->getVolumeControl()->getValue(), 50);
    // Other windows choose other bits: play at start and after pause, stop while playing.
    auto* other = s_app->createPreviewPanel(m_frame, wxID_ANY, 8 | 16 | 32);
    other->initialise(true);
    EXPECT_TRUE(other->getPlayButton()->isVisible());
    EXPECT_FALSE(other->getStopButton()->isVisible());
    EXPECT_FALSE(other->getTimeControl()->isVisible());
    EXPECT_FALSE(other->getBackground()->isVisible());
    other->pause();
    EXPECT_TRUE(other->getPlayButton()->isVisible());
    EXPECT_FALSE(other->getStopButton()->isVisible());
    other->play();  // resumes from the pause
    ASSERT_TRUE(other->isPlaying());
    EXPECT_FALSE(other->getPlayButton()->isVisible());
    EXPECT_TRUE(other->getStopButton()->isVisible());
    other->stop();
    EXPECT_TRUE(other->isStopped());
    EXPECT_TRUE(other->getPlayButton()->isVisible());
    EXPECT_FALSE(other->getStopButton()->isVisible());
    other->Destroy();
}

// ---- reset, new project, showing a time

TEST_F(MainFrameTest, ResetEmptiesTheProjectAndYesOpensTheAddCommand) {
    Messages messages;
    auto* frame = shown();
    addPicture();
    frame->addRecording(recording("narration.wav"));
    ASSERT_TRUE(frame->saveProject(wxFileName(wx(m_dir / "Show.flmprj")), false));
    frame->markModified();
    int adds = 0;
    // Counted and kept here: the window's own handler would open the file dialog.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++adds; }, XRCID("MovieAddButton"));
    messages.shown.clear();
    messages.answers = {wxID_YES};
    frame->resetProject();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Add files");
    EXPECT_EQ(messages.shown[0].message,
              "Currently there are no pictures in the tracklist. Would you like to add a file now?");
    EXPECT_EQ(adds, 0);  // the command runs from the event loop
    pump();
    EXPECT_EQ(adds, 1);
    EXPECT_TRUE(frame->getProjectFile().GetFullPath().empty());
    EXPECT_FALSE(frame->getTrackList()->hasContent());
    EXPECT_EQ(s_app->getRecordingManager()->getCount(), 0);
    // Both flags have to be down after a reset. An empty project still marked as changed would
    // bring a question on closing and an autosave at the next tick.
    EXPECT_FALSE(frame->isModified());
    EXPECT_FALSE(frame->isModifiedSinceAutosave());
    EXPECT_EQ(frame->GetTitle(), "Tervalon Frameloom 2017 - Frameloom project");
    EXPECT_EQ(frame->getTrackList()->getHintText(), "Please add pictures");
    EXPECT_DOUBLE_EQ(frame->getCanvas()->getPosition(), 0.0);
}

TEST_F(MainFrameTest, AWizardWhosePagesCannotBeMadeLeavesTheProjectEmpty) {
    struct Broken : ScriptlessWizard {
        // The exception stands for a page missing from the layout. startProject has to catch it
        // and go on with an empty project. The wizard may not be run after it: ADD_FAILURE marks
        // that, and the 1 behind the comma is just the value returned.
        void createPages() override { throw med::CError(med::CError::kMissingResource, "no panel med.NewProjectWizard.1"); }
        int runWizard(bool, bool, bool) override { return ADD_FAILURE() << "ran without pages", 1; }
    };
    CSlideshowEditorFrame::setWizardFactory([](const vesk::P<med::CNewProjectWizardResult>&) { return new Broken(); });
    auto* frame = shown();
    EXPECT_TRUE(frame->startProject(true, false, wxString(), false));
    EXPECT_FALSE(frame->getTrackList()->hasContent());
    CSlideshowEditorFrame::setWizardFactory(nullptr);
}

TEST_F(MainFrameTest, NewProjectRunsTheWizardEvenWhenTheStartSkipsIt) {
    Messages messages;
    // Its own factory is replaced right below. The probe is kept for its destructor, which clears
    // the factory when the test ends.
    WizardProbe wizard;
    bool forcedSeen = false;
    CSlideshowEditorFrame::setWizardFactory([&](const vesk::P<med::CNewProjectWizardResult>&) {
        struct Wizard : ScriptlessWizard {
            bool* forced;
            explicit Wizard(bool* f) : forced(f) {}
            int runWizard(bool atStart, bool, bool isForced) override {
                *forced = isForced && !atStart;
                return 0;
            }
        };
        return new Wizard(&forcedSeen);
    });
    auto* frame = shown();
    frame->getSlideDuration()->setTitle("old title");
    wxCommandEvent create(wxEVT_MENU, CSlideshowDivadAvidavFrame::kNewProjectId);
    frame->GetEventHandler()->ProcessEvent(create);
    // The wizard has to be run as forced and not as at the start. The forced run is what passes
    // over the user's setting to skip it.
    EXPECT_TRUE(forcedSeen);
    EXPECT_NE(frame->getSlideDuration()->title(), "old title");
    EXPECT_TRUE(frame->getAutosaveTimer()->IsRunning());
}

TEST_F(MainFrameTest, TimesOutsideTheTimelineAreBroughtInsideAndSubtitlesJoinOneOverlay) {
    Messages messages;
    auto* frame = shown();
    auto* tracks = frame->getTrackList();
    auto* canvas = frame->getCanvas();
    // With nothing on the time line the canvas stands at 0 with no overlay.
    frame->showCanvasAt(12, true);
    EXPECT_DOUBLE_EQ(canvas->getPosition(), 0.0);
    EXPECT_FALSE(canvas->hasElements());
    addPicture(10);
    frame->showCanvasAt(50, true);
    // The time line is 10 s long and a time beyond it is brought to 9.99, just before the end,
    // where the picture can still be shown. -3 becomes 0 in the same way.
    EXPECT_NEAR(canvas->getPosition(), 9.99, 1e-9);
    EXPECT_NEAR(tracks->getMarker(1), 9.99, 1e-9);
    frame->showCanvasAt(-3, true);
    EXPECT_DOUBLE_EQ(canvas->getPosition(), 0.0);
    // Two subtitles over the time: one overlay, the first item's elements first.
    std::vector<vesk::P<graphics::CGraphicElement>> first, second;
    for (auto* list : {&first, &second})
        for (int i = 0; i < 2; ++i) list->push_back(vesk::create<graphics::CGraphicText>());
    // The numbers are start and length: the first subtitle lasts from 1 to 5, the second from 2 to
    // 6 and the third from 8 to 9. At 3 the first two are visible with two elements each, so the
    // overlay holds 4, the second item's beginning at index 2.
    tracks->addSubtitleElements(first, 1, 4, false);
    tracks->addSubtitleElements(second, 2, 4, false);
    tracks->addSubtitleElements({vesk::create<graphics::CGraphicText>()}, 8, 1, false);
    frame->showCanvasAt(3, true);
    const auto overlay = canvas->getEditor()->getDocument();
    ASSERT_TRUE(overlay);
    ASSERT_EQ(overlay->getCount(), 4);
    EXPECT_EQ(overlay->getElement(0), first[0]);
    EXPECT_EQ(overlay->getElement(2), second[0]);
    EXPECT_EQ(canvas->getItems().size(), 1u);
    EXPECT_TRUE(canvas->arePictureToolsVisible());
}

TEST_F(MainFrameTest, DeletingTheLastItemsClearsTheViewAndShowsTheHint) {
    Messages messages;
    auto* frame = shown();
    auto* tracks = frame->getTrackList();
    addPicture(10);
    // A subtitle that would be left without a picture under it. Deleting the last picture must
    // take it away as well.
    tracks->addSubtitleElements({}, 2, 4, false);
    frame->showCanvasAt(3, true);
    // The hint is emptied first, so that finding it afterwards means the deletion set it.
    tracks->setHintText(wxString());
    tracks->setSelection({tracks->getPictureRow()->getItem(0)});
    wxCommandEvent remove(wxEVT_BUTTON, XRCID("MovieDeleteButton"));
    frame->GetEventHandler()->ProcessEvent(remove);
    EXPECT_FALSE(tracks->hasContent());
    EXPECT_EQ(tracks->getSubtitleRow()->getItemCount(), 0);
    EXPECT_DOUBLE_EQ(tracks->getMarker(0), -1);
    EXPECT_DOUBLE_EQ(tracks->getMarker(1), -1);
    EXPECT_EQ(tracks->getHintText(), "Please add pictures");
    EXPECT_TRUE(frame->isModified());
    // A removed item counts as unsaved even after a save cleared the flag.
    auto* status = wxDynamicCast(frame->FindWindow(XRCID("StatusBar")), wxStatusBar);
    EXPECT_EQ(status->GetStatusText(1), "");
    EXPECT_TRUE(tracks->wasItemRemoved());
}

// ---- editing routines

TEST_F(MainFrameTest, FourQuarterTurnsComeBackToZero) {
    Messages messages;
    auto* frame = shown();
    addPicture();
    frame->showCanvasAt(1, true);
    auto* picture = dynamic_cast<med::CTrackListBoxPictureItem*>(frame->getTrackList()->getPictureRow()->getItem(0).get());
    const double pi = std::acos(-1.0);
    // The angle is kept between minus and plus half a turn: after pi the next quarter gives -pi/2
    // and not 3 pi/2, and the fourth ends at 0 instead of adding up.
    const double expected[] = {pi / 2, pi, -pi / 2, 0};
    for (double e : expected) {
        frame->turnPicture(pi / 2);
        EXPECT_NEAR(picture->getRotation(), e, 1e-9);
    }
    // The arrow keys turn it the two ways.
    EXPECT_TRUE(frame->handleArrowKey(WXK_LEFT));
    EXPECT_NEAR(picture->getRotation(), pi / 2, 1e-9);
    EXPECT_TRUE(frame->handleArrowKey(WXK_RIGHT));
    EXPECT_NEAR(picture->getRotation(), 0, 1e-9);
    EXPECT_FALSE(frame->handleArrowKey(WXK_UP));
    // The default movement was given once.
    EXPECT_TRUE(picture->getKenBurnsParams());
    EXPECT_TRUE(frame->getCanvas()->arePictureToolsVisible());
}

// A picture first shown gets the default movement of the slideshow's kind, its rectangles those of the
// picture placed in the reference box; showing it again keeps that movement.
TEST_F(MainFrameTest, AShownPictureGetsTheDefaultMovementOnce) {
    Messages messages;
    med::test::ScopedDpi dpi(96);
    auto* frame = shown();
    for (const int kind : {1, 2, 3, 0}) {
        SCOPED_TRACE(kind);
        // Each kind starts with an empty list and a new picture, because the movement is given at
        // the first showing and kept afterwards.
        frame->getTrackList()->clearAll();
        frame->getSlideDuration()->setKenBurnsKind(kind);
        addPicture();
        auto* picture =
            dynamic_cast<med::CTrackListBoxPictureItem*>(frame->getTrackList()->getPictureRow()->getItem(0).get());
        ASSERT_TRUE(picture);
        ASSERT_FALSE(picture->getKenBurnsParams());
        frame->showCanvasAt(1, true);
        auto* kb = dynamic_cast<med::CKenBurnsParams*>(picture->getKenBurnsParams().get());
        ASSERT_TRUE(kb);
        EXPECT_EQ(kb->getType(), kind);
        const double values[] = {kb->getStartX(), kb->getStartY(), kb->getStartZ(),
                                 kb->getEndX(),   kb->getEndY(),   kb->getEndZ()};
        if (kind == 1 || kind == 2) {
            // The 32x24 photo fills the height of the 256x144 box: 192x144.
            med::KenBurnsTriple start, end;
            // The photo is enlarged by 144 / 24 = 6 until it fills the height, which makes it 32 *
            // 6 = 192 wide. The expected rectangles come from the program's own function, so this
            // checks that it is given the right sizes, not its formula.
            med::computeKenBurnsRectangles(256, 144, 192, 144, kind, start, end);
            const double expected[] = {start.x, start.y, start.z, end.x, end.y, end.z};
            for (int i = 0; i < 6; ++i) EXPECT_NEAR(values[i], expected[i], 1e-9) << i;
        }
        // Kind 0 stands still, with start and end alike. Kind 3 has to move too, but its values
        // are not compared, as the two kinds above are the ones computed here.
        const bool moves = values[0] != values[3] || values[1] != values[4] || values[2] != values[5];
        EXPECT_EQ(moves, kind != 0);
        frame->showCanvasAt(2, true);
        // The same object with the same values: a later showing must not replace a movement the
        // user may have edited.
        EXPECT_EQ(picture->getKenBurnsParams().get(), kb);
        EXPECT_EQ(kb->getStartX(), values[0]);
        EXPECT_EQ(kb->getEndZ(), values[5]);
    }
}

// A step is one frame of the clip under the canvas, at the clip's own rate.
TEST_F(MainFrameTest, FrameStepsFollowTheClipsOwnRate) {
    Messages messages;
    auto* frame = shown();
    auto* tracks = frame->getTrackList();
    if (!makeClip(m_dir / "ten.mp4", 4, 10)) GTEST_SKIP() << "ffmpeg made no clip";
    ASSERT_TRUE(tracks->addVideoClip(wxFileName(wx(m_dir / "ten.mp4")), 0, 4, 0));
    auto* clip = dynamic_cast<med::CTrackListBoxVideoClipItem*>(tracks->getPictureRow()->getItem(0).get());
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->getFrameRate(), 10, 1e-9);
    frame->showCanvasAt(0, true);
    frame->stepFrames(1);
    // One frame at a rate of 10 is 0.1 s. 15 more lead to 1.6 and one back to 1.5. A fixed rate of
    // 25 would give 0.04 for the first step.
    EXPECT_NEAR(frame->getCanvas()->getPosition(), 0.1, 1e-9);
    frame->stepFrames(15);
    EXPECT_NEAR(frame->getCanvas()->getPosition(), 1.6, 1e-9);
    EXPECT_NEAR(tracks->getMarker(1), 1.6, 1e-9);
    frame->stepFrames(-1);
    EXPECT_NEAR(frame->getCanvas()->getPosition(), 1.5, 1e-9);
}

TEST_F(MainFrameTest, StepsRecordingsAndThePositionText) {
    Messages messages;
    auto* frame = shown();
    auto* tracks = frame->getTrackList();
    if (!makeClip(m_dir / "clip.mp4", 30) || !makeClip(m_dir / "clip2.mp4", 60)) GTEST_SKIP() << "ffmpeg made no clip";
    ASSERT_TRUE(tracks->addVideoClip(wxFileName(wx(m_dir / "clip.mp4")), 0, 30, 0));
    frame->showCanvasAt(0.2, true);
    // The clip has 25 frames per second, so 15 frames are 0.6 s. From 0.2 that would lead to -0.4,
    // which is held at 0, and the way forward then ends at 0.6.
    frame->stepFrames(-15);
    EXPECT_DOUBLE_EQ(frame->getCanvas()->getPosition(), 0.0);
    frame->stepFrames(15);
    EXPECT_NEAR(frame->getCanvas()->getPosition(), 0.6, 1e-9);

    // An 8 s recording near the end of 30 s ends there.
    frame->showCanvasAt(27, true);
    auto take = vesk::create<med::CMusicItem>(wxFileName(wx(media("take.wav"))), 0.0, 1.0);
    med::CMusicItem::setDurationSource([](const wxFileName&) { return 8.0; });
    // The item is made a second time because it takes its length when it is created, and the first
    // one came before the source was set.
    take = vesk::create<med::CMusicItem>(wxFileName(wx(media("take.wav"))), 0.0, 1.0);
    med::CMusicItem::setDurationSource(nullptr);
    frame->addRecording(take);
    ASSERT_EQ(recordingsOf(*tracks).size(), 1u);
    // Starting at 27 the 8 s would reach to 35. The take is moved back to 30 - 8 = 22 instead of
    // being cut, so its whole length is kept.
    EXPECT_DOUBLE_EQ(recordingsOf(*tracks)[0].start, 22.0);
    EXPECT_DOUBLE_EQ(recordingsOf(*tracks)[0].start + recordingsOf(*tracks)[0].duration, 30.0);
    EXPECT_TRUE(frame->isModified());

    // 75.5 s reads as minutes and seconds.
    ASSERT_TRUE(tracks->addVideoClip(wxFileName(wx(m_dir / "clip2.mp4")), 0, 60, 0));
    // The second clip follows the first, which makes 30 + 60 = 90 s. The position is shown in
    // whole seconds, so 75.5 reads 01:15.
    frame->showCanvasAt(75.5, true);
    auto* status = wxDynamicCast(frame->FindWindow(XRCID("StatusBar")), wxStatusBar);
    EXPECT_EQ(status->GetStatusText(2), "Position: 01:15");
    EXPECT_EQ(status->GetStatusText(3), "Duration: 01:30");
    frame->updateStatusBar();
    EXPECT_EQ(status->GetStatusText(1), "Itemcount: 2");
}

// A take lies in the program's recordings folder until the project is saved with it: Ctrl+Z and Ctrl+Y
// of any edit meanwhile keep the whole show, the take too, in a project never saved and in a saved one.
TEST_F(MainFrameTest, UndoAndRedoKeepARecordingNotYetSavedWithTheProject) {
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "a saved project" : "a project never saved");
        Messages messages;
        auto* frame = begun();
        auto* list = frame->getTrackList();
        addPicture();
        if (saved) {
            frame->saveProject(wxFileName(wx(m_dir / "show.flmprj")), false);
            ASSERT_FALSE(frame->isModified());
        }
        // The pumps between the edits let each one become a step of its own in the history. The
        // undo then takes back the second picture alone, and the take before it stays.
        pump();
        frame->addRecording(unsavedTake(saved ? "take1.mp3" : "take.mp3"));
        pump();
        addPicture();
        pump();
        ASSERT_EQ(list->countPictures(), 2);
        ASSERT_TRUE(frame->undoTimeline());
        pump();
        EXPECT_EQ(list->countPictures(), 1);
        EXPECT_EQ(recordingsOf(*list).size(), 1u);
        ASSERT_TRUE(frame->redoTimeline());
        pump();
        // Given back after the redo, so that the length of 2 s holds for as long as undo and redo
        // bring the take back.
        med::CMusicItem::setDurationSource(nullptr);
        EXPECT_EQ(list->countPictures(), 2);
        EXPECT_EQ(recordingsOf(*list).size(), 1u);
        for (const auto& shown : messages.shown) ADD_FAILURE() << "a message: " << shown.message;
        m_frame->Destroy();
        pump();
        m_frame = nullptr;
        // The next turn starts with a new window but the same application, which would still list
        // this take.
        s_app->getRecordingManager()->clearList();
    }
}

// A take deleted from the recordings list is gone for good: Ctrl+Z of the deletion cannot bring it back, and
// keeps the show as it is rather than leave an empty editor.
TEST_F(MainFrameTest, UndoToAStateWhoseTakeIsDeletedKeepsTheShow) {
    Messages messages;
    auto* frame = begun();
    auto* list = frame->getTrackList();
    addPicture();
    pump();
    auto take = unsavedTake("gone.mp3");
    const wxFileName file = take->getFileName();
    frame->addRecording(take);
    pump();
    addPicture();
    pump();
    // As the recordings list's Delete does it.
    s_app->getRecordingManager()->removeRecording(take);
    list->removeRecordingsOfFile(file);
    frame->markModified();
    pump();
    ASSERT_FALSE(file.FileExists());
    // The result is not checked here. What counts is the state afterwards: both pictures are
    // there, no recording has come back and a message names the missing file.
    frame->undoTimeline();
    pump();
    med::CMusicItem::setDurationSource(nullptr);
    EXPECT_EQ(list->countPictures(), 2);
    EXPECT_TRUE(recordingsOf(*list).empty());
    EXPECT_TRUE(messages.any("gone.mp3"));
    // The steps before the deletion are still there.
    EXPECT_TRUE(frame->canUndoTimeline());
}

TEST_F(MainFrameTest, ARecordingThatCannotBeMovedIsKeptAndTheUserToldWhere) {
    Messages messages;
    auto* frame = shown();
    const fs::path target = m_dir / "no-such-folder" / "take.mp3";
    // The device makes a short tone by itself, so no sound hardware is needed. The target's folder
    // does not exist, which makes the move at the end of the recording fail.
    auto device = vesk::create<med::test::CToneDevice>(44100, 2, 2);
    device->m_seconds = 0.2;
    auto* recorder = new med::CAudioRecorder(nullptr, nullptr);
    recorder->setDevice(device);
    ASSERT_TRUE(recorder->start(true));
    while (!device->delivered) std::this_thread::yield();
    // The test waits until the device has delivered sound, so there is something to keep. The path
    // is read before the window takes over the recorder, as the recorder is gone after the stop.
    const fs::path temporary = vesk::pathOfURI(recorder->getRecordingFile().get(), false).toStdString();
    frame->setAudioRecorder(recorder, wxFileName(wx(target.string())));
    EXPECT_TRUE(frame->stopRecording());
    // The take stays where the message says, also after the recorder went.
    EXPECT_TRUE(fs::exists(temporary));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].message.Contains(wx(temporary)));
    EXPECT_EQ(frame->getAudioRecorder(), nullptr);
    EXPECT_TRUE(frame->getRecordButton()->IsEnabled());
    // With no recorder left there is nothing to stop, and false says so.
    EXPECT_FALSE(frame->stopRecording());
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before anything opens a window, since GTK reads DISPLAY when it starts. The
    // object lives until main returns, so the display lasts through all the tests. If it cannot be
    // started, the tests run on the display already set and g_display stays empty, which skips the
    // keyboard test.
    vesk::test::CPrivateDisplay display;
    if (display.start()) {
        g_display = display.name();
        ::setenv("DISPLAY", g_display.c_str(), 1);
    }
    // The tests write PNG and JPEG files through wxImage, which needs the handlers for these
    // formats.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med-mainframe", g_root);
}

// ---- the preview player and its reports

namespace {

// A report as the playback thread queues it.
void reportFromThread(wxEvtHandler* window, bool playing, bool paused, double time) {
    // The event is made and queued on another thread, as in playback, and join waits until it lies
    // in the queue. Calls made one after the other therefore arrive in that order. The caller
    // still has to pump, since nothing is handled here.
    std::thread([=] { wxQueueEvent(window, med::CMoviePlayerCallbackEvent(playing, paused, time).Clone()); }).join();
}

}  // namespace

TEST_F(MainFrameTest, PlaybackReportsSwitchTheViewsAndMoveTheMarker) {
    Messages messages;
    auto* frame = shown();
    addPicture(30);
    auto* preview = frame->getPreview();
    auto* canvas = frame->getCanvas();
    auto* list = frame->getTrackList();
    ASSERT_TRUE(preview && canvas && list);
    ASSERT_FALSE(preview->IsShown());
    // A place other than 0 for the canvas, so that the position text taken from it after the stop
    // shows whether it was moved to the last time played.
    canvas->setPosition(2);
    auto* status = wxDynamicCast(frame->FindWindow(XRCID("StatusBar")), wxStatusBar);
    ASSERT_TRUE(status);
    // "Position" in the status bar follows the playing preview; once it stops the canvas takes over where the
    // playback was.
    const struct {
        bool playing, paused;
        double time;
        bool previewShown;
        double marker;
        const char* position;
    } steps[] = {
        {true, false, 3, true, 3, "00:03"},     // playing: the player view and the marker at the time
        {false, true, 4, true, 4, "00:04"},     // paused alone stays active
        {true, false, -1, true, 4, "00:04"},    // a negative time changes only the views
        {false, false, 9, false, -1, "00:04"},  // stopped: the still view at the last time played, no marker
        {true, false, 5, true, -1, "00:04"},    // the first active report after a stop is ignored
        {true, false, 66, true, 66, "01:06"},
    };
    // The steps build on each other and may not be reordered. The stop at 9 must leave the
    // position at 4, the last time played. The report at 5 shows the player again but leaves
    // marker and text alone, and the next one at 66 is followed and reads 01:06.
    for (const auto& step : steps) {
        reportFromThread(frame, step.playing, step.paused, step.time);
        pump();
        EXPECT_EQ(preview->IsShown(), step.previewShown) << step.time;
        EXPECT_EQ(canvas->IsShown(), !step.previewShown) << step.time;
        EXPECT_DOUBLE_EQ(list->getMarker(0), step.marker) << step.time;
        EXPECT_EQ(status->GetStatusText(2), wxString("Position: ") + step.position) << step.time;
    }
    // An update-UI event with the same id is not a report.
    wxUpdateUIEvent update(CSlideshowDivadAvidavFrame::kPlaybackReportId);
    frame->ProcessEvent(update);
    EXPECT_TRUE(preview->IsShown());
    // The player's own callback, from its thread, goes the same way.
    std::thread([&] { frame->onPosition(preview, 7.5, 30); }).join();
    pump();
    EXPECT_DOUBLE_EQ(list->getMarker(0), 7.5);
    EXPECT_EQ(status->GetStatusText(2), "Position: 00:07");
}

TEST_F(MainFrameTest, StoppingThePlayerReleasesThePlayButtonAndEndsTheRecording) {
    Messages messages;
    auto* frame = shown();
    addPicture(30);
    auto* play = dynamic_cast<common::components::wx::CBitmapToggleButton*>(frame->FindWindow(XRCID("PlayPauseButton")));
    ASSERT_NE(play, nullptr);
    reportFromThread(frame, true, false, 1);
    pump();
    // SetValue changes the button without sending an event. The button is thus pressed without the
    // play request, and the stop report alone has to release it.
    play->SetValue(true);
    // The recorder is not started, which is enough to see whether the window ends it. It is handed
    // over to the window, so the test does not delete it.
    auto* recorder = new med::CAudioRecorder(nullptr, nullptr);
    frame->setAudioRecorder(recorder, wxFileName(wx(m_dir / "take.mp3")));
    reportFromThread(frame, false, false, 2);
    pump();
    EXPECT_FALSE(play->GetValue());
    EXPECT_EQ(frame->getAudioRecorder(), nullptr) << "stopping the player stops the recording";
    EXPECT_TRUE(frame->getRecordButton()->IsEnabled());
}

TEST_F(MainFrameTest, ThePlayerAsksForItsMovieAndAnEmptyTimelineGivesNone) {
    Messages messages;
    auto* frame = shown();
    auto* preview = frame->getPreview();
    // Stopped first, so that finding it running afterwards shows that startPreviewPlayback started
    // it again, also on the way without a movie.
    frame->getAutosaveTimer()->Stop();
    EXPECT_FALSE(frame->startPreviewPlayback(preview));
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_TRUE(frame->getAutosaveTimer()->IsRunning()) << "the autosave timer runs again";

    // A real picture: the window writes the preview's descriptions and the player opens them.
    wxImage image(64, 36);
    image.SetRGB(wxRect(0, 0, 64, 36), 200, 40, 40);
    const fs::path picture = m_dir / "red.png";
    ASSERT_TRUE(image.SaveFile(wx(picture), wxBITMAP_TYPE_PNG));
    frame->getTrackList()->addPicture(wxFileName(wx(picture)), 4, -1, true);
    EXPECT_TRUE(frame->startPreviewPlayback(preview));
    EXPECT_TRUE(frame->IsEnabled()) << "the window is never left disabled";
    EXPECT_TRUE(frame->getAutosaveTimer()->IsRunning());
    // A little under 4, as the player's length may differ from the time line's by a fraction.
    EXPECT_GT(preview->getDuration(), 3.9) << "the player holds the four-second show";
    preview->stop();
    EXPECT_TRUE(preview->isStopped());
}

TEST_F(MainFrameTest, ThePlayButtonAsksThePlayerAndDisablesRecording) {
    Messages messages;
    auto* frame = shown();
    auto* preview = frame->getPreview();
    auto* play = dynamic_cast<common::components::wx::CBitmapToggleButton*>(frame->FindWindow(XRCID("PlayPauseButton")));
    ASSERT_NE(play, nullptr);
    // No items: the player asks, the window has nothing to give, and the player stays stopped.
    play->SetValue(true);
    frame->onPlayPause();
    pump();
    EXPECT_FALSE(frame->getRecordButton()->IsEnabled());
    EXPECT_TRUE(preview->isStopped());
    play->SetValue(false);
    frame->onPlayPause();
    pump();
    EXPECT_TRUE(frame->getRecordButton()->IsEnabled());
    EXPECT_TRUE(preview->isStopped());
}

TEST_F(MainFrameTest, PreviewControlsMoveToTheBottomBarAtTheFirstSize) {
    Messages messages;
    auto* frame = shown();
    // The options 70 are those of the window's own preview, so this panel is laid out like it but
    // can be sized freely without disturbing the window.
    auto* panel = s_app->createPreviewPanel(frame, wxID_ANY, 70);
    EXPECT_EQ(panel->currentAlpha(), 255) << "a new panel shows its controls always";
    EXPECT_EQ(frame->getPreview()->currentAlpha(), -1) << "the window's only under the pointer";
    panel->initialise(true);
    double at[2];
    panel->getTimeControl()->getPosition(at);
    // Before the first size both coordinates are fractions of the panel. After it the height is in
    // pixels while the place across stays a fraction.
    EXPECT_DOUBLE_EQ(at[0], 0.7);
    EXPECT_DOUBLE_EQ(at[1], 0.99);

    panel->setBorder(4);
    // The border of 4 is taken off on both sides, so 408 x 308 leaves 400 x 300 to lay out. The
    // handler is called directly, which gives exactly this size without a layout in between.
    wxSizeEvent size(wxSize(408, 308));
    panel->onSize(size);
    const int W = 400, H = 300;
    const int B = panel->getBackground()->getSize().GetHeight();
    ASSERT_GT(B, 0);
    EXPECT_EQ(panel->getBackground()->getSize().GetWidth(), W);
    // Centres a control in the bottom bar. With a bar 40 high and a control of 20, the top is at
    // 300 - 40 + 10 = 270. The volume control sits 2 pixels lower than that.
    const auto y = [&](moviedisc::wx::preview::IControl& c) { return H - B + (B - c.getSize().GetHeight()) / 2; };
    const struct {
        moviedisc::wx::preview::IControl* control;
        double x, y;
    } rows[] = {
        {panel->getTimeControl().get(), 0.15, double(y(*panel->getTimeControl()))},
        {panel->getPlayButton().get(), 0.5, double(y(*panel->getPlayButton()))},
        {panel->getStopButton().get(), 0.5, double(y(*panel->getStopButton()))},
        {panel->getVolumeControl().get(), 0.9, double(y(*panel->getVolumeControl()) + 2)},
    };
    for (const auto& row : rows) {
        row.control->getPosition(at);
        EXPECT_DOUBLE_EQ(at[0], row.x);
        EXPECT_DOUBLE_EQ(at[1], row.y);
    }
    for (size_t i = 0; i < 2; ++i) {
        auto& line = *panel->getSeparatorLines()[i];
        line.getPosition(at);
        EXPECT_DOUBLE_EQ(at[0], i == 0 ? 0.4 : 0.6);
        // The lines stand on the lower edge and are not centred like the controls.
        EXPECT_DOUBLE_EQ(at[1], double(H - line.getSize().GetHeight()));
    }
    // A stopped player shows 0 of 0.
    panel->stop();
    // A time other than 0 is put there first, so that the 0 afterwards comes from notifyPosition
    // and not from the start.
    panel->getTimeControl()->setTime(12);
    panel->notifyPosition();
    EXPECT_DOUBLE_EQ(panel->getTimeControl()->getTime(), 0);
    EXPECT_DOUBLE_EQ(panel->getShownDuration(), 0);
    panel->Destroy();
}

TEST_F(MainFrameTest, PlayShowsThePlayingPreviewAndReleaseBringsTheCanvasBack) {
    Messages messages;
    auto* frame = shown();
    wxImage image(64, 36);
    image.SetRGB(wxRect(0, 0, 64, 36), 40, 200, 40);
    const fs::path picture = m_dir / "green.png";
    ASSERT_TRUE(image.SaveFile(wx(picture), wxBITMAP_TYPE_PNG));
    // 20 s is long enough for the playback not to end by itself before the checks below.
    frame->getTrackList()->addPicture(wxFileName(wx(picture)), 20, -1, true);
    auto* preview = frame->getPreview();
    auto* play = dynamic_cast<common::components::wx::CBitmapToggleButton*>(frame->FindWindow(XRCID("PlayPauseButton")));
    ASSERT_TRUE(play && preview);

    // Button, play request, the movie from the window, the playback thread's reports: the player view.
    play->SetValue(true);
    frame->onPlayPause();
    // The view changes when the first report of the playback thread arrives, at a moment the test
    // cannot know. The loop runs until then, for at most 20 s, and the wait ends as soon as the
    // condition holds.
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return preview->IsShown(); }, 20000, true))
        << "a report of the playing player arrives";
    EXPECT_FALSE(frame->getCanvas()->IsShown());
    EXPECT_TRUE(preview->isPlaying());
    EXPECT_TRUE(frame->IsEnabled());

    play->SetValue(false);
    frame->onPlayPause();
    // The stop is waited for in two steps, first the player and then the view, because the view
    // follows with a report that comes after the player has stopped.
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return preview->isStopped(); }, 20000, true));
    // The stopped player's next report switches back.
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return !preview->IsShown(); }, 20000, true));
    EXPECT_TRUE(frame->getCanvas()->IsShown());
    EXPECT_DOUBLE_EQ(frame->getTrackList()->getMarker(0), -1);
}
