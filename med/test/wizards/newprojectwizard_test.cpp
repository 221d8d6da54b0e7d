// The new-project wizard from the program's own layouts: its pages and links, the start choices driven
// by simulated input on a private display, and the service page against a fake internet library.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "med/services/DivadAvidavApp.h"
#include "med/controls/EditorButtons.h"
#include "med/services/Helpers.h"
#include "med/wizards/NewProjectWizardSlideshow.h"
#include "med/controls/XrcHelpWizardPage.h"
#include "med_test_support.h"
#include "vesk/Array.h"
#include "vesk/Pathes.h"
#include "vesk/URI.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;

namespace {

// Passed to runInPrivateHome() by main(); the open-project test builds its project path below it.
fs::path g_root;
// One application serves the whole run, so whatever a test stores in it reaches the next test
// unless SetUp() puts it back.
vesk::P<med::CDivadAvidavApp> g_app;
// Collects wx assertions while a test runs: SetUp() empties it, the handler installed in
// SetUpTestSuite() fills it and TearDown() turns each entry into a failure.
std::vector<std::string> g_asserts;

// The condition never comes true, so the time given is what ends the wait.
void pump(int ms = 20) { vesk::test::pumpEvents([] { return false; }, ms, true); }

// ---- the fake internet library: what it answers and what it was asked
struct SFakeLibrary {
    bool updatesEnabled = true;
    // A message's place in this vector is the index the library functions are called with. The
    // tests use type 2 for updates and type 1 for news.
    std::vector<std::pair<int, std::string>> messages;  // (type, text)
    std::map<int, std::string> menuTexts{{11, "News"}, {17, "Send problem report"}, {21, "More downloads"},
                                         {22, "My Frameloom"}};
    std::vector<int> processedMessages, processedMenuItems;
    std::vector<std::string> links;
    int reportsSent = 0;
};
SFakeLibrary g_lib;

// Widens byte by byte, so it suits the ASCII texts used here but does not decode UTF-8. The cast
// through unsigned char stops sign extension where char is signed: byte 0xE9 becomes 0x00E9, not
// 0xFFE9. The caller owns the array, and fakeLibrary() pairs it with delete[] in freeWideString.
char16_t* wide(const std::string& text) {
    auto* out = new char16_t[text.size() + 1];
    for (size_t i = 0; i < text.size(); ++i) out[i] = char16_t(static_cast<unsigned char>(text[i]));
    out[text.size()] = 0;
    return out;
}
// Keeps the low byte of each unit, which is enough for ASCII. A null pointer gives an empty
// string, so optional link arguments can be passed straight in.
std::string narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text) out += char(*text);
    return out;
}

// None of the functions captures anything; they all work on g_lib. A test can therefore change
// g_lib after the manager was created, and the next call sees the new values.
tvl_manager2::SLibrary fakeLibrary() {
    tvl_manager2::SLibrary lib;
    // The real library's state is the process's: a fake manager going away must not empty it.
    lib.destroy = [] {};
    // The && binds tighter than the ?:, so the answer is 1 only for the updates channel while its
    // flag is set, and 0 for every other channel name.
    lib.channelEnabled = [](const char16_t* id) -> int32_t {
        return narrow(id) == "-updates-" && g_lib.updatesEnabled ? 1 : 0;
    };
    lib.messageCount = []() -> int32_t { return int32_t(g_lib.messages.size()); };
    // at() throws on a bad index, so a wrong message number from the program shows up as an
    // exception instead of a read past the vector.
    lib.messageType = [](int32_t i) -> int32_t { return g_lib.messages.at(size_t(i)).first; };
    lib.messageText = [](int32_t i) { return wide(g_lib.messages.at(size_t(i)).second); };
    // The comma records the index first and then yields 0 as the return value; processMenuItem and
    // reportSend below work the same way.
    lib.processMessage = [](uint32_t, int32_t i) -> int32_t { return g_lib.processedMessages.push_back(i), 0; };
    // An unknown id gives an allocated empty string rather than null, so freeWideString gets a
    // real array in both cases.
    lib.menuTextById = [](int32_t id) {
        auto found = g_lib.menuTexts.find(id);
        return wide(found == g_lib.menuTexts.end() ? std::string() : found->second);
    };
    lib.processMenuItem = [](uint32_t, int32_t id) -> int32_t { return g_lib.processedMenuItems.push_back(id), 0; };
    // Not an address the program opens: the test sees the link without a browser starting.
    lib.makeLink = [](const char16_t* target, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                      const char16_t* extra) {
        // Only the first and the last argument go into the text: target "moredownloads" with extra
        // "x-pos=service_menu" becomes "fake:moredownloads?x-pos=service_menu".
        const std::string text = "fake:" + narrow(target) + "?" + narrow(extra);
        g_lib.links.push_back(text);
        char* out = new char[text.size() + 1];
        // The extra byte copies the terminating zero that c_str() guarantees.
        std::memcpy(out, text.c_str(), text.size() + 1);
        return out;
    };
    lib.reportSend = [](uint32_t) -> int32_t { return ++g_lib.reportsSent, 0; };
    lib.reportClear = [] {};
    lib.reportAdd = [](const char16_t*) {};
    lib.freeString = [](char* text) { delete[] text; };
    lib.freeWideString = [](char16_t* text) { delete[] text; };
    return lib;
}

// ---- the wizard with its user-facing seams answered by the test
class CTestWizard : public med::CNewProjectWizardSlideshow {
public:
    // The guard has to be restarted here because virtual calls made while the base constructor
    // runs cannot reach currentTickCount() below. By the time this body runs, `now` is initialised
    // to 0 and the override is in force, so the guard counts from 0 on the test's clock.
    explicit CTestWizard(const vesk::P<med::CNewProjectWizardResult>& result)
        : CNewProjectWizardSlideshow(nullptr, extensions(), "Projects (*.flmprj)|*.flmprj", result) {
        restartClickGuard();
    }
    // The clock of the click guard, in milliseconds since construction.
    int64_t now = 0;
    // Once the answers run out, further openings count as cancelled too.
    std::vector<wxString> dialogAnswers;  // each opening of the file dialog takes the next; "" cancels
    int dialogOpenings = 0;
    // Empty by default, which stands for an update that was not installed.
    wxString themeAnswer;
    std::vector<wxString> messages;

    // Sends the button event directly, without pointer or modal loop, so it works on a wizard that
    // was never shown, and the handler has finished when the call returns. A missing button fails
    // the test but leaves only this function, since ASSERT_TRUE returns from the function it
    // stands in.
    void click(wxWindowID id) {
        wxWindow* button = FindWindow(id);
        ASSERT_TRUE(button) << "no button " << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

protected:
    static wxArrayString extensions() {
        wxArrayString list;
        list.Add("flmprj");
        return list;
    }
    int64_t currentTickCount() const override { return now; }
    // A cancelled dialog is an empty array, not null. A chosen path goes in as a URI, although
    // getProjectFile() is later expected to give the plain path again. The counter also rises on a
    // cancel, which lets a driver step wait for the dialog to have been opened.
    vesk::P<vesk::IArray> showOpenProjectDialog() override {
        auto chosen = vesk::createArray(1);
        const size_t index = size_t(dialogOpenings++);
        if (index < dialogAnswers.size() && !dialogAnswers[index].empty())
            chosen->add(vesk::pathToURI(vesk::String::fromStdString(dialogAnswers[index].utf8_string())).get());
        return chosen;
    }
    wxString downloadThemeUpdate() override { return themeAnswer; }
    void showThemeUpdateMessage(const wxString& text, const wxString& caption) override {
        messages.push_back(caption + ": " + text);
    }
};

// Replaces the help display: the fixture hands it to the application, and the topics are kept in
// the order they were asked for.
struct SHelpProbe : med::IAlternativeHelpHandler {
    std::vector<wxString> topics;
    void showHelp(const wxString& topic) override { topics.push_back(topic); }
};

// The wizard being driven: a step that never comes true ends it instead of hanging the run.
wxDialog* g_driven = nullptr;

// Runs its steps from a timer while a modal loop runs; a step that answers false is asked again.
class CDriver {
public:
    using Step = std::function<bool()>;
    // Must be created before runWizard(), which blocks until the wizard ends; the steps then run
    // from the timer inside its modal loop. The handler holds a pointer to this object, so the
    // driver has to stay in place and alive while the timer runs.
    explicit CDriver(std::vector<Step> steps) : m_steps(std::move(steps)) {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { tick(); });
        m_timer.Start(20);
    }
    ~CDriver() { m_timer.Stop(); }
    // Counts the completed steps, which is also the index of the step now waiting. A test compares
    // it with the number of steps to prove that the wizard did not end early.
    size_t done() const { return m_next; }

private:
    void tick() {
        // Steps may call pump(), which lets this same timer fire again. Without m_busy the waiting
        // step would be entered a second time from inside itself.
        if (m_busy || m_gaveUp) return;
        m_busy = true;
        // A step that succeeds gets the counter back to 0 for its successor, so each step has its
        // own 1500 tries, about 30 seconds at 20 ms a tick. With all steps done the first
        // condition fails and the same limit applies to the wizard closing. The IsModal() test
        // matters because EndModal() is only valid for a dialog in its modal loop.
        if (m_next < m_steps.size() && m_steps[m_next]()) {
            ++m_next;
            m_tries = 0;
        } else if (++m_tries > 1500 && g_driven && g_driven->IsModal()) {
            // Also when every step ran and the wizard did not end.
            ADD_FAILURE() << "the wizard is still open at step " << m_next;
            m_gaveUp = true;
            g_driven->EndModal(wxID_CANCEL);
        }
        m_busy = false;
    }
    bool m_gaveUp = false;
    int m_tries = 0;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_busy = false;
    wxTimer m_timer;
};

// Screen coordinates, as the mouse simulator and wxGetMousePosition() use them. A 200 x 200 window
// at (100, 50) gives (200, 150).
wxPoint middleOf(wxWindow* window) {
    const wxRect r = window->GetScreenRect();
    return r.GetPosition() + wxPoint(r.width / 2, r.height / 2);
}

class NewProjectWizardTest : public ::testing::Test {
protected:
    // The application is built once and kept, so a repeated call returns at once. The assert
    // handler goes in first so that assertions during start-up are collected too instead of
    // reaching the default handler. The language is fixed before onInit() because the tests
    // compare English labels.
    static void SetUpTestSuite() {
        if (g_app) return;
        wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
            g_asserts.push_back((file + ":" + std::to_string(line) + " " + cond + " " + msg).utf8_string());
        });
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
    }
    // Resets everything the tests change in the shared application and gives it a new manager on
    // the fake library. Aspect mode 1 is the starting point for tests that don't choose one. A
    // test that needs other settings must make them before it calls wizard(), since the pages are
    // built there.
    void SetUp() override {
        g_asserts.clear();
        g_lib = SFakeLibrary();
        g_app->setInternetManager(vesk::create<tvl_manager2::CTvlInetManager>(
            0, vesk::String("Frameloom"), vesk::String("1166"), vesk::String("1.0.0"), false, vesk::String(""),
            vesk::String("key"), vesk::String("en"), vesk::String("/nonexistent"), vesk::String(""), false,
            fakeLibrary()));
        g_app->setAspectMode(1);
        g_app->setAlwaysStartEmptyProject(false);
        g_app->setPendingProblemReport(false);
        g_app->setPendingThemeUpdate(false);
        g_app->setAlternativeHelpHandler(&m_help);
        m_result = vesk::create<med::CNewProjectWizardResult>();
    }
    // Destroy() on a top-level window only queues the deletion, so the events are pumped
    // afterwards to let it happen. The help handler must be taken back because m_help ends with
    // this fixture while the application lives on.
    void TearDown() override {
        for (const auto& text : g_asserts) ADD_FAILURE() << "wx assertion: " << text;
        if (m_wizard) m_wizard->Destroy();
        g_driven = nullptr;
        pump(10);
        g_app->setAlternativeHelpHandler(nullptr);
        g_app->setInternetManager(nullptr);
    }

    // Builds a new wizard on each call and remembers only the latest for TearDown(). A test that
    // wants a second one has to destroy the first itself. createPages() reads the library and the
    // application's flags, so messages and pending notices must be set beforehand.
    CTestWizard& wizard() {
        m_wizard = new CTestWizard(m_result);
        g_driven = m_wizard;
        m_wizard->createPages();
        return *m_wizard;
    }
    wxString cancelLabel() const { return m_wizard->getCancelButton()->GetLabel(); }
    common::components::wx::CBitmapToggleButton* toggle(const char* name) const {
        auto* found = dynamic_cast<common::components::wx::CBitmapToggleButton*>(m_wizard->getAspectPage()->FindWindow(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Clicks the window once the pointer is over it; true when the click went out.
    bool clickOn(wxWindow* window) {
        // Usually takes two driver ticks: the first call moves the pointer and answers false, the
        // next finds it in place and clicks. The time between lets the window see the pointer
        // arrive, and a window that has moved meanwhile is simply aimed at again. Steps built on
        // this must therefore bear being run more than once.
        if (!window || !window->IsShownOnScreen()) return false;
        const wxPoint target = middleOf(window);
        if (wxGetMousePosition() != target) {
            m_simulator.MouseMove(target);
            return false;
        }
        m_simulator.MouseClick();
        return true;
    }
    // The visibility test keeps a step waiting until the wizard is on screen, even if its current
    // page is already set.
    bool onPage(wxWizardPage* page) const { return m_wizard->IsShownOnScreen() && m_wizard->GetCurrentPage() == page; }

    CTestWizard* m_wizard = nullptr;
    vesk::P<med::CNewProjectWizardResult> m_result;
    SHelpProbe m_help;
    wxUIActionSimulator m_simulator;
};

// ---- pages and links

TEST_F(NewProjectWizardTest, PagesLinkIntoTheThreePaths) {
    auto& w = wizard();
    auto* start = w.getStartPage();
    auto* aspect = w.getAspectPage();
    auto* service = w.getServicePage();
    // These are the links before any choice is made: the start page leads to the aspect page,
    // which ends its path. The service page has the start page on both sides, so it is a detour
    // and never a way to finish.
    struct {
        const char* name;
        wxWizardPage* page;
        wxWizardPage* prev;
        wxWizardPage* next;
    } const links[] = {
        {"start", start, nullptr, aspect},
        {"aspect", aspect, start, nullptr},
        {"service", service, start, start},
        {"theme", w.getThemePage(), start, w.getSlideshowModePage()},
        {"slideshow mode", w.getSlideshowModePage(), w.getThemePage(), w.getSettingsPage()},
        {"settings", w.getSettingsPage(), w.getSlideshowModePage(), w.getPicturesPage()},
        {"pictures", w.getPicturesPage(), w.getSettingsPage(), w.getPreviewPage()},
        {"preview", w.getPreviewPage(), w.getPicturesPage(), nullptr},
    };
    for (const auto& link : links) {
        ASSERT_TRUE(link.page) << link.name;
        EXPECT_EQ(link.page->GetPrev(), link.prev) << link.name;
        EXPECT_EQ(link.page->GetNext(), link.next) << link.name;
    }
    // The start page is left through its choice buttons, so Next stays off there; the aspect page
    // always has one toggle on and can finish at once.
    EXPECT_FALSE(start->isNextEnabled());
    EXPECT_TRUE(aspect->isNextEnabled());
    EXPECT_FALSE(service->isNextEnabled());

    // The slideshow pages carry the panels and help topics of the pages they stand for.
    struct {
        common::dialog::wx::CWizardPageBase* page;
        const char* panel;
        const char* help;
    } const slideshow[] = {
        {w.getThemePage(), "med.NewSimpleProjectWizard.SelectTheme", "med_CNewProjectWizard_CSelectThemePage"},
        {w.getSlideshowModePage(), "med.NewSimpleProjectWizard.SelectSlideshow",
         "med_CNewProjectWizard_CSelectSlideshowPage"},
        {w.getSettingsPage(), "med.NewSimpleProjectWizard.Settings", "med_CNewProjectWizard_CSettingsPage"},
        {w.getPicturesPage(), "med.NewSimpleProjectWizard.SelectElement", "med_CNewProjectWizard_CSelectElementPage"},
        {w.getPreviewPage(), "med.NewSimpleProjectWizard.Preview", "med_CNewProjectWizard_CPreviewPage"},
    };
    for (const auto& s : slideshow) {
        // The name and help id belong to the derived class, so the cast also proves which kind of
        // page was created.
        auto* page = dynamic_cast<med::CXrcHelpWizardPage*>(s.page);
        ASSERT_TRUE(page) << s.panel;
        EXPECT_EQ(page->getXrcName(), s.panel);
        EXPECT_EQ(page->getHelpId(), s.help);
        EXPECT_TRUE(page->FindWindow("HeaderPanel")) << s.panel;
    }

    // The start grid: four 200 x 200 choices in two columns, the Service choice with its badge.
    wxWindow* content = start->FindWindow("ContentPanel");
    ASSERT_TRUE(content);
    auto* grid = dynamic_cast<wxGridSizer*>(content->GetSizer());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetCols(), 2);
    std::vector<int> ids;
    // Children are listed in the order they were created, so the comparison checks the order of
    // the choices as well as their ids.
    for (wxWindow* child : content->GetChildren()) ids.push_back(child->GetId());
    EXPECT_EQ(ids, (std::vector<int>{6270, 6271, 6272, 6273}));
    EXPECT_EQ(w.getServiceButton()->GetMinSize(), med::scaleSizeForDpi(wxSize(200, 200)));
    EXPECT_EQ(w.getServiceButton()->GetLabel(), "Service");
    EXPECT_TRUE(w.getAlwaysStartEmptyCheckBox());
    EXPECT_EQ(w.getAlwaysStartEmptyCheckBox()->GetLabel(), "Always start with empty project");
}

TEST_F(NewProjectWizardTest, HelpOpensTheTopicOfThePageAsked) {
    auto& w = wizard();
    const std::pair<wxWizardPage*, const char*> cases[] = {
        {w.getStartPage(), "med_CNewProjectWizardSlideshow_firstpage"},
        {w.getAspectPage(), "med_CNewProjectWizardSelectAspect"},
        {w.getServicePage(), "med_CNewProjectWizardSelectService"},
        {w.getSettingsPage(), "med_CNewProjectWizard_CSettingsPage"},
    };
    for (const auto& [page, topic] : cases) {
        m_help.topics.clear();
        // The event carries the page and is sent to that page itself, so no wizard needs to be
        // open. Clearing the topics each round makes the comparison demand exactly one topic per
        // request.
        wxWizardEvent help(wxEVT_WIZARD_HELP, med::CNewProjectWizard::kWizardId, true, page);
        page->GetEventHandler()->ProcessEvent(help);
        EXPECT_EQ(m_help.topics, std::vector<wxString>{topic});
    }
}

// ---- the start

TEST_F(NewProjectWizardTest, AStartWithTheEmptyProjectBoxTickedShowsNothingUnlessForced) {
    g_app->setAlwaysStartEmptyProject(true);
    auto& w = wizard();
    ASSERT_TRUE(w.getAlwaysStartEmptyCheckBox()->IsChecked());
    bool shown = false;
    CDriver watcher({[&] {
        shown = shown || w.IsShownOnScreen();
        return false;
    }});
    // The result 0 is the same one that closing the wizard gives, so a caller sees "nothing
    // chosen" in both cases.
    EXPECT_EQ(w.runWizard(true, false, false), 0);
    EXPECT_FALSE(w.IsShown());

    // The forced run shows the wizard; closing it keeps the tick and answers 0.
    CDriver driver({[&] { return onPage(w.getStartPage()) && clickOn(w.getCancelButton()); }});
    EXPECT_EQ(w.runWizard(false, false, true), 0);
    EXPECT_EQ(driver.done(), 1u);
    EXPECT_TRUE(g_app->getAlwaysStartEmptyProject());
}

TEST_F(NewProjectWizardTest, NewProjectFinishesWithTheAspectOfExactlyOneToggle) {
    auto& w = wizard();
    wxString startCancel, aspectCancel;
    // Starts with the value the test rejects, so a step that never ran cannot pass for a correct
    // one.
    bool startBackNext = true;
    std::vector<std::pair<bool, bool>> toggles;
    // Each entry is (widescreen, normal). Aspect mode 1 from SetUp() makes the first one {true,
    // false}.
    auto record = [&] { toggles.emplace_back(toggle("WidescreenAspectRadio")->GetValue(), toggle("NormalAspectRadio")->GetValue()); };
    CDriver driver({
        [&] {
            if (!onPage(w.getStartPage())) return false;
            // The wizard shares one Cancel button between its pages and changes its label, so the
            // text must be read while the page is showing.
            startCancel = cancelLabel();
            startBackNext = w.getBackButton()->IsEnabled() || w.getNextButton()->IsEnabled();
            return true;
        },
        [&] { return clickOn(w.FindWindow(med::CNewProjectWizard::kNewProjectId)); },
        [&] {
            if (!onPage(w.getAspectPage())) return false;
            aspectCancel = cancelLabel();
            record();
            return true;
        },
        [&] { return clickOn(toggle("NormalAspectRadio")); },
        [&] {
            // Waits until the click has taken effect; recording straight away could still catch
            // the old state.
            if (!toggle("NormalAspectRadio")->GetValue()) return false;
            record();
            return true;
        },
        // A second click on the same toggle keeps it on: the pair never has both off.
        [&] { return clickOn(toggle("NormalAspectRadio")); },
        [&] {
            // A second click is expected to change nothing, so there is no new state to wait for.
            // A fixed pause gives the click time to be handled before the pair is recorded.
            pump(50);
            record();
            return true;
        },
        [&] { return clickOn(w.getNextButton()); },
    });
    EXPECT_EQ(w.runWizard(false, false, true), 1) << "stopped at step " << driver.done();
    EXPECT_EQ(startCancel, "&Close");
    EXPECT_FALSE(startBackNext);
    EXPECT_EQ(aspectCancel, "&Cancel");
    // On entry, after choosing the normal aspect, and after clicking it again. The last pair
    // equals the second, and the wizard then answers with aspect 2.
    EXPECT_EQ(toggles, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {false, true}}));
    EXPECT_EQ(w.getAspectRatio(), 2);
}

TEST_F(NewProjectWizardTest, BackFromTheAspectPageThenTheSimpleProjectLeadsToTheThemePage) {
    auto& w = wizard();
    wxString themeCancel;
    CDriver driver({
        [&] { return onPage(w.getStartPage()) && clickOn(w.FindWindow(med::CNewProjectWizard::kNewProjectId)); },
        [&] { return onPage(w.getAspectPage()) && clickOn(w.getBackButton()); },
        [&] { return onPage(w.getStartPage()) && clickOn(w.FindWindow(med::CNewProjectWizard::kNewSimpleProjectId)); },
        [&] {
            if (!onPage(w.getThemePage())) return false;
            // Read before the click, since the wizard is closed by it. The step runs again until
            // the click goes out, which only stores the same label once more.
            themeCancel = cancelLabel();
            return clickOn(w.getCancelButton());
        },
    });
    EXPECT_EQ(w.runWizard(false, false, true), 0);
    EXPECT_EQ(driver.done(), 4u);
    // The later choice has replaced the start page's link to the aspect page, so going back does
    // not leave the first path in place.
    EXPECT_EQ(w.getStartPage()->GetNext(), w.getThemePage());
    EXPECT_EQ(themeCancel, "&Cancel");
}

TEST_F(NewProjectWizardTest, StartingAtTheAspectPageFollowsTheApplicationsAspect) {
    for (int mode : {1, 2}) {
        g_app->setAspectMode(mode);
        auto& w = wizard();
        CDriver driver({[&] { return onPage(w.getAspectPage()) && clickOn(w.getNextButton()); }});
        // With the second argument set the wizard opens on the aspect page, and Next finishes it
        // at once with the preset toggle: mode 1 comes back as 1 and mode 2 as 2.
        EXPECT_EQ(w.runWizard(false, true, false), 1) << mode;
        EXPECT_EQ(w.getAspectRatio(), mode);
        EXPECT_NE(toggle("WidescreenAspectRadio")->GetValue(), toggle("NormalAspectRadio")->GetValue());
        w.Destroy();
        // Cleared so that TearDown() does not call Destroy() again on a window that is already
        // gone.
        m_wizard = nullptr;
        pump(10);
    }
}

TEST_F(NewProjectWizardTest, ExistingProjectAnswersTwoAndThePathACancelledDialogStays) {
    auto& w = wizard();
    // The test creates no such file; only its path travels through the dialog answer and back out
    // of the wizard.
    const wxString project = wxString::FromUTF8((g_root / "holiday.flmprj").string());
    // The first opening is cancelled and the second picks the project, so the same button is
    // driven through both outcomes in one run.
    w.dialogAnswers = {"", project};
    bool stayed = false;
    CDriver driver({
        [&] { return onPage(w.getStartPage()) && clickOn(w.getAlwaysStartEmptyCheckBox()); },
        [&] {
            return w.getAlwaysStartEmptyCheckBox()->IsChecked() &&
                   clickOn(w.FindWindow(med::CNewProjectWizard::kExistingProjectId));
        },
        [&] {
            // The counter shows that the first dialog has come and gone. Only after a further
            // pause is it worth asking whether the start page is still there.
            if (w.dialogOpenings != 1) return false;
            pump(50);
            stayed = onPage(w.getStartPage());
            return true;
        },
        [&] { return clickOn(w.FindWindow(med::CNewProjectWizard::kExistingProjectId)); },
    });
    EXPECT_EQ(w.runWizard(false, false, true), 2);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(w.getProjectFile(), project);
    // The tick was stored with the choice.
    EXPECT_TRUE(g_app->getAlwaysStartEmptyProject());
}

// ---- the service page

TEST_F(NewProjectWizardTest, ElevenUpdateMessagesGiveWorkingButtonsTheTwelfthDoesNothing) {
    // Updates take the indexes 0 to 11 and the news item index 12, so the news must add no button
    // to the list expected below.
    for (int i = 0; i < 12; ++i) g_lib.messages.emplace_back(2, "Update " + std::to_string(i));
    g_lib.messages.emplace_back(1, "A news item");
    auto& w = wizard();
    wxWindow* content = w.getServicePage()->FindWindow("ContentPanel");
    ASSERT_TRUE(content);
    EXPECT_EQ(dynamic_cast<wxGridSizer*>(content->GetSizer())->GetCols(), 3);
    std::vector<int> ids;
    for (wxWindow* child : content->GetChildren()) ids.push_back(child->GetId());
    std::vector<int> expected{6305, 6304};
    // The id is 16283 plus the message index, which makes the twelfth update 16294.
    for (int i = 0; i < 12; ++i) expected.push_back(16283 + i);
    expected.push_back(6300);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(w.FindWindow(16283)->GetLabel(), "Update 0");
    EXPECT_EQ(w.FindWindow(6305)->GetLabel(), "My Frameloom");
    EXPECT_EQ(w.FindWindow(6304)->GetLabel(), "More downloads");
    EXPECT_EQ(w.FindWindow(6300)->GetLabel(), "Send problem report");

    // The clock stays at 0 during these clicks, yet the first eleven must count: the one-second
    // guard tested further down does not hold back update messages. Button 16294 exists but adds
    // nothing, so the processed indexes end at 10.
    for (int id = 16283; id <= 16294; ++id) w.click(id);
    std::vector<int> processed;
    for (int i = 0; i < 11; ++i) processed.push_back(i);
    EXPECT_EQ(g_lib.processedMessages, processed);
}

TEST_F(NewProjectWizardTest, UpdateButtonsByChannelAndMessages) {
    // With the channel off there is no update button and the grid has two columns. With it on
    // there are three, and 6294 steps in when no update has a text. An update without text still
    // counts in the badge. In the last case the id is 16284 because the update is message 1; ids
    // follow the position among all messages, not among updates.
    struct {
        const char* name;
        bool enabled;
        std::vector<std::pair<int, std::string>> messages;
        int columns;
        std::vector<int> updateIds;
        int updateBadge;
    } const cases[] = {
        {"channel off", false, {{2, "Update"}}, 2, {}, 0},
        {"no messages", true, {}, 3, {6294}, 0},
        {"news only", true, {{1, "News"}}, 3, {6294}, 0},
        {"update without text", true, {{2, ""}}, 3, {6294}, 1},
        {"updates among news", true, {{1, "News"}, {2, "Second"}}, 3, {16284}, 1},
    };
    for (const auto& c : cases) {
        g_lib.updatesEnabled = c.enabled;
        g_lib.messages = c.messages;
        auto& w = wizard();
        wxWindow* content = w.getServicePage()->FindWindow("ContentPanel");
        EXPECT_EQ(dynamic_cast<wxGridSizer*>(content->GetSizer())->GetCols(), c.columns) << c.name;
        std::vector<int> ids;
        for (auto* button : w.getUpdateButtons()) {
            ids.push_back(button->GetId());
            EXPECT_EQ(button->getBadgeCount(), c.updateBadge) << c.name;
        }
        EXPECT_EQ(ids, c.updateIds) << c.name;
        // The fallback button takes its label from menu text 11, which the fake library answers
        // with "News".
        if (!ids.empty() && ids[0] == 6294) { EXPECT_EQ(w.FindWindow(6294)->GetLabel(), "News") << c.name; }
        w.Destroy();
        m_wizard = nullptr;
        pump(5);
    }
}

// The shipped product and messages files through the real library: the update channel is on and no
// message is there, so the page offers the fallback update button.
TEST_F(NewProjectWizardTest, TheShippedLibraryFilesFillTheServicePage) {
    // Given up before the next one is made: in a single call the new manager would be built first,
    // as the argument, and the old one released only afterwards.
    g_app->setInternetManager(nullptr);
    // No library is passed here, so the manager uses its own, and the directory is the program's
    // instead of a nonexistent one.
    g_app->setInternetManager(vesk::create<tvl_manager2::CTvlInetManager>(
        0, vesk::String("Frameloom"), vesk::String("1166"), vesk::String("1.0.0"), false, vesk::String(""),
        vesk::String("key"), vesk::String("en"), vesk::String(MED_BIN_DIR), vesk::String(""), true));
    auto& w = wizard();
    wxWindow* content = w.getServicePage()->FindWindow("ContentPanel");
    EXPECT_EQ(dynamic_cast<wxGridSizer*>(content->GetSizer())->GetCols(), 3);
    std::vector<std::pair<int, wxString>> buttons;
    for (wxWindow* child : content->GetChildren()) buttons.emplace_back(child->GetId(), child->GetLabel());
    EXPECT_EQ(buttons, (std::vector<std::pair<int, wxString>>{
                           {6305, "My Frameloom"}, {6304, "More downloads"}, {6294, "Updates"}, {6300, "Send problem report"}}));
    EXPECT_EQ(w.getUpdateButtons().at(0)->getBadgeCount(), 0);
}

TEST_F(NewProjectWizardTest, ServiceClicksWithinASecondCountOnce) {
    auto& w = wizard();
    // Times in milliseconds since the wizard was made, and whether the click reaches the library.
    const std::pair<int64_t, bool> clicks[] = {{500, false}, {999, false}, {1000, true}, {1999, false},
                                              {2000, true}, {2000, false}, {3001, true}};
    std::vector<int> expected;
    for (const auto& [at, counts] : clicks) {
        w.now = at;
        w.click(6305);
        // Button 6305 stands for menu item 22. The whole list is compared after each click, so an
        // extra call is noticed at the click that caused it.
        if (counts) expected.push_back(22);
        EXPECT_EQ(g_lib.processedMenuItems, expected) << "click at " << at;
    }
    // The fallback update button reaches menu item 11, more downloads link target 16.
    w.now = 5000;
    g_lib.processedMenuItems.clear();
    w.click(6294);
    EXPECT_EQ(g_lib.processedMenuItems, std::vector<int>{11});
    w.now = 7000;
    w.click(6304);
    EXPECT_EQ(g_lib.links, std::vector<std::string>{"fake:moredownloads?x-pos=service_menu"});
}

TEST_F(NewProjectWizardTest, TheServiceBadgeCountsReportUpdatesAndThemeAndTheReportClickSends) {
    g_app->setPendingProblemReport(true);
    g_app->setPendingThemeUpdate(true);
    g_lib.messages = {{2, "First"}, {2, "Second"}, {1, "News"}};
    auto& w = wizard();
    ASSERT_TRUE(w.getThemeUpdateButton());
    EXPECT_EQ(w.getServiceButton()->getBadgeCount(), 1) << "the count starts at 1";
    w.updateServiceBadge();
    // One pending report, two updates and one theme update make 4; the news item is not counted.
    EXPECT_EQ(w.getServiceButton()->getBadgeCount(), 1 + 2 + 1);

    // Moves the clock past the guard's first second, so that the report click is not held back.
    w.now = 2000;
    w.click(6300);
    EXPECT_FALSE(g_app->hasPendingProblemReport());
    EXPECT_EQ(w.getProblemReportButton()->getBadgeCount(), 0);
    // The click itself must refresh the service badge: the report is gone and 2 updates plus 1
    // theme remain, without another call to updateServiceBadge().
    EXPECT_EQ(w.getServiceButton()->getBadgeCount(), 2 + 1);
    EXPECT_EQ(g_lib.reportsSent, 1);

    // Without any notice the service page has no theme button and the badge is 0.
    g_app->setPendingThemeUpdate(false);
    g_lib.messages.clear();
    // The next wizard() call overwrites m_wizard, so the pointer needs no clearing here.
    w.Destroy();
    auto& plain = wizard();
    EXPECT_FALSE(plain.getThemeUpdateButton());
    plain.updateServiceBadge();
    EXPECT_EQ(plain.getServiceButton()->getBadgeCount(), 0);
}

TEST_F(NewProjectWizardTest, AnInstalledThemeUpdateIsToldAndLowersTheBadge) {
    struct {
        const char* installed;
        bool downloaded;
        int badge;
        size_t messages;
    } const cases[] = {{"winter", true, 1, 1}, {"", false, 2, 0}};
    for (const auto& c : cases) {
        g_app->setPendingThemeUpdate(true);
        g_app->setPendingProblemReport(true);
        // The downloaded flag lives in the result, so each round needs a new one or the first
        // round's true would carry over.
        m_result = vesk::create<med::CNewProjectWizardResult>();
        auto& w = wizard();
        w.updateServiceBadge();
        ASSERT_EQ(w.getServiceButton()->getBadgeCount(), 2);
        w.themeAnswer = c.installed;
        w.click(6282);
        EXPECT_FALSE(g_app->hasPendingThemeUpdate()) << c.installed;
        EXPECT_EQ(m_result->isThemeDownloaded(), c.downloaded) << c.installed;
        EXPECT_EQ(w.getServiceButton()->getBadgeCount(), c.badge) << c.installed;
        ASSERT_EQ(w.messages.size(), c.messages);
        if (c.messages) { EXPECT_EQ(w.messages[0], "Theme Update: The download was finished successfully."); }
        w.Destroy();
        m_wizard = nullptr;
        pump(5);
    }
}

TEST_F(NewProjectWizardTest, TheServicePageDisablesCancelAndEscapeAndGoesBackToTheStart) {
    auto& w = wizard();
    // Each flag starts opposite to what is expected at the end, so a step that was skipped makes
    // the test fail.
    bool cancelOn = true, backOn = false, stayed = false;
    CDriver driver({
        [&] { return onPage(w.getStartPage()) && clickOn(w.FindWindow(med::CNewProjectWizard::kServiceId)); },
        [&] {
            if (!onPage(w.getServicePage())) return false;
            // Gives the page change time to finish before the button states are read.
            pump(30);
            cancelOn = w.getCancelButton()->IsEnabled();
            backOn = w.getBackButton()->IsEnabled();
            // The key only goes into the event queue here; the next step pumps for 100 ms before
            // it checks that the page is still open.
            m_simulator.Char(WXK_ESCAPE);
            return true;
        },
        [&] {
            pump(100);
            stayed = onPage(w.getServicePage());
            return clickOn(w.getBackButton());
        },
        // On the start page Escape closes the wizard as its Close button does.
        [&] {
            if (!onPage(w.getStartPage())) return false;
            // The same key that had no effect on the service page must end the run here, with the
            // answer 0.
            m_simulator.Char(WXK_ESCAPE);
            return true;
        },
    });
    EXPECT_EQ(w.runWizard(false, false, true), 0);
    EXPECT_EQ(driver.done(), 4u);
    EXPECT_FALSE(cancelOn);
    EXPECT_TRUE(backOn);
    EXPECT_TRUE(stayed);
}

}  // namespace

int main(int argc, char** argv) {
    // Declared first so that it outlives the test run. DISPLAY must be set before the toolkit
    // connects to a display; if the private one cannot be started, the variable keeps the value
    // from the environment.
    vesk::test::CPrivateDisplay display;
    if (display.start()) ::setenv("DISPLAY", display.name().c_str(), 1);
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med-newprojectwizard", g_root);
}
