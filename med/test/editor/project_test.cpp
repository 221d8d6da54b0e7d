// Project files through the writer and the reader: the golden corpus, the files that are refused, the
// telling cases of the format, numbers in a German locale and recording names that try to leave their folder.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <map>
#include <regex>
#include <tuple>

#include <wx/mstream.h>

#include "graphics/TextElement.h"
#include "wxutil/EditorError.h"
#include "med/project/ProjectXml.h"
#include "med_test_support.h"
#include "project_world.h"
#include "vesk/Exception.h"
#include "med/media/RecordingManager.h"

using namespace med;
using med::test::LoadedProject;
using med::test::ProjectWorld;

namespace {

std::filesystem::path g_root;

const std::string kGoldenFolder = MED_TEST_DATA "/projects";
const char* const kGoldenFiles[] = {"full.flmprj", "random.flmprj", "empty.flmprj", "background-auto.flmprj"};

// Subtitle texts start from the application's subtitle font, as the reader's factory gives them.
vesk::P<graphics::CGraphicDocument> textDocument(std::initializer_list<const char*> texts, bool subtitle = false) {
    auto document = vesk::create<graphics::CGraphicDocument>();
    double y = 40;
    for (const char* text : texts) {
        auto element = vesk::create<graphics::CGraphicText>();
        element->setCenter(360, y);
        element->setSize(400, 60);
        if (subtitle) {
            element->setRichTextBufferFactory(vesk::create<CCreateRichTextBufferFactory>());
            element->createRichTextBuffer(nullptr);
            element->getRichTextBuffer()->AddParagraphs(wxString::FromUTF8(text));
        } else {
            element->setText(wxString::FromUTF8(text), false);
        }
        document->addElement(element);
        y += 80;
    }
    document->setContentBox(graphics::CRectD(0, 0, 720, 576));
    return document;
}

std::vector<vesk::P<graphics::CGraphicElement>> elementsOf(const vesk::P<graphics::CGraphicDocument>& document) {
    std::vector<vesk::P<graphics::CGraphicElement>> elements;
    for (int i = 0; i < document->getCount(); ++i) elements.push_back(document->getElement(i));
    return elements;
}

// The golden projects as models: what the writer makes of them is the corpus.
// The graphic documents draw fresh element ids on every read: those alone may differ.
std::string withoutDrawnIds(const std::string& text) {
    return std::regex_replace(text, std::regex("unique=\"[0-9-]+\""), "unique=\"*\"");
}

void buildProject(const ProjectWorld& world, const std::string& name, LoadedProject& p) {
    auto& app = world.app;
    auto plugins = app->getPluginManager();
    auto& s = *p.slideshow;
    auto& t = p.trackList;
    // Transitions the time line adds between slides are drawn at random.
    app->getRandomGenerator()->seed(7);
    s.setTitle(wxString::FromUTF8("Sommer am Meer \"2026\" <&>"));
    s.setPictureDuration(4.5);
    s.setTransitionDuration(1.5);
    app->setAspectMode(1);
    app->setVideoNorm(1);
    if (name == "full.flmprj") {
        s.setAutoLength(true);
        s.setTransitionProportion(0.25);
        s.setBackgroundOn(true);
        s.setCastShadows(false);
        s.setAutomaticColour(false);
        s.setBackgroundColour(wxColour(0x33, 0x66, 0x99));
        s.setStaticBackground(true);
        s.setGlobalFadeInOut(true);
        s.setKenBurns(true);
        s.setKenBurnsKind(2);
        s.setSelectedTransition(transitionWithTextId(*plugins, "wipe"));
        p.music->setMusicAllowedOnStartCredits(false);
        p.music->setMusicFadeInOut(false);
        p.music->setCrossfade(true);
        auto& effect = *p.textEffect;
        effect.setShown(true);
        effect.setDate(true);
        effect.setDimensions(true);
        effect.setPosition(4);
        effect.setColour(wxColour(255, 0, 0));
        effect.setFont(wxFont(wxFontInfo(14).FaceName("Liberation Serif").Bold().Underlined()));
        wxRichTextAttr font;
        font.SetFontFaceName("Liberation Serif");
        font.SetFontSize(18);
        font.SetFontStyle(wxFONTSTYLE_ITALIC);
        font.SetFontWeight(wxFONTWEIGHT_BOLD);
        font.SetFontUnderlined(true);
        font.SetTextColour(wxColour(0x12, 0x34, 0x56));
        app->setDefaultSubtitleFont(font);
        app->setAspectMode(2);
        app->setVideoNorm(2);

        auto beach = t.addPictureItem(world.mediaFile("beach.jpg"), 30, -1, true);
        auto* picture = vesk::dynamicCast<CTrackListBoxPictureItem>(beach);
        picture->setRotation(M_PI / 2);
        picture->setAutoResizable(false);
        auto kenBurns = vesk::create<CKenBurnsParams>(kbet_custom);
        kenBurns->setStart(0.1, 0.2, 1.0);
        kenBurns->setEnd(0.4, 0.5, 1.5);
        picture->setKenBurnsParams(kenBurns);
        auto wipe = t.addTransitionItem(transitionWithTextId(*plugins, "wipe"), 1.5);
        vesk::dynamicCast<CTrackListBoxVideoTransitionItem>(wipe)->setManual(true);
        auto clip = t.addVideoItem(world.mediaFile("clip.mp4"), 0.5, 12, nullptr);
        ASSERT_TRUE(clip) << "the sample clip (ffmpeg) is readable";
        clip->setAutoResizable(false);
        vesk::dynamicCast<CTrackListBoxVideoClipItem>(clip)->setCuts({{1, 2}, {5, 6.5}});
        auto fade = t.addTransitionItem(transitionWithTextId(*plugins, "fade"), 2);
        fade->setAutoResizable(false);
        t.addBlankItem(test::blankData(1, wxColour(255, 0, 0)), 6, -1);
        auto credits = vesk::create<CCreditsWizardResult>();
        credits->setType(1);
        credits->setTopToBottom();
        credits->setPosition(1);
        credits->setImageBackground(world.mediaFile("sky.jpg"));
        credits->setFadeInOut(false);
        credits->setDuration(8);
        credits->addDocument(textDocument({"Directed by", "Mara"}));
        t.addCreditsItem(credits, 8);
        auto colour = vesk::create<CCreditsWizardResult>();
        colour->setGradientBackground(wxColour(0, 0x80, 0), wxFileName());
        colour->setDuration(3);
        colour->setPosition(2);
        colour->addDocument(textDocument({"Thanks"}));
        colour->addDocument(textDocument({"The end"}));
        t.addCreditsItem(colour, 3);
        t.addPictureItem(world.mediaFile("dunes.jpg"), 30, -1, true);
        t.addBlankItem(test::blankData(0, wxColour(0xAB, 0xCD, 0xEF)), 5, -1);

        // The songs on the row are the music list's, as in the editor.
        for (const auto& [song, start, length, volume] :
             {std::tuple{"song1.mp3", 0.0, 40.0, 0.8}, std::tuple{"song2.mp3", 40.001, 20.5, -1.0}}) {
            auto entry = vesk::create<CMusicItem>(world.mediaFile(song), start, volume);
            p.music->addMusicItem(entry);
            t.addMusicRowItem(entry, start, length);
        }
        t.addMusicEffectItem(vesk::create<CMusicItem>(world.mediaFile("gull.wav"), 2.5, 1), 2.5, 3, "seagull",
                             wxString::FromUTF8("Möwe\tam Strand"));
        t.addRecordingItem(vesk::create<CMusicItem>(wxFileName(world.projects() + "/holiday", "narration.wav"), 1, 1), 1,
                           12);

        auto hello = t.addSubtitleItems(elementsOf(textDocument({"Hello\nsea"}, true)), 1, 4, false);
        vesk::dynamicCast<CTrackListBoxSubtitleItem>(hello)->setFadeDuration(0.75);
        auto two = t.addSubtitleItems(elementsOf(textDocument({"Left", "Right"}, true)), 6, 3, false);
        vesk::dynamicCast<CTrackListBoxSubtitleItem>(two)->setFadeDuration(0.25);
        vesk::dynamicCast<CTrackListBoxSubtitleItem>(two)->setSpecialUse(1);
        auto creditsTitle = t.addSubtitleItems(elementsOf(textDocument({"Credits"}, true)), 50, 5, true);
        vesk::dynamicCast<CTrackListBoxSubtitleItem>(creditsTitle)->setFadeDuration(0.5);
        vesk::dynamicCast<CTrackListBoxSubtitleItem>(creditsTitle)->setSpecialUse(2);
    } else if (name == "random.flmprj") {
        s.setRandomTransitions({transitionWithTextId(*plugins, "fade"), transitionWithTextId(*plugins, "cube")});
        t.addPictureItem(world.mediaFile("harbour.jpg"), 5, -1, true);
        t.addTransitionItem(transitionWithTextId(*plugins, "cube"), 2.5);
        t.addPictureItem(world.mediaFile("beach.jpg"), 5, -1, true);
    } else if (name == "empty.flmprj") {
        s.setRandomTransitions({});
    } else if (name == "background-auto.flmprj") {
        s.setBackgroundOn(true);
        s.setRandomTransitions({transitionWithTextId(*plugins, "cube")});
        t.addBlankItem(test::blankData(0, *wxBLACK), 30, -1);
    }
    // As the editor holds a project: laid out with its own durations.
    p.relayout();
}

class ProjectTest : public ::testing::Test {
protected:
    ProjectWorld world{"med_project_world"};

    // A project text with the usual frame around the given sections.
    std::string project(const std::string& body, const std::string& root = "slideshow=\"true\" version=\"3\"") {
        return "<?xml version=\"1.0\"?><divadavidav " + root + ">" + body +
               "<display-system norm=\"pal\" aspect-ratio=\"16:9\"/><title default=\"\" name=\"T\"/></divadavidav>";
    }
    bool load(LoadedProject& p, const std::string& text) { return p.load(world.place(text), world.projectFile()); }
    std::string errorOf(const std::string& text) {
        LoadedProject p;
        try {
            load(p, text);
        } catch (const med::CError& e) {
            return e.getString() ? e.getString() : "";
        }
        return "(no error)";
    }
};

// ---- the golden corpus

TEST_F(ProjectTest, GoldenCorpusIsTheWritersOutputAndLoadThenSaveGivesTheSameBytes) {
    for (const char* name : kGoldenFiles) {
        SCOPED_TRACE(name);
        const std::string path = kGoldenFolder + "/" + name;
        {
            LoadedProject model;
            buildProject(world, name, model);
            const std::string written = world.unplace(model.save());
            if (std::getenv("FRAMELOOM_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << written;
            EXPECT_EQ(withoutDrawnIds(written), withoutDrawnIds(ProjectWorld::readFile(path)));
        }
        const std::string golden = ProjectWorld::readFile(path);
        ASSERT_FALSE(golden.empty());
        LoadedProject p;
        ASSERT_TRUE(load(p, golden));
        p.relayout();
        EXPECT_EQ(withoutDrawnIds(world.unplace(p.save())), withoutDrawnIds(golden));
    }
}

// What a save would lose: the parts a file holds that its text as the program writes it back lacks.
TEST_F(ProjectTest, ASaveWritesBackEveryPartOfTheCorpusAndNamesThePartsOfANewerVersion) {
    const auto lostOnSave = [this](const std::string& text) {
        LoadedProject p;
        EXPECT_TRUE(load(p, text));
        p.relayout();
        const std::string saved = p.save();
        wxXmlDocument written;
        EXPECT_TRUE(projectxml::loadXmlDocument(saved.data(), saved.size(), 256, written));
        std::vector<std::string> lost;
        for (const wxString& part :
             projectxml::partsMissingFrom(p.reader->getPartNames(), projectxml::partNames(written.GetRoot())))
            lost.push_back(part.utf8_string());
        return lost;
    };
    for (const char* name : kGoldenFiles) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lostOnSave(ProjectWorld::readFile(kGoldenFolder + "/" + name)), std::vector<std::string>());
    }
    std::string newer = ProjectWorld::readFile(kGoldenFolder + "/full.flmprj");
    const auto insertAfter = [&newer](const std::string& mark, const std::string& text) {
        const size_t at = newer.find(mark);
        ASSERT_NE(at, std::string::npos) << mark;
        newer.insert(at + mark.size(), text);
    };
    insertAfter("<picture ", "sharpness=\"2\" ");
    insertAfter("</kenburns>", "<grading look=\"warm\"/>");
    insertAfter("<settings>", "<setting key=\"music.ducking\" value=\"true\"/>");
    insertAfter("<content-box ", "Margin=\"3\" ");
    insertAfter("</tracks>", "<chapters><chapter at=\"3\"/></chapters>");
    EXPECT_EQ(lostOnSave(newer),
              (std::vector<std::string>{"chapters", "chapters/chapter", "chapters/chapter/@at",
                                     "settings/setting[@key='music.ducking']", "tracks/credits/documents/document/content-box/@margin",
                                     "tracks/picture/@sharpness", "tracks/picture/grading", "tracks/picture/grading/@look"}));
}

TEST_F(ProjectTest, GoldenFullProjectReadsIntoTheModel) {
    LoadedProject p;
    ASSERT_TRUE(load(p, ProjectWorld::readFile(kGoldenFolder + "/full.flmprj")));
    const auto& t = p.trackList;
    // A transition between every two slides: six slides (credits at a time stamp among them), five
    // transitions, the closing credits.
    ASSERT_EQ(t.row.size(), 12u);
    using K = test::CProjectTrackList::Kind;
    auto nth = [&](K kind, int n) -> const test::CProjectTrackList::Entry& {
        for (const auto& e : t.row)
            if (e.kind == kind && n-- == 0) return e;
        static const test::CProjectTrackList::Entry none{};
        ADD_FAILURE() << "no entry " << n << " of kind " << int(kind);
        return none;
    };
    int transitions = 0;
    for (const auto& e : t.row) transitions += e.kind == K::kTransition;
    EXPECT_EQ(transitions, 5);
    EXPECT_EQ(t.row[0].kind, K::kPicture);
    auto* beach = vesk::dynamicCast<CTrackListBoxPictureItem>(t.row[0].item);
    EXPECT_NEAR(beach->getRotation(), M_PI / 2, 1e-6);
    EXPECT_FALSE(beach->isAutoResizable());
    ASSERT_TRUE(beach->getKenBurnsParams());
    EXPECT_EQ(vesk::dynamicCast<CKenBurnsParams>(beach->getKenBurnsParams())->getType(), 4);
    EXPECT_DOUBLE_EQ(vesk::dynamicCast<CKenBurnsParams>(beach->getKenBurnsParams())->getEndZ(), 1.5);
    EXPECT_EQ(t.row[1].transition->getTextId(), "wipe");
    EXPECT_TRUE(vesk::dynamicCast<CTrackListBoxVideoTransitionItem>(t.row[1].item)->isManual());
    const auto& clip = nth(K::kVideo, 0);
    ASSERT_TRUE(clip.item);
    EXPECT_EQ(vesk::dynamicCast<CTrackListBoxVideoClipItem>(clip.item)->getCuts(), (Cuts{{1, 2}, {5, 6.5}}));
    EXPECT_DOUBLE_EQ(clip.start, 0.5) << "the clip's start in its file";
    EXPECT_DOUBLE_EQ(clip.duration, 12);
    EXPECT_EQ(nth(K::kBlank, 0).blank->getType(), 1);
    EXPECT_EQ(nth(K::kBlank, 0).blank->getColour(), wxColour(255, 0, 0));
    std::map<int, int> pagesByPosition;
    for (const auto& e : t.row)
        if (e.kind == K::kCredits) pagesByPosition[e.credits->getPosition()] = e.credits->getDocumentCount();
    EXPECT_EQ(pagesByPosition, (std::map<int, int>{{1, 1}, {2, 2}}));
    EXPECT_EQ(t.row.back().kind, K::kCredits) << "closing credits after the last slide";
    EXPECT_EQ(t.row.back().credits->getImageUri().GetFullName(), "sky.jpg");
    EXPECT_EQ(p.trackList.list->getCreditsRow()->getItemCount(), 2) << "each credits with its partner";
    EXPECT_FALSE(t.list->isFrozen()) << "every update bracket closed";
    ASSERT_EQ(t.recordings.size(), 1u);
    EXPECT_EQ(t.recordings[0].file.GetPath(), world.app->getRecordingDir().GetPath());
    EXPECT_TRUE(t.recordings[0].file.FileExists());
    EXPECT_EQ(world.app->getRecordingManager()->getCount(), 1);
    ASSERT_EQ(t.subtitles.size(), 3u);
    EXPECT_EQ(t.subtitles[1].elements.size(), 2u);
    EXPECT_TRUE(vesk::dynamicCast<CTrackListBoxSubtitleItem>(t.subtitles[0].item)->getElementCount() == 1);
    EXPECT_FALSE(t.subtitles[2].item->isDraggable());
    EXPECT_FALSE(t.subtitles[2].item->isResizable());
    EXPECT_EQ(p.music->getCount(), 2);
    EXPECT_EQ(p.slideshow->selectedTransition()->getTextId(), "wipe");
    EXPECT_TRUE(p.slideshow->staticBackground());
    EXPECT_EQ(p.slideshow->backgroundColour(), wxColour(0x33, 0x66, 0x99));
    EXPECT_EQ(p.slideshow->kenBurnsKind(), 2);
    EXPECT_EQ(world.app->getVideoNorm(), 2);
    EXPECT_EQ(world.app->getAspectMode(), 2);
    EXPECT_EQ(p.textEffect->getPosition(), 4);
    EXPECT_EQ(p.textEffect->getFont().GetPointSize(), 14);
    EXPECT_EQ(world.app->getDefaultSubtitleFont().GetFontSize(), 18);
    EXPECT_EQ(p.slideshow->title(), wxString::FromUTF8("Sommer am Meer \"2026\" <&>"));
}

// ---- files that are refused

TEST_F(ProjectTest, RejectedFilesLoadFalseWithoutRaising) {
    const std::string frame = "<display-system norm=\"pal\" aspect-ratio=\"16:9\"/><title name=\"T\"/>";
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"not XML", "this is no project"},
        {"empty", ""},
        {"unclosed", "<divadavidav slideshow=\"true\" version=\"3\">"},
        {"root project", "<project slideshow=\"true\" version=\"3\">" + frame + "</project>"},
        {"version 4", "<divadavidav slideshow=\"true\" version=\"4\">" + frame + "</divadavidav>"},
        {"version beyond 32 bits", "<divadavidav slideshow=\"true\" version=\"99999999999\">" + frame + "</divadavidav>"},
        {"slideshow false", "<divadavidav slideshow=\"false\" version=\"3\">" + frame + "</divadavidav>"},
        {"slideshow missing", "<divadavidav version=\"3\">" + frame + "</divadavidav>"},
        {"no title",
         "<divadavidav slideshow=\"true\" version=\"3\"><display-system norm=\"pal\" aspect-ratio=\"16:9\"/></divadavidav>"},
        {"no display system", "<divadavidav slideshow=\"true\" version=\"3\"><title name=\"T\"/></divadavidav>"},
        {"norm secam",
         "<divadavidav slideshow=\"true\" version=\"3\"><display-system norm=\"secam\" aspect-ratio=\"16:9\"/>"
         "<title name=\"T\"/></divadavidav>"},
        {"empty norm",
         "<divadavidav slideshow=\"true\" version=\"3\"><display-system norm=\"\" aspect-ratio=\"16:9\"/>"
         "<title name=\"T\"/></divadavidav>"},
        {"aspect 21:9",
         "<divadavidav slideshow=\"true\" version=\"3\"><display-system norm=\"ntsc\" aspect-ratio=\"21:9\"/>"
         "<title name=\"T\"/></divadavidav>"},
        {"setting without key", project("<settings><setting value=\"1\"/></settings>")},
        {"setting with empty key", project("<settings><setting key=\"\" value=\"1\"/></settings>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LoadedProject p;
        bool loaded = true;
        EXPECT_NO_THROW(loaded = load(p, c.text));
        EXPECT_FALSE(loaded);
    }
}

// The user is told which part is wrong and where, not only that the file could not be read.
TEST_F(ProjectTest, RefusalsNameTheLineAndTheReason) {
    const std::string head = "<?xml version=\"1.0\"?>\n<divadavidav slideshow=\"true\" version=\"3\">\n";
    const std::string display = "<display-system norm=\"pal\" aspect-ratio=\"16:9\"/>\n", title = "<title name=\"T\"/>\n";
    const struct {
        const char* why;
        std::string text, reason;
    } cases[] = {
        {"no title", head + display + "</divadavidav>",
         "The file has no \"title\" element, which every project holds."},
        {"no display system", head + title + "</divadavidav>",
         "The file has no \"display-system\" element, which every project holds."},
        {"norm secam", head + title + "<display-system norm=\"secam\" aspect-ratio=\"16:9\"/>\n</divadavidav>",
         "Line 4, norm=\"secam\": the television norm is neither PAL nor NTSC."},
        {"aspect 21:9", head + title + "\n<display-system norm=\"ntsc\" aspect-ratio=\"21:9\"/></divadavidav>",
         "Line 5, aspect-ratio=\"21:9\": the aspect ratio is neither 16:9 nor 4:3."},
        {"setting without key", head + display + title + "<settings>\n<setting value=\"1\"/></settings></divadavidav>",
         "Line 6: a setting without a key."},
        {"unknown item", head + display + title + "<tracks>\n\n<slide duration=\"3\"/></tracks></divadavidav>",
         "Line 7: an item of the kind \"slide\", which this version of the program does not know."},
        {"transition of version 1",
         "<divadavidav slideshow=\"true\" version=\"1\">\n" + display + title + "<tracks><transition name=\"fade\"/></tracks></divadavidav>",
         "Line 4: a transition, which a project of version 1 cannot hold."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LoadedProject p;
        try {
            EXPECT_FALSE(load(p, c.text));
        } catch (const med::CError&) {
            // An item the reader does not know raises; the reason is told all the same.
        }
        EXPECT_EQ(p.reader->getFailureReason().utf8_string(), c.reason);
    }
}

// A caption's text is read in time linear in its length (wx's own reader adds each piece of a text to the
// whole so far); beyond the bound the file is refused with the line of the text.
TEST_F(ProjectTest, ALongCaptionComesBackWholeAndOneBeyondTheBoundIsRefusedWithItsLine) {
    // Every "&amp;" is a piece of its own for the parser: one long paragraph of many pieces.
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "a&";
    LoadedProject model;
    buildProject(world, "empty.flmprj", model);
    auto& t = model.trackList;
    t.addPictureItem(world.mediaFile("beach.jpg"), 30, -1, true);
    t.addSubtitleItems(elementsOf(textDocument({text.c_str()}, true)), 1, 4, false);
    const std::string saved = world.unplace(model.save());
    LoadedProject p;
    ASSERT_TRUE(load(p, saved));
    ASSERT_EQ(p.trackList.subtitles.size(), 1u);
    auto* element = dynamic_cast<graphics::CGraphicText*>(p.trackList.subtitles[0].elements.at(0).get());
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->getPlainText().utf8_string() == text);

    // Past the bound: the attachment's line is named.
    std::string large = saved;
    const size_t at = large.find("<attachment-richtextbuffer>");
    ASSERT_NE(at, std::string::npos);
    const size_t data = large.find("<![CDATA[", at) + 9;
    large.insert(data, std::string((size_t(1) << 20) / 3 * 4 + 8, 'A'));
    const long line = long(std::count(large.begin(), large.begin() + long(at), '\n')) + 1;
    LoadedProject refused;
    try {
        load(refused, large);
        ADD_FAILURE() << "loaded";
    } catch (const vesk::CParseError& e) {
        EXPECT_EQ(e.getText().toStdString(), "Line " + std::to_string(line) +
                                                 ": the text is larger than the largest text the program reads, 1 MB.");
    }
}

TEST_F(ProjectTest, AcceptedHeadsAndTheVersionRules) {
    for (const char* root : {"slideshow=\"TRUE\" version=\"3\"", "slideshow=\"true\"", "slideshow=\"True\" version=\"-2\"",
                             "slideshow=\"true\" version=\"0\""}) {
        SCOPED_TRACE(root);
        LoadedProject p;
        EXPECT_TRUE(load(p, project("<tracks/>", root)));
    }
    EXPECT_EQ(errorOf(project("<tracks><transition name=\"fade\"/></tracks>", "slideshow=\"true\"")),
              "CSettingsReader::readTracks unknown field \"transition\" in saved file for fileversion 0");
    EXPECT_EQ(errorOf(project("<tracks><transition name=\"fade\"/></tracks>", "slideshow=\"true\" version=\"-1\"")),
              "CSettingsReader::readTracks unknown field \"transition\" in saved file for fileversion -1");
    EXPECT_EQ(errorOf(project("<tracks><slide/></tracks>")),
              "CSettingsReader::readTracks unknown field \"slide\" in saved file for fileversion 3");
    // Below version 2 the background is off whatever the settings say; "usestaticbackground" from 3.
    for (int version : {1, 2, 3}) {
        LoadedProject p;
        ASSERT_TRUE(load(p, project("<settings><setting key=\"background.enabled\" value=\"true\"/>"
                                    "<setting key=\"background.usestaticbackground\" value=\"true\"/></settings>",
                                    "slideshow=\"true\" version=\"" + std::to_string(version) + "\"")));
        EXPECT_EQ(p.slideshow->backgroundOn(), version >= 2) << version;
        EXPECT_EQ(p.slideshow->staticBackground(), version >= 3) << version;
    }
}

TEST_F(ProjectTest, NestingDeeperThan256LevelsIsRefused) {
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<x>";
        for (int i = 0; i < depth; ++i) text += "</x>";
        return text;
    };
    LoadedProject within, beyond;
    // The root, "settings" and the nested run: 256 levels load, 257 do not.
    EXPECT_TRUE(load(within, project("<settings>" + nested(254) + "</settings>")));
    EXPECT_FALSE(load(beyond, project("<settings>" + nested(255) + "</settings>")));
    LoadedProject deep;
    EXPECT_FALSE(load(deep, project("<settings>" + nested(100000) + "</settings>")));
}

// ---- the telling cases

TEST_F(ProjectTest, SubtitleOrdersChooseTheElementsRead) {
    auto subtitles = [](std::initializer_list<const char*> orders) {
        std::string body = "<subtitles>";
        int start = 1;
        for (const char* order : orders) {
            body += "<subtitle fromposition=\"" + std::to_string(start++) + "\" duration=\"1\"";
            if (*order) body += std::string(" order=\"") + order + "\"";
            body += "><documentdata version=\"1\"><content-box x=\"0\" y=\"0\" width=\"720\" height=\"576\"/>"
                    "</documentdata></subtitle>";
        }
        return body + "</subtitles>";
    };
    const struct {
        std::initializer_list<const char*> orders;
        std::vector<double> starts;
    } cases[] = {
        {{"2", "0", "1"}, {3, 1, 2}},
        {{"5", "0"}, {1}},
        {{"0", "0", "1"}, {1, 2, 3}},
        {{"1", "", "0"}, {1, 2, 3}},
        {{"1", "-1"}, {1, 2}},
    };
    for (const auto& c : cases) {
        LoadedProject p;
        ASSERT_TRUE(load(p, project(subtitles(c.orders))));
        std::vector<double> starts;
        for (const auto& e : p.trackList.subtitles) starts.push_back(e.start);
        EXPECT_EQ(starts, c.starts);
    }
    LoadedProject skipped;
    ASSERT_TRUE(load(skipped, project("<subtitles><subtitle fromposition=\"1\" duration=\"1\"/></subtitles>")));
    EXPECT_TRUE(skipped.trackList.subtitles.empty());
}

TEST_F(ProjectTest, MusicWithoutStartFollowsThePreviousMusicWithinTheTimeLine) {
    LoadedProject p;
    // A time line 25 s long.
    ASSERT_TRUE(load(p, project("<tracks><emptyitem duration=\"25\" type=\"bt_singlecolor\"/></tracks><musicitems><music filename=\"file://@MEDIA@/ten.mp3\" duration=\"10\"/>"
                                "<music filename=\"file://@MEDIA@/twenty.mp3\" duration=\"20\"/></musicitems>")));
    const auto& music = p.trackList.musicRow;
    ASSERT_EQ(music.size(), 2u);
    EXPECT_DOUBLE_EQ(music[0].start, 0);
    EXPECT_DOUBLE_EQ(music[0].duration, 10);
    EXPECT_DOUBLE_EQ(music[1].start, 10.001);
    EXPECT_DOUBLE_EQ(music[1].duration, 15);
    EXPECT_EQ(world.log->count("Loads a project from a different FRLM version as FRLM 4."), 1);
    EXPECT_EQ(p.music->getCount(), 2);
}

// Songs that cross-fade or were dragged over each other keep their lengths where they fit before the end of
// the pictures; only the part past that end is cut.
TEST_F(ProjectTest, OverlappingSongsKeepTheLengthThatFitsFromWhereTheyLie) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> songs;  // file and start
        std::vector<double> durations;
    };
    const std::vector<Case> cases = {
        {"three cross-faded songs, the last one ending with the pictures", {{"ten", 0}, {"ten", 7.5}, {"ten", 15}},
         {10, 10, 10}},
        {"three cross-faded songs, the last one past the pictures", {{"ten", 0}, {"ten", 8}, {"ten", 16}},
         {10, 10, 9}},
        {"a song dragged onto the start beside another", {{"twenty", 0}, {"ten", 0}}, {20, 10}},
        {"songs one after the other, the last one cut at the end", {{"ten", 0}, {"twenty", 10.001}}, {10, 15}},
    };
    for (const Case& c : cases) {
        std::string songs;
        for (const auto& [file, start] : c.songs)
            songs += std::string("<music filename=\"file://@MEDIA@/") + file + ".mp3\" fromPosition=\"" +
                     std::to_string(start) + "\" duration=\"" + (std::string(file) == "ten" ? "10" : "20") + "\"/>";
        LoadedProject p;
        // A time line 25 s long.
        ASSERT_TRUE(load(p, project("<tracks><emptyitem duration=\"25\" type=\"bt_singlecolor\"/></tracks><musicitems>" +
                                    songs + "</musicitems>"))) << c.what;
        const auto& music = p.trackList.musicRow;
        ASSERT_EQ(music.size(), c.durations.size()) << c.what;
        for (size_t i = 0; i < music.size(); ++i) {
            EXPECT_NEAR(music[i].start, c.songs[i].second, 1e-6) << c.what << ", song " << i;
            EXPECT_NEAR(music[i].duration, c.durations[i], 1e-6) << c.what << ", song " << i;
        }
    }
}

// Songs read their lengths several at a time; each keeps its own file, length and place in the order.
TEST_F(ProjectTest, ManySongsKeepTheirOrderAndTheirOwnLengths) {
    std::string songs;
    for (int i = 0; i < 24; ++i)
        songs += std::string("<music filename=\"file://@MEDIA@/") + (i % 3 ? "ten" : "twenty") + ".mp3\" duration=\"" +
                 (i % 3 ? "10" : "20") + "\"/>";
    LoadedProject p;
    ASSERT_TRUE(load(p, project("<tracks><emptyitem duration=\"400\" type=\"bt_singlecolor\"/></tracks><musicitems>" +
                                songs + "</musicitems>")));
    const auto& music = p.trackList.musicRow;
    ASSERT_EQ(music.size(), 24u);
    ASSERT_EQ(p.music->getCount(), 24);
    double start = 0;
    for (int i = 0; i < 24; ++i) {
        const double length = i % 3 ? 10 : 20;
        EXPECT_NEAR(music[size_t(i)].start, start, 1e-9) << i;
        EXPECT_NEAR(music[size_t(i)].duration, length, 1e-6) << i;
        const auto& item = p.music->getItem(i);
        EXPECT_EQ(item->getFile().GetName(), i % 3 ? "ten" : "twenty") << i;
        EXPECT_DOUBLE_EQ(item->getDuration(), length) << i;
        EXPECT_NEAR(item->getFromPosition(), start, 1e-9) << i;
        start += length + 0.001;
    }
}

TEST_F(ProjectTest, AMissingSongStaysInTheProjectWithItsPlaceAndIsNamed) {
    // An autosave whose folder moved: one song gone, the rest of the project still there.
    LoadedProject p;
    ASSERT_TRUE(load(p, project("<tracks><emptyitem duration=\"25\" type=\"bt_singlecolor\"/></tracks><musicitems>"
                                "<music filename=\"file://@MEDIA@/none.mp3\" fromPosition=\"2\" duration=\"8\"/>"
                                "<music filename=\"file://@MEDIA@/ten.mp3\" duration=\"10\"/></musicitems>")));
    const auto& music = p.trackList.musicRow;
    ASSERT_EQ(music.size(), 2u);
    EXPECT_DOUBLE_EQ(music[0].start, 2);
    EXPECT_DOUBLE_EQ(music[0].duration, 8);
    EXPECT_EQ(p.music->getCount(), 2);
    const wxString gone = world.mediaFile("none.mp3").GetFullPath();
    EXPECT_EQ(p.music->getItem(0)->getFile().GetFullPath(), gone);
    ASSERT_EQ(p.reader->getMissingSongs().size(), 1u);
    EXPECT_EQ(p.reader->getMissingSongs()[0], gone);
    EXPECT_EQ(world.log->count(wxString::FromUTF8(world.place("Not found following file: file://@MEDIA@/none.mp3"))), 1);
    EXPECT_EQ(p.trackList.row.size(), 1u);
}

TEST_F(ProjectTest, ASongThatGivesNoSoundStaysInTheProjectWithItsPlaceAndIsNamed) {
    // There, but no music: dropping it would lose it at the next save. It is named apart from a missing one.
    LoadedProject p;
    std::ofstream(world.mediaFile("list.mp3").GetFullPath().utf8_string()) << "a shopping list";
    ASSERT_TRUE(load(p, project("<tracks><emptyitem duration=\"25\" type=\"bt_singlecolor\"/></tracks><musicitems>"
                                "<music filename=\"file://@MEDIA@/list.mp3\" fromPosition=\"2\" duration=\"8\"/>"
                                "<music filename=\"file://@MEDIA@/none.mp3\" fromPosition=\"10.001\" duration=\"5\"/>"
                                "<music filename=\"file://@MEDIA@/ten.mp3\" duration=\"10\"/></musicitems>")));
    ASSERT_EQ(p.trackList.musicRow.size(), 3u);
    EXPECT_EQ(std::make_pair(p.trackList.musicRow[0].start, p.trackList.musicRow[0].duration), std::make_pair(2.0, 8.0));
    const wxString silent = world.mediaFile("list.mp3").GetFullPath();
    EXPECT_EQ(p.music->getItem(0)->getFile().GetFullPath(), silent);
    EXPECT_EQ(p.reader->getUnreadableSongs(), std::vector<wxString>{silent});
    EXPECT_EQ(p.reader->getMissingSongs(), std::vector<wxString>{world.mediaFile("none.mp3").GetFullPath()});
    EXPECT_EQ(world.log->count(wxString::FromUTF8(world.place("Not a readable song: file://@MEDIA@/list.mp3"))), 1);
}

TEST_F(ProjectTest, MediaAndValueErrorsCarryTheirTexts) {
    const struct {
        std::string body;
        int kind;
        std::string text;
    } cases[] = {
        {"<musicitems><musicEffect filename=\"file://@MEDIA@/gull.wav\" fromposition=\"-1\" duration=\"3\"/></musicitems>",
         12, "CSettingsReader::readMusicItems fromPosition value invalid\n"},
        {"<musicitems><musicEffect filename=\"file://@MEDIA@/gull.wav\" fromposition=\"1\"/></musicitems>", 12,
         "CSettingsReader::readMusicItems duration value invalid?\n"},
        {"<musicitems><music filename=\"file://@MEDIA@/ten.mp3\" fromPosition=\"1\"/></musicitems>", 12,
         "CSettingsReader::readMusicItems duration value invalid?\n"},
        {"<musicitems><recording filename=\"narration.wav\" duration=\"2\"/></musicitems>", 12,
         "CSettingsReader::readMusicItems fromPosition value invalid\n"},
        {"<musicitems><recording filename=\"narration.wav\" fromposition=\"0\"/></musicitems>", 12,
         "CSettingsReader::readMusicItems duration value invalid\n"},
        {"<tracks><video filename=\"file://@MEDIA@/clip.mp4\" duration=\"2\"/></tracks>", 12,
         "CSettingsReader::readVideoNode starttime value invalid\n"},
        {"<tracks><video filename=\"file://@MEDIA@/clip.mp4\" starttime=\"0\"/></tracks>", 12,
         "CSettingsReader::readVideoNode duration value invalid\n"},
        {"<subtitles><subtitle duration=\"1\"><documentdata/></subtitle></subtitles>", 12,
         "CSettingsReader::readSubtitles fromPosition value invalid\n"},
        {"<subtitles><subtitle fromposition=\"1\" duration=\"-1\"/></subtitles>", 12,
         "CSettingsReader::readSubtitles duration value invalid\n"},
        {"<tracks><video filename=\"file://@MEDIA@/none.mp4\" starttime=\"0\" duration=\"1\"/></tracks>", 0,
         "file://@MEDIA@/none.mp4"},
        {"<tracks><video starttime=\"0\" duration=\"1\"/></tracks>", 0, ""},
        {"<musicitems><music filename=\"http://example.com/ten.mp3\" duration=\"1\"/></musicitems>", 0,
         "http://example.com/ten.mp3"},
        {"<tracks><credits type=\"ct_fading\" position=\"cp_end\" direction=\"cd_topToBottom\"/></tracks>", 7,
         "CCreditsWizardResult: no backgroundtype was set for credits page"},
        {"<tracks><credits type=\"ct_fading\" position=\"cp_end\" background=\"bt_image\" direction=\"cd_topToBottom\">"
         "<documents/></credits></tracks>",
         7, "CCreditsWizardResult: no imageuri was set for imagetype"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        LoadedProject p;
        try {
            load(p, project(c.body));
            ADD_FAILURE() << "loaded";
        } catch (const med::CError& e) {
            EXPECT_EQ(e.getCode(), c.kind);
            EXPECT_EQ(e.getString() ? std::string(e.getString()) : std::string(), world.place(c.text));
            if (c.kind == 0 && c.body.find("<music ") != std::string::npos) {
                EXPECT_EQ(p.reader->getMissingFile().utf8_string(), world.place(c.text));
            }
        }
    }
    // A music placed at -1 follows the previous music instead.
    LoadedProject music;
    EXPECT_TRUE(load(music, project("<musicitems><music filename=\"file://@MEDIA@/ten.mp3\" fromPosition=\"-1\" "
                                    "duration=\"3\"/></musicitems>")));
}

// A value that is no number, or a time beyond a day (its production would never end), raises the parse
// error, whose text names the line, the attribute and why.
TEST_F(ProjectTest, DecimalsMustBeFiniteNumbersAndTimesWithinADay) {
    const std::string notANumber = "this is not a number.",
                      tooLong = "longer than the longest time a project may hold, 24 hours.";
    const struct {
        const char* value;
        const std::string& why;
    } cases[] = {{"nan", notANumber}, {"inf", notANumber},  {"-inf", notANumber}, {"1e999", notANumber},
                 {"", notANumber},    {"abc", notANumber},  {"2,5", notANumber},  {" 2.5", notANumber},
                 {"0x10", notANumber}, {"1e9", tooLong},    {"86401", tooLong},   {"1e12", tooLong}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        LoadedProject p;
        try {
            load(p, project(std::string("<tracks>\n<picture filename=\"file://@MEDIA@/beach.jpg\" duration=\"") +
                            c.value + "\"/></tracks>"));
            ADD_FAILURE() << "loaded";
        } catch (const vesk::CParseError& e) {
            EXPECT_EQ(e.getText().toStdString(), std::string("Line 2, duration=\"") + c.value + "\": " + c.why);
        }
    }
    // The same for the times of music and subtitles.
    for (const char* body : {"<musicitems><music filename=\"file://@MEDIA@/ten.mp3\" fromPosition=\"0\" "
                             "duration=\"1e12\"/></musicitems>",
                             "<musicitems><music filename=\"file://@MEDIA@/ten.mp3\" fromPosition=\"1e12\" "
                             "duration=\"3\"/></musicitems>",
                             "<subtitles><subtitle fromposition=\"0\" duration=\"1e12\"/></subtitles>"}) {
        SCOPED_TRACE(body);
        LoadedProject p;
        EXPECT_THROW(load(p, project(body)), vesk::CParseError);
    }
    LoadedProject p;
    ASSERT_TRUE(load(p, project("<tracks><picture filename=\"file://@MEDIA@/beach.jpg\" duration=\"2.5\"/>"
                                "<picture filename=\"file://@MEDIA@/beach.jpg\" duration=\"1e2\"/></tracks>")));
    EXPECT_DOUBLE_EQ(p.trackList.row[0].duration, 2.5);
    EXPECT_DOUBLE_EQ(p.trackList.row[1].duration, 100);
}

TEST_F(ProjectTest, IntegersReadTheirLeadingDigitsAndSaturate) {
    using projectxml::parseInteger;
    EXPECT_EQ(parseInteger("3"), 3);
    EXPECT_EQ(parseInteger("12abc"), 12);
    EXPECT_EQ(parseInteger("abc"), 0);
    EXPECT_EQ(parseInteger(""), 0);
    EXPECT_EQ(parseInteger("-7"), -7);
    EXPECT_EQ(parseInteger("99999999999"), INT_MAX);
    EXPECT_EQ(parseInteger("-99999999999999999999999"), INT_MIN);
    EXPECT_EQ(parseInteger("4294967299"), INT_MAX);
}

TEST_F(ProjectTest, SettingsDefaultsAndDurations) {
    const struct {
        std::string settings;
        double picture, transition;
    } cases[] = {
        {"", 5, 2.5},
        {"<setting key=\"transitionduration\" value=\"0.000000\"/><setting key=\"pictureduration\" value=\"0.000000\"/>",
         5, 0},
        {"<setting key=\"pictureduration\" value=\"7.5s\"/><setting key=\"transitionduration\" value=\"x\"/>", 7.5, 2.5},
        {"<setting key=\"pictureduration\" value=\"3\"/><setting key=\"pictureduration\" value=\"9\"/>", 3, 2.5},
        {"<setting key=\"pictureduration\" value=\"abc\"/><setting key=\"transitionduration\" value=\"nan\"/>", 5, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        LoadedProject p;
        ASSERT_TRUE(load(p, project("<settings>" + c.settings + "</settings>")));
        EXPECT_DOUBLE_EQ(p.slideshow->pictureDuration(), c.picture);
        EXPECT_DOUBLE_EQ(p.slideshow->transitionDuration(), c.transition);
        EXPECT_TRUE(p.music->getMusicAllowedOnStartCredits());
        EXPECT_TRUE(p.music->getMusicFadeInOut());
        EXPECT_FALSE(p.music->getCrossfade());
    }
    LoadedProject p;
    ASSERT_TRUE(load(p, project("<settings><setting key=\"transition\" value=\"\"/>"
                                "<setting key=\"randomplugins\" count=\"3\"><item value=\"cube\"/><item value=\"gone\"/>"
                                "<item value=\"fade\"/></setting><setting key=\"globalfadeinout\" value=\"TRUE\"/>"
                                "<setting key=\"kennburnseffecttype\" value=\"kbet_zoomnoborder\"/></settings>"
                                "<effects><setting textPosition=\"tp_nowhere\"/></effects>")));
    ASSERT_EQ(p.slideshow->randomTransitions().size(), 2u);
    EXPECT_EQ(p.slideshow->randomTransitions()[0]->getTextId(), "cube");
    EXPECT_EQ(p.slideshow->randomTransitions()[1]->getTextId(), "fade");
    EXPECT_FALSE(p.slideshow->selectedTransition());
    EXPECT_TRUE(p.slideshow->globalFadeInOut());
    EXPECT_EQ(p.slideshow->kenBurnsKind(), 1);
    EXPECT_EQ(p.textEffect->getPosition(), 8);
}

TEST_F(ProjectTest, MissingPicturesBecomePlaceholdersWhenAutoReplaceIsOn) {
    const std::string body = project("<tracks><picture filename=\"file://@MEDIA@/gone1.jpg\"/>"
                                     "<picture filename=\"file://@MEDIA@/beach.jpg\"/>"
                                     "<picture filename=\"file:///C:/Users/x/gone2.jpg\"/></tracks>");
    world.app->setAutoReplaceMissingPictures(true);
    LoadedProject p;
    ASSERT_TRUE(load(p, body));
    ASSERT_EQ(p.trackList.row.size(), 3u);
    EXPECT_EQ(p.trackList.row[0].kind, test::CProjectTrackList::kMissingPicture);
    EXPECT_EQ(p.trackList.row[1].kind, test::CProjectTrackList::kPicture);
    EXPECT_EQ(p.trackList.row[2].kind, test::CProjectTrackList::kMissingPicture);
    EXPECT_DOUBLE_EQ(p.trackList.row[0].duration, 30);
    EXPECT_EQ(world.log->count(wxString::FromUTF8(world.place("Not found following file: file://@MEDIA@/gone1.jpg"))), 1);
    EXPECT_EQ(world.log->count("Not found following file: file:///C:/Users/x/gone2.jpg"), 1);
    EXPECT_TRUE(p.reader->getPicturesReplaced());
    EXPECT_TRUE(world.app->getProjectHasMissingPictures());

    world.app->setAutoReplaceMissingPictures(false);
    LoadedProject q;
    try {
        load(q, body);
        ADD_FAILURE() << "loaded";
    } catch (const med::CError& e) {
        EXPECT_EQ(e.getCode(), 0);
        EXPECT_EQ(std::string(e.getString()), world.place("file://@MEDIA@/gone1.jpg"));
    }
}

TEST_F(ProjectTest, AClipThatGivesNoLengthIsLeftOutAndNamedWhileTheRestLoads) {
    if (ProjectWorld::sampleClip().empty()) GTEST_SKIP() << "no sample clip (ffmpeg) to stand beside the broken one";
    // The file exists, so it is no missing file, but the engine finds no length in it.
    std::ofstream(world.media() + "/broken.mp4") << "not a video";
    LoadedProject p;
    ASSERT_TRUE(load(p, project("<tracks><picture filename=\"file://@MEDIA@/beach.jpg\" duration=\"4\"/>"
                                "<video filename=\"file://@MEDIA@/broken.mp4\" starttime=\"0\" duration=\"3\"/>"
                                "<video filename=\"file://@MEDIA@/clip.mp4\" starttime=\"0\" duration=\"1\"/></tracks>")));
    ASSERT_EQ(p.trackList.row.size(), 2u);
    EXPECT_EQ(p.trackList.row[0].kind, test::CProjectTrackList::kPicture);
    EXPECT_TRUE(vesk::dynamicCast<CTrackListBoxVideoClipItem>(p.trackList.row[1].item));
    const wxString broken = world.mediaFile("broken.mp4").GetFullPath();
    ASSERT_EQ(p.reader->getUnusableClips().size(), 1u);
    EXPECT_EQ(p.reader->getUnusableClips()[0], broken);
    EXPECT_EQ(world.log->count("Video clip without a usable length left out: " + broken), 1);
}

TEST_F(ProjectTest, BlankItemsCutsAndTitles) {
    LoadedProject p;
    ASSERT_TRUE(load(p, "<divadavidav slideshow=\"true\" version=\"3\"><tracks><emptyitem/>"
                        "<emptyitem type=\"bt_gradient\" color=\"#FF0000\"/>"
                        "<video filename=\"file://@MEDIA@/clip.mp4\" starttime=\"0\" duration=\"20\"><cuts>"
                        "<cut from=\"3.000000\" to=\"3.000000\"/><cut from=\"9\" to=\"8\"/><cut from=\"-1\" to=\"2\"/>"
                        "<cut from=\"6\" to=\"7\"/><cut from=\"4\" to=\"5\"/><cut from=\"4.5\" to=\"6.5\"/>"
                        "<cut from=\"10\" to=\"11\"/></cuts></video></tracks>"
                        "<display-system norm=\"NTSC\" aspect-ratio=\"4:3\"/><title/></divadavidav>"));
    const auto& row = p.trackList.row;
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].blank->getType(), 0);
    EXPECT_EQ(row[0].blank->getColour(), *wxBLACK);
    EXPECT_DOUBLE_EQ(row[0].duration, 30);
    EXPECT_TRUE(row[0].item->isAutoResizable());
    EXPECT_EQ(row[1].blank->getType(), 1);
    EXPECT_EQ(row[1].blank->getColour(), wxColour(255, 0, 0));
    EXPECT_EQ(vesk::dynamicCast<CTrackListBoxVideoClipItem>(row[2].item)->getCuts(),
              (Cuts{{4, 7}, {10, 11}}));
    EXPECT_EQ(p.slideshow->title(), "My Movie");
    EXPECT_TRUE(p.slideshow->titleIsDefault());
    EXPECT_EQ(world.app->getVideoNorm(), 2);
    EXPECT_EQ(world.app->getAspectMode(), 2);
}

TEST_F(ProjectTest, WriterRepairsAndNumbersItems) {
    auto writer = vesk::create<CXmlWriter>(true, 3);
    writer->addPicture(world.mediaFile("beach.jpg"), 5, 0, 5, 0, *wxWHITE, true, false, true, nullptr,
                       vesk::create<CPictureCropParams>(0.1, 0.2, 0.5, 0.6));
    writer->addTransition(transitionWithTextId(*world.app->getPluginManager(), "fade"), 4, 1, true, false, 7);
    writer->addVideo(world.mediaFile("clip.mp4"), {}, 5, 0, 3, 0, true, nullptr);
    writer->addMusicItem(world.mediaFile("ten.mp3"), 0, 10, true, 0.5);
    writer->addMusicEffect(world.mediaFile("gull.wav"), 1, 2, false, "id", "text");
    writer->addRecording(world.mediaFile("gull.wav"), -0.5, 2, true, 1);
    writer->addSubtitle(0, textDocument({"x"}), 1, -3, 0.5, 0);
    const std::string xml = world.unplace(CXmlWriter::toFileBytes(writer->getXml()));
    EXPECT_NE(xml.find("<picture filename=\"file://@MEDIA@/beach.jpg\" duration=\"5.000000\" index=\"0\""), std::string::npos);
    EXPECT_NE(xml.find("name=\"fade\" duration=\"1.000000\" index=\"1\""), std::string::npos);
    EXPECT_NE(xml.find("<video filename=\"file://@MEDIA@/clip.mp4\" index=\"2\""), std::string::npos);
    EXPECT_NE(xml.find("<music filename=\"file://@MEDIA@/ten.mp3\" fromPosition=\"0.000000\" duration=\"10.000000\" "
                       "index=\"3\" volumeFactor=\"0.500000\"/>"),
              std::string::npos);
    EXPECT_NE(xml.find("<musicEffect filename=\"file://@MEDIA@/gull.wav\" fromposition=\"1.000000\" duration=\"2.000000\" "
                       "textid=\"id\" originaltext=\"text\" autoresizable=\"false\"/>"),
              std::string::npos);
    EXPECT_NE(xml.find("<recording filename=\"gull.wav\" fromposition=\"0.000000\" duration=\"2.000000\" index=\"4\""),
              std::string::npos);
    EXPECT_NE(xml.find("<subtitle fromposition=\"1.000000\" duration=\"1.000000\" fadeduration=\"0.500000\" "
                       "specialuse=\"0\" order=\"0\">"),
              std::string::npos);
    EXPECT_NE(xml.find("<crop>\n    <float name=\"clipX\" value=\"0.100000\"/>"), std::string::npos) << xml;
    EXPECT_EQ(world.log->count("Subtitle duration is back to normal(1.0s)\n"), 1);
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<divadavidav slideshow=\"true\" version=\"3\">", 0), 0u);

    // A writer for version 1 drops transitions and their numbers.
    auto old = vesk::create<CXmlWriter>(true, 1);
    old->addPicture(world.mediaFile("beach.jpg"), 5, 0, 5, 0, *wxWHITE, true, false, true, nullptr, nullptr);
    old->addTransition(transitionWithTextId(*world.app->getPluginManager(), "fade"), 4, 1, true, false, 0);
    old->addVideo(world.mediaFile("clip.mp4"), {}, 5, 0, 3, 0, true, nullptr);
    const std::string oldXml = CXmlWriter::toFileBytes(old->getXml());
    EXPECT_EQ(oldXml.find("<transition"), std::string::npos);
    EXPECT_NE(oldXml.find("index=\"1\""), std::string::npos);
    EXPECT_EQ(oldXml.find("index=\"2\""), std::string::npos);
}

TEST_F(ProjectTest, WriterIgnoresTheRenderOperations) {
    auto writer = vesk::create<CXmlWriter>(true, 3);
    ITracklistWriter* tracklist = writer.get();
    tracklist->clearVideoTracks(true);
    tracklist->clearAudioTracks(false);
    tracklist->setStreams(vesk::create<CMusicManager>(), nullptr);
    tracklist->setFlags(true, true, true, true);
    EXPECT_EQ(tracklist->finishInfileXml(), nullptr);
    EXPECT_EQ(tracklist->getInfileXml(), "");
    EXPECT_EQ(tracklist->getDuration(), 0.0);
    LoadedProject empty;
    const std::string reference = empty.save();
    const std::string xml = CXmlWriter::toFileBytes(tracklist->getXml());
    // Same sections, empty, as a writer that was never asked these.
    EXPECT_NE(xml.find("<tracks/>\n <settings/>"), std::string::npos);
    EXPECT_NE(reference.find("<tracks/>\n <settings>"), std::string::npos);
}

TEST_F(ProjectTest, EveryAttributeTextReadsBackUnchanged) {
    const wxString title = wxString::FromUTF8("a\nb\tc\rd <&> \"q\" 'x' ü \xF0\x9F\x8E\x89 ") + wxUniChar(0x01) +
                           wxUniChar(0x1F) + wxUniChar(0xFFFE) + "end";
    const wxString kept = wxString::FromUTF8("a\nb\tc\rd <&> \"q\" 'x' ü \xF0\x9F\x8E\x89 end");
    LoadedProject p;
    p.slideshow->setTitle(title);
    p.trackList.addMusicEffectItem(vesk::create<CMusicItem>(world.mediaFile("gull.wav"), 1, 1), 1, 2, "  id\n",
                                   wxString::FromUTF8("  two\n\nlines\t "));
    const std::string saved = p.save();
    EXPECT_NE(saved.find("name=\"a&#xA;b&#x9;c&#xD;d &lt;&amp;&gt; &quot;q&quot;"), std::string::npos);
    LoadedProject back;
    ASSERT_TRUE(back.load(saved, world.projectFile()));
    EXPECT_EQ(back.slideshow->title(), kept);
    ASSERT_EQ(back.trackList.effects.size(), 1u);
    EXPECT_EQ(back.trackList.effects[0].textId, "  id\n");
    EXPECT_EQ(back.trackList.effects[0].text, wxString::FromUTF8("  two\n\nlines\t "));
}

// A picture named by bytes that are not UTF-8 (a name copied from another machine) is saved so that the load
// finds it again, byte for byte, as the picture and not a dummy; a UTF-8 name is written as it always was.
TEST_F(ProjectTest, PictureNamesThatAreNotUTF8SaveAndLoadBackFound) {
    struct Case {
        const char* what;
        std::string name;   // the file name's bytes
        std::string saved;  // as the project names it
    };
    const std::vector<Case> cases = {
        {"valid UTF-8", "M\xC3\xB6we.jpg", "M\xC3\xB6we.jpg"},
        {"Latin-1 byte", "caf\xE9.jpg", "caf%E9.jpg"},
        {"lone continuation byte", "\x80.jpg", "%80.jpg"},
        {"mixed", "M\xC3\xB6we_\xFC" "ber.jpg", "M\xC3\xB6we_%FC" "ber.jpg"},
    };
    const std::filesystem::path media = world.media();
    LoadedProject p;
    for (const Case& c : cases) {
        std::filesystem::copy_file(media / "beach.jpg", media / c.name,
                                   std::filesystem::copy_options::overwrite_existing);
        // As a folder's listing gives the name.
        p.trackList.addPictureItem(wxFileName(fileNameText((media / c.name).string())), 5, -1, true);
    }
    const std::string saved = world.unplace(p.save());
    for (const Case& c : cases)
        EXPECT_NE(saved.find("filename=\"file://@MEDIA@/" + c.saved + "\""), std::string::npos)
            << c.what << "\n" << saved;
    LoadedProject back;
    ASSERT_TRUE(back.load(world.place(saved), world.projectFile()));
    std::vector<std::string> found;
    for (const auto& entry : back.trackList.row) {
        EXPECT_EQ(entry.kind, test::CProjectTrackList::kPicture) << entry.file.GetFullPath();
        found.push_back(fileNameBytes(entry.file.GetFullPath()));
    }
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back((media / c.name).string());
    EXPECT_EQ(found, expected);
    EXPECT_FALSE(back.reader->getPicturesReplaced());
    for (const Case& c : cases) std::filesystem::remove(media / c.name);
}

TEST_F(ProjectTest, NumbersIgnoreAGermanLocale) {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    auto writer = vesk::create<CXmlWriter>(true, 3);
    writer->addPicture(world.mediaFile("beach.jpg"), 2.5, 0, 2.5, 0, *wxWHITE, true, false, true, nullptr, nullptr);
    writer->writeSetting("pictureduration", projectxml::decimalText(2.5));
    const std::string xml = CXmlWriter::toFileBytes(writer->getXml());
    EXPECT_NE(xml.find("duration=\"2.500000\""), std::string::npos);
    EXPECT_NE(xml.find("value=\"2.500000\""), std::string::npos);
    LoadedProject p;
    ASSERT_TRUE(load(p, project("<tracks><picture filename=\"file://@MEDIA@/beach.jpg\" duration=\"2.5\"/></tracks>"
                                "<settings><setting key=\"transitionduration\" value=\"1.5\"/></settings>")));
    EXPECT_DOUBLE_EQ(p.trackList.row[0].duration, 2.5);
    EXPECT_DOUBLE_EQ(p.slideshow->transitionDuration(), 1.5);
    LoadedProject comma;
    EXPECT_THROW(load(comma, project("<tracks><picture filename=\"file://@MEDIA@/beach.jpg\" duration=\"2,5\"/></tracks>")),
                 vesk::CParseError);
    std::setlocale(LC_ALL, "C");
}

TEST_F(ProjectTest, RecordingNamesStayInsideTheRecordingsFolder) {
    const std::string folder = world.projects() + "/holiday/";
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"../../x.wav", folder + "x.wav"},  {"/etc/passwd", folder + "passwd"}, {"a/b.wav", folder + "b.wav"},
        {"../secret.wav", folder + "secret.wav"}, {"", folder},                  {".", folder},
        {"..", folder},                       {"missing.wav", folder + "missing.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(world.app->getRecordingDir().GetPath().utf8_string());
        LoadedProject p;
        try {
            load(p, project(std::string("<musicitems><recording filename=\"") + c.name +
                            "\" fromposition=\"0\" duration=\"1\"/></musicitems>"));
            ADD_FAILURE() << "loaded";
        } catch (const med::CError& e) {
            EXPECT_EQ(e.getCode(), 0);
            EXPECT_EQ(std::string(e.getString()), c.expected);
            EXPECT_EQ(p.reader->getMissingFile().utf8_string(), c.expected);
        }
        EXPECT_FALSE(std::filesystem::exists(world.app->getRecordingDir().GetPath().utf8_string()));
    }
    // A plain name is copied into "Recording" once; a copy already there is used as it stands.
    LoadedProject p;
    ASSERT_TRUE(load(p, project("<musicitems><recording filename=\"narration.wav\" fromposition=\"0\" duration=\"1\"/>"
                                "</musicitems>")));
    const std::string copy = world.app->getRecordingDir().GetPath().utf8_string() + "/narration.wav";
    EXPECT_EQ(ProjectWorld::readFile(copy), "recording");
    std::ofstream(copy) << "edited";
    LoadedProject again;
    ASSERT_TRUE(load(again, project("<musicitems><recording filename=\"narration.wav\" fromposition=\"0\" "
                                    "duration=\"1\"/></musicitems>")));
    EXPECT_EQ(ProjectWorld::readFile(copy), "edited");
}

TEST_F(ProjectTest, AForeignFontDescriptionKeepsTheDefaultFontAndTheAttributes) {
    LoadedProject p;
    ASSERT_TRUE(load(p, project("<effects><setting font=\"0;-16;0;0;0;400;0;0;0;0;3;2;1;34;Arial\" pointSize=\"20\" "
                                "fontWeight=\"92\" fontStyle=\"93\" fontUnderlined=\"TRUE\" textColour=\"white\"/></effects>")));
    const wxFont font = p.textEffect->getFont();
    ASSERT_TRUE(font.IsOk());
    EXPECT_EQ(font.GetPointSize(), 20);
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_TRUE(font.GetUnderlined());
    EXPECT_EQ(font.GetFaceName(), wxNORMAL_FONT->GetFaceName());
    EXPECT_EQ(p.textEffect->getColour(), *wxWHITE);
}

TEST_F(ProjectTest, SlideshowSettingsResetAndDurations) {
    auto& settings = world.app->getSettings();
    settings.singlePictureDuration = 4;
    settings.singleTransitionDuration = 1.25;
    settings.lastKenBurns = true;
    settings.lastFadeInOut = false;
    settings.lastRandomPlugins = wxArrayString();
    for (const char* name : {"cube", "notinstalled", "fade"}) settings.lastRandomPlugins.push_back(name);
    CSlideDuration s;
    EXPECT_DOUBLE_EQ(s.pictureDuration(), 4);
    EXPECT_DOUBLE_EQ(s.transitionDuration(), 1.25);
    EXPECT_TRUE(s.kenBurns());
    EXPECT_FALSE(s.globalFadeInOut());
    ASSERT_EQ(s.randomTransitions().size(), 2u);
    EXPECT_EQ(s.randomTransitions()[0]->getTextId(), "cube");
    EXPECT_EQ(s.randomTransitions()[1]->getTextId(), "fade");
    EXPECT_FALSE(s.selectedTransition());
    EXPECT_EQ(s.musicRepetitionCount(), 1);
    EXPECT_EQ(s.backgroundColour(), *wxBLACK);

    s.setPictureDuration(5);
    s.setTransitionDuration(2);
    EXPECT_DOUBLE_EQ(s.computeDurations(4, 3, 100).total, 26);
    EXPECT_DOUBLE_EQ(s.computeDurations(1, 0, 100).total, 5);
    s.setTransitionDuration(0);
    EXPECT_DOUBLE_EQ(s.computeDurations(4, 3, 100).total, 20);
    EXPECT_DOUBLE_EQ(s.computeDurations(4, 3, 100).picture, 5);
}

TEST_F(ProjectTest, ProgressCountsNineSteps) {
    LoadedProject p;
    // A frame of the window system: it goes through Destroy.
    std::unique_ptr<test::CCountingStatus, void (*)(test::CCountingStatus*)> status(
        new test::CCountingStatus(), [](test::CCountingStatus* frame) { frame->Destroy(); });
    p.reader = createSettingsReader(p.slideshow, p.music, p.trackList.list, true, p.textEffect, world.projectFile());
    p.reader->setStatusWindow(status.get());
    p.reader->setXmlText(wxString::FromUTF8(world.place(project("")).c_str()));
    ASSERT_TRUE(p.reader->load());
    p.reader->setStatusWindow(nullptr);
    ASSERT_EQ(status->steps.size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(status->steps[size_t(i)], std::make_pair(i + 1, 9));
}

// A render writer that hands over a description of its own.
class CFakeRenderWriter : public vesk::CObject, public virtual ITracklistWriter {
public:
    void addVideo(const wxFileName&, const Cuts&, double, double, double, double, bool,
                  const vesk::P<IExtraParams>&) override { ++items; }
    void addPicture(const wxFileName&, double, double, double, double, const wxColour&, bool, bool, bool,
                    const vesk::P<IExtraParams>&, const vesk::P<IExtraParams>&) override { ++items; }
    void addTransition(const vesk::P<CPluginItem>&, double, double, bool, bool, int) override { ++items; }
    void addMusic(const wxFileName&, double, double, double) override { ++items; }
    void addSubtitle(int, const vesk::P<graphics::CGraphicDocument>&, double, double, double, int) override { ++items; }
    void addCredits(const vesk::P<CCreditsWizardResult>&, double, double, bool) override { ++items; }
    void addEmptyItem(const vesk::P<CEmptyItemData>&, double, double, double, bool) override { ++items; }
    void addMusicEffect(const wxFileName&, double, double, bool, const wxString&, const wxString&) override { ++items; }
    void addRecording(const wxFileName&, double, double, bool, double) override { ++items; }
    void addMusicItem(const wxFileName&, double, double, bool, double) override { ++items; }
    void clearVideoTracks(bool) override {}
    void clearAudioTracks(bool) override {}
    double getDuration() override { return 0; }
    wxString getXml() override { return wxString(); }
    wxString getInfileXml() override { return wxString(); }
    void setStreams(const vesk::P<vesk::IBase>&, const vesk::P<vesk::IBase>&) override {}
    void setFlags(bool, bool, bool, bool) override {}
    wxXmlNode* finishInfileXml() override {
        auto* infile = new wxXmlNode(wxXML_ELEMENT_NODE, "infile");
        infile->AddAttribute("items", wxString::Format("%d", items));
        return infile;
    }
    int items = 0;
};

TEST_F(ProjectTest, TheRenderDescriptionIsEmbeddedAndDroppedOnLoad) {
    LoadedProject p;
    p.trackList.addPictureItem(world.mediaFile("beach.jpg"), 5, -1, true);
    p.trackList.addTransitionItem(transitionWithTextId(*world.app->getPluginManager(), "fade"), 1);
    p.trackList.addPictureItem(world.mediaFile("dunes.jpg"), 5, -1, true);
    auto render = vesk::create<CFakeRenderWriter>();
    auto writer = vesk::create<CXmlWriter>(true, 3);
    writeProjectSettings(*writer, *p.slideshow, *p.music, *p.textEffect, 5, 1);
    const std::string xml = CXmlWriter::toFileBytes(writeProjectItems(*p.trackList.list, *writer, render.get()));
    EXPECT_NE(xml.find(" <display-system norm=\"pal\" aspect-ratio=\"16:9\"/>\n <moviedisc-xml>\n  <infile items=\"3\"/>\n"
                       " </moviedisc-xml>\n <title default=\"\""),
              std::string::npos)
        << xml;
    LoadedProject back;
    ASSERT_TRUE(back.load(xml, world.projectFile()));
    EXPECT_EQ(back.save().find("moviedisc-xml"), std::string::npos);
    EXPECT_EQ(back.trackList.row.size(), 3u);
}

TEST_F(ProjectTest, ACreditsSubtitleOfOneElementFadesHalfASecond) {
    const std::string element = "<documentdata version=\"1\"><text type=\"text\" unique=\"5\"><center x=\"1\" y=\"2\"/>"
                                "<size width=\"10\" height=\"10\"/></text></documentdata>";
    LoadedProject p;
    ASSERT_TRUE(load(p, project("<subtitles><subtitle fromposition=\"1\" duration=\"2\" fadeduration=\"3\" specialuse=\"2\">" +
                                element + "</subtitle><subtitle fromposition=\"4\" duration=\"2\" fadeduration=\"3\" "
                                "specialuse=\"1\">" + element + "</subtitle></subtitles>")));
    ASSERT_EQ(p.trackList.subtitles.size(), 2u);
    auto* credits = vesk::dynamicCast<CTrackListBoxSubtitleItem>(p.trackList.subtitles[0].item);
    EXPECT_DOUBLE_EQ(credits->getFadeDuration(), 0.5);
    EXPECT_EQ(credits->getSpecialUse(), 2);
    EXPECT_FALSE(credits->isDraggable() || credits->isResizable() || credits->isVisible()) << "a picture caption";
    EXPECT_TRUE(p.trackList.subtitles[0].creditsSubtitle);
    EXPECT_FALSE(p.trackList.subtitles[0].elements[0]->isStyleBit10Set());
    EXPECT_FALSE(p.trackList.subtitles[0].elements[0]->isStyleBit20Set());
    auto* plain = vesk::dynamicCast<CTrackListBoxSubtitleItem>(p.trackList.subtitles[1].item);
    EXPECT_DOUBLE_EQ(plain->getFadeDuration(), 3);
    EXPECT_EQ(plain->getElementCount(), 1);
    EXPECT_TRUE(plain->isDraggable() && plain->isResizable() && plain->isVisible());
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_project_test", g_root); }

// ---- the subtitles' elements and their items

// Every read element names its subtitle item; the name goes as the item lets the element go or ends,
// and an element kept past its item does not keep the item alive.
TEST_F(ProjectTest, ReadSubtitleElementsNameTheirItemUntilItLetsThemGo) {
    LoadedProject p;
    ASSERT_TRUE(load(p, ProjectWorld::readFile(kGoldenFolder + "/full.flmprj")));
    auto& t = p.trackList;
    ASSERT_EQ(t.subtitles.size(), 3u);
    for (const auto& e : t.subtitles) {
        auto* item = vesk::dynamicCast<CTrackListBoxSubtitleItem>(e.item.get());
        ASSERT_EQ(int(e.elements.size()), item->getElementCount());
        for (const auto& element : e.elements)
            EXPECT_EQ(CTrackListBoxSubtitleItem::ownerOf(element.get()).get(), item);
    }

    // Two elements in one item: the one taken out forgets the item, the other keeps it.
    const auto& pair = t.subtitles[1];
    ASSERT_EQ(pair.elements.size(), 2u);
    vesk::P<graphics::CGraphicElement> taken = pair.elements[0], kept = pair.elements[1];
    auto* item = vesk::dynamicCast<CTrackListBoxSubtitleItem>(pair.item.get());
    ASSERT_TRUE(item->removeElement(taken));
    EXPECT_FALSE(CTrackListBoxSubtitleItem::ownerOf(taken.get()));
    EXPECT_EQ(CTrackListBoxSubtitleItem::ownerOf(kept.get()).get(), item);
    item->linkElement(taken);
    EXPECT_EQ(item->getElementCount(), 2);
    EXPECT_EQ(CTrackListBoxSubtitleItem::ownerOf(taken.get()).get(), item);

    // The row lets every subtitle go while their elements live on: the items end and nothing dangles.
    std::vector<vesk::P<graphics::CGraphicElement>> survivors;
    for (const auto& e : t.subtitles) survivors.insert(survivors.end(), e.elements.begin(), e.elements.end());
    taken = kept = nullptr;
    t.subtitles.clear();
    t.list->getSubtitleRow()->clearItems();
    ASSERT_EQ(t.list->getSubtitleRow()->getItemCount(), 0);
    for (const auto& element : survivors) EXPECT_FALSE(CTrackListBoxSubtitleItem::ownerOf(element.get()));
}

// A reference the project names again and again is still tested each time: a picture made after a
// first load is found by the next load of the same reader, and one removed since is missing.
TEST_F(ProjectTest, RepeatedReferencesAreTestedAtEveryLoad) {
    const std::filesystem::path late = std::filesystem::path(world.media()) / "late.jpg";
    std::error_code ec;
    std::filesystem::remove(late, ec);
    const std::string body =
        world.place(project("<tracks><picture filename=\"file://@MEDIA@/late.jpg\"/><picture "
                            "filename=\"file://@MEDIA@/beach.jpg\"/><picture filename=\"file://@MEDIA@/late.jpg\"/></tracks>"));
    world.app->setAutoReplaceMissingPictures(true);
    LoadedProject p;
    ASSERT_TRUE(p.load(body, world.projectFile()));
    const size_t before = p.trackList.row.size();
    ASSERT_EQ(before, 3u);
    EXPECT_EQ(p.trackList.row[0].kind, test::CProjectTrackList::kMissingPicture);
    EXPECT_EQ(p.trackList.row[2].kind, test::CProjectTrackList::kMissingPicture);
    std::filesystem::copy_file(std::filesystem::path(world.media()) / "beach.jpg", late);
    ASSERT_TRUE(p.reader->load());
    p.trackList.snapshot();
    ASSERT_EQ(p.trackList.row.size(), 2 * before);
    for (size_t i = before; i < p.trackList.row.size(); ++i)
        EXPECT_EQ(p.trackList.row[i].kind, test::CProjectTrackList::kPicture) << i;
    std::filesystem::remove(late, ec);
    world.app->setAutoReplaceMissingPictures(false);
    try {
        p.reader->load();
        ADD_FAILURE() << "loaded";
    } catch (const med::CError& e) {
        EXPECT_EQ(std::string(e.getString()), world.place("file://@MEDIA@/late.jpg"));
    }
}
