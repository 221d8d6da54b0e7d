// Transitions and filters: parameters from their "param" elements, descriptor files and the
// catalogue over folders the tests write.
#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/image.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "med/services/DivadAvidavApp.h"
#include "med/services/PluginItem.h"
#include "med_test_support.h"
#include "vesk/Exception.h"
#include "wxutil/EditorError.h"

namespace {

namespace fs = std::filesystem;
using med::CError;
using med::CPluginParams;
using med::test::CRecordingLog;

// The descriptor folders of these tests are created below this path. Main passes it to
// runInPrivateHome and nothing else sets it, so a CFolder must not be made before main runs.
fs::path g_root;

// A "param" element from its text.
struct SParam {
    // The document owns the node tree, so the reference from node() is valid only while this
    // SParam lives. Keep it in a named variable when the node is used in later statements.
    wxXmlDocument document;
    explicit SParam(const std::string& xml) {
        wxStringInputStream in(wxString::FromUTF8(xml));
        EXPECT_TRUE(document.Load(in)) << xml;
    }
    const wxXmlNode& node() const { return *document.GetRoot(); }
};

// Turns the values into one line for comparison, in the order of names and not in the order they
// are stored. Names without a value are left out, and a value of some other class shows as a bare
// "name=".
std::string describe(const vesk::P<med::CExtraParamsImpl>& values, const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) {
        vesk::P<med::CExtraParamsValue> value = values->find(wxString::FromUTF8(name));
        if (!value) continue;
        out += name + "=";
        // Floats are printed as whole tenths, so -1.0 reads "-10/10" and 0.5 reads "5/10". Each
        // entry ends in a space, which the expected strings must carry too.
        if (auto* f = dynamic_cast<med::CExtraParamsFloatValue*>(value.get()))
            out += std::to_string(int(f->getValue() * 10)) + "/10 ";
        else if (auto* i = dynamic_cast<med::CExtraParamsIntegerValue*>(value.get()))
            out += std::to_string(i->getValue()) + " ";
        else if (auto* t = dynamic_cast<med::CExtraParamsStringValue*>(value.get()))
            out += std::string(t->getText().utf8_str()) + " ";
    }
    return out;
}

TEST(PluginParams, ValuesFromRangesListsAndDefaults) {
    // The allowed values are the range, both ends included, followed by the list: "1,3" with "7,9"
    // gives 1, 2, 3, 7, 9. One trailing comma is tolerated, as in "0,5,". A range with equal or
    // reversed ends gives nothing, and a kind the reader does not know yields no effect values and
    // no error, even with nothing allowed.
    const struct {
        const char* xml;
        std::vector<int> valid;
        std::string values;
    } cases[] = {
        {R"(<param range="1,4" default="2">move</param>)", {1, 2, 3, 4}, "factorX=-10/10 factorY=-10/10 "},
        {R"(<param range="1,3" values="7,9" default="9">count</param>)", {1, 2, 3, 7, 9}, "countofitems=9 "},
        {R"(<param values="0,1" default="1">fadein</param>)", {0, 1}, "fadein=true "},
        {R"(<param values="0,1" default="0">fadein</param>)", {0, 1}, "fadein=false "},
        {R"(<param values="0,5,">fivepoints</param>)", {0, 5}, "OffsetX=5/10 OffsetY=5/10 "},
        {R"(<param range="1,8" default="8">move</param>)", {1, 2, 3, 4, 5, 6, 7, 8}, "factorX=0/10 factorY=0/10 "},
        {R"(<param values="1" default="1">clock</param>)", {1}, "factor_clockwise=-10/10 "},
        {R"(<param values="3" default="3">curtains</param>)", {3}, "invertFactor=10/10 directionFactor=10/10 "},
        {R"(<param range="3,3" rangefloat="x">whatever</param>)", {}, ""},
        {R"(<param range="4,1,7">whatever</param>)", {}, ""},
    };
    for (const auto& c : cases) {
        SParam param(c.xml);
        auto parameter = vesk::create<CPluginParams>();
        // The first argument is the animation's name. It has no influence on the values expected
        // here; it appears in the error texts checked in the next test.
        parameter->read("Wipe", param.node());
        EXPECT_EQ(std::vector<int>(parameter->getValidValues().begin(), parameter->getValidValues().end()), c.valid)
            << c.xml;
        // The list names each key that occurs in the table, so a key set by the wrong kind shows
        // up as extra text. A new key has to be added here as well, or describe will not print it.
        EXPECT_EQ(describe(parameter->getEffectValues(),
                           {"factorX", "factorY", "countofitems", "fadein", "OffsetX", "OffsetY", "factor_clockwise",
                            "invertFactor", "directionFactor"}),
                  c.values)
            << c.xml;
    }
}

TEST(PluginParams, MalformedValuesAndMissingDefaults) {
    // An empty item in the middle, a letter after a good number and a letter alone are all
    // refused, unlike the trailing comma in "0,5,". One bad item spoils the whole list.
    for (const char* values : {"1,,2", "1,a", "x"}) {
        SParam param(std::string("<param values=\"") + values + "\">move</param>");
        try {
            // The call has to throw. Reaching the next line means the malformed text was accepted.
            vesk::create<CPluginParams>()->read("Wipe", param.node());
            ADD_FAILURE() << values;
        } catch (const CError& error) {
            EXPECT_EQ(error.getCode(), 7);
            // The message quotes the complete attribute, such as "1,,2", and names the animation,
            // so a log entry leads to the faulty descriptor.
            EXPECT_EQ(std::string(error.getString()),
                      std::string("CPluginParams::setValidValues Animation Wipe Parameterstring could not be converted: ") +
                          values);
        }
    }
    // Equal or reversed ends add nothing, and a turn without a value cannot be read.
    for (const char* range : {"3,3", "4,1"}) {
        // The default is 3, but the range leaves the allowed list empty, so 3 is not accepted. The
        // message then shows the largest 32-bit signed integer in place of the 3 from the
        // attribute.
        SParam param(std::string("<param range=\"") + range + "\" default=\"3\">turn</param>");
        try {
            vesk::create<CPluginParams>()->read("Spin", param.node());
            ADD_FAILURE() << range;
        } catch (const CError& error) {
            EXPECT_EQ(error.getCode(), 6);
            EXPECT_STREQ(error.getString(),
                         "CPluginParams::getSelectedValue Animation Spin invalid Default Parameter: 2147483647");
        }
    }
    // No default reads 0: accepted only when 0 is allowed.
    SParam zero(R"(<param values="0,2">size</param>)");
    auto parameter = vesk::create<CPluginParams>();
    parameter->read("Zoom", zero.node());
    EXPECT_EQ(parameter->getSelectedValue(), 0);
    // The missing default reads as 0 here as well, but the allowed values are 1 and 2, so reading
    // fails.
    SParam noZero(R"(<param values="1,2">size</param>)");
    EXPECT_THROW(vesk::create<CPluginParams>()->read("Zoom", noZero.node()), CError);
}

// A folder of descriptor files of the test's own.
class CFolder {
public:
    // The folder lives as long as the object and is removed with its content. Tests that use the
    // same name one after another therefore do not see each other's files.
    explicit CFolder(const std::string& name) : m_path(g_root / name) { fs::create_directories(m_path); }
    ~CFolder() { fs::remove_all(m_path); }
    std::string write(const std::string& name, const std::string& text) {
        // The name may contain a subfolder, as in "sub/transition_fade.xml". An ofstream does not
        // create folders, so the parent is made first.
        fs::create_directories((m_path / name).parent_path());
        std::ofstream(m_path / name) << text;
        return (m_path / name).string();
    }
    // Writes a PNG of one colour without an alpha channel, so transparency found later was added
    // by the item. Saving needs the image handlers that main installs.
    void image(const std::string& name, int width, int height) {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 10, 20, 30);
        image.SaveFile(wxString((m_path / name).string()), wxBITMAP_TYPE_PNG);
    }
    // DirName marks the whole path as a folder. A plain wxFileName would take the last part for a
    // file name.
    wxFileName fileName() const { return wxFileName::DirName(m_path.string()); }

private:
    fs::path m_path;
};

// The name argument is spliced in as raw attributes, so a test can set text, textid, category,
// specialuse or defaultduration. The default params element says hide="false" because a descriptor
// without that attribute is not loaded.
std::string transition(const std::string& name, const std::string& more = "",
                       const std::string& params = "<params hide=\"false\"/>") {
    return "<transitionfile><name " + name + "/><sequence src=\"fx.seq\"/>" + more + params + "</transitionfile>";
}

// An empty text becomes "Filter " and the number, for instance "Filter 106", so a test can tell by
// the display name which file was taken.
std::string filter(int special, const std::string& hide, const std::string& src = "fx.flt",
                   const std::string& text = "") {
    return "<filterfile><name specialuse=\"" + std::to_string(special) + "\" text=\"" +
           (text.empty() ? "Filter " + std::to_string(special) : text) + "\"/><filter src=\"" + src +
           "\"/><params hide=\"" + hide + "\"/></filterfile>";
}

TEST(PluginDescriptors, NamesHidingDurationsAndIcons) {
    // The icon sizes below are in pixels, so the resolution is fixed at 96 for the length of the
    // test.
    med::test::ScopedDpi dpi(96);
    CFolder folder("descriptors");
    // Returns the result of load together with the item, because some checks need the refusal and
    // others the content. The same file name is reused, so each call overwrites the descriptor of
    // the one before.
    auto loaded = [&](const std::string& text, bool filterFile = false) {
        vesk::P<med::CPluginItem> item;
        if (filterFile)
            item = vesk::create<med::CFilterItem>();
        else
            item = vesk::create<med::CAnimationItem>();
        const bool accepted = item->load(folder.write(filterFile ? "filter_x.xml" : "transition_x.xml", text));
        return std::make_pair(accepted, item);
    };
    // Hiding.
    EXPECT_FALSE(loaded(transition("text=\"A\"", "", "<params/>")).first);
    // Hidden is the default: a missing params element or a missing hide attribute refuses the item
    // just as "TRUE" does. Any other text, such as "no", shows it.
    EXPECT_FALSE(loaded(transition("text=\"A\"", "", "")).first);
    EXPECT_FALSE(loaded(transition("text=\"A\"", "", "<params hide=\"TRUE\"/>")).first);
    for (const char* hide : {"False", "no", ""})
        EXPECT_TRUE(loaded(transition("text=\"A\"", "", std::string("<params hide=\"") + hide + "\"/>")).first) << hide;
    // A hidden filter of kind 101 is refused, while kind 100 loads although it is hidden and has
    // no source.
    EXPECT_FALSE(loaded(filter(101, "true"), true).first);
    EXPECT_TRUE(loaded(filter(100, "true", ""), true).first);
    // Names and categories.
    EXPECT_EQ(loaded(transition("text=\"Plain\"")).second->getDisplayName(), "Plain");
    // A textid that resolves to nothing, with no text beside it, ends in the fixed name instead of
    // an empty one.
    EXPECT_EQ(loaded(transition("textid=\"med.transitions.nothing.here\"")).second->getDisplayName(),
              "No Transition Name");
    EXPECT_EQ(loaded(transition("text=\"A\" category=\"fade\"")).second->getCategoryText(), "fade");
    // Durations.
    EXPECT_DOUBLE_EQ(loaded(transition("text=\"A\" defaultduration=\"\"")).second->getDefaultDuration(), 0);
    // A missing duration means 4, while the empty attribute above means 0. Text after the number,
    // as in "2.5s", throws instead of being cut off.
    EXPECT_DOUBLE_EQ(loaded(transition("text=\"A\"")).second->getDefaultDuration(), 4);
    EXPECT_DOUBLE_EQ(loaded(transition("text=\"A\" defaultduration=\"2.5\"")).second->getDefaultDuration(), 2.5);
    EXPECT_THROW(loaded(transition("text=\"A\" defaultduration=\"2.5s\"")), vesk::CParseError);
    // Icons.
    folder.image("big.png", 128, 128);
    // Not square on purpose: the 64 by 48 picture must still give a 32 by 32 icon.
    folder.image("odd.png", 64, 48);
    auto big = loaded(transition("text=\"A\"", "<icon src=\"big.png\"/>")).second;
    ASSERT_TRUE(big->getLargeIcon());
    // The large icon keeps the size of the file, while the icon is scaled to 32 by 32. The menu
    // icon exists at 24 by 24 although the descriptor has no icon-menu element.
    EXPECT_EQ(big->getLargeIcon()->GetSize(), wxSize(128, 128));
    EXPECT_EQ(big->getIcon()->GetSize(), wxSize(32, 32));
    ASSERT_TRUE(big->getMenuIcon());
    EXPECT_EQ(big->getMenuIcon()->GetSize(), wxSize(24, 24));
    wxImage faded = big->getFadedIcon()->ConvertToImage();
    ASSERT_TRUE(faded.HasAlpha());
    // The picture on disk is opaque, so the 180 comes from the fading. A filter's faded icon is
    // checked further down with 120, so the two kinds of item fade to different strengths.
    EXPECT_EQ(faded.GetAlpha(3, 3), 180);
    auto odd = loaded(transition("text=\"A\"", "<icon src=\"odd.png\"/><icon-menu src=\"\"/>")).second;
    EXPECT_EQ(odd->getIcon()->GetSize(), wxSize(32, 32));
    EXPECT_FALSE(odd->getMenuIcon());
    auto filtered = loaded("<filterfile><name text=\"F\"/><filter src=\"f\"/><icon src=\"odd.png\"/>"
                           "<params hide=\"false\"/></filterfile>",
                           true)
                        .second;
    // The picture and its size are as in the transition case, but a filter item offers no large
    // icon.
    EXPECT_FALSE(filtered->getLargeIcon());
    EXPECT_EQ(filtered->getFadedIcon()->ConvertToImage().GetAlpha(0, 0), 120);
    // An icon file that does not exist leaves the icon null, so code that draws items has to allow
    // for that.
    auto missing = loaded(transition("text=\"A\"", "<icon src=\"gone.png\"/>")).second;
    EXPECT_FALSE(missing->getIcon());
    // The source beside the descriptor and the parameters' values in one set.
    auto withParams = loaded(transition("text=\"Move\"", "",
                                        "<params hide=\"false\"><param range=\"1,4\" default=\"2\">move</param>"
                                        "<param values=\"0,1\" default=\"1\">fadein</param></params>"))
                          .second;
    // The name comes from the src of the sequence element in the descriptor.
    EXPECT_EQ(withParams->getSourceFile().GetFullName(), "fx.seq");
    EXPECT_EQ(withParams->getParameters().size(), 2u);
    // Not XML, another root, no file.
    EXPECT_FALSE(loaded("<transitionfile>").first);
    // An animation item refuses the root element of a filter, so the two kinds of descriptor
    // cannot be mixed up.
    EXPECT_FALSE(loaded("<filterfile/>").first);
    // A missing descriptor is reported by a false result. A missing transitions folder makes the
    // catalogue throw instead.
    EXPECT_FALSE(vesk::create<med::CAnimationItem>()->load("/nonexistent/transition.xml"));
}

class PluginCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object is global and outlives the test, so TearDown takes this log out
        // again. Left in place, it would go on collecting entries from later tests.
        m_log = vesk::create<CRecordingLog>();
        vesk::getGlobal<med::CDivadAvidavApp>()->setLogManager(m_log);
        // Supplies most of the special kinds. Transition kind 1 and filter 104 are left out on
        // purpose: tests add kind 1 where load has to succeed, and one test adds 104 to see it
        // listed among the transitions.
        for (int special : {100, 101, 102, 103, 105, 106}) m_filters.write("filter" + std::to_string(special) + ".xml", filter(special, "false"));
        m_animations.write("transition_special2.xml", transition("specialuse=\"2\" text=\"Two\""));
        m_animations.write("transition_special3.xml", transition("specialuse=\"3\" text=\"Three\""));
    }
    void TearDown() override { vesk::getGlobal<med::CDivadAvidavApp>()->setLogManager(nullptr); }

    // Builds the catalogue without loading it, so a test can write its own descriptors first and
    // then call load.
    vesk::P<med::CPluginManager> manager() {
        return vesk::create<med::CPluginManager>(m_animations.fileName(), m_filters.fileName());
    }
    // Lists what the catalogue offers at the moment, which is the narrowed list after
    // filterByCategory.
    std::vector<std::string> names(const med::CPluginManager& catalogue) {
        std::vector<std::string> out;
        for (int i = 0; i < catalogue.getTransitionCount(); ++i)
            out.push_back(std::string(catalogue.getTransitionName(i).utf8_str()));
        return out;
    }

    // gtest makes a new fixture for each test, so both folders start empty and vanish with it.
    CFolder m_animations{"animations"}, m_filters{"filter"};
    vesk::P<CRecordingLog> m_log;
};

TEST_F(PluginCatalogueTest, SortsByCodeUnitsAndFindsByNameOrTextId) {
    m_animations.write("transition_wipe.xml", transition("text=\"Wipe\" category=\"Slide\""));
    m_animations.write("sub/transition_fade.xml", transition("text=\"fade\" category=\"Fade\""));
    m_animations.write("transition_zoom.xml",
                       transition("textid=\"med.transitions.zoom.name\" text=\"Zoom\" category=\"Fade\""));
    // The item of special kind 1 is not part of the list: findTransition reports it as -2, while
    // an unknown name gives -1.
    m_animations.write("transition_one.xml", transition("specialuse=\"1\" text=\"No Transition\""));
    // The content is a valid transition; only its file name keeps it out.
    m_animations.write("transition_other.txt", transition("text=\"Ignored\""));
    m_filters.write("filter104.xml", filter(104, "false", "fx.flt", "Sepia"));
    auto catalogue = manager();
    ASSERT_TRUE(catalogue->load());
    // Capitals sort before small letters, so "fade" comes after "Zoom". Sepia is filter 104 and
    // takes its place among the transitions.
    EXPECT_EQ(names(*catalogue), (std::vector<std::string>{"Sepia", "Wipe", "Zoom", "fade"}));
    EXPECT_EQ(catalogue->findTransition("no transition"), -2);
    // The text id is compared without regard to case, like the name. The result is the position in
    // the sorted list: Sepia 0, Wipe 1, Zoom 2.
    EXPECT_EQ(catalogue->findTransition("MED.transitions.zoom.name"), 2);
    EXPECT_EQ(catalogue->findTransition("wipe"), 1);
    // Special kind 2 was loaded from the fixture's file but cannot be found by name; the result is
    // the same -1 as for an unknown one.
    EXPECT_EQ(catalogue->findTransition("Two"), -1);
    EXPECT_EQ(catalogue->getTransitionName(4), "");
    EXPECT_EQ(catalogue->getTransitionName(-1), "");
    // Categories in order of first appearance, the transitions' first; the filter brings the empty one.
    ASSERT_EQ(catalogue->getCategoryCount(), 3);
    // Wipe sorts ahead of Zoom, so Slide comes before Fade. Sepia sorts first of all, yet its
    // category is the last.
    EXPECT_EQ(catalogue->getCategoryName(0), "Slide");
    EXPECT_EQ(catalogue->getCategoryName(1), "Fade");
    EXPECT_EQ(catalogue->getCategoryName(2), "");
    // Narrows the list itself, so counts, positions and searches refer to what is left. Positions
    // obtained before this call are no longer valid, and Wipe cannot be found.
    catalogue->filterByCategory("Fade");
    EXPECT_EQ(names(*catalogue), (std::vector<std::string>{"Zoom", "fade"}));
    EXPECT_EQ(catalogue->findTransition("Wipe"), -1);
    catalogue->filterByCategory("");
    // All four are back, so narrowing hides items without dropping them.
    EXPECT_EQ(catalogue->getTransitionCount(), 4);
    ASSERT_TRUE(catalogue->getBlankItemFilter());
    EXPECT_EQ(catalogue->getBlankItemFilter()->getDisplayName(), "Filter 106");
}

TEST_F(PluginCatalogueTest, TheLaterFileOfASpecialKindStays) {
    m_animations.write("transition_a.xml", transition("specialuse=\"1\" text=\"Alpha\""));
    m_animations.write("transition_b.xml", transition("specialuse=\"1\" text=\"Beta\""));
    m_animations.write("transition_wipe.xml", transition("text=\"Wipe\""));
    wxArrayString listed;
    // The order in which a folder lists its files depends on the file system. The test lists the
    // folder itself and works out which of the two files comes later, instead of relying on a
    // before b.
    wxDir::GetAllFiles(m_animations.fileName().GetFullPath(), &listed, "transition*.xml", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    int alpha = -1, beta = -1;
    for (size_t i = 0; i < listed.size(); ++i) {
        // The listing holds full paths, so the names are matched at their end.
        if (listed[i].EndsWith("transition_a.xml")) alpha = int(i);
        if (listed[i].EndsWith("transition_b.xml")) beta = int(i);
    }
    auto catalogue = manager();
    ASSERT_TRUE(catalogue->load());
    // The later file takes the slot and answers with -2. The earlier one is not moved to the
    // ordinary transitions; its name is simply unknown.
    EXPECT_EQ(catalogue->findTransition(alpha > beta ? "alpha" : "beta"), -2);
    EXPECT_EQ(catalogue->findTransition(alpha > beta ? "beta" : "alpha"), -1);
}

TEST_F(PluginCatalogueTest, BrokenDescriptorsAreSkippedAndLogged) {
    // Provides the special kind 1 that the fixture leaves out, so a false result could not be
    // blamed on its absence.
    m_animations.write("transition_one.xml", transition("specialuse=\"1\" text=\"None\""));
    m_animations.write("transition_wipe.xml", transition("text=\"Wipe\""));
    m_animations.write("transition_bad_values.xml",
                       transition("text=\"Bad\"", "", "<params hide=\"false\"><param values=\"1,,2\">move</param></params>"));
    // This descriptor fails with the number parser's exception, the one with "1,,2" fails with
    // CError. The catalogue has to contain both kinds and go on to the next file.
    m_animations.write("transition_bad_duration.xml", transition("text=\"Late\" defaultduration=\"2.5s\""));
    auto catalogue = manager();
    EXPECT_TRUE(catalogue->load());
    // The bad files leave no half-read item behind: neither "Bad" nor "Late" is listed.
    EXPECT_EQ(names(*catalogue), (std::vector<std::string>{"Wipe"}));
    std::string log;
    for (const auto& entry : m_log->entries) log += std::string(entry.utf8_str()) + "\n";
    EXPECT_NE(log.find("Parameterstring could not be converted: 1,,2"), std::string::npos) << log;
    EXPECT_NE(log.find("Error parsing floating point value."), std::string::npos) << log;
    // The entry must also name the file, since the parser's own message does not say where the bad
    // text stands.
    EXPECT_NE(log.find("transition_bad_values.xml"), std::string::npos) << log;
}

TEST_F(PluginCatalogueTest, MissingSpecialItemsAndFolders) {
    // No ordinary transition, and no special kind 1.
    EXPECT_FALSE(manager()->load());
    // An existing folder without descriptors gives false, while the folder that does not exist,
    // below, throws with code 8.
    CFolder empty("empty");
    auto noTransitions = vesk::create<med::CPluginManager>(empty.fileName(), m_filters.fileName());
    EXPECT_FALSE(noTransitions->load());
    auto gone = vesk::create<med::CPluginManager>(wxFileName::DirName((g_root / "gone").string()), m_filters.fileName());
    try {
        gone->load();
        ADD_FAILURE();
    } catch (const CError& error) {
        EXPECT_EQ(error.getCode(), 8);
        // The slash before the closing quote comes from DirName, which treats the path as a
        // folder.
        EXPECT_EQ(std::string(error.getString()),
                  "transition directory not readable: \"" + (g_root / "gone").string() + "/\"");
    }
}

// The descriptors the program ships: all special effects, every parameter kind, sources that exist.
TEST(PluginShippedFolders, LoadEverySlotAndNameExistingEffectFiles) {
    const fs::path bin = MED_BIN_DIR;
    // One folder of the built program stands for them all; without it the test is skipped rather
    // than failed, so the tests can run without the effects.
    if (!fs::exists(bin / "animations" / "none")) GTEST_SKIP() << "the program's effect folders are not built";
    auto catalogue = vesk::create<med::CPluginManager>(wxFileName::DirName((bin / "animations").string()),
                                                       wxFileName::DirName((bin / "filter").string()));
    ASSERT_TRUE(catalogue->load());
    EXPECT_EQ(catalogue->findTransition("NO TRANSITION"), -2);
    ASSERT_TRUE(catalogue->getBlankItemFilter());
    EXPECT_TRUE(catalogue->getBlankItemFilter()->getSourceFile().FileExists());
    // Filled over the whole list and checked after the loop, because these demands concern the
    // catalogue as a whole and not single items.
    std::set<wxString> kinds, categories;
    std::set<int> useOnly;
    bool filter104 = false;
    for (int i = 0; i < catalogue->getTransitionCount(); ++i) {
        auto item = catalogue->getTransition(i);
        EXPECT_TRUE(item->getSourceFile().FileExists()) << item->getSourceFile().GetFullPath();
        EXPECT_TRUE(item->getIcon()) << item->getDisplayName();
        EXPECT_FALSE(item->getTextId().empty());
        for (const auto& parameter : item->getParameters()) kinds.insert(parameter->getKind());
        if (!item->getCategoryText().empty()) categories.insert(item->getCategoryText());
        useOnly.insert(item->getUseOnly());
        filter104 = filter104 || item->getSpecialUse() == 104;
    }
    EXPECT_TRUE(filter104);
    // An exact set: a shipped descriptor with a further value fails here until that value is
    // added.
    EXPECT_EQ(useOnly, (std::set<int>{0, 1, 2}));
    EXPECT_GE(categories.size(), 3u);
    for (const char* kind : {"fivepoints", "turn", "move", "clock", "count", "size", "forward", "curtains"})
        EXPECT_TRUE(kinds.count(kind)) << kind;
    // The fade renderer's parameter.
    med::CFilterItem fade;
    // Loaded directly, without a catalogue, because the test needs this one descriptor wherever
    // the catalogue files it.
    ASSERT_TRUE(fade.load((bin / "filter" / "fadefilter" / "filter_fade.xml").string()));
    // Must be an ASSERT, since element 0 is read next.
    ASSERT_EQ(fade.getParameters().size(), 1u);
    EXPECT_EQ(fade.getParameters()[0]->getKind(), "fadein");
    EXPECT_EQ(fade.getParameters()[0]->getSelectedValue(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the tests: they save PNG files and load icons, and both fail without the
    // PNG handler.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_plugins_test", g_root);
}
