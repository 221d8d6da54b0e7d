// The menu producer: description, zip, button highlights and the page lengths, on DVD and Blu-ray.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "SimpleMenu.h"
#include "authed/data/MovieKinds.h"
#include "authed/data/Producer.h"
#include "authed/data/Theme.h"
#include "authed_test_support.h"
#include "brm/discmenuxml/Menu.h"
#include "moviedisc/infilexml/TrackItems.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "vesk/Exception.h"

using namespace authed::data;
namespace fs = std::filesystem;
namespace dm = brm::discmenuxml;
namespace ix = moviedisc::infilexml;

namespace {

// main passes this to runInTemporaryHome, and the theme folder and the work folders are made below
// it, so nothing may read it during static initialisation.
fs::path g_root;

std::string str(const vesk::String& s) { return s.toStdString(); }

// The theme is written and loaded once, on the first call, and the same object is handed to later
// callers. The work waits for that call because g_root has no value before main runs. The load is
// checked with EXPECT, since the fatal ASSERT macros do not compile in a function that returns a
// value.
vesk::P<CTheme> theme() {
    static vesk::P<CTheme> loaded = [] {
        const fs::path folder = g_root / "theme";
        fs::create_directories(folder);
        authed::tools::writeSimpleMenuTheme(wxFileName::DirName(wxString::FromUTF8(folder.string())));
        auto t = vesk::create<CTheme>();
        EXPECT_TRUE(t->load(wxFileName(wxString::FromUTF8((folder / "simplemenu.authedtheme").string())), false));
        return t;
    }();
    return loaded;
}

// Builds a movie whose infile has one picture track and one track of silence, both `seconds` long.
// writeInfileNode stores that infile in the movie, so the producer can later ask the movie for its
// content without a real media file; p.jpg is just a name.
vesk::P<CSlideshow> slideshow(const wxString& title, double seconds) {
    auto movie = vesk::create<CSlideshow>();
    movie->setTitle(title);
    movie->setDuration(seconds);
    movie->setSize(1024, 576);
    auto infile = vesk::create<ix::CInfile>();
    auto track = vesk::create<ix::CTrack>();
    track->setDuration(seconds);
    track->setItem(vesk::create<ix::CVideo>(0.0, seconds, vesk::String("file:///p.jpg")));
    infile->getVideoTracklist()->addTrack(track);
    auto sound = vesk::create<ix::CTrack>();
    sound->setDuration(seconds);
    sound->setItem(vesk::create<ix::CSilentAudio>(seconds));
    infile->getAudioTracklist()->addTrack(sound);
    movie->writeInfileNode(infile.get());
    return movie;
}

// Two slideshows and a simple menu main page, as the production front-end fills a project.
vesk::P<CProject> project(int discType) {
    // Disc type 0 is DVD and 1 is Blu-ray; aspect ratio 0 is 16:9 and norm 0 is PAL. The norm is
    // set explicitly so that the sizes do not depend on the country of the user who runs the
    // tests.
    auto p = vesk::create<CProject>();
    p->setAspectRatio(0);
    p->setDiscType(discType);
    p->setNorm(0);
    // The movies must be in the project before the page is built, because buildFromTheme is handed
    // the project's movie list below.
    p->addMovie(slideshow("First", 20));
    p->addMovie(slideshow("Second", 12));
    auto page = vesk::create<CPage>();
    page->setUsage(1);
    page->setMain(true);
    // The page is laid out in its own units, 160 by 90, which has the same 16:9 ratio as the
    // project.
    page->getDocument()->setContentBox(graphics::CRectD(0, 0, 160, 90));
    int counter = 0;
    vesk::P<CThemeFormat> format = theme()->getFormat(0, 1);
    page->buildFromTheme(theme().get(), format.get(), page->getDocument(), &counter, p->getMovies(), {}, "Holidays", -1);
    p->addPage(page);
    p->resolveMovieImages();
    return p;
}

// Callers pass different names, so the zips and images of one producer run do not end up among
// those of another.
fs::path workFolder(const std::string& name) {
    const fs::path folder = g_root / name;
    fs::create_directories(folder);
    return folder;
}

wxFileName folderName(const fs::path& folder) { return wxFileName::DirName(wxString::FromUTF8(folder.string())); }

std::string localPath(const vesk::String& uri) {
    const std::string text = str(uri);
    return text.rfind("file://", 0) == 0 ? text.substr(7) : text;
}

// The bounding box of the non-transparent pixels as PIL reads it: left, top, right, bottom (exclusive).
bool pilBoundingBox(const std::string& png, int box[4]) {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        // getbbox gives None for a fully transparent image; the fallback prints four zeros, so
        // that case still counts as a successful reading.
        const std::string command = std::string(python) +
                                    " -c \"import sys; from PIL import Image; b = Image.open(sys.argv[1]).getchannel('A')"
                                    ".getbbox(); print(*(b or (0, 0, 0, 0)))\" '" + png + "' 2>/dev/null";
        FILE* p = popen(command.c_str(), "r");
        // popen starts a shell, so a missing interpreter does not show here. It shows below, as an
        // exit status other than 0 and no numbers to read.
        if (!p) continue;
        const int read = std::fscanf(p, "%d %d %d %d", &box[0], &box[1], &box[2], &box[3]);
        // Both conditions are needed: four numbers and a clean exit. Otherwise the next
        // interpreter is tried, and false at the end means that no python with PIL answered.
        if (pclose(p) == 0 && read == 4) return true;
    }
    return false;
}

// A producer whose chosen output fails while it is written. The file is picked by the end of its
// path; the other files go through the normal openOutput, so a test can break one stage of
// produce() and leave the rest working.
class CFailingProducer : public CDiscMenuContentProducer {
public:
    CFailingProducer(const vesk::P<CProject>& project, const wxFileName& folder, const wxString& failing)
        : CDiscMenuContentProducer(project, folder), m_failing(failing) {}

protected:
    std::unique_ptr<wxOutputStream> openOutput(const wxString& path) override {
        // /dev/full can be opened, but writing to it reports a full disk. The error therefore
        // comes from a write or a flush and not from opening the file.
        if (path.EndsWith(m_failing)) return std::make_unique<wxFileOutputStream>("/dev/full");
        return CDiscMenuContentProducer::openOutput(path);
    }

private:
    wxString m_failing;
};

}  // namespace

// One produce() call fills both the description and the work folder; the rest of the test compares
// the two with each other and with the project.
TEST(Producer, DvdMenuWithTwoMovies) {
    vesk::P<CProject> p = project(0);
    const fs::path folder = workFolder("dvd");
    auto producer = vesk::create<CDiscMenuContentProducer>(p, folderName(folder));
    vesk::P<dm::CContent> content = producer->produce();

    vesk::P<dm::CDisplaySettings> display = content->getDisplaySettings();
    EXPECT_EQ(display->getWidth(), 1050);
    EXPECT_EQ(display->getHeight(), 576);
    EXPECT_EQ(display->getDisplayFormat(), dm::kDisplayPal);
    EXPECT_EQ(display->getFormat(), dm::kFormatDvd);
    EXPECT_EQ(display->getAspect(), dm::kAspect16To9);

    // "$play" plays all: both movies first, in project order, then the page and its highlights.
    vesk::P<dm::CInfiles> infiles = content->getInfiles();
    // Fatal on purpose: the lines below index up to entry 3.
    ASSERT_EQ(infiles->getCount(), 4);
    EXPECT_EQ(str(infiles->get(0)->getId()), p->getMovie(0)->getName().utf8_string());
    EXPECT_EQ(str(infiles->get(1)->getId()), p->getMovie(1)->getName().utf8_string());
    EXPECT_EQ(infiles->get(0)->getType(), dm::kInfileMovie);
    EXPECT_EQ(infiles->get(0)->getSubtype(), dm::kSubtypeSlideshow);
    EXPECT_EQ(str(infiles->get(2)->getId()), "mainpage");
    EXPECT_EQ(infiles->get(2)->getType(), dm::kInfileBackground);
    EXPECT_EQ(str(infiles->get(3)->getId()), "mainpage_hover");
    EXPECT_EQ(infiles->get(3)->getType(), dm::kInfileHover);
    // The page has no music here, and its background then lasts 10 seconds. The Blu-ray test uses
    // the same number as its fallback.
    EXPECT_EQ(infiles->get(2)->getInfile()->getVideoTracklist()->getDuration(), 10);

    // The zip is complete and lies in the work folder with every highlight.
    const wxFileName zip = producer->getResourceZip();
    EXPECT_TRUE(zip.GetFullName().StartsWith("authed"));
    EXPECT_TRUE(zip.GetFullName().EndsWith("tmp.zip"));
    EXPECT_EQ(zip.GetPath(), folderName(folder).GetPath());
    // unzip -t unpacks the entries in memory and compares their checksums, and it ends with 0 only
    // for an intact archive, so a zip that was never finished fails here.
    EXPECT_EQ(std::system(("unzip -tq '" + zip.GetFullPath().utf8_string() + "' >/dev/null").c_str()), 0);

    vesk::P<dm::CPages> pages = content->getMenu()->getPages();
    ASSERT_EQ(pages->getCount(), 1);
    vesk::P<dm::CPage> page = pages->get(0);
    EXPECT_EQ(str(page->getBackground()->getInfileId()), "mainpage");
    EXPECT_EQ(str(page->getHover()->getInfileId()), "mainpage_hover");
    // The image of the first movie and "$play"; "$scenes" has no page to go to.
    ASSERT_EQ(page->getButtonCount(), 2);
    EXPECT_EQ(str(page->getFocusedId()), "mainpage.button0");
    // The theme's palette: red in the lowest byte of the theme's colour.
    EXPECT_EQ(page->getDVDPalette()->getColor(1), 0xFFFFFFFFu);
    EXPECT_EQ(page->getDVDPalette()->getColor(2), 0xFF28AAF0u);

    // Remembers whether every highlight could be measured. Without PIL the other checks still run
    // and the test is marked as skipped at its end.
    bool pil = true;
    for (int32_t i = 0; i < page->getButtonCount(); ++i) {
        vesk::P<dm::CButton> button = page->getButton(i);
        EXPECT_EQ(str(button->getId()), "mainpage.button" + std::to_string(i));
        ASSERT_EQ(button->getStateCount(), 1);
        vesk::P<dm::CState> hover = button->getState(0);
        // The state names its image by a file URI, while the file system and PIL need a plain
        // path.
        const std::string png = localPath(hover->getSource());
        EXPECT_EQ(fs::path(png).parent_path(), folder);
        ASSERT_TRUE(fs::exists(png)) << png;
        int box[4];
        if (!pilBoundingBox(png, box)) {
            pil = false;
            continue;
        }
        const dm::Rect r = hover->getRect();
        EXPECT_EQ(r.x, box[0]) << png;
        EXPECT_EQ(r.y, box[1]);
        // PIL's right and bottom lie one past the last pixel, and the rectangle holds the distance
        // from the first pixel to the last. A highlight on columns 10 to 29 gives the box 10 and
        // 30, and a width of 19, not 20.
        EXPECT_EQ(r.width, box[2] - 1 - box[0]);
        EXPECT_EQ(r.height, box[3] - 1 - box[1]);
        // Makes sure that something was painted: an empty image gives four zeros from PIL and
        // would not reach this width.
        EXPECT_GT(r.width, 10);
    }

    // The description reads back through its reader: the same infiles, pages and buttons, and a second
    // round prints the same text (the track lists' attributes change order once read, as designed).
    const std::string text = str(content->toXmlText());
    // Parses the text and fills a new content from its root element, so nothing of the produced
    // object can leak into the comparison.
    auto readBack = [](const std::string& bytes) {
        TiXmlDocument document;
        moviedisc::infilexml::xml::parseText(bytes, document);
        auto read = vesk::create<dm::CContent>();
        read->read(document.RootElement());
        return read;
    };
    vesk::P<dm::CContent> read = readBack(text);
    EXPECT_EQ(read->getInfiles()->getCount(), 4);
    ASSERT_EQ(read->getMenu()->getPages()->getCount(), 1);
    EXPECT_EQ(read->getMenu()->getPages()->get(0)->getButtonCount(), 2);
    const std::string once = str(read->toXmlText());
    // The second printing is compared with the third, not with the first, because of the changed
    // attribute order. EXPECT_TRUE around == keeps gtest from printing both long texts when they
    // differ.
    EXPECT_TRUE(str(readBack(once)->toXmlText()) == once);
    EXPECT_NE(text.find("playall"), std::string::npos);
    // This stands last because GTEST_SKIP leaves the test at once; anything after it would not
    // run.
    if (!pil) GTEST_SKIP() << "python3-pil is not installed: the highlight rectangles were not compared";
}

TEST(Producer, BlurayMusicAndWriteFailures) {
    vesk::P<CProject> p = project(1);
    vesk::P<CPage> main = p->getPage(0);
    // The test creates no such file. The producer takes the name and the length from the page, so
    // the song need not exist.
    main->getMusic()->setFileName(wxFileName("/music/song.mp3"));
    main->getMusic()->setDuration(35);
    main->getMusic()->setDurationPercent(100);
    auto producer = vesk::create<CDiscMenuContentProducer>(p, folderName(workFolder("bluray")));
    vesk::P<dm::CContent> content = producer->produce();
    vesk::P<dm::CInfiles> infiles = content->getInfiles();
    for (int32_t i = 0; i < infiles->getCount(); ++i) EXPECT_EQ(str(infiles->get(i)->getId()).find("_hover"), std::string::npos);
    // Two movies and the page's background. The DVD test has a fourth entry for the highlights,
    // which is missing on Blu-ray.
    ASSERT_EQ(infiles->getCount(), 3);
    vesk::P<ix::CInfile> background = infiles->get(2)->getInfile();
    // The 35-second song comes out as 30 seconds here and in the audio track below, so pictures
    // and sound of the page end together.
    EXPECT_EQ(background->getVideoTracklist()->getDuration(), 30);
    vesk::P<ix::CAudioTracklist> audio = background->getAudioTracklist();
    ASSERT_EQ(audio->getTrackCount(), 1);
    auto* song = vesk::dynamicCast<ix::CAudio>(audio->getTrack(0)->getItem());
    ASSERT_TRUE(song);
    EXPECT_EQ(song->getDuration(), 30);
    EXPECT_EQ(str(song->getSource()), "file:///music/song.mp3");
    vesk::P<dm::CPage> page = content->getMenu()->getPages()->get(0);
    EXPECT_EQ(page->getDVDPalette()->getColor(0), 0xFF000000u);
    // getHover still returns an object on Blu-ray; the empty id is what says that there is no
    // highlight infile.
    EXPECT_EQ(str(page->getHover()->getInfileId()), "");

    // Music at 5 percent is ignored.
    main->getMusic()->setDurationPercent(5);
    // A second producer reads the same project, whose page was changed in place, and the length
    // falls back to the 10 seconds of a page without music.
    auto quiet = vesk::create<CDiscMenuContentProducer>(p, folderName(workFolder("quiet")));
    EXPECT_EQ(quiet->produce()->getInfiles()->get(2)->getInfile()->getVideoTracklist()->getDuration(), 10);

    // The two names hit two stages: an image and the zip itself. A failed write in either must
    // surface as an exception from produce(), not as a description that points to a damaged file.
    for (const char* failing : {"tmp.png", "tmp.zip"}) {
        auto broken = vesk::create<CFailingProducer>(project(0), folderName(workFolder(std::string("full") + failing)), failing);
        EXPECT_THROW(broken->produce(), vesk::CError) << failing;
    }
}

TEST(Producer, NoMainPageAndButtonsWithoutPixels) {
    auto p = vesk::create<CProject>();
    p->addMovie(slideshow("Only", 5));
    auto producer = vesk::create<CDiscMenuContentProducer>(p, folderName(workFolder("empty")));
    vesk::P<dm::CContent> content = producer->produce();
    // The project holds a movie, but with no page the description lists neither it nor a menu.
    // produce() returns an empty content here rather than null or an exception.
    EXPECT_EQ(content->getInfiles()->getCount(), 0);
    EXPECT_EQ(content->getMenu()->getPages()->getCount(), 0);
    // 1050 is the width for a DVD in 16:9 and PAL, which is what a project gives when no disc
    // type, aspect ratio or norm is set.
    EXPECT_EQ(content->getDisplaySettings()->getWidth(), 1050);

    // A skin without layers paints nothing.
    auto invisible = vesk::create<CGraphicActionButton>(graphics::skin::makeButtonSkin("empty"));
    invisible->setSize(10, 10);
    invisible->setCenter(20, 20);
    // Starts with ones so that the zeros checked below prove that renderElement wrote the
    // rectangle and did not leave it alone.
    dm::Rect painted{1, 1, 1, 1};
    // The 160 by 90 box goes onto 320 by 180 pixels, two per unit. A painted button of this size
    // and centre would cover about pixels 30 to 50 both ways, so the zeros come from the missing
    // layers and not from its position.
    CDiscMenuContentProducer::renderElement(invisible, graphics::CRectD(0, 0, 160, 90), 320, 180, painted);
    EXPECT_EQ(painted.x, 0);
    EXPECT_EQ(painted.y, 0);
    EXPECT_EQ(painted.width, 0);
    EXPECT_EQ(painted.height, 0);
}

// The file has its own main because the helpers need g_root before the first test runs.
int main(int argc, char** argv) { return authed::test::runInTemporaryHome(argc, argv, "authed_producer_test", g_root); }
