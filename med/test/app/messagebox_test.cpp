// The program's prompts: the skin's message box once the editor's skin has a provider, wx's box
// without one; the answer comes back either way.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/timer.h>

#include <functional>
#include <string>

#include "common/skin/SkinProvider.h"
#include "common/skin/SkinnedMessageDialog.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med_test_support.h"
#include "vesk/URI.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/SvgLoader.h"

namespace {

// Answers the first box that shows: the skinned one with a click on its button, wx's through GTK.
class CAnswerer : public wxTimer {
public:
    explicit CAnswerer(int answer) : m_answer(answer) { Start(50); }
    std::string kind, message;

    void Notify() override {
        for (wxWindow* top : wxTopLevelWindows) {
            auto* box = dynamic_cast<common::skin::CSkinnedMessageDialog*>(top);
            if (!box || !box->IsShown()) continue;
            wxButton* button = box->getButton(m_answer);
            if (!button) continue;
            Stop();
            kind = "skinned";
            message = box->getMessageLabel()->GetLabel().utf8_string();
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
            return;
        }
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
            Stop();
            kind = "plain";
            gchar* text = nullptr;
            g_object_get(w->data, "text", &text, nullptr);
            message = text ? text : "";
            g_free(text);
            gtk_dialog_response(GTK_DIALOG(w->data), m_answer == wxID_YES ? GTK_RESPONSE_YES : GTK_RESPONSE_NO);
            break;
        }
        g_list_free(windows);
    }

private:
    int m_answer;
};

vesk::P<vesk::gui::IBaseSkinProvider> generatedSkin() {
    // The skin folder the build draws beside the programs' folder.
    const std::string folder = std::string(MED_BIN_DIR) + "/../skins/default/";
    return vesk::create<common::skin::CBaseSkinProvider>(*vesk::uriFromPath(vesk::String::fromStdString(folder)));
}

TEST(MessageBox, SkinnedWithAProviderPlainWithout) {
    auto& skin = vesk::getGlobal<med::CSkinManager>();
    skin->setSkinProvider(nullptr);
    {
        CAnswerer answerer(wxID_NO);
        EXPECT_EQ(med::showMessageBox("Send it?", "Question", wxYES_NO | wxICON_QUESTION), wxID_NO);
        EXPECT_EQ(answerer.kind, "plain");
        EXPECT_EQ(answerer.message, "Send it?");
    }
    skin->setSkinProvider(generatedSkin());
    // Before the program's SVG loader is there the skin cannot draw the box's icon: the skinned box
    // comes without it, its message whole.
    {
        CAnswerer answerer(wxID_YES);
        EXPECT_EQ(med::showMessageBox("Send it?", "Question", wxYES_NO | wxICON_QUESTION), wxID_YES);
        EXPECT_EQ(answerer.kind, "skinned");
        EXPECT_EQ(answerer.message, "Send it?");
    }
    vesk::getGlobal<vesk::gui::IImageManager>()->addLoader(vesk::create<vesk::gui::format::svg::CSvgLoader>());
    {
        CAnswerer answerer(wxID_YES);
        EXPECT_EQ(med::showMessageBox("Send it?", "Question", wxYES_NO | wxICON_QUESTION), wxID_YES);
        EXPECT_EQ(answerer.kind, "skinned");
        EXPECT_EQ(answerer.message, "Send it?");
    }
    skin->setSkinProvider(nullptr);
}

}  // namespace

MED_TEST_MAIN("med_messagebox_test")
