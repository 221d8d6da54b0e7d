// The render descriptions of the editor's writer and of the transition preview's writer, read back as
// the preview and the production read them, and against golden texts.
#include <gtest/gtest.h>

#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/GraphicContainer.h"
#include "graphics/Resources.h"
#include "graphics/Shape.h"
#include "graphics/TextElement.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/PluginItem.h"
#include "med/controls/TimelineItems.h"
#include "med/timeline/TracklistSlideshowXmlWriter.h"
#include "med/project/CreditsWizardResult.h"
#include "med_test_support.h"

namespace fs = std::filesystem;

namespace {

using med::CTracklistMovieDiscXmlWriter;
using med::CTracklistSlideshowXmlWriter;

// One application serves all tests here: the fixture creates it on the first set-up, and
// expectGolden and several tests read its skin folder or its transition catalogue. A setting
// changed on it outlives the test that changed it.
vesk::P<med::CDivadAvidavApp> g_app;
const wxFileName kPicture("/media/holiday/beach.jpg");

// The fixture builds the application once for the suite and puts the settings the tests change
// back before each test. Tests get their editor writer from editorWriter; the disc writer they
// create themselves.
class RenderWriterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // gtest calls this once more for each repetition of the suite; the application of the
        // first call is then kept and its plugins are not loaded again.
        if (g_app) return;
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        // The global handle is set as well, so that code asking for the application through
        // vesk::getGlobal gets this same object.
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        // The transition test looks its "wipe" up in this catalogue, so a failed load is reported
        // here first.
        ASSERT_TRUE(g_app->getPluginManager()->load());
    }
    // Some tests leave other values behind: the disc menu test switches aspect and norm, the
    // transition preview test turns the music on. Without this reset the results would depend on
    // the order of the tests. Aspect 1 is written as "169" and norm 1 as "pal".
    void SetUp() override {
        g_app->setAspectMode(1);
        g_app->setVideoNorm(1);
        g_app->setMusicEnabled(false);
    }
    // The white colour has no effect here, since the first argument is false: each picture then
    // keeps its own colour, as the picture parameter test expects. The third argument is what
    // shows up as usestaticbackground=0. Only the fading differs between callers.
    static vesk::P<CTracklistSlideshowXmlWriter> editorWriter(bool fade) {
        auto writer = vesk::create<CTracklistSlideshowXmlWriter>(false, *wxWHITE, false, fade);
        // Fixed numbers so that the movement is the same on every run.
        writer->setRandomKenBurnsParams(vesk::create<med::CKenBurnsRandomParams>([] { return 7u; }));
        return writer;
    }
};

// Owns the tree of a parsed description. Nodes got from root() or child() live only as long as
// this object, so a temporary Parsed may be used only within one expression, or through helpers
// that return strings.
struct Parsed {
    wxXmlDocument document;
    explicit Parsed(const wxString& text) {
        wxStringInputStream in(text);
        // A constructor can't use ASSERT, which returns from the function, so a text that doesn't
        // parse is reported together with its content and the test goes on.
        EXPECT_TRUE(document.Load(in, "UTF-8")) << text;
    }
    wxXmlNode* root() const { return document.GetRoot(); }
};

// Finds the first element child with the name and passes over text and comments. A null node gives
// null, so calls can be nested: a missing "videotracklist" makes the search for its "track" null
// too instead of crashing.
wxXmlNode* child(wxXmlNode* node, const char* name) {
    for (wxXmlNode* c = node ? node->GetChildren() : nullptr; c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == name) return c;
    return nullptr;
}

// Drops folder and extension, so that a filter's source compares as "transition_picture" wherever
// the program is installed. The Unix format is given explicitly because the sources use forward
// slashes on every platform.
std::string base(const wxString& src) { return wxFileName(src, wxPATH_UNIX).GetName().utf8_string(); }

// Every track of a list: "index start+duration item", the item with what tells it apart.
std::vector<std::string> tracks(wxXmlNode* list) {
    // A null list gives an empty result, just as a list without tracks does. Tests that must tell
    // a removed list from an empty one therefore ask child() as well.
    std::vector<std::string> out;
    for (wxXmlNode* t = list ? list->GetChildren() : nullptr; t; t = t->GetNext()) {
        if (t->GetType() != wxXML_ELEMENT_NODE) continue;
        std::string line = (t->GetAttribute("index") + " " + t->GetAttribute("start") + "+" +
                            t->GetAttribute("duration")).utf8_string();
        // The item is the track's first child. wxXmlDocument drops nodes of mere white space when
        // loading, so indentation in the text can't take its place.
        if (wxXmlNode* item = t->GetChildren()) {
            line += " " + item->GetName().utf8_string();
            if (item->HasAttribute("src")) {
                const wxString src = item->GetAttribute("src");
                line += ":" + (src.StartsWith("file:") || src == "silent" ? src.AfterLast('/').utf8_string() : base(src));
            }
            // Gives the position in the source, the length, and both fades, as in "0/25 in 1 out
            // 1". A fade attribute that is absent reads as 0, so leaving it out and writing 0
            // compare equal.
            if (item->GetName() == "audio")
                line += " " + (item->GetAttribute("starttime") + "/" + item->GetAttribute("duration") + " in " +
                               item->GetAttribute("fade-in", "0") + " out " + item->GetAttribute("fade-out", "0"))
                                  .utf8_string();
            if (item->GetName() == "video")
                line += " " + (item->GetAttribute("starttime") + "/" + item->GetAttribute("duration")).utf8_string();
            // Of the parameters only these two are added, in document order. They tell a fade-in
            // from a fade-out and an alpha fade from a plain one; the rest would make the expected
            // lines depend on colours and paths.
            for (wxXmlNode* p = item->GetChildren(); p; p = p->GetNext())
                if (p->GetType() == wxXML_ELEMENT_NODE && (p->GetAttribute("name") == "fadein" || p->GetAttribute("name") == "alphafade"))
                    line += " " + (p->GetAttribute("name") + "=" + p->GetAttribute("value")).utf8_string();
        }
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> videoTracks(const Parsed& p) { return tracks(child(p.root(), "videotracklist")); }
std::vector<std::string> audioTracks(const Parsed& p) { return tracks(child(p.root(), "audiotracklist")); }

// A filter's parameters as "name=value" in order.
std::string params(wxXmlNode* filter) {
    std::string out;
    for (wxXmlNode* p = filter->GetChildren(); p; p = p->GetNext()) {
        if (p->GetType() != wxXML_ELEMENT_NODE) continue;
        wxString value = p->GetAttribute("value");
        // A parameter without a value attribute, or with an empty one, shows its element text
        // instead, so both ways of storing a value read alike.
        if (value.empty()) value = p->GetNodeContent();
        out += (p->GetAttribute("name") + "=" + value + " ").utf8_string();
    }
    return out;
}

}  // namespace

// The text against its golden file in test/data/renderwriters; MED_WRITE_GOLDEN=1 writes the file instead.
void expectGolden(const std::string& name, const wxString& text) {
    std::string actual = text.utf8_string();
    // The skin folder differs from machine to machine. It is looked up in the same URI form the
    // writer uses, or the replacement below would find nothing.
    const std::string skin = CTracklistSlideshowXmlWriter::uriText(g_app->getSkinDir()).utf8_string();
    // Each search starts from the front again, which ends because "@SKIN@" doesn't contain the
    // path. An empty path would be found at position 0 for ever, hence the check for it.
    for (size_t at = actual.find(skin); !skin.empty() && at != std::string::npos; at = actual.find(skin))
        actual.replace(at, skin.size(), "@SKIN@");
    const fs::path file = fs::path(MED_TEST_DATA) / "renderwriters" / name;
    // Only the presence of the variable counts, so "0" writes as well. Nothing is compared in such
    // a run.
    if (std::getenv("MED_WRITE_GOLDEN")) {
        std::ofstream(file, std::ios::binary) << actual;
        return;
    }
    // Read and written in binary mode, so line ends are compared byte for byte.
    std::ifstream in(file, std::ios::binary);
    // A missing golden file ends only this function; the calling test carries on with its other
    // checks.
    ASSERT_TRUE(in) << file;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << name;
}

wxFileName media(const char* name) { return wxFileName("/media/holiday", wxString::FromUTF8(name)); }

TEST_F(RenderWriterTest, SubtitleTracksFadesAndTheClosingSilence) {
    for (double fade : {1.0, 0.0}) {
        auto writer = editorWriter(false);
        writer->addPicture(media("beach.jpg"), 30, 0, 30, 0, *wxRED, false, false, true, nullptr, nullptr);
        writer->addSubtitle(0, vesk::create<graphics::CGraphicDocument>(), 10, 5, fade, 0);
        writer->addMusicItem(media("song.mp3"), 0, 25, true, 1.0);
        const wxString text = writer->getInfileXml();
        Parsed parsed(text);
        // The indices rise in the order the layers build on each other: the picture far below, the
        // subtitle at 10000000, its fades one above and the merge above those. The merge spans the
        // same 10+5 as the subtitle.
        std::vector<std::string> expected = {"-100000 0+30 filter:transition_picture",
                                             "10000000 10+5 filter:filter_subtitle"};
        // Both fades lie inside the subtitle's own time. It runs from 10 to 15, so with a fade of
        // 1 s the first starts at 10 and the second at 15 - 1 = 14. A fade of 0 writes neither
        // track.
        if (fade > 0) {
            expected.push_back("10000001 10+1 filter:filter_fade fadein=true alphafade=true");
            expected.push_back("10000001 14+1 filter:filter_fade fadein=false alphafade=true");
        }
        expected.push_back("10000002 10+5 filter:filter_merge");
        EXPECT_EQ(videoTracks(parsed), expected) << fade;
        // The closing silence: from the audio's end less 1 s to the end, holding 0.1 s.
        EXPECT_EQ(audioTracks(parsed),
                  (std::vector<std::string>{"0 0+25 audio:song.mp3 0/25 in 1 out 1",
                                            "-100000000 24+6 audio:silent 0/0.1 in 0 out 0"}));
        // The golden file holds the faded variant; the pass without a fade has other tracks and
        // would not match it.
        if (fade > 0) expectGolden("subtitle.xml", text);
    }
}

// The document a filter's pass-through hands the renderer.
vesk::P<graphics::CGraphicDocument> passedDocument(wxXmlNode* passthrough) {
    // Undoes the packing step by step: base64 to bytes, the bytes as UTF-8 XML, and the XML into a
    // document. The tests can then check the elements the renderer gets rather than a coded
    // string.
    auto document = vesk::create<graphics::CGraphicDocument>();
    // Without a pass-through the result is an empty document, which callers see as zero elements.
    // Callers that need one assert it beforehand.
    if (!passthrough) return document;
    const std::string coded = passthrough->GetNodeContent().utf8_string();
    std::vector<unsigned char> bytes;
    // EXPECT is used since ASSERT would need a void function.
    EXPECT_TRUE(graphics::decodeBase64(coded.data(), coded.size(), bytes));
    wxStringInputStream in(wxString::FromUTF8(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    wxXmlDocument xml;
    EXPECT_TRUE(xml.Load(in, "UTF-8"));
    document->readXml(xml.GetRoot(), vesk::create<graphics::CBase64Resources>().get());
    return document;
}

// The texts of every subtitle document a description holds, read back from its plugin data.
std::vector<std::string> subtitleTexts(const Parsed& parsed) {
    // Gives one entry for each subtitle track, with its elements joined by "|" in drawing order: a
    // band followed by a title reads "shape|Summer 2026". No entry at all means that no subtitle
    // track was written.
    std::vector<std::string> texts;
    for (wxXmlNode* t = child(child(parsed.root(), "videotracklist"), "track"); t; t = t->GetNext()) {
        wxXmlNode* filter = t->GetChildren();
        // Pictures, fades and merges stand in the same list and are passed over by their filter's
        // source.
        if (!filter || !filter->GetAttribute("src").Contains("filter_subtitle")) continue;
        const vesk::P<graphics::CGraphicDocument> document = passedDocument(child(filter, "passthrough"));
        std::string shown;
        // The else belongs to the inner if: an element that isn't a text counts as "shape",
        // whatever its real type.
        for (int i = 0; i < document->getCount(); ++i)
            if (auto* text = dynamic_cast<graphics::CGraphicText*>(document->getElement(i).get()))
                shown += (shown.empty() ? "" : "|") + text->getPlainText().utf8_string();
            else
                shown += shown.empty() ? "shape" : "|shape";
        texts.push_back(shown);
    }
    return texts;
}

// A theme's prompt the user never filled in is the editor's: neither the movie nor the disc shows it, while
// the theme's band and the texts the user wrote are drawn. A layer of nothing but prompts adds no track.
TEST_F(RenderWriterTest, ThemePromptsStayOutOfTheMovie) {
    auto text = [](const wxString& words) {
        auto made = vesk::create<graphics::CGraphicText>();
        made->setText(words, false);
        return made;
    };
    const struct {
        const char* what;
        // The cases cover both spellings of a prompt, blanks around one, and a prompt within
        // longer words. The last stays, so a text is left out only when the prompt is all it says.
        std::vector<wxString> texts;  // after a band shape, when band is set
        bool band;
        std::vector<std::string> expected;
    } cases[] = {
        {"the title filled in, the subtitle left", {"Summer 2026", "Click here to edit subtitle"}, true,
         {"shape|Summer 2026"}},
        {"both left, as the package names them", {"$$INSERTTITLE$$", " $$INSERTSUBTITLE$$ "}, true, {"shape"}},
        {"both left, no band", {"Click here to edit title", "Click here to edit subtitle"}, false, {}},
        {"a prompt inside the user's own words stays", {"Click here to edit title, said the screen"}, false,
         {"Click here to edit title, said the screen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto document = vesk::create<graphics::CGraphicDocument>();
        if (c.band) document->addElement(vesk::create<graphics::CGraphicShape>());
        for (const wxString& t : c.texts) document->addElement(text(t));
        // Taken before the writers run, so the check after the loop shows that prompts are
        // filtered for the output only and not removed from the caller's document.
        const int count = document->getCount();
        // Both writers go through their common base with the same document. The second one would
        // also fail if the first had changed it.
        const vesk::P<med::CMovieDiscWriterBase> writers[] = {editorWriter(false),
                                                              vesk::create<CTracklistMovieDiscXmlWriter>()};
        for (const auto& writer : writers) {
            writer->addPicture(media("beach.jpg"), 30, 0, 30, 0, *wxRED, false, false, true, nullptr, nullptr);
            writer->addSubtitle(1, document, 0, 30, 1, 0);
            // An empty list differs from {"shape"}: the first means no subtitle track, the second
            // a track that draws just the band.
            EXPECT_EQ(subtitleTexts(Parsed(writer->getInfileXml())), c.expected);
        }
        EXPECT_EQ(document->getCount(), count) << "the project keeps its prompts";
    }
}

TEST_F(RenderWriterTest, ClosingSilenceOnlyWhereTheSoundEndsEarly) {
    // The picture always lasts 30 s. Music to 25 leaves a gap, to 30 fits exactly, and to 35 runs
    // over; only the gap needs silence. With no sound the audio's end counts as 0, so the silence
    // starts at 0 - 1 = -1 and takes 31 s to reach 30.
    const struct {
        double musicEnd;
        std::vector<std::string> audio;
    } cases[] = {
        {25, {"0 0+25 audio:song.mp3 0/25 in 1 out 1", "-100000000 24+6 audio:silent 0/0.1 in 0 out 0"}},
        {30, {"0 0+30 audio:song.mp3 0/30 in 1 out 1"}},
        {35, {"0 0+35 audio:song.mp3 0/35 in 1 out 1"}},
        {0, {"-100000000 -1+31 audio:silent 0/0.1 in 0 out 0"}},
    };
    for (const auto& c : cases) {
        auto writer = editorWriter(false);
        writer->addPicture(media("beach.jpg"), 30, 0, 30, 0, *wxRED, false, false, true, nullptr, nullptr);
        // An end of 0 stands for no music at all, not for a piece of zero length.
        if (c.musicEnd > 0) writer->addMusicItem(media("song.mp3"), 0, c.musicEnd, true, 1.0);
        EXPECT_EQ(audioTracks(Parsed(writer->getInfileXml())), c.audio) << c.musicEnd;
        // The pictures set the length: it stays 30 even with music to 35.
        EXPECT_DOUBLE_EQ(writer->getDuration(), 30);
    }
}

TEST_F(RenderWriterTest, EmptyTimelineAndRemovedLists) {
    {
        auto writer = editorWriter(false);
        Parsed parsed(writer->getInfileXml());
        // Fatal, because the next lines read attributes through this pointer.
        ASSERT_TRUE(child(parsed.root(), "videotracklist"));
        EXPECT_EQ(child(parsed.root(), "videotracklist")->GetAttribute("duration"), "0");
        EXPECT_EQ(child(parsed.root(), "audiotracklist")->GetAttribute("duration"), "0");
        EXPECT_TRUE(videoTracks(parsed).empty());
        EXPECT_TRUE(audioTracks(parsed).empty());
    }
    // With true the list element itself goes from the description, with false it stays without
    // tracks. The sound is untouched both times, and since it fills the 5 s no closing silence
    // joins it.
    for (bool remove : {true, false}) {
        auto writer = editorWriter(false);
        writer->addPicture(media("beach.jpg"), 5, 0, 5, 0, *wxRED, false, false, true, nullptr, nullptr);
        writer->addMusicItem(media("song.mp3"), 0, 5, true, 1.0);
        writer->clearVideoTracks(remove);
        Parsed parsed(writer->getInfileXml());
        EXPECT_EQ(child(parsed.root(), "videotracklist") != nullptr, !remove);
        EXPECT_TRUE(videoTracks(parsed).empty());
        EXPECT_EQ(audioTracks(parsed).size(), 1u);
    }
    // A sound-only description takes no sound effect, recording or music item once its list is gone.
    auto writer = editorWriter(false);
    // The list is removed before anything is added. The later calls must be ignored and must not
    // bring it back.
    writer->clearAudioTracks(true);
    writer->addMusicItem(media("song.mp3"), 0, 5, true, 1.0);
    writer->addMusicEffect(media("gull.wav"), 0, 5, true, "id", "text");
    EXPECT_EQ(child(Parsed(writer->getXml()).root(), "audiotracklist"), nullptr);
}

TEST_F(RenderWriterTest, DiscMenuDescriptionTakesTheDisplaySettings) {
    // Each pair is written as its own text: aspect 2 as "43" and 1 as "169", norm 2 as "ntsc" and
    // 1 as "pal". The third case mixes them, so neither value can follow from the other.
    const struct {
        int aspect, norm;
        const char *aspectText, *normText;
    } cases[] = {{2, 2, "43", "ntsc"}, {1, 1, "169", "pal"}, {2, 1, "43", "pal"}};
    for (const auto& c : cases) {
        // Set before the writer is created, so the outcome doesn't depend on whether it reads the
        // settings when built or when writing.
        g_app->setAspectMode(c.aspect);
        g_app->setVideoNorm(c.norm);
        auto writer = editorWriter(false);
        writer->addPicture(media("beach.jpg"), 5, 0, 5, 0, *wxRED, false, false, true, nullptr, nullptr);
        // The two pieces follow each other without a gap, 0 to 2 and 2 to 5, and so fill the
        // picture's 5 s.
        writer->addMusicItem(media("a.mp3"), 0, 2, true, 1.0);
        writer->addMusicItem(media("b.mp3"), 2, 3, true, 1.0);
        const wxString text = writer->getXml();
        Parsed parsed(text);
        wxXmlNode* display = child(parsed.root(), "display-settings");
        ASSERT_TRUE(display);
        EXPECT_EQ(display->GetAttribute("aspect"), c.aspectText);
        EXPECT_EQ(display->GetAttribute("displayformat"), c.normText);
        EXPECT_EQ(display->GetAttribute("format"), "dvd");
        wxXmlNode* entry = child(child(parsed.root(), "infiles"), "infile");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->GetAttribute("id"), "slideshow");
        // Just one case has a golden file; the other two would differ from it in the display
        // settings.
        if (c.aspect == 2 && c.norm == 2) expectGolden("discmenu.xml", text);
    }
}

TEST_F(RenderWriterTest, EditorWriterFadesAtTheFirstItemAndTheEnd) {
    // The opening fade lasts a second but never longer than the first item: 0.5 s for a picture of
    // 0.5 s, 1 s for one of 5 s.
    const struct {
        double firstDuration;
        std::string firstFade;
    } cases[] = {{0.5, "10000000 0+0.5 filter:filter_fade fadein=true alphafade=false"},
                 {5, "10000000 0+1 filter:filter_fade fadein=true alphafade=false"}};
    for (const auto& c : cases) {
        auto writer = editorWriter(true);
        writer->addPicture(media("beach.jpg"), c.firstDuration, 0, c.firstDuration, 0, *wxRED, false, false, true,
                           nullptr, nullptr);
        // The fourth argument brings the end to 60 in both cases: 0.5 + 59.5 or 5 + 55. The
        // closing fade therefore always starts at 60 - 1 = 59, although the second argument is 5.
        writer->addPicture(media("dunes.jpg"), 5, c.firstDuration, 60 - c.firstDuration, 0, *wxRED, false, false,
                           true, nullptr, nullptr);
        const std::vector<std::string> video = videoTracks(Parsed(writer->getInfileXml()));
        ASSERT_EQ(video.size(), 4u);
        EXPECT_EQ(video[1], c.firstFade);
        // Eight characters hold the index and the first digit of the start, "-99999 0" for 0.5 and
        // "-99999 5" for 5. The rest of the line is not checked.
        EXPECT_EQ(video[2].substr(0, 8), "-99999 " + std::to_string(int(c.firstDuration)).substr(0, 1));
        EXPECT_EQ(video[3], "10000000 59+1 filter:filter_fade fadein=false alphafade=false");
    }
    // Without fading neither.
    auto writer = editorWriter(false);
    writer->addPicture(media("beach.jpg"), 5, 0, 5, 0, *wxRED, false, false, true, nullptr, nullptr);
    EXPECT_EQ(videoTracks(Parsed(writer->getInfileXml())).size(), 1u);
}

TEST_F(RenderWriterTest, BlankSlideIsTheFirstVisualItemToo) {
    auto writer = editorWriter(true);
    auto blank = vesk::create<med::CEmptyItemData>();
    blank->setType(1);
    blank->setColour(wxColour(0x12, 0x34, 0x56));
    writer->addEmptyItem(blank, 3, 0, 3, true);
    writer->addPicture(media("beach.jpg"), 5, 3, 5, 0, *wxRED, false, false, true, nullptr, nullptr);
    Parsed parsed(writer->getInfileXml());
    const std::vector<std::string> video = videoTracks(parsed);
    // The four are the blank slide, the fade at its start, the picture and the closing fade. The
    // fade-in belongs to the blank slide, and the picture after it gets none.
    ASSERT_EQ(video.size(), 4u);
    EXPECT_EQ(video[0], "-100000 0+3 filter:filter_blank");
    EXPECT_EQ(video[1], "10000000 0+1 filter:filter_fade fadein=true alphafade=false");
    wxXmlNode* filter = child(child(child(parsed.root(), "videotracklist"), "track"), "filter");
    // The blank slide's filter names the skin folder, which depends on the machine, so the
    // expected text is built from the application. Type 1 is written as bt_gradient.
    EXPECT_EQ(params(filter), "skinpath=" + CTracklistSlideshowXmlWriter::uriText(g_app->getSkinDir()).utf8_string() +
                                  " backgroundType=bt_gradient color=#123456 ");
}

// The first filter's parameters of a picture written with these arguments.
std::string pictureParams(const vesk::P<CTracklistSlideshowXmlWriter>& writer, const wxColour& colour, bool kenBurns,
                          bool shadow, const vesk::P<med::IExtraParams>& movement) {
    // The picture is the only item, so its filter is in the first track. The rotation of 0.25 is
    // fixed and appears in every expected text.
    writer->addPicture(media("beach.jpg"), 5, 0, 5, 0.25, colour, kenBurns, shadow, true, movement, nullptr);
    Parsed parsed(writer->getInfileXml());
    wxXmlNode* filter = child(child(child(parsed.root(), "videotracklist"), "track"), "filter");
    return (filter->GetAttribute("src").AfterLast('/') + " ").utf8_string() + params(filter);
}

TEST_F(RenderWriterTest, PictureParametersColourShadowAndMovement) {
    auto movement = vesk::create<med::CKenBurnsParams>();
    movement->setStart(0.1, 0.2, 1);
    movement->setEnd(0.3, 0.4, 2);
    // This middle part is the same in all cases and begins with the blank that ends the colour.
    const std::string file = " usestaticbackground=0 first=file:///media/holiday/beach.jpg ";
    const struct {
        wxColour colour;
        bool kenBurns, shadow, withMovement;
        std::string expected;
    } cases[] = {
        // A black picture casts no shadow.
        {*wxBLACK, false, true, false, "transition_picture.m3danim enableshadow=0 rotation=0.25 color=#000000" + file},
        {*wxRED, false, true, false, "transition_picture.m3danim enableshadow=1 rotation=0.25 color=#FF0000" + file},
        // Without movement of its own a moving picture takes the writer's random one; a still one none.
        {*wxRED, true, false, false, "transition_kenburns.m3danim enableshadow=0 rotation=0.25 color=#FF0000" + file},
        {*wxRED, false, false, true, "transition_picture.m3danim enableshadow=0 rotation=0.25 color=#FF0000" + file},
    };
    for (const auto& c : cases) {
        const std::string got =
            pictureParams(editorWriter(false), c.colour, c.kenBurns, c.shadow, c.withMovement ? movement : nullptr);
        // Only the front is compared, because the movement's own parameters follow it. The next
        // check settles whether there are any; where none are expected, both together mean the
        // texts are equal.
        EXPECT_EQ(got.substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(got.size() > c.expected.size(), c.kenBurns || c.withMovement) << got;
    }
    // The writer's colour replaces every picture's own.
    auto writer = vesk::create<CTracklistSlideshowXmlWriter>(true, wxColour(1, 2, 3), true, false);
    EXPECT_EQ(pictureParams(writer, *wxRED, false, false, nullptr),
              "transition_picture.m3danim enableshadow=0 rotation=0.25 color=#010203 usestaticbackground=1 "
              "first=file:///media/holiday/beach.jpg ");
}

TEST_F(RenderWriterTest, TransitionsBelowATenthOfAMillisecondAreLeftOut) {
    vesk::P<med::CPluginItem> wipe;
    const auto& catalogue = g_app->getPluginManager();
    // Looks the transition up by its source and not by position, so the order of the catalogue
    // doesn't matter. The loop ends at the first match.
    for (int i = 0; i < catalogue->getTransitionCount() && !wipe; ++i)
        if (catalogue->getTransition(i)->getSource().Contains("wipe")) wipe = catalogue->getTransition(i);
    // The writer skips a null transition, so without this check a missing "wipe" would show up
    // later as a wrong track count.
    ASSERT_TRUE(wipe);
    auto writer = editorWriter(false);
    // 0.00005 s is 0.05 ms and falls below the limit, while the 0.0002 s further down, 0.2 ms,
    // stays above it. The last argument becomes the track's index, so 7, 8 and 9 tell which call
    // survived.
    writer->addTransition(wipe, 4, 0.00005, true, false, 7);
    writer->addTransition(nullptr, 4, 2, true, false, 8);
    writer->addTransition(wipe, 4, 0.0002, true, false, 9);
    const std::vector<std::string> video = videoTracks(Parsed(writer->getInfileXml()));
    ASSERT_EQ(video.size(), 1u);
    // Compares the index, the start and the first decimals; the end of so small a number is left
    // open.
    EXPECT_EQ(video[0].substr(0, 9), "9 4+0.000");
    // A transition starting at 4 adds nothing to the length; only items such as pictures do.
    EXPECT_DOUBLE_EQ(writer->getDuration(), 0);
}

// Background 3 is transparent, any other value a plain blue. Fading is always switched on, so a
// case without fades shows that the position or the background suppressed them.
vesk::P<med::CCreditsWizardResult> credits(int background, int position) {
    auto result = vesk::create<med::CCreditsWizardResult>();
    if (background == 3)
        result->setTransparentBackground();
    else
        result->setColourBackground(wxColour(0, 0, 255));
    result->setPosition(position);
    result->setFadeInOut(true);
    // One empty page is enough to give the filter its "plugindata_0".
    result->addDocument(vesk::create<graphics::CGraphicDocument>());
    return result;
}

TEST_F(RenderWriterTest, CreditsFadesAndTheirOverlay) {
    // The credits last 10 s. From 20 they end at 30, so the fade-out starts at 29. Transparent
    // ones get a merge over their whole time in place of the fades. A fading writer adds a
    // fade-out at 20 - 1 = 19, but not for a start at 0.5, where it would begin before zero.
    const struct {
        int background, position;
        double start;
        bool writerFade;
        std::vector<std::string> expected;
    } cases[] = {
        {1, 1, 20, false,
         {"9999999 20+10 filter:filter_credits", "10000000 29+1 filter:filter_fade fadein=false alphafade=false",
          "10000000 20+1 filter:filter_fade fadein=true alphafade=false"}},
        {3, 1, 20, false, {"9999999 20+10 filter:filter_credits", "10000000 20+10 filter:filter_merge"}},
        // At a time stamp the credits fade not themselves.
        {1, 2, 20, false, {"9999999 20+10 filter:filter_credits"}},
        // The editor's writer fades out before them, unless there is no second before them.
        {1, 2, 20, true, {"9999999 20+10 filter:filter_credits", "10000000 19+1 filter:filter_fade fadein=false alphafade=false",
                          "10000000 29+1 filter:filter_fade fadein=false alphafade=false"}},
        {1, 2, 0.5, true, {"9999999 0.5+10 filter:filter_credits", "10000000 9.5+1 filter:filter_fade fadein=false alphafade=false"}},
    };
    for (const auto& c : cases) {
        auto writer = editorWriter(c.writerFade);
        writer->addCredits(credits(c.background, c.position), c.start, 10, false);
        Parsed parsed(writer->getInfileXml());
        EXPECT_EQ(videoTracks(parsed), c.expected) << c.background << " " << c.position << " " << c.start;
        EXPECT_DOUBLE_EQ(writer->getDuration(), c.start + 10);
        wxXmlNode* filter = child(child(child(parsed.root(), "videotracklist"), "track"), "filter");
        ASSERT_TRUE(filter);
        // For a transparent background the text ends at "color=#", which leaves the colour open;
        // for the plain one the blue is checked too.
        EXPECT_NE(params(filter).find(c.background == 3 ? "backgroundtype=bt_transparent direction=cd_bottomToTop "
                                                          "type=ct_scrolling color=#"
                                                        : "backgroundtype=bt_singlecolor direction=cd_bottomToTop "
                                                          "type=ct_scrolling color=#0000FF"),
                  std::string::npos)
            << params(filter);
        EXPECT_NE(params(filter).find("plugindata_0="), std::string::npos);
    }
}

// A credits page saved with boxes shorter than their texts, or made smaller by the user, shows every line in the
// movie: there each text has the room it needs and what follows it lies below; the credits keep their boxes.
TEST_F(RenderWriterTest, CreditsPagesShowEveryLineOfTheirTexts) {
    auto result = credits(1, 1);
    // The page is the empty one that credits() added; texts put on it become part of the result.
    const vesk::P<graphics::CGraphicDocument> page = result->getDocument(0);
    auto text = [&](double y, const wxString& words) {
        auto made = vesk::create<graphics::CGraphicText>();
        made->setText(words, false);
        made->setSize(60, 2);
        // The centre lies half the height of 2 below y, so y is the box's top edge. The two boxes
        // reach from 5 to 7 and from 8 to 10, too close for four lines in the first.
        made->setCenter(50, y + 1);
        page->addElement(made);
        return made;
    };
    const auto names = text(5, "Camera: Anna Berg\nSound: Jonas Berg\nLight: Ida Hahn\nEdit: Ole Lund");
    text(8, "Thanks to everyone in Hamburg");
    // Secures the premise: if the four lines fitted into a height of 2, the checks below would
    // pass without any box having grown.
    ASSERT_GT(names->measureText(0, 1, 60).y, 2) << "the first box is shorter than its text";
    auto writer = editorWriter(false);
    writer->addCredits(result, 0, 10, false);
    Parsed parsed(writer->getInfileXml());
    wxXmlNode* filter = child(child(child(parsed.root(), "videotracklist"), "track"), "filter");
    ASSERT_TRUE(filter);
    wxXmlNode* passthrough = child(filter, "passthrough");
    ASSERT_TRUE(passthrough);
    const vesk::P<graphics::CGraphicDocument> shown = passedDocument(passthrough);
    ASSERT_EQ(shown->getCount(), 2);
    double bottom = 0;
    for (int i = 0; i < shown->getCount(); ++i) {
        auto* shownText = dynamic_cast<graphics::CGraphicText*>(shown->getElement(i).get());
        ASSERT_TRUE(shownText);
        const graphics::CRectD box = shownText->getBoundingRect();
        // Measured at the width the box has in the movie, since the line breaks, and so the height
        // needed, depend on it.
        EXPECT_LE(shownText->measureText(0, 1, box.width).y, box.height) << "text " << i << " has room for its lines";
        // The tiny tolerance allows for rounding when coordinates are written as text and read
        // back.
        EXPECT_GE(box.y, bottom - 1e-9) << "text " << i << " lies below the one before";
        bottom = box.y + box.height;
    }
    // The boxes may grow only in what goes to the renderer; the caller's page keeps its height of
    // 2.
    EXPECT_DOUBLE_EQ(names->getSize().y, 2) << "the credits keep the box as it was";
}

TEST_F(RenderWriterTest, ClipPiecesAroundTheirCuts) {
    using Cuts = med::ITracklistWriter::Cuts;
    // Cuts are in the clip's own time. The clip plays 8 s from its second 2 and stands at 10.
    // Cutting 4 to 6 leaves 2 to 4 at 10, then plays on from 6 at 12 for the 6 s still owed. In
    // the third case the cuts merge into 4 to 9, and the start moves to 2.5.
    const struct {
        Cuts cuts;
        double fade;
        std::vector<std::string> video, audio;
    } cases[] = {
        {{{4, 6}},
         0.5,
         {"-100000000 10+2 video:clip.mp4 2/2", "-99999999 12+6 video:clip.mp4 6/6"},
         {"-100000000 10+2 audio:clip.mp4 2/2 in 1 out 1", "-99999999 12+6 audio:clip.mp4 6/6 in 0.5 out 0.5"}},
        {{}, 0.5, {"-100000000 10+8 video:clip.mp4 2/8"}, {"-100000000 10+8 audio:clip.mp4 2/8 in 1 out 0.5"}},
        // Out of order, overlapping, reversed and outside the clip: sorted, merged, dropped, clamped.
        {{{7, 9}, {4, 6}, {5, 7.5}, {3, 2}, {0, 1}, {1, 2.5}, {40, 50}},
         0,
         {"-100000000 10+1.5 video:clip.mp4 2.5/1.5", "-99999999 11.5+6.5 video:clip.mp4 9/6.5"},
         {"-100000000 10+1.5 audio:clip.mp4 2.5/1.5 in 1 out 1", "-99999999 11.5+6.5 audio:clip.mp4 9/6.5 in 1 out 1"}},
        // A cut at the very start leaves no empty piece.
        {{{2, 4}}, 0, {"-100000000 10+8 video:clip.mp4 4/8"}, {"-100000000 10+8 audio:clip.mp4 4/8 in 1 out 1"}},
    };
    for (const auto& c : cases) {
        auto writer = vesk::create<CTracklistMovieDiscXmlWriter>();
        writer->addVideo(media("clip.mp4"), c.cuts, 10, 2, 8, c.fade, true, nullptr);
        const wxString text = writer->getInfileXml();
        Parsed parsed(text);
        EXPECT_EQ(videoTracks(parsed), c.video);
        EXPECT_EQ(audioTracks(parsed), c.audio);
        // The end stays at 10 + 8 = 18 whatever is cut, because the clip is read further on to
        // make up for the gap.
        EXPECT_DOUBLE_EQ(writer->getDuration(), 18);
        // Matches the first case alone; the last also has a single cut but a fade of 0.
        if (c.cuts.size() == 1 && c.fade > 0) expectGolden("clip_pieces.xml", text);
    }
}

// The editor's writer leaves a clip out of the movie but keeps its time, black: a show of clips alone has
// a length to produce, and a clip at the end is not cut off.
TEST_F(RenderWriterTest, AClipLeftOutOfTheMovieKeepsItsTime) {
    // The clip covers 2 to 8, hence a length of 8 even where nothing stands before it. The
    // pictures are numbered -100000 and -99999 with the clip between them, so it takes no index.
    // Its sound is left out as well, and silence fills the time unless there is music.
    const struct {
        const char* show;
        bool pictureFirst, pictureAfter, music;
        double length;
        std::vector<std::string> video, audio;
    } cases[] = {
        {"a clip alone", false, false, false, 8, {}, {"-100000000 -1+9 audio:silent 0/0.1 in 0 out 0"}},
        {"a clip with music", false, false, true, 8, {}, {"0 0+8 audio:song.mp3 0/8 in 1 out 1"}},
        {"a clip after a picture", true, false, false, 8, {"-100000 0+2 filter:transition_picture"},
         {"-100000000 -1+9 audio:silent 0/0.1 in 0 out 0"}},
        {"a clip between pictures", true, true, false, 12,
         {"-100000 0+2 filter:transition_picture", "-99999 8+4 filter:transition_picture"},
         {"-100000000 -1+13 audio:silent 0/0.1 in 0 out 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show);
        auto writer = editorWriter(false);
        if (c.pictureFirst)
            writer->addPicture(media("beach.jpg"), 2, 0, 2, 0, *wxRED, false, false, true, nullptr, nullptr);
        writer->addVideo(media("clip.mp4"), {{3, 4}}, 2, 1, 6, 0, true, nullptr);
        if (c.pictureAfter)
            writer->addPicture(media("dunes.jpg"), 4, 8, 4, 0, *wxRED, false, false, true, nullptr, nullptr);
        if (c.music) writer->addMusicItem(media("song.mp3"), 0, 8, true, 1.0);
        EXPECT_DOUBLE_EQ(writer->getDuration(), c.length);
        Parsed parsed(writer->getInfileXml());
        // The attribute must agree with getDuration; "%g" gives the form without decimals, "8" or
        // "12".
        EXPECT_EQ(child(parsed.root(), "videotracklist")->GetAttribute("duration"), wxString::Format("%g", c.length));
        EXPECT_EQ(child(parsed.root(), "audiotracklist")->GetAttribute("duration"), wxString::Format("%g", c.length));
        EXPECT_EQ(videoTracks(parsed), c.video);
        EXPECT_EQ(audioTracks(parsed), c.audio);
    }
}

TEST_F(RenderWriterTest, TransitionPreviewPairsEveryPieceWithSound) {
    auto writer = vesk::create<CTracklistMovieDiscXmlWriter>();
    // Movement and shadow are asked for, yet this writer is expected to use the plain
    // transition_picture.
    writer->addPicture(media("beach.jpg"), 4, 0, 4, 0.5, *wxRED, true, true, true, nullptr, nullptr);
    writer->addEmptyItem(vesk::create<med::CEmptyItemData>(), 2, 4, 2, true);
    // The first clip is added without its sound and gets silence of the same length, with the
    // fades a sounding clip would have. The second brings its own. Picture and sound tracks thus
    // carry the same indices, -100000000 to -99999997.
    writer->addVideo(media("clip.mp4"), {}, 6, 0, 3, 0.5, false, nullptr);
    writer->addVideo(media("clip.mp4"), {}, 9, 0, 3, 0.5, true, nullptr);
    Parsed parsed(writer->getInfileXml());
    EXPECT_EQ(videoTracks(parsed),
              (std::vector<std::string>{"-100000000 0+4 filter:transition_picture", "-99999999 4+2 filter:filter_blank",
                                        "-99999998 6+3 video:clip.mp4 0/3", "-99999997 9+3 video:clip.mp4 0/3"}));
    // The first clip piece fades in over a second, a later one over its own fade.
    EXPECT_EQ(audioTracks(parsed),
              (std::vector<std::string>{"-100000000 0+4 audio:silent 0/4 in 0 out 0",
                                        "-99999999 4+2 audio:silent 0/2 in 0 out 0",
                                        "-99999998 6+3 audio:silent 0/3 in 1 out 0.5",
                                        "-99999997 9+3 audio:clip.mp4 0/3 in 0.5 out 0.5"}));
    // With the music switched on the clips' sound stays out.
    g_app->setMusicEnabled(true);
    // Created after the switch, so it works with the music on. The clip of 3 s then leaves no
    // sound at all, and the closing silence runs from -1 for 4 s.
    auto quiet = vesk::create<CTracklistMovieDiscXmlWriter>();
    quiet->addVideo(media("clip.mp4"), {}, 0, 0, 3, 0.5, true, nullptr);
    EXPECT_EQ(audioTracks(Parsed(quiet->getInfileXml())),
              (std::vector<std::string>{"-99999999 -1+4 audio:silent 0/0.1 in 0 out 0"}));
}

TEST_F(RenderWriterTest, PathsOutsideLatinOneSurviveTextAndTree) {
    // Japanese, Greek and a blank in one path, Cyrillic in the next: no single-byte encoding holds
    // them all, so a narrow conversion on the way would lose characters.
    const wxFileName picture(wxString::FromUTF8("/media/日本/Ωmega beach.jpg"));
    auto writer = editorWriter(false);
    writer->addPicture(picture, 5, 0, 5, 0, *wxRED, false, false, true, nullptr, nullptr);
    writer->addMusicItem(wxFileName(wxString::FromUTF8("/media/日本/песня.mp3")), 0, 5, true, 1.0);
    // The caller owns the finished tree and must delete it, hence the unique_ptr. The checks read
    // the writer's nodes directly, without writing and parsing text in between.
    std::unique_ptr<wxXmlNode> root(writer->finishInfileXml());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), "infile");
    wxXmlNode* filter = child(child(child(root.get(), "videotracklist"), "track"), "filter");
    const wxString expected = CTracklistSlideshowXmlWriter::uriText(picture);
    // Checks the expected text itself first: the URI form must keep these characters readable, or
    // the comparison below would only match one mangled path with another.
    EXPECT_TRUE(expected.Contains(wxString::FromUTF8("日本"))) << expected.utf8_string();
    EXPECT_NE(params(filter).find(("first=" + expected).utf8_string()), std::string::npos) << params(filter);
    wxXmlNode* audio = child(child(child(root.get(), "audiotracklist"), "track"), "audio");
    EXPECT_TRUE(audio->GetAttribute("src").Contains(wxString::FromUTF8("песня")));
}

int main(int argc, char** argv) {
    // The image handlers are registered once, before any test can load or write a picture through
    // wxImage.
    wxInitAllImageHandlers();
    fs::path root;
    return med::test::runInPrivateHome(argc, argv, "med_renderwriters_test", root);
}
