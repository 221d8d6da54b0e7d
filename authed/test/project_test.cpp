// The disc project's model: volumes, movies and their XML, repeated infiles, sizes, norms and pages.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "authed/data/MovieKinds.h"
#include "authed/data/Project.h"
#include "authed/data/ValueSets.h"
#include "authed_test_support.h"
#include "graphics/Xml.h"
#include "moviedisc/infilexml/Node.h"
#include "moviedisc/infilexml/TrackItems.h"
#include "vesk/Exception.h"

using namespace authed::data;
namespace ix = moviedisc::infilexml;
namespace xml = graphics::xml;

namespace {

// Infiles are compared through their printed XML, since a copy that was read back is a different
// object.
wxString text(ix::CInfile* infile) { return wxString::FromUTF8(ix::toXmlText(infile, vesk::String("infile")).toStdString()); }

// A movie whose every pass is the given tracks (start, duration) of video, or no infile at all.
class CFakeMovie : public CMovie {
public:
    // 1 is the number of the slideshow kind, so the fake passes for a known type wherever a type
    // is turned into text.
    int getType() const override { return 1; }
    // The new movie has the default tracks and flags; settings made on this one are not carried
    // over.
    vesk::P<CMovie> createEmpty() const override { return vesk::create<CFakeMovie>(); }
    bool isFileMovie() const override { return false; }
    // Ignores its argument and returns the same content on each call, so any shift or cut seen in
    // a test was done by createInfile. The call is counted before the early return, which lets the
    // tests count passes that gave nothing too.
    vesk::P<ix::CInfile> createPassInfile(double) override {
        ++passes;
        if (noInfile) return nullptr;
        vesk::P<ix::CInfile> infile = vesk::create<ix::CInfile>();
        for (auto [start, duration] : video) {
            auto track = vesk::create<ix::CTrack>();
            track->setStart(start);
            track->setDuration(duration);
            track->setItem(vesk::create<ix::CVideo>(0.0, duration, vesk::String("file:///a.mp4")));
            infile->getVideoTracklist()->addTrack(track);
        }
        // Silence is always added, and real sound follows it when asked for. Having both in one
        // pass lets the test see that createInfile drops the silence and keeps the sound.
        for (bool silent : {true, false}) {
            if (!silent && !withAudio) continue;
            auto track = vesk::create<ix::CTrack>();
            // The sound lasts 10 seconds whatever `video` holds, which matches the default picture
            // track.
            track->setDuration(10);
            if (silent)
                track->setItem(vesk::create<ix::CSilentAudio>(10.0));
            else
                track->setItem(vesk::create<ix::CAudio>(0.0, 10.0, vesk::String("file:///a.wav")));
            infile->getAudioTracklist()->addTrack(track);
        }
        return infile;
    }
    void getRenderParameters(RenderParameters& block, double, int, int) override { fillRenderLocations(block); }

    // The default pass is one picture track from 0 to 10 seconds. Tests replace the list to get an
    // empty pass or one of zero length.
    std::vector<std::pair<double, double>> video{{0, 10}};
    bool noInfile = false;
    bool withAudio = false;
    // Shows how often createInfile asked for a pass, and so whether it stopped in time.
    int passes = 0;
};

}  // namespace

TEST(Volume, RootFolderFileSizesAndReading) {
    CProject project;
    wxXmlNode root(wxXML_ELEMENT_NODE, "volume");
    // The null store is allowed here: volumes are written entirely as XML and put nothing into the
    // zip.
    project.getVolume()->writeXml(&root, nullptr);
    EXPECT_EQ(authed::test::printNode(&root), "<volume name=\"Root\"/>");
    EXPECT_TRUE(project.getVolume()->isFolder());
    EXPECT_EQ(project.getVolume()->getChildCount(), 0);

    auto folder = vesk::create<CVolumeFolder>("pics", wxFileName::DirName("/data/pics"));
    auto file = vesk::create<CVolumeFile>();
    file->setName("big.iso");
    file->setOrigin(wxFileName("/data/big.iso"));
    // The cast comes before the shift because 5 << 30 is 5368709120, which does not fit into 32
    // bits. The same number must survive in the XML and in the reader.
    file->setSize(int64_t(5) << 30);
    folder->addChild(file);
    CVolume volume;
    volume.addChild(folder);
    wxXmlNode node(wxXML_ELEMENT_NODE, "volume");
    volume.writeXml(&node, nullptr);
    wxXmlNode* folderNode = xml::findChild(&node, "folder");
    ASSERT_TRUE(folderNode);
    // The slash at the end marks the origin as a directory. Without it the reader would take
    // "pics" for a file name, and the two checks of the read folder's origin would fail.
    EXPECT_EQ(folderNode->GetAttribute("origin"), "/data/pics/");
    EXPECT_EQ(xml::findChild(folderNode, "file")->GetAttribute("size"), "5368709120");

    // Reading adds to what is there: twice doubles the children.
    CVolume read;
    read.readXml(&node, nullptr);
    read.readXml(&node, nullptr);
    ASSERT_EQ(read.getChildCount(), 2);
    auto readFolder = vesk::dynamicCast<CVolumeFolder>(read.getChild(0));
    ASSERT_TRUE(readFolder);
    EXPECT_EQ(readFolder->getOrigin().GetFullName(), "");
    EXPECT_EQ(readFolder->getOrigin().GetPath(), "/data/pics");
    // Reading sets the parent as well; it points to the volume that did the reading, not to the
    // one that was written.
    EXPECT_EQ(readFolder->getParent(), &read);
    auto readFile = vesk::dynamicCast<CVolumeFile>(readFolder->getChild(0));
    ASSERT_TRUE(readFile);
    EXPECT_EQ(readFile->getSize(), int64_t(5368709120));
    EXPECT_EQ(readFile->getOrigin().GetFullPath(), "/data/big.iso");
}

TEST(Volume, CopiesRemovalAndLimits) {
    auto folder = vesk::create<CVolumeFolder>("a", wxFileName());
    auto sub = vesk::create<CVolumeFolder>("b", wxFileName());
    auto file = vesk::create<CVolumeFile>();
    file->setSize(7);
    sub->addChild(file);
    folder->addChild(sub);

    CVolumeFolder copy;
    // assignFrom adds deep copies: the checks below find an equal tree made of new objects, so
    // changing the copy leaves the source alone.
    copy.assignFrom(folder.get());
    ASSERT_EQ(copy.getChildCount(), 1);
    auto copiedSub = vesk::dynamicCast<CVolumeFolder>(copy.getChild(0));
    ASSERT_TRUE(copiedSub);
    EXPECT_NE(copiedSub, sub.get());
    EXPECT_EQ(vesk::dynamicCast<CVolumeFile>(copiedSub->getChild(0))->getSize(), 7);
    // A folder copied into itself appends one copy and stops.
    folder->assignFrom(folder.get());
    // There was one child before, so one copy makes two. The copying must not follow the list
    // while it grows, or it would go on copying its own results.
    EXPECT_EQ(folder->getChildCount(), 2);

    // Between kinds: a cast error; the file took the name before, the folder stays unchanged.
    CVolumeFile target;
    EXPECT_THROW(target.assignFrom(folder.get()), vesk::CCastError);
    // The name is assigned before the kind of the source is checked, so a failed assignment can
    // leave the target half changed. The folder below checks first and keeps its empty name.
    EXPECT_EQ(target.getName(), "a");
    CVolumeFolder untouched;
    EXPECT_THROW(untouched.assignFrom(file.get()), vesk::CCastError);
    EXPECT_EQ(untouched.getName(), "");

    // Removing a stranger changes nothing; removing a child clears its parent.
    auto stranger = vesk::create<CVolumeFile>();
    // The stranger is an equal but separate file: children are found by identity, not by content.
    sub->removeChild(stranger.get());
    EXPECT_EQ(sub->getChildCount(), 1);
    sub->removeChild(file.get());
    EXPECT_EQ(sub->getChildCount(), 0);
    // The test's own pointer keeps the file alive after its removal, so its parent can still be
    // asked for.
    EXPECT_EQ(file->getParent(), nullptr);

    // A volume nested beyond the limit is refused, not read until the stack ends.
    wxXmlNode deep(wxXML_ELEMENT_NODE, "volume");
    wxXmlNode* at = &deep;
    // Each step goes one level deeper, which gives 200 folders inside one another, more than the
    // reader accepts.
    for (int i = 0; i < 200; ++i) at = xml::appendElement(at, "folder");
    CVolume volume;
    EXPECT_THROW(volume.readXml(&deep, nullptr), vesk::CError);
}

TEST(Movie, DefaultsTypesAndXml) {
    CSlideshow movie;
    // -1 stands for a value not yet known; isDurationUnknown below reports the same state.
    EXPECT_EQ(movie.getDuration(), -1);
    EXPECT_EQ(movie.getAudioDuration(), -1);
    EXPECT_EQ(movie.getMinDurationField(), -1);
    EXPECT_TRUE(movie.isMenuEntry());
    EXPECT_TRUE(movie.isDurationUnknown());
    // The id is chosen when the movie is made and lies between 0 and 99998; the default name is
    // built from it, for example movie42 for 42.
    EXPECT_GE(movie.getId(), 0);
    EXPECT_LE(movie.getId(), 99998);
    EXPECT_EQ(movie.getName(), wxString::Format("movie%d", movie.getId()));
    EXPECT_EQ(movie.getTypeDisplayName(), "Slideshow");
    // A clone keeps the id, so it is the project, when the movie is added, that has to keep ids
    // apart.
    EXPECT_EQ(movie.clone()->getId(), movie.getId());

    // Capital letters do not matter when a type is read; it is written in lower case, as the
    // attribute check below shows.
    EXPECT_EQ(parseMovieType("Slideshow"), 1);
    EXPECT_EQ(movieTypeName(3), "theme");
    for (const char* bad : {"custom", "jump"}) {
        // A try block is used instead of EXPECT_THROW because the text of the exception matters as
        // well. ADD_FAILURE reports the case where nothing was thrown.
        try {
            parseMovieType(bad);
            ADD_FAILURE() << bad;
        } catch (const vesk::CException& e) {
            EXPECT_EQ(e.getText().toStdString(), "Unknown Movie type");
        }
    }
    EXPECT_THROW(movieTypeName(4), vesk::CException);
    // An unknown number gives a null pointer here, while movieTypeName raises for one. Callers of
    // createMovie must check the result.
    EXPECT_FALSE(createMovie(5));
    EXPECT_EQ(createMovie(0)->getType(), 0);

    movie.setDuration(12.5);
    wxXmlNode node(wxXML_ELEMENT_NODE, "movie");
    movie.writeXml(&node, nullptr);
    ASSERT_TRUE(node.GetChildren());
    EXPECT_EQ(node.GetChildren()->GetName(), "finished-files");
    // An empty chapter list and an empty title leave no trace in the XML, so a reader must treat
    // their absence as empty.
    EXPECT_FALSE(xml::findChild(&node, "chapters"));
    EXPECT_FALSE(node.HasAttribute("title"));
    EXPECT_EQ(node.GetAttribute("type"), "slideshow");
    EXPECT_EQ(node.GetAttribute("duration"), "12.5");
    EXPECT_EQ(node.GetAttribute("aspect-ratio"), "16:9");

    // Missing attributes keep their values; booleans are "true" in any case.
    wxXmlNode partial(wxXML_ELEMENT_NODE, "movie");
    // The reader compares without regard to case, but accepts no other word for true: "yes" counts
    // as false and replaces the true set below, while the missing duration keeps its 3.
    partial.AddAttribute("menu-entry", "TRUE");
    partial.AddAttribute("treat-169", "yes");
    partial.AddAttribute("aspect-ratio", "4:3");
    CSlideshow read;
    read.setDuration(3);
    read.setTreat169(true);
    read.readXml(&partial, nullptr);
    EXPECT_EQ(read.getDuration(), 3);
    EXPECT_TRUE(read.isMenuEntry());
    EXPECT_FALSE(read.isTreat169());
    EXPECT_EQ(read.getAspectRatio(), 1);
    // The old attribute is deleted first because AddAttribute appends a second one of the same
    // name, and a lookup would still find the first.
    partial.DeleteAttribute("aspect-ratio");
    partial.AddAttribute("aspect-ratio", "21:9");
    read.readXml(&partial, nullptr);
    // An aspect ratio that is not known is read as 0, which is 16:9, and the 4:3 from the previous
    // reading is not kept.
    EXPECT_EQ(read.getAspectRatio(), 0);

    // The setter takes any number; the check comes when the movie is written.
    read.setAspectRatio(7);
    wxXmlNode bad(wxXML_ELEMENT_NODE, "movie");
    try {
        read.writeXml(&bad, nullptr);
        ADD_FAILURE();
    } catch (const vesk::CException& e) {
        EXPECT_EQ(e.getText().toStdString(), "Unkown Screen Type");
    }
    // The id is written before the aspect ratio is checked, so the exception leaves a partly
    // filled node that must not be used as a whole movie.
    EXPECT_TRUE(bad.HasAttribute("id"));
}

TEST(Movie, RoundTripThroughZipStore) {
    CSlideshow movie;
    movie.setTitle("Holidays");
    movie.setDuration(61.25);
    movie.setSize(1920, 1080);
    movie.setAspectRatio(1);
    // The picture has an unusual width of 16, so finding it again after the round trip shows that
    // the thumbnail really came out of the zip.
    wxImage picture(16, 9);
    picture.SetRGB(wxRect(0, 0, 16, 9), 200, 10, 10);
    movie.setThumbnail(wxBitmap(picture));
    auto chapter = vesk::create<CChapter>();
    chapter->setTimestamp(12.5);
    chapter->setName("Beach");
    movie.getChapters().push_back(chapter);
    auto infile = vesk::create<ix::CInfile>();
    auto track = vesk::create<ix::CTrack>();
    track->setDuration(4);
    track->setItem(vesk::create<ix::CVideo>(0.0, 4.0, vesk::String("file:///clip.mp4")));
    infile->getVideoTracklist()->addTrack(track);
    movie.writeInfileNode(infile.get());

    wxXmlNode node(wxXML_ELEMENT_NODE, "movie");
    bool losslessAfter = true;
    const std::string bytes = authed::test::writeZip([&](graphics::CZipResources& store) {
        // Writing a movie must leave the store's lossless setting as it found it, since the same
        // store serves whatever is written next. The value is noted inside the callback, where the
        // store exists.
        store.setLossless(true);
        movie.writeXml(&node, &store);
        losslessAfter = store.isLossless();
    });
    EXPECT_TRUE(losslessAfter);
    // The movie must be read inside the callback, as the catalogue is handed out just for its
    // duration. The node comes from memory, and the images from the zip.
    authed::test::readZip(bytes, [&](graphics::CZipCatalogue& store) {
        CSlideshow read;
        read.readXml(&node, &store);
        EXPECT_EQ(read.getTitle(), "Holidays");
        EXPECT_EQ(read.getDuration(), 61.25);
        EXPECT_EQ(read.getWidth(), 1920);
        EXPECT_EQ(read.getId(), movie.getId());
        EXPECT_EQ(read.getAspectRatio(), 1);
        ASSERT_TRUE(read.getThumbnail());
        EXPECT_EQ(read.getThumbnail()->GetWidth(), 16);
        // No large thumbnail was set, so the reader must leave it null and not fill it from the
        // small one.
        EXPECT_FALSE(read.getLargeThumbnail());
        ASSERT_EQ(read.getChapters().size(), 1u);
        EXPECT_EQ(read.getChapters()[0]->getTimestamp(), 12.5);
        EXPECT_EQ(read.getChapters()[0]->getName(), "Beach");
        // The infile travels as text and must come back unchanged, character for character;
        // createPassInfile below then builds an infile from it.
        EXPECT_EQ(read.getMoviediscText(), movie.getMoviediscText());
        vesk::P<ix::CInfile> pass = read.createPassInfile(0);
        ASSERT_TRUE(pass);
        EXPECT_EQ(text(pass.get()), text(infile.get()));
    });
    // The stored text has a fixed frame, including the line breaks around it.
    EXPECT_TRUE(movie.getMoviediscText().StartsWith("<moviedisc-xml>\n<infile"));
    EXPECT_TRUE(movie.getMoviediscText().EndsWith("\n</moviedisc-xml>\n"));
}

TEST(Movie, CreateInfileRepeatsUntilTheMinimumLength) {
    CFakeMovie movie;
    // One pass lasts 10 seconds and 25 are wanted: passes start at 0, 10 and 20, and the third is
    // cut from 10 to 5 so that the total is exactly 25.
    vesk::P<ix::CInfile> infile = movie.createInfile(0, 25);
    auto video = infile->getVideoTracklist();
    ASSERT_EQ(video->getTrackCount(), 3);
    const double starts[] = {0, 10, 20}, durations[] = {10, 10, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(video->getTrack(i)->getStart(), starts[i]);
        EXPECT_EQ(video->getTrack(i)->getDuration(), durations[i]);
    }
    EXPECT_EQ(video->getDuration(), 25);
    auto audio = infile->getAudioTracklist();
    EXPECT_EQ(audio->getDuration(), 25);
    // The silence of the three passes is not strung together; one silent track covers the whole
    // length instead.
    ASSERT_EQ(audio->getTrackCount(), 1);
    EXPECT_EQ(audio->getTrack(0)->getDuration(), 25);
    EXPECT_TRUE(vesk::dynamicCast<ix::CAudio>(audio->getTrack(0)->getItem())->isSilent());

    // Real audio is shifted and cut like the pictures; silence of the passes is left out.
    CFakeMovie withAudio;
    withAudio.withAudio = true;
    withAudio.setNormalizeAudio(true);
    infile = withAudio.createInfile(0, 25);
    audio = infile->getAudioTracklist();
    // Now the three real sound tracks remain, and the third starts at 20 and is cut to 5 like its
    // picture.
    ASSERT_EQ(audio->getTrackCount(), 3);
    EXPECT_EQ(audio->getTrack(2)->getStart(), 20);
    EXPECT_EQ(audio->getTrack(2)->getDuration(), 5);
    // The movie's setting for even loudness has to reach the audio list of the infile.
    EXPECT_TRUE(audio->getNormalize());

    CFakeMovie none;
    // With a minimum of zero or less there is nothing to fill, so no pass is asked for. The silent
    // track still takes the given -3 as its length, while the list's own duration stays 0.
    infile = none.createInfile(0, -3);
    EXPECT_EQ(infile->getVideoTracklist()->getTrackCount(), 0);
    EXPECT_EQ(infile->getVideoTracklist()->getDuration(), 0);
    EXPECT_EQ(infile->getAudioTracklist()->getDuration(), 0);
    ASSERT_EQ(infile->getAudioTracklist()->getTrackCount(), 1);
    EXPECT_EQ(infile->getAudioTracklist()->getTrack(0)->getDuration(), -3);
    EXPECT_EQ(none.passes, 0);

    // A pass that gives nothing would loop for ever: it raises instead.
    CFakeMovie noInfile;
    noInfile.noInfile = true;
    EXPECT_THROW(noInfile.createInfile(0, 25), vesk::CError);
    CFakeMovie empty;
    // The pass exists but has no picture track, so it adds no time and the total would never reach
    // 25.
    empty.video.clear();
    EXPECT_THROW(empty.createInfile(0, 25), vesk::CError);
    CFakeMovie zeroLength;
    zeroLength.video = {{0, 0}};
    EXPECT_THROW(zeroLength.createInfile(0, 25), vesk::CError);
    // One pass of length zero is enough to raise; the loop does not ask again in the hope of a
    // longer one.
    EXPECT_EQ(zeroLength.passes, 1);
}

TEST(Project, MoviesPagesAndUniqueIds) {
    CProject project;
    auto first = vesk::create<CSlideshow>();
    auto second = vesk::create<CMovieFile>();
    // Forces a clash of ids, and between two different kinds of movie, since ids must be unique
    // over the whole project.
    second->setId(first->getId());
    project.addMovie(first);
    project.addMovie(second);
    // The newcomer gets the new id and the first movie keeps its own, so references made to the
    // first by id stay valid.
    EXPECT_NE(second->getId(), first->getId());
    EXPECT_EQ(project.findMovie(first->getId()).get(), first.get());
    EXPECT_EQ(project.findMovie(second->getId()).get(), second.get());
    // Movies get ids up to 99998, so 100000 cannot match one by chance.
    EXPECT_FALSE(project.findMovie(100000));

    auto page = vesk::create<CPage>();
    page->setName("Main");
    project.addPage(page);
    // Page names are found without regard to case.
    EXPECT_EQ(project.findPage("MAIN").get(), page.get());
    EXPECT_FALSE(project.findPage("other"));
    // One page is enough for the project to have a menu.
    EXPECT_FALSE(project.isMoviesOnly());
}

TEST(Project, MenuSizes) {
    // The rows cover four rules. Disc types 1 and 2 have fixed sizes, and type 2 keeps its own
    // even with a norm of 7. Type 0 depends on aspect ratio and norm together. A type 0 disc with
    // an unknown aspect ratio or norm falls back to 1280 by 720. An unknown disc type gives 0 by
    // 0.
    struct Case {
        int disc, aspect, norm;
        double width, height;
    } cases[] = {{1, 0, 0, 1280, 720}, {2, 1, 1, 1920, 1080}, {2, 0, 7, 1920, 1080}, {0, 0, 0, 1050, 576},
                 {0, 0, 1, 876, 480},  {0, 1, 0, 720, 576},   {0, 1, 1, 720, 528},   {0, 5, 0, 1280, 720},
                 {0, 1, 7, 1280, 720}, {3, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        CProject project;
        project.setDiscType(c.disc);
        project.setAspectRatio(c.aspect);
        project.setNorm(c.norm);
        const wxRealPoint size = project.getMenuSize();
        // The message names the row, as the loop would otherwise report failures that look alike.
        EXPECT_EQ(size.x, c.width) << c.disc << " " << c.aspect << " " << c.norm;
        EXPECT_EQ(size.y, c.height) << c.disc << " " << c.aspect << " " << c.norm;
    }
}

TEST(Project, NormFromTheUsersCountry) {
    // Telephone country codes decide the norm: the listed codes give 1, NTSC, and others give 0,
    // PAL. A code of 0 means that no country was found and gives PAL as well.
    EXPECT_EQ(normForCountryCode(81), 1);
    EXPECT_EQ(normForCountryCode(1), 1);
    EXPECT_EQ(normForCountryCode(504), 1);
    EXPECT_EQ(normForCountryCode(49), 0);
    EXPECT_EQ(normForCountryCode(0), 0);

    CProject project;
    project.setNorm(1);
    EXPECT_EQ(project.getNorm(), 1);
    // 2 is neither PAL nor NTSC, so from here on getNorm asks for the user's country; the explicit
    // 1 above was returned as it is.
    project.setNorm(2);

    // Japanese and German users, with locales made for the test where the machine lacks them.
    namespace fs = std::filesystem;
    std::string folder = (std::filesystem::temp_directory_path() / "authed_locales.XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer, and `folder` holds the real name afterwards.
    ASSERT_TRUE(mkdtemp(folder.data()));
    // The values are copied into strings because a pointer from getenv may become invalid once
    // setenv changes the variable. An empty string stands for a variable that was not set, and the
    // restoring loop relies on that.
    const std::string saved[] = {getenv("LC_ALL") ? getenv("LC_ALL") : "", getenv("LOCPATH") ? getenv("LOCPATH") : ""};
    bool made = true;
    for (const char* name : {"ja_JP", "de_DE"}) {
        const std::string command = std::string("localedef -i ") + name + " -f UTF-8 " + folder + "/" + name +
                                    ".UTF-8 >/dev/null 2>&1";
        // Once one locale has failed, the && keeps localedef from being run for the next.
        made = made && std::system(command.c_str()) == 0;
    }
    if (made) {
        // LOCPATH tells glibc to look for locales in the test's folder, where the compiled ones
        // lie.
        setenv("LOCPATH", folder.c_str(), 1);
        setenv("LC_ALL", "ja_JP.UTF-8", 1);
        EXPECT_EQ(userCountryCode(), 81);
        EXPECT_EQ(project.getNorm(), 1);
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        EXPECT_EQ(userCountryCode(), 49);
        // The same project gave 1 a moment ago: the country is looked up on each call and not
        // remembered.
        EXPECT_EQ(project.getNorm(), 0);
    }
    // No calling code at all: PAL.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(project.getNorm(), 0);
    // The environment belongs to the whole process, so it is put back for the tests that follow,
    // whether or not the locales could be made.
    for (auto [name, value] : {std::pair<const char*, const std::string*>{"LC_ALL", &saved[0]}, {"LOCPATH", &saved[1]}}) {
        if (value->empty())
            unsetenv(name);
        else
            setenv(name, value->c_str(), 1);
    }
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    fs::remove_all(folder, ec);
    // The skip comes after the clean-up because it leaves the test at once.
    if (!made) GTEST_SKIP() << "localedef could not make the test locales";
}

TEST(ValueSets, TextsAndFactors) {
    EXPECT_EQ(aspectRatioToText(1), "4:3");
    // Writing and reading treat unknown values differently: an unknown number raises, while an
    // unknown text, as in the 16:10 check below, is read as 0, which is 16:9.
    EXPECT_THROW(aspectRatioToText(2), vesk::CException);
    EXPECT_EQ(parseAspectRatio("4:3"), 1);
    EXPECT_EQ(parseAspectRatio("16:10"), 0);
    // The factor is height divided by width: 9 / 16 is 0.5625 and 3 / 4 is 0.75. An unknown ratio
    // counts as square.
    EXPECT_EQ(heightFactor(0), 0.5625);
    EXPECT_EQ(heightFactor(1), 0.75);
    EXPECT_EQ(heightFactor(9), 1.0);
    EXPECT_EQ(usageToText(3), "chapter");
    EXPECT_EQ(usageToText(9), "unknown");
    EXPECT_EQ(parseUsage("chapter"), 3);
    // Usages are matched with their exact case, unlike movie types, and a text that does not match
    // gives 0.
    EXPECT_EQ(parseUsage("Chapter"), 0);
    EXPECT_EQ(scaleModeToText(2), "scale-fitting");
    EXPECT_EQ(parseScaleMode("scale-height"), 1);
}

TEST(Action, XmlDisplayNamesAndErrors) {
    CAction action;
    wxXmlNode node(wxXML_ELEMENT_NODE, "action");
    // A new action writes all its attributes, defaults included.
    action.writeXml(&node);
    EXPECT_EQ(authed::test::printNode(&node),
              "<action type=\"undefined\" movie-id=\"0\" chapter=\"0\" change-page=\"go-back\"/>");
    EXPECT_EQ(action.getDisplayName(), "Undefined");

    wxXmlNode play(wxXML_ELEMENT_NODE, "action");
    play.AddAttribute("type", "PLAY");
    action.readXml(&play);
    EXPECT_EQ(action.getType(), CAction::kPlay);
    EXPECT_EQ(action.getDisplayName(), "Play Movie");
    wxXmlNode jump(wxXML_ELEMENT_NODE, "action");
    jump.AddAttribute("type", "jump");
    action.readXml(&jump);
    // An unknown type is passed over and the earlier kPlay stays. An unknown change-page value,
    // tried next, raises instead.
    EXPECT_EQ(action.getType(), CAction::kPlay);
    jump.AddAttribute("change-page", "jump");
    try {
        action.readXml(&jump);
        ADD_FAILURE();
    } catch (const vesk::CException& e) {
        EXPECT_EQ(e.getText().toStdString(), "Unknown Change page type");
    }

    action.setType(CAction::kChangePage);
    action.setChangePage(CAction::kGotoPage);
    EXPECT_EQ(action.getDisplayName(), "Goto page");
    // The page name is added to the display text once there is one; an empty name adds no quotes.
    action.setPage("Scenes");
    EXPECT_EQ(action.getDisplayName(), "Goto page 'Scenes'");
    action.setChangePage(CAction::kGotoMainPage);
    EXPECT_EQ(action.getDisplayName(), "Goto mainpage");
    // The setter accepts 9. The display name is then empty, while writing raises, so a wrong value
    // can be shown but not saved.
    action.setChangePage(9);
    EXPECT_EQ(action.getDisplayName(), "");
    wxXmlNode bad(wxXML_ELEMENT_NODE, "action");
    EXPECT_THROW(action.writeXml(&bad), vesk::CException);
    action.setType(8);
    EXPECT_THROW(action.writeXml(&bad), vesk::CException);
}

TEST(MusicAndPalette, EmptinessAndColours) {
    CMusic music;
    EXPECT_TRUE(music.isEmpty());
    // A movie alone makes the music count as present, even without a file name.
    music.setMovie(vesk::create<CSlideshow>());
    EXPECT_FALSE(music.isEmpty());

    wxXmlNode node(wxXML_ELEMENT_NODE, "palette");
    node.AddAttribute("color_0", "255");
    CDVDPalette palette;
    // The colour 9 must be gone after reading: reading replaces the palette and does not add to
    // it.
    palette.addColour(9);
    palette.readXml(&node);
    // The node holds just color_0, yet four colours result; the missing ones are read as 0 and are
    // written out again.
    ASSERT_EQ(palette.getCount(), 4);
    EXPECT_EQ(palette.getColour(0), 255);
    EXPECT_EQ(palette.getColour(3), 0);
    vesk::P<IPalette> copy = palette.clone();
    EXPECT_EQ(copy->getCount(), 4);
    wxXmlNode out(wxXML_ELEMENT_NODE, "palette");
    copy->writeXml(&out);
    EXPECT_EQ(out.GetAttribute("color_0"), "255");
    EXPECT_EQ(out.GetAttribute("color_3"), "0");
}

TEST(MusicAndPalette, MusicWithAMovieRoundTrips) {
    auto page = vesk::create<CPage>();
    auto movie = vesk::create<CSlideshow>();
    movie->setTitle("Tune");
    page->getMusic()->setMovie(movie);
    page->getMusic()->setDuration(35);
    page->getMusic()->setDurationPercent(100);
    page->getMusic()->setFileName(wxFileName("/music/song.mp3"));
    wxXmlNode node(wxXML_ELEMENT_NODE, "page");
    // A store is passed because the music's movie is written along with the page.
    const std::string bytes = authed::test::writeZip([&](graphics::CZipResources& store) { page->writeXml(&node, &store); });
    // Extra data that holds nothing is left out of the XML.
    EXPECT_FALSE(xml::findChild(&node, "xdata"));
    authed::test::readZip(bytes, [&](graphics::CZipCatalogue& store) {
        CPage read;
        read.readXml(&node, &store);
        vesk::P<CMusic> music = read.getMusic();
        EXPECT_EQ(music->getDuration(), 35);
        EXPECT_EQ(music->getDurationPercent(), 100);
        EXPECT_EQ(music->getFileName().GetFullPath(), "/music/song.mp3");
        ASSERT_TRUE(music->getMovie());
        EXPECT_EQ(music->getMovie()->getTitle(), "Tune");
        // The movie is a new object after reading, and its id is what ties it to the one that was
        // written.
        EXPECT_EQ(music->getMovie()->getId(), movie->getId());
    });
}

// A song's name is one file name: one that holds a separator names no song, and none is written back.
TEST(MusicAndPalette, AMusicNameWithASeparatorNamesNoSong) {
    // `read` is the full path expected after reading, and an empty one means that no song is
    // accepted. The rows try a plain name, a step to the parent folder, a subfolder and an
    // absolute name without a path.
    const struct {
        const char* path;
        const char* name;
        const char* read;
    } cases[] = {
        {"/music", "song.mp3", "/music/song.mp3"},
        {"/music", "../etc/passwd", ""},
        {"/music", "a/b.mp3", ""},
        {"", "/etc/passwd", ""},
    };
    for (const auto& c : cases) {
        wxXmlNode node(wxXML_ELEMENT_NODE, "music");
        wxXmlNode* file = xml::appendElement(&node, "filename");
        xml::writeString(file, "path", c.path);
        xml::writeString(file, "name", c.name);
        CMusic music;
        music.readXml(&node, nullptr);
        EXPECT_EQ(music.getFileName().GetFullPath(), c.read) << c.name;
        // isEmpty must agree with the path: a refused name leaves no half-filled music behind.
        // *c.read is 0 exactly when the expected path is empty.
        EXPECT_EQ(music.isEmpty(), *c.read == 0) << c.name;
        wxXmlNode out(wxXML_ELEMENT_NODE, "music");
        music.writeXml(&out, nullptr);
        wxString name;
        xml::readString(xml::findChild(&out, "filename"), "name", &name);
        // Even after a refused name, the written name must not contain a separator, so the bad
        // text does not travel on into the next saved project.
        EXPECT_FALSE(name.Contains("/")) << c.name;
    }
}

TEST(Page, XmlAndUsage) {
    CPage page;
    page.setName("Main");
    page.setMain(true);
    page.setUsage(2);
    wxXmlNode node(wxXML_ELEMENT_NODE, "page");
    page.writeXml(&node, nullptr);
    EXPECT_EQ(node.GetChildren()->GetName(), "finished-files");
    EXPECT_TRUE(xml::findChild(&node, "document"));
    EXPECT_TRUE(xml::findChild(&node, "music"));
    EXPECT_FALSE(xml::findChild(&node, "xdata"));
    EXPECT_EQ(node.GetAttribute("usage"), "submenu");
    EXPECT_EQ(node.GetAttribute("main"), "true");

    CPage read;
    read.readXml(&node, nullptr);
    EXPECT_EQ(read.getUsage(), 2);
    EXPECT_TRUE(read.isMain());
    EXPECT_EQ(read.getName(), "Main");
    // Deleted first, since a second attribute of the same name would be hidden by the old one.
    node.DeleteAttribute("usage");
    node.AddAttribute("usage", "SubMenu");
    read.readXml(&node, nullptr);
    // "SubMenu" differs from "submenu" in case alone and is read as 0; the 2 from the first
    // reading is not kept.
    EXPECT_EQ(read.getUsage(), 0);

    // One value is enough to make the xdata node appear, which was absent above.
    page.getExtraData()->setInt("x", 3);
    wxXmlNode withData(wxXML_ELEMENT_NODE, "page");
    page.writeXml(&withData, nullptr);
    EXPECT_TRUE(xml::findChild(&withData, "xdata"));
}

TEST(Page, Searches) {
    // Makes a page that carries its place in the menu as plain numbers in the document's data: the
    // range of movies or chapters it shows and, for a chapter page, the movie it belongs to. The
    // searches work from these numbers and the usage.
    auto make = [](int usage, int start, int end, int movieIndex, bool main = false) {
        auto page = vesk::create<CPage>();
        page->setUsage(usage);
        page->setMain(main);
        auto data = page->getDocument()->getXDatas();
        data->setInt("moviestart", start);
        data->setInt("movieend", end);
        data->setInt("movieindex", movieIndex);
        return page;
    };
    // Index 0 is the main page, 1 and 2 are submenus for movies 0 to 3 and 4 to 7, 3 and 4 are the
    // chapter pages of movie 5, and 5 is the chapter page of movie 6. The end of a range is
    // exclusive.
    CPage::PageList pages = {make(1, 0, 2, -1, true), make(2, 0, 4, -1), make(2, 4, 8, -1), make(3, 0, 3, 5),
                             make(3, 3, 6, 5), make(3, 0, 2, 6)};
    EXPECT_EQ(CPage::findScenesPage(pages), 1);
    EXPECT_EQ(CPage::findNextPage(pages, pages[0].get()), 1);
    EXPECT_EQ(CPage::findNextPage(pages, pages[3].get()), 4);
    // Page 5 comes next in the list but belongs to movie 6, so the chapters of movie 5 end here
    // and the answer is -1.
    EXPECT_EQ(CPage::findNextPage(pages, pages[4].get()), -1);
    EXPECT_EQ(CPage::findPreviousPage(pages, pages[2].get()), 1);
    EXPECT_EQ(CPage::findPreviousPage(pages, pages[0].get()), -1);
    auto building = make(2, 8, 9, -1);
    // A page still being built is not in the list yet. The last page, 5, then counts as its
    // predecessor, and with an empty list there is none.
    EXPECT_EQ(CPage::findPreviousPage(pages, building.get()), 5);
    EXPECT_EQ(CPage::findPreviousPage({}, building.get()), -1);
    EXPECT_EQ(CPage::findNextPage(pages, building.get()), -1);
    // Up from a submenu leads to the main page, and the main page has nothing above it.
    EXPECT_EQ(CPage::findUpPage(pages, pages[2].get()), 0);
    EXPECT_EQ(CPage::findUpPage(pages, pages[0].get()), -1);
    // Movie 5 lies in the range 4 to 8 of page 2, not in 0 to 4 of page 1. Going up from a chapter
    // page of movie 5 leads to that same page 2.
    EXPECT_EQ(CPage::findPageForMovie(pages, 5), 2);
    EXPECT_EQ(CPage::findUpPage(pages, pages[3].get()), 2);
    EXPECT_EQ(CPage::findChapterPage(pages, 6), 5);
    // Movie 7 is shown on a submenu but has no chapter page, so the search gives -1 and not the
    // nearest page.
    EXPECT_EQ(CPage::findChapterPage(pages, 7), -1);
}

AUTHED_TEST_MAIN("authed_project_test")
