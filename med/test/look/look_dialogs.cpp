// The program's further dialogs as a user sees them, each opened as the program opens it and checked as
// the main windows are: the pan-and-zoom editor, the transition dialogs, About, the settings and
// language dialogs, the music manager and the file order dialog.
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/utils.h>

#include "common/dialog/wx/AboutDialog.h"
#include "common/dialog/wx/LanguageDialog.h"
#include "look/look_support.h"
#include "med/services/DivadAvidavApp.h"
#include "med/dialogs/AdjustSlideDurationDialog.h"
#include "med/dialogs/PicturePropertiesDialog.h"
#include "med/dialogs/SelectFileOrderDialog.h"
#include "med/dialogs/SelectMusicDialog.h"
#include "med/dialogs/SettingsDialog.h"
#include "med/controls/ProgramMessage.h"
#include "med/project/ProjectParts.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/effects/DivadAvidavTransitionSettingsDialog.h"
#include "med/effects/KenBurnsDialog.h"
#include "med/effects/SelectTransitionsDialog.h"
#include "med/project/SlideDuration.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/wizards/CreditsWizard.h"
#include "med/wizards/CreditsWizardEditScrollingPage.h"
#include "med/project/CreditsWizardResult.h"
#include "modal_test_support.h"
#include "../../../vesk/test/gtk_box_answerer.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;
namespace look = med::test::look;

namespace {

// A picture of the given size in the run's home.
fs::path pictureFile(const std::string& name, int width, int height) {
    const fs::path file = look::root() / name;
    if (!fs::exists(file)) {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 90, 120, 150);
        image.SetRGB(wxRect(width / 4, height / 4, width / 2, height / 2), 200, 170, 90);
        EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG)) << file;
    }
    return file;
}

// Checks the dialog and, when it holds tabs, each of its tabs in turn.
void checkWithTabs(wxDialog* dialog, const std::string& name) {
    look::checkWindow(dialog, name);
    std::vector<wxNotebook*> books;
    std::function<void(wxWindow*)> find = [&](wxWindow* w) {
        for (wxWindow* child : w->GetChildren()) {
            if (auto* book = dynamic_cast<wxNotebook*>(child); book && book->IsShownOnScreen()) books.push_back(book);
            find(child);
        }
    };
    find(dialog);
    for (size_t b = 0; b < books.size(); ++b) {
        const int first = books[b]->GetSelection();
        for (size_t page = 0; page < books[b]->GetPageCount(); ++page) {
            if (int(page) == first) continue;
            books[b]->SetSelection(page);
            look::checkWindow(dialog, name + "-tab" + std::to_string(b + 1) + "." + std::to_string(page + 1));
        }
        books[b]->SetSelection(first);
    }
}

class LookDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { look::startProgram(); }
    void SetUp() override {
        med::setMessageBoxHook([this](wxWindow*, const wxString& m, const wxString&, long) {
            m_messages.push_back(m);
            return int(wxID_OK);
        });
        // The dialogs' owner as the program's main window stands: over most of the screen.
        m_owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(1200, 950));
    }
    void TearDown() override {
        med::setMessageBoxHook(nullptr);
        for (const wxString& m : m_messages) ADD_FAILURE() << "a message came up: " << m.utf8_string();
        for (const std::string& m : m_boxes.texts) ADD_FAILURE() << "a message box came up: " << m;
        m_owner->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }
    // Runs the dialog as the program does; once it is modal, checks it and leaves it with Escape, as a
    // user leaves a dialog without its changes.
    void whileShown(wxDialog* dialog, const std::string& name, const std::function<void()>& run) {
        bool checked = false;
        med::test::WhileModal whileModal(dialog, [&] {
            checkWithTabs(dialog, name);
            checked = true;
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(dialog);
            dialog->GetEventHandler()->ProcessEvent(escape);
            if (dialog->IsModal()) {
                ADD_FAILURE() << "Escape does not close " << name;
                dialog->EndModal(wxID_CANCEL);
            }
        });
        run();
        EXPECT_TRUE(checked) << name << " did not come up";
    }
    std::vector<wxString> m_messages;
    vesk::test::CGtkBoxAnswerer m_boxes{GTK_RESPONSE_CANCEL};
    wxFrame* m_owner = nullptr;
};

TEST_F(LookDialogs, PanAndZoomEditor) {
    auto* dialog = new med::CKenBurnsDialog(m_owner);
    med::CKenBurnsParams params(med::kbet_custom);
    params.setStart(0.5, 0.5, 1);
    params.setEnd(0.4, 0.4, 0.6);
    const fs::path picture = pictureFile("landscape.png", 1600, 900);
    whileShown(dialog, "kenburns", [&] {
        dialog->editKenBurns(wxFileName(wxString::FromUTF8(picture.string())), 6, 0, 16.0 / 9.0, params);
    });
    dialog->Destroy();
}

TEST_F(LookDialogs, TransitionSettings) {
    auto* dialog = new med::CDivadAvidavTransitionSettingsDialog(m_owner);
    med::STransitionSettings settings;
    settings.duration = 1.5;
    whileShown(dialog, "transition-settings", [&] { dialog->editTransition(settings); });
    dialog->Destroy();
}

TEST_F(LookDialogs, TransitionChoice) {
    auto* single = new med::CSelectSingleTransitionsDialog(m_owner);
    single->initSingle();
    whileShown(single, "transition-single", [&] { single->selectTransition(nullptr); });
    single->Destroy();
    auto* random = new med::CSelectRandomTransitionsDialog(m_owner);
    random->init(wxString());
    std::vector<vesk::P<med::CPluginItem>> chosen;
    whileShown(random, "transition-random", [&] { random->selectTransitions(chosen); });
    random->Destroy();
}

// The slides' durations and transitions (the button bar's Duration), on each of its tabs.
TEST_F(LookDialogs, DurationsAndTransitions) {
    auto* dialog = new med::CAdjustSlideDurationDialog(m_owner, vesk::create<med::CMusicManager>(), 0, 3);
    med::CSlideDuration settings;
    whileShown(dialog, "durations", [&] { dialog->runModal(settings, 0); });
    dialog->Destroy();
}

TEST_F(LookDialogs, AboutAndLanguage) {
    auto* frame = new med::CSlideshowEditorFrame(nullptr);
    frame->rebuildMenuBar();
    frame->Show();
    auto* about = frame->createAboutDialog();
    whileShown(about, "about", [&] { about->runModal(); });
    about->Destroy();
    auto* language = frame->createLanguageDialog();
    tvl_lang::CLanguageID chosen;
    whileShown(language, "language", [&] { language->run(nullptr, "divadavidav", chosen); });
    language->Destroy();
    frame->Destroy();
}

TEST_F(LookDialogs, SettingsDialog) {
    auto* dialog = new med::CSettingsDialog(m_owner);
    whileShown(dialog, "settings", [&] { dialog->editSettings(); });
    dialog->Destroy();
}

TEST_F(LookDialogs, MusicManager) {
    auto* dialog = new med::CSlideshowSelectMusicDialog(m_owner);
    dialog->setMessagePresenter([this](const wxString& message, const wxString&, long) {
        m_messages.push_back(message);
        return int(wxID_OK);
    });
    whileShown(dialog, "music", [&] {
        dialog->editSlideshowMusic(vesk::create<med::CMusicManager>(), vesk::create<med::CSlideDuration>(), 5, nullptr,
                                   nullptr);
    });
    dialog->Destroy();
}

TEST_F(LookDialogs, FileOrder) {
    wxArrayString files;
    for (const char* name : {"holiday_at_the_lake_2026_first_morning.png", "b.png", "c.png"})
        files.Add(wxString::FromUTF8(pictureFile(name, 320, 240).string()));
    auto* dialog = new med::CSelectFileOrderDialog(m_owner);
    whileShown(dialog, "fileorder", [&] { dialog->selectFileOrder(files); });
    dialog->Destroy();
}

// Alt and a letter open each of the main window's menus.
TEST_F(LookDialogs, EveryMenuTitleHasAMnemonic) {
    auto* frame = new med::CSlideshowEditorFrame(nullptr);
    frame->rebuildMenuBar();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->GetMenuCount(), 4u);
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        const wxString title = bar->GetMenuLabel(i);
        const int at = title.Find('&');
        EXPECT_TRUE(at != wxNOT_FOUND && size_t(at) + 1 < title.length() && title[at + 1] != '&')
            << "the menu \"" << title.utf8_string() << "\" has no mnemonic";
    }
    frame->Destroy();
}

// A label against its button's edge is a fault; one that keeps its room, or fills its button, is not.
TEST(LookMargins, ALabelAgainstItsButtonsEdgeReadsAsCut) {
    struct Case {
        const char* name;
        wxRect text, button;
        int dpi;
        std::string side;  // empty: no fault
    };
    const wxRect button(100, 50, 120, 30);
    const std::vector<Case> cases = {
        {"centred", wxRect(130, 58, 60, 14), button, 96, ""},
        {"touching the left edge", wxRect(100, 58, 60, 14), button, 96, "left 0 px"},
        {"a pixel from the left edge", wxRect(101, 58, 60, 14), button, 96, "left 1 px"},
        {"two pixels from the left edge", wxRect(102, 58, 60, 14), button, 96, ""},
        {"against the right edge", wxRect(159, 58, 60, 14), button, 96, "right 1 px"},
        {"two pixels are too few at 144 dpi", wxRect(102, 58, 60, 14), button, 144, "left 2 px"},
        {"three pixels are enough at 144 dpi", wxRect(103, 58, 60, 14), button, 144, ""},
        {"against the top", wxRect(130, 50, 60, 14), button, 96, "top 0 px"},
        {"filling its button's width", wxRect(100, 58, 119, 14), button, 96, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fault = look::marginFault(c.text, c.button, c.dpi);
        if (c.side.empty())
            EXPECT_EQ(fault, "");
        else
            EXPECT_NE(fault.find(c.side), std::string::npos) << fault;
    }
}

// The test program runs a window manager on its display; its frames are what the dialogs must fit the
// work area with. It owns the root once it has set its supporting-check window.
bool windowManagerRunning() {
    return vesk::test::pumpEvents(
        [] {
            GdkAtom type = GDK_NONE;
            gint format = 0, length = 0;
            guchar* data = nullptr;
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            const gboolean found = gdk_property_get(gdk_get_default_root_window(),
                                                    gdk_atom_intern_static_string("_NET_SUPPORTING_WM_CHECK"),
                                                    GDK_NONE, 0, 1, FALSE, &type, &format, &length, &data);
            G_GNUC_END_IGNORE_DEPRECATIONS
            g_free(data);
            return found && length > 0;
        },
        5000, true);
}

// The window's frame as the manager draws it, in screen coordinates; empty until the manager framed it.
wxRect frameOf(wxWindow* window) {
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdk || !gdk_window_is_visible(gdk)) return {};
    GdkRectangle frame, client;
    gdk_window_get_frame_extents(gdk, &frame);
    gdk_window_get_origin(gdk, &client.x, &client.y);
    client.width = gdk_window_get_width(gdk);
    client.height = gdk_window_get_height(gdk);
    if (frame.width <= client.width && frame.height <= client.height) return {};
    return wxRect(frame.x, frame.y, frame.width, frame.height);
}

// Waits for the manager's frame of the shown window and checks that all of it lies on the work area.
void expectFramedOnWorkArea(wxWindow* window, const std::string& name) {
    wxRect frame;
    const bool framed = vesk::test::pumpEvents([&] { return !(frame = frameOf(window)).IsEmpty(); }, 3000, true);
    ASSERT_TRUE(framed) << name << ": the window manager did not frame the window";
    // The manager may still move the window into its place: its last word counts.
    vesk::test::pumpUntilQuiet(true, 500);
    frame = frameOf(window);
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(area.Contains(frame)) << name << " (" << look::dpi() << " dpi): with its frame the window is "
                                      << frame.width << "x" << frame.height << "+" << frame.x << "+" << frame.y
                                      << ", beyond the work area " << area.width << "x" << area.height << "+"
                                      << area.x << "+" << area.y;
    // A manager keeping a window on the screen squeezes it below its minimum: its far side is then cut.
    GdkWindow* gdk = gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle()));
    const wxSize shown(gdk_window_get_width(gdk), gdk_window_get_height(gdk));
    const wxSize minimum = window->GetMinClientSize();
    EXPECT_TRUE(shown.x >= minimum.x && shown.y >= minimum.y)
        << name << " (" << look::dpi() << " dpi): the window manager shows the window at " << shown.x << "x" << shown.y
        << ", below its minimum " << minimum.x << "x" << minimum.y << ": its far side is cut";
    look::checkWindow(window, name);
}

TEST_F(LookDialogs, WithTheWindowManagersFrameTheDialogsStayOnTheWorkArea) {
    if (!windowManagerRunning()) GTEST_SKIP() << "no window manager (openbox) on the display";
    // A small owner in the screen's corner: centred on it, a dialog would reach past the screen's left
    // and top.
    m_owner->SetSize(wxRect(0, 0, 200, 150));
    m_owner->Show();
    vesk::test::pumpUntilQuiet(true, 500);
    {
        const fs::path picture = pictureFile("landscape.png", 1600, 900);
        auto item = vesk::create<med::CTrackListBoxPictureItem>(nullptr, nullptr,
                                                                wxFileName(wxString::FromUTF8(picture.string())), 0, 5, false);
        auto* dialog = new med::CPicturePropertiesDialog(m_owner);
        med::test::WhileModal whileModal(dialog, [&] {
            expectFramedOnWorkArea(dialog, "framed-picture");
            dialog->EndModal(wxID_CANCEL);
        });
        dialog->editPicture(item.get());
        dialog->Destroy();
    }
    {
        struct CStill : med::ICreditsWizardImagePreviewListener {
            double getMovieLength() override { return 60; }
            wxBitmap* getMoviePicture(double) override { return new wxBitmap(64, 36, 24); }
        } movie;
        auto* wizard = new med::CCreditsWizard(m_owner, &movie);
        auto result = med::createCreditsWizardResult();
        med::test::WhileModal whileModal(wizard, [&] {
            // The scrolling page is the largest.
            wizard->showPage(wizard->getScrollingPage(), true);
            expectFramedOnWorkArea(wizard, "framed-credits");
            wizard->EndModal(wxID_CANCEL);
        });
        wizard->runNew(nullptr, nullptr, result.get());
        wizard->Destroy();
    }
}

}  // namespace

namespace med::test::look {

std::string marginFault(const wxRect& text, const wxRect& button, int dpi) {
    // A pixel and a half of room at 96 dpi, more at finer screens: ink against the edge reads as cut.
    const int margin = std::max(2, (2 * dpi + 48) / 96);
    std::string sides;
    auto side = [&](const char* name, int room, int spare) {
        // Only a side the button has room to spare on: a text that fills its button is the clip check's.
        if (room < margin && spare >= 2 * margin) sides += std::string(sides.empty() ? "" : ", ") + name + " " + std::to_string(room) + " px";
    };
    const int spareX = button.width - text.width, spareY = button.height - text.height;
    side("left", text.x - button.x, spareX);
    side("right", button.GetRight() - text.GetRight(), spareX);
    side("top", text.y - button.y, spareY);
    side("bottom", button.GetBottom() - text.GetBottom(), spareY);
    if (sides.empty()) return {};
    return "keeps too little room to its button's edge (" + sides + ", at least " + std::to_string(margin) +
           " px): it reads as cut";
}

}  // namespace med::test::look
