// The program's own file dialog driven as a user would, on a display of its own with a window manager:
// choosing files, the type filters, categories, where it opens, the preview and what OK hands back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/uiaction.h>

#include "common/dialog/wx/FileFoldersCtrlDialog.h"
#include "dialog_test_support.h"
#include "private_display.h"
#include "script_file_system.h"
#include "pump_support.h"
#include "skin_test_support.h"
#include "test_support.h"
#include "tree_test_support.h"
#include "vesk/FileSystemManager.h"
#include "vesk/XmlValueStore.h"
#include "wxutil/Utils.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/win32/FileSystem.h"
#include "vesk/gui/JpegLoader.h"
#include "vesk/gui/PngLoader.h"
#include "wx_test_support.h"
#include "wxutil_test_support.h"

using namespace common::dialog::wx;
using common::test::CScript;
using treetest::fileURI;
using treetest::folderURI;
using vesk::P;
using vesk::String;
namespace fs = std::filesystem;

namespace {

// The home is a function-local static, so it is built on the first call and lives until the
// process ends. The returned reference stays valid throughout, and other static initialisers may
// call this without depending on the order of definitions.
const std::string& testHome() {
    static const vesk::test::TestHome home("/tmp/ffdialog_home.XXXXXX", /*configHome=*/true);
    return home.path();
}
// Binding this reference calls testHome() while the statics are initialised, so the home directory
// is already there when main begins, before the display, wx or a dialog exists.
const std::string& kHomeAtStart = testHome();

// Two entries of label and patterns, separated by bars. The combo's index 0 is therefore the
// images and index 1 everything, and tests that switch the type with SetSelection(1) rely on that
// order.
const char* const kWildcard = "Images (*.jpg;*.png)|*.jpg;*.png|All files|*.*";

// The condition never holds, so only the time limit ends the pumping. It serves for letting
// pending events run, not for waiting on a particular one.
void pump(int ms) { vesk::test::pumpEvents([] { return false; }, ms, true); }

// Turns an array of URIs into sorted strings, so comparisons do not depend on the order of
// selection. Expected lists must be written in sorted order too. A null array gives an empty list,
// the same as an array without entries.
std::vector<std::string> texts(vesk::IArray* uris) {
    std::vector<std::string> out;
    for (int32_t i = 0; uris && i < uris->getCount(); ++i)
        out.push_back(treetest::text(vesk::dynamicCast<vesk::IURI>(uris->get(i))));
    std::sort(out.begin(), out.end());
    return out;
}

// A file object of a name alone, for the filter.
class CNamedFile : public vesk::CObject, public virtual vesk::IFileObject {
public:
    // The name is given without a trailing slash. Whether the object is a folder comes from the
    // flag alone, and all the predicates below answer from it.
    CNamedFile(std::string name, bool folder) : m_name(std::move(name)), m_folder(folder) {}
    bool isContainer() override { return m_folder; }
    bool isFile() override { return !m_folder; }
    bool isFolder() override { return m_folder; }
    bool isBrowsable() override { return m_folder; }
    bool isExpandable() override { return m_folder; }
    String getName() override { return String::fromStdString(m_name); }
    // Size, times and attributes are fixed values, because the filter tests that use this class
    // vary only the name and the folder flag.
    int64_t getSize() override { return 1; }
    int64_t getAccessTime() override { return 0; }
    int64_t getModificationTime() override { return 0; }
    int64_t getCreationTime() override { return 0; }
    void setCreationTime(int64_t) override {}
    int32_t getAttributes() override { return 0; }
    void setAttributes(int32_t) override {}
    P<vesk::IURI> getURI() override {
        // A folder's path ends in a slash and a file's does not: "dir" as a folder gives /d/dir/,
        // "x.jpg" as a file gives /d/x.jpg. The /d directory need not exist.
        return fileURI("/d/" + m_name + (m_folder ? "/" : ""));
    }
    P<vesk::IURI> getIconURI(bool) override { return nullptr; }
    String getTypeDescription() override { return "File"; }

private:
    std::string m_name;
    bool m_folder;
};

// Listener that notes what OK offers and can refuse it. Tests set the answer before the run and
// read the calls during it or afterwards.
class CAcceptRecorder : public vesk::CObject, public virtual IFileFoldersCtrlDialogListener {
public:
    bool answer = true;
    // One entry for each onAccept call, holding the sorted texts of the URIs passed. The outer
    // size therefore tells how often the dialog asked.
    std::vector<std::vector<std::string>> calls;
    // The call is recorded before the answer is given, so a refused attempt is counted as well.
    // With answer true the accept flag is left as the dialog passed it, and the third argument is
    // never touched.
    void onAccept(vesk::IArray* uris, bool& accept, bool&) override {
        calls.push_back(texts(uris));
        if (!answer) accept = false;
    }
};

// Makes a real JPEG by saving a one-coloured picture and reading the bytes back. wxImage needs its
// JPEG handler for this, so call it only once the test environments are set up. The 12 by 10 size
// is what the preview test expects to see.
std::string jpegBytes(const wxColour& colour) {
    wxImage image(12, 10);
    image.SetRGB(wxRect(0, 0, 12, 10), colour.Red(), colour.Green(), colour.Blue());
    // The scratch file lies in the home itself and not in a test's root, so it never turns up
    // among the listed rows. Each call overwrites it.
    const std::string path = testHome() + "/colour.jpg";
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_JPEG));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a folder of its own with known files, and the steps from which its script is put
// together. A test normally calls make, then run, then looks at the dialog, which outlives its
// modal loop until TearDown deletes it.
struct DialogFixture : ::testing::Test {
    void SetUp() override {
        // The test's name makes the folder, so tests in one process do not see each other's files.
        root = testHome() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(root);
        // Entries ending in a slash become folders. The mix is chosen for the filters: two types
        // of picture, a text file, a name with no extension and a subfolder with a picture of its
        // own.
        treetest::makeTree(root, {"sub/", "sub/inner.png", "a.jpg", "b.png", "c.jpg", "d.txt", "NOEXT"});
        const std::string jpeg = jpegBytes(wxColour(30, 120, 220));
        // Written after makeTree so that these bytes replace what it put there. Only a.jpg and
        // c.jpg are replaced with a decodable picture here, which is why the preview test selects
        // a.jpg.
        std::ofstream(root + "/a.jpg", std::ios::binary) << jpeg;
        std::ofstream(root + "/c.jpg", std::ios::binary) << jpeg;
        fileSystem = adopt(new treetest::CRootedFileSystem({root}));
    }
    void TearDown() override {
        // The dialog goes first, then the events still waiting are handled, and only then are the
        // files removed, so no window is left showing a folder that has gone. Deleting null is
        // harmless when a test has already deleted the dialog and cleared the pointer.
        delete interface;
        interface = nullptr;
        pump(50);
        fs::remove_all(root);
    }
    // Made as the application makes it.
    CFileFoldersCtrlDialog* make(int options, const char* wildcard = kWildcard) {
        // A dialog from an earlier call is not deleted here. Tests that call make in a loop must
        // delete interface first, or the earlier dialog leaks.
        interface = createFileFoldersCtrlDialog(nullptr, options, nullptr);
        // The same object seen as its concrete class, which gives the tests its controls. It owns
        // nothing and dangles once interface has been deleted, until make sets it again.
        dialog = dynamic_cast<CFileFoldersCtrlDialog*>(interface);
        interface->setSize(wxSize(wxutil::scaleByDPI(800), wxutil::scaleByDPI(600)));
        // Passing null leaves the dialog without a wildcard, so files such as d.txt are listed as
        // well.
        if (wildcard) interface->setWildcard(wildcard);
        interface->addFileSystem("Files", fileSystem.get(), vesk::getGlobal<vesk::IIconFactory>().get(), false, 0);
        // The start folder is the root of the file system just added, so the rows that listed
        // waits for are those SetUp created.
        interface->setStartURI(folderURI(root).get());
        return dialog;
    }
    common::components::wx::CFilesFoldersListCtrl* list() const { return dialog->getFileList(); }
    // Compares the text shown in the first column and returns -1 when no row has it. Scripts use
    // this both to wait for a row and to see that one is filtered out. The name must be given as
    // displayed, so a byte that is not UTF-8 has to be written as U+FFFD.
    long rowOf(const std::string& name) const {
        for (long row = 0; row < list()->GetItemCount(); ++row)
            if (list()->GetItemText(row).utf8_string() == name) return row;
        return -1;
    }
    // Sorted by byte value, which puts capitals before small letters: "NOEXT" comes before "a.jpg"
    // in expected lists.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (long row = 0; row < list()->GetItemCount(); ++row) out.push_back(list()->GetItemText(row).utf8_string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A step that waits until the dialog shows and the folder's rows are in.
    CScript::Step listed(const std::string& name) {
        // Returning false makes the script try the step again later. The busy check matters
        // because a row can already be present while the dialog is still working, and a click then
        // would come too early.
        return [this, name] { return dialog->IsShownOnScreen() && rowOf(name) != -1 && !wxIsBusy(); };
    }
    // The row must exist, as rowOf's -1 is not handled here. The x of 60 keeps the click near the
    // left of the row, and y is its middle: a top of 20 and a height of 18 give 29. The simulator
    // wants screen coordinates, hence the conversion.
    wxPoint rowCentre(const std::string& name) const {
        wxRect rect;
        list()->GetItemRect(rowOf(name), rect);
        return list()->ClientToScreen(wxPoint(60, rect.GetTop() + rect.GetHeight() / 2));
    }
    // The arguments are captured by value because the step runs long after this call has returned.
    // The row is looked up when the step runs, so it may appear or move after the script was
    // built. The step never waits, so one that does, such as listed, has to come first.
    CScript::Step clickRow(const std::string& name, bool control = false, bool twice = false) {
        return [this, name, control, twice] {
            wxUIActionSimulator sim;
            sim.MouseMove(rowCentre(name));
            // Control is held only around the click, which adds the row to the selection. Without
            // the release below it would still be down for the clicks and keys of the steps that
            // follow.
            if (control) sim.KeyDown(WXK_CONTROL);
            if (twice)
                sim.MouseDblClick();
            else
                sim.MouseClick();
            if (control) sim.KeyUp(WXK_CONTROL);
            return true;
        };
    }
    // Once the tree and the list have settled, as a user waits for the busy pointer to go.
    CScript::Step clickOn(wxWindow* window) {
        // The window is a plain pointer taken while the step list is being built, so the control
        // must already exist then. A disabled window makes the step wait instead of clicking in
        // vain.
        return [window] {
            if (wxIsBusy() || !window->IsEnabled()) return false;
            common::test::click(window);
            return true;
        };
    }
    // The key goes to whichever window has the focus, so an earlier step must have put it where it
    // is wanted.
    CScript::Step key(int code) {
        return [code] {
            wxUIActionSimulator sim;
            sim.Char(code);
            return true;
        };
    }
    // The focus is set first, so that a following key(WXK_RETURN) reaches the name box.
    // ChangeValue, unlike SetValue, sends no text event, so the dialog gets no notice of the
    // change and has to read the box itself on OK or Enter.
    CScript::Step typeName(const std::string& text) {
        return [this, text] {
            dialog->m_fileNameText->SetFocus();
            dialog->m_fileNameText->ChangeValue(wxString::FromUTF8(text));
            return true;
        };
    }
    // The script must live as long as the modal loop, which is why it is a local beside showModal.
    // Its second function ends the dialog with -99, a code that no test expects, so a script that
    // gets stuck shows up as a wrong result and not as a hang.
    int run(std::vector<CScript::Step> steps) {
        CScript script(std::move(steps), [this] { dialog->endModal(-99); });
        return interface->showModal();
    }

    std::string root;
    P<treetest::CRootedFileSystem> fileSystem;
    // Owned by the fixture: TearDown deletes it. A test that deletes it earlier must set it to
    // null or assign a new dialog.
    IFileFoldersCtrlDialog* interface = nullptr;
    CFileFoldersCtrlDialog* dialog = nullptr;
};

using FileDialog = DialogFixture;

TEST_F(FileDialog, ThreeFilesChosenWithControlAndOk) {
    make(0x28);
    std::vector<std::string> combo;
    // The lambdas capture the test's locals by reference. That holds because run returns only
    // after the modal loop has ended, while the locals are still alive.
    const int result = run({listed("a.jpg"),
                            [&] {
                                // Read while the dialog runs, since it is the run that fills the
                                // type combo.
                                for (unsigned i = 0; i < dialog->m_fileTypeCombo->GetCount(); ++i)
                                    combo.push_back(dialog->m_fileTypeCombo->GetString(i).utf8_string());
                                return true;
                            },
                            clickRow("a.jpg"), clickRow("b.png", true), clickRow("c.jpg", true),
                            [&] { return list()->GetSelectedItemCount() == 3; }, clickOn(dialog->m_okButton)});
    EXPECT_EQ(result, wxID_OK);
    // The labels lose their stars: "(*.jpg;*.png)" is shown as "(.jpg;.png)". "All files" came
    // without parentheses and gets its single pattern appended as "(.*)".
    EXPECT_EQ(combo, (std::vector<std::string>{"Images (.jpg;.png)", "All files (.*)"}));
    P<vesk::IArray> chosen = interface->getSelectedURIs();
    EXPECT_EQ(texts(chosen.get()), (std::vector<std::string>{treetest::text(fileURI(root + "/a.jpg").get()),
                                                             treetest::text(fileURI(root + "/b.png").get()),
                                                             treetest::text(fileURI(root + "/c.jpg").get())}));
    // The image type hides the text file and the one without extension.
    EXPECT_EQ(rowOf("d.txt"), -1);
    EXPECT_EQ(rowOf("NOEXT"), -1);
    // 0x20 with previewable types: the preview area, and the dialog at least 900 wide.
    ASSERT_NE(dialog->getPreviewView(), nullptr);
    // make asked for a width of 800 before scaling, so 900 here is the result of the widening and
    // not of the size set.
    EXPECT_EQ(dialog->GetSize().x, 900);
}

// No modal loop is needed, because the size is set and the preview area requested directly on the
// dialog. A width of 770 must grow to 900, while 1000 must stay as it is.
TEST_F(FileDialog, APreviewAreaWidensOnlyANarrowDialog) {
    for (const int width : {770, 1000}) {
        SCOPED_TRACE(width);
        // On the first pass this deletes null; on the second it removes the dialog of the pass
        // before, which make would not do.
        delete interface;
        make(0);
        dialog->SetSize(wxSize(width, 500));
        dialog->showPreviewArea();
        EXPECT_EQ(dialog->GetSize().x, std::max(width, 900));
        EXPECT_TRUE(dialog->m_previewPanel->IsShown());
    }
}

TEST_F(FileDialog, DoubleClickOnAFileEndsWithOk) {
    make(0);
    // The script has no step for the OK button, so if the double click did not accept the file the
    // result would be the script's -99.
    const int result = run({listed("c.jpg"), clickRow("c.jpg", false, true)});
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(texts(interface->getSelectedURIs().get()),
              std::vector<std::string>{treetest::text(fileURI(root + "/c.jpg").get())});
}

TEST_F(FileDialog, EscapeCancelsButDuringARenameEndsOnlyTheEdit) {
    // Without a wildcard the text file is listed, and it is the one to be renamed.
    make(0, nullptr);
    bool stayed = false;
    const int result = run({listed("d.txt"), [&] {
                                // Selected through the control and not by a click, with the focus
                                // state too, so the rename that follows has one definite row. The
                                // step is repeated until the label is really being edited.
                                list()->SetItemState(rowOf("d.txt"), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
                                list()->renameSelected();
                                return list()->isEditingLabel();
                            },
                            [&] {
                                // The Escape of the next step goes to the focused window, so the
                                // edit field must have the focus for the key to end the edit.
                                if (list()->getEditControl()) list()->getEditControl()->SetFocus();
                                return true;
                            },
                            key(WXK_ESCAPE),
                            [&] {
                                // Waits for the edit to end before asking about the dialog. Asked
                                // at once, the dialog might be showing only because the key had
                                // not been handled yet.
                                if (list()->isEditingLabel()) return false;
                                stayed = dialog->isModalShowing();
                                return true;
                            },
                            clickOn(list()), key(WXK_ESCAPE)});
    // The first Escape left the dialog open. The click on the list then takes the focus there, and
    // the second Escape cancels the dialog.
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(fs::exists(root + "/d.txt"));
}

// Works through a table without any files on disk: each wildcard is set on a new dialog, its combo
// labels are compared, and names are put straight to accept.
TEST(FileDialogFilters, WildcardsAndWhatPasses) {
    struct Case {
        const char* name;
        const char* wildcard;  // null: none set
        std::vector<std::string> entries;
        // A name ending in a slash stands for a folder, in this list and in the refused one.
        std::vector<std::string> pass;
        std::vector<std::string> refused;
    };
    // Labels depend on the patterns: "Pictures" with three of them stays bare, while "Two" with
    // only *.txt becomes "Two (.txt)". A wildcard with no bar counts as none set, so "*.jpg" alone
    // still lets a.txt pass. "JPG" is refused because it has no dot and so no extension, although
    // its letters match.
    const std::vector<Case> cases = {
        {"three star-dot patterns", "Pictures|*.jpg;*.png;*.gif", {"Pictures"}, {"x.jpg", "y.GIF", "dir/"}, {"z.txt"}},
        {"own parenthesised pattern", "PNG images (*.png)|*.png", {"PNG images (.png)"}, {"x.png"}, {"x.jpg"}},
        {"capitals pass the small letters", "Pictures (*.jpg)|*.jpg", {"Pictures (.jpg)"}, {"HOLIDAY.JPG"}, {"JPG"}},
        {"no extension passes only .*", "Two|*.txt|All|*.*", {"Two (.txt)", "All (.*)"}, {"dir/"}, {"NOEXT"}},
        {"none set", nullptr, {"All files (*.*)"}, {"anything.xyz", "NOEXT"}, {}},
        {"no bar", "*.jpg", {"All files (*.*)"}, {"a.txt"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IFileFoldersCtrlDialog> made(createFileFoldersCtrlDialog(nullptr, 0, nullptr));
        auto* d = dynamic_cast<CFileFoldersCtrlDialog*>(made.get());
        if (c.wildcard) made->setWildcard(c.wildcard);
        // The single step ends the dialog as soon as the script runs. The modal run is still
        // needed, because it fills the combo that the checks below read.
        CScript script({[&] {
                           d->endModal(wxID_CANCEL);
                           return true;
                       }},
                       [&] { d->endModal(-99); });
        made->showModal();
        std::vector<std::string> entries;
        for (unsigned i = 0; i < d->m_fileTypeCombo->GetCount(); ++i)
            entries.push_back(d->m_fileTypeCombo->GetString(i).utf8_string());
        EXPECT_EQ(entries, c.entries);
        auto passes = [&](const std::string& name) {
            const bool folder = !name.empty() && name.back() == '/';
            // The slash serves only to mark a folder and is cut off: "dir/" becomes a folder
            // object called "dir". The smart pointer keeps the object alive during accept.
            P<CNamedFile> object(adopt(new CNamedFile(folder ? name.substr(0, name.size() - 1) : name, folder)));
            return d->accept(object.get());
        };
        for (const auto& name : c.pass) EXPECT_TRUE(passes(name)) << name;
        for (const auto& name : c.refused) EXPECT_FALSE(passes(name)) << name;
        // "No extension passes only .*": the first entry of that case refuses it.
        if (std::string(c.name) == "no extension passes only .*") {
            // SetSelection sends no event, so this works only because accept goes by the combo's
            // current selection each time. The block is found by the case's name: renaming the
            // case in the table would skip these checks without a failure.
            d->m_fileTypeCombo->SetSelection(1);
            EXPECT_TRUE(passes("NOEXT"));
            EXPECT_TRUE(passes("a.txt"));
        }
    }
}

TEST_F(FileDialog, TypedPatternFiltersUntilAnotherTypeIsChosen) {
    make(0);
    std::vector<std::string> typed, after;
    const int result = run({listed("a.jpg"), typeName("*.png"),
                            [&] {
                                // The Enter event is handed to the box's handler directly, with
                                // the id and object a real one would carry, so this test does not
                                // depend on the keyboard focus.
                                wxCommandEvent enter(wxEVT_TEXT_ENTER, dialog->m_fileNameText->GetId());
                                enter.SetEventObject(dialog->m_fileNameText);
                                dialog->m_fileNameText->GetEventHandler()->ProcessEvent(enter);
                                return true;
                            },
                            [&] {
                                // Both conditions are needed. While the list is being refilled it
                                // may be empty, and the absence of a.jpg alone would then pass too
                                // early.
                                if (rowOf("a.jpg") != -1 || rowOf("b.png") == -1) return false;
                                typed = names();
                                return true;
                            },
                            [&] {
                                // Choosing an entry from code raises no event, so the one a user's
                                // choice would cause is made by hand after the selection has
                                // changed.
                                dialog->m_fileTypeCombo->SetSelection(1);
                                wxCommandEvent chosen(wxEVT_COMBOBOX, dialog->m_fileTypeCombo->GetId());
                                chosen.SetEventObject(dialog->m_fileTypeCombo);
                                dialog->m_fileTypeCombo->GetEventHandler()->ProcessEvent(chosen);
                                return true;
                            },
                            [&] {
                                // d.txt matches neither the typed *.png nor the image type, so its
                                // row proves that "All files" has replaced the typed pattern.
                                if (rowOf("d.txt") == -1) return false;
                                after = names();
                                return true;
                            },
                            clickOn(dialog->m_cancelButton)});
    EXPECT_EQ(result, wxID_CANCEL);
    // The folder "sub" stays although it does not match *.png, as the filter lets folders pass.
    EXPECT_EQ(typed, (std::vector<std::string>{"b.png", "sub"}));
    EXPECT_EQ(after, (std::vector<std::string>{"NOEXT", "a.jpg", "b.png", "c.jpg", "d.txt", "sub"}));
}

TEST_F(FileDialog, CategoriesShowTheirFileSystemsAfterTheirButton) {
    make(0);
    EXPECT_EQ(dialog->getCategoryButtons().size(), 1u);
    // Rooted in the subfolder, so it is a different file system from the one make added, and the
    // two can be told apart by pointer below.
    P<treetest::CRootedFileSystem> other(adopt(new treetest::CRootedFileSystem({root + "/sub"})));
    const int second = interface->addCategory("Other");
    EXPECT_EQ(second, 1);
    ASSERT_EQ(dialog->getCategoryButtons().size(), 2u);
    // Adding a category does not switch to it: the first button stays pressed.
    EXPECT_TRUE(dialog->getCategoryButtons()[0]->GetValue());
    EXPECT_FALSE(dialog->getCategoryButtons()[1]->GetValue());
    interface->addFileSystem("Other", other.get(), vesk::getGlobal<vesk::IIconFactory>().get(), false, 1);
    // The tree shows the current category alone. The file system just added to category 1 is not
    // in it yet, so the count stays at one.
    EXPECT_EQ(dialog->getFileTree()->getFileSystemCount(), 1);
    P<vesk::IValueStore> favourites(
        vesk::adopt(new vesk::CXmlValueStore(*fileURI(root + "/fav.xml"), vesk::kValueStoreReadWrite)));
    interface->setFavorites("Favourites", favourites.get());
    const int favouritesIndex = dialog->getFileTree()->getFavoritesIndex();
    EXPECT_GE(favouritesIndex, 0);

    // Sends the toggle event without changing the button itself. The button states checked
    // afterwards are therefore set by the dialog's handler, which finds the category from the id:
    // kCategoryButtonId + 1 is category 1.
    auto press = [&](int b) {
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, CFileFoldersCtrlDialog::kCategoryButtonId + b);
        event.SetEventObject(dialog->getCategoryButtons()[size_t(b)]);
        dialog->getCategoryButtons()[size_t(b)]->GetEventHandler()->ProcessEvent(event);
    };
    press(1);
    EXPECT_EQ(dialog->getCurrentCategory(), 1);
    EXPECT_FALSE(dialog->getCategoryButtons()[0]->GetValue());
    EXPECT_TRUE(dialog->getCategoryButtons()[1]->GetValue());
    // The favourites belong to the first category's view: the index is -1 while category 1 is
    // shown and is valid again after the switch back.
    EXPECT_EQ(dialog->getFileTree()->getFavoritesIndex(), -1);
    bool otherShown = false;
    // Looks through all entries, so the test does not fix the position at which the file system
    // appears.
    for (int i = 0; i < dialog->getFileTree()->getFileSystemCount(); ++i)
        otherShown |= dialog->getFileTree()->getFileSystem(i) == other.get();
    EXPECT_TRUE(otherShown);
    press(0);
    EXPECT_EQ(dialog->getCurrentCategory(), 0);
    EXPECT_GE(dialog->getFileTree()->getFavoritesIndex(), 0);
    // An id that names no category changes nothing.
    wxCommandEvent stray(wxEVT_TOGGLEBUTTON, CFileFoldersCtrlDialog::kCategoryButtonId + 5);
    // With two categories the valid offsets are 0 and 1, so an offset of 5 lies outside them. It
    // is sent through an existing button's handler so that it takes the same way up to the dialog.
    dialog->getCategoryButtons()[0]->GetEventHandler()->ProcessEvent(stray);
    EXPECT_EQ(dialog->getCurrentCategory(), 0);
    // Everything removed: the default category alone, with its button alone.
    interface->removeAllFileSystems();
    EXPECT_EQ(dialog->getCategoryButtons().size(), 1u);
    EXPECT_EQ(dialog->getFileTree()->getFileSystemCount(), 0);
}

TEST_F(FileDialog, SizeAndPlaceAreKeptFromOneRunToTheNext) {
    // Built without make, which would set a size and a start folder. Here the dialog's own size is
    // the thing measured.
    interface = createFileFoldersCtrlDialog(nullptr, 0, nullptr);
    dialog = dynamic_cast<CFileFoldersCtrlDialog*>(interface);
    interface->addFileSystem("Files", fileSystem.get(), vesk::getGlobal<vesk::IIconFactory>().get(), false, 0);
    const wxSize before = dialog->GetSize();
    wxSize during;
    run({[&] { return dialog->IsShownOnScreen(); },
         [&] {
             during = dialog->GetSize();
             return true;
         },
         clickOn(dialog->m_cancelButton)});
    // The first run shows the dialog one pixel smaller each way than before it: 800 by 600 would
    // appear as 799 by 599.
    EXPECT_EQ(during, wxSize(before.x - 1, before.y - 1));

    wxPoint movedTo;
    wxSize sizedTo;
    run({[&] { return dialog->IsShownOnScreen(); },
         [&] {
             dialog->SetSize(wxRect(130, 90, 700, 480));
             return true;
         },
         [&] {
             // The window manager applies the new size in its own time, so the step waits for it.
             // The position is read back and not taken as 130, 90, since the window manager may
             // place the window elsewhere.
             if (dialog->GetSize() != wxSize(700, 480)) return false;
             movedTo = dialog->GetPosition();
             sizedTo = dialog->GetSize();
             return true;
         },
         clickOn(dialog->m_cancelButton)});
    // Asked after the dialog has closed, so the size and place must outlast the run. The third run
    // then checks that they are used again.
    EXPECT_EQ(interface->getSize(), sizedTo);
    EXPECT_EQ(interface->getPosition(), movedTo);
    wxPoint reopenedAt;
    wxSize reopenedSize;
    run({[&] { return dialog->IsShownOnScreen(); },
         [&] {
             reopenedAt = dialog->GetPosition();
             reopenedSize = dialog->GetSize();
             return true;
         },
         clickOn(dialog->m_cancelButton)});
    EXPECT_EQ(reopenedSize, sizedTo);
    EXPECT_EQ(reopenedAt, movedTo);
}

TEST_F(FileDialog, PreviewOfTheSelectedPictureAndOfNothingForAFolder) {
    make(0x10);
    // The preview view exists as soon as make returns, before the dialog is shown.
    ASSERT_NE(dialog->getPreviewView(), nullptr);
    wxSize shown;
    bool emptiedByFolder = false;
    const int result = run({listed("a.jpg"), clickRow("a.jpg"),
                            [&] { return dialog->hasPreviewPicture(&shown); }, clickRow("sub"),
                            [&] {
                                emptiedByFolder = !dialog->hasPreviewPicture();
                                return emptiedByFolder;
                            },
                            clickOn(dialog->m_cancelButton)});
    EXPECT_EQ(result, wxID_CANCEL);
    // The size jpegBytes gives its pictures, so what was shown came from decoding a.jpg.
    EXPECT_EQ(shown, wxSize(12, 10));
    EXPECT_TRUE(emptiedByFolder);
}

TEST_F(FileDialog, ClosingAtOnceWhileAPreviewReadsAFifo) {
    // Opening a FIFO for reading blocks until someone opens it for writing, and nobody does here.
    // The .jpg ending lets it pass the image filter and be chosen for a preview.
    ASSERT_EQ(::mkfifo((root + "/pipe.jpg").c_str(), 0600), 0);
    make(0x10);
    // Cancel is pressed only after a worker has started; otherwise the dialog could close before
    // any read was under way and the test would prove nothing.
    const int result = run({listed("pipe.jpg"), clickRow("pipe.jpg"),
                            [&] { return dialog->getPreviewLoader()->getWorkersStarted() == 1; },
                            clickOn(dialog->m_cancelButton)});
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(dialog->hasPreviewPicture());
    // The destructor waits for the worker: it must not hang on the FIFO.
    delete interface;
    // The dialog is already gone, so the pointer is cleared to keep TearDown from deleting it a
    // second time.
    interface = nullptr;
}

TEST_F(FileDialog, AFolderChosenInTheTreeReachesTheListenersAlone) {
    make(0);
    P<CAcceptRecorder> recorder(adopt(new CAcceptRecorder()));
    interface->addListener(recorder.get(), true);
    // The file is clicked first so that the list has a selection. The click in the tree then makes
    // the folder what OK offers, while the list's selection stays as it was.
    const int result = run({listed("a.jpg"), clickRow("a.jpg"),
                            [&] {
                                wxRect rect;
                                auto* tree = dialog->getFileTree();
                                // Fails while the selected item has no visible rectangle, and the
                                // step is then tried again. The last argument limits the rectangle
                                // to the label, so the click at 4 pixels from its left edge falls
                                // on the text.
                                if (!tree->GetBoundingRect(tree->GetSelection(), rect, true)) return false;
                                wxUIActionSimulator sim;
                                sim.MouseMove(tree->ClientToScreen(rect.GetPosition() + wxPoint(4, rect.height / 2)));
                                sim.MouseClick();
                                return true;
                            },
                            clickOn(dialog->m_okButton)});
    EXPECT_EQ(result, wxID_OK);
    // Checked with ASSERT because the next line reads the first call, which must exist.
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0], std::vector<std::string>{treetest::text(folderURI(root).get())});
    // Afterwards the caller reads the list's selection.
    EXPECT_EQ(texts(interface->getSelectedURIs().get()),
              std::vector<std::string>{treetest::text(fileURI(root + "/a.jpg").get())});
}

TEST_F(FileDialog, AListenerThatRefusesKeepsTheDialogOpen) {
    make(0);
    P<CAcceptRecorder> recorder(adopt(new CAcceptRecorder()));
    // Set before the dialog runs, so the very first OK is refused.
    recorder->answer = false;
    interface->addListener(recorder.get(), true);
    bool stayed = false;
    // A start value that cannot be mistaken for the expected 0: if the step never got as far as
    // reading the dialog, the check below fails.
    size_t capturedAfter = 99;
    const int result = run({listed("a.jpg"), clickRow("a.jpg"), clickOn(dialog->m_okButton),
                            [&] {
                                // Waits until the listener has been asked. Before that the dialog
                                // is open anyway, which would say nothing about the refusal.
                                if (recorder->calls.empty()) return false;
                                stayed = dialog->isModalShowing();
                                capturedAfter = dialog->getCapturedURIs().size();
                                return true;
                            },
                            clickOn(dialog->m_cancelButton)});
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(stayed);
    // After the refusal the dialog keeps none of the URIs it had gathered for that OK.
    EXPECT_EQ(capturedAfter, 0u);
    EXPECT_EQ(recorder->calls[0], std::vector<std::string>{treetest::text(fileURI(root + "/a.jpg").get())});
}

TEST_F(FileDialog, OkOnAFolderOpensItWhenAskedTo) {
    make(0x04);
    bool opened = false;
    const int result = run({listed("sub"), clickRow("sub"), clickOn(dialog->m_okButton),
                            [&] {
                                // The subfolder's only file shows that the list has moved there.
                                // The dialog must still be modal at that point, so the first OK
                                // opened the folder and did not accept it; the second OK, on a
                                // file, ends the run.
                                opened = rowOf("inner.png") != -1;
                                return opened && dialog->isModalShowing();
                            },
                            clickRow("inner.png"), clickOn(dialog->m_okButton)});
    EXPECT_TRUE(opened);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(texts(interface->getSelectedURIs().get()),
              std::vector<std::string>{treetest::text(fileURI(root + "/sub/inner.png").get())});
}

TEST_F(FileDialog, ATypedFolderPathOpensThatFolder) {
    make(0);
    bool folderOpened = false;
    // The path ends in a slash and names an existing folder. OK must open it and leave the dialog
    // running, so the test has to finish with Cancel.
    const int result = run({listed("a.jpg"), typeName(root + "/sub/"), clickOn(dialog->m_okButton),
                            [&] {
                                folderOpened = rowOf("inner.png") != -1 && dialog->isModalShowing();
                                return folderOpened;
                            },
                            clickOn(dialog->m_cancelButton)});
    EXPECT_TRUE(folderOpened);
    EXPECT_EQ(result, wxID_CANCEL);
}

// The system's own file system opens on its Desktop root with nothing in the path bar, as the program's
// dialog opens without a remembered folder.
TEST_F(FileDialog, APathTypedIntoThePathBarAndEnterOpenThatFolder) {
    // Built without make, because make would set a start folder and the path bar would then not be
    // empty.
    interface = createFileFoldersCtrlDialog(nullptr, 0, nullptr);
    dialog = dynamic_cast<CFileFoldersCtrlDialog*>(interface);
    interface->setSize(wxSize(wxutil::scaleByDPI(800), wxutil::scaleByDPI(600)));
    interface->setWildcard(kWildcard);
    P<vesk::IFileSystem> system(vesk::adopt(new vesk::win32::CFileSystem()));
    interface->addFileSystem("Files", system.get(), vesk::getGlobal<vesk::IIconFactory>().get(), false, 0);
    auto* panel = dialog->getNavigatorPanel();
    auto* bar = panel->getNavigatorWindow();
    int itemsAtStart = -1;
    bool opened = false;
    const int result = run({[&] {
                                if (!dialog->IsShownOnScreen() || wxIsBusy()) return false;
                                // Counted only once the dialog is shown and no longer busy, so the
                                // 0 expected below is the settled state and not one from before
                                // the bar was filled.
                                itemsAtStart = bar->getItemCount();
                                return true;
                            },
                            // A click into the bar, as a user clicks there to type.
                            [&] {
                                // Aims 4 pixels from the right end, in the empty part of the bar.
                                // Moving and clicking are separate steps, so the pointer's move
                                // can be handled before the button goes down.
                                wxUIActionSimulator sim;
                                const wxSize size = bar->GetClientSize();
                                sim.MouseMove(bar->ClientToScreen(wxPoint(size.x - 4, size.y / 2)));
                                return true;
                            },
                            [&] {
                                wxUIActionSimulator sim;
                                sim.MouseClick();
                                return true;
                            },
                            [&] { return panel->isEditing() && panel->getPathText()->HasFocus(); },
                            [&] {
                                panel->getPathText()->ChangeValue(wxString::FromUTF8(root + "/sub"));
                                return true;
                            },
                            key(WXK_RETURN),
                            [&] {
                                // The folder counts as opened only when its file is listed, the
                                // dialog is idle and the bar has left its editing state, so Cancel
                                // is not pressed in the middle of the change.
                                opened = rowOf("inner.png") != -1 && !wxIsBusy() && !panel->isEditing();
                                return opened;
                            },
                            clickOn(dialog->m_cancelButton)});
    EXPECT_EQ(itemsAtStart, 0);
    EXPECT_TRUE(opened);
    EXPECT_EQ(result, wxID_CANCEL);
}

// The typed name, bare or as a path, is what OK (or Enter in the name box) hands back, also in another
// folder than the one shown, one the filter hides or one that does not exist (the caller names what it
// cannot take).
TEST_F(FileDialog, ATypedFileNameIsWhatOkHandsBack) {
    struct Case {
        const char* name;
        // A value starting with a slash is completed with the test's root before it is typed; any
        // other is typed as it stands. The expected value is always taken relative to the root.
        std::string typed;
        std::string expected;
        bool enter;
    };
    const std::vector<Case> cases = {{"bare name", "c.jpg", "/c.jpg", false},
                                     {"path in another folder", "/sub/inner.png", "/sub/inner.png", false},
                                     {"bare name and Enter", "c.jpg", "/c.jpg", true},
                                     {"path and Enter", "/sub/inner.png", "/sub/inner.png", true},
                                     {"a name the filter hides", "d.txt", "/d.txt", false},
                                     {"a path that does not exist", "/sub/gone.jpg", "/sub/gone.jpg", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete interface;
        make(0);
        // "/sub/inner.png" is typed as the full path below root, while "c.jpg" is typed bare and
        // must be resolved against the folder shown.
        const std::string typed = c.typed[0] == '/' ? root + c.typed : c.typed;
        // typeName has already given the box the focus, so Enter arrives there. No step waits for
        // the end: either way of accepting must close the dialog by itself.
        const int result = run({listed("a.jpg"), typeName(typed), c.enter ? key(WXK_RETURN) : clickOn(dialog->m_okButton)});
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(texts(interface->getSelectedURIs().get()),
                  std::vector<std::string>{treetest::text(fileURI(root + c.expected).get())});
    }
}

// A name copied from an older machine holds a Latin-1 byte: the name box shows U+FFFD for it, and the box
// given back unchanged, by OK or by Enter, still means that file; a name typed over it is taken as typed.
TEST_F(FileDialog, AChosenNameWithAByteThatIsNotUtf8) {
    // The file is created with this raw byte, while the list shows the replacement character. The
    // script therefore looks for the row by the displayed name and the result is compared with the
    // real one.
    const std::string name = "Caf\xE9 am Hafen.jpg";
    std::ofstream(root + "/" + name, std::ios::binary) << jpegBytes(wxColour(200, 40, 40));
    const std::string shown = "Caf\xEF\xBF\xBD am Hafen.jpg";
    const std::string path = root + "/" + name;
    // The expected URI is made from the path's own bytes. Made from the displayed name, it would
    // mean a file called with U+FFFD, which does not exist.
    P<vesk::IURI> real = vesk::uriFromPath(String::copyFromCodePage(path.c_str(), int(path.size())));
    struct Case {
        const char* what;
        bool intoBox;       // the box clicked into first: the list's choice is no longer what OK takes
        const char* typed;  // typed over the chosen name
        bool enter;         // Enter in the box instead of OK
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"OK", false, nullptr, false, treetest::text(real.get())},
        {"the box taken, then OK", true, nullptr, false, treetest::text(real.get())},
        {"the box taken, then Enter", true, nullptr, true, treetest::text(real.get())},
        {"another name typed, then OK", false, "c.jpg", false, treetest::text(fileURI(root + "/c.jpg").get())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete interface;
        make(0);
        wxString inBox;
        // The list is put together after make, because the clickOn steps added below take the
        // controls of this pass's dialog. The last step here waits until the selection has filled
        // the name box.
        std::vector<CScript::Step> steps = {listed(shown), clickRow(shown), [&] {
                                                inBox = dialog->m_fileNameText->GetValue();
                                                return !inBox.empty();
                                            }};
        // Clicking the box moves the focus there without changing its text, so the dialog has to
        // work out the file from a name it could only display in part.
        if (c.intoBox) steps.push_back(clickOn(dialog->m_fileNameText));
        if (c.typed) steps.push_back(typeName(c.typed));
        steps.push_back(c.enter ? key(WXK_RETURN) : clickOn(dialog->m_okButton));
        const int result = run(steps);
        EXPECT_EQ(inBox, wxString::FromUTF8(shown));
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(texts(interface->getSelectedURIs().get()), std::vector<std::string>{c.expected});
    }
}

TEST_F(FileDialog, AFileNameTypedAfterOpeningAFolder) {
    make(0);
    const int result = run({listed("a.jpg"), typeName(root + "/sub/"), clickOn(dialog->m_okButton),
                            [&] {
                                // Waits until the dialog itself reports the new folder, not just
                                // until the row is there, since a bare name is resolved against
                                // the current folder. The two empty steps after it give the dialog
                                // further turns before the name is typed.
                                P<vesk::IURI> shown = interface->getCurrentFolderURI();
                                return rowOf("inner.png") != -1 && !wxIsBusy() &&
                                       treetest::text(shown.get()) == treetest::text(folderURI(root + "/sub").get());
                            },
                            [] { return true; }, [] { return true; }, typeName("inner.png"),
                            clickOn(dialog->m_okButton)});
    EXPECT_EQ(result, wxID_OK);
    // The bare name now means the file in sub and not one in the folder where the dialog opened.
    EXPECT_EQ(texts(interface->getSelectedURIs().get()),
              std::vector<std::string>{treetest::text(fileURI(root + "/sub/inner.png").get())});
}

TEST_F(FileDialog, CheckBoxModeKeepsTheNameBoxForFilesAndNamesFolders) {
    // The trailing slash makes the URI built from this path name a folder. The byte is not valid
    // UTF-8, as in the test of the chosen file above.
    const std::string odd = root + "/Caf\xE9/";
    fs::create_directories(odd);
    make(0x01);
    wxString afterFile, afterFolder, afterOddFolder;
    const int result = run({listed("a.jpg"), typeName("kept"),
                            [&] {
                                P<vesk::IURI> file = fileURI(root + "/a.jpg");
                                // The handler is called directly, without clicking a check box.
                                // "kept", typed beforehand, is the marker: it must survive a file
                                // and be replaced by the last part of a folder's path, so .../sub
                                // gives "sub".
                                dialog->onItemCheckChanged(0, file.get());
                                afterFile = dialog->m_fileNameText->GetValue();
                                P<vesk::IURI> folder = folderURI(root + "/sub");
                                dialog->onItemCheckChanged(1, folder.get());
                                afterFolder = dialog->m_fileNameText->GetValue();
                                P<vesk::IURI> oddFolder =
                                    vesk::uriFromPath(String::copyFromCodePage(odd.c_str(), int(odd.size())));
                                dialog->onItemCheckChanged(1, oddFolder.get());
                                afterOddFolder = dialog->m_fileNameText->GetValue();
                                return true;
                            },
                            clickOn(dialog->m_cancelButton)});
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(afterFile, "kept");
    EXPECT_EQ(afterFolder, "sub");
    // A Latin-1 byte of the name shows as U+FFFD.
    EXPECT_EQ(afterOddFolder, wxString::FromUTF8("Caf\xEF\xBF\xBD"));
}

// Folders of the "fake" scheme list scripted pictures.
class CFakeFileSystem : public CScriptFileSystem {
public:
    // Claims only its own scheme, so the file URIs in the same array are not taken for its own.
    bool supportsURI(const vesk::IURI& uri) override { return uri.isScheme("fake"); }
};

TEST_F(FileDialog, OtherFileSystemsAreSearchedAndLocalFoldersKept) {
    P<CFakeFileSystem> fake(adopt(new CFakeFileSystem()));
    // notes.txt is there to be left out: the chosen type is the images, and the two pictures are
    // the ones expected back.
    fake->entries = {{"one.jpg"}, {"notes.txt"}, {"two.png"}};
    // The manager is global to the process, so the file system has to be taken out again below, or
    // later tests would find it there too.
    vesk::getGlobal<vesk::IFileSystemManager>()->addFileSystem(fake);
    make(0x80);
    // The run fills the type combo.
    run({[&] {
        dialog->endModal(wxID_CANCEL);
        return true;
    }});
    P<vesk::IArray> chosen = vesk::createArray(10);
    P<vesk::IURI> local = folderURI(root + "/sub");
    P<vesk::IURI> remote(vesk::adopt(new vesk::CURI("fake://device/pictures/")));
    chosen->add(local.get());
    chosen->add(remote.get());
    // Needs the earlier run: the filter goes by the type combo, which is empty until the dialog
    // has been shown.
    P<vesk::IArray> collected = dialog->collectFiles(chosen);
    vesk::getGlobal<vesk::IFileSystemManager>()->removeFileSystem(fake);
    std::vector<std::string> got;
    for (int32_t i = 0; i < collected->getCount(); ++i)
        got.push_back(treetest::text(vesk::dynamicCast<vesk::IURI>(collected->get(i))));
    // Compared without sorting, so the order counts: the pictures found come first and the local
    // folder last, though it was added first. The folder is returned as itself; its inner.png is
    // not listed.
    EXPECT_EQ(got, (std::vector<std::string>{"file:///d/one.jpg", "file:///d/two.png", treetest::text(local.get())}));
}

// The images the program registers at start.
class ImageLoaders : public ::testing::Environment {
public:
    // Environments are set up in the order in which main adds them, so this runs after wx is ready
    // and before the first test. Without the loaders the dialog's preview would have nothing to
    // decode its pictures with.
    void SetUp() override {
        auto& images = vesk::getGlobal<vesk::gui::IImageManager>();
        images->addLoader(vesk::create<vesk::gui::format::mng::CMNGLoader>());
        images->addLoader(vesk::create<vesk::gui::format::jpg::CJPGLoader>());
    }
};

// Stays -1 when no window manager is started. main stops the process only for a value above 0,
// which also covers a fork that failed and returned -1.
pid_t g_windowManager = -1;

}  // namespace

// Focus, pointer and window placement as a desktop has them: a display of our own with openbox.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Comes before anything that opens a window, since the window manager and wx both have to use
    // this display.
    vesk::test::CPrivateDisplay display;
    common::test::usePrivateDisplay(display);
    // Listing the tests runs none of them, so the window manager is not started for it.
    if (!::testing::GTEST_FLAG(list_tests)) {
        const char* shown = getenv("DISPLAY");
        const std::string name = shown ? shown : "";
        // No output means that openbox is not installed; the tests then run on the display without
        // a window manager.
        if (!vesk::test::runOnDisplay(name, "command -v openbox").empty()) {
            g_windowManager = fork();
            if (g_windowManager == 0) {
                // On success this never returns. If it fails, _exit ends the child at once without
                // running the exit handlers and static destructors copied from the parent, which
                // would act on the parent's test home.
                execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
                _exit(127);
            }
            // Up to 100 tries with 50 ms between them, so about 5 seconds. The property names a
            // window once a window manager is running. If none appears in that time the tests
            // start all the same.
            for (int i = 0; i < 100; ++i) {
                if (vesk::test::runOnDisplay(name, "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                        .find("window id") != std::string::npos)
                    break;
                usleep(50000);
            }
        }
    }
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("filefoldersctrldialog_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    ::testing::AddGlobalTestEnvironment(new ImageLoaders());
    const int result = RUN_ALL_TESTS();
    // Writes out buffered output before the process is ended by the last call in main.
    std::fflush(nullptr);
    if (g_windowManager > 0) {
        // The window manager is asked to stop and then waited for, so it is not left behind as a
        // running or unreaped child.
        kill(g_windowManager, SIGTERM);
        waitpid(g_windowManager, nullptr, 0);
    }
    // Takes the test result as the exit code and ends the process, so main needs no return after
    // it.
    vesk::test::exitRemovingTestHomes(result);
}
