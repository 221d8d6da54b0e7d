// Runs the editor's small dialogs on the program's own layout and skin: a fixture with the
// application and skin, a step driver that acts once a dialog is modal, and answers to the
// program's message box.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "../../vesk/test/pump_support.h"
#include "common/skin/SkinnedMessageDialog.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinManager.h"
#include "med_test_support.h"

namespace med::test {

// Runs the step on every tick until it says it is done.
class Steps : public wxTimer {
public:
    explicit Steps(std::function<bool()> step) : m_step(std::move(step)) { Start(20); }
    void Notify() override {
        if (m_step()) Stop();
    }

private:
    std::function<bool()> m_step;
};

inline void press(wxWindow* dialog, const char* name) {
    auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByName(name, dialog));
    ASSERT_NE(button, nullptr) << name;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// The shown program's box answered with OK: its message and caption; empty when none shows.
inline std::pair<std::string, std::string> answerShownBox() {
    for (wxWindow* top : wxTopLevelWindows) {
        auto* box = dynamic_cast<common::skin::CSkinnedMessageDialog*>(top);
        if (!box || !box->IsModal() || !box->getButton(wxID_OK)) continue;
        std::pair<std::string, std::string> text{box->getMessageLabel()->GetLabel().utf8_string(),
                                                 box->GetTitle().utf8_string()};
        wxButton* ok = box->getButton(wxID_OK);
        wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
        return text;
    }
    // Without the skin's look the box is the toolkit's own.
    std::pair<std::string, std::string> text;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        gchar* value = nullptr;
        g_object_get(w->data, "text", &value, nullptr);
        text.first = value ? value : "?";
        g_free(value);
        const gchar* title = gtk_window_get_title(GTK_WINDOW(w->data));
        text.second = title ? title : "";
        gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
        break;
    }
    g_list_free(windows);
    return text;
}

// Calls the handler that may show a box, answering any box it shows; the box's message and caption.
inline std::pair<std::string, std::string> answeringBoxes(const std::function<void()>& handler) {
    std::pair<std::string, std::string> answered;
    Steps answer([&] {
        answered = answerShownBox();
        return !answered.second.empty() || !answered.first.empty();
    });
    handler();
    answer.Stop();
    return answered;
}

class ItemDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool loaded = false;
        if (!loaded) {
            wxXmlResource::Get()->InitAllHandlers();
            loaded = wxXmlResource::Get()->Load(wxString(MED_BIN_DIR) + "/skins/default/med.xrc");
        }
        ASSERT_TRUE(loaded);
        app = vesk::create<CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        savedApp = vesk::getGlobal<CDivadAvidavApp>();
        vesk::getGlobal<CDivadAvidavApp>() = app;
        CSkinManager::resetSkinFileIndex();
        skin = std::make_unique<ScopedGlobal<CSkinManager>>(
            vesk::create<CSkinManager>(wxFileName::DirName(wxString(MED_BIN_DIR) + "/skins/default"), wxFileName()));
        frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(600, 480));
        frame->Show();
    }
    void TearDown() override {
        frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 30, true);
        skin.reset();
        CSkinManager::resetSkinFileIndex();
        vesk::getGlobal<CDivadAvidavApp>() = savedApp;
    }
    // Runs the action once the dialog is modal; the action ends the dialog itself.
    template <class Run>
    auto whenModal(wxDialog* dialog, std::function<void()> action, Run run) {
        bool ran = false;
        Steps steps([&] {
            // A box the action shows runs a loop of its own, which must not start the action again.
            if (ran) return true;
            if (!dialog->IsModal()) return false;
            ran = true;
            action();
            return true;
        });
        auto result = run();
        EXPECT_TRUE(ran);
        return result;
    }

    vesk::P<CDivadAvidavApp> app, savedApp;
    std::unique_ptr<ScopedGlobal<CSkinManager>> skin;
    wxFrame* frame = nullptr;
};

}  // namespace med::test
