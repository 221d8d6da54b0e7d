// Answers the message boxes a test brings up and keeps what they said: the plain GTK boxes (wx's own,
// without a skin) and the program's skinned box, a wx dialog that names itself "skinnedMessageBox".
#pragma once

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/clntdata.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <string>
#include <vector>

namespace vesk::test {

// Each box is answered once and marked on the box itself: an answered box stays visible until its
// modal loop ends (under load the next tick comes first), and a later box may take a closed one's
// address.
class CGtkBoxAnswerer {
public:
    explicit CGtkBoxAnswerer(int response = GTK_RESPONSE_OK, unsigned intervalMs = 40) : m_response(response) {
        m_source = g_timeout_add(intervalMs, &CGtkBoxAnswerer::tick, this);
    }
    ~CGtkBoxAnswerer() { g_source_remove(m_source); }
    CGtkBoxAnswerer(const CGtkBoxAnswerer&) = delete;
    CGtkBoxAnswerer& operator=(const CGtkBoxAnswerer&) = delete;

    std::vector<std::string> texts;   // the boxes' messages, in order
    std::vector<std::string> titles;  // and their captions

private:
    static bool firstAnswer(GtkWidget* widget) {
        if (!widget || g_object_get_data(G_OBJECT(widget), "answered")) return false;
        g_object_set_data(G_OBJECT(widget), "answered", widget);
        return true;
    }

    static gboolean tick(gpointer self) {
        auto* answerer = static_cast<CGtkBoxAnswerer*>(self);
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
            if (!firstAnswer(GTK_WIDGET(w->data))) continue;
            gchar* text = nullptr;
            g_object_get(w->data, "text", &text, nullptr);
            answerer->texts.push_back(text ? text : "");
            g_free(text);
            const gchar* title = gtk_window_get_title(GTK_WINDOW(w->data));
            answerer->titles.push_back(title ? title : "");
            gtk_dialog_response(GTK_DIALOG(w->data), answerer->m_response);
        }
        g_list_free(windows);
        answerer->answerSkinnedBoxes();
        return G_SOURCE_CONTINUE;
    }

    // A skinned box is answered as a person does: its shown button for the response is pressed, and a
    // response without one closes the box.
    void answerSkinnedBoxes() {
        std::vector<wxDialog*> boxes;
        for (wxWindow* window : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxDialog*>(window);
            if (box && box->GetName() == "skinnedMessageBox" && box->IsModal() && box->IsShown()) boxes.push_back(box);
        }
        for (wxDialog* box : boxes) {
            if (!firstAnswer(box->GetHandle())) continue;
            auto* message = dynamic_cast<wxStaticText*>(box->FindWindow("message"));
            // The label is wrapped to the box; the box keeps its message whole beside it.
            auto* whole = message ? dynamic_cast<wxStringClientData*>(message->GetClientObject()) : nullptr;
            texts.push_back(whole ? whole->GetData().utf8_string()
                                  : message ? message->GetLabel().utf8_string() : "");
            titles.push_back(box->GetTitle().utf8_string());
            const char* name = m_response == GTK_RESPONSE_YES      ? "yes"
                               : m_response == GTK_RESPONSE_NO     ? "no"
                               : m_response == GTK_RESPONSE_OK     ? "ok"
                               : m_response == GTK_RESPONSE_CANCEL ? "cancel"
                                                                   : "";
            auto* button = dynamic_cast<wxButton*>(box->FindWindow(name));
            if (!button || !button->IsShown()) {
                box->Close();
                continue;
            }
            wxCommandEvent press(wxEVT_BUTTON, button->GetId());
            press.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(press);
        }
    }

    int m_response;
    guint m_source = 0;
};

}  // namespace vesk::test
