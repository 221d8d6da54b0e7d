// The main window's side panel in a real window: its pages and category choice, themes applied to the
// canvas and saved from it, the user's themes deleted, and music effects and recordings put on the
// time line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/modalhook.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "graphics/SimpleElements.h"
#include "graphics/TextElement.h"
#include "med/services/DivadAvidavApp.h"
#include "med/dialogs/EditTitleDialog.h"
#include "med/services/Helpers.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/effects/ThemeManager.h"
#include "audio_test_support.h"
#include "common/components/wx/BitmapButton.h"
#include "med/controls/MoviePlayerCallbackEvent.h"
#include "med/dialogs/RecordSettingsDialog.h"
#include "app_test_support.h"
#include "med_test_support.h"
#include "tracklist_test_support.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;

namespace {

// Only handed to runInPrivateHome; the tests here get their folders from the application.
fs::path g_root;

// Answers the name dialog of "Save view as theme" with the next name, without showing it.
class NameAnswerer : public wxModalDialogHook {
public:
    // Names are used in order, one per dialog. An empty list makes the hook cancel.
    explicit NameAnswerer(std::vector<wxString> names) : m_names(std::move(names)) { Register(); }
    ~NameAnswerer() override { Unregister(); }
    // The text is set before wxID_OK is returned, because the caller reads the name from the
    // dialog as soon as ShowModal comes back. Other dialogs get wxID_NONE and show as usual.
    int Enter(wxDialog* dialog) override {
        auto* names = dynamic_cast<med::CEditTitleDialog*>(dialog);
        if (!names) return wxID_NONE;
        // Cancelled dialogs are counted as well, so a test can tell "asked and cancelled" from
        // "not asked".
        ++asked;
        if (m_names.empty()) return wxID_CANCEL;
        names->getTitleEdit()->SetValue(m_names.front());
        m_names.erase(m_names.begin());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    int asked = 0;

private:
    std::vector<wxString> m_names;
};

// A rectangle carrying the tags.
vesk::P<graphics::CGraphicElement> element(std::initializer_list<const char*> tags, double x = 10) {
    auto e = vesk::create<graphics::CGraphicRectangle>(graphics::CRectD(x, 10, 20, 20), *wxBLACK_PEN, *wxRED_BRUSH);
    for (const char* tag : tags) e->addTag(tag);
    return e;
}

// The list's row of the named theme; -1 when it is not shown.
long rowOf(med::CThemeList* list, const wxString& name) {
    // Theme indexes and list rows differ by one when the list starts with its "no theme" row:
    // theme 0 is then row 1.
    for (int i = 0; i < list->getThemeCount(); ++i)
        if (list->getTheme(i)->getName() == name) return list->hasNoThemeRow() ? i + 1 : i;
    return -1;
}

int countTagged(graphics::CGraphicContainer& document, const wxString& tag) {
    // Looks only at the document's direct elements. An element with two tags counts once for each
    // tag asked about.
    int n = 0;
    for (int i = 0; i < document.getCount(); ++i) n += document.getElement(i)->hasTag(tag) ? 1 : 0;
    return n;
}

class SidePanel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_app = med::test::startProgramApplication();
        ASSERT_TRUE(s_app);
        // The tests rely on this mode and read format 1 of the themes to match it. A test that
        // changes the mode must set it back, since the application is shared by the suite.
        s_app->setAspectMode(1);
    }
    void SetUp() override {
        fs::remove_all(userThemes());
        fs::create_directories(userThemes());
        // Loaded after the folder has been emptied, so the manager forgets the themes of the test
        // before.
        s_app->getUserThemeManager()->load();
        s_app->getRecordingManager()->clearList();
        // Message boxes do not show: each is noted as "caption|message" and answered with the
        // current value of answer, so a test can change its reply between two calls.
        med::setMessageBoxHook([this](wxWindow*, const wxString& message, const wxString& caption, long) {
            boxes.push_back(caption + "|" + message);
            return answer;
        });
        frame = new med::CSlideshowEditorFrame(nullptr);
        frame->SetSize(1200, 800);
        frame->Show();
        // The condition is never true, so events are handled for the whole time limit and the new
        // window can settle.
        vesk::test::pumpEvents([] { return false; }, 20, true);
        // An autosave firing while a test pumps events would interfere with it.
        frame->getAutosaveTimer()->Stop();
        list = frame->getTrackList();
        notebook = frame->getPanelNotebook();
        choice = frame->getCategoryChoice();
        ASSERT_TRUE(notebook && choice);
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture and must be gone before the fixture is.
        med::setMessageBoxHook(nullptr);
        med::CMusicEffect::setDurationSource(nullptr);
        med::CMusicItem::setDurationSource(nullptr);
        frame->Destroy();
        // Destroy only schedules the deletion of a top-level window. Pumping events gives it the
        // chance to happen before the next test builds its frame.
        vesk::test::pumpEvents([] { return false; }, 20, true);
    }
    static fs::path userThemes() { return fs::path(s_app->getUserThemesDir().GetPath().utf8_string()); }
    // Switches the page as a click on its tab does.
    void showPage(int page) {
        const int old = notebook->GetSelection();
        // ChangeSelection sends no page event, unlike SetSelection, so the handler below runs
        // once, called by hand with the page that was selected before.
        notebook->ChangeSelection(size_t(page));
        frame->onPanelPageChanged(page, old);
    }
    void chooseCategory(int index) {
        // Setting a choice from code sends no event, hence the direct call of the handler.
        choice->SetSelection(index);
        frame->onCategoryChanged();
    }
    // A theme of the user's with a whole-theme rectangle and a logo rectangle in both formats.
    wxFileName writeUserTheme(const wxString& name) {
        auto theme = vesk::create<med::theme::CTheme>();
        // Category 1 holds the user's own themes.
        theme->setCategory(1);
        for (int f = 0; f < theme->getFormatCount(); ++f) {
            auto document = theme->getFormat(f)->getDocument();
            document->addElement(element({}, 40));
            document->addElement(element({"med.CThemeCategory.logo"}, 60));
        }
        // The list shows the theme under its file name without the extension, which is what rowOf
        // looks for.
        const wxFileName file(s_app->getUserThemesDir().GetPath(), name + ".medtheme");
        EXPECT_TRUE(theme->write(file));
        // The manager has to read the new file before the lists are refreshed from it. The refresh
        // keeps the category in view.
        s_app->getUserThemeManager()->load();
        frame->refreshThemeLists(frame->getThemeCategory());
        return file;
    }
    void fillTimeline(double seconds) {
        // The picture file does not have to exist; the tests need only an item of this length on
        // the time line.
        list->addPicture(wxFileName("/media/a.jpg"), seconds, -1, true);
        ASSERT_TRUE(list->hasContent());
    }

    static inline vesk::P<med::CDivadAvidavApp> s_app;
    med::CSlideshowEditorFrame* frame = nullptr;
    med::CTrackListBox* list = nullptr;
    wxNotebook* notebook = nullptr;
    wxChoice* choice = nullptr;
    std::vector<wxString> boxes;
    // Read by the message box hook each time a box is asked for; SidePanel tests set it before the
    // call that asks.
    int answer = wxID_OK;
};

TEST_F(SidePanel, IsBuiltWithItsPagesChoiceAndLink) {
    ASSERT_EQ(notebook->GetPageCount(), 5u);
    const char* titles[] = {"Theme", "Logos", "Subtitle", "Music effect", "Recording"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(notebook->GetPageText(i), titles[i]) << i;
    ASSERT_EQ(choice->GetCount(), 10u);
    EXPECT_EQ(choice->GetSelection(), 0);
    EXPECT_EQ(choice->GetString(0), "All categories");
    EXPECT_EQ(choice->GetString(9), "Outdoor");
    EXPECT_EQ(frame->getCategoryLabel()->GetLabel(), "Themes");
    ASSERT_EQ(frame->getThemeLists().size(), 3u);
    for (int w = 0; w < 3; ++w) EXPECT_EQ(frame->getThemeLists()[size_t(w)]->getSlot(), w);
    ASSERT_EQ(frame->getDeleteThemeButtons().size(), 3u);
    // The choice starts at "All categories", and the delete buttons show only for the user's own
    // themes.
    for (auto* button : frame->getDeleteThemeButtons()) EXPECT_FALSE(button->IsShown());
    EXPECT_EQ(frame->getMusicEffectLists().size(), 1u);
    EXPECT_EQ(frame->getRecordingLists().size(), 1u);
    ASSERT_TRUE(frame->getDeleteRecordingButton());
    auto* link = wxDynamicCast(frame->FindWindow(med::CSlideshowDivadAvidavFrame::kDownloadThemesId), wxHyperlinkCtrl);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetLabel(), "Download More Themes...");
    EXPECT_GE(frame->FindWindow(XRCID("ThemePanel"))->GetMinSize().x, med::scaleForDpi(415));
}

TEST_F(SidePanel, PageChangesKeepTheCategoryOfThePageKindInView) {
    // The theme pages offer ten entries and the music page nine, since the user's own themes at
    // index 1 exist only for themes. Later categories therefore shift by one: Travel is 3 on the
    // Theme page and 2 on the music page, Outdoor 9 and 8. Own themes fall back to 0 when the page
    // changes to Logos.
    const struct {
        const char* name;
        int fromPage, fromIndex, toPage;
        int index;
        unsigned count;
        bool enabled;
        const char* label;
    } cases[] = {
        {"music Travel to Theme", 3, 2, 0, 3, 10, true, "Theme category"},
        {"own themes to Logos", 0, 1, 1, 0, 10, true, "Theme category"},
        {"Theme Travel to music", 0, 3, 3, 2, 9, true, "Music effect category"},
        {"Theme Outdoor to recordings", 0, 9, 4, 8, 10, false, "Recording category"},
        {"recordings to music keeps Outdoor", 4, 0, 3, 8, 9, true, "Music effect category"},
    };
    // All cases run on the same window, so each starts from the state the one before has left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showPage(c.fromPage);
        // The choice is disabled on the recordings page, so nothing is chosen there. The last case
        // relies on Outdoor still being kept from the case before it.
        if (c.fromPage < 4) chooseCategory(c.fromIndex);
        showPage(c.toPage);
        EXPECT_EQ(choice->GetSelection(), c.index);
        EXPECT_EQ(choice->GetCount(), c.count);
        EXPECT_EQ(choice->IsEnabled(), c.enabled);
        EXPECT_EQ(frame->getCategoryLabel()->GetLabel(), c.label);
        // The frame remembers a category for themes and one for music effects; the one belonging
        // to the page in view has to follow the choice.
        if (c.toPage < 3) { EXPECT_EQ(frame->getThemeCategory(), c.index); }
        if (c.toPage == 3) { EXPECT_EQ(frame->getMusicEffectCategory(), c.index); }
    }
}

TEST_F(SidePanel, OwnThemesShowTheDeleteButtonsAndGoToTheThemePage) {
    showPage(2);
    // The Subtitle page is open when the user's own themes are chosen, and the panel moves to the
    // Theme page by itself.
    chooseCategory(1);
    EXPECT_EQ(notebook->GetSelection(), 0);
    for (auto* button : frame->getDeleteThemeButtons()) EXPECT_TRUE(button->IsShown());
    chooseCategory(4);
    for (auto* button : frame->getDeleteThemeButtons()) EXPECT_FALSE(button->IsShown());
}

TEST_F(SidePanel, TheNotebooksOwnPageEventReachesTheWindow) {
    showPage(0);
    chooseCategory(3);
    // SetSelection does send the page event, so this goes through the window's own event binding,
    // which showPage bypasses.
    notebook->SetSelection(3);
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return choice->GetCount() == 9u; }, 200, true));
    // Travel is index 3 among the theme categories and 2 among those for music.
    EXPECT_EQ(choice->GetSelection(), 2);
}

TEST_F(SidePanel, CommandsOnAnEmptyTimelineAreRefused) {
    // Ensures that the theme list has a row to activate, so the refusal is due to the empty time
    // line and not to a missing selection.
    writeUserTheme("mine");
    const auto& themes = frame->getThemeLists();
    themes[0]->setSelection(0);
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* message;
    };
    const Case cases[] = {
        {"theme", [&] { frame->onThemeActivated(themes[0]); },
         "Adding themes is only possible if at least one picture is added to the tracklist."},
        {"music effect", [&] { frame->onMusicEffectActivated(); },
         "Adding music effects is only possible if at least one picture is added to the tracklist."},
        {"recording", [&] { frame->onRecordingActivated(); },
         "Adding recording is only possible if at least one item is added to the tracklist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        c.run();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], wxString("Adding not possible|") + c.message);
        // A refused command must not mark the project as changed.
        EXPECT_FALSE(frame->isModified());
    }
}

TEST_F(SidePanel, AThemeReplacesOnlyTheThemeElementsOfItsPage) {
    writeUserTheme("mine");
    fillTimeline(10);
    // The page decides what is replaced: the Logos page exchanges logos only, the Theme page every
    // element tagged as theme. The user's own element stays in both cases.
    const struct {
        int page;
        int logos, wholeTheme, user;
    } cases[] = {
        // Logos: the old logo goes, the old whole-theme element stays, the theme's logo comes in.
        {1, 1, 1, 1},
        // Theme: every old theme element goes, both of the theme's come in.
        {0, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        auto document = vesk::create<graphics::CGraphicDocument>();
        auto oldLogo = element({"med.theme", "med.CThemeCategory.logo"});
        auto oldWhole = element({"med.theme"});
        auto own = element({});
        // One old logo, one old whole-theme element and one untagged element of the user: each
        // must be treated differently.
        for (const auto& e : {oldLogo, oldWhole, own}) document->addElement(e);
        auto* editor = frame->getCanvas()->getEditor();
        editor->setDocument(document);
        auto* themes = frame->getThemeLists()[size_t(c.page)];
        ASSERT_GE(rowOf(themes, "mine"), 0);
        themes->setSelection(rowOf(themes, "mine"));
        frame->onThemeActivated(themes);

        // Asked from the editor again, so the checks hold whether the theme changed the document
        // in place or put in another.
        auto shown = editor->getDocument();
        EXPECT_EQ(countTagged(*shown, "med.CThemeCategory.logo"), c.logos);
        // Two in both cases, but not the same two: on the Logos page the old whole-theme element
        // and the new logo, on the Theme page the new rectangle and the new logo.
        EXPECT_EQ(countTagged(*shown, "med.theme"), c.page == 1 ? 2 : 2);
        bool hasOwn = false, hasOldLogo = false, hasOldWhole = false;
        for (int i = 0; i < shown->getCount(); ++i) {
            // Elements are compared by identity, since a new element can carry the same tags and
            // shape as an old one.
            hasOwn |= shown->getElement(i) == own;
            hasOldLogo |= shown->getElement(i) == oldLogo;
            hasOldWhole |= shown->getElement(i) == oldWhole;
        }
        EXPECT_TRUE(hasOwn);
        EXPECT_FALSE(hasOldLogo);
        EXPECT_EQ(hasOldWhole, c.page == 1);
        EXPECT_TRUE(frame->getCanvas()->isSaveViewAsThemeVisible());
        // One undo step brings the canvas back as it was.
        ASSERT_TRUE(editor->undo());
        // The three elements from the start are back, the old logo among them.
        EXPECT_EQ(editor->getDocument()->getCount(), 3);
        EXPECT_EQ(countTagged(*editor->getDocument(), "med.CThemeCategory.logo"), 1);
    }
}

TEST_F(SidePanel, AppliedTextsTakeTheirFirstCharactersLookAndLocalTitles) {
    auto theme = vesk::create<med::theme::CTheme>();
    theme->setCategory(1);
    auto text = vesk::create<graphics::CGraphicText>();
    text->setSize(80, 10);
    // The placeholder is to become the localized title when the theme is applied; the text after
    // it has to stay.
    text->setText("$$INSERTTITLE$$ x", false);
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    // Only the start of the text is made bold. The check further down looks at the end of the
    // applied text, so bold there means the first character's look has spread over the whole.
    text->getRichTextBuffer()->SetStyle(wxRichTextRange(0, 1), bold, wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
    // Put into format 1 only, the one that matches the suite's aspect mode.
    theme->getFormat(1)->getDocument()->addElement(text);
    ASSERT_TRUE(theme->write(wxFileName(s_app->getUserThemesDir().GetPath(), "texts.medtheme")));
    s_app->getUserThemeManager()->load();
    frame->refreshThemeLists(0);
    fillTimeline(10);
    auto* editor = frame->getCanvas()->getEditor();
    // An empty canvas, so the single element found afterwards can only come from the theme.
    editor->setDocument(vesk::create<graphics::CGraphicDocument>());
    auto* themes = frame->getThemeLists()[0];
    ASSERT_GE(rowOf(themes, "texts"), 0);
    themes->setSelection(rowOf(themes, "texts"));
    frame->onThemeActivated(themes);
    auto shown = editor->getDocument();
    ASSERT_EQ(shown->getCount(), 1);
    auto* applied = vesk::dynamicCast<graphics::CGraphicText>(shown->getElement(0));
    ASSERT_TRUE(applied);
    EXPECT_TRUE(applied->hasTag("med.theme"));
    EXPECT_EQ(applied->getPlainText(), "Click here to edit title x");
    wxRichTextAttr last;
    const long end = applied->getRichTextBuffer()->GetOwnRange().GetEnd();
    ASSERT_TRUE(applied->getRichTextBuffer()->GetStyle(end - 1, last));
    EXPECT_EQ(last.GetFontWeight(), wxFONTWEIGHT_BOLD);
}

TEST_F(SidePanel, AThemeWithoutTheProjectsFormatChangesNothing) {
    writeUserTheme("mine");
    fillTimeline(10);
    auto document = vesk::create<graphics::CGraphicDocument>();
    document->addElement(element({"med.theme"}));
    auto* editor = frame->getCanvas()->getEditor();
    editor->setDocument(document);
    // Changed only after the theme was written and listed, so its row can still be selected while
    // the project asks for a format the theme lacks.
    s_app->setAspectMode(0);
    auto* themes = frame->getThemeLists()[0];
    themes->setSelection(rowOf(themes, "mine"));
    frame->onThemeActivated(themes);
    // Set back before the checks, because the application is shared with the tests that follow.
    s_app->setAspectMode(1);
    EXPECT_EQ(editor->getDocument()->getCount(), 1);
    // Nothing to undo and no busy cursor left: giving up has to clean up as a successful run does.
    EXPECT_FALSE(editor->getHistory()->canUndo());
    EXPECT_FALSE(wxIsBusy());
}

TEST_F(SidePanel, TheShippedClassicThemeLiesOverTheSlideshowAsItsSubtitle) {
    const vesk::P<med::theme::CTheme> classic = med::test::shippedTheme(*s_app, "Classic");
    ASSERT_TRUE(classic) << "the program's Classic theme";
    fillTimeline(10);
    ASSERT_TRUE(frame->applyTheme(classic, wxString()));
    ASSERT_EQ(list->getSubtitleRow()->getItemCount(), 1);
    auto subtitle = list->getSubtitleRow()->getSubtitle(0);
    // The special use marks the layer as coming from a theme; the saved project carries the same
    // value as specialuse="1".
    EXPECT_EQ(subtitle->getSpecialUse(), 1) << "a theme's subtitle";
    EXPECT_EQ(subtitle->getElementCount(), 4) << "band, title, subtitle and logo";
    EXPECT_TRUE(frame->isModified());
    // The movie draws it: the render description holds the subtitle with its document.
    wxString video, audio;
    frame->writeProductionDescription(false, video, audio);
    EXPECT_NE(video.Find("subtitlefilter/filter_subtitle.filter"), wxNOT_FOUND) << video;
    EXPECT_NE(video.Find("plugindata"), wxNOT_FOUND);
    // And the project keeps it.
    const fs::path file = fs::path(s_app->getUserThemesDir().GetPath().utf8_string()).parent_path() / "themed.flmprj";
    ASSERT_TRUE(frame->saveProject(wxFileName(wxString::FromUTF8(file.string())), false));
    std::ifstream in(file);
    // The extra parentheses keep this from being read as a function declaration.
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("specialuse=\"1\""), std::string::npos);
}

// A theme dresses the slides: opening and closing credits keep their own look, with no band over their text.
TEST_F(SidePanel, AThemeLiesOverTheSlidesAndLeavesTheCreditsAlone) {
    const vesk::P<med::theme::CTheme> classic = med::test::shippedTheme(*s_app, "Classic");
    ASSERT_TRUE(classic) << "the program's Classic theme";
    fillTimeline(10);
    // Opening credits of 3 seconds go before the slide and closing credits of 4 seconds after it,
    // so the picture row holds credits, slide, credits.
    list->addCredits(med::test::creditsPages(0, 1), 3);
    list->addCredits(med::test::creditsPages(1, 1), 4);
    frame->reapplyDurations();
    ASSERT_EQ(list->getPictureRow()->getItemCount(), 3);
    // Index 1 is the slide, between the two credits. It starts at 3, and the movie ends 4 seconds
    // after it.
    const auto slide = list->getPictureRow()->getItem(1);
    ASSERT_NEAR(slide->getFrom(), 3, 1e-6) << "after the opening credits";
    ASSERT_NEAR(list->getEndTime(), slide->getTo() + 4, 1e-6) << "the closing credits after the slide";
    ASSERT_TRUE(frame->applyTheme(classic, wxString()));
    ASSERT_EQ(list->getSubtitleRow()->getItemCount(), 1);
    const auto layer = list->getSubtitleRow()->getSubtitle(0);
    // The theme's layer covers exactly the slide: it starts where the opening credits end and
    // stops where the closing ones begin.
    EXPECT_NEAR(layer->getFrom(), slide->getFrom(), 1e-6);
    EXPECT_NEAR(layer->getTo(), slide->getTo(), 1e-6);
}

TEST_F(SidePanel, SavingTheViewTwiceNumbersTheSecondFileAndDropsCaptions) {
    auto document = vesk::create<graphics::CGraphicDocument>();
    document->addElement(element({}));
    // The tag marks a caption. It belongs to the slide and not to the look, so it must not get
    // into the saved theme.
    document->addElement(element({"med.TrackListBox.AddTextEffect"}));
    frame->getCanvas()->getEditor()->setDocument(document);
    // A slash cannot stand in a file name and becomes an underscore. The same name given twice
    // yields a_b and then "a_b (1)", so the first theme is not overwritten.
    NameAnswerer names({"a/b", "a/b"});
    frame->onSaveViewAsTheme();
    frame->onSaveViewAsTheme();
    EXPECT_EQ(names.asked, 2);
    ASSERT_TRUE(fs::exists(userThemes() / "a_b.medtheme"));
    ASSERT_TRUE(fs::exists(userThemes() / "a_b (1).medtheme"));
    // Saving switches the panel to the user's own themes, where the new one can be seen.
    EXPECT_EQ(choice->GetSelection(), 1);
    EXPECT_EQ(frame->getThemeCategory(), 1);

    auto saved = vesk::create<med::theme::CTheme>();
    ASSERT_TRUE(saved->open(wxFileName(wxString::FromUTF8((userThemes() / "a_b.medtheme").string()))));
    EXPECT_EQ(saved->getCategory(), 1);
    EXPECT_DOUBLE_EQ(saved->getFadeDuration(), 2.0);
    // The documents are acquired before a format's content is read and released again when the
    // checks are done.
    saved->acquireDocuments();
    auto wide = saved->getFormat(1)->getDocument();
    EXPECT_EQ(wide->getCount(), 1);
    EXPECT_EQ(countTagged(*wide, "med.TrackListBox.AddTextEffect"), 0);
    saved->releaseDocuments();
    // The canvas keeps its caption: only the copy lost it.
    EXPECT_EQ(document->getCount(), 2);
    // The user's lists now hold both.
    EXPECT_GE(rowOf(frame->getThemeLists()[0], "a_b"), 0);
    EXPECT_GE(rowOf(frame->getThemeLists()[0], "a_b (1)"), 0);
}

TEST_F(SidePanel, CancellingTheNameSavesNothing) {
    frame->getCanvas()->getEditor()->setDocument(vesk::create<graphics::CGraphicDocument>());
    // Without names the hook answers with cancel, but the dialog still counts as asked.
    NameAnswerer names({});
    frame->onSaveViewAsTheme();
    EXPECT_EQ(names.asked, 1);
    EXPECT_TRUE(fs::is_empty(userThemes()));
}

TEST_F(SidePanel, AThemeThatCannotBeWrittenIsReported) {
    frame->getCanvas()->getEditor()->setDocument(vesk::create<graphics::CGraphicDocument>());
    // With its folder gone the theme file cannot be created, which makes the write fail.
    fs::remove_all(userThemes());
    NameAnswerer names({"lost"});
    frame->onSaveViewAsTheme();
    // Put back before the first assertion that can leave the test early.
    fs::create_directories(userThemes());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Find("The theme could not be saved as"), wxNOT_FOUND) << boxes[0];
    EXPECT_NE(boxes[0].Find("lost.medtheme"), wxNOT_FOUND) << boxes[0];
    EXPECT_FALSE(fs::exists(userThemes() / "lost.medtheme"));
    // After a failed save the panel does not switch to the user's themes, as it does after a
    // successful one.
    EXPECT_NE(frame->getThemeCategory(), 1);
}

TEST_F(SidePanel, TheDeleteButtonAsksAndDeletesOnlyTheUsersThemesOnYes) {
    const wxFileName file = writeUserTheme("mine");
    showPage(0);
    chooseCategory(1);
    auto* themes = frame->getThemeLists()[0];
    ASSERT_GE(rowOf(themes, "mine"), 0);
    const int shown = themes->getThemeCount();
    themes->setSelection(rowOf(themes, "mine"));
    // No is tried first: the question must appear and the file must stay. The same call with Yes
    // then deletes it.
    answer = wxID_NO;
    frame->onDeleteThemeButton(med::CSlideshowDivadAvidavFrame::kDeleteThemeFirstId);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Delete theme?|Do you really want to delete the selected theme?");
    EXPECT_TRUE(file.FileExists());
    answer = wxID_YES;
    frame->onDeleteThemeButton(med::CSlideshowDivadAvidavFrame::kDeleteThemeFirstId);
    EXPECT_FALSE(file.FileExists());
    // The list is updated by the deletion itself; the test does not refresh it.
    EXPECT_EQ(themes->getThemeCount(), shown - 1);
    EXPECT_LT(rowOf(themes, "mine"), 0);
    // A program theme of that category is never deleted, whatever the answer.
    for (int i = 0; i < themes->getThemeCount(); ++i) {
        // The path is taken before the attempt, so the check does not depend on the list still
        // holding the theme. The hook still answers Yes here.
        const wxFileName program = themes->getTheme(i)->getFile();
        themes->setSelection(rowOf(themes, themes->getTheme(i)->getName()));
        frame->onDeleteThemeButton(med::CSlideshowDivadAvidavFrame::kDeleteThemeFirstId);
        EXPECT_TRUE(program.FileExists()) << program.GetFullPath();
    }
    // A page without a selected theme asks nothing.
    themes->setSelection(-1);
    boxes.clear();
    frame->onDeleteThemeButton(med::CSlideshowDivadAvidavFrame::kDeleteThemeFirstId);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SidePanel, TheContextMenusEntryDeletesTheUsersThemeWithoutAsking) {
    auto* context = frame;
    const wxFileName file = writeUserTheme("mine");
    auto* themes = context->getThemeLists()[0];
    ASSERT_GE(rowOf(themes, "mine"), 0);
    // A program theme gets no menu and is not deleted through the entry.
    for (int i = 0; i < themes->getThemeCount(); ++i) {
        const auto theme = themes->getTheme(i);
        if (theme->getName() == "mine") continue;
        themes->setSelection(rowOf(themes, theme->getName()));
        context->onThemeListRightClick(themes, wxPoint(1, 1));
        // Set by hand, because the right click does not offer a program theme. This reaches the
        // delete handler with such a theme and shows that the handler refuses it too.
        context->getSidePanel().setContextItem(theme);
        context->onDeleteThemeMenu();
        EXPECT_TRUE(theme->getFile().FileExists()) << theme->getFile().GetFullPath();
    }
    context->getSidePanel().setContextItem(themes->getTheme(int(rowOf(themes, "mine"))));
    context->onDeleteThemeMenu();
    // The menu entry deletes at once, unlike the button, which asks first.
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(file.FileExists());
    EXPECT_LT(rowOf(themes, "mine"), 0);
}

TEST_F(SidePanel, MusicEffectsLandAtTheCanvasTimeAndEndWithTheMovie) {
    auto* effects = frame->getMusicEffectLists().front();
    ASSERT_GT(effects->getShownCount(), 0) << "the shipped sound effects are missing";
    fillTimeline(20);
    ASSERT_GT(effects->getShownCount(), 1);
    // An effect whose file gives no length asks again next time; one with a length keeps it.
    const struct {
        const char* name;
        long row;
        double duration, at, from, to;
    } cases[] = {
        {"no length: 10 s", 0, 0, 4, 4, 14},
        {"cut at the end", 0, 8, 15, 15, 20},
        {"its own length", 1, 3, 2, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced in every round. The lambda refers to the current case, and TearDown removes the
        // last one before another test can call it.
        med::CMusicEffect::setDurationSource([&](const wxFileName&) { return c.duration; });
        // Both rows are deselected first, so only the row of this case is active.
        effects->Select(0, false);
        effects->Select(1, false);
        effects->Select(c.row);
        frame->getCanvas()->setPosition(c.at);
        const auto row = frame->getTrackList()->getMusicRow();
        // Effects from earlier cases stay on the row, so the count is compared with the one
        // before.
        const int before = row->getItemCount();
        frame->onMusicEffectActivated();
        ASSERT_EQ(row->getItemCount(), before + 1);
        vesk::P<med::CDynamicRowListBoxRowItem> added;
        // The new item is found by its start and not by its index, because the position within the
        // row is not known here. The starts 4, 15 and 2 are all different.
        for (int i = 0; i < row->getItemCount(); ++i)
            if (std::abs(row->getItem(i)->getFrom() - c.from) < 1e-6) added = row->getItem(i);
        ASSERT_TRUE(added);
        EXPECT_NEAR(added->getTo(), c.to, 1e-6);
        EXPECT_TRUE(frame->isModified());
    }
}

TEST_F(SidePanel, RecordingsAreAddedMovedToTheEndAndDeleted) {
    fillTimeline(20);
    const fs::path folder = fs::path(s_app->getTempDir().GetPath().utf8_string()) / "sidepanel-recordings";
    fs::create_directories(folder);
    const fs::path take = folder / "take.mp3";
    // The content does not matter: the length of 6 seconds comes from the duration source.
    std::ofstream(take) << "not really sound";
    med::CMusicItem::setDurationSource([](const wxFileName&) { return 6.0; });
    auto recording = vesk::create<med::CMusicItem>(wxFileName(wxString::FromUTF8(take.string())), 0.0, 1.0);
    s_app->getRecordingManager()->addRecording(recording);
    // The lists do not follow the manager by themselves and have to be refreshed after the
    // addition.
    frame->refreshRecordingLists();
    auto* recordings = frame->getRecordingLists().front();
    ASSERT_EQ(recordings->GetItemCount(), 1);

    showPage(4);
    recordings->Select(0);
    // Called directly with "selected", which enables the delete button.
    frame->onRecordingSelected(true);
    EXPECT_TRUE(frame->getDeleteRecordingButton()->IsEnabled());
    frame->getCanvas()->setPosition(17);
    frame->onRecordingActivated();
    const auto row = frame->getTrackList()->getMusicRow();
    ASSERT_EQ(row->getItemCount(), 1);
    // At 17 the 6 seconds would run to 23, past the end at 20. A recording is moved back to 14 and
    // kept whole, whereas a music effect is cut.
    EXPECT_NEAR(row->getItem(0)->getFrom(), 14, 1e-6);
    EXPECT_NEAR(row->getItem(0)->getTo(), 20, 1e-6);

    // One command removes the recording from the manager, the list, the time line and the disk,
    // and disables the button again.
    frame->onDeleteRecording();
    EXPECT_EQ(s_app->getRecordingManager()->getCount(), 0);
    EXPECT_EQ(recordings->GetItemCount(), 0);
    EXPECT_EQ(row->getItemCount(), 0);
    EXPECT_FALSE(fs::exists(take));
    EXPECT_FALSE(frame->getDeleteRecordingButton()->IsEnabled());
    fs::remove_all(folder);
}

TEST_F(SidePanel, ADownloadedThemeIsMarkedInEveryList) {
    class CDownloadingFrame : public med::CSlideshowEditorFrame {
    public:
        using CSlideshowEditorFrame::CSlideshowEditorFrame;
        // Stands in for the download: its result is the installed theme's path without extension,
        // or empty when nothing was installed.
        wxString runThemeDownload() override { return installed; }
        wxString installed;
    };
    frame->Destroy();
    auto* downloading = new CDownloadingFrame(nullptr);
    // Must come before writeUserTheme, which refreshes the lists through frame, and lets TearDown
    // destroy the new window. The fixture's list, notebook and choice still belong to the old
    // window and must not be used in this test.
    frame = downloading;
    downloading->Show();
    writeUserTheme("b");
    writeUserTheme("a");
    downloading->refreshThemeLists(0);
    auto* themes = downloading->getThemeLists()[0];
    const int shown = themes->getThemeCount();
    ASSERT_GE(rowOf(themes, "b"), 0);
    // Given as "B" although the file is b.medtheme, so the theme has to be found regardless of
    // case.
    downloading->installed = wxString::FromUTF8((userThemes() / "B").string());
    downloading->onDownloadMoreThemes();
    EXPECT_EQ(themes->getTheme(0)->getName(), "b");
    // The theme moves to the top of the list and is not added a second time.
    EXPECT_EQ(themes->getThemeCount(), shown);
    for (auto* other : downloading->getThemeLists())
        if (other->getThemeCount() > 0) { EXPECT_EQ(other->getTheme(0)->getName(), "b"); }
    // Nothing installed: the lists stay as they were.
    downloading->installed.clear();
    downloading->onDownloadMoreThemes();
    EXPECT_EQ(themes->getThemeCount(), shown);
}

// A media system whose inputs are the test's devices.
class CFakeMediaSystem : public vesk::CObject, public virtual vesk::media::ISystem {
public:
    void reinitialize() override {}
    // Reads devices on every call, so a test can begin without an input and add one later.
    vesk::P<vesk::IArray> getAudioInDevices() override {
        auto list = vesk::createArray();
        for (const auto& device : devices) list->add(device.get());
        return list;
    }
    vesk::P<vesk::IArray> getAudioOutDevices() override { return nullptr; }
    vesk::P<vesk::media::IAudioInDevice> getDefaultAudioInDevice() override { return nullptr; }
    vesk::P<vesk::media::IAudioOutDevice> getDefaultAudioOutDevice(bool) override { return nullptr; }
    std::vector<vesk::P<med::test::CToneDevice>> devices;
};

// Confirms the record settings dialog as it was filled, without showing it.
class SettingsAnswerer : public wxModalDialogHook {
public:
    SettingsAnswerer() { Register(); }
    ~SettingsAnswerer() override { Unregister(); }
    // Only the record settings dialog is answered and counted; others show as usual.
    int Enter(wxDialog* dialog) override {
        if (!dynamic_cast<med::CRecordSettingsDialog*>(dialog)) return wxID_NONE;
        ++asked;
        return answer;
    }
    void Exit(wxDialog*) override {}
    int asked = 0;
    // Can be changed between two presses of the record button, to cancel first and confirm later.
    int answer = wxID_OK;
};

TEST_F(SidePanel, TheRecordButtonRecordsNarrationWhileThePreviewPlays) {
    fillTimeline(20);
    auto media = vesk::create<CFakeMediaSystem>();
    // In place before the record button is first used, and with no devices yet, so the first press
    // finds none.
    med::test::ScopedGlobal<vesk::media::ISystem> scopedMedia(media);
    med::CMusicItem::setDurationSource([](const wxFileName&) { return 2.0; });
    auto* record = dynamic_cast<common::components::wx::CBitmapToggleButton*>(frame->getRecordButton());
    ASSERT_TRUE(record);
    SettingsAnswerer settings;

    // No input device: the user is told, no dialog opens. The button's own toggle event gets there.
    wxCommandEvent toggled(wxEVT_TOGGLEBUTTON, record->GetId());
    // Sent through the button's event handler, to prove that the toggle is bound to the window.
    // Later presses call onRecordButton directly.
    toggled.SetEventObject(record);
    record->GetEventHandler()->ProcessEvent(toggled);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Not found|No audio device was found");
    EXPECT_EQ(settings.asked, 0);
    EXPECT_FALSE(frame->getAudioRecorder());

    auto tone = vesk::create<med::test::CToneDevice>(44100, 2, 3, "Tone");
    media->devices.push_back(tone);
    settings.answer = wxID_CANCEL;
    frame->onRecordButton();
    EXPECT_EQ(settings.asked, 1);
    EXPECT_FALSE(frame->getAudioRecorder());
    // A toggle button stays pressed unless it is reset, so cancelling has to bring it back up.
    EXPECT_FALSE(record->GetValue());

    settings.answer = wxID_OK;
    frame->onRecordButton();
    ASSERT_TRUE(frame->getAudioRecorder());
    EXPECT_EQ(record->GetToolTipText(), "Stop recording");
    // The recorder waits for the preview: it starts with the first playing report, not before it.
    EXPECT_FALSE(frame->getAudioRecorder()->isRunning());
    // A playing report at position 0: the recording starts here, so that narration and preview
    // begin together.
    med::CMoviePlayerCallbackEvent playing(true, false, 0);
    frame->onPlaybackReport(playing);
    ASSERT_TRUE(frame->getAudioRecorder()->isRunning());
    const vesk::P<vesk::IURI> take = frame->getAudioRecorder()->getRecordingFile();
    ASSERT_TRUE(take);
    // Later reports of the same playback go on with the same take.
    med::CMoviePlayerCallbackEvent later(true, false, 1.5);
    frame->onPlaybackReport(later);
    EXPECT_TRUE(frame->getAudioRecorder()->isRunning());
    // The same file object means the second report did not start a new take.
    EXPECT_EQ(frame->getAudioRecorder()->getRecordingFile().get(), take.get());
    // Each tick of the recorder flips the button's blinking look.
    const bool look = record->GetValue();
    frame->onRecorderTick();
    EXPECT_NE(record->GetValue(), look);
    frame->onRecorderTick();
    EXPECT_EQ(record->GetValue(), look);
    // The third tick leaves the button in the flipped look, so the check after stopping shows that
    // the look is reset and not just left as it was.
    frame->onRecorderTick();
    while (!tone->delivered) std::this_thread::yield();
    // Pausing the preview ends the recording too, in whatever look the last tick left.
    frame->stopRecording();
    EXPECT_FALSE(record->GetValue());
    EXPECT_FALSE(frame->getAudioRecorder());
    EXPECT_EQ(record->GetToolTipText(), "Start recording");
    // Stopping hands the take to the manager, shows it in the list and puts it on the time line.
    EXPECT_EQ(s_app->getRecordingManager()->getCount(), 1);
    EXPECT_EQ(frame->getRecordingLists().front()->GetItemCount(), 1);
    const auto row = frame->getTrackList()->getMusicRow();
    ASSERT_EQ(row->getItemCount(), 1);
    // The 2 seconds come from the duration source set above.
    EXPECT_NEAR(row->getItem(0)->getTo() - row->getItem(0)->getFrom(), 2.0, 1e-6);
}

}  // namespace

int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    // Runs the tests inside a private home, so the user themes folder that SetUp deletes is the
    // test's own.
    return med::test::runInPrivateHome(argc, argv, "med_sidepanel_test", g_root);
}
