// The Blu-ray disc creator over an encoder of the test's own that makes real clips: the written
// lists, the menu description and BD-J files, the staging of the trees, and what libbluray reads.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "bdj_menu_support.h"
#include "brm/discmenuxml/Menu.h"
#include "brm/filesystem/bluray/DiscCreator.h"
#include "brm/filesystem/bluray/Menu.h"
#include "brm/structs/Bdjo.h"
#include "brm/structs/Index.h"
#include "brm/structs/PlayList.h"
#include "structs_support.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/System.h"

#ifdef BRM_HAVE_LIBBLURAY
#include <libbluray/bluray.h>
#include <libbluray/keys.h>
#include <libbluray/overlay.h>
#endif

namespace fs = std::filesystem;
namespace dm = brm::discmenuxml;
using namespace brm::filesystem;
using namespace brm::filesystem::bluray;
using namespace brm::structs;
using namespace brm::structs::test;
using testing::ContainsRegex;
using testing::HasSubstr;

namespace {


// A file that can't be opened reads as an empty string, not as an error. Callers that compare two
// files must therefore also check that the text isn't empty, as expectBackups() does.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // Keys are paths relative to the folder. A directory gets the value "/" in place of bytes, so
    // an empty folder that appears or vanishes changes the map as much as a changed file does.
    std::map<std::string, std::string> files;
    for (auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? fileText(entry.path()) : "/";
    return files;
}

// Names of the direct children only, with nothing from the levels below. The tests compare this
// set with exactly BDMV and CERTIFICATE, so a leftover staging folder beside them fails the check.
std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The trailing slash is what makes the URI name a folder. The creator rejects an output URI
// without it, which the refusal test provokes by passing the same path through fileURI().
vesk::P<vesk::IURI> folderURI(const fs::path& path) {
    return vesk::getGlobal<vesk::ISystem>()->uriFromPath(vesk::String::fromStdString(path.string() + "/"));
}

vesk::P<vesk::IURI> fileURI(const fs::path& path) {
    return vesk::getGlobal<vesk::ISystem>()->uriFromPath(vesk::String::fromStdString(path.string()));
}

// Stays empty until the first call of scratch(), so the cleanup can tell a run that never made a
// folder from one that has something to remove.
fs::path g_scratch;

// Replaced trees go to a trash of the test's own, on the same file system as the discs.
const fs::path& scratch() {
    // The folder is made on first use and shared by the tests of the process. mkdtemp() writes the
    // final name over the six X characters, so it needs the string's own writable buffer. The
    // global is set last, after the folder exists.
    if (g_scratch.empty()) {
        std::string pattern = (fs::temp_directory_path() / "brm_creator_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        // libbluray keeps its Java cache and persistent storage there too, one set per process.
        keepUserFoldersIn(pattern);
        g_scratch = pattern;
    }
    return g_scratch;
}

// Runs once, after the last test, while each fixture removes its own case folder. Setting
// BRM_KEEP_TREE leaves both in place for inspection. The error_code overload keeps a failed
// removal from throwing out of the teardown.
class CScratchCleanup : public testing::Environment {
public:
    void TearDown() override {
        std::error_code ignored;
        if (!g_scratch.empty() && !getenv("BRM_KEEP_TREE")) fs::remove_all(g_scratch, ignored);
    }
};
// The initializer registers the environment before main() starts, and googletest takes ownership
// of the object, so nothing here deletes it.
testing::Environment* const g_cleanup = testing::AddGlobalTestEnvironment(new CScratchCleanup);

// The defaults apply to an infile the test gives no entry for: two seconds at a height of 576.
struct SClip {
    double seconds = 2;
    int height = 576;
};

// Encodes each movie and background infile into a real clip with its metadata.
class CClipMaker : public vesk::CObject, public virtual IVideoEncoder {
public:
    // The maps are keyed by infile id. An id in unmapped still gets its clip encoded, but the clip
    // is kept out of the result map, which imitates an encoder that loses track of a stream.
    CClipMaker(dm::CContent* content, std::map<std::string, SClip> clips, std::set<std::string> unmapped)
        : m_content(content), m_clips(std::move(clips)), m_unmapped(std::move(unmapped)) {}

    // For each movie or background with id "a" this writes a.m2ts and a-metadata.xml to the
    // temporary folder and records them under the keys "a" and "a-meta". Other infile types, such
    // as dependent and hover, get no entry. The creator finds its clips through this map alone.
    void encode(const vesk::IURI* tempFolder, const vesk::IURI*, const vesk::IURI*, const vesk::IURI*,
                std::map<std::string, std::string>* files) override {
        fs::path folder = vesk::getGlobal<vesk::ISystem>()->pathFromURI(tempFolder, 0).toStdString();
        vesk::P<dm::CInfiles> infiles = m_content->getInfiles();
        for (int32_t i = 0; i < infiles->getCount(); ++i) {
            vesk::P<dm::CInfile> infile = infiles->get(i);
            if (!infile->isMovieOrBackground()) continue;
            const std::string id = infile->getId().toStdString();
            // The count() test comes first because operator[] on a missing id would add an entry
            // to the map.
            SClip clip = m_clips.count(id) ? m_clips[id] : SClip();
            fs::path stream = folder / (id + ".m2ts"), metadata = folder / (id + "-metadata.xml");
            int status = 0;
            std::string output = run("python3 " BRM_TEST_DATA "/../tools/make_bluray_clip.py " + stream.string() + " " +
                                         metadata.string() + " " + std::to_string(clip.seconds) + " " +
                                         std::to_string(clip.height),
                                     &status);
            // A failed encode is reported with the tool's output but doesn't stop the loop, so the
            // paths are recorded even then and later errors may follow from this one.
            EXPECT_EQ(status, 0) << output;
            if (m_unmapped.count(id)) continue;
            (*files)[id] = stream.string();
            (*files)[id + "-meta"] = metadata.string();
        }
    }
    void setListener(const vesk::P<IDiscCreatorListener>& listener) override { m_listener = listener; }

private:
    // A plain pointer that keeps nothing alive: the content has to outlive the encoder. The tests
    // hold it in a local variable for the whole of the create() call.
    dm::CContent* m_content;
    std::map<std::string, SClip> m_clips;
    std::set<std::string> m_unmapped;
    vesk::P<IDiscCreatorListener> m_listener;
};

// Ignores the progress calls and answers only isAborted(). The flag has to be set before create()
// runs, as nothing here changes it in between.
class CListener : public vesk::CObject, public virtual IDiscCreatorListener {
public:
    void onStreamStatusA(const vesk::String&, int32_t, int32_t, const char*) override {}
    void onStreamStatusB(const vesk::String&, int32_t, int32_t, const char*) override {}
    void onFinalPhaseStart() override {}
    void onFinalPhaseProgress(const vesk::String&, int32_t, int32_t, double) override {}
    void onPreviewImage(const vesk::String&, int32_t, int32_t, int32_t, const uint8_t*, int32_t) override {}
    void onStatusChanged(const vesk::String&, int32_t, int32_t) override {}
    bool isAborted() override { return aborted; }
    void onEncodeProgress(double, double) override {}
    void onMessage(const vesk::String&, int32_t, int32_t) override {}
    bool aborted = false;
};

// Chapter times are in seconds and are added in the order given, without sorting or removing
// duplicates.
vesk::P<dm::CInfile> infile(const char* id, int32_t type, std::initializer_list<double> chapters = {}) {
    vesk::P<dm::CInfile> entry = vesk::create<dm::CInfile>();
    entry->setId(id);
    entry->setType(type);
    for (double c : chapters) entry->addChapter(c);
    return entry;
}

// PAL at 16:9 for the Blu-ray format. The width follows the height: 1080 gives 1920, and any other
// height gives 1280, so 720 is the other value that makes a matching pair.
vesk::P<dm::CContent> content(int32_t height) {
    vesk::P<dm::CContent> c = vesk::create<dm::CContent>();
    vesk::P<dm::CDisplaySettings> display = c->getDisplaySettings();
    display->setFormat(dm::kFormatBluray);
    display->setAspect(dm::kAspect16To9);
    display->setDisplayFormat(dm::kDisplayPal);
    display->setWidth(height == 1080 ? 1920 : 1280);
    display->setHeight(height);
    return c;
}

// Fields left at their defaults are still set, to an empty string or to chapter 0. A "select"
// action uses the target, a "play" action the infile id and chapter.
vesk::P<dm::CAction> action(int32_t type, const char* target = "", const char* infileId = "", int32_t chapter = 0) {
    vesk::P<dm::CAction> a = vesk::create<dm::CAction>(type);
    a->setTarget(target);
    a->setInfileId(infileId);
    a->setChapter(chapter);
    return a;
}

// The source is a path on the local disk. The creator copies that picture to the disc under a
// number and writes the new name to the menu description.
vesk::P<dm::CState> state(int32_t kind, const fs::path& source, dm::Rect rect = {}) {
    vesk::P<dm::CState> s = vesk::create<dm::CState>();
    s->setStateName(kind);
    s->setSource(vesk::String::fromStdString(source.string()));
    s->setRect(rect);
    return s;
}

// The URIs in the creator's lists are relative to the disc root, so the texts can be compared with
// literals such as "BDMV/index.bdmv" and appended to m_out.
std::vector<std::string> texts(const std::vector<vesk::P<vesk::IURI>>& list) {
    std::vector<std::string> out;
    for (auto& uri : list) out.push_back(uri->toUTF8String().toStdString());
    return out;
}

// The order counts, because the tests compare whole vectors: clip information, then playlist, each
// followed by its backup, and the stream last. The stream is the one file of a clip without a
// backup.
std::vector<std::string> clipFiles(const std::string& name) {
    return {"BDMV/CLIPINF/" + name + ".clpi", "BDMV/BACKUP/CLIPINF/" + name + ".clpi",
            "BDMV/PLAYLIST/" + name + ".mpls", "BDMV/BACKUP/PLAYLIST/" + name + ".mpls",
            "BDMV/STREAM/" + name + ".m2ts"};
}

// Also in the order of writing. The first four entries are the ones CBDJfile writes, and its own
// test takes just that part, so they have to stay at the front.
const std::vector<std::string> kNavigation = {"BDMV/BDJO/00000.bdjo", "BDMV/BACKUP/BDJO/00000.bdjo",
                                              "BDMV/JAR/00000.jar",   "BDMV/BACKUP/JAR/00000.jar",
                                              "BDMV/index.bdmv",      "BDMV/BACKUP/index.bdmv",
                                              "BDMV/MovieObject.bdmv", "BDMV/BACKUP/MovieObject.bdmv"};
// Expected at the very end of the written list, after the clips, the navigation files and any menu
// files.
const std::vector<std::string> kCertificates = {"CERTIFICATE/app.discroot.crt", "CERTIFICATE/BACKUP/app.discroot.crt"};

// Gives each test an empty output folder and a work folder under one root of its own, and keeps
// the two lists that the creator fills, so that checks after create() can look at both the disc
// and the lists.
class BlurayCreator : public testing::Test {
protected:
    void SetUp() override {
        // A skip here ends SetUp() before m_root is set and keeps the test body from running.
        // TearDown() is called all the same, which is why it checks for an empty root.
        if (!have("ffmpeg") || !have("ffprobe") || !have("python3")) GTEST_SKIP() << "ffmpeg, ffprobe or python3 missing";
        REQUIRE_BDJ_MENU(fs::path(BRM_BDJ_DIR) / "00000.jar");
        // The case folder lies below scratch(), so discs, staging folders and the trash share one
        // file system.
        std::string pattern = (scratch() / "case_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_out = m_root / "disc";
        m_work = m_root / "work";
        fs::create_directories(m_out);
        fs::create_directories(m_work);
    }
    void TearDown() override {
        if (!m_root.empty() && !getenv("BRM_KEEP_TREE")) fs::remove_all(m_root);
    }

    // The creator calls the factory later, from within create(), once it has a content to encode.
    // The lambda therefore holds copies of both maps; references to these parameters would dangle
    // by then.
    vesk::P<CDiscCreator> creator(std::map<std::string, SClip> clips = {}, std::set<std::string> unmapped = {}) {
        return vesk::create<CDiscCreator>(
            true, fileURI(fs::path(BRM_BDJ_DIR) / "00000.jar").get(),
            fileURI(fs::path(BRM_BDJ_DIR) / "app.discroot.crt").get(),
            [clips, unmapped](dm::CContent* c, uint64_t) -> vesk::P<IVideoEncoder> {
                return vesk::create<CClipMaker>(c, clips, unmapped);
            });
    }

    // Both lists are emptied first, so after a second call in the same test they describe that
    // call alone, and after a refusal they show whether anything was recorded. Without an explicit
    // output URI the disc goes to m_out. The temporary URIs live until the full call expression
    // ends, so passing their raw pointers works.
    void create(CDiscCreator* maker, dm::CContent* c, IDiscCreatorListener* listener = nullptr,
                const vesk::IURI* out = nullptr) {
        m_folders.clear();
        m_written.clear();
        maker->create(out ? out : folderURI(m_out).get(), folderURI(m_work).get(), &m_folders, &m_written, nullptr,
                      nullptr, nullptr, nullptr, c, 25000000000ull, listener);
    }

    // Byte-identical backups for every written file that has one.
    void expectBackups() {
        for (const std::string& file : texts(m_written)) {
            size_t at = file.find("BACKUP/");
            if (at == std::string::npos) continue;
            // Cuts the seven characters of "BACKUP/" out of the path: "BDMV/BACKUP/JAR/00000.jar"
            // becomes "BDMV/JAR/00000.jar", and "CERTIFICATE/BACKUP/app.discroot.crt" becomes
            // "CERTIFICATE/app.discroot.crt".
            std::string main = file.substr(0, at) + file.substr(at + 7);
            EXPECT_EQ(fileText(m_out / file), fileText(m_out / main)) << file;
            // Two missing files would both read as empty and compare equal, so the comparison
            // alone doesn't prove that the backup exists.
            EXPECT_FALSE(fileText(m_out / file).empty()) << file;
        }
    }

    // One page with three buttons over a moving background. The order of the infiles matters,
    // because clip names follow the position in the list: movie is 00000 and bg is 00002, while
    // positions 1 and 3, intro and glow, get no clip.
    vesk::P<dm::CContent> menuDisc(const std::string& images) {
        vesk::P<dm::CContent> c = content(720);
        c->getInfiles()->add(infile("movie", dm::kInfileMovie, {0, 1.5}));
        c->getInfiles()->add(infile("intro", dm::kInfileDependent));
        c->getInfiles()->add(infile("bg", dm::kInfileBackground));
        c->getInfiles()->add(infile("glow", dm::kInfileHover));
        fs::create_directories(images);
        // PNGs of several kinds: the menu application reads them itself.
        const struct {
            // The last picture has no file extension. That covers the copying of such a name, and
            // it is why the ffmpeg command names both the muxer and the codec instead of leaving
            // them to be derived from the name.
            const char *name, *colour, *format;
        } pictures[] = {{"p1.png", "red", "rgb24"},
                        {"p1h.png", "yellow", "pal8"},
                        {"p2.png", "blue", "rgba"},
                        {"p2h.png", "cyan", "rgb48be"},
                        {"plain", "green", "rgb24"}};
        for (const auto& picture : pictures)
            run("ffmpeg -v error -y -f lavfi -i color=c=" + std::string(picture.colour) +
                ":s=64x32 -frames:v 1 -pix_fmt " + picture.format + " -f image2 -c:v png " +
                (fs::path(images) / picture.name).string());
        vesk::P<dm::CPage> page = vesk::create<dm::CPage>();
        page->setId("mainpage");
        // The title is there to be left out: the menu test checks that it doesn't reach menu.xml
        // and reads back empty.
        page->setTitle("Urlaub 2026");
        page->setFocusedId("one");
        page->getBackground()->setInfileId("bg");
        page->getHover()->setInfileId("glow");
        // Rectangles are fractions of the picture. At 1280 by 720 a button with y = 0.25 lies at
        // (320, 180) and measures 640 by 90 pixels. A null hover leaves the button with its normal
        // state only.
        auto button = [&](const char* id, double y, const char* normal, const char* hover) {
            vesk::P<dm::CButton> b = vesk::create<dm::CButton>();
            b->setId(id);
            b->setRect({0.25, y, 0.5, 0.125});
            b->addState(state(dm::kStateNormal, fs::path(images) / normal));
            if (hover) b->addState(state(dm::kStateHover, fs::path(images) / hover));
            page->addButton(b);
            return b;
        };
        vesk::P<dm::CButton> one = button("one", 0.25, "p1.png", "p1h.png");
        // Chapter 1 is the mark at 1.5 s, as 0 means the start of the movie. libbluray counts
        // chapters from 1, so the player test waits for chapter 2.
        one->addOnSelect(action(dm::kActionPlay, "", "movie", 1));
        // The focus moves only along these links: down leads from one to two to three, and up
        // leads from two to one. Button three has no link back.
        one->addOnDown(action(dm::kActionSelect, "two"));
        vesk::P<dm::CButton> two = button("two", 0.5, "p2.png", "p2h.png");
        two->addOnSelect(action(dm::kActionPlayAll));
        two->addOnUp(action(dm::kActionSelect, "one"));
        two->addOnDown(action(dm::kActionSelect, "three"));
        vesk::P<dm::CButton> three = button("three", 0.75, "plain", nullptr);
        // The target is a dependent infile, which has no clip on this disc, so this button covers
        // a play action without a playlist behind it.
        three->addOnSelect(action(dm::kActionPlay, "", "intro"));
        c->getMenu()->getPages()->add(page);
        return c;
    }

    fs::path m_root, m_out, m_work;
    std::vector<vesk::P<vesk::IURI>> m_folders, m_written;
};

}  // namespace

TEST(BlurayClipName, FiveDigitsOrMore) {
    // Short numbers are padded with zeros to five digits, as 7 becomes "00007". Longer ones must
    // come out whole: cutting 100000 to five digits would make it clash with the name of clip 0.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "00000"}, {7, "00007"}, {12345, "12345"}, {123456, "123456"}, {100000, "100000"}, {99999, "99999"}};
    for (auto& [number, name] : cases) EXPECT_EQ(CDiscCreator::makeClipName(number).toStdString(), name) << number;
}

TEST(BlurayNeededSpace, NoMoviesNeedNothingAndTheTraceSaysSo) {
    // The trace goes to stderr and is switched by this environment variable. It is unset again
    // below so that later tests in the process run without it.
    setenv("FRAMELOOM_TRACE", "1", 1);
    vesk::P<CDiscCreator> creator = vesk::create<CDiscCreator>(true, nullptr, nullptr);
    testing::internal::CaptureStderr();
    // With a count of zero the arrays may be null.
    EXPECT_EQ(creator->getNeededSpace("bd", 25000000000ll, 1920, 1080, 0, nullptr, nullptr, nullptr), 0);
    const int32_t widths[] = {1920, 1920}, heights[] = {1080, 1080};
    const double durations[] = {3600, 1800};
    // Two movies, of one hour and of half an hour; each of the three arrays has to hold as many
    // entries as the count says.
    const int64_t needed = creator->getNeededSpace("bd", 25000000000ll, 1920, 1080, 2, widths, heights, durations);
    std::string trace = testing::internal::GetCapturedStderr();
    unsetenv("FRAMELOOM_TRACE");
    EXPECT_THAT(trace, HasSubstr("needed space 0.00 GB\n"));
    // The quotient is a whole number of gigabytes, printed as a double.
    char line[64];
    // The divisions are done on integers before the cast, so the fraction is cut off: 5.9 GB would
    // be printed as "5.00". The expected line has to divide in the same way, or it would differ in
    // the decimals.
    std::snprintf(line, sizeof line, "needed space %2.2f GB\n", double(needed / 1024 / 1024 / 1024));
    // More than one gigabyte means that the printed figure is at least 1.00, so the line looked
    // for next can't be the "0.00" line left by the first call.
    EXPECT_GT(needed, 1024ll * 1024 * 1024);
    EXPECT_THAT(trace, HasSubstr(line));
}

// Runs CBDJfile without a disc creator around it: a height of 1080 must give configuration 1, the
// other heights 2.
TEST(BlurayBDJfile, TheHaviConfigurationFollowsTheDisplayHeight) {
    std::string pattern = (scratch() / "bdjo_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::path root = pattern;
    // The temporary stream is closed at the end of the statement, so the three bytes are on disk
    // before the loop copies the file. Its contents aren't looked at, which lets any text stand in
    // for an archive.
    std::ofstream(root / "menu.jar") << "jar";
    const std::pair<int32_t, int32_t> cases[] = {{720, 2}, {576, 2}, {480, 2}, {1080, 1}};
    for (auto& [height, configuration] : cases) {
        fs::path out = root / std::to_string(height);
        // The four target folders are made before write() is called, one for each file in the
        // expected list.
        for (const char* f : {"BDMV/BDJO", "BDMV/BACKUP/BDJO", "BDMV/JAR", "BDMV/BACKUP/JAR"}) fs::create_directories(out / f);
        std::vector<vesk::P<vesk::IURI>> written;
        vesk::create<CBDJfile>("00000", "org.frameloom.menu.MenuXlet", height != 1080, fileURI(root / "menu.jar").get(),
                               &written)
            ->write(folderURI(out).get());
        EXPECT_EQ(texts(written), std::vector<std::string>(kNavigation.begin(), kNavigation.begin() + 4));
        std::string t = fileText(out / "BDMV/BDJO/00000.bdjo");
        // Reads the file back through the structure's own reader, so the check covers the value as
        // stored and not just as set.
        vesk::P<BDJO> bdjo = readBytes<BDJO>(Bytes(t.begin(), t.end()));
        EXPECT_EQ(bdjo->getTerminalInfo()->initial_HAVI_configuration_id, configuration) << height;
        EXPECT_EQ(fileText(out / "BDMV/BACKUP/BDJO/00000.bdjo"), t);
        EXPECT_EQ(fileText(out / "BDMV/BACKUP/JAR/00000.jar"), "jar");
    }
    fs::remove_all(root);
}

TEST_F(BlurayCreator, PlayAllDiscOfTwoMoviesWithTheirChapters) {
    vesk::P<dm::CContent> c = content(1080);
    c->getInfiles()->add(infile("first", dm::kInfileMovie, {0, 5, 12.5}));
    // The times around 0.1 s test the lower limit for chapters: 0.1 itself is too early, and the
    // slightly later 0.1001 is kept.
    c->getInfiles()->add(infile("second", dm::kInfileMovie, {0, 0.1, 0.1001, 5, 12.5}));
    create(creator({{"first", {20, 1080}}, {"second", {20, 1080}}}).get(), c.get());

    std::vector<std::string> folders = texts(m_folders);
    // The creator must report the folders in the order of discFolders(), with the tree's root
    // before its contents.
    EXPECT_EQ(folders, std::vector<std::string>(discFolders().begin(), discFolders().end()));
    ASSERT_EQ(folders.size(), 19u);
    EXPECT_EQ(folders.front(), "BDMV/");
    EXPECT_EQ(folders.back(), "CERTIFICATE/BACKUP/");
    std::vector<std::string> expected;
    for (const char* name : {"00000", "00001"})
        for (auto& f : clipFiles(name)) expected.push_back(f);
    expected.insert(expected.end(), kNavigation.begin(), kNavigation.end());
    expected.insert(expected.end(), kCertificates.begin(), kCertificates.end());
    EXPECT_EQ(texts(m_written), expected);
    expectBackups();
    // Without a menu page there is no description to write, though the application itself is still
    // on the disc.
    EXPECT_FALSE(fs::exists(m_out / "BDMV/JAR/res/menu.xml"));
    // Nothing but the two trees: no staging folder is left.
    EXPECT_EQ(entries(m_out), (std::set<std::string>{"BDMV", "CERTIFICATE"}));
    EXPECT_TRUE(fs::is_empty(m_out / "BDMV/AUXDATA"));

    // 0 and 0.1 s are dropped, 0.1001 s kept.
    std::string mpls = fileText(m_out / "BDMV/PLAYLIST/00001.mpls");
    vesk::P<PlayListBdmv> list = readBytes<PlayListBdmv>(Bytes(mpls.begin(), mpls.end()));
    std::vector<uint32_t> marks;
    for (auto& m : list->getPlayListMark()->marks) marks.push_back(m->mark_time_stamp);
    // Five marks: one for the start, the three kept chapters at 0.1001, 5 and 12.5 s, and one for
    // the end.
    ASSERT_EQ(marks.size(), 5u);
    // Mark times count 45000 ticks a second from a stream start of 27000000, which is 600 s.
    // 0.1001 s is 4504.5 ticks and is cut to 4504; 5 s is exactly 225000.
    EXPECT_EQ(marks[1], 27000000u + 4504u);
    EXPECT_EQ(marks[2], 27000000u + 225000u);
    std::string t = fileText(m_out / "BDMV/BDJO/00000.bdjo");
    vesk::P<BDJO> bdjo = readBytes<BDJO>(Bytes(t.begin(), t.end()));
    EXPECT_EQ(bdjo->getTerminalInfo()->initial_HAVI_configuration_id, 1);  // 1920×1080
    EXPECT_EQ(bdjo->getApplicationManagementTable()->entries.at(0)->getDescriptor()->initial_class_name.toStdString(),
              "org.frameloom.menu.MenuXlet");

    // A skip here returns from the test, but the checks above have already run and their failures
    // still count.
    if (!have("bd_info") || !have("bd_list_titles")) GTEST_SKIP() << "libbluray-bin missing";
    std::string info = run("bd_info " + m_out.string());
    EXPECT_THAT(info, ContainsRegex("First Play supported *: yes"));
    EXPECT_THAT(info, ContainsRegex("HDMV titles *: 2"));
    EXPECT_THAT(info, ContainsRegex("BD-J titles *: 0"));
    std::string titles = run("bd_list_titles -a " + m_out.string());
    EXPECT_THAT(titles, ContainsRegex("duration: 00:00:20 [^\n]*playlist: 00000.mpls"));
    EXPECT_THAT(titles, ContainsRegex("duration: 00:00:20 [^\n]*playlist: 00001.mpls"));
#ifdef BRM_HAVE_LIBBLURAY
    BLURAY* disc = bd_open(m_out.c_str(), nullptr);
    ASSERT_NE(disc, nullptr);
    for (uint32_t playlist : {0u, 1u}) {
        BLURAY_TITLE_INFO* title = bd_get_playlist_info(disc, playlist, 0);
        ASSERT_NE(title, nullptr);
        std::vector<double> starts;
        // libbluray gives chapter starts in ticks of 90 kHz, twice the rate of the marks in the
        // file, and relative to the start of the title: 5 s is 450000.
        for (uint32_t i = 0; i < title->chapter_count; ++i) starts.push_back(double(title->chapters[i].start) / 90000.0);
        // The starts are copied out first, so the title can be freed before an assertion gets the
        // chance to leave the test early.
        bd_free_title_info(title);
        // libbluray counts the end mark as a chapter of its own.
        ASSERT_GE(starts.size(), 3u);
        EXPECT_DOUBLE_EQ(starts[0], 0);
        // The first movie has four chapters here (0, 5, 12.5 and the end), so 5 s is at index 1.
        // The second has the one at 0.1001 s in addition, which makes five and moves 5 s to index
        // 2.
        EXPECT_DOUBLE_EQ(starts[starts.size() == 5 ? 2 : 1], 5);
        EXPECT_DOUBLE_EQ(starts[starts.size() == 5 ? 3 : 2], 12.5);
    }
    bd_close(disc);
#endif
}

TEST_F(BlurayCreator, MenuDiscWritesItsDescriptionImagesAndSignedApplication) {
    vesk::P<dm::CContent> c = menuDisc((m_root / "images").string());
    create(creator({{"movie", {3, 720}}, {"bg", {2, 720}}}).get(), c.get());

    std::vector<std::string> expected;
    // The names 00001 and 00003 are missing because the infiles at those positions, intro and
    // glow, have no clip. Numbers aren't closed up, so a clip's name still tells its position in
    // the infile list.
    for (const char* name : {"00000", "00002"})
        for (auto& f : clipFiles(name)) expected.push_back(f);
    expected.insert(expected.end(), kNavigation.begin(), kNavigation.end());
    // Button one normal and hover, button two normal and hover, button three normal only, no gap.
    for (const char* image : {"1.png", "2.png", "3.png", "4.png", "5"}) {
        expected.push_back(std::string("BDMV/JAR/res/img/") + image);
        expected.push_back(std::string("BDMV/BACKUP/JAR/res/img/") + image);
    }
    expected.push_back("BDMV/JAR/res/menu.xml");
    expected.push_back("BDMV/BACKUP/JAR/res/menu.xml");
    expected.insert(expected.end(), kCertificates.begin(), kCertificates.end());
    EXPECT_EQ(texts(m_written), expected);
    expectBackups();
    // Images are numbered from 1 across the buttons, and each keeps the extension of its source.
    // Number 2 is the hover image of the first button, and the source without an extension becomes
    // plain "5".
    EXPECT_EQ(fileText(m_out / "BDMV/JAR/res/img/2.png"), fileText(m_root / "images/p1h.png"));
    EXPECT_EQ(fileText(m_out / "BDMV/JAR/res/img/5"), fileText(m_root / "images/plain"));
    EXPECT_FALSE(fs::exists(m_out / "BDMV/STREAM/00001.m2ts"));
    EXPECT_FALSE(fs::exists(m_out / "BDMV/STREAM/00003.m2ts"));
    EXPECT_EQ(entries(m_out), (std::set<std::string>{"BDMV", "CERTIFICATE"}));

    // The background is a clip of its own, flagged, and never played by "play all".
    std::string mobj = fileText(m_out / "BDMV/MovieObject.bdmv");
    vesk::P<MovieObjectBdmv> objects = readBytes<MovieObjectBdmv>(Bytes(mobj.begin(), mobj.end()));
    vesk::P<MovieObject> playAll = objects->getMovieObjects()->getMovieObjects().at(2);
    // The object at index 2 plays the movies one after the other. Its exact size of two commands,
    // the first with playlist 0 as its operand, leaves no room for a command that plays the
    // background's playlist 2.
    ASSERT_EQ(playAll->getCommands().size(), 2u);
    EXPECT_EQ(playAll->getCommands().at(0)->parameter1, 0u);

    const std::string menu = fileText(m_out / "BDMV/JAR/res/menu.xml");
    // rfind() with position 0 can match only at the very start, so this checks the prefix: the
    // text begins with the root element and has no XML declaration before it.
    EXPECT_EQ(menu.rfind("<menu>\n\t<display-settings ", 0), 0u) << menu;
    EXPECT_THAT(menu, testing::Not(HasSubstr("<?xml")));
    EXPECT_THAT(menu, testing::Not(HasSubstr("Urlaub")));
    EXPECT_THAT(menu, HasSubstr("\n\t\t<page id=\"mainpage\""));
    // The background's infile id has been replaced by its clip name, while the hover entry without
    // a clip keeps the id it had.
    EXPECT_THAT(menu, HasSubstr("<background infile-id=\"00002\" />"));
    EXPECT_THAT(menu, HasSubstr("<hover infile-id=\"glow\" />"));
    EXPECT_THAT(menu, HasSubstr("<action type=\"play\" infile-id=\"00000\" chapter=\"1\" />"));
    EXPECT_THAT(menu, HasSubstr("<action type=\"play\" infile-id=\"\" />"));
    EXPECT_THAT(menu, HasSubstr("src=\"1.png\""));
    EXPECT_THAT(menu, HasSubstr("src=\"5\""));
    // It reads back through the description's own reader.
    TiXmlDocument document;
    document.Parse(menu.c_str());
    ASSERT_NE(document.RootElement(), nullptr);
    vesk::P<dm::CMenu> back = vesk::create<dm::CMenu>();
    back->read(document.RootElement());
    ASSERT_EQ(back->getPages()->getCount(), 1);
    vesk::P<dm::CPage> page = back->getPages()->get(0);
    // An empty title shows that the reader accepts a page without one.
    EXPECT_TRUE(page->getTitle().isEmpty());
    ASSERT_EQ(page->getButtonCount(), 3);
    // Button index 1 is the second button, whose images are numbers 3 and 4, the hover image being
    // the later one.
    EXPECT_EQ(page->getButton(1)->findState(dm::kStateHover)->getSource().toStdString(), "4.png");
    vesk::P<dm::CDisplaySettings> display = vesk::create<dm::CDisplaySettings>();
    display->read(document.RootElement()->FirstChildElement("display-settings"));
    EXPECT_EQ(display->getHeight(), 720);

    // The application is signed by the disc's root certificate and holds the initial class.
    if (have("jarsigner") && have("keytool") && have("unzip")) {
        int status = 0;
        std::string verified = run("jarsigner -verify -verbose -certs " + (m_out / "BDMV/JAR/00000.jar").string(), &status);
        EXPECT_EQ(status, 0) << verified;
        EXPECT_THAT(verified, HasSubstr("jar verified."));
        std::string owner = run("keytool -printcert -file " + (m_out / "CERTIFICATE/app.discroot.crt").string());
        EXPECT_THAT(owner, HasSubstr("CN=Frameloom disc root"));
        // The same owner name in the certificate file and in the archive's signature ties the
        // signed application to the root certificate on this disc.
        EXPECT_THAT(verified, HasSubstr("CN=Frameloom disc root"));
        EXPECT_THAT(run("unzip -l " + (m_out / "BDMV/JAR/00000.jar").string()),
                    HasSubstr("org/frameloom/menu/MenuXlet.class"));
    }

    if (!have("bd_info")) GTEST_SKIP() << "bd_info (libbluray-bin) missing";
    const char* java = "/usr/lib/jvm/java-17-openjdk-amd64";
    // JAVA_HOME is set for this one command only, and just when that runtime is installed; the
    // test's own environment stays as it is.
    std::string info = run(std::string(fs::exists(java) ? "JAVA_HOME=" + std::string(java) + " " : "") + "bd_info " +
                           m_out.string());
    EXPECT_THAT(info, ContainsRegex("Top menu supported *: yes"));
    EXPECT_THAT(info, ContainsRegex("HDMV titles *: 2"));
    EXPECT_THAT(info, ContainsRegex("BD-J titles *: 1"));
    if (fs::exists(java)) {
        EXPECT_THAT(info, ContainsRegex("Java VM found *: yes"));
        EXPECT_THAT(info, ContainsRegex("BD-J handled *: yes"));
    }
}

// No clips and no pages: what remains is the fixed part, the navigation files and certificates in
// a full set of folders.
TEST_F(BlurayCreator, AnEmptyInfileListStillGivesTheWholeSkeleton) {
    vesk::P<dm::CContent> c = content(720);
    create(creator().get(), c.get());
    std::vector<std::string> expected = kNavigation;
    expected.insert(expected.end(), kCertificates.begin(), kCertificates.end());
    EXPECT_EQ(texts(m_written), expected);
    EXPECT_EQ(m_folders.size(), 19u);
    for (const char* folder : discFolders()) EXPECT_TRUE(fs::is_directory(m_out / folder)) << folder;
    expectBackups();
}

TEST_F(BlurayCreator, RefusalsBeforeAnythingIsWritten) {
    // A movie whose stream the encoder did not record.
    {
        // Both clips are encoded, but only "a" is reported. The error must come before the output
        // folder is touched, even though the first movie could have been written.
        vesk::P<dm::CContent> c = content(720);
        c->getInfiles()->add(infile("a", dm::kInfileMovie));
        c->getInfiles()->add(infile("b", dm::kInfileMovie));
        try {
            // ADD_FAILURE() after the call records the missing exception without leaving the test,
            // so the cases below still run. The try block is used instead of EXPECT_THROW because
            // the message is checked too.
            create(creator({{"a", {1, 720}}, {"b", {1, 720}}}, {"b"}).get(), c.get());
            ADD_FAILURE() << "no error";
        } catch (const CError& e) {
            EXPECT_EQ(e.getText().toStdString(), "could not map infileid to video uri");
            EXPECT_EQ(e.getType().toStdString(), "map error/");
        }
        EXPECT_TRUE(fs::is_empty(m_out));
        EXPECT_TRUE(m_written.empty());
    }
    // An output URI that names no folder.
    {
        vesk::P<dm::CContent> c = content(720);
        try {
            // The same path as usual, but without the trailing slash, so the URI names a file. The
            // check goes by the URI alone: the folder does exist on disk.
            create(creator().get(), c.get(), nullptr, fileURI(m_out).get());
            ADD_FAILURE() << "no error";
        } catch (const CError& e) {
            EXPECT_EQ(e.getText().toStdString(), "outputdirectory is not a folder uri");
        }
        EXPECT_TRUE(fs::is_empty(m_out));
    }
    // An abort answered after encoding leaves the output folder untouched.
    {
        vesk::P<dm::CContent> c = content(720);
        c->getInfiles()->add(infile("a", dm::kInfileMovie));
        vesk::P<CListener> listener = vesk::create<CListener>();
        listener->aborted = true;
        // An abort isn't an error: create() returns normally, and only the empty lists and the
        // empty folder show that no disc was made.
        create(creator({{"a", {1, 720}}}).get(), c.get(), listener.get());
        EXPECT_TRUE(fs::is_empty(m_out));
        EXPECT_TRUE(m_written.empty());
        EXPECT_TRUE(m_folders.empty());
    }
    // A file named BDMV: the file-system error, and it stays the only entry.
    {
        // This case has to come last, since it leaves a file in m_out and the ones before it
        // expect an empty folder.
        std::ofstream(m_out / "BDMV") << "not a folder";
        vesk::P<dm::CContent> c = content(720);
        EXPECT_THROW(create(creator().get(), c.get()), vesk::CException);
        EXPECT_EQ(entries(m_out), (std::set<std::string>{"BDMV"}));
        EXPECT_EQ(fileText(m_out / "BDMV"), "not a folder");
    }
}

TEST_F(BlurayCreator, ANewDiscReplacesTheOldTreeAndAFailureLeavesItWhole) {
    vesk::P<dm::CContent> two = content(720);
    two->getInfiles()->add(infile("a", dm::kInfileMovie));
    two->getInfiles()->add(infile("b", dm::kInfileMovie));
    create(creator({{"a", {1, 720}}, {"b", {1, 720}}}).get(), two.get());
    ASSERT_TRUE(fs::exists(m_out / "BDMV/PLAYLIST/00001.mpls"));

    // The second clip's height has no Blu-ray video format.
    vesk::P<dm::CContent> odd = content(720);
    odd->getInfiles()->add(infile("a", dm::kInfileMovie));
    odd->getInfiles()->add(infile("b", dm::kInfileMovie));
    // Taken after the first disc is complete, so it holds the tree that the failing second run
    // must leave exactly as it is, empty folders included.
    const auto before = snapshot(m_out);
    try {
        // The first clip is valid and the second fails at 544 lines, so the error strikes when
        // part of the new disc has already been produced. That is the case in which a creator
        // without staging would leave a mixed tree.
        create(creator({{"a", {1, 720}}, {"b", {1, 544}}}).get(), odd.get());
        ADD_FAILURE() << "no error";
    } catch (const CBlurayStructException& e) {
        EXPECT_EQ(e.getText().toStdString(), "StreamCodingInfo::write undefined video_format");
    }
    // Compared as a bool: EXPECT_EQ would print the bytes of whole video streams if the two maps
    // differed.
    EXPECT_TRUE(snapshot(m_out) == before);
    EXPECT_EQ(entries(m_out), (std::set<std::string>{"BDMV", "CERTIFICATE"}));

    // One clip over two: the old playlists are gone with the old tree.
    vesk::P<dm::CContent> one = content(720);
    one->getInfiles()->add(infile("a", dm::kInfileMovie));
    create(creator({{"a", {2, 720}}}).get(), one.get());
    EXPECT_FALSE(fs::exists(m_out / "BDMV/PLAYLIST/00001.mpls"));
    EXPECT_FALSE(fs::exists(m_out / "BDMV/STREAM/00001.m2ts"));
    EXPECT_EQ(entries(m_out), (std::set<std::string>{"BDMV", "CERTIFICATE"}));
    if (!have("bd_list_titles")) GTEST_SKIP() << "bd_list_titles (libbluray-bin) missing";
    std::string titles = run("bd_list_titles -a " + m_out.string());
    size_t listed = 0;
    // Each listed title has one "index:" in the output, so counting the word counts the titles.
    for (size_t at = titles.find("index:"); at != std::string::npos; at = titles.find("index:", at + 1)) ++listed;
    EXPECT_EQ(listed, 1u) << titles;
}

#ifdef BRM_HAVE_LIBBLURAY
namespace {

// A player of the test's own: libbluray with its Java VM, the menu's graphics plane in an ARGB buffer.
class CPlayer {
public:
    // A disc that can't be opened leaves the pointer null, which the test has to check through
    // disc() before it uses the player. The overlay handler gets this object as its handle, so the
    // player must stay at one address while the disc is open.
    explicit CPlayer(const fs::path& disc) : m_disc(bd_open(disc.c_str(), nullptr)) {
        if (!m_disc) return;
        bd_register_argb_overlay_proc(m_disc, this, &CPlayer::overlay, &m_buffer);
    }
    // The disc is closed in the destructor's body, before the members are destroyed, so an overlay
    // call made during closing still finds the lock and the pixel buffers alive.
    ~CPlayer() {
        if (m_disc) bd_close(m_disc);
    }
    BLURAY* disc() const { return m_disc; }

    // Reads on until the event comes; false when the player stops or a minute passes without it.
    bool waitFor(uint32_t event, uint32_t param) {
        return pump([&] { return m_seen.size() > m_mark && find(event, param); });
    }
    // Reads on until the event has come that many times since the player opened.
    bool waitForTimes(uint32_t event, uint32_t param, size_t times) {
        return pump([&] {
            return size_t(std::count(m_seen.begin(), m_seen.end(), std::make_pair(event, param))) >= times;
        });
    }
    // Until the menu has drawn a frame after the last mark.
    bool waitForFrame() {
        return pump([&] {
            std::lock_guard<std::mutex> lock(m_lock);
            return m_flushes > m_flushMark && std::any_of(m_frame.begin(), m_frame.end(), [](uint32_t p) { return p != 0; });
        });
    }
    // Until the shown frame comes close to the picture; the last frame's PSNR. A plane that opens or
    // closes shows nothing until its next flush.
    template <class Measure>
    double waitForPicture(Measure measure, double wanted) {
        double last = 0;
        int measured = -1;
        pump([&] {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_flushes == measured) return false;
            measured = m_flushes;
            last = measure(m_frame);
            return last >= wanted;
        });
        return last;
    }
    // Sets the starting point for waitFor(), since() and waitForFrame(). Events are kept, so
    // waitForTimes() is not affected.
    void mark() {
        m_mark = m_seen.size();
        std::lock_guard<std::mutex> lock(m_lock);
        m_flushMark = m_flushes;
    }
    // The mark is set before the key goes out, so anything the key triggers counts as new. The
    // release follows at once, which makes it a single stroke.
    void press(uint32_t key) {
        mark();
        bd_user_input(m_disc, -1, key | BD_VK_KEY_PRESSED);
        bd_user_input(m_disc, -1, key | BD_VK_KEY_RELEASED);
    }
    // Returns a copy taken under the lock, so the caller can work with the pixels while the menu
    // goes on drawing.
    std::vector<uint32_t> frame(int& width, int& height) {
        std::lock_guard<std::mutex> lock(m_lock);
        width = m_width;
        height = m_height;
        return m_frame;
    }
    // The params of the events of one kind since the mark.
    std::vector<uint32_t> since(uint32_t event) const {
        std::vector<uint32_t> params;
        for (size_t i = m_mark; i < m_seen.size(); ++i)
            if (m_seen[i].first == event) params.push_back(m_seen[i].second);
        return params;
    }

private:
    bool find(uint32_t event, uint32_t param) const {
        for (size_t i = m_mark; i < m_seen.size(); ++i)
            if (m_seen[i].first == event && m_seen[i].second == param) return true;
        return false;
    }
    // Reading is what drives the player, so each wait goes through here. The condition is tested
    // first: if it already holds, nothing is read. The minute applies to each call, not to the
    // test as a whole, and the stream data itself is thrown away.
    template <class Done>
    bool pump(Done done) {
        std::vector<unsigned char> data(6144 * 8);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            BD_EVENT event;
            int n = bd_read_ext(m_disc, data.data(), int(data.size()), &event);
            if (n < 0) return false;
            // One read can bring several events. The first comes with the read and the others are
            // fetched until the queue is empty; they go into m_seen in order of arrival. An error
            // event ends the wait as a failure.
            while (event.event != BD_EVENT_NONE) {
                if (event.event == BD_EVENT_ERROR) return false;
                m_seen.emplace_back(event.event, event.param);
                if (!bd_get_event(m_disc, &event)) break;
            }
            // No data means that the player is waiting, for instance on the menu, so a short pause
            // keeps the loop from running the processor at full load.
            if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Called by libbluray, possibly from a thread of its Java VM, so the members shared with the
    // waiting functions are touched under the lock only. Planes other than the interactive one are
    // ignored.
    static void overlay(void* handle, const BD_ARGB_OVERLAY* o) {
        auto* self = static_cast<CPlayer*>(handle);
        if (!o || o->plane != BD_OVERLAY_IG) return;
        std::lock_guard<std::mutex> lock(self->m_lock);
        if (o->cmd == BD_ARGB_OVERLAY_INIT || o->cmd == BD_ARGB_OVERLAY_CLOSE) {
            // The blank counts as a flush so that waitForPicture() looks again. Otherwise the
            // picture from before a title change could still be taken for the new menu. The old
            // size is kept until the next real flush.
            self->m_frame.assign(self->m_frame.size(), 0);
            ++self->m_flushes;
        }
        if (o->cmd == BD_ARGB_OVERLAY_INIT) {
            self->m_width = o->w;
            self->m_height = o->h;
            self->m_plane.assign(size_t(o->w) * o->h, 0);
            // assign() may move the pixels to new memory, so the pointer handed to the library has
            // to be renewed here each time. With the old one it would draw into freed memory.
            self->m_buffer.buf[BD_OVERLAY_IG] = self->m_plane.data();
            self->m_buffer.width = o->w;
            self->m_buffer.height = o->h;
        } else if (o->cmd == BD_ARGB_OVERLAY_FLUSH) {
            // The library draws straight into m_plane, which may be half finished at any moment.
            // Copying it on a flush means that the tests compare complete frames only.
            self->m_frame = self->m_plane;
            ++self->m_flushes;
        }
    }

    BLURAY* m_disc;
    BD_ARGB_BUFFER m_buffer{};
    std::mutex m_lock;
    // m_plane is the library's drawing target and m_frame the state at the last flush or blanking.
    // Both, like the counters below, belong to m_lock.
    std::vector<uint32_t> m_plane, m_frame;
    int m_width = 0, m_height = 0, m_flushes = 0, m_flushMark = 0;
    // Events in order of arrival, as pairs of kind and parameter. This list and m_mark are used
    // only by the thread that calls the waiting functions, so they need no lock.
    std::vector<std::pair<uint32_t, uint32_t>> m_seen;
    size_t m_mark = 0;
};

// Independent of the test's locale.
double decimal(const char* text) {
    double value = 0;
    if (text) std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// The picture the menu should show: each button's image scaled into its rectangle, the focused
// one's hover image, on a transparent plane.
std::vector<uint32_t> composeMenu(const fs::path& disc, const std::string& focused, int width, int height) {
    std::vector<uint32_t> picture(size_t(width) * height, 0);
    TiXmlDocument document;
    document.Parse(fileText(disc / "BDMV/JAR/res/menu.xml").c_str());
    const TiXmlElement* page = document.RootElement()->FirstChildElement("pages")->FirstChildElement("page");
    for (const TiXmlElement* b = page->FirstChildElement("button"); b; b = b->NextSiblingElement("button")) {
        std::string source;
        for (const TiXmlElement* s = b->FirstChildElement("states")->FirstChildElement("state"); s;
             s = s->NextSiblingElement("state")) {
            std::string name = s->Attribute("name");
            // The normal image is taken only if nothing has been chosen yet, while the hover image
            // replaces any choice, so the order of the states doesn't matter. With "one" focused
            // the first button gets 2.png and the second stays at 3.png.
            if (name == "normal" && source.empty()) source = s->Attribute("src");
            if (name == "hover" && b->Attribute("id") == focused) source = s->Attribute("src");
        }
        const fs::path image = disc / "BDMV/JAR/res/img" / source;
        std::string size = run("ffprobe -v error -of csv=p=0 -show_entries stream=width,height " + image.string());
        int iw = 0, ih = 0;
        if (std::sscanf(size.c_str(), "%d,%d", &iw, &ih) != 2) continue;
        std::string raw = run("ffmpeg -v error -i " + image.string() + " -f rawvideo -pix_fmt bgra -");
        if (raw.size() != size_t(iw) * ih * 4) continue;
        const int x = int(std::lround(decimal(b->Attribute("x")) * width));
        const int y = int(std::lround(decimal(b->Attribute("y")) * height));
        const int w = int(std::lround(decimal(b->Attribute("width")) * width));
        const int h = int(std::lround(decimal(b->Attribute("height")) * height));
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                if (x + col >= width || y + row >= height) continue;
                uint32_t pixel;
                // Scales by the nearest earlier pixel: for a 64 by 32 image on 640 by 90 pixels,
                // row 45 reads source row 45 * 32 / 90 = 16, and column 639 reads column 63. The
                // four bgra bytes, read as one number on a little-endian machine, give the ARGB
                // layout of the overlay.
                std::memcpy(&pixel, raw.data() + (size_t(row * ih / h) * iw + col * iw / w) * 4, 4);
                picture[size_t(y + row) * width + x + col] = pixel;
            }
    }
    return picture;
}

// Compares the four 8-bit channels of each pixel, alpha included. Frames of different sizes give
// 0, which keeps a wait going until the size fits, and identical ones give 99 instead of a
// division by zero. The 35 dB used below allow a mean square error of about 20, or 4.5 steps of
// 255.
double psnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            const double d = double((a[i] >> shift) & 0xFF) - double((b[i] >> shift) & 0xFF);
            sum += d * d;
        }
    const double mse = sum / (double(a.size()) * 4);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

TEST_F(BlurayCreator, TheMenuApplicationPlaysTheDiscInLibbluray) {
    // The Java VM is looked up through this variable, so it has to be set before the player opens
    // the disc. A value from outside is left alone.
    if (!getenv("JAVA_HOME") && fs::exists("/usr/lib/jvm/java-17-openjdk-amd64"))
        setenv("JAVA_HOME", "/usr/lib/jvm/java-17-openjdk-amd64", 1);
    vesk::P<dm::CContent> c = menuDisc((m_root / "images").string());
    create(creator({{"movie", {3, 720}}, {"bg", {2, 720}}}).get(), c.get());
    CPlayer player(m_out);
    ASSERT_NE(player.disc(), nullptr);
    const BLURAY_DISC_INFO* info = bd_get_disc_info(player.disc());
    // setup.sh installs the Java runtime the menu runs in: without one the menu is not tested at all.
    ASSERT_TRUE(info->bdj_handled) << "libbluray found no Java VM for BD-J (JAVA_HOME "
                                   << (getenv("JAVA_HOME") ? getenv("JAVA_HOME") : "unset") << ")";
    ASSERT_TRUE(bd_play(player.disc()));

    // First play reaches the menu, which shows the main page with the first button focused.
    ASSERT_TRUE(player.waitFor(BD_EVENT_TITLE, 1));
    ASSERT_TRUE(player.waitForFrame());
    int width = 0, height = 0;
    // Called just for the size: the expected pictures are composed in the dimensions the menu
    // really opened its plane with.
    player.frame(width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    const std::vector<uint32_t> focusedOne = composeMenu(m_out, "one", width, height);
    auto likeOne = [&](const std::vector<uint32_t>& f) { return psnr(f, focusedOne); };
    player.mark();
    EXPECT_GE(player.waitForPicture(likeOne, 35.0), 35.0);
    // The moving background (playlist 2) starts again each time it ends, round after round.
    EXPECT_TRUE(player.waitForTimes(BD_EVENT_PLAYLIST, 2, 4)) << "four rounds of the menu's background";

    // Enter plays the movie from its first chapter mark, then the menu returns.
    player.press(BD_VK_ENTER);
    ASSERT_TRUE(player.waitFor(BD_EVENT_TITLE, 3));
    ASSERT_TRUE(player.waitFor(BD_EVENT_PLAYLIST, 0));
    ASSERT_TRUE(player.waitFor(BD_EVENT_CHAPTER, 2));
    // The background's playlist is the only other one.
    for (uint32_t playlist : player.since(BD_EVENT_PLAYLIST)) EXPECT_TRUE(playlist == 0 || playlist == 2) << playlist;
    // The menu's first title event lies before the mark set by the key press, so only a fresh
    // return to the menu can satisfy this.
    ASSERT_TRUE(player.waitFor(BD_EVENT_TITLE, 1));

    // Down moves the focus to "play all"; Enter plays title 2, which also returns to the menu.
    // The menu starts anew; its keys are taken once it has drawn its page.
    player.mark();
    ASSERT_GE(player.waitForPicture(likeOne, 35.0), 35.0);
    player.press(BD_VK_DOWN);
    // Moving the focus changes two buttons at once: the first goes back to its normal image and
    // the second shows its hover image. The expected picture has both.
    const std::vector<uint32_t> focusedTwo = composeMenu(m_out, "two", width, height);
    EXPECT_GE(player.waitForPicture([&](const std::vector<uint32_t>& f) { return psnr(f, focusedTwo); }, 35.0), 35.0);
    player.press(BD_VK_ENTER);
    ASSERT_TRUE(player.waitFor(BD_EVENT_TITLE, 2));
    ASSERT_TRUE(player.waitFor(BD_EVENT_PLAYLIST, 0));
    ASSERT_TRUE(player.waitFor(BD_EVENT_TITLE, 1));
}
#endif
