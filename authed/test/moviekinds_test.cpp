// Movie files, theme movies, theme formats and the render parameters the disc engine is given.
#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filefn.h>

#include <filesystem>
#include <fstream>

#include "authed/data/MovieKinds.h"
#include "authed/data/ValueSets.h"
#include "authed_test_support.h"
#include "graphics/GraphicElement.h"
#include "graphics/Xml.h"
#include "graphics/SimpleElements.h"
#include "moviedisc/infilexml/Filters.h"
#include "moviedisc/infilexml/Node.h"
#include "moviedisc/infilexml/TrackItems.h"
#include "vesk/Exception.h"

using namespace authed::data;
namespace ix = moviedisc::infilexml;
namespace xml = graphics::xml;

namespace {

std::string str(const vesk::String& s) { return s.toStdString(); }

// A folder of its own, removed afterwards; the path manager's paths are put back too.
class ScopedFolder {
public:
    ScopedFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "authed_kinds.XXXXXX").string();
        // mkdtemp returns a pointer into name; the path copies the text before name goes out of
        // scope.
        path = mkdtemp(name.data());
    }
    ~ScopedFolder() {
        std::error_code ec;
        // A destructor must not throw, so a failed removal is swallowed through the error code.
        std::filesystem::remove_all(path, ec);
        // The path manager outlives the test. Folders left set here would let a later test resolve
        // theme files or report locations it did not set up.
        getPathManager()->setPaths(wxFileName(), wxFileName(), wxFileName(), wxFileName());
    }
    std::filesystem::path path;
};

// A slideshow of one picture shown for the whole length. The seconds go to the track, to its item
// and to the movie, so that the lengths agree.
vesk::P<CSlideshow> slideshow(double seconds) {
    auto movie = vesk::create<CSlideshow>();
    auto infile = vesk::create<ix::CInfile>();
    auto track = vesk::create<ix::CTrack>();
    track->setDuration(seconds);
    track->setItem(vesk::create<ix::CVideo>(0.0, seconds, vesk::String("file:///p.jpg")));
    infile->getVideoTracklist()->addTrack(track);
    movie->writeInfileNode(infile.get());
    movie->setDuration(seconds);
    return movie;
}

}  // namespace

// Builds the pass infile twice from one movie, first with sound and no subtitles, then the other
// way round, and checks that the file name survives writing, reading and cloning.
TEST(MovieFile, PassInfileWithAndWithoutSubtitlesAndSound) {
    CMovieFile movie;
    movie.setFileName(wxFileName("/videos/trip.mp4"));
    movie.setDuration(30);
    movie.setAudioDuration(29.5);
    movie.setTreat169(true);
    vesk::P<ix::CInfile> infile = movie.createPassInfile(0);
    auto video = infile->getVideoTracklist();
    EXPECT_EQ(str(video->getListId()), "movie0");
    ASSERT_EQ(video->getTrackCount(), 1);
    auto clip = vesk::dynamicCast<ix::CVideo>(video->getTrack(0)->getItem());
    ASSERT_TRUE(clip);
    EXPECT_EQ(str(clip->getSource()), "file:///videos/trip.mp4");
    EXPECT_EQ(clip->getDuration(), 30);
    // A forced pixel aspect of 4:3 widens a 4:3 picture to 16:9, as 4/3 times 4/3 is 16/9.
    EXPECT_EQ(clip->getForcedPixelAspectNum(), 4);
    EXPECT_EQ(clip->getForcedPixelAspectDen(), 3);
    auto audio = infile->getAudioTracklist();
    EXPECT_EQ(str(audio->getListId()), "audio0");
    auto sound = vesk::dynamicCast<ix::CAudio>(audio->getTrack(0)->getItem());
    ASSERT_TRUE(sound);
    EXPECT_FALSE(sound->isSilent());
    // The sound keeps its own length, 29.5 s beside the picture's 30.
    EXPECT_EQ(sound->getDuration(), 29.5);

    // An audio length of 0 stands for a movie without sound. The audio track list then still holds
    // an item, a silent one lasting the picture's 30 s, as the check below shows.
    movie.setAudioDuration(0);
    movie.setSubtitleFile("file:///videos/trip.srt");
    infile = movie.createPassInfile(0);
    video = infile->getVideoTracklist();
    // Subtitles add two filter tracks after the clip: index 1 draws on the subtitle file, index 2
    // merges. The order is checked because each filter is looked up by its place.
    ASSERT_EQ(video->getTrackCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(video->getTrack(i)->getIndex(), i);
    auto subtitles = vesk::dynamicCast<ix::CFilter>(video->getTrack(1)->getItem());
    ASSERT_TRUE(subtitles);
    EXPECT_EQ(str(subtitles->getSource()), "subtitlefilefilter/filter_subtitlefilefilter.filter");
    ASSERT_EQ(subtitles->getParameters().size(), 1u);
    auto merge = vesk::dynamicCast<ix::CFilter>(video->getTrack(2)->getItem());
    ASSERT_TRUE(merge);
    EXPECT_EQ(str(merge->getSource()), "mergefilter/filter_merge.filter");
    sound = vesk::dynamicCast<ix::CAudio>(infile->getAudioTracklist()->getTrack(0)->getItem());
    EXPECT_TRUE(sound->isSilent());
    EXPECT_EQ(sound->getDuration(), 30);

    // The file name persists beside the movie's own attributes.
    wxXmlNode node(wxXML_ELEMENT_NODE, "movie");
    // A movie file refers to its video by path, so it is written and read here without a resource
    // store.
    movie.writeXml(&node, nullptr);
    EXPECT_EQ(xml::findChild(&node, "filename")->GetAttribute("name"), "trip.mp4");
    CMovieFile read;
    read.readXml(&node, nullptr);
    EXPECT_EQ(read.getFileName().GetFullPath(), "/videos/trip.mp4");
    vesk::P<CMovie> clone = movie.clone();
    // The clone comes back as a CMovie; the cast shows that it kept its kind and with it the file
    // name.
    EXPECT_EQ(vesk::dynamicCast<CMovieFile>(clone)->getFileName().GetFullPath(), "/videos/trip.mp4");
}

TEST(RenderParameters, WordsForEveryKind) {
    // Used for its destructor, which clears the paths set further down. The /opt folders need not
    // exist, as they are just turned into addresses.
    ScopedFolder folder;
    CMovieFile file;
    file.setFileName(wxFileName("/videos/a.mp4"));
    file.setDuration(10);
    RenderParameters block;
    // Unknown picture size: the aspect ratio's height, no division by zero.
    file.getRenderParameters(block, 0, 1024, 0);
    // With no picture size the default ratio decides: 1024 * 9 / 16 = 576.
    EXPECT_EQ(block.height, 576);
    EXPECT_EQ(block.width, 1024);
    EXPECT_STREQ(block.baseUri, "C:\\");
    EXPECT_EQ(block.fpsNum, 25);
    EXPECT_EQ(block.fpsDen, 1);
    // Without folders each location is the bare scheme and not an empty or null string.
    for (const char* location : block.resources) EXPECT_STREQ(location, "file:///");
    EXPECT_EQ(block.reserved[0], 0);
    EXPECT_EQ(block.reserved[1], 0);
    // Copied into a string before the same block is filled again below.
    const std::string text = block.infile;
    EXPECT_NE(text.find("videotracklist"), std::string::npos);
    // A movie file is rendered from its video track list alone, although its pass infile also has
    // an audio list.
    EXPECT_EQ(text.find("audiotracklist"), std::string::npos);
    file.setSize(720, 540);
    file.getRenderParameters(block, 0, 1024, 0);
    // The known size now wins over the ratio: 1024 * 540 / 720 = 768.
    EXPECT_EQ(block.height, 768);

    // The arguments are the folders for filters, animations, program themes and downloaded themes,
    // and resources uses the same order. DirName marks each path as a folder, which gives the
    // addresses their closing slash.
    getPathManager()->setPaths(wxFileName::DirName("/opt/fl/filter"), wxFileName::DirName("/opt/fl/animations"),
                               wxFileName::DirName("/opt/fl/themes"), wxFileName::DirName("/home/u/themes"));
    auto show = slideshow(8);
    show->setAspectRatio(1);
    show->getRenderParameters(block, 0, 1000, 0);
    // Ratio 1 makes the height three quarters of the width: 1000 * 3 / 4 = 750.
    EXPECT_EQ(block.height, 750);
    EXPECT_STREQ(block.resources[0], "file:///opt/fl/filter/");
    EXPECT_STREQ(block.resources[2], "file:///opt/fl/themes/");
    EXPECT_STREQ(block.resources[3], "file:///home/u/themes/");
    EXPECT_NE(std::string(block.infile).find("file:///p.jpg"), std::string::npos);

    CMovieTheme theme;
    theme.setDuration(20);
    theme.setMinDuration(10);
    theme.setAspectRatio(7);
    theme.getRenderParameters(block, 0, 640, 0);
    // Ratio 7 gives a square, so the height equals the width of 640.
    EXPECT_EQ(block.height, 640);
    EXPECT_NE(std::string(block.infile).find("theme"), std::string::npos);
}

TEST(MovieTheme, SegmentsOverTheWantedLength) {
    // Each row holds the wanted duration, the theme's length, and the segments and total expected.
    // A rest of 2 s (62 over 20) is dropped, while a rest of 6 s (66 over 20) earns a whole
    // further segment, making 80 s. 4 s over 20 gives no segment. A length of 3 is not repeated
    // twenty times: one segment covers the 60 s.
    struct Case {
        double duration, length;
        int segments;
        double total;
    } cases[] = {{60, 20, 3, 60}, {62, 20, 3, 60}, {66, 20, 4, 80}, {4, 20, 0, 0}, {60, 3, 1, 60}};
    for (const Case& c : cases) {
        CMovieTheme theme;
        theme.setSrc("themes/hearts/theme.xml");
        // No theme folders are set, so the source resolves to no file and this value serves as the
        // theme's length.
        theme.setMinDuration(c.length);
        vesk::P<ix::CInfile> infile = theme.createInfile(0, c.duration);
        auto video = infile->getVideoTracklist();
        EXPECT_EQ(video->getTrackCount(), c.segments) << c.duration << " " << c.length;
        EXPECT_EQ(video->getDuration(), c.total);
        // The sound must last as long as the picture, also where rounding up makes the total
        // exceed the wanted duration.
        EXPECT_EQ(infile->getAudioTracklist()->getDuration(), c.total);
        for (int i = 0; i < video->getTrackCount(); ++i) {
            // Theme segments count from 1, unlike the tracks of a movie file, which start at 0.
            EXPECT_EQ(video->getTrack(i)->getIndex(), i + 1);
            auto item = vesk::dynamicCast<ix::CTheme>(video->getTrack(i)->getItem());
            ASSERT_TRUE(item);
            EXPECT_EQ(str(item->getSource()), "themes/hearts/theme.xml");
            EXPECT_TRUE(item->getMovies().empty());
        }
    }
}

TEST(MovieTheme, MoviesAreEmbeddedOnceAndFilesReferenced) {
    CMovieTheme theme;
    theme.setMinDuration(10);
    // 20 s over a theme length of 10 gives the two segments checked below.
    theme.setDuration(20);
    auto show = slideshow(5);
    auto file = vesk::create<CMovieFile>();
    file->setFileName(wxFileName("/v/b.mp4"));
    theme.addMovie(show);
    // The same slideshow is added a second time on purpose: it must take two places in the theme
    // but be embedded once.
    theme.addMovie(show);
    theme.addMovie(file);
    vesk::P<ix::CInfile> infile = theme.createPassInfile(0);
    // Three places need one embedded infile: both slideshow entries share it, and the movie file
    // is reached by its address.
    ASSERT_EQ(infile->getEmbeddedInfileCount(), 1);
    EXPECT_EQ(str(infile->getEmbeddedInfile(0)->getId()), show->getName().utf8_string());
    // Compares object identity: the embedded infile points back to the very slideshow it was made
    // from.
    EXPECT_EQ(infile->getEmbeddedInfile(0)->getSourceMovie().get(), static_cast<vesk::IBase*>(show.get()));
    auto video = infile->getVideoTracklist();
    ASSERT_EQ(video->getTrackCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // Each segment lists the movies in the order they were added, repeats included, so a place
        // in the theme matches a place in the list.
        const auto& movies = vesk::dynamicCast<ix::CTheme>(video->getTrack(i)->getItem())->getMovies();
        ASSERT_EQ(movies.size(), 3u);
        EXPECT_EQ(str(movies[0]->getInfileId()), show->getName().utf8_string());
        EXPECT_EQ(str(movies[1]->getInfileId()), show->getName().utf8_string());
        EXPECT_EQ(str(movies[2]->getSource()), "file:///v/b.mp4");
    }

    // Persisted through a store: the shared slideshow comes back as one object.
    wxXmlNode node(wxXML_ELEMENT_NODE, "movie");
    // writeXml fills the node and the archive together, and reading needs both. That is why the
    // node lives outside the two lambdas.
    const std::string bytes = authed::test::writeZip([&](graphics::CZipResources& store) { theme.writeXml(&node, &store); });
    authed::test::readZip(bytes, [&](graphics::CZipCatalogue& store) {
        CMovieTheme read;
        read.readXml(&node, &store);
        ASSERT_EQ(read.getMovieCount(), 3);
        // Equal pointers, not just equal ids: an edit through one place must show in the other
        // after loading too.
        EXPECT_EQ(read.getMovie(0).get(), read.getMovie(1).get());
        EXPECT_EQ(read.getMovie(0)->getId(), show->getId());
        EXPECT_EQ(read.getMovie(2)->getType(), 0);
        EXPECT_EQ(read.getTitle(), "Animated Theme");
    });
}

TEST(MovieTheme, LengthFromTheThemeFileInTheSetFolders) {
    ScopedFolder folder;
    std::filesystem::create_directories(folder.path / "program/hearts");
    std::filesystem::create_directories(folder.path / "downloaded/stars");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // theme looks for it.
    std::ofstream(folder.path / "program/hearts/theme.xml") << "<theme length=\"12.5\"/>";
    std::ofstream(folder.path / "downloaded/stars/theme.xml") << "<theme length=\"30\"/>";
    // Cut off in the middle of an attribute, so that parsing fails.
    std::ofstream(folder.path / "downloaded/broken.xml") << "<theme length=";
    CMovieTheme theme;
    // The fallback length, told apart from the 12.5 and 30 in the files.
    theme.setMinDuration(7);
    theme.setSrc("hearts/theme.xml");
    // Without folders nothing resolves, not even in the working directory.
    const wxString saved = wxGetCwd();
    // From here hearts/theme.xml exists relative to the working directory, so the 7 below proves
    // that this directory is not searched.
    wxSetWorkingDirectory(wxString::FromUTF8((folder.path / "program").string()));
    EXPECT_EQ(theme.getMinDuration(), 7);
    // The working directory belongs to the whole process and lies in a folder about to be removed.
    // EXPECT lets the test go on after a failure, so this line is reached even then.
    wxSetWorkingDirectory(saved);

    getPathManager()->setPaths(wxFileName(), wxFileName(), wxFileName::DirName(wxString::FromUTF8((folder.path / "program").string())),
                               wxFileName::DirName(wxString::FromUTF8((folder.path / "downloaded").string())));
    // The same theme answered 7 before the folders were set, so the failed lookup must not be
    // remembered.
    EXPECT_EQ(theme.getMinDuration(), 12.5);
    theme.setSrc("stars/theme.xml");
    // The stars theme exists just in the downloaded folder, so the search has to go on past the
    // program's themes.
    EXPECT_EQ(theme.getMinDuration(), 30);
    theme.setSrc("broken.xml");
    // A file that is found but cannot be parsed counts like a missing one and gives the fallback.
    EXPECT_EQ(theme.getMinDuration(), 7);
    theme.setSrc("missing.xml");
    EXPECT_EQ(theme.getMinDuration(), 7);
}

TEST(Editable, PassInfilesAndTexts) {
    auto show = slideshow(6);
    vesk::P<ix::CInfile> first = show->createPassInfile(0);
    vesk::P<ix::CInfile> second = show->createPassInfile(0);
    ASSERT_TRUE(first && second);
    // Each call builds its own tree: the tracks are different objects, so changing one pass leaves
    // the other's track alone.
    EXPECT_NE(first->getVideoTracklist()->getTrack(0).get(), second->getVideoTracklist()->getTrack(0).get());
    // No separate editor text was set, so both getters give the same text.
    EXPECT_EQ(show->getEditorText(), show->getMoviediscText());

    CEditedMovie other;
    // Assigning works across kinds: an edited movie takes over the slideshow's text and its id.
    other.assignFrom(show.get());
    EXPECT_EQ(other.getMoviediscText(), show->getMoviediscText());
    EXPECT_EQ(other.getId(), show->getId());

    // Texts without an infile, or not XML at all: no pass.
    CSlideshow empty;
    // The result is a null pointer, not an empty infile; callers have to test it.
    EXPECT_FALSE(empty.createPassInfile(0));
    wxXmlNode node(wxXML_ELEMENT_NODE, "movie");
    const std::string bytes = authed::test::writeZip([&](graphics::CZipResources& store) {
        wxMemoryBuffer block;
        // The 39 is the exact length of the text without its closing zero, which must not end up
        // in the stored file.
        block.AppendData("<moviedisc-xml><other/></moviedisc-xml>", 39);
        store.storeMemory(&node, "moviedisc.xml", block);
    });
    authed::test::readZip(bytes, [&](graphics::CZipCatalogue& store) {
        CSlideshow read;
        read.readXml(&node, &store);
        // The text itself is kept as read; it lacks an infile element, so just the pass is
        // refused.
        EXPECT_FALSE(read.getMoviediscText().empty());
        EXPECT_FALSE(read.createPassInfile(0));
    });
}

TEST(ThemeFormat, ReadingContentBoxAndSlots) {
    CThemeFormat defaults;
    EXPECT_EQ(defaults.getAspectRatio(), 0);
    EXPECT_EQ(defaults.getUsage(), 1);
    // The default content box is 160 wide, and at 16:9 that is 90 high.
    EXPECT_EQ(defaults.getDocument()->getContentBox().height, 90);

    // The width stays 160, so 4:3 gives 160 * 3 / 4 = 120. The unknown 5:4 falls back to 90. Usage
    // words are matched with their case: chapter gives 3, Chapter gives 0. Without a usage
    // attribute the constructor's 2 remains.
    struct Case {
        const char* aspect;
        const char* usage;
        double height;
        int expectedUsage;
    } cases[] = {{"4:3", "chapter", 120, 3}, {"16:9", "Chapter", 90, 0}, {"5:4", nullptr, 90, 2}, {nullptr, "submenu", 90, 2}};
    for (const Case& c : cases) {
        wxXmlNode node(wxXML_ELEMENT_NODE, "format");
        if (c.aspect) node.AddAttribute("aspect-ratio", c.aspect);
        if (c.usage) node.AddAttribute("usage", c.usage);
        CThemeFormat format(0, 2);
        format.readXml(&node, nullptr);
        EXPECT_EQ(format.getDocument()->getContentBox().height, c.height) << (c.aspect ? c.aspect : "-");
        EXPECT_EQ(format.getDocument()->getContentBox().width, 160);
        EXPECT_EQ(format.getUsage(), c.expectedUsage);
        // No Palette child leaves the pointer null rather than giving a palette of defaults.
        EXPECT_FALSE(format.getPalette());
    }

    wxXmlNode node(wxXML_ELEMENT_NODE, "format");
    wxXmlNode* palette = xml::appendElement(&node, "Palette");
    palette->AddAttribute("color_1", "77");
    CThemeFormat format;
    format.readXml(&node, nullptr);
    ASSERT_TRUE(format.getPalette());
    // One attribute is enough for a palette of four colours, and the number in color_1 is the
    // index from which it is read back.
    EXPECT_EQ(format.getPalette()->getCount(), 4);
    EXPECT_EQ(format.getPalette()->getColour(1), 77);

    // Five elements make two movie slots. The repeated index 0 and the higher indices of $play and
    // $image.movie.random show that neither the number of elements nor the highest index gives the
    // count.
    struct Slot {
        const char* id;
        int index;
    } slots[] = {{"$image.movie", 0}, {"$image.movie", 0}, {"$title.movie", 1}, {"$play", 5}, {"$image.movie.random", 7}};
    for (const Slot& slot : slots) {
        auto element = vesk::create<graphics::CGraphicRectangle>();
        element->setContentId(slot.id);
        element->setContentIndex(slot.index);
        format.getDocument()->addElement(element);
    }
    EXPECT_EQ(format.countMovieSlots(), 2);
}

AUTHED_TEST_MAIN("authed_moviekinds_test")
