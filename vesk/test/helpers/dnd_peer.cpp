// Another program for the drag-and-drop tests: a small GTK window that either offers a text/uri-list
// drag of the URIs given ("drag URI...") or takes one ("drop"). It prints "ready X Y W H" with its
// window's place on the screen once shown, "over" when a drag first moves over it, and each dropped URI
// on a line of its own; it ends after a drag or a drop.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
std::vector<std::string> g_uris;
bool g_toldOver = false;

const GtkTargetEntry kTargets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};

gboolean announce(gpointer window) {
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window)), &x, &y);
    printf("ready %d %d %d %d\n", x, y, gtk_widget_get_allocated_width(GTK_WIDGET(window)),
           gtk_widget_get_allocated_height(GTK_WIDGET(window)));
    fflush(stdout);
    return G_SOURCE_REMOVE;
}

gboolean onMapped(GtkWidget* window, GdkEvent*, gpointer) {
    announce(window);
    return FALSE;
}

void onDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
    std::vector<gchar*> list;
    for (std::string& u : g_uris) list.push_back(u.data());
    list.push_back(nullptr);
    gtk_selection_data_set_uris(data, list.data());
}

void onDragEnd(GtkWidget*, GdkDragContext*, gpointer) { gtk_main_quit(); }

gboolean onMotion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer) {
    if (!g_toldOver) {
        printf("over\n");
        fflush(stdout);
        g_toldOver = true;
    }
    return FALSE;  // the default handling answers the drag
}

void onDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time,
                    gpointer) {
    gchar** uris = gtk_selection_data_get_uris(data);
    for (gchar** u = uris; u && *u; ++u) printf("%s\n", *u);
    printf("end\n");
    fflush(stdout);
    g_strfreev(uris);
    gtk_drag_finish(context, TRUE, FALSE, time);
    gtk_main_quit();
}
}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 2) return 2;
    const bool drag = std::strcmp(argv[1], "drag") == 0;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 150, 150);
    gtk_window_move(GTK_WINDOW(window), 700, 100);
    if (drag) {
        for (int i = 2; i < argc; ++i) g_uris.emplace_back(argv[i]);
        gtk_drag_source_set(window, GDK_BUTTON1_MASK, kTargets, 1, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
        g_signal_connect(window, "drag-data-get", G_CALLBACK(onDataGet), nullptr);
        g_signal_connect(window, "drag-end", G_CALLBACK(onDragEnd), nullptr);
    } else {
        gtk_drag_dest_set(window, GTK_DEST_DEFAULT_ALL, kTargets, 1, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
        g_signal_connect(window, "drag-motion", G_CALLBACK(onMotion), nullptr);
        g_signal_connect(window, "drag-data-received", G_CALLBACK(onDataReceived), nullptr);
    }
    g_signal_connect(window, "map-event", G_CALLBACK(onMapped), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
