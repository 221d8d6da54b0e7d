// The editor's open dialog as a new user meets it: the program's own file browser opens at the folder
// kept for the kind of request, hands back the chosen file and keeps the folder ended in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "common/dialog/wx/FileFoldersCtrlDialog.h"
#include "med/services/DivadAvidavApp.h"
#include "med_test_support.h"
#include "vesk/Array.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;
using common::dialog::wx::CFileFoldersCtrlDialog;

namespace {

// Handed by name to runInPrivateHome in main; the tests build their program and picture folders
// under it, so it has to be filled before a test body runs.
fs::path g_root;

// Created below each test's program folder before the application object is made from that folder.
const std::vector<std::string> kRequired = {"skins/default", "animations", "profile", "filter",
                                             "lang",          "themes",     "skins/graphics", "skins/wxpreview"};

// Null until the browser's modal loop is running, so a step can call this on each tick and wait; a
// dialog that merely exists does not count.
CFileFoldersCtrlDialog* openDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CFileFoldersCtrlDialog*>(window); dialog && dialog->isModalShowing())
            return dialog;
    return nullptr;
}

// Returns the first row with exactly this text, or -1. The steps read -1 as "not listed yet" and
// try again on a later tick.
long rowOf(CFileFoldersCtrlDialog* dialog, const std::string& name) {
    auto* list = dialog->getFileList();
    for (long row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row).utf8_string() == name) return row;
    return -1;
}

// Declared early because CSteps has to close this dialog too when it gives up; the definition
// needs the spy further down.
wxFileDialog* systemDialog();

// Runs steps one after the other while the dialog's loop runs; each answers true when done.
class CSteps : public wxTimer {
public:
    // The ticks are delivered by a running event loop, so the script is built first and
    // showFileDialog, which blocks in the dialog's loop, is called after it. Steps that capture
    // locals by reference need those locals to outlive this object.
    explicit CSteps(std::vector<std::function<bool()>> steps) : m_steps(std::move(steps)) { Start(40); }
    void Notify() override {
        // A finished step sets the pause to 4, so four ticks pass unused and the next step runs on
        // the fifth, about 200 ms later at 40 ms a tick. That gives the dialog time to handle the
        // input just sent.
        if (m_pause > 0) {
            --m_pause;
            return;
        }
        if (m_next >= m_steps.size()) return;
        if (m_steps[m_next]()) {
            ++m_next;
            m_pause = 4;
            m_waited = 0;
        } else if (++m_waited > 250) {
            // Reached on the 251st refusal of one step, roughly 10 s at 40 ms a tick; m_waited
            // starts again at 0 for each step. Moving m_next to the end keeps the remaining steps
            // from running.
            ADD_FAILURE() << "gave up at step " << m_next;
            m_next = m_steps.size();
            // Whichever dialog is up gets cancelled, since showFileDialog would otherwise stay in
            // its loop and the test would hang instead of failing.
            if (CFileFoldersCtrlDialog* dialog = openDialog()) dialog->endModal(wxID_CANCEL);
            if (wxFileDialog* dialog = systemDialog()) dialog->EndModal(wxID_CANCEL);
        }
    }

private:
    std::vector<std::function<bool()>> m_steps;
    size_t m_next = 0;
    int m_pause = 0;
    int m_waited = 0;
};

// Builds a step that answers true once the click is sent, not once it has taken effect; what the
// click causes has to be awaited by the step after it. The name is captured by value because the
// step runs after this function has returned.
std::function<bool()> clickRow(const std::string& name, bool twice) {
    return [name, twice] {
        CFileFoldersCtrlDialog* dialog = openDialog();
        if (!dialog || rowOf(dialog, name) == -1 || wxIsBusy()) return false;
        wxRect rect;
        dialog->getFileList()->GetItemRect(rowOf(dialog, name), rect);
        wxUIActionSimulator sim;
        // The row's rectangle is in the list's client coordinates while the simulator wants screen
        // ones. The pointer goes 50 pixels in and halfway down the row: a row with top 40 and
        // height 20 is hit at y 50.
        sim.MouseMove(dialog->getFileList()->ClientToScreen(wxPoint(50, rect.GetTop() + rect.GetHeight() / 2)));
        if (twice)
            sim.MouseDblClick();
        else
            sim.MouseClick();
        return true;
    };
}

// Takes a pointer to member, not a button, because the dialog does not exist yet when the script
// is put together; it is resolved against the open dialog when the step runs.
std::function<bool()> clickButton(wxButton* CFileFoldersCtrlDialog::*button) {
    return [button] {
        CFileFoldersCtrlDialog* dialog = openDialog();
        if (!dialog) return false;
        const wxRect rect = (dialog->*button)->GetScreenRect();
        wxUIActionSimulator sim;
        sim.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
        sim.MouseClick();
        return true;
    };
}

// Gives an empty string when the dialog has no current folder. The path ends in a slash, which the
// expectations on startedIn add.
std::string folderOf(CFileFoldersCtrlDialog* dialog) {
    vesk::P<vesk::IURI> folder = dialog->getCurrentFolderURI();
    return folder ? vesk::pathFromURI(folder.get(), false).toStdString() : std::string();
}

TEST(FileDialogs, TheOwnBrowserStartsInTheKeptFolderAndKeepsTheOneEndedIn) {
    const fs::path program = g_root / "program";
    for (const auto& folder : kRequired) fs::create_directories(program / folder);
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(wxString::FromUTF8(program.c_str())));
    auto log = vesk::create<med::test::CRecordingLog>();
    app->setLogManager(log);
    const fs::path pictures = g_root / "home" / "Pictures";
    fs::create_directories(pictures / "more");
    std::ofstream(pictures / "x.jpg") << "x";
    std::ofstream(pictures / "more" / "y.jpg") << "y";
    // Matches neither pattern of the first filter, *.jpg and *.png, so its absence from the list
    // shows that the filter is applied.
    std::ofstream(pictures / "more" / "notes.txt") << "n";
    auto& settings = app->getSettings();
    // Chooses the program's own browser; the system dialog's test sets this to false.
    settings.applicationFileDialog = true;
    settings.lastAddFilePath = wxFileName::DirName(wxString::FromUTF8(pictures.c_str()));
    const char* wildcard = "Images (*.jpg;*.png)|*.jpg;*.png|All files|*.*";

    std::string startedIn;
    vesk::P<vesk::IArray> result;
    {
        // The script lives in a block of its own, so its timer is gone before the results are
        // checked and before the next script starts. The first step waits for the x.jpg row, so
        // the folder is read only when its listing is there.
        CSteps steps({[&] {
                          CFileFoldersCtrlDialog* dialog = openDialog();
                          if (!dialog || !dialog->IsShownOnScreen() || rowOf(dialog, "x.jpg") == -1) return false;
                          startedIn = folderOf(dialog);
                          return true;
                      },
                      clickRow("more", true),
                      [&] {
                          CFileFoldersCtrlDialog* dialog = openDialog();
                          // The double click was only sent by the step before; y.jpg in the list
                          // shows that the browser has really entered the subfolder, so the next
                          // click cannot land on a row of the old listing.
                          return dialog && rowOf(dialog, "y.jpg") != -1 && rowOf(dialog, "notes.txt") == -1 &&
                                 !wxIsBusy();
                      },
                      clickRow("y.jpg", false), clickButton(&CFileFoldersCtrlDialog::m_okButton)});
        app->showFileDialog(result, nullptr, "Add", wildcard, wxArrayString(), true, 0, "addFile");
    }
    EXPECT_EQ(startedIn, (pictures.string() + "/"));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->getCount(), 1);
    EXPECT_EQ(vesk::pathFromURI(vesk::dynamicCast<vesk::IURI>(result->get(0)), false).toStdString(),
              (pictures / "more" / "y.jpg").string());
    // No slash is added here, unlike for startedIn, because GetPath leaves out the trailing
    // separator.
    EXPECT_EQ(settings.lastAddFilePath.GetPath().utf8_string(), (pictures / "more").string());
    bool logged = false;
    for (const wxString& entry : log->entries) logged |= entry.Contains("Try to save last path: ");
    EXPECT_TRUE(logged);

    // The next request of the kind starts there; cancelling keeps the folder and chooses nothing.
    startedIn.clear();
    {
        CSteps steps({[&] {
                          CFileFoldersCtrlDialog* dialog = openDialog();
                          if (!dialog || !dialog->IsShownOnScreen() || rowOf(dialog, "y.jpg") == -1) return false;
                          startedIn = folderOf(dialog);
                          return true;
                      },
                      clickButton(&CFileFoldersCtrlDialog::m_cancelButton)});
        app->showFileDialog(result, nullptr, "Add", wildcard, wxArrayString(), true, 0, "addFile");
    }
    EXPECT_EQ(startedIn, (pictures / "more").string() + "/");
    // The array still held y.jpg from the first run when the call was made, so a count of 0 shows
    // that cancelling does not leave an earlier choice behind.
    EXPECT_EQ(result->getCount(), 0);
    EXPECT_EQ(settings.lastAddFilePath.GetPath().utf8_string(), (pictures / "more").string());
    // Another kind keeps its own folder.
    EXPECT_NE(settings.lastLoadMusicPath.GetPath().utf8_string(), (pictures / "more").string());
}


// The system's dialog is GTK's own window; wx tells its modal hooks when it runs.
class CFileDialogSpy : public wxModalDialogHook {
public:
    CFileDialogSpy() { Register(); }
    ~CFileDialogSpy() override { Unregister(); }
    // Called before the dialog is shown. Returning wxID_NONE lets it run as usual; another value
    // would be taken as its result and it would not appear.
    int Enter(wxDialog* dialog) override {
        if (auto* files = wxDynamicCast(dialog, wxFileDialog)) current = files;
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        // Other modal dialogs also end up here, so only the end of the remembered one clears the
        // pointer.
        if (dialog == current) current = nullptr;
    }
    wxFileDialog* current = nullptr;
};

// Null while the first test runs, which makes systemDialog answer null there.
CFileDialogSpy* g_spy = nullptr;

// The spy learns of the dialog before it is on screen, so the visibility check holds the steps
// back until GTK has shown it.
wxFileDialog* systemDialog() {
    wxFileDialog* dialog = g_spy ? g_spy->current : nullptr;
    return dialog && gtk_widget_get_visible(dialog->GetHandle()) ? dialog : nullptr;
}

std::string chooserFolder(wxFileDialog* dialog) {
    // GTK returns a newly allocated string that the caller frees, or null while it has no folder;
    // null becomes an empty text, and g_free accepts it.
    gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog->GetHandle()));
    std::string text = folder ? folder : "";
    g_free(folder);
    return text;
}

bool chooserHolds(wxFileDialog* dialog, const std::string& path) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog->GetHandle()));
    bool found = false;
    for (GSList* n = names; n; n = n->next) found |= path == static_cast<const char*>(n->data);
    // Both the list and the names in it belong to the caller, so the loop above runs to its end
    // without an early return and everything is released here.
    g_slist_free_full(names, g_free);
    return found;
}

TEST(FileDialogs, TheSystemDialogStartsInTheKeptFolderOfItsKindAndKeepsTheOneEndedIn) {
    const fs::path program = g_root / "program-system";
    for (const auto& folder : kRequired) fs::create_directories(program / folder);
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(wxString::FromUTF8(program.c_str())));
    app->setLogManager(vesk::create<med::test::CRecordingLog>());
    const fs::path pictures = g_root / "system" / "Pictures", music = g_root / "system" / "Music";
    fs::create_directories(pictures / "more");
    fs::create_directories(music);
    std::ofstream(pictures / "more" / "z.jpg") << "z";
    auto& settings = app->getSettings();
    settings.applicationFileDialog = false;
    const wxFileName picturesFolder = wxFileName::DirName(wxString::FromUTF8(pictures.c_str()));
    const wxFileName musicFolder = wxFileName::DirName(wxString::FromUTF8(music.c_str()));
    CFileDialogSpy spy;
    g_spy = &spy;

    struct Case {
        const char* what;
        const char* kind;
        bool multiple;
        bool choose;       // choose more/z.jpg, else cancel
        long style;        // the dialog's open, multiple and preview flags
        fs::path startsIn;  // empty: no kept folder given
        // Both kept folders are checked after each case, so a request that changed the other
        // kind's folder would show.
        fs::path picturesAfter, musicAfter;
    };
    // In the second case the dialog starts in Pictures and z.jpg is chosen in Pictures/more, so
    // the picture folder becomes Pictures/more and the music folder stays. The last case chooses
    // the same file under a kind without a kept folder, and neither changes. A style of 0 means
    // that none of the three compared flags is set.
    const Case cases[] = {
        {"pictures, several, cancelled", "addFile", true, false, wxFD_OPEN | wxFD_MULTIPLE | wxFD_PREVIEW, pictures,
         pictures, music},
        {"pictures, several, chosen", "addFile", true, true, wxFD_OPEN | wxFD_MULTIPLE | wxFD_PREVIEW, pictures,
         pictures / "more", music},
        {"music, several, without preview", "openMusic", true, false, wxFD_OPEN | wxFD_MULTIPLE, music, pictures,
         music},
        {"one project", "loadProject", false, false, 0, fs::path(), pictures, music},
        {"another kind keeps nothing", "exportSomething", false, true, 0, fs::path(), pictures, music},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case: the second leaves Pictures/more behind, while the third expects
        // plain Pictures afterwards.
        settings.lastAddFilePath = picturesFolder;
        settings.lastLoadMusicPath = musicFolder;
        settings.lastLoadProjectPath = wxFileName();
        // No combination of the masked flags gives -1, so the value also tells when the dialog was
        // not seen at all.
        long style = -1;
        std::string startedIn;
        const std::string chosen = (pictures / "more" / "z.jpg").string();
        vesk::P<vesk::IArray> result;
        {
            std::vector<std::function<bool()>> steps = {[&] {
                wxFileDialog* dialog = systemDialog();
                if (!dialog) return false;
                style = dialog->GetWindowStyleFlag() & (wxFD_OPEN | wxFD_MULTIPLE | wxFD_PREVIEW);
                // Read again on each try, so the value kept is the one from the try that
                // succeeded. With no expected folder the first sight of the dialog is enough, and
                // the folder is not compared later.
                startedIn = chooserFolder(dialog);
                // GTK takes the folder over once the dialog is up.
                return c.startsIn.empty() || !startedIn.empty();
            }};
            if (c.choose) {
                steps.push_back([&] {
                    wxFileDialog* dialog = systemDialog();
                    if (!dialog) return false;
                    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog->GetHandle()),
                                                        (pictures / "more").c_str());
                    gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialog->GetHandle()), chosen.c_str());
                    return true;
                });
                // Selecting a file takes effect in GTK only after a while, so this is a step of
                // its own: it asks for the file again on each try and accepts only when the
                // chooser reports it.
                steps.push_back([&] {
                    wxFileDialog* dialog = systemDialog();
                    if (!dialog || !chooserHolds(dialog, chosen)) {
                        if (dialog) gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialog->GetHandle()), chosen.c_str());
                        return false;
                    }
                    gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_ACCEPT);
                    return true;
                });
            } else {
                steps.push_back([&] {
                    wxFileDialog* dialog = systemDialog();
                    if (!dialog) return false;
                    gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_CANCEL);
                    return true;
                });
            }
            CSteps script(std::move(steps));
            app->showFileDialog(result, nullptr, "Open", "Pictures (*.jpg)|*.jpg|All files|*", wxArrayString(),
                                c.multiple, 0, c.kind);
        }
        EXPECT_EQ(style, c.style);
        if (!c.startsIn.empty()) { EXPECT_EQ(startedIn, c.startsIn.string()); }
        // The pointer starts null in each case, so a cancelled request too has to hand back an
        // array, an empty one.
        ASSERT_TRUE(result);
        if (c.choose) {
            ASSERT_EQ(result->getCount(), 1);
            EXPECT_EQ(vesk::pathFromURI(vesk::dynamicCast<vesk::IURI>(result->get(0)), false).toStdString(), chosen);
        } else {
            EXPECT_EQ(result->getCount(), 0);
        }
        EXPECT_EQ(settings.lastAddFilePath.GetPath().utf8_string(), c.picturesAfter.string());
        EXPECT_EQ(settings.lastLoadMusicPath.GetPath().utf8_string(), c.musicAfter.string());
        EXPECT_FALSE(settings.lastLoadProjectPath.IsOk());
    }
    g_spy = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // GTK's own file dialog would otherwise start a session bus for the display, whose launcher ends
    // its whole process group, this test among it, when the display goes.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    ::setenv("GIO_USE_VFS", "local", 1);
    vesk::test::CPrivateDisplay display;
    // Set before runInPrivateHome is called, so that GTK connects to the private display; if it
    // does not start, DISPLAY keeps the value it had. The object is a local of main and so lives
    // until the tests are over.
    if (display.start()) ::setenv("DISPLAY", display.name().c_str(), 1);
    return med::test::runInPrivateHome(argc, argv, "med-filedialogs", g_root);
}
