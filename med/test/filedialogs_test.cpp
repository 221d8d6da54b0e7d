// The editor's open dialog as a new user meets it: the program's own file browser opens at the folder
// kept for the kind of request, hands back the chosen file and keeps the folder ended in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/timer.h>
#include <wx/uiaction.h>

#include "common/dialog/wx/FileFoldersCtrlDialog.h"
#include "med/DivadAvidavApp.h"
#include "med_test_support.h"
#include "vesk/Array.h"
#include "../../vesk/test/private_display.h"
#include "../../vesk/test/pump_support.h"

namespace fs = std::filesystem;
using common::dialog::wx::CFileFoldersCtrlDialog;

namespace {

// The test builds both its program folder and its home folder below this path, so main passes it
// to runInPrivateHome before any test uses it.
fs::path g_root;

// Folders created empty below a made-up program folder before the application object is
// constructed on it.
const std::vector<std::string> kRequired = {"skins/default", "animations", "profile", "filter",
                                             "lang",          "themes",     "skins/graphics", "skins/wxpreview"};

// The dialog is created inside showFileDialog, so the steps have no pointer to it and search the
// top-level windows anew each time. The modal check passes over a dialog that has ended but is not
// deleted yet. Null means that none is open.
CFileFoldersCtrlDialog* openDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CFileFoldersCtrlDialog*>(window); dialog && dialog->isModalShowing())
            return dialog;
    return nullptr;
}

// Compares the whole name, respecting letter case. The answer -1 also covers a list that is not
// filled yet, which is why the steps retry on it.
long rowOf(CFileFoldersCtrlDialog* dialog, const std::string& name) {
    auto* list = dialog->getFileList();
    for (long row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row).utf8_string() == name) return row;
    return -1;
}

// Runs steps one after the other while the dialog's loop runs; each answers true when done.
class CSteps : public wxTimer {
public:
    // The timer starts at once, ticking every 40 ms. It has to exist before showFileDialog is
    // called, because that call returns only when the dialog closes.
    explicit CSteps(std::vector<std::function<bool()>> steps) : m_steps(std::move(steps)) { Start(40); }
    // Tries at most one step per tick. A step that answers false is tried again on the next tick;
    // one that answers true lets the next step follow after a pause.
    void Notify() override {
        // After a finished step four ticks are skipped and the fifth tries the next one, about 200
        // ms later, which gives the dialog time to act on the input.
        if (m_pause > 0) {
            --m_pause;
            return;
        }
        // With all steps done, the timer keeps ticking without effect until the object is
        // destroyed.
        if (m_next >= m_steps.size()) return;
        if (m_steps[m_next]()) {
            ++m_next;
            m_pause = 4;
            m_waited = 0;
        } else if (++m_waited > 250) {
            // Reached on the 251st failed try of one step, after about 10 seconds (251 x 40 ms).
            ADD_FAILURE() << "gave up at step " << m_next;
            // Moves past the last step so that the remaining ones are not tried.
            m_next = m_steps.size();
            // Ends the dialog's loop; otherwise showFileDialog would not return and the test would
            // hang.
            if (CFileFoldersCtrlDialog* dialog = openDialog()) dialog->endModal(wxID_CANCEL);
        }
    }

private:
    std::vector<std::function<bool()>> m_steps;
    size_t m_next = 0;
    int m_pause = 0;
    int m_waited = 0;
};

// Builds a step to run later, so the name is captured by value. The step waits until the row is
// listed and the program is no longer busy.
std::function<bool()> clickRow(const std::string& name, bool twice) {
    return [name, twice] {
        CFileFoldersCtrlDialog* dialog = openDialog();
        if (!dialog || rowOf(dialog, name) == -1 || wxIsBusy()) return false;
        wxRect rect;
        dialog->getFileList()->GetItemRect(rowOf(dialog, name), rect);
        wxUIActionSimulator sim;
        // The item's rectangle is relative to the list, while the simulator wants screen
        // coordinates. The click lands 50 pixels from the list's left edge, halfway down the row.
        sim.MouseMove(dialog->getFileList()->ClientToScreen(wxPoint(50, rect.GetTop() + rect.GetHeight() / 2)));
        if (twice)
            sim.MouseDblClick();
        else
            sim.MouseClick();
        // True says that the click was sent, not that the dialog has acted on it. A following step
        // has to wait for the effect.
        return true;
    };
}

// Takes a pointer to member because no dialog exists yet when the steps are put together; it is
// applied to the open dialog when the step runs.
std::function<bool()> clickButton(wxButton* CFileFoldersCtrlDialog::*button) {
    return [button] {
        CFileFoldersCtrlDialog* dialog = openDialog();
        if (!dialog) return false;
        // Already in screen coordinates, so the middle needs no conversion: a button at x 100 with
        // width 80 is clicked at x 140.
        const wxRect rect = (dialog->*button)->GetScreenRect();
        wxUIActionSimulator sim;
        sim.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
        sim.MouseClick();
        return true;
    };
}

// Gives an empty string if the dialog has no current folder. The expectations below show that the
// path ends in a slash.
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
    std::ofstream(pictures / "more" / "notes.txt") << "n";
    auto& settings = app->getSettings();
    // Chooses the program's own browser, the kind of dialog openDialog looks for.
    settings.applicationFileDialog = true;
    settings.lastAddFilePath = wxFileName::DirName(wxString::FromUTF8(pictures.c_str()));
    // The first pattern pair is the one in force, so notes.txt must stay hidden while y.jpg is
    // listed.
    const char* wildcard = "Images (*.jpg;*.png)|*.jpg;*.png|All files|*.*";

    std::string startedIn;
    vesk::P<vesk::IArray> result;
    {
        // Declared before the blocking call and destroyed at the end of the block, so the timer is
        // gone before the results are checked and the second run starts its own.
        CSteps steps({[&] {
                          CFileFoldersCtrlDialog* dialog = openDialog();
                          if (!dialog || !dialog->IsShownOnScreen() || rowOf(dialog, "x.jpg") == -1) return false;
                          // Noted before the double click on "more" changes the folder.
                          startedIn = folderOf(dialog);
                          return true;
                      },
                      clickRow("more", true),
                      [&] {
                          CFileFoldersCtrlDialog* dialog = openDialog();
                          // Waiting for y.jpg proves that the folder was entered; notes.txt not
                          // being listed proves that the filter applies there too.
                          return dialog && rowOf(dialog, "y.jpg") != -1 && rowOf(dialog, "notes.txt") == -1 &&
                                 !wxIsBusy();
                      },
                      clickRow("y.jpg", false), clickButton(&CFileFoldersCtrlDialog::m_okButton)});
        // Returns when the dialog has closed, with all steps run inside the call. The kind
        // "addFile" goes with settings.lastAddFilePath, set above.
        app->showFileDialog(result, nullptr, "Add", wildcard, wxArrayString(), true, 0, "addFile");
    }
    EXPECT_EQ(startedIn, (pictures.string() + "/"));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->getCount(), 1);
    EXPECT_EQ(vesk::pathFromURI(vesk::dynamicCast<vesk::IURI>(result->get(0)), false).toStdString(),
              (pictures / "more" / "y.jpg").string());
    // GetPath() gives the folder without the trailing slash that folderOf returns.
    EXPECT_EQ(settings.lastAddFilePath.GetPath().utf8_string(), (pictures / "more").string());
    bool logged = false;
    for (const wxString& entry : log->entries) logged |= entry.Contains("Try to save last path: ");
    EXPECT_TRUE(logged);

    // The next request of the kind starts there; cancelling keeps the folder and chooses nothing.
    startedIn.clear();
    {
        CSteps steps({[&] {
                          CFileFoldersCtrlDialog* dialog = openDialog();
                          // The file y.jpg lies in "more" alone, so seeing it shows that the
                          // second dialog opened in the folder the first one ended in.
                          if (!dialog || !dialog->IsShownOnScreen() || rowOf(dialog, "y.jpg") == -1) return false;
                          startedIn = folderOf(dialog);
                          return true;
                      },
                      clickButton(&CFileFoldersCtrlDialog::m_cancelButton)});
        app->showFileDialog(result, nullptr, "Add", wildcard, wxArrayString(), true, 0, "addFile");
    }
    EXPECT_EQ(startedIn, (pictures / "more").string() + "/");
    // The array still held the file of the first run, so a count of 0 shows that cancelling
    // replaces the old result.
    EXPECT_EQ(result->getCount(), 0);
    EXPECT_EQ(settings.lastAddFilePath.GetPath().utf8_string(), (pictures / "more").string());
    // Another kind keeps its own folder.
    EXPECT_NE(settings.lastLoadMusicPath.GetPath().utf8_string(), (pictures / "more").string());
}

}  // namespace

int main(int argc, char** argv) {
    vesk::test::CPrivateDisplay display;
    // DISPLAY has to be set before the toolkit connects, hence before runInPrivateHome. The
    // simulated mouse then moves on the private display; if that display does not start, the
    // environment stays as it is.
    if (display.start()) ::setenv("DISPLAY", display.name().c_str(), 1);
    return med::test::runInPrivateHome(argc, argv, "med-filedialogs", g_root);
}
