// A Blu-ray tree written from encoded test clips, checked by libbluray's own tools.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "brm/filesystem/bluray/MenuFiles.h"
#include "brm/filesystem/bluray/Videofile.h"
#include "brm/structs/Bdjo.h"
#include "ffmpeg05_meta/Ffmpeg05Metadata.h"
#include "structs_support.h"
#include "vesk/System.h"

namespace fs = std::filesystem;
using namespace brm::filesystem;
using namespace brm::filesystem::bluray;
using namespace brm::structs;
using namespace brm::structs::test;
using testing::HasSubstr;

namespace {


// Reads in binary mode so that the bytes arrive untranslated. A file that cannot be opened yields
// empty Bytes and no error, which is why the tests ask fs::exists where presence itself matters.
Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Serialises the structure with writeBytes and creates the folders first, because ofstream does
// not. The stream is a temporary, so the file is flushed and closed before the next statement. The
// BACKUP folder beside it is left empty; no copy goes into it.
void writeFile(const fs::path& path, IBlurayStruct* s) {
    fs::create_directories(path.parent_path());
    Bytes b = writeBytes(s);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    fs::create_directories(path.parent_path() / "BACKUP");
}

// The added slash marks the path as a folder; fileURI passes its path without one. Callers use
// folderURI(...).get() inside a call, which holds because the temporary lives until the end of the
// full expression.
vesk::P<vesk::IURI> folderURI(const fs::path& path) {
    return vesk::getGlobal<vesk::ISystem>()->uriFromPath(vesk::String::fromStdString(path.string() + "/"));
}

vesk::P<vesk::IURI> fileURI(const fs::path& path) {
    return vesk::getGlobal<vesk::ISystem>()->uriFromPath(vesk::String::fromStdString(path.string()));
}

// Gives each test its own temporary folder. Clips are encoded directly into m_root and the disc
// tree grows below it in m_out, so removing m_root clears both.
class BlurayTree : public testing::Test {
protected:
    void SetUp() override {
        // A skip or a failed assertion in SetUp returns with m_root still empty. The test body is
        // then not run, but TearDown still is.
        if (!have("ffmpeg") || !have("ffprobe") || !have("python3")) GTEST_SKIP() << "ffmpeg, ffprobe or python3 missing";
        std::string pattern = (fs::temp_directory_path() / "brm_bluray_XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real folder name only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_out = m_root / "disc";
        fs::create_directories(m_out);
    }
    void TearDown() override {
        // The check for an empty m_root covers a SetUp that made no folder. Setting BRM_KEEP_TREE
        // to any value, even an empty one, keeps the tree for inspection.
        if (!m_root.empty() && !getenv("BRM_KEEP_TREE")) fs::remove_all(m_root);
    }

    // Encodes a clip and answers its video file object.
    vesk::P<IVideofile> clip(const std::string& name, double seconds, int height = 576) {
        fs::path stream = m_root / (name + ".m2ts");
        fs::path metadata = m_root / (name + "-metadata.xml");
        int status = 0;
        std::string output = run("python3 " BRM_TEST_DATA "/../tools/make_bluray_clip.py " + stream.string() + " " +
                                     metadata.string() + " " + std::to_string(seconds) + " " + std::to_string(height),
                                 &status);
        // ASSERT macros need a function returning void, so a failed encode is reported with the
        // tool's output and the test carries on.
        EXPECT_EQ(status, 0) << output;
        // The clips of a test share m_written by address, so its entries build up across clips in
        // the order the files were written.
        vesk::P<IVideofile> file = createVideofile(vesk::String::fromStdString(name), fileURI(stream), &m_written, false);
        file->setMetadataFile(fileURI(metadata));
        return file;
    }

    std::vector<std::string> written() const {
        std::vector<std::string> texts;
        for (auto& uri : m_written) texts.push_back(uri->toUTF8String().toStdString());
        return texts;
    }

    fs::path m_root, m_out;
    std::vector<vesk::P<vesk::IURI>> m_written;
};

}  // namespace

TEST_F(BlurayTree, ClipFilesComeInOrderWithIdenticalBackupsAndPlayAllTitles) {
    vesk::P<IVideofile> first = clip("00000", 8);
    // Chapters are added out of order on purpose; the marks checked below must come out ascending.
    first->addChapter(5.5);
    first->addChapter(2.0);
    first->addChapter(30.0);  // after the clip's end: no mark
    first->write(folderURI(m_out).get());
    vesk::P<IVideofile> second = clip("00001", 6);
    second->write(folderURI(m_out).get());

    // Per clip the order is clip information, its backup, playlist, its backup, and the stream
    // last. The second clip's five entries follow the first's in the same list.
    EXPECT_EQ(written(), (std::vector<std::string>{
                             "BDMV/CLIPINF/00000.clpi", "BDMV/BACKUP/CLIPINF/00000.clpi", "BDMV/PLAYLIST/00000.mpls",
                             "BDMV/BACKUP/PLAYLIST/00000.mpls", "BDMV/STREAM/00000.m2ts", "BDMV/CLIPINF/00001.clpi",
                             "BDMV/BACKUP/CLIPINF/00001.clpi", "BDMV/PLAYLIST/00001.mpls",
                             "BDMV/BACKUP/PLAYLIST/00001.mpls", "BDMV/STREAM/00001.m2ts"}));
    for (const char* name : {"00000", "00001"}) {
        Bytes clpi = fileBytes(m_out / "BDMV/CLIPINF" / (std::string(name) + ".clpi"));
        Bytes mpls = fileBytes(m_out / "BDMV/PLAYLIST" / (std::string(name) + ".mpls"));
        EXPECT_EQ(fileBytes(m_out / "BDMV/BACKUP/CLIPINF" / (std::string(name) + ".clpi")), clpi);
        EXPECT_EQ(fileBytes(m_out / "BDMV/BACKUP/PLAYLIST" / (std::string(name) + ".mpls")), mpls);
        // Parsing the file and writing it again must give the same bytes, so a field that the
        // reader drops or the writer alters shows up here.
        EXPECT_EQ(writeBytes(readBytes<ClipClpi>(clpi).get()), clpi);
        EXPECT_EQ(writeBytes(readBytes<PlayListBdmv>(mpls).get()), mpls);
        EXPECT_TRUE(fs::exists(m_out / "BDMV/STREAM" / (std::string(name) + ".m2ts")));
        // The stream is moved into the tree, not copied: it is gone from where the encoder put it.
        EXPECT_FALSE(fs::exists(m_root / (std::string(name) + ".m2ts")));
    }
    vesk::P<PlayListBdmv> list = readBytes<PlayListBdmv>(fileBytes(m_out / "BDMV/PLAYLIST/00000.mpls"));
    const CList<PlayListMarkItem>& marks = list->getPlayListMark()->marks;
    // Four marks are the clip's start, the chapters at 2.0 and 5.5 seconds, and a closing mark.
    // This is an ASSERT because the at() calls below rely on the size.
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks.at(0)->mark_time_stamp, 27000000u);
    // Marks count 45000 ticks a second from 27000000: 2.0 s gives 90000 and 5.5 s gives 247500.
    EXPECT_EQ(marks.at(1)->mark_time_stamp, 27000000u + 90000);
    EXPECT_EQ(marks.at(2)->mark_time_stamp, 27000000u + 247500);
    vesk::P<ClipClpi> info = readBytes<ClipClpi>(fileBytes(m_out / "BDMV/CLIPINF/00000.clpi"));
    EXPECT_FALSE(info->getCPI()->getEPMap()->streams.at(0)->coarse.empty());

    writeFile(m_out / "BDMV/index.bdmv", createIndexBdmv(false, 2).get());
    writeFile(m_out / "BDMV/MovieObject.bdmv", createMovieObjectBdmv(false, {{"00000", false}, {"00001", false}}).get());
    fs::create_directories(m_out / "BDMV/AUXDATA");
    fs::create_directories(m_out / "BDMV/BDJO");
    fs::create_directories(m_out / "BDMV/JAR");
    fs::create_directories(m_out / "BDMV/META");
    // The checks above have already run at this point, so a missing tool skips only the comparison
    // with libbluray's view.
    if (!have("bd_list_titles")) GTEST_SKIP() << "bd_list_titles (libbluray-bin) missing";
    std::string titles = run("bd_list_titles -a " + m_out.string());
    size_t listed = 0;
    // Counts the occurrences of "index:", one for each listed title; starting again at at + 1
    // steps past the hit just found.
    for (size_t at = titles.find("index:"); at != std::string::npos; at = titles.find("index:", at + 1)) ++listed;
    EXPECT_EQ(listed, 2u) << titles;
    // libbluray lists the playlists in the order the folder gives them, which differs between file systems.
    EXPECT_THAT(titles, testing::ContainsRegex("duration: 00:00:08 chapters: *4 .*\\(playlist: 00000\\.mpls\\)"));
    // No chapter was added to this clip, so its two are the start and closing marks.
    EXPECT_THAT(titles, testing::ContainsRegex("duration: 00:00:06 chapters: *2 .*\\(playlist: 00001\\.mpls\\)"));
}

TEST_F(BlurayTree, TheMenuTreeHasFirstPlayTopMenuAndItsTitles) {
    // With the menu flag set and one title asked for, bd_info counts two HDMV titles and one BD-J
    // title, so the expected numbers below are not simply the title argument.
    writeFile(m_out / "BDMV/index.bdmv", createIndexBdmv(true, 1).get());
    writeFile(m_out / "BDMV/MovieObject.bdmv", createMovieObjectBdmv(true, {{"00000", false}}).get());
    writeFile(m_out / "BDMV/BDJO/00000.bdjo", createMenuBdjo(1080, "org.frameloom.menu.Master").get());
    clip("00000", 2)->write(folderURI(m_out).get());
    if (!have("bd_info")) GTEST_SKIP() << "bd_info (libbluray-bin) missing";
    std::string info = run("bd_info " + m_out.string());
    EXPECT_THAT(info, testing::ContainsRegex("First Play supported *: yes"));
    EXPECT_THAT(info, testing::ContainsRegex("Top menu supported *: yes"));
    EXPECT_THAT(info, testing::ContainsRegex("HDMV titles *: 2"));
    EXPECT_THAT(info, testing::ContainsRegex("BD-J titles *: 1"));
}

TEST_F(BlurayTree, ClipsThatCannotBeDescribedWriteNothingOrAnEmptyClipInformation) {
    // A missing metadata file: nothing of the clip is written.
    vesk::P<IVideofile> missing = createVideofile("00003", fileURI(m_root / "none.m2ts"), &m_written, false);
    missing->setMetadataFile(fileURI(m_root / "none-metadata.xml"));
    try {
        missing->write(folderURI(m_out).get());
        // Reached only when write returns normally. An exception of another type passes the catch
        // and fails the test through googletest.
        ADD_FAILURE() << "no error";
    } catch (const CError& e) {
        EXPECT_EQ(e.getText().toStdString(), "could not read metadata for videofile: " + (m_root / "none-metadata.xml").string());
        EXPECT_THAT(e.getType().toStdString(), testing::StartsWith("error reading metadata\n\nNo such file"));
    }
    EXPECT_TRUE(m_written.empty());

    // A height of 544 has no video format: an empty clip information file and no playlist.
    vesk::P<IVideofile> odd = clip("00004", 1, 544);
    try {
        odd->write(folderURI(m_out).get());
        ADD_FAILURE() << "no error";
    } catch (const CBlurayStructException& e) {
        EXPECT_EQ(e.getText().toStdString(), "StreamCodingInfo::write undefined video_format");
    }
    // The exception comes while the clip information is being serialised, when its file is already
    // open, so a file of zero bytes stays behind. The backup, the playlist and the move of the
    // stream come later and do not happen.
    EXPECT_EQ(fs::file_size(m_out / "BDMV/CLIPINF/00004.clpi"), 0u);
    EXPECT_FALSE(fs::exists(m_out / "BDMV/PLAYLIST/00004.mpls"));
    EXPECT_FALSE(fs::exists(m_out / "BDMV/BACKUP/CLIPINF/00004.clpi"));
    EXPECT_TRUE(fs::exists(m_root / "00004.m2ts"));

    // A clip whose end is not after its start is refused before any file.
    ffmpeg05_meta::CFfmpeg05Metadata early;
    // The playlist test below counts from 54000000 and halves the value: 54000900 becomes
    // 27000450, just 450 ticks after the start at 27000000. A closing mark 500 ticks before the
    // end, as seen there, would fall before the start.
    early.setLastPts(54000900);
    early.setHeight(576);
    ASSERT_TRUE(early.write(m_root / "00005-metadata.xml"));
    // Borrows the stream that the failed 00004 clip left in m_root, so this part depends on the
    // one before it. Only the metadata differs from a usable clip.
    vesk::P<IVideofile> shortClip = createVideofile("00005", fileURI(m_root / "00004.m2ts"), &m_written, false);
    shortClip->setMetadataFile(fileURI(m_root / "00005-metadata.xml"));
    EXPECT_THROW(shortClip->write(folderURI(m_out).get()), CError);
    EXPECT_FALSE(fs::exists(m_out / "BDMV/CLIPINF/00005.clpi"));
    // Still empty after all three failures: even the zero-byte 00004.clpi, which exists on disc,
    // was not recorded as written.
    EXPECT_TRUE(m_written.empty());
}

// The playlist's values, without encoding.
TEST(BlurayPlayList, MarksAreTheChaptersInsideTheClipInAscendingOrder) {
    ffmpeg05_meta::CFfmpeg05Metadata metadata;
    metadata.setLastPts(54000000 + 90000 * 10);  // 10 s
    metadata.setHeight(720);
    metadata.setFrameRate(24000, 1001);
    metadata.setChannelCount(6);
    // The list mixes the edge cases: unsorted times, a duplicate, zero, a negative time and one
    // exactly at the clip's end.
    vesk::P<PlayListBdmv> list = createPlayList("00002", metadata, {0.2, 9.0, 0.0, -1.0, 10.0, 4.0, 4.0});
    std::vector<uint32_t> times;
    for (auto& m : list->getPlayListMark()->marks) times.push_back(m->mark_time_stamp);
    // The first 27000000 is the start mark and the second the chapter at 0.0. Then 0.2 s adds
    // 9000, 4.0 s adds 180000 twice because duplicates are kept, and 9.0 s adds 405000. Both -1.0
    // and 10.0 are dropped, so a chapter must lie before the end. The closing mark is 500 ticks
    // before OUT_time.
    EXPECT_EQ(times, (std::vector<uint32_t>{27000000, 27000000, 27009000, 27180000, 27180000, 27405000, 27449500}));
    vesk::P<PlayItem> item = list->getPlayList()->playItems.at(0);
    // The last time stamp runs at 90 kHz and the playlist at 45 kHz: 54900000 / 2 = 27450000.
    EXPECT_EQ(item->OUT_time, 27450000u);
    // The coded values follow from the metadata set above: height 720 gives 5, 24000/1001 gives 1
    // and six channels give 6.
    EXPECT_EQ(item->getSTNTable()->primaryVideoStreams.at(0)->getStreamAttributes()->video_format, 5);
    EXPECT_EQ(item->getSTNTable()->primaryVideoStreams.at(0)->getStreamAttributes()->frame_rate, 1);
    EXPECT_EQ(item->getSTNTable()->primaryAudioStreams.at(0)->getStreamAttributes()->audio_presentation_type, 6);
    Bytes bytes = writeBytes(list.get());
    // Looks at the raw bytes, since an offset that reader and writer both got wrong would survive
    // a round trip.
    EXPECT_EQ(be32(bytes, 8), 58u);
    Bytes none = writeBytes(createPlayList("00002", metadata, {}).get());
    // Without chapters the start and closing marks remain.
    EXPECT_EQ(readBytes<PlayListBdmv>(none)->getPlayListMark()->marks.size(), 2u);
}
