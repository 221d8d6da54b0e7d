// The application's file dialog for real: GTK's chooser, driven by keys from xdotool on a display of its
// own. Each key waits for the chooser state it needs (window focused, folder listed, selection made),
// read from GTK itself, so a slow machine only makes the run longer.
#include <filesystem>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/components/ModalFrame.h"
#include "graphics_test_support.h"

// Last: X's headers define names (None, Bool, Status) that the others use.
#include <gdk/gdkx.h>
#include "../../vesk/test/test_support.h"

// A home of the program's own: the file dialog's GTK keeps its bookmarks, recent files and session bus address there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/graphics_filedialog_test.XXXXXX");
#undef None
#undef Bool
#undef Status

using namespace graphics::components;

namespace {

// The chooser stores its look (path bar or typed location) in GSettings; in memory each run starts alike.
const bool g_memorySettings = (setenv("GSETTINGS_BACKEND", "memory", 1), true);
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_filedialog_test", true));

bool xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0; }

// The native chooser is no wx top-level window: the modal hook names it while it runs.
class CChooserHook : public wxModalDialogHook {
public:
    wxFileDialog* running = nullptr;

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* chooser = wxDynamicCast(dialog, wxFileDialog)) running = chooser;
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (dialog == running) running = nullptr;
    }
};

// What a step sees of the chooser.
struct Chooser {
    GtkWidget* dialog;
    bool active() const { return gtk_window_is_active(GTK_WINDOW(dialog)); }
    // The file list, when it has the focus and shows the folder's files.
    int listedFiles() const {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
        if (!focus || !GTK_IS_TREE_VIEW(focus)) return -1;
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(focus));
        return model ? gtk_tree_model_iter_n_children(model, nullptr) : -1;
    }
    std::vector<std::string> selected() const {
        std::vector<std::string> names;
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* f = files; f; f = f->next) {
            names.push_back(wxFileName(wxString::FromUTF8(static_cast<char*>(f->data))).GetFullName().ToStdString());
            g_free(f->data);
        }
        g_slist_free(files);
        return names;
    }
    // The centre of the Open button on the screen, as "x y"; empty while it has no place yet.
    std::string openButtonCentre() const {
        GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        GdkWindow* window = gtk_widget_get_window(dialog);
        if (!button || !window || !gtk_widget_get_mapped(button) || !gtk_widget_is_sensitive(button)) return "";
        GtkAllocation area;
        gtk_widget_get_allocation(button, &area);
        int x = 0, y = 0, originX = 0, originY = 0;
        if (!gtk_widget_translate_coordinates(button, dialog, area.width / 2, area.height / 2, &x, &y)) return "";
        gdk_window_get_origin(window, &originX, &originY);
        return std::to_string(originX + x) + " " + std::to_string(originY + y);
    }
};

// Ticks on the GUI thread while the dialog runs modally. Until the chooser is focused it asks X for the
// focus; then the step says which keys to send now (empty: not yet). A step that never becomes ready
// ends the dialog after a generous limit, so the test fails instead of hanging.
class CDriver : public wxEvtHandler {
public:
    using Step = std::function<std::string(const Chooser&)>;
    explicit CDriver(Step step) : m_step(std::move(step)), m_timer(this) {
        m_hook.Register();
        Bind(wxEVT_TIMER, &CDriver::onTick, this);
        m_limit = wxGetLocalTimeMillis() + 120000;
        m_timer.Start(20);
    }
    ~CDriver() override {
        m_timer.Stop();
        m_hook.Unregister();
    }
    std::string failure;

private:
    void onTick(wxTimerEvent&) {
        wxFileDialog* dialog = m_hook.running;
        if (wxGetLocalTimeMillis() > m_limit) {
            failure = "the chooser never reached the state the next key needs";
            if (dialog) dialog->EndModal(wxID_CANCEL);
            m_timer.Stop();
            return;
        }
        if (!dialog) return;
        const Chooser chooser{dialog->GetHandle()};
        if (!gtk_widget_get_mapped(chooser.dialog)) return;
        if (!chooser.active()) {
            // No window manager here: the focus is given by X itself.
            GdkWindow* window = gtk_widget_get_window(chooser.dialog);
            if (window && GDK_IS_X11_WINDOW(window) && m_focusAsks++ % 25 == 0)
                xdotool("windowfocus " + std::to_string(gdk_x11_window_get_xid(window)));
            return;
        }
        // A step answers the keys to send ("Down"), or a whole xdotool command after "do:".
        const std::string keys = m_step(chooser);
        if (keys.empty()) return;
        const std::string command = keys.rfind("do:", 0) == 0 ? keys.substr(3) : "key --clearmodifiers " + keys;
        if (!xdotool(command)) failure = "xdotool could not run " + command;
    }

    Step m_step;
    CChooserHook m_hook;
    wxTimer m_timer;
    wxLongLong m_limit;
    int m_focusAsks = 0;
};

class FileDialog : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xdotool("version")) GTEST_SKIP() << "xdotool is not installed";
        std::string pattern = (std::filesystem::temp_directory_path() / "filedialogXXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        for (const char* name : {"a.png", "b c.png"}) std::ofstream(folder + "/" + name) << "x";
        app = vesk::create<CApp>();
    }
    void TearDown() override {
        if (!folder.empty()) wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }
    wxArrayString run(bool multiple, const CDriver::Step& step, std::string& failure) {
        CDriver driver(step);
        const wxArrayString paths =
            app->showFileDialog(nullptr, "Pick a picture", "Pictures (*.png)|*.png", wxString::FromUTF8(folder + "/a.png"),
                                multiple, 0, "test");
        failure = driver.failure;
        return paths;
    }
    std::string folder;
    vesk::P<CApp> app;
};

TEST_F(FileDialog, ADownAndReturnGiveTheFullPathOfOneFile) {
    bool sent = false;
    std::string seen = "none";
    std::string failure;
    const wxArrayString paths = run(false, [&](const Chooser& c) -> std::string {
        if (c.listedFiles() != 2) return "";
        const std::vector<std::string> now = c.selected();
        const std::string current = now.empty() ? "" : now.front();
        if (current == "b c.png") return std::exchange(sent, true) ? "" : "Return";
        // One Down at a time, each after the selection it gave showed.
        if (current == seen) return "";
        seen = current;
        return "Down";
    }, failure);
    EXPECT_EQ(failure, "");
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].ToStdString(), folder + "/b c.png");
}

TEST_F(FileDialog, SeveralChosenFilesComeBackAsFullPaths) {
    bool selectedAll = false, opened = false;
    std::string failure;
    const wxArrayString paths = run(true, [&](const Chooser& c) -> std::string {
        if (c.listedFiles() != 2) return "";
        if (!std::exchange(selectedAll, true)) return "ctrl+a";
        if (c.selected().size() != 2 || opened) return "";
        const std::string at = c.openButtonCentre();
        if (at.empty()) return "";
        opened = true;
        return "do:mousemove " + at + " click 1";
    }, failure);
    EXPECT_EQ(failure, "");
    std::vector<std::string> got;
    for (const wxString& p : paths) got.push_back(p.ToStdString());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{folder + "/a.png", folder + "/b c.png"}));
}

TEST_F(FileDialog, EscapeGivesNoPaths) {
    bool sent = false;
    std::string failure;
    const wxArrayString paths = run(false, [&](const Chooser& c) -> std::string {
        if (c.listedFiles() != 2 || std::exchange(sent, true)) return "";
        return "Escape";
    }, failure);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(paths.empty());
}

}  // namespace
