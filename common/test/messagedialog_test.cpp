// The program's message box, shown modally and closed by simulated input: focus, icon, answers,
// DPI scaling, translated labels and the plain fallback without a skin.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "common/skin/SkinnedMessageDialog.h"
#include "skin_test_support.h"
#include "tvl_lang_manager/LanguageManager.h"
#include "vesk/win32/SystemInformation.h"
#include "wxutil/LanguageManager.h"

using namespace common::skin;

namespace {

// Waits until the box is up, lets the test look at it, then acts on it as a user would.
class CActor : public wxTimer {
public:
    // CloseWithEscape sends Escape to the box; PressFocused sends a space, which presses the
    // button that has the focus.
    enum Action { CloseWithEscape, PressFocused };
    // Must be constructed before ShowModal(), which blocks: from then on only a timer that fires
    // inside its event loop can act. The tests declare the actor after the box, so it is destroyed
    // first and its reference to the box stays valid.
    CActor(CSkinnedMessageDialog& box, Action action, std::function<void(CSkinnedMessageDialog&)> look)
        : m_box(box), m_action(action), m_look(std::move(look)) {
        Start(50);
    }
    void Notify() override {
        // Ticks before the modal loop has begun or after the box has closed do nothing.
        if (!m_box.IsShown() || !m_box.IsModal()) return;
        // Done once, at the first tick with the box up and before a key is sent, so the focus and
        // the look callback see the box as it opened.
        if (!m_looked) {
            m_looked = true;
            m_box.Raise();
            focused = wxWindow::FindFocus();
            if (m_look) m_look(m_box);
        }
        // A key that finds no focus would hang the test: after a second the box is ended directly and
        // the test fails.
        wxUIActionSimulator simulator;
        if (m_action == CloseWithEscape) {
            simulator.Char(WXK_ESCAPE);
            // Each tick sends a key and counts one try. The 21st tick, after about 21 * 50 = 1050
            // ms, is the first to get in here.
            if (++m_tries > 20) {
                usedFallback = true;
                m_box.Close();
            }
        } else {
            // A space activates the focused button, so the answer depends on the focus alone.
            simulator.Char(WXK_SPACE);
            if (++m_tries > 20) {
                usedFallback = true;
                wxCommandEvent click(wxEVT_BUTTON, focused ? focused->GetId() : wxID_ANY);
                click.SetEventObject(focused);
                if (focused) focused->GetEventHandler()->ProcessEvent(click);
            }
        }
    }
    // Points to a window inside the box, so it may be used only while the box exists. The tests
    // compare it after ShowModal() has returned, with the box still in scope.
    wxWindow* focused = nullptr;
    bool usedFallback = false;

private:
    CSkinnedMessageDialog& m_box;
    Action m_action;
    std::function<void(CSkinnedMessageDialog&)> m_look;
    bool m_looked = false;
    int m_tries = 0;
};

class MessageBox : public ::testing::Test {
protected:
    // The boxes get the provider as a plain pointer, so the fixture holds the reference for the
    // whole test, longer than any box declared in it.
    void SetUp() override { provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri()); }
    vesk::P<CBaseSkinProvider> provider;
};

// Each row gives the visible buttons, the button focused first and the answer. Escape is expected
// to answer No where there is a No button, even with Cancel present, and Cancel where there is
// only OK. With wxNO_DEFAULT the focus goes to Cancel if that button is shown, otherwise to No.
TEST_F(MessageBox, ButtonsFocusAndAnswers) {
    const struct {
        long style;
        CActor::Action action;
        int shownMask;  // Yes, No, Ok, Cancel
        int focus;
        int answer;
    } cases[] = {
        {wxYES | wxNO, CActor::CloseWithEscape, 0b1100, wxID_YES, wxID_NO},
        {wxYES | wxNO | wxCANCEL | wxNO_DEFAULT, CActor::CloseWithEscape, 0b1101, wxID_CANCEL, wxID_NO},
        {wxOK | wxICON_HAND, CActor::CloseWithEscape, 0b0010, wxID_OK, wxID_CANCEL},
        {wxOK | wxICON_HAND, CActor::PressFocused, 0b0010, wxID_OK, wxID_OK},
        {wxYES | wxNO, CActor::PressFocused, 0b1100, wxID_YES, wxID_YES},
        {wxYES | wxNO | wxNO_DEFAULT, CActor::PressFocused, 0b1100, wxID_NO, wxID_NO},
        {wxOK | wxCANCEL | wxNO_DEFAULT, CActor::PressFocused, 0b0011, wxID_CANCEL, wxID_CANCEL},
    };
    // In the order of the bits in shownMask, highest first. All four buttons are looked up for
    // every style, so a button that the style leaves out must exist and be hidden.
    const int ids[] = {wxID_YES, wxID_NO, wxID_OK, wxID_CANCEL};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style << " action " << c.action);
        CSkinnedMessageDialog box(provider.get(), nullptr, "Message", "Caption", c.style);
        // Stays -1 if the callback does not run, a value that no row of the table expects.
        int shown = -1;
        CActor actor(box, c.action, [&](CSkinnedMessageDialog& b) {
            shown = 0;
            for (int i = 0; i < 4; ++i)
                if (b.getButton(ids[i])->IsShown()) shown |= 1 << (3 - i);
            EXPECT_EQ(b.GetTitle().utf8_string(), "Caption");
            EXPECT_TRUE(isSkinned(b.getButton(ids[0])));
        });
        EXPECT_EQ(box.ShowModal(), c.answer);
        EXPECT_EQ(shown, c.shownMask);
        EXPECT_EQ(actor.focused, box.getButton(c.focus));
        EXPECT_FALSE(actor.usedFallback);
    }
}

// The first part needs no box, since iconImageFor() is static. The rows with two icon flags fix
// the precedence: both the hand and the exclamation mark win over the question mark. A style
// without an icon flag gives the information image.
TEST_F(MessageBox, IconsByStyle) {
    const struct {
        long style;
        int image;
    } cases[] = {{wxOK, MessageDialog_Information},
                 {wxOK | wxICON_HAND, MessageDialog_Error},
                 {wxOK | wxICON_QUESTION, MessageDialog_Question},
                 {wxOK | wxICON_EXCLAMATION | wxICON_QUESTION, MessageDialog_Exclamation},
                 {wxOK | wxICON_HAND | wxICON_QUESTION, MessageDialog_Error},
                 {wxOK | wxICON_INFORMATION, MessageDialog_Information}};
    for (const auto& c : cases) EXPECT_EQ(CSkinnedMessageDialog::iconImageFor(c.style), c.image) << c.style;

    // The error glyph is drawn into the icon: some pixels differ from the form's background.
    CSkinnedMessageDialog box(provider.get(), nullptr, "Failed", "Error", wxOK | wxICON_HAND);
    // Counts pixels whose red or green is more than 40 away from the background. With a background
    // red of 240 and equal green, a pixel with red 195 counts (45 apart) and one with 205 does not
    // (35 apart).
    int differing = 0;
    CActor actor(box, CActor::CloseWithEscape, [&](CSkinnedMessageDialog& b) {
        wxImage image = b.getIconControl()->GetBitmap().ConvertToImage();
        const wxColour background = toWxColour(provider->getColour(FormBackground));
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (std::abs(image.GetRed(x, y) - background.Red()) > 40 ||
                    std::abs(image.GetGreen(x, y) - background.Green()) > 40)
                    ++differing;
        // The corner must keep the background colour, so the glyph may not fill the whole icon.
        EXPECT_EQ(image.GetRed(0, 0), background.Red());
    });
    box.ShowModal();
    EXPECT_GT(differing, 100);
}

// 144 dpi is 1.5 times 96 dpi: the icon grows from 75 to 112.5, cut to 112, and the wrapping width
// from 400 to 600.
TEST_F(MessageBox, ScalesWithTheScreenResolution) {
    const std::string longText(120, 'x');
    std::string words;
    // 60 * 5 = 300 characters, too long for one line at either wrapping width.
    for (int i = 0; i < 60; ++i) words += "word ";
    const struct {
        int dpi;
        int icon;
        int wrap;
    } cases[] = {{96, 75, 400}, {144, 112, 600}};
    for (const auto& c : cases) {
        // Declared before the box, so the resolution holds while the box is built and shown, and
        // ends only after the box has been destroyed.
        common::test::ScopedDpi dpi(c.dpi);
        CSkinnedMessageDialog box(provider.get(), nullptr, wxString::FromUTF8("First line\n" + words), "Caption", wxOK);
        wxSize icon, label;
        wxString text;
        CActor actor(box, CActor::CloseWithEscape, [&](CSkinnedMessageDialog& b) {
            icon = b.getIconControl()->GetSize();
            label = b.getMessageLabel()->GetSize();
            text = b.getMessageLabel()->GetLabel();
        });
        box.ShowModal();
        EXPECT_EQ(icon, wxSize(c.icon, c.icon)) << c.dpi;
        EXPECT_LE(label.x, c.wrap) << c.dpi;
        // The lower bound catches text wrapped far too early, which the upper one would let pass.
        // At 96 dpi the label must be wider than 300 and at most 400, at 144 dpi wider than 450
        // and at most 600.
        EXPECT_GT(label.x, c.wrap * 3 / 4) << c.dpi;
        EXPECT_TRUE(text.StartsWith("First line\n")) << text.utf8_string();
        // One line break is in the message itself, so a second one must come from the wrapping.
        EXPECT_GE(text.Freq('\n'), 2) << c.dpi;
    }
}

// A short question under a long caption: the box is wide enough for the caption beside the frame's buttons.
TEST_F(MessageBox, IsWideEnoughForItsCaption) {
    // The message is kept short, so that the caption and not the text has to set the width.
    for (const char* caption : {"Found an autosave file", "Automatische Sicherung gefunden"}) {
        SCOPED_TRACE(caption);
        CSkinnedMessageDialog box(provider.get(), nullptr, "Load?", caption, wxYES_NO | wxICON_QUESTION);
        int width = 0, needed = 0;
        CActor actor(box, CActor::CloseWithEscape, [&](CSkinnedMessageDialog& b) {
            width = b.GetSize().x;
            wxClientDC dc(&b);
            // The default GUI font in bold stands in for the font of the title bar, and 100 pixels
            // are added for the frame's buttons. A caption 180 pixels wide thus asks for a box of
            // at least 280.
            wxFont title = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
            title.SetWeight(wxFONTWEIGHT_BOLD);
            dc.SetFont(title);
            needed = dc.GetTextExtent(caption).x + 100;
        });
        box.ShowModal();
        EXPECT_GE(width, needed);
    }
}

// A file name whose bytes are not UTF-8 (each held as U+DC00 + byte) shows a replacement character for each,
// in the message and the caption: toolkits draw nothing sensible of the held form.
TEST_F(MessageBox, NamesWithBytesThatAreNotUTF8ShowReplacementCharacters) {
    wxString message = "Not found: /tmp/caf";
    // The byte 0xE9 in its held form: 0xDC00 + 0xE9 = 0xDCE9. A lone surrogate has no valid UTF-8
    // form, so it is appended as a character and not written in the literal.
    message << wxUniChar(0xDCE9) << ".jpg";
    wxString caption = "Caf";
    caption << wxUniChar(0xDCE9);
    CSkinnedMessageDialog box(provider.get(), nullptr, message, caption, wxOK);
    wxString shown, title;
    CActor actor(box, CActor::CloseWithEscape, [&](CSkinnedMessageDialog& b) {
        shown = b.getMessageLabel()->GetLabel();
        title = b.GetTitle();
    });
    box.ShowModal();
    // EF BF BD is U+FFFD in UTF-8, and one byte of the name gives exactly one of them.
    EXPECT_EQ(shown, wxString::FromUTF8("Not found: /tmp/caf\xEF\xBF\xBD.jpg"));
    EXPECT_EQ(title, wxString::FromUTF8("Caf\xEF\xBF\xBD"));
}

// The returned pointer must keep its text while 100 other texts are looked up, so a store that
// moved its strings as it grew would fail here. Asking again for the same text must give the very
// same pointer.
TEST(TranslateWxText, AnswersStayAndFallBackToTheText) {
    const wchar_t* first = wxutil::translateWxText("A text no pack holds");
    EXPECT_EQ(std::wstring(first), L"A text no pack holds");
    for (int i = 0; i < 100; ++i) wxutil::translateWxText(("filler " + std::to_string(i)).c_str());
    EXPECT_EQ(std::wstring(first), L"A text no pack holds");
    EXPECT_EQ(wxutil::translateWxText("A text no pack holds"), first);
}

// The order matters: the pack is added, the wx texts are initialised, German is chosen, and only
// then is the box built. Its labels are read without showing it.
TEST_F(MessageBox, LabelsComeFromTheLanguagePacks) {
    const char* dir = std::getenv("FRAMELOOM_LANG_DIR");
    if (!dir) GTEST_SKIP() << "FRAMELOOM_LANG_DIR is not set";
    vesk::P<vesk::IURI> folder = vesk::uriFromPath(vesk::String::fromStdString(std::string(dir) + "/"));
    vesk::getGlobal<tvl_lang::CLanguageManager>()->addPack(folder.get(), vesk::String("wxwidgets"));
    IniWXLanguageManager::_init();
    vesk::getGlobal<tvl_lang::CLanguageManager>()->setLanguage(tvl_lang::languageDeDE());
    CSkinnedMessageDialog box(provider.get(), nullptr, "Nachricht", "Titel", wxYES | wxNO | wxOK | wxCANCEL);
    EXPECT_EQ(box.getButton(wxID_YES)->GetLabel().utf8_string(), "Ja");
    EXPECT_EQ(box.getButton(wxID_NO)->GetLabel().utf8_string(), "Nein");
    EXPECT_EQ(box.getButton(wxID_OK)->GetLabel().utf8_string(), "OK");
    EXPECT_EQ(box.getButton(wxID_CANCEL)->GetLabel().utf8_string(), "Abbrechen");
    // The language manager is global, so without this line the tests that run later would get
    // German texts.
    vesk::getGlobal<tvl_lang::CLanguageManager>()->setLanguage(tvl_lang::languageEnUS());
}

// Answers the first GTK message box with Yes and keeps what it said.
class CPlainBoxAnswerer : public wxTimer {
public:
    CPlainBoxAnswerer() { Start(50); }
    // The plain box is a GTK dialog of its own, so it is searched for among all of GTK's top-level
    // windows, and hidden ones are passed over.
    void Notify() override {
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
            const char* title = gtk_window_get_title(GTK_WINDOW(w->data));
            gchar* text = nullptr;
            // g_object_get() hands out a copy of a string property, which has to be freed; the
            // title above belongs to the window and must not be.
            g_object_get(w->data, "text", &text, nullptr);
            caption = title ? title : "";
            message = text ? text : "";
            g_free(text);
            // Sent after both texts have been copied, because the response ends the dialog.
            gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_YES);
        }
        // Frees the list only; the windows in it are not owned here.
        g_list_free(windows);
    }
    std::string caption, message;
};

// A null provider selects the plain box. The Yes given to GTK must come back as wxID_YES.
TEST(MessageBoxWithoutSkin, IsWxsOwn) {
    common::skin::CSkinnedMessageDialog box(nullptr, nullptr, "Plain message", "Plain caption", wxYES | wxNO);
    CPlainBoxAnswerer answerer;
    EXPECT_EQ(box.ShowModal(), wxID_YES);
    EXPECT_EQ(answerer.caption, "Plain caption");
    EXPECT_EQ(answerer.message, "Plain message");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Lives until main() returns and so outlasts all the tests. The environments are set up inside
    // RUN_ALL_TESTS(), by which time the display has been chosen.
    vesk::test::CPrivateDisplay display;
    common::test::usePrivateDisplay(display);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("messagedialog_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    ::testing::AddGlobalTestEnvironment(new common::test::SkinImageLoaders());
    return RUN_ALL_TESTS();
}
