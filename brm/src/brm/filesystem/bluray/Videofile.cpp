/*
 * Turns the muxer's metadata for one encoded clip into the Blu-ray files that describe it, and
 * puts the stream beside them. CVideofile::write drives the run: it reads the metadata, refuses a
 * clip that is too short, builds and stores the clip information and then the playlist, and moves
 * the stream last. Both structures come from the same metadata object and the same small mapping
 * helpers, so their stream ids, formats and end times agree. Chapters and the metadata file must
 * be set before write is called.
 */
#include "brm/filesystem/bluray/Videofile.h"

#include <algorithm>
#include <filesystem>

#include "ffmpeg05_meta/Ffmpeg05Metadata.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/System.h"
#include "vesk/win32/DiskStream.h"

namespace brm::filesystem::bluray {

using namespace brm::structs;

namespace {

// Used for the clip information's program streams and for the playlist's stream entries alike. The
// playlist refers to the clip's streams by these numbers, so both sides have to change together.
constexpr uint16_t kVideoPid = 0x1011;
constexpr uint16_t kAudioPid = 0x1100;

// Keeps the low 32 bits: a negative or larger value wraps instead of failing, so range checks
// belong before the call.
uint32_t low32(int64_t value) { return uint32_t(uint64_t(value)); }

// Only the height decides, so 1080 gives 6 whatever the width. A height outside the four cases
// gives -1, which the callers store unchecked.
int32_t videoFormatOf(int64_t height) {
    switch (low32(height)) {
    case 480: return 3;
    case 576: return 7;
    case 720: return 5;
    case 1080: return 6;
    default: return -1;
    }
}

// Looks at the numerator alone: 24000 gives 1 and 30000 gives 4 without the denominator being
// seen. A numerator of 24 has no case of its own and gets its 2 from the default, as does every
// unlisted value.
int32_t frameRateOf(int64_t numerator) {
    switch (low32(numerator)) {
    case 24000: return 1;
    case 30000: return 4;
    case 25: return 3;
    default: return 2;
    }
}

// Six channels are the one special case; mono, stereo and any other count all give 3.
int32_t presentationOf(int64_t channels) { return low32(channels) == 6 ? 6 : 3; }

// The end mark; the playlist is refused unless it lies after the start.
int64_t endMarkOf(int64_t lastPts) { return (lastPts - 1000) / 2; }

// Puts the name in place of "%s" and resolves the result against the folder, so the formats must
// be relative paths such as "BDMV/PLAYLIST/%s.mpls".
vesk::P<vesk::IURI> resolve(const vesk::IURI* folder, const vesk::String& format, const vesk::String& name) {
    vesk::String relative = format.replaceNarrow("%s", name.toStdString().c_str());
    vesk::P<vesk::IURI> reference = vesk::create<vesk::CURI>(relative);
    return vesk::create<vesk::CURI>(folder, reference.get());
}

vesk::String pathOf(const vesk::IURI* uri) { return vesk::getGlobal<vesk::ISystem>()->pathFromURI(uri, 0); }

// Replaces the file with the structure and copies it to its backup place.
void writeStructureFile(IBlurayStruct* structure, const vesk::IURI* folder, const vesk::String& name,
                        const char* mainFormat, const char* backupFormat,
                        std::vector<vesk::P<vesk::IURI>>* writtenFiles) {
    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    vesk::P<vesk::IURI> main = resolve(folder, mainFormat, name);
    vesk::P<vesk::IURI> backup = resolve(folder, backupFormat, name);
    std::error_code ignored;
    // Errors are dropped here, so a folder that could not be made is not reported at this point.
    std::filesystem::create_directories(std::filesystem::path(pathOf(main.get()).toStdString()).parent_path(), ignored);
    std::filesystem::create_directories(std::filesystem::path(pathOf(backup.get()).toStdString()).parent_path(), ignored);
    system->deleteFile(main.get());
    {
        vesk::P<vesk::win32::CDiskOutStream> out = vesk::create<vesk::win32::CDiskOutStream>(*main, 0, 2, false);
        try {
            // A throwing write closes the stream and passes the exception on, so neither the
            // backup copy nor the entries in the written list are made for a half-written file.
            structure->write(out.get());
        } catch (...) {
            out->close();
            throw;
        }
        // Closed before the copy below, so that the backup is taken from the finished file.
        out->close();
    }
    system->copyFile(main.get(), backup.get(), true);
    if (writtenFiles) {
        // The list receives paths relative to the disc's root, not the resolved ones used for
        // writing. A null list means the caller keeps no record.
        writtenFiles->push_back(vesk::create<vesk::CURI>(vesk::String(mainFormat).replaceNarrow("%s", name.toStdString().c_str())));
        writtenFiles->push_back(vesk::create<vesk::CURI>(vesk::String(backupFormat).replaceNarrow("%s", name.toStdString().c_str())));
    }
}

vesk::P<ProgramInfoSequenceStream> programStream(uint16_t pid) {
    vesk::P<ProgramInfoSequenceStream> stream = vesk::create<ProgramInfoSequenceStream>();
    stream->stream_PID = pid;
    return stream;
}

vesk::P<STN_tableStream> stnStream(uint16_t pid) {
    vesk::P<STN_tableStream> stream = vesk::create<STN_tableStream>();
    stream->getStreamEntry()->type = 1;
    stream->getStreamEntry()->ref_to_stream_PID_of_mainClip = pid;
    return stream;
}

vesk::P<PlayListMarkItem> mark(int64_t time) {
    vesk::P<PlayListMarkItem> item = vesk::create<PlayListMarkItem>();
    item->mark_type = 1;
    // Provisional: createPlayList overwrites it once the play item has its id.
    item->ref_to_PlayItem_id = 0;
    item->mark_time_stamp = low32(time);
    item->entry_ES_PID = 0xFFFF;
    return item;
}

}  // namespace

// Describes the clip as one unbroken time sequence with one program of one video and one audio
// stream. Nothing is written to disk here.
vesk::P<ClipClpi> createClipInformation(const ffmpeg05_meta::CFfmpeg05MetadataBase& metadata) {
    vesk::P<ClipClpi> clip = vesk::create<ClipClpi>();
    vesk::P<ClipInfo> info = clip->getClipInfo();
    info->Clip_stream_type = 1;
    info->application_type = 1;
    info->TS_recording_rate = low32(metadata.getTsRecordingRate());
    info->number_of_source_packets = low32(metadata.getNumberOfStreamPackets());

    vesk::P<SequenceInfoATC> atc = vesk::create<SequenceInfoATC>();
    vesk::P<SequenceInfoSTC> stc = vesk::create<SequenceInfoSTC>();
    stc->PCR_PID = 0x1001;
    stc->presentation_start_time = kClipStart;
    // Time stamps in the metadata run at twice the rate of the 45 kHz clip times, hence the shift:
    // a last_pts of 54901000 becomes 27450500. The playlist's OUT_time is derived in the same way
    // and must stay equal to this.
    stc->presentation_end_time = low32(metadata.getLastPts() >> 1);
    atc->stcSequences.append(stc);
    clip->getSequenceInfo()->atcSequences.append(atc);

    vesk::P<ProgramInfoSequence> program = vesk::create<ProgramInfoSequence>();
    program->program_map_PID = 0x0100;
    vesk::P<ProgramInfoSequenceStream> video = programStream(kVideoPid);
    vesk::P<StreamCodingInfo> v = video->getStreamCodingInfo();
    v->stream_coding_type = 2;
    v->video_format = videoFormatOf(metadata.getHeight());
    v->frame_rate = frameRateOf(metadata.getFrameRateNum());
    v->aspect_ratio = 3;
    program->streams.append(video);
    vesk::P<ProgramInfoSequenceStream> audio = programStream(kAudioPid);
    vesk::P<StreamCodingInfo> a = audio->getStreamCodingInfo();
    a->stream_coding_type = 0x80;
    a->audio_presentation_type = presentationOf(metadata.getChannelCount());
    a->sampling_frequency = 1;
    a->audio_language_code = "und";
    program->streams.append(audio);
    clip->getProgramInfo()->sequences.append(program);

    clip->getCPI()->CPI_type = 1;
    std::vector<EpKeyFrame> frames;
    // Key frames are copied in the metadata's order, neither sorted nor filtered, into the form
    // the entry point map builder takes.
    for (size_t i = 0; i < metadata.getKeyFrameCount(); ++i) {
        const ffmpeg05_meta::SKeyFrame& k = metadata.getKeyFrame(i);
        frames.push_back({k.pts, k.pkt, k.srcpkt, k.dstpacket});
    }
    clip->getCPI()->getEPMap()->streams.append(makeVideoEpMapStream(frames));
    return clip;
}

vesk::P<PlayListBdmv> createPlayList(const vesk::String& clipName, const ffmpeg05_meta::CFfmpeg05MetadataBase& metadata,
                                     const std::vector<double>& chapters) {
    // The end mark lies a little before the clip's own end: for a last_pts of 54901000 it is
    // (54901000 - 1000) / 2 = 27450000, 500 ticks under the OUT_time of 27450500 and 10 s after
    // the clip's start.
    int64_t end = endMarkOf(metadata.getLastPts());
    vesk::P<PlayListBdmv> list = vesk::create<PlayListBdmv>();
    list->getAppInfoPlayList()->PlayList_playback_type = 1;
    vesk::P<PlayItem> item = vesk::create<PlayItem>();
    item->Clip_Information_file_name = clipName;
    item->Clip_codec_identifier = "M2TS";
    item->connection_condition = 1;
    item->IN_time = kClipStart;
    item->OUT_time = low32(metadata.getLastPts() >> 1);
    vesk::P<STN_tableStream> video = stnStream(kVideoPid);
    vesk::P<Stream_attributes> va = video->getStreamAttributes();
    va->stream_coding_type = 2;
    va->video_format = videoFormatOf(metadata.getHeight());
    va->frame_rate = frameRateOf(metadata.getFrameRateNum());
    item->getSTNTable()->primaryVideoStreams.append(video);
    vesk::P<STN_tableStream> audio = stnStream(kAudioPid);
    vesk::P<Stream_attributes> aa = audio->getStreamAttributes();
    aa->stream_coding_type = 128;
    aa->audio_presentation_type = presentationOf(metadata.getChannelCount());
    aa->sampling_frequency = 1;
    aa->audio_language_code = "und";
    item->getSTNTable()->primaryAudioStreams.append(audio);
    int32_t itemId = list->getPlayList()->playItems.append(item);

    // Marks ascend, and a chapter outside the clip gets none.
    std::vector<int64_t> times;
    // Chapter seconds count from the clip's start. With that end mark, a chapter at 5 s becomes
    // 225000 ticks and a mark at 27225000, while one at 10 s reaches 450000 ticks, equals the end
    // and is dropped. The negated comparison also rejects NaN, and both tests come before the
    // cast, which is undefined for a double too large for the integer.
    for (double seconds : chapters) {
        double ticks = seconds * 45000.0;
        if (!(ticks >= 0) || ticks >= double(end - kClipStart)) continue;
        times.push_back(kClipStart + int64_t(ticks));
    }
    // Chapters may be added in any order; the start and end marks enclose the sorted ones.
    std::stable_sort(times.begin(), times.end());
    vesk::P<PlayListMark> marks = list->getPlayListMark();
    marks->marks.append(mark(kClipStart));
    for (int64_t t : times) marks->marks.append(mark(t));
    marks->marks.append(mark(end));
    // Every mark must name the play item it belongs to, and that id is known only from the append
    // above.
    for (auto& m : marks->marks) m->ref_to_PlayItem_id = uint16_t(itemId);
    return list;
}

// The written list is borrowed, not owned: it must be null or outlive the last call of write.
CVideofile::CVideofile(const vesk::String& name, const vesk::P<vesk::IURI>& streamFile,
                       std::vector<vesk::P<vesk::IURI>>* writtenFiles, bool flag)
    : m_name(name), m_streamFile(streamFile), m_flag(flag), m_writtenFiles(writtenFiles) {}

void CVideofile::write(const vesk::IURI* outputFolder) {
    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    vesk::String path = m_metadataFile ? pathOf(m_metadataFile.get()) : vesk::String("");
    ffmpeg05_meta::CFfmpeg05Metadata metadata;
    // Without a metadata file the read is skipped, and the same error is thrown with an empty
    // path.
    if (!m_metadataFile || !metadata.read(std::filesystem::path(path.toStdString()))) {
        std::string reason;
        // Narrows the reader's wide text to ASCII, with a question mark for each character beyond
        // it.
        for (wchar_t c : metadata.getLastError()) reason.push_back(c < 0x80 ? char(c) : '?');
        throw CError(vesk::String("could not read metadata for videofile: ") + path,
                     vesk::String::fromStdString("error reading metadata\n\n" + reason));
    }
    // A clip that ends before it starts would get an end mark below its start.
    if (endMarkOf(metadata.getLastPts()) <= int64_t(kClipStart))
        throw CError(vesk::String("the clip ends before its start: ") + m_name,
                     "last_pts " + vesk::String::fromInt64(metadata.getLastPts()));

    // Nothing has been written up to here, so bad metadata leaves the output folder and the stream
    // untouched. The smallest accepted last_pts follows from the check above: 54001000 gives an
    // end mark of exactly 27000000 and is refused, 54001002 gives 27000001 and passes.
    vesk::P<ClipClpi> clip = createClipInformation(metadata);
    writeStructureFile(clip.get(), outputFolder, m_name, "BDMV/CLIPINF/%s.clpi", "BDMV/BACKUP/CLIPINF/%s.clpi",
                       m_writtenFiles);
    vesk::P<PlayListBdmv> list = createPlayList(m_name, metadata, m_chapters);
    writeStructureFile(list.get(), outputFolder, m_name, "BDMV/PLAYLIST/%s.mpls", "BDMV/BACKUP/PLAYLIST/%s.mpls",
                       m_writtenFiles);

    vesk::P<vesk::IURI> stream = resolve(outputFolder, "BDMV/STREAM/%s.m2ts", m_name);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(pathOf(stream.get()).toStdString()).parent_path(), ignored);
    // A move, not a copy, and done last, so a failure while writing the structures leaves the
    // encoded stream where it was. The member keeps naming the old place afterwards.
    system->moveFile(m_streamFile.get(), stream.get(), true);
    if (m_writtenFiles)
        m_writtenFiles->push_back(vesk::create<vesk::CURI>(vesk::String("BDMV/STREAM/") + m_name + ".m2ts"));
}

vesk::P<IVideofile> createVideofile(const vesk::String& name, const vesk::P<vesk::IURI>& streamFile,
                                    std::vector<vesk::P<vesk::IURI>>* writtenFiles, bool flag) {
    return vesk::create<CVideofile>(name, streamFile, writtenFiles, flag);
}

}  // namespace brm::filesystem::bluray
