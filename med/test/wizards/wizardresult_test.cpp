// The new-project wizard's result written as a project: placement, durations by slideshow mode, picks by
// seed, captions with and without a theme, music and narrations.
#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <tuple>
#include <wx/image.h>
#include <wx/richtext/richtextbuffer.h>

#include "graphics/Shape.h"
#include "graphics/TextElement.h"
#include "med/services/Helpers.h"
#include "med/timeline/XmlWriter.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/media/NewProjectWizardItemResolver.h"
#include "med/wizards/NewProjectWizardResult.h"
#include "med_test_support.h"

namespace {

std::filesystem::path g_root;

// Keeps what the result hands over, one line per call.
class CRecordingWriter : public vesk::CObject, public virtual med::ITracklistWriter {
public:
    struct SPicture {
        wxString name;
        double duration, from, length, rotation;
        vesk::P<med::IExtraParams> movement;
    };
    struct SSpan {
        wxString name;
        double from, duration;
        vesk::P<vesk::IBase> what;
    };
    void addVideo(const wxFileName&, const Cuts&, double, double, double, double, bool,
                  const vesk::P<med::IExtraParams>&) override {}
    void addPicture(const wxFileName& file, double duration, double from, double length, double rotation,
                    const wxColour& colour, bool kenBurns, bool, bool, const vesk::P<med::IExtraParams>& movement,
                    const vesk::P<med::IExtraParams>&) override {
        EXPECT_EQ(colour, *wxBLACK);
        EXPECT_EQ(kenBurns, bool(movement));
        pictures.push_back({file.GetName(), duration, from, length, rotation, movement});
    }
    void addTransition(const vesk::P<med::CPluginItem>& transition, double start, double duration, bool, bool,
                       int) override {
        transitions.push_back({"", start, duration, transition});
    }
    void addMusic(const wxFileName& file, double from, double duration, double) override {
        music.push_back({file.GetName(), from, duration, nullptr});
    }
    void addSubtitle(int, const vesk::P<graphics::CGraphicDocument>& document, double from, double duration, double,
                     int) override {
        subtitles.push_back({"", from, duration, nullptr});
        documents.push_back(document);
    }
    void addCredits(const vesk::P<med::CCreditsWizardResult>&, double, double, bool) override {}
    void addEmptyItem(const vesk::P<med::CEmptyItemData>&, double, double, double, bool) override {}
    void addMusicEffect(const wxFileName&, double, double, bool, const wxString&, const wxString&) override {}
    void addRecording(const wxFileName& file, double from, double duration, bool, double) override {
        recordings.push_back({file.GetName(), from, duration, nullptr});
    }
    void addMusicItem(const wxFileName&, double, double, bool, double) override {}
    void clearVideoTracks(bool) override {}
    void clearAudioTracks(bool) override {}
    double getDuration() override { return 0; }
    wxString getXml() override { return wxString(); }
    wxString getInfileXml() override { return wxString(); }
    void setStreams(const vesk::P<vesk::IBase>&, const vesk::P<vesk::IBase>&) override {}
    void setFlags(bool, bool, bool, bool) override {}
    wxXmlNode* finishInfileXml() override { return nullptr; }

    std::vector<SPicture> pictures;
    std::vector<SSpan> transitions, music, subtitles, recordings;
    std::vector<vesk::P<graphics::CGraphicDocument>> documents;
};

class CTestTransition : public med::CPluginItem {
public:
    bool load(const wxString&) override { return true; }
};

class WizardResult : public ::testing::Test {
protected:
    void SetUp() override {
        med::CMusicItem::setDurationSource([](const wxFileName& f) { return f.GetName().StartsWith("n") ? 3.5 : 30.0; });
        result = vesk::create<med::CNewProjectWizardResult>();
        result->setPictureDuration(4);
        result->setTransitionDuration(1);
        result->setSlideshowMode(1);
    }
    void TearDown() override { med::CMusicItem::setDurationSource(nullptr); }
    vesk::P<med::CNewProjectWizardItem> picture(const wxString& name, bool placeholder = false) {
        return vesk::create<med::CNewProjectWizardItem>(nullptr, wxFileName("/pictures", name + ".jpg"), placeholder);
    }
    void pictures(int count) {
        std::vector<vesk::P<med::CNewProjectWizardItem>> items;
        for (int i = 0; i < count; ++i) items.push_back(picture(wxString::Format("p%d", i)));
        result->setPictureItems(items);
    }
    vesk::P<CRecordingWriter> write() {
        auto writer = vesk::create<CRecordingWriter>();
        result->writeVideoTrack(*writer);
        result->writeAudioTrack(*writer);
        return writer;
    }
    vesk::P<med::CNewProjectWizardResult> result;
};

TEST_F(WizardResult, ThreePicturesOverlapByTheirTransitions) {
    pictures(3);
    auto writer = write();
    ASSERT_EQ(writer->pictures.size(), 3u);
    const double from[] = {0, 4, 9}, length[] = {5, 6, 5}, starts[] = {0, 5, 10}, transitions[] = {-1, 4, 9};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(writer->pictures[i].duration, 4);
        EXPECT_DOUBLE_EQ(writer->pictures[i].from, from[i]);
        EXPECT_DOUBLE_EQ(writer->pictures[i].length, length[i]);
        EXPECT_DOUBLE_EQ(result->getPictureItems()[i]->getStartTime(), starts[i]);
        EXPECT_DOUBLE_EQ(writer->transitions[i].from, transitions[i]);
        EXPECT_DOUBLE_EQ(writer->transitions[i].duration, 1);
    }
}

TEST_F(WizardResult, PlaceholdersKeepTheirSlotButWriteNothing) {
    result->setPictureItems({picture("a"), picture("gap", true), picture("c")});
    result->setSlideshowMode(3);
    result->setFixedLengthChoice(0);
    auto writer = write();
    ASSERT_EQ(writer->pictures.size(), 2u);
    const auto expected = med::recommendSlideDurations(100, 2, 30, true);
    EXPECT_DOUBLE_EQ(writer->pictures[0].duration, expected.picture);
    EXPECT_DOUBLE_EQ(result->getPictureItems()[2]->getStartTime(), 2 * (expected.picture + expected.transition));
}

TEST_F(WizardResult, TheSameSeedGivesTheSamePicks) {
    std::vector<vesk::P<med::CPluginItem>> pool;
    std::vector<vesk::P<med::CKenBurnsParams>> movements;
    for (int i = 0; i < 7; ++i) {
        pool.push_back(vesk::create<CTestTransition>());
        movements.push_back(vesk::create<med::CKenBurnsParams>(i % 5));
    }
    result->setTransitionPool(pool);
    result->setKenBurnsPool(movements);
    pictures(12);
    result->setRandomSeed(4711);
    auto first = write(), second = write();
    std::set<vesk::IBase*> distinct;
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(first->transitions[i].what.get(), second->transitions[i].what.get());
        EXPECT_EQ(first->pictures[i].movement.get(), second->pictures[i].movement.get());
        distinct.insert(first->transitions[i].what.get());
    }
    EXPECT_GT(distinct.size(), 1u);
    // A fixed choice wins over the pool; no pool and no choice: none.
    result->setFixedTransition(pool[3]);
    auto fixed = write();
    for (const auto& t : fixed->transitions) EXPECT_EQ(t.what.get(), pool[3].get());
    result->setFixedTransition(nullptr);
    result->setTransitionPool({});
    result->setKenBurnsPool({});
    auto none = write();
    for (const auto& t : none->transitions) EXPECT_EQ(t.what, nullptr);
    for (const auto& p : none->pictures) EXPECT_EQ(p.movement, nullptr);
}

// "Pan from left to right" on a 4:3 photo of a 16:9 show: the frames move over the photo, never over the
// black sides the photo leaves.
TEST_F(WizardResult, ATemplatesPanStaysOnThePhoto) {
    const std::filesystem::path photo = g_root / "four-three.png";
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage image(400, 300);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(photo.string()), wxBITMAP_TYPE_PNG));
    auto pan = vesk::create<med::CKenBurnsParams>();
    pan->setStart(0.2, 0, 0.1);
    pan->setEnd(-0.2, 0, 0.1);
    result->setKenBurnsPool({pan});
    result->setPictureItems({vesk::create<med::CNewProjectWizardItem>(nullptr, wxFileName(wxString::FromUTF8(photo.string())), false)});
    auto writer = write();
    ASSERT_EQ(writer->pictures.size(), 1u);
    auto* movement = dynamic_cast<med::CKenBurnsParams*>(writer->pictures[0].movement.get());
    ASSERT_TRUE(movement);
    // The 16:9 view is 16 units wide; the photo covers 2..14 of it.
    const double W = 16, H = 9;
    const wxRect2DDouble first = med::kenBurnsRectFromParams(W, H, movement->getStartX(), movement->getStartY(), movement->getStartZ());
    const wxRect2DDouble last = med::kenBurnsRectFromParams(W, H, movement->getEndX(), movement->getEndY(), movement->getEndZ());
    for (const wxRect2DDouble& frame : {first, last}) {
        EXPECT_GE(frame.m_x, 2 - 1e-9);
        EXPECT_LE(frame.m_x + frame.m_width, 14 + 1e-9);
        EXPECT_GE(frame.m_y, -1e-9);
        EXPECT_LE(frame.m_y + frame.m_height, H + 1e-9);
    }
    EXPECT_GT(last.m_x, first.m_x + 1) << "still a pan from left to right";
    // The template itself is left as it was.
    EXPECT_DOUBLE_EQ(pan->getStartX(), 0.2);
}

TEST_F(WizardResult, FixedLengthsByChoice) {
    const struct {
        int choice;
        double custom, length;
    } cases[] = {{0, 0, 30}, {3, 0, 90}, {4, 0, 120}, {7, 0, 900}, {8, 75, 75}, {9, 75, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        result->setFixedLengthChoice(c.choice);
        result->setCustomLength(c.custom);
        EXPECT_DOUBLE_EQ(result->getFixedLength(), c.length) << c.choice;
    }
}

TEST_F(WizardResult, FixedAndMusicModesSizeThePicturesForTheirLength) {
    pictures(5);
    result->setSlideshowMode(3);
    for (auto [choice, custom, total] : {std::tuple{4, 0.0, 120.0}, std::tuple{8, 75.0, 75.0}}) {
        result->setFixedLengthChoice(choice);
        result->setCustomLength(custom);
        auto writer = write();
        const auto expected = med::recommendSlideDurations(100, 5, total, true);
        EXPECT_DOUBLE_EQ(writer->pictures[0].duration, expected.picture) << total;
        EXPECT_DOUBLE_EQ(writer->transitions[0].duration, expected.transition) << total;
    }
    EXPECT_NE(med::recommendSlideDurations(100, 5, 120, true).picture,
              med::recommendSlideDurations(100, 5, 75, true).picture);
    // Fitted to the music: two pieces of 30 s.
    result->setSlideshowMode(2);
    result->setMusicItems({vesk::create<med::CMusicItem>(wxFileName("/m/a.mp3"), 0, 1.0),
                           vesk::create<med::CMusicItem>(wxFileName("/m/b.mp3"), 0, 1.0)});
    EXPECT_DOUBLE_EQ(result->getMusicLength(), 60);
    auto writer = write();
    EXPECT_DOUBLE_EQ(writer->pictures[0].duration, med::recommendSlideDurations(100, 5, 60, true).picture);
    ASSERT_EQ(writer->music.size(), 2u);
    EXPECT_DOUBLE_EQ(writer->music[0].from, 0);
    EXPECT_DOUBLE_EQ(writer->music[1].from, 30);
    EXPECT_DOUBLE_EQ(writer->music[1].duration, 30);
}

TEST_F(WizardResult, WithoutTransitionsPicturesTouchAndTheProjectSaysZero) {
    std::setlocale(LC_ALL, "");
    pictures(3);
    result->setTransitionMode(0);
    auto recorder = write();
    EXPECT_DOUBLE_EQ(recorder->pictures[1].from, 4);
    EXPECT_DOUBLE_EQ(recorder->pictures[1].length, 4);
    EXPECT_DOUBLE_EQ(recorder->pictures[2].from, 8);
    med::CXmlWriter project(true, med::CXmlWriter::kCurrentVersion);
    result->writeVideoTrack(project);
    const wxString xml = project.getXml();
    EXPECT_NE(xml.Find("key=\"transitionduration\" value=\"0.000000\""), wxNOT_FOUND) << xml;
    EXPECT_NE(xml.Find("key=\"pictureduration\" value=\"4.000000\""), wxNOT_FOUND);
    std::setlocale(LC_ALL, "C");
}

TEST_F(WizardResult, APlainCaptionIsARoundedBoxUnderWhiteText) {
    result->setPictureItems({picture("a"), picture("b")});
    result->getPictureItems()[1]->setCaption("At the sea");
    auto writer = write();
    ASSERT_EQ(writer->subtitles.size(), 1u);
    EXPECT_DOUBLE_EQ(writer->subtitles[0].from, 5);
    EXPECT_DOUBLE_EQ(writer->subtitles[0].duration, 4);
    auto& doc = *writer->documents[0];
    ASSERT_EQ(doc.getCount(), 2);
    const double w = 160, h = 90;
    auto* shape = dynamic_cast<graphics::CGraphicShape*>(doc.getElement(0).get());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getShapeType(), graphics::CGraphicShape::ROUNDED_RECTANGLE);
    EXPECT_NEAR(shape->getPosition().x, 0.25 * w, 1e-9);
    EXPECT_NEAR(shape->getPosition().y, h / 1.5, 1e-9);
    EXPECT_NEAR(shape->getSize().x, 0.5 * w, 1e-9);
    EXPECT_NEAR(shape->getSize().y, h / 5, 1e-9);
    EXPECT_EQ(shape->getBrush().GetColour(), wxColour(0, 0, 0, 100));
    EXPECT_EQ(shape->getPen().GetStyle(), wxPENSTYLE_TRANSPARENT);
    auto* text = dynamic_cast<graphics::CGraphicText*>(doc.getElement(1).get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getPlainText(), "At the sea");
    wxRichTextAttr look;
    text->getRichTextBuffer()->GetStyle(1, look);
    EXPECT_EQ(look.GetTextColour(), *wxWHITE);
    EXPECT_EQ(look.GetFontSize(), 16);
    EXPECT_EQ(look.GetAlignment(), wxTEXT_ALIGNMENT_CENTRE);
}

vesk::P<graphics::CGraphicDocument> themeDocument(bool withSubtitle) {
    auto doc = vesk::adopt(new graphics::CGraphicDocument());
    auto logo = vesk::adopt(new graphics::CGraphicShape());
    logo->addTag("med.CThemeCategory.logo");
    doc->addElement(logo);
    if (withSubtitle) {
        auto text = vesk::adopt(new graphics::CGraphicText());
        text->setText("Title\nsubtitle here", false);
        text->addTag(med::CNewProjectWizardResult::kSubtitleTag);
        doc->addElement(text);
    }
    return doc;
}

// A package on disk whose formats hold the given documents (null: the format is left out).
vesk::P<med::theme::CTheme> themePackage(const char* name, vesk::P<graphics::CGraphicDocument> doc43,
                                         vesk::P<graphics::CGraphicDocument> doc169) {
    auto made = vesk::create<med::theme::CTheme>();
    if (doc43) made->getFormat(0)->getDocument()->copyElementsFrom(*doc43);
    if (doc169) made->getFormat(1)->getDocument()->copyElementsFrom(*doc169);
    const wxFileName file(wxString::FromUTF8((g_root / name).string()));
    EXPECT_TRUE(made->write(file));
    auto theme = vesk::create<med::theme::CTheme>();
    theme->open(file);
    return theme;
}

TEST_F(WizardResult, AThemedCaptionUsesTheSecondDocumentsSubtitleOnly) {
    auto theme = themePackage("caption.medtheme", themeDocument(false), themeDocument(true));
    result->setTheme(theme);
    result->setPictureItems({picture("a")});
    result->getPictureItems()[0]->setCaption("Birthday");
    auto writer = write();
    ASSERT_EQ(writer->documents.size(), 1u);
    auto& doc = *writer->documents[0];
    ASSERT_EQ(doc.getCount(), 1);
    auto* text = dynamic_cast<graphics::CGraphicText*>(doc.getElement(0).get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getPlainText(), "Title Birthday");
    // The theme's documents were given back after use.
    EXPECT_EQ(theme->getLoadCount(), 0);
    EXPECT_EQ(theme->getFormat(1)->getDocument()->getCount(), 0);
}

TEST_F(WizardResult, AThemeWithoutItsWideDocumentGivesThePlainCaption) {
    auto unread = vesk::create<med::theme::CTheme>();
    for (const vesk::P<med::theme::CTheme>& theme :
         {themePackage("narrow.medtheme", themeDocument(true), nullptr), unread}) {
        result->setTheme(theme);
        result->setPictureItems({picture("a")});
        result->getPictureItems()[0]->setCaption("Plain");
        auto writer = write();
        ASSERT_EQ(writer->documents.size(), 1u);
        EXPECT_EQ(writer->documents[0]->getCount(), 2);
    }
}

TEST_F(WizardResult, NarrationsStartWithTheirPictures) {
    pictures(3);
    result->getPictureItems()[2]->setNarration(vesk::create<med::CMusicItem>(wxFileName("/r/n2.mp3"), 0, 1.0));
    result->getPictureItems()[1]->setNarration(vesk::create<med::CMusicItem>(wxFileName("/r/n1.mp3"), 0, 1.0));
    auto writer = write();
    ASSERT_EQ(writer->recordings.size(), 2u);
    EXPECT_EQ(writer->recordings[0].name, "n1");
    EXPECT_DOUBLE_EQ(writer->recordings[0].from, 5);
    EXPECT_DOUBLE_EQ(writer->recordings[0].duration, 3.5);
    EXPECT_EQ(writer->recordings[1].name, "n2");
    EXPECT_DOUBLE_EQ(writer->recordings[1].from, 10);
    EXPECT_TRUE(writer->music.empty());
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_wizardresult_test", g_root); }
