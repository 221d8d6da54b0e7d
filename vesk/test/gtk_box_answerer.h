// Answers the plain GTK message boxes a test brings up (wx's own, without a skin) and keeps what
// they said.
#pragma once

#include <gtk/gtk.h>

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
    static gboolean tick(gpointer self) {
        auto* answerer = static_cast<CGtkBoxAnswerer*>(self);
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
            if (g_object_get_data(G_OBJECT(w->data), "answered")) continue;
            g_object_set_data(G_OBJECT(w->data), "answered", w->data);
            gchar* text = nullptr;
            g_object_get(w->data, "text", &text, nullptr);
            answerer->texts.push_back(text ? text : "");
            g_free(text);
            const gchar* title = gtk_window_get_title(GTK_WINDOW(w->data));
            answerer->titles.push_back(title ? title : "");
            gtk_dialog_response(GTK_DIALOG(w->data), answerer->m_response);
        }
        g_list_free(windows);
        return G_SOURCE_CONTINUE;
    }

    int m_response;
    guint m_source = 0;
};

}  // namespace vesk::test
