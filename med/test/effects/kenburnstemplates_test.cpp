// The Ken Burns templates: the file and its reader, the shipped built-in templates, the tile list of
// built-in and user templates with what its end writes, and the name dialog.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "../../../vesk/test/pump_support.h"
#include "common/components/wx/Accessible.h"
#include "common/skin/SkinnedMessageDialog.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/effects/KenBurnsNameDialog.h"
#include "med/effects/KenBurnsTemplates.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
using med::CKenBurnsEffectList;
using med::CKenBurnsEffectListLoader;

// Base folder for the files the tests write. It starts empty and is handed to runInPrivateHome by
// main.
fs::path g_root;
const wxString kProgram = MED_BIN_DIR;

// A file that cannot be opened gives an empty string, so a comparison of contents alone does not
// tell a missing file from an empty one.
std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

wxFileName fileName(const fs::path& path) { return wxFileName(wxString::FromUTF8(path.c_str())); }

// Replaces a file of the same name. The stream is a temporary that closes at the end of its
// statement, so the text is on disk before the path is returned.
fs::path writeFile(const std::string& name, const std::string& body) {
    const fs::path path = g_root / name;
    std::ofstream(path) << body;
    return path;
}

std::string floats(double sx, double sy, double sz, double ex, double ey, double ez) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "<float name=\"startx\" value=\"%f\"/><float name=\"starty\" value=\"%f\"/>"
                  "<float name=\"startz\" value=\"%f\"/><float name=\"endx\" value=\"%f\"/>"
                  "<float name=\"endy\" value=\"%f\"/><float name=\"endz\" value=\"%f\"/>",
                  sx, sy, sz, ex, ey, ez);
    return text;
}

// The effect elements of a saved file, as (attributes, number of float children).
struct Effect {
    std::map<std::string, std::string> attributes;
    int floats = 0;
};
// Parses with wxXmlDocument and not with the loader, so what a list saved is checked apart from
// the reader under test. An empty result can mean no file, a wrong root or an empty list;
// hasEffects is true only when an effects element was found.
std::vector<Effect> effectsOf(const fs::path& path, bool* hasEffects = nullptr) {
    wxXmlDocument document(wxString::FromUTF8(path.c_str()));
    std::vector<Effect> out;
    if (hasEffects) *hasEffects = false;
    // IsOk comes first because a document that failed to load has no root to ask for its name.
    if (!document.IsOk() || document.GetRoot()->GetName() != "divadavidav") return out;
    for (wxXmlNode* effects = document.GetRoot()->GetChildren(); effects; effects = effects->GetNext()) {
        if (effects->GetName() != "effects") continue;
        if (hasEffects) *hasEffects = true;
        for (wxXmlNode* e = effects->GetChildren(); e; e = e->GetNext()) {
            // Text and comments between the elements are nodes too and must not count as effects.
            if (e->GetType() != wxXML_ELEMENT_NODE) continue;
            Effect effect;
            for (wxXmlAttribute* a = e->GetAttributes(); a; a = a->GetNext())
                effect.attributes[a->GetName().utf8_string()] = a->GetValue().utf8_string();
            for (wxXmlNode* f = e->GetChildren(); f; f = f->GetNext())
                if (f->GetName() == "float") ++effect.floats;
            out.push_back(effect);
        }
    }
    return out;
}

class Templates : public ::testing::Test {
protected:
    void SetUp() override {
        // The resource handlers and the loaded XRC file are shared by the whole process, so only
        // the first test loads them. A failed load leaves this false, and the next test tries
        // again.
        static bool loaded = false;
        if (!loaded) {
            wxXmlResource::Get()->InitAllHandlers();
            loaded = wxXmlResource::Get()->Load(kProgram + "/skins/default/med.xrc");
        }
        ASSERT_TRUE(loaded);
        // Each test gets its own application, made without onInit. The former global is kept and
        // put back in TearDown.
        app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(kProgram));
        app->setLogManager(log);
        savedApp = vesk::getGlobal<med::CDivadAvidavApp>();
        vesk::getGlobal<med::CDivadAvidavApp>() = app;
        // The index is reset through the class and not through one manager, so it is cleared both
        // before this skin is set up and after it is gone.
        med::CSkinManager::resetSkinFileIndex();
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName(kProgram + "/skins/default"), wxFileName()));
        frame = new wxFrame(nullptr, wxID_ANY, "templates", wxDefaultPosition, wxSize(400, 300));
        frame->Show();
    }
    void TearDown() override {
        frame->Destroy();
        // The condition never becomes true, so it does not cut the pumping short. The frame's
        // delayed deletion gets its chance to run here, while the skin and the application are
        // still in place.
        vesk::test::pumpEvents([] { return false; }, 20, true);
        skin.reset();
        med::CSkinManager::resetSkinFileIndex();
        app->setLogManager(nullptr);
        vesk::getGlobal<med::CDivadAvidavApp>() = savedApp;
    }
    // The file a list works on when it is given no name. It outlives a single test, so tests that
    // count on the built-in rows alone remove it first.
    fs::path userFile() const { return fs::path(app->getUserDataDir().GetPath().utf8_string()) / "kenburns_effects.xml"; }
    // The frame owns the list, but tests call Destroy themselves because the end of a list is what
    // saves it. A list is a child window and not a top-level one, so Destroy deletes it at once
    // and the file can be read on the next line.
    CKenBurnsEffectList* list(const fs::path& file = {}) {
        return new CKenBurnsEffectList(frame, 6579, file.empty() ? wxFileName() : fileName(file));
    }

    vesk::P<med::CDivadAvidavApp> app, savedApp;
    vesk::P<med::test::CRecordingLog> log = vesk::create<med::test::CRecordingLog>();
    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    wxFrame* frame = nullptr;
};

TEST_F(Templates, TheShippedBuiltInsCarryTextIdsTextsAndPicturesTheSkinHolds) {
    const auto builtIn = app->getKenBurnsTemplates();
    ASSERT_EQ(builtIn->getCount(), 6);
    EXPECT_EQ(app->getKenBurnsTemplates().get(), builtIn.get()) << "read once and shared";
    // Being a set, it ends with fewer than six entries if two templates share a picture.
    std::set<wxString> pictures;
    for (int i = 0; i < builtIn->getCount(); ++i) {
        const auto item = builtIn->getItem(i);
        SCOPED_TRACE(med::toWx(item->getText()));
        EXPECT_TRUE(med::toWx(item->getTextId()).StartsWith("med.CKenBurnsEffectList."));
        EXPECT_FALSE(item->getText().isEmpty());
        EXPECT_TRUE(vesk::getGlobal<med::CSkinManager>()->findSkinFile(med::toWx(item->getImg())).FileExists());
        pictures.insert(med::toWx(item->getImg()));
        EXPECT_EQ(item->getParams()->getType(), med::kbet_custom);
        const auto p = item->getParams();
        // A movement whose start equals its end in x, y and z would show a still picture; one
        // differing value is enough.
        EXPECT_FALSE(p->getStartX() == p->getEndX() && p->getStartY() == p->getEndY() && p->getStartZ() == p->getEndZ())
            << "a template moves";
    }
    EXPECT_EQ(pictures.size(), 6u);
}

TEST_F(Templates, WithoutAUserFileTheListShowsTheBuiltInsAndItsEndWritesAnEmptyList) {
    fs::remove(userFile());
    auto* l = list();
    EXPECT_EQ(l->getCount(), 6);
    EXPECT_EQ(l->getItemCount(), 6);
    // Six rows must give the six different indices 0 to 5, so no two built-ins share an image.
    std::set<int> images;
    for (int row = 0; row < 6; ++row) {
        EXPECT_FALSE(l->isUserTemplate(row));
        EXPECT_EQ(l->OnGetItemText(row), l->getToolTipText(row)) << "named under its picture";
        images.insert(l->OnGetItemImage(row));
    }
    EXPECT_EQ(images, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(l->getToolTipText(0), "Zoom in");
    // Rows -1 and 6 lie just outside the valid range 0 to 5: the text is then empty and the
    // movement null, with no failure.
    EXPECT_EQ(l->getToolTipText(-1), "");
    EXPECT_EQ(l->getParams(6).get(), nullptr);
    l->Destroy();
    // Needed beside the empty result, which a missing file would give as well. Here the file must
    // exist and hold an effects element with nothing in it.
    bool hasEffects = false;
    EXPECT_TRUE(effectsOf(userFile(), &hasEffects).empty());
    EXPECT_TRUE(hasEffects) << readAll(userFile());
}

TEST_F(Templates, AssistiveToolsHearTheChosenTilesName) {
    auto* l = list();
    EXPECT_EQ(common::components::wx::accessibleNameOf(l), "Effects");
    // Sends the press to the list's handler without a real pointer; the position is the only thing
    // set.
    const auto click = [&](const wxPoint& at) {
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetPosition(at);
        l->GetEventHandler()->ProcessEvent(press);
    };
    l->SetSize(wxSize(400, 200));
    // Row 1 comes before row 0 so that the second click has to move the choice and not merely
    // confirm it.
    for (long row : {1L, 0L}) {
        click(l->getTileRect(row).GetPosition() + wxPoint(5, 5));
        EXPECT_EQ(common::components::wx::accessibleNameOf(l), "Effects: " + l->getToolTipText(row)) << row;
    }
    // The far corner of the 400 by 200 list, beyond the last tile. A press there clears the
    // choice, and the name falls back to the bare one.
    click(wxPoint(399, 199));
    EXPECT_EQ(common::components::wx::accessibleNameOf(l), "Effects") << "nothing chosen";
    l->Destroy();
}

// Each template's name is drawn under its picture, whole, in its cell's width and height, at both scales.
TEST_F(Templates, EachTileIsNamedUnderItsPictureInsideItsCell) {
    for (const int dpi : {96, 144}) {
        // Set before the list is made, so that the list lays out its tiles at this scale.
        med::test::ScopedDpi scale(dpi);
        auto* l = list();
        // This is a user change, so Destroy writes it to the default user file and the second
        // round reads it back. The row count therefore differs between rounds and is checked only
        // for a minimum.
        l->addTemplate("My own slow pan", med::CKenBurnsParams());
        l->SetSize(wxSize(400, 400));
        wxClientDC dc(l);
        // The device context must use the list's font, or the measured widths and heights would
        // not be those of the drawn text.
        dc.SetFont(l->GetFont());
        ASSERT_GE(l->getCount(), 2);
        for (long row = 0; row < l->getCount(); ++row) {
            SCOPED_TRACE(::testing::Message() << "row " << row << " at " << dpi << " dpi");
            const wxString name = l->getToolTipText(row);
            ASSERT_FALSE(name.empty());
            EXPECT_EQ(l->OnGetItemText(row), name);
            const auto lines = l->getTileTextLines(dc, row);
            // Joining the lines with single spaces must give the name back, which proves that it
            // was broken at spaces and neither shortened nor cut. The '\0' turns off escaping in
            // wxJoin.
            EXPECT_EQ(wxJoin(wxArrayString(lines.size(), lines.data()), ' ', '\0'), name);
            const wxRect cell = l->getTileRect(row);
            // The text begins below the picture: a margin of 2, the scaled picture height and a
            // gap of 1. Each line then adds its own height. With a picture of 48 and two lines of
            // 15, the bottom is 51 + 30 = 81, which the cell must be able to hold.
            int bottom = 2 + med::scaleForDpi(48) + 1;
            for (const wxString& line : lines) {
                EXPECT_LE(dc.GetTextExtent(line).x, cell.width) << line;
                bottom += dc.GetTextExtent(line).y;
            }
            EXPECT_LE(bottom, cell.height);
        }
        l->Destroy();
    }
}

TEST_F(Templates, AnAddedTemplateIsWrittenWithItsTextAndSixFloatsOnly) {
    const fs::path file = g_root / "add.xml";
    fs::remove(file);
    auto* l = list(file);
    med::CKenBurnsParams movement;
    movement.setStart(0.1, -0.2, 0.05);
    movement.setEnd(-0.3, 0.25, 0.2);
    l->addTemplate("Pan", movement);
    // User templates follow the six built-ins, so the first one added is row 6.
    ASSERT_EQ(l->getCount(), 7);
    EXPECT_TRUE(l->isUserTemplate(6));
    EXPECT_EQ(l->getToolTipText(6), "Pan");
    EXPECT_GE(l->OnGetItemImage(6), 0) << "the user template picture";
    const auto p = l->getParams(6);
    // The list keeps a movement of its own. The caller's is a local object, so a stored pointer to
    // it would dangle.
    EXPECT_NE(p.get(), &movement);
    EXPECT_DOUBLE_EQ(p->getStartY(), -0.2);
    EXPECT_DOUBLE_EQ(p->getEndZ(), 0.2);
    l->Destroy();
    const auto effects = effectsOf(file);
    ASSERT_EQ(effects.size(), 1u) << readAll(file);
    // The whole attribute map is compared, so a textid or img attribute written for a user
    // template would fail here.
    EXPECT_EQ(effects[0].attributes, (std::map<std::string, std::string>{{"text", "Pan"}}));
    EXPECT_EQ(effects[0].floats, 6);
    // Read back, the values are the movement's.
    CKenBurnsEffectListLoader loader;
    loader.load(fileName(file));
    ASSERT_EQ(loader.getCount(), 1);
    EXPECT_NEAR(loader.getItem(0)->getParams()->getStartX(), 0.1, 1e-6);
    EXPECT_NEAR(loader.getItem(0)->getParams()->getEndY(), 0.25, 1e-6);
}

TEST_F(Templates, RemovingABuiltInRowChangesNothingRemovingAUserRowDoes) {
    // Two user templates, which become rows 6 and 7 behind the built-ins.
    const fs::path file = writeFile("remove.xml", "<divadavidav><effects><effect text=\"A\">" + floats(0, 0, 0, 0, 0, 0.1) +
                                                      "</effect><effect text=\"B\">" + floats(0, 0, 0.1, 0, 0, 0) +
                                                      "</effect></effects></divadavidav>");
    const std::string before = readAll(file);
    auto* l = list(file);
    ASSERT_EQ(l->getCount(), 8);
    // Row 2 is a built-in: the call is ignored and must not mark the list as changed, since that
    // mark would lead to a save.
    l->removeTemplate(2);
    EXPECT_EQ(l->getCount(), 8);
    EXPECT_FALSE(l->hasUserChanges());
    EXPECT_EQ(l->getToolTipText(7), "B");
    l->Destroy();
    EXPECT_EQ(readAll(file), before) << "nothing changed, nothing written";

    l = list(file);
    l->removeTemplate(6);
    EXPECT_EQ(l->getCount(), 7);
    // B moves up from row 7 to row 6, so row numbers held from before a removal no longer fit.
    EXPECT_EQ(l->getToolTipText(6), "B");
    l->Destroy();
    const auto effects = effectsOf(file);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].attributes.at("text"), "B");
}

TEST_F(Templates, AnUnchangedListDestroyedLastKeepsWhatAnotherListAdded) {
    const fs::path file = writeFile("two.xml", "<divadavidav><effects/></divadavidav>");
    // Both lists read the file while it is still empty, so the first never learns of the template
    // added through the second.
    auto* first = list(file);
    auto* second = list(file);
    second->addTemplate("Mine", med::CKenBurnsParams());
    second->Destroy();
    // The first list still holds its old, empty state. Saving it here would wipe out the new
    // template, so a list without changes must leave an existing file alone.
    first->Destroy();
    const auto effects = effectsOf(file);
    ASSERT_EQ(effects.size(), 1u) << readAll(file);
    EXPECT_EQ(effects[0].attributes.at("text"), "Mine");
}

TEST_F(Templates, AFailedSaveLogsTheFailureAndKeepsTheOldFile) {
    // A folder that cannot be written (root writes anyway), and a folder in the temporary file's place.
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only folder" : "blocked temporary file");
        // Permission bits do not stop root, so the save would succeed and this case would prove
        // nothing.
        if (readOnly && ::geteuid() == 0) continue;
        const fs::path folder = g_root / (readOnly ? "readonly" : "blocked");
        fs::create_directories(folder);
        const fs::path file = folder / "kenburns_effects.xml";
        std::ofstream(file) << "<divadavidav><effects><effect text=\"Old\">" << floats(0, 0, 0, 0, 0, 0.1)
                            << "</effect></effects></divadavidav>";
        const std::string before = readAll(file);
        // The folder stays readable and searchable, so the list can still load the old template
        // and only the save fails. In the other case a directory occupies the name with .tmp
        // added, which cannot be opened as a file for writing.
        if (readOnly)
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        else
            fs::create_directories(file.string() + ".tmp");
        // Cleared so that the single entry expected below can only come from this list.
        log->entries.clear();
        auto* l = list(file);
        l->addTemplate("New", med::CKenBurnsParams());
        l->Destroy();
        // Given back before the checks, so a failing check cannot leave a folder behind that is
        // hard to remove.
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(readAll(file), before);
        // Checked only for the read-only folder, because in the other case the test itself made
        // something of that name.
        if (readOnly) { EXPECT_FALSE(fs::exists(file.string() + ".tmp")); }
        ASSERT_EQ(log->entries.size(), 1u);
        EXPECT_NE(log->entries[0].Find("kenburns_effects.xml"), wxNOT_FOUND) << log->entries[0];
    }
}

TEST_F(Templates, TheReaderKeepsWhatItReadBeforeAValueThatIsNoNumber) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> texts;
    };
    // Each case gives a file body and the template texts that must remain. In the broken one, A is
    // complete and kept, B is dropped for its value abc, and C is never reached although nothing
    // is wrong with it. An empty body stands for no file at all.
    const std::vector<Case> cases = {
        {"no file", "", {}},
        {"not xml", "effects", {}},
        {"no effects element", "<divadavidav><effect text=\"A\"/></divadavidav>", {}},
        {"any root name", "<other><effects><effect text=\"A\"/></effects></other>", {"A"}},
        {"a broken value ends the reading",
         "<divadavidav><effects><effect text=\"A\">" + floats(0.1, 0, 0, 0, 0, 0) +
             "</effect><effect text=\"B\"><float name=\"startx\" value=\"abc\"/></effect>"
             "<effect text=\"C\"/></effects></divadavidav>",
         {"A"}},
        {"other children are skipped", "<d><effects><x/><effect textid=\"k.a\" text=\"A\" img=\"i.png\"/></effects></d>",
         {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = g_root / "reader.xml";
        fs::remove(file);
        if (!c.body.empty()) std::ofstream(file) << c.body;
        CKenBurnsEffectListLoader loader;
        // An item is already there before the load, so each case also shows that load discards
        // earlier contents, even when there is no file to read.
        loader.add(vesk::create<med::CKenBurnsEffectListLoaderItem>());
        loader.load(fileName(file));
        std::vector<std::string> texts;
        for (int i = 0; i < loader.getCount(); ++i) texts.push_back(med::toWx(loader.getItem(i)->getText()).utf8_string());
        EXPECT_EQ(texts, c.texts);
    }
    // The list opens on such a file with the templates read.
    const fs::path file = writeFile("broken.xml", cases[4].body);
    auto* l = list(file);
    // Six built-ins and the one template read before the broken value.
    EXPECT_EQ(l->getCount(), 7);
    EXPECT_NEAR(l->getParams(6)->getStartX(), 0.1, 1e-6);
    l->Destroy();
}

TEST_F(Templates, TheTooltipFollowsThePointerOverTheTiles) {
    // With only the six built-ins, the lower right corner used below stays free of tiles.
    fs::remove(userFile());
    auto* l = list();
    l->SetSize(400, 300);
    const wxRect third = l->getTileRect(2);
    ASSERT_FALSE(third.IsEmpty());
    EXPECT_EQ(l->hitTest(third.GetPosition() + wxPoint(3, 3)), 2);
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(third.GetPosition() + wxPoint(3, 3));
    l->GetEventHandler()->ProcessEvent(motion);
    EXPECT_EQ(l->getToolTip()->isTracking(), true);
    // The same event is sent again with a position that hits no tile, where hitTest gives -1 and
    // the tooltip must stop following.
    motion.SetPosition(wxPoint(390, 290));
    EXPECT_EQ(l->hitTest(motion.GetPosition()), -1);
    l->GetEventHandler()->ProcessEvent(motion);
    EXPECT_FALSE(l->getToolTip()->isTracking());
    l->Destroy();
}

// Presses a button of the dialog once it is modal, or answers the message box that shows.
class Script : public wxTimer {
public:
    std::function<bool()> step;
    // Repeats every 30 ms until step returns true. It can be started before the dialog opens,
    // because ticks arrive only once an event loop runs, and the modal loop is such a loop.
    explicit Script(std::function<bool()> s) : step(std::move(s)) { Start(30); }
    void Notify() override {
        if (step()) Stop();
    }
};

// Searches only below the given dialog, so a button of the same name in another window is not
// found. The click is handled inside this call; if it opens a modal box, the call returns only
// after that box has closed.
void press(wxWindow* dialog, const char* name) {
    auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByName(name, dialog));
    ASSERT_NE(button, nullptr) << name;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// The program's box: the skinned one, or GTK's without a skin. Answers OK and gives its text; empty
// while none shows.
std::string answerShownBox() {
    for (wxWindow* top : wxTopLevelWindows) {
        auto* box = dynamic_cast<common::skin::CSkinnedMessageDialog*>(top);
        if (!box || !box->IsShown() || !box->getButton(wxID_OK)) continue;
        // Read before the click, which may end the box.
        const std::string text = box->getMessageLabel()->GetLabel().utf8_string();
        wxButton* ok = box->getButton(wxID_OK);
        wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
        return text;
    }
    // No skinned box is showing, so GTK's own top-level windows are searched.
    std::string text;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        gchar* value = nullptr;
        // g_object_get hands out a copy of the string, which has to be freed here.
        g_object_get(w->data, "text", &value, nullptr);
        // A box without text gives "?", because an empty result means to the caller that no box
        // was found.
        text = value ? value : "?";
        g_free(value);
        gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
        break;
    }
    // The caller owns the list but not the windows in it, so only the list is freed.
    g_list_free(windows);
    return text;
}

TEST_F(Templates, TheNameDialogRefusesOkWithoutAName) {
    med::CKenBurnsNameDialog dialog(frame);
    std::string boxMessage;
    // Lets the first script press OK just once. It keeps ticking afterwards, also through the
    // second editName, and does nothing more.
    int stage = 0;
    Script script([&] {
        if (!dialog.IsModal()) return false;
        if (stage == 0) {
            ++stage;
            press(&dialog, "OkButton");  // opens the box, modal inside this call
            return false;
        }
        return false;
    });
    // The box's own script: read it and close it with OK.
    Script answer([&] {
        boxMessage = answerShownBox();
        return !boxMessage.empty();
    });
    // Waits until the box has been answered, then enters a name and presses OK again, which ends
    // the dialog.
    Script finish([&] {
        if (boxMessage.empty() || !dialog.IsModal()) return false;
        EXPECT_TRUE(dialog.IsShown()) << "still open after the refused OK";
        dialog.getNameEdit()->SetValue("Slow pan");
        press(&dialog, "OkButton");
        return true;
    });
    wxString name;
    // Runs the modal loop in which the three scripts above do their work; they must exist before
    // this call, or nothing would close the dialog.
    EXPECT_TRUE(dialog.editName(name));
    EXPECT_EQ(boxMessage, "Please enter a name for the template.");
    EXPECT_EQ(name, "Slow pan");

    // Made after the first run has returned, so it acts only on the second. The edit field is
    // changed before Cancel to show that the text does not reach the caller's name.
    Script cancel([&] {
        if (!dialog.IsModal()) return false;
        dialog.getNameEdit()->SetValue("Changed");
        press(&dialog, "CancelButton");
        return true;
    });
    EXPECT_FALSE(dialog.editName(name));
    EXPECT_EQ(name, "Slow pan");
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_kenburnstemplates_test", g_root); }
