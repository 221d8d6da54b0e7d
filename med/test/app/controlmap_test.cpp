// The map of the shown windows that scripts ask the program for: each control where it is and what of it
// is in sight, the canvas's tiles and the time line's items where a click finds them, written on SIGUSR1.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include "graphics/components/GraphicControls.h"
#include "graphics/components/View.h"
#include "med/app/ControlMap.h"
#include "med/services/DivadAvidavApp.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/TrackListBox.h"
#include "med_test_support.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;

std::string rect(const wxRect& r) {
    return "[" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height) + "]";
}

// The map's entry of the control named name, from its name to the end of its own fields.
std::string entryOf(const std::string& map, const std::string& name) {
    const size_t at = map.find("\"name\":\"" + name + "\"");
    if (at == std::string::npos) return std::string();
    return map.substr(at, map.find('}', at) - at);
}

void pump() { vesk::test::pumpUntilQuiet(true, 2000); }

class ControlMapTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_frame) m_frame->Destroy();
        pump();
    }
    wxFrame* m_frame = nullptr;
};

// Each shown control with its screen rectangle and the part its parents leave in sight; hidden ones are
// left out; texts are JSON whatever they hold.
TEST_F(ControlMapTest, ShownControlsWithTheirPlaceAndThePartInSight) {
    m_frame = new wxFrame(nullptr, wxID_ANY, "map", wxPoint(20, 30), wxSize(400, 300));
    // The frame sizes its only child to its client area; the holder inside keeps its own size.
    auto* outer = new wxPanel(m_frame, wxID_ANY);
    auto* panel = new wxPanel(outer, wxID_ANY, wxPoint(0, 0), wxSize(200, 150), 0, "HolderPanel");
    auto* inside = new wxButton(panel, 6001, "&Go \"now\"\\", wxPoint(10, 10), wxSize(80, 30), 0, wxDefaultValidator,
                                "InsideButton");
    auto* cut = new wxButton(panel, 6002, "Cut", wxPoint(150, 100), wxSize(100, 80), 0, wxDefaultValidator, "CutButton");
    auto* hidden = new wxButton(panel, 6003, "Hidden", wxPoint(10, 60), wxSize(80, 30), 0, wxDefaultValidator,
                                "HiddenButton");
    inside->SetToolTip("Line one\nline two");
    hidden->Hide();
    m_frame->Show();
    pump();
    const std::string map = med::controlMapJson();

    const struct {
        const char* name;
        wxWindow* control;
        std::string fields;
    } cases[] = {
        {"InsideButton", inside, "\"id\":6001,\"label\":\"Go \\\"now\\\"\\\\\",\"tip\":\"Line one\\u000aline two\""},
        {"CutButton", cut, "\"id\":6002,\"label\":\"Cut\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string entry = entryOf(map, c.name);
        ASSERT_FALSE(entry.empty()) << map;
        EXPECT_NE(entry.find(c.fields), std::string::npos) << entry;
        const wxRect screen = c.control->GetScreenRect();
        wxRect seen = screen;
        seen.Intersect(wxRect(panel->ClientToScreen(wxPoint(0, 0)), panel->GetClientSize()));
        EXPECT_NE(entry.find("\"rect\":" + rect(screen) + ",\"seen\":" + rect(seen)), std::string::npos) << entry;
    }
    EXPECT_NE(cut->GetScreenRect(), wxRect(cut->GetScreenRect()).Intersect(panel->GetScreenRect()))
        << "the case needs a control reaching past its parent";
    EXPECT_TRUE(entryOf(map, "HiddenButton").empty()) << "a hidden control is listed: " << map;
    // The window itself, by its title and X window.
    EXPECT_NE(map.find("\"title\":\"map\""), std::string::npos) << map;
}

// The real main window: the canvas's tiles with their commands, and every item of the time line with a
// point where the time line's own hit test finds that very item.
TEST_F(ControlMapTest, TheMainWindowsTilesAndTimeLineItems) {
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
    vesk::getGlobal<med::CDivadAvidavApp>() = app;
    app->setLogManager(vesk::create<med::test::CRecordingLog>());
    app->getSettings().language = "en-us";
    ASSERT_TRUE(app->onInit());
    auto* frame = new med::CSlideshowEditorFrame(nullptr);
    m_frame = frame;
    frame->rebuildMenuBar();
    frame->Show();
    pump();
    const fs::path picture = g_root / "beach.jpg";
    wxImage(64, 48).SaveFile(wxString::FromUTF8(picture.string()), wxBITMAP_TYPE_JPEG);
    for (int i = 0; i < 3; ++i)
        frame->getTrackList()->addPicture(wxFileName(wxString::FromUTF8(picture.string())), 4, -1, true);
    frame->keepTimelineHeight();
    pump();
    const std::string map = med::controlMapJson();

    EXPECT_NE(map.find("\"command\":6207,\"label\":\"New shape\""), std::string::npos) << "no New shape tile";
    EXPECT_NE(map.find("\"label\":\"File\""), std::string::npos) << "no File menu";
    const std::regex item("\"row\":(\\d+),\"index\":(\\d+),\"kind\":\"(\\w+)\"[^}]*\"point\":\\[(-?\\d+),(-?\\d+)\\]");
    med::CTrackListBox* list = frame->getTrackList();
    int pictures = 0;
    for (auto it = std::sregex_iterator(map.begin(), map.end(), item); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const wxPoint at = list->ScreenToClient(wxPoint(std::stoi(m[4]), std::stoi(m[5])));
        int offsetX = 0, offsetY = 0, index = -1;
        auto* hit = list->itemAtPoint(at.x, at.y, offsetX, offsetY, index);
        ASSERT_NE(hit, nullptr) << m.str();
        EXPECT_EQ(index, std::stoi(m[2])) << m.str();
        EXPECT_EQ(list->rowAtY(at.y), std::stoi(m[1])) << m.str();
        if (m[3] == "CTrackListBoxPictureItem") ++pictures;
    }
    EXPECT_EQ(pictures, 3) << map;
}

// Asked by SIGUSR1, the program writes the map whole into the file the environment names.
TEST_F(ControlMapTest, TheSignalWritesTheMapIntoTheNamedFile) {
    ::unsetenv("FRAMELOOM_CONTROL_MAP");
    EXPECT_FALSE(med::offerControlMap()) << "offered without a file to write";
    const fs::path file = g_root / "map.json";
    ::setenv("FRAMELOOM_CONTROL_MAP", file.c_str(), 1);
    ASSERT_TRUE(med::offerControlMap());
    m_frame = new wxFrame(nullptr, wxID_ANY, "asked", wxPoint(20, 30), wxSize(300, 200));
    new wxButton(m_frame, 6010, "Ask", wxPoint(5, 5), wxSize(60, 30), 0, wxDefaultValidator, "AskButton");
    m_frame->Show();
    pump();
    ASSERT_EQ(::raise(SIGUSR1), 0);
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return fs::exists(file); }, 5000, true)) << "no map written in 5 s";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("{\"windows\":[", 0), 0u) << text.str();
    EXPECT_FALSE(entryOf(text.str(), "AskButton").empty()) << text.str();
    EXPECT_FALSE(fs::exists(file.string() + ".part")) << "the part file stayed";
}

}  // namespace

int main(int argc, char** argv) {
    vesk::test::CPrivateDisplay display;
    if (display.start()) ::setenv("DISPLAY", display.name().c_str(), 1);
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med-controlmap", g_root);
}
