// The binary BDMV structures: the exact files of the two disc layouts, read-and-write-again over a
// table of built trees, the edge values of each file, and reading of damaged data.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "brm/filesystem/bluray/MenuFiles.h"
#include "brm/structs/Bdjo.h"
#include "brm/structs/Clip.h"
#include "brm/structs/Enums.h"
#include "brm/structs/Index.h"
#include "brm/structs/PlayList.h"
#include "structs_support.h"

using namespace brm::structs;
using namespace brm::structs::test;
using brm::filesystem::bluray::createIndexBdmv;
using brm::filesystem::bluray::createMovieObjectBdmv;
using brm::filesystem::bluray::MenuClip;
using testing::HasSubstr;

namespace {

// Type and text must both match, because the type separates a value too large for its field
// ("invalid cast") from a broken rule ("Struct error"). Exceptions of other classes pass through
// and fail the test by themselves.
void expectError(const std::function<void()>& f, const char* type, const char* text) {
    try {
        f();
        ADD_FAILURE() << "no error, expected " << text;
    } catch (const CBlurayStructException& e) {
        EXPECT_EQ(e.getType().toStdString(), type);
        EXPECT_EQ(e.getText().toStdString(), text);
    }
}

// Writing into a stream that already holds bytes: a failed structure adds none.
void expectWriteFails(IBlurayStruct* s, const char* type, const char* text) {
    vesk::P<vesk::CMemoryIOStream> out = vesk::create<vesk::CMemoryIOStream>();
    // With one byte already in the stream the size must stay exactly 1: more would mean a partly
    // written structure, 0 that earlier data was cut away.
    io::u8(out.get(), 0xAA);
    expectError([&] { s->write(out.get()); }, type, text);
    EXPECT_EQ(out->getSize(), 1) << text;
}

// T must be the class that wrote the bytes. A field that the reader drops, or the writer derives
// differently the second time, shows as a difference.
template <class T>
Bytes rewrite(const Bytes& bytes) {
    vesk::P<T> again = readBytes<T>(bytes);
    return writeBytes(again.get());
}

// Fills the fields of all stream kinds at once, whatever entryType and coding are, so the writer
// has to choose the ones that belong to the type. Comparing bytes rather than trees lets the
// unwritten fields get lost on reading.
vesk::P<STN_tableStream> stream(int32_t entryType, int32_t coding) {
    vesk::P<STN_tableStream> s = vesk::create<STN_tableStream>();
    s->getStreamEntry()->type = entryType;
    s->getStreamEntry()->ref_to_stream_PID_of_mainClip = 0x1011;
    s->getStreamEntry()->ref_to_SubPath_id = 1;
    s->getStreamEntry()->ref_to_subClip_entry_id = 2;
    s->getStreamEntry()->ref_to_stream_PID_of_subClip = 0x1200;
    vesk::P<Stream_attributes> a = s->getStreamAttributes();
    a->stream_coding_type = coding;
    a->video_format = 6;
    a->frame_rate = 1;
    a->audio_presentation_type = 3;
    a->sampling_frequency = 1;
    // Four different languages show which field was used. With coding 145 the dump prints "fra",
    // the IG language, under the name PG_language_code.
    a->audio_language_code = "deu";
    a->PG_language_code = "eng";
    a->IG_language_code = "fra";
    a->character_code = 1;
    a->textST_language_code = "ita";
    return s;
}

// The play item of an encoded clip: one video and one audio stream.
vesk::P<PlayItem> systemPlayItem() {
    vesk::P<PlayItem> item = vesk::create<PlayItem>();
    item->Clip_Information_file_name = "00000";
    item->Clip_codec_identifier = "M2TS";
    item->connection_condition = 1;
    item->IN_time = 27000000;
    item->OUT_time = 27900000;
    item->getSTNTable()->primaryVideoStreams.append(stream(1, 2));
    item->getSTNTable()->primaryAudioStreams.append(stream(1, 128));
    return item;
}

// The base tree for most playlist tests: one play item, no sub-paths, three marks. Each call
// builds new objects, so a test may change its list freely.
vesk::P<PlayListBdmv> playList() {
    vesk::P<PlayListBdmv> list = vesk::create<PlayListBdmv>();
    // The start value is refused on writing as undefined, so a list without this line cannot be
    // written.
    list->getAppInfoPlayList()->PlayList_playback_type = 1;
    list->getPlayList()->playItems.append(systemPlayItem());
    // The marks stand at the play item's IN_time, between its two ends, and at its OUT_time.
    for (uint32_t t : {27000000u, 27562500u, 27900000u}) {
        vesk::P<PlayListMarkItem> mark = vesk::create<PlayListMarkItem>();
        mark->mark_type = 1;
        mark->mark_time_stamp = t;
        mark->entry_ES_PID = 0xFFFF;
        list->getPlayListMark()->marks.append(mark);
    }
    return list;
}

// With clipEntries 0 the item names a single clip; otherwise it also carries that many further
// clips.
vesk::P<SubPlayItem> subPlayItem(int clipEntries) {
    vesk::P<SubPlayItem> item = vesk::create<SubPlayItem>();
    item->Clip_Information_file_name = "00007";
    item->sp_connection_condition = 6;
    item->ref_to_STC_id = 3;
    item->SubPlayItem_IN_time = 100;
    item->SubPlayItem_OUT_time = 200;
    for (int i = 0; i < clipEntries; ++i) {
        vesk::P<PlayItemAngle> entry = vesk::create<PlayItemAngle>();
        // Counting from 10000 gives five-character names, like "00007" above, without padding.
        entry->Clip_Information_file_name = vesk::String::fromInt(10000 + i);
        entry->ref_to_STC_id = uint8_t(i);
        item->clipEntries.append(entry);
    }
    // Derived from the count so that the flag and the list agree.
    item->is_multi_Clip_entries = clipEntries > 0;
    return item;
}

// Builds a clip with one video and one audio stream. The key frames reach the file only through
// the EP map, and an empty list is allowed.
vesk::P<ClipClpi> clip(const std::vector<EpKeyFrame>& frames) {
    vesk::P<ClipClpi> c = vesk::create<ClipClpi>();
    // Must be set: writing refuses a clip whose application type is undefined.
    c->getClipInfo()->application_type = 1;
    c->getClipInfo()->TS_recording_rate = 6000000;
    c->getClipInfo()->number_of_source_packets = 12345;
    vesk::P<SequenceInfoATC> atc = vesk::create<SequenceInfoATC>();
    vesk::P<SequenceInfoSTC> stc = vesk::create<SequenceInfoSTC>();
    stc->PCR_PID = 0x1001;
    stc->presentation_start_time = 27000000;
    stc->presentation_end_time = 27900000;
    atc->stcSequences.append(stc);
    c->getSequenceInfo()->atcSequences.append(atc);
    vesk::P<ProgramInfoSequence> program = vesk::create<ProgramInfoSequence>();
    program->program_map_PID = 0x100;
    vesk::P<ProgramInfoSequenceStream> video = vesk::create<ProgramInfoSequenceStream>();
    video->stream_PID = 0x1011;
    video->getStreamCodingInfo()->stream_coding_type = 2;
    video->getStreamCodingInfo()->video_format = 7;
    video->getStreamCodingInfo()->frame_rate = 3;
    video->getStreamCodingInfo()->aspect_ratio = 3;
    program->streams.append(video);
    // Each stream sets the coding fields of its own kind and leaves the others at their start
    // values.
    vesk::P<ProgramInfoSequenceStream> audio = vesk::create<ProgramInfoSequenceStream>();
    audio->stream_PID = 0x1100;
    audio->getStreamCodingInfo()->stream_coding_type = 128;
    audio->getStreamCodingInfo()->audio_presentation_type = 3;
    audio->getStreamCodingInfo()->sampling_frequency = 1;
    program->streams.append(audio);
    c->getProgramInfo()->sequences.append(program);
    // Needed for the EP map to be written: without a type the CPI shrinks to four zero bytes, as
    // the edge test shows.
    c->getCPI()->CPI_type = 1;
    c->getCPI()->getEPMap()->streams.append(makeVideoEpMapStream(frames));
    return c;
}

// With BRM_SEED_DIR set, the written files become the fuzz targets' seeds (fuzz/make_bdmv_seeds.sh).
void saveSeed(const char* kind, const std::string& name, const Bytes& bytes) {
    // Without the variable nothing is written to disk, so normal test runs leave no files.
    const char* folder = std::getenv("BRM_SEED_DIR");
    if (!folder) return;
    std::filesystem::path path = std::filesystem::path(folder) / kind;
    std::filesystem::create_directories(path);
    std::string file;
    // Characters other than letters and digits become underscores: "BD-J, odd texts" is saved as
    // BD_J__odd_texts. Names of one kind must still differ after this, or the later file replaces
    // the earlier. The cast keeps negative char values out of isalnum.
    for (char c : name) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    std::ofstream(path / file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

TEST(BdmvLayouts, MenuIndexAndMovieObjectsAreTheKnownBytes) {
    Bytes index = hex("49 4E 44 58 30 32 30 30 00 00 00 4E 00 00 00 00");
    index = cat({index, zeros(24), hex("00 00 00 22"), zeros(34), hex("00 00 00 3E"),
                 hex("40 00 00 00 00 00 00 00 00 00 00 00"), hex("40 00 00 00 40 00 00 01 00 00 00 00"), hex("00 03"),
                 hex("80 00 00 00 80 00 30 30 30 30 30 00"), hex("40 00 00 00 00 00 00 02 00 00 00 00"),
                 hex("40 00 00 00 00 00 00 03 00 00 00 00")});
    // Checks the expected bytes themselves before they are compared: 16 + 24 + 4 + 34 + 4 + 12 +
    // 12 + 2 + 3 * 12 = 144.
    ASSERT_EQ(index.size(), 144u);
    // With a menu the number of clips must not show in the index, so 0, 2 and 7 clips give the
    // same bytes.
    for (uint32_t clips : {0u, 2u, 7u}) EXPECT_EQ(writeBytes(createIndexBdmv(true, clips).get()), index);

    Bytes objects = cat({hex("4D 4F 42 4A 30 32 30 30 00 00 00 00"), zeros(28), hex("00 00 00 6A 00 00 00 00 00 04"),
                         hex("80 00 00 01 21 81 00 00 00 00 00 01 00 00 00 00"),
                         hex("80 00 00 01 21 81 00 00 00 00 00 01 00 00 00 00"),
                         hex("00 00 00 03 42 C2 00 00 00 00 00 00 00 00 00 00 42 C2 00 00 00 00 00 01 00 00 00 00 21 "
                             "81 00 00 00 00 00 01 00 00 00 00"),
                         hex("00 00 00 02 42 02 00 00 00 00 07 BF 00 00 06 42 21 81 00 00 00 00 00 01 00 00 00 00")});
    // A movie object takes 4 bytes plus 12 for each command. After 12 + 28 + 10 bytes come four
    // objects with 1, 1, 3 and 2 commands: 50 + 16 + 16 + 40 + 28 = 150.
    ASSERT_EQ(objects.size(), 150u);
    EXPECT_EQ(writeBytes(createMovieObjectBdmv(true, {{"00000", false}, {"00001", false}}).get()), objects);
}

TEST(BdmvLayouts, PlayAllStartsAtTheLastMovieObjectAndChainsTheTitles) {
    Bytes index = writeBytes(createIndexBdmv(false, 3).get());
    // Without a menu the size grows by 12 bytes for each clip: 108 without clips, as checked
    // below, and 108 + 3 * 12 = 144 here.
    ASSERT_EQ(index.size(), 144u);
    // The length counts what follows its own four bytes: 78 + 4 + 62 = 144.
    EXPECT_EQ(be32(index, 78), 62u);  // the Indexes' length
    // Three clips have the objects 0 to 2, so the entry names object 3, the one added after them.
    EXPECT_EQ(Bytes(index.begin() + 82, index.begin() + 94), hex("40 00 00 00 40 00 00 03 00 00 00 00"));
    EXPECT_EQ(Bytes(index.begin() + 94, index.begin() + 106), hex("40 00 00 00 40 00 FF FF 00 00 00 00"));
    // The titles start at 82 + 12 + 12 + 2 = 108, so byte 120 begins the second title, which names
    // object 1.
    EXPECT_EQ(Bytes(index.begin() + 120, index.begin() + 132), hex("40 00 00 00 00 00 00 01 00 00 00 00"));
    Bytes empty = writeBytes(createIndexBdmv(false, 0).get());
    EXPECT_EQ(empty.size(), 40u + 38 + 4 + 26);
    // Without clips the added object is the only one, so the same entry now names 0.
    EXPECT_EQ(Bytes(empty.begin() + 82, empty.begin() + 90), hex("40 00 00 00 40 00 00 00"));

    vesk::P<MovieObjectBdmv> objects = createMovieObjectBdmv(false, {{"00000", false}, {"00002", true}});
    const CList<MovieObject>& list = objects->getMovieObjects()->getMovieObjects();
    // Two clips give three objects: one for each clip and one that starts the chain.
    ASSERT_EQ(list.size(), 3u);
    // Takes the movie object first, then the command in it; both count from 0.
    auto cmd = [&](uint32_t o, uint32_t c) { return list.at(o)->getCommands().at(c); };
    EXPECT_EQ(cmd(0, 0)->command, kPlayPlaylistAtMark);
    EXPECT_EQ(cmd(0, 1)->command, kJumpTitle);
    // Titles count from 1 and objects from 0, so the object of the first clip goes on to title 2.
    EXPECT_EQ(cmd(0, 1)->parameter1, 2u);
    // The second clip, both the last and marked as background, plays and does not jump on.
    EXPECT_EQ(list.at(1)->getCommands().size(), 1u);
    // The number comes from the clip's name, not from its place in the list, which would give 1.
    EXPECT_EQ(cmd(1, 0)->parameter1, 2u);  // playlist 00002
    EXPECT_EQ(cmd(2, 0)->command, kJumpTitle);
    // The object after the clips starts the chain at the first title.
    EXPECT_EQ(cmd(2, 0)->parameter1, 1u);

    // A menu whose clips are all backgrounds: play all only returns to the menu.
    vesk::P<MovieObjectBdmv> menu = createMovieObjectBdmv(true, {{"00000", true}});
    // This is the object that has three commands in the known bytes for two clips. With the
    // background left out, one is left.
    EXPECT_EQ(menu->getMovieObjects()->getMovieObjects().at(2)->getCommands().size(), 1u);
}

// Every tree is written, read back and written again; the bytes do not change.
TEST(BdmvRoundTrip, WrittenFilesReadBackToTheSameBytes) {
    struct Case {
        // Also the seed's file name, so it has to be unique within its kind.
        const char* name;
        std::function<vesk::P<IBlurayStruct>()> build;
        // Bound to the structure class that build returns, because the bytes alone do not tell the
        // reader which class to create.
        std::function<Bytes(const Bytes&)> rewrite;
        const char* kind;
    };
    auto stnWith = [](uint32_t pgEntries) {
        vesk::P<PlayListBdmv> list = playList();
        vesk::P<STN_table> stn = list->getPlayList()->playItems.at(0)->getSTNTable();
        // Entry types run through 1, 2, 3 and the coding alternates between 146 and 144, so the
        // kinds stay mixed on both sides of entry 255.
        for (uint32_t i = 0; i < pgEntries; ++i) stn->PGTextSTStreams.append(stream(1 + i % 3, i % 2 ? 144 : 146));
        stn->IGStreams.append(stream(2, 145));
        // Reference lists of 0 to 3 entries give odd and even lengths, so entries with and without
        // a padding byte follow one another.
        for (int n : {0, 1, 2, 3}) {
            vesk::P<STN_tableStream_comb_info_secondary_audio> a = vesk::create<STN_tableStream_comb_info_secondary_audio>();
            a->getStreamEntry()->type = 3;
            a->getStreamAttributes()->stream_coding_type = 161;
            a->getStreamAttributes()->audio_presentation_type = 6;
            a->getStreamAttributes()->sampling_frequency = 4;
            a->getStreamAttributes()->audio_language_code = "und";
            for (int k = 0; k < n; ++k) a->primary_audio_stream_id_ref.push_back(uint8_t(k));
            stn->secondaryAudioStreams.append(a);
            vesk::P<STN_tableStream_comb_info_secondary_video> v = vesk::create<STN_tableStream_comb_info_secondary_video>();
            v->getStreamEntry()->type = 1;
            v->getStreamAttributes()->stream_coding_type = 27;
            v->getStreamAttributes()->video_format = 4;
            v->getStreamAttributes()->frame_rate = 7;
            for (int k = 0; k < n; ++k) v->secondary_audio_stream_id_ref.push_back(uint8_t(k));
            // Runs against the audio list, 3 entries when that has 0 and 0 when it has 3. The
            // values start at 5, so they cannot be mistaken for the audio references 0 to 2.
            for (int k = 0; k < 3 - n; ++k) v->PiP_PG_textST_stream_id_ref.push_back(uint8_t(k + 5));
            stn->secondaryVideoStreams.append(v);
        }
        return list;
    };
    auto subPaths = [] {
        vesk::P<PlayListBdmv> list = playList();
        // Types 1 and 8 are left out because they can be written but not read back.
        for (int type = 2; type <= 7; ++type) {
            vesk::P<SubPath> path = vesk::create<SubPath>();
            path->SubPath_type = type;
            // Only type 2 repeats here; a repeating type 4, for one, is refused on writing.
            path->is_repeat_SubPath = type == 2;
            // One item in each path, since type 2 is refused without any. Types 3 and 4 get theirs
            // with three clip entries.
            path->subPlayItems.append(subPlayItem(type == 4 || type == 3 ? 3 : 0));
            // Types 5 and 7 get a second item; types 4 and 6 would be refused with two.
            if (type == 5 || type == 7) path->subPlayItems.append(subPlayItem(0));
            list->getPlayList()->subPaths.append(path);
        }
        // A multi-angle play item with a still.
        vesk::P<PlayItem> angles = systemPlayItem();
        // Without this flag the angles added below would not be written. Still mode 1 likewise
        // goes with the still time, which mode 2 leaves out.
        angles->is_multi_angle = true;
        angles->still_mode = 1;
        angles->still_time = 300;
        angles->PlayItem_random_access_flag = true;
        angles->getUOMaskTable()->mask1 = 0x20000001;
        angles->getAngles()->is_seamless_angle_change = true;
        angles->getAngles()->angles.append(vesk::create<PlayItemAngle>());
        list->getPlayList()->playItems.append(angles);
        list->getAppInfoPlayList()->PlayList_playback_type = 3;
        list->getAppInfoPlayList()->playback_count = 9;
        return list;
    };
    // The class name and the number of parameters together decide the lengths of the texts, and so
    // where padding bytes fall in the file.
    auto bdjo = [](const char* className, std::vector<const char*> parameters) {
        vesk::P<BDJO> b = createMenuBdjo(1080, className);
        vesk::P<ApplicationDescriptor> d = b->getApplicationManagementTable()->entries.at(0)->getDescriptor();
        for (const char* p : parameters) d->parameters.push_back(p);
        vesk::P<ApplicationDescriptorName> name = vesk::create<ApplicationDescriptorName>();
        // The name is one character longer than the parameter count: "o", "or" or "org" for 0, 1
        // or 2 parameters.
        name->application_name = vesk::String(className).substring(0, int(parameters.size()) + 1);
        d->names.append(name);
        d->application_icon_locator = parameters.empty() ? "" : "icon.png";
        b->getTableOfAccessiblePlayLists()->playListNames.push_back("00001");
        b->getKeyInterestTable()->keyMask = 0x82000000;
        b->getFileAccessInfo()->directory_paths = parameters.size() % 2 ? "./a" : ".";
        return b;
    };
    // Two key frames per coarse time key, and a jump of the low packet bits inside one.
    std::vector<EpKeyFrame> wrapping;
    // The low packet bits wrap at 131072. With 50000 packets between frames that first happens
    // from the third to the fourth: 100000 stays below, and 150000 leaves 18928.
    for (int i = 0; i < 40; ++i) wrapping.push_back({int64_t(i) * 270000, 0, int64_t(i) * 50000, 600 + i * 10});
    // The PG counts lie around two limits: 256 is the first that does not fit one byte, and 510 is
    // the largest that is accepted, as 511 is refused in the edge test.
    const Case cases[] = {
        {"menu index", [] { return createIndexBdmv(true, 2); }, rewrite<IndexBdmv>, "index"},
        {"play-all index", [] { return createIndexBdmv(false, 5); }, rewrite<IndexBdmv>, "index"},
        {"menu movie objects", [] { return createMovieObjectBdmv(true, {{"00000", false}, {"00001", true}}); },
         rewrite<MovieObjectBdmv>, "movieobject"},
        {"play-all movie objects", [] { return createMovieObjectBdmv(false, {{"00000", false}, {"00003", false}}); },
         rewrite<MovieObjectBdmv>, "movieobject"},
        {"system playlist", [] { return playList(); }, rewrite<PlayListBdmv>, "playlist"},
        {"every sub-path type", subPaths, rewrite<PlayListBdmv>, "playlist"},
        {"255 PG entries", [&] { return stnWith(255); }, rewrite<PlayListBdmv>, "playlist"},
        {"256 PG entries", [&] { return stnWith(256); }, rewrite<PlayListBdmv>, "playlist"},
        {"510 PG entries", [&] { return stnWith(510); }, rewrite<PlayListBdmv>, "playlist"},
        {"BD-J, odd texts", [&] { return bdjo("org.example.Menu", {"abc"}); }, rewrite<BDJO>, "bdjo"},
        {"BD-J, even texts", [&] { return bdjo("org.example.Menus", {"ab", "abc"}); }, rewrite<BDJO>, "bdjo"},
        {"BD-J, no parameters", [&] { return bdjo("org.example.Menu", {}); }, rewrite<BDJO>, "bdjo"},
        {"clip, no key frames", [] { return clip({}); }, rewrite<ClipClpi>, "clpi"},
        {"clip, packet wraps", [&] { return clip(wrapping); }, rewrite<ClipClpi>, "clpi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vesk::P<IBlurayStruct> tree = c.build();
        Bytes first = writeBytes(tree.get());
        // Writing works out lengths and addresses; doing it twice shows that it leaves nothing
        // behind in the tree that would alter the next result.
        EXPECT_EQ(writeBytes(tree.get()), first) << "writing changed the tree";
        EXPECT_EQ(c.rewrite(first), first);
        saveSeed(c.kind, c.name, first);
        std::string dumped = dumpText(tree.get());
        // The dump also walks the tree through its getters, so it is run twice and the bytes are
        // compared once more after it.
        EXPECT_EQ(dumpText(tree.get()), dumped);
        EXPECT_EQ(writeBytes(tree.get()), first) << "the dump changed the tree";
    }
}

TEST(BdmvEdges, SizesAddressesAndPadding) {
    // The system play item's STN table: 48 bytes, length 46.
    vesk::P<PlayItem> item = systemPlayItem();
    Bytes stn = writeBytes(item->getSTNTable().get());
    ASSERT_EQ(stn.size(), 48u);
    // The first two bytes are the length, high byte first, and do not count themselves: 48 - 2 =
    // 46.
    EXPECT_EQ(stn[0] << 8 | stn[1], 46);
    Bytes list = writeBytes(playList().get());
    EXPECT_EQ(be32(list, 8), 58u);
    EXPECT_EQ(be32(list, 16), 0u);

    // EP maps: 2 + 12 + 4 + 8c + 4f bytes, start address 14, fine table at 8c + 4.
    vesk::P<EP_map> empty = vesk::create<EP_map>();
    EXPECT_EQ(writeBytes(empty.get()), hex("00 00"));
    // Pairs of coarse and fine counts. For 3 and 7 the size is 2 + 12 + 4 + 24 + 28 = 70 and the
    // fine table starts at 28.
    for (auto [c, f] : {std::pair{0, 0}, {1, 1}, {3, 7}}) {
        vesk::P<EP_map> map = vesk::create<EP_map>();
        vesk::P<EP_map_for_one_stream_PID> s = vesk::create<EP_map_for_one_stream_PID>();
        s->EP_stream_type = 1;
        for (int i = 0; i < c; ++i) s->coarse.append(vesk::create<EP_coarse>());
        for (int i = 0; i < f; ++i) s->fine.append(vesk::create<EP_fine>());
        map->streams.append(s);
        Bytes b = writeBytes(map.get());
        EXPECT_EQ(b.size(), size_t(2 + 12 + 4 + 8 * c + 4 * f));
        // With a single stream the address is fixed: the 2-byte head and one 12-byte stream entry
        // come before the table.
        EXPECT_EQ(be32(b, 10), 14u);
        // Counted from the start of this stream's own table, not of the map: the 4-byte address
        // itself, then 8 bytes for each coarse entry.
        EXPECT_EQ(be32(b, 14), uint32_t(8 * c + 4));
    }
    EXPECT_EQ(iEndPositionOffset(682), 1);
    // The step from 1 to 2 lies exactly between 682 and 683, so both sides are checked.
    EXPECT_EQ(iEndPositionOffset(683), 2);

    // The first key frame starts the first coarse entry; a wrap of the low packet bits inside one time key
    // leaves the frames out until the key changes.
    vesk::P<EP_map_for_one_stream_PID> s = makeVideoEpMapStream(
        {{0, 0, 131000, 10}, {90000, 0, 131050, 10}, {180000, 0, 131072 + 10, 10}, {270000, 0, 131072 + 20, 10},
         {600000, 0, 131072 + 500, 10}});
    // The frames at 131000 and 131050 share the first coarse entry. 131082 and 131092 leave low
    // bits of 10 and 20, below the earlier ones, and are dropped. Time 600000 brings a new key and
    // with it the second entry.
    ASSERT_EQ(s->coarse.size(), 2u);
    EXPECT_EQ(s->coarse.at(0)->ref_to_EP_fine_id, 0u);
    // The coarse entry keeps the full packet number, the fine entries only the low bits.
    EXPECT_EQ(s->coarse.at(0)->SPN_EP_coarse, 131000u);
    ASSERT_EQ(s->fine.size(), 3u);
    // Two fine entries come before this coarse entry, so it points at index 2.
    EXPECT_EQ(s->coarse.at(1)->ref_to_EP_fine_id, 2u);
    // 131072 + 500 leaves 500 in the low bits.
    EXPECT_EQ(s->fine.at(2)->SPN_EP_fine, 500u);

    // "." with its padding byte.
    vesk::P<FileAccessInfo> files = vesk::create<FileAccessInfo>();
    files->directory_paths = ".";
    // The length says 1 and leaves the padding byte out; the padding only makes the total even.
    EXPECT_EQ(writeBytes(files.get()), hex("00 01 2E 00"));
    Bytes bdjo = writeBytes(createMenuBdjo(720, "org.example.Menu").get());
    EXPECT_EQ(be32(bdjo, 8), 48u);
    // The section between these two addresses fills exactly four bytes.
    EXPECT_EQ(be32(bdjo, 28), be32(bdjo, 24) + 4);

    // A CPI without a type is four zero bytes, and the ClipMark follows directly.
    vesk::P<ClipClpi> c = clip({});
    // -1 stands for a type that was never set. Writing accepts it here, unlike an undefined
    // application type.
    c->getCPI()->CPI_type = -1;
    Bytes clpi = writeBytes(c.get());
    EXPECT_EQ(be32(clpi, 20), be32(clpi, 16) + 4);
    // The ClipMark is the last four bytes, so its address is the file size less 4.
    EXPECT_EQ(be32(clpi, 20), clpi.size() - 4);
    vesk::P<StreamCodingInfo> other = vesk::create<StreamCodingInfo>();
    other->stream_coding_type = 5;
    // For a coding type without fields of its own, the length 1 covers the type byte alone.
    EXPECT_EQ(writeBytes(other.get()), hex("01 05"));
    vesk::P<Stream_attributes> unset = vesk::create<Stream_attributes>();
    // The unset type -1 goes out as the byte FF instead of an error.
    EXPECT_EQ(writeBytes(unset.get()), hex("01 FF"));
}

TEST(BdmvEdges, WritingRefusesWhatDoesNotFitAndWritesNothing) {
    vesk::P<AppCacheInfo> cache = vesk::create<AppCacheInfo>();
    // One entry more than a count of one byte can hold.
    for (int i = 0; i < 256; ++i) {
        vesk::P<AppCacheInfoEntry> entry = vesk::create<AppCacheInfoEntry>();
        entry->entry_type = 1;
        cache->entries.append(entry);
    }
    expectWriteFails(cache.get(), "invalid cast", "invalid cast from uint32 to uint8");

    vesk::P<STN_table> stn = vesk::create<STN_table>();
    // One above the 510 entries that the round trip writes and reads.
    for (int i = 0; i < 511; ++i) stn->PGTextSTStreams.append(stream(1, 144));
    expectWriteFails(stn.get(), "Struct error", "STN_table m_aPGTextSTStream-table contains to much entries");

    vesk::P<EP_map> map = vesk::create<EP_map>();
    vesk::P<EP_map_for_one_stream_PID> big = vesk::create<EP_map_for_one_stream_PID>();
    big->EP_stream_type = 1;
    vesk::P<EP_fine> fine = vesk::create<EP_fine>();
    // 262144 is 2 to the power of 18, the first count that does not fit 18 bits. The list takes
    // the same entry again and again, so the test does not build that many objects.
    for (int i = 0; i < 262144; ++i) big->fine.append(fine);
    map->streams.append(big);
    expectWriteFails(map.get(), "invalid cast", "invalid cast from uint32 to uint18");

    // A sub-path that breaks one rule, and the complete text that names this rule. The texts
    // differ, so a case cannot pass by failing on another rule.
    struct Rule {
        int32_t type;
        bool repeat;
        int items;
        const char* text;
    };
    // In turn: a type never set, a type 4 that repeats, a type 4 with two items, a type 2 with
    // none and a type 6 with two.
    for (const Rule& r : {Rule{-1, false, 1, "SubPath validationerror in line 151"},
                          Rule{4, true, 1, "SubPath validationerror in line 191"},
                          Rule{4, false, 2, "SubPath validationerror in line 194"},
                          Rule{2, false, 0, "SubPath validationerror in line 158"},
                          Rule{6, false, 2, "SubPath validationerror in line 213"}}) {
        vesk::P<SubPath> path = vesk::create<SubPath>();
        path->SubPath_type = r.type;
        path->is_repeat_SubPath = r.repeat;
        // The items have no clip entries, so only their number can break a rule.
        for (int i = 0; i < r.items; ++i) path->subPlayItems.append(subPlayItem(0));
        expectWriteFails(path.get(), "Struct error", r.text);
    }
    // Types 1 and 8 pass the rules but do not read back.
    vesk::P<SubPath> odd = vesk::create<SubPath>();
    // Even without items type 8 is written; the refusal comes from the reader, which does not know
    // the type.
    odd->SubPath_type = 8;
    Bytes b = writeBytes(odd.get());
    expectError([&] { readBytes<SubPath>(b); }, "Struct error", "SubPath: unknown SubPath_Type");

    vesk::P<TableOfAccessiblePlayLists> names = vesk::create<TableOfAccessiblePlayLists>();
    // Four characters where the table takes names of exactly five.
    names->playListNames.push_back("0001");
    expectWriteFails(names.get(), "Struct error", "TableOfAccessiblePlaylists length of entry != 5");
    // Freshly created files cannot be written. The error names an undefined value, so these cases
    // also show which field a caller has to set.
    expectWriteFails(vesk::create<PlayListBdmv>().get(), "Struct error",
                     "AppInfoPlayList: PlayList_playback_type is undefined.");
    expectWriteFails(vesk::create<ClipClpi>().get(), "Struct error", "ClipInfo: application_type undefined");
    expectWriteFails(vesk::create<BDJO>().get(), "Struct error",
                     "TerminalInfoBDJ: initial_HAVI_configuration_id is undefined");
    vesk::P<Title> title = vesk::create<Title>();
    title->Title_object_type = 2;
    title->Title_access_type = 0;
    // Type, access and file name are set, so the playback type is the value left undefined.
    title->Title_bdjo_file_name = "00000";
    expectWriteFails(title.get(), "Struct error", "Title::write undefined title_playback_type");
}

TEST(BdmvEnums, SymbolsAndValidators) {
    // An unknown value gives an empty text and not a null pointer, so the dump can print it as it
    // is.
    EXPECT_STREQ(symbol(Enum::FrameRate, 5), "");
    EXPECT_FALSE(isValid(Enum::FrameRate, 5));
    EXPECT_STREQ(symbol(Enum::VideoFormat, 5), "vf_720p");
    EXPECT_TRUE(isValid(Enum::VideoFormat, 5));
    EXPECT_STREQ(symbol(Enum::TitleAccessType, 0), "tat_TitleSearchPermitted");
    EXPECT_STREQ(symbol(Enum::HdmvTitlePlaybackType, 0), "HDMV_Movie_Title");
    // -1 marks a value that was never set and has a symbol of its own, unlike other values outside
    // the set.
    EXPECT_STREQ(symbol(Enum::HdmvTitlePlaybackType, -1), "HDMV_Undefined");
    // The known opcodes have gaps: this value has no symbol, while the next one, ending in 3,
    // does. Reading a command with it is refused as well.
    EXPECT_STREQ(symbol(Enum::NavigationCommand, 0x50400002), "");
    EXPECT_FALSE(isValid(Enum::NavigationCommand, 0x50400002));
    // The unset command counts as valid, which is why a new command can be written and dumped.
    EXPECT_TRUE(isValid(Enum::NavigationCommand, -1));
    EXPECT_STREQ(symbol(Enum::NavigationCommand, 0x50400003), "nc_add_op1i_op2r");
    EXPECT_STREQ(symbol(Enum::NavigationCommand, 0x48C00700), "nc_lt_op1i_op2i");
    EXPECT_STREQ(symbol(Enum::NavigationCommand, 0x51C00006), "nc_setsecondarystream_op1i_op2i");
    int opcodes = 0;
    for (uint32_t v : {0x0u, 0x20000u, 0x1040000u, 0x2030000u, 0x11000007u, 0x11000008u, 0x11000009u})
        opcodes += isValid(Enum::NavigationCommand, int32_t(v));
    // 16 + 7 + 5 = 28 low parts: a number in one of the three lowest places, the others zero.
    std::vector<uint32_t> low;
    for (uint32_t k = 0; k < 16; ++k) low.push_back(k);
    for (uint32_t k = 1; k < 8; ++k) low.push_back(k << 8);
    for (uint32_t k = 1; k < 6; ++k) low.push_back(k << 16);
    for (uint32_t base : {0x20000000u, 0x21000000u, 0x22000000u, 0x31000000u, 0x42000000u, 0x48000000u, 0x50000000u,
                          0x51000000u})
        for (uint32_t flags : {0u, 0x400000u, 0x800000u, 0xC00000u})
            for (uint32_t x : low) opcodes += isValid(Enum::NavigationCommand, int32_t(base | flags | x));
    // Out of 7 + 8 * 4 * 28 = 903 values tried, 108 must be valid. A command added to or lost from
    // this grid changes the count; one outside the grid would not be noticed.
    EXPECT_EQ(opcodes, 108);
    EXPECT_STREQ(symbol(Enum::StreamCodingType, 3), "");

    // The dump's names, including the capital T of the title's access type.
    std::string index = dumpText(createIndexBdmv(true, 2).get());
    EXPECT_THAT(index, HasSubstr("Title_access_TypeA=\"tat_TitleSearchPermitted\""));
    EXPECT_THAT(index, HasSubstr("title_id=\"3\""));
    EXPECT_THAT(index, HasSubstr("BD-J_Title_playback_typeA=\"BDJ_Movie_Title\""));
    vesk::P<NavigationCommand> undefined = vesk::create<NavigationCommand>();
    // The unset command -1 is written as four FF bytes, followed by two parameters of zero.
    EXPECT_EQ(writeBytes(undefined.get()), hex("FF FF FF FF 00 00 00 00 00 00 00 00"));
    EXPECT_THAT(dumpText(undefined.get()), HasSubstr("commandA=\"nc_undefined\""));
    vesk::P<KeyInterestTable> keys = vesk::create<KeyInterestTable>();
    // Two bits are set, and the dump below names two keys, VK_PLAY before VK_PAUSE. Keys whose bit
    // is clear, such as VK_STOP, do not appear.
    keys->keyMask = 0x82000000;
    std::string keyDump = dumpText(keys.get());
    ASSERT_NE(keyDump.find("<key value=\"VK_PLAY\""), std::string::npos);
    EXPECT_LT(keyDump.find("VK_PLAY"), keyDump.find("<key value=\"VK_PAUSE\""));
    EXPECT_EQ(keyDump.find("VK_STOP"), std::string::npos);
    vesk::P<STN_tableStream> ig = stream(1, 145);
    // For coding 145 the value comes from the IG field, although the attribute carries the PG
    // name.
    EXPECT_THAT(dumpText(ig.get()), HasSubstr("PG_language_code=\"fra\""));
}

// Damaged data: every read stays inside its length and the data; a count that cannot fit is refused
// before any entry is made.
TEST(BdmvReading, DamagedDataIsAStructErrorNeverAReadPastTheEnd) {
    Bytes list = writeBytes(playList().get());
    // Cuts the file at each length from 0 to one byte short, so the data ends once inside each
    // field and each length word.
    for (size_t cut = 0; cut < list.size(); ++cut) {
        Bytes shorter(list.begin(), list.begin() + cut);
        EXPECT_THROW(readBytes<PlayListBdmv>(shorter), vesk::CException) << cut;
    }
    // A mark count of 65535 in a block of 3 marks.
    Bytes marks = list;
    // The address at byte 12 leads to the mark block; its count follows the 4-byte length, hence +
    // 4 and + 5.
    uint32_t markStart = be32(list, 12);
    marks[markStart + 4] = 0xFF;
    marks[markStart + 5] = 0xFF;
    expectError([&] { readBytes<PlayListBdmv>(marks); }, "Struct error",
                "PlayListMark: number_of_PlayList_marks exceeds the data");
    // A PlayItem whose length is shorter than its fields.
    Bytes item = list;
    // The PlayList block starts at 58 and the first play item's length 10 bytes further on. The
    // item really needs 32 + 48 = 80 bytes, so 20 ends in the middle of its fields.
    item[68] = 0;
    item[69] = 20;
    EXPECT_THROW(readBytes<PlayListBdmv>(item), CBlurayStructException);

    Bytes map = cat({hex("00 01 10 11 00 07 FF FF FF FF 00 00 00 0E"), zeros(8)});
    EXPECT_THROW(readBytes<EP_map>(map), CBlurayStructException);
    expectError([&] { readBytes<PlayListBdmv>(hex("4D 50 4C 53 30 31 30 30")); }, "Struct error",
                "PlayListBdmv unknown version_number");
    // These four bytes pass the type check; the data ends where the version should follow.
    expectError([&] { readBytes<ClipClpi>(hex("48 44 4D 56")); }, "Struct error", "structure data ends before its fields");
    // Symbol lookup only answers with an empty text for this value, but reading must stop at it.
    expectError([&] { readBytes<NavigationCommand>(hex("50 40 00 02 00 00 00 00 00 00 00 00")); }, "Struct error",
                "NavigationCommand: unknown command");
}

TEST(BdmvEdges, ListsAndPaddingAsTheBytesShowThem) {
    // Secondary audio: three references and a padding byte; two without.
    for (int n : {2, 3}) {
        vesk::P<STN_tableStream_comb_info_secondary_audio> a = vesk::create<STN_tableStream_comb_info_secondary_audio>();
        a->getStreamEntry()->type = 1;
        a->getStreamAttributes()->stream_coding_type = 161;
        a->getStreamAttributes()->audio_language_code = "und";
        for (int k = 0; k < n; ++k) a->primary_audio_stream_id_ref.push_back(uint8_t(k + 1));
        Bytes b = writeBytes(a.get());
        // Skips the 16 bytes of stream entry and attributes, so the comparison starts at the
        // reference count.
        Bytes tail(b.begin() + 16, b.end());
        // Count, reserved byte and three references make 5 bytes, and a sixth evens them out. With
        // two references the 4 bytes need no padding. The count leaves the padding out.
        EXPECT_EQ(tail, n == 3 ? hex("03 00 01 02 03 00") : hex("02 00 01 02"));
    }
    // A sub-play item with three clip entries: count, reserved, three 10-byte entries.
    vesk::P<SubPlayItem> item = subPlayItem(3);
    Bytes b = writeBytes(item.get());
    // The 2-byte length, 28 bytes of fields, count and reserved byte, then 3 * 10 bytes: 62 in
    // all. The count therefore stands at byte 30.
    ASSERT_EQ(b.size(), 2u + 28 + 2 + 30);
    EXPECT_EQ(b[30], 3);
    EXPECT_EQ(b[31], 0);
    EXPECT_EQ(readBytes<SubPlayItem>(b)->clipEntries.size(), 3u);
    // A five-item type 5 sub-path passes when no item has clip entries.
    vesk::P<SubPath> path = vesk::create<SubPath>();
    path->SubPath_type = 5;
    for (int i = 0; i < 5; ++i) path->subPlayItems.append(subPlayItem(0));
    // Type 4 is refused with two items; type 5 has no such limit and must also read back with all
    // five.
    EXPECT_EQ(readBytes<SubPath>(writeBytes(path.get()))->subPlayItems.size(), 5u);

    // The descriptor's parameters: no padding for 2 + 3 bytes or for one even parameter; a byte otherwise.
    struct Params {
        std::vector<const char*> values;
        Bytes tail;
    };
    // One count byte, then a length byte and the text for each parameter. "abc" gives 1 + 4 = 5
    // and is padded to 6; "ab" gives 1 + 3 = 4; both together give 1 + 3 + 4 = 8. Without
    // parameters the count alone is padded to 2.
    for (const Params& p : {Params{{}, hex("00 00")}, Params{{"abc"}, hex("01 03 61 62 63 00")},
                            Params{{"ab"}, hex("01 02 61 62")}, Params{{"ab", "abc"}, hex("02 02 61 62 03 61 62 63")}}) {
        vesk::P<ApplicationDescriptor> d = vesk::create<ApplicationDescriptor>();
        d->application_binding = 3;
        for (const char* v : p.values) d->parameters.push_back(v);
        Bytes bytes = writeBytes(d.get());
        // Compared from the end, because the parameters are written last and their length varies.
        EXPECT_EQ(Bytes(bytes.end() - std::ptrdiff_t(p.tail.size()), bytes.end()), p.tail);
    }
    // Without names the playlist table's body is the flag word alone.
    vesk::P<TableOfAccessiblePlayLists> table = vesk::create<TableOfAccessiblePlayLists>();
    table->access_to_all_flag = true;
    // The length 4 covers only the flag word; no count or name follows it.
    EXPECT_EQ(writeBytes(table.get()), hex("00 00 00 04 00 10 00 00"));
    // A play item that is not multi-angle writes no angles, and still mode 2 writes no still time.
    vesk::P<PlayItem> plain = systemPlayItem();
    // The angle is in the tree, but is_multi_angle stays false.
    plain->getAngles()->angles.append(vesk::create<PlayItemAngle>());
    plain->still_mode = 2;
    plain->still_time = 77;
    Bytes itemBytes = writeBytes(plain.get());
    // Length word, fields and stream table only; an angle would make the item longer.
    EXPECT_EQ(itemBytes.size(), 2u + 32 + 48);
    // Bytes 32 and 33, just before the stream table, are the still time's place: zero, although 77
    // is set.
    EXPECT_EQ(itemBytes[32] << 8 | itemBytes[33], 0);
    // The dump shows the angle that writing leaves out, so it describes the tree rather than the
    // file.
    EXPECT_THAT(dumpText(plain.get()), HasSubstr("<PlayItemAngle "));

    // Files whose type differs are refused before any section.
    for (auto [read, text] : {std::pair<std::function<void()>, const char*>{[] { readBytes<ClipClpi>(hex("48 44 4D 57 30 32 30 30")); }, "ClipClpi: unknown type_indicator"},
                              {[] { readBytes<BDJO>(hex("42 44 4A 4F 30 31 30 30")); }, "BDJO: unknown version_number"},
                              {[] { readBytes<PlayListBdmv>(hex("4D 50 4C 54")); }, "PlayListBdmv unknown type_indicator"}})
        expectError(read, "Struct error", text);
}
