/*
 * Reads, writes and dumps the table of streams that belongs to a play item. Each stream is a
 * Stream_entry, which says where the stream is found, followed by Stream_attributes, which say how
 * it is coded; both carry their own 8-bit length. The secondary audio and video streams reuse this
 * pair and append lists of stream numbers. STN_table stores all the counts first and then the
 * streams group by group, so the order of the groups is the only thing that tells them apart.
 */
#include "brm/structs/Stn.h"

#include <tinyxml.h>

#include "brm/structs/Enums.h"

namespace brm::structs {

using dump::CElement;

void Stream_entry::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u8(in));
    uint8_t value = io::u8(body.get());
    // Tested before it is stored: the last branch below takes whatever is neither 1 nor 2 as type
    // 3 and relies on nothing else getting through.
    if (value == 0 || value > 3) structError("Stream_entry: unknown type");
    type = value;
    // All three branches use up 8 bytes after the type. Fields that belong to another type are not
    // reset and keep what they held before.
    if (type == 1) {
        ref_to_stream_PID_of_mainClip = io::u16(body.get());
        io::skip(body.get(), 6);
    } else if (type == 2) {
        ref_to_SubPath_id = io::u8(body.get());
        ref_to_subClip_entry_id = io::u8(body.get());
        ref_to_stream_PID_of_subClip = io::u16(body.get());
        io::skip(body.get(), 4);
    } else {
        ref_to_SubPath_id = io::u8(body.get());
        ref_to_stream_PID_of_mainClip = io::u16(body.get());
        io::skip(body.get(), 5);
    }
    io::leave(body.get());
}

// The unused bytes are filled so that the body is 9 bytes for any type: 1 + 2 + 6, 1 + 1 + 1 + 2 +
// 4 or 1 + 1 + 2 + 5. With the length byte an entry takes 10.
void Stream_entry::write(vesk::IOutStream* out) {
    // Both checks come before any output. The first merely gives an unset type its own message, as
    // the second would catch -1 too.
    if (type == -1) structError("Stream_entry: type is undefined");
    if (type < 1 || type > 3) structError("Stream_entry: unknown field in type");
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::u8(body.get(), uint32_t(type));
    if (type == 1) {
        io::u16(body.get(), ref_to_stream_PID_of_mainClip);
        io::zeros(body.get(), 6);
    } else if (type == 2) {
        io::u8(body.get(), ref_to_SubPath_id);
        io::u8(body.get(), ref_to_subClip_entry_id);
        io::u16(body.get(), ref_to_stream_PID_of_subClip);
        io::zeros(body.get(), 4);
    } else {
        io::u8(body.get(), ref_to_SubPath_id);
        io::u16(body.get(), ref_to_stream_PID_of_mainClip);
        io::zeros(body.get(), 5);
    }
    io::body(out, body.get(), 8);
}

void Stream_entry::toXml(TiXmlNode* parent) {
    CElement e("Stream_entry");
    dump::symbolOnly(e, "type", type, Enum::StreamEntryType);
    // Unlike write(), the dump accepts an unset type: no branch matches and just the type itself
    // is shown.
    if (type == 1) {
        e.num("ref_to_stream_PID_of_mainClip", ref_to_stream_PID_of_mainClip);
    } else if (type == 2) {
        e.num("ref_to_SubPath_id", ref_to_SubPath_id)
            .num("ref_to_subClip_entry_id", ref_to_subClip_entry_id)
            .num("ref_to_stream_PID_of_subClip", ref_to_stream_PID_of_subClip);
    } else if (type == 3) {
        e.num("ref_to_SubPath_id", ref_to_SubPath_id).num("ref_to_stream_PID_of_mainClip", ref_to_stream_PID_of_mainClip);
    }
    e.appendTo(parent);
}

void Stream_attributes::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u8(in));
    vesk::IInStream* b = body.get();
    int32_t coding = io::u8(b);
    if (!isValid(Enum::StreamCodingType, coding)) structError("Stream_attributes: unknown stream_coding_type");
    stream_coding_type = coding;
    // The coding type decides the layout of the rest. A valid type that belongs to none of the
    // five families has no further fields here.
    if (isVideoCoding(coding)) {
        // Two values share the byte: 0x61 is video_format 6 in the upper half and frame_rate 1 in
        // the lower. Both halves are checked before either is stored.
        uint8_t v = io::u8(b);
        if (!isValid(Enum::VideoFormat, v >> 4)) structError("Stream_Attributes: unknown video_format");
        if (!isValid(Enum::FrameRate, v & 15)) structError("Stream_Attributes: unknown frame_rate");
        video_format = v >> 4;
        frame_rate = v & 15;
        io::skip(b, 3);
    } else if (isAudioCoding(coding)) {
        uint8_t v = io::u8(b);
        if (!isValid(Enum::AudioPresentationType, v >> 4))
            structError("Stream_Attributes: unknown audio_presentation_type");
        if (!isValid(Enum::SamplingFrequency, v & 15)) structError("Stream_Attributes: unknown sampling_frequency");
        audio_presentation_type = v >> 4;
        sampling_frequency = v & 15;
        audio_language_code = io::chars(b, 3);
    } else if (isPresentationGraphicsCoding(coding)) {
        // For graphics the language code comes first and the spare byte last; text subtitles below
        // have the character code first instead.
        PG_language_code = io::chars(b, 3);
        io::skip(b, 1);
    } else if (isInteractiveGraphicsCoding(coding)) {
        IG_language_code = io::chars(b, 3);
        io::skip(b, 1);
    } else if (isTextSubtitleCoding(coding)) {
        int32_t code = io::u8(b);
        if (!isValid(Enum::CharacterCode, code)) structError("Stream_Attributes: unknown character_code");
        character_code = code;
        textST_language_code = io::chars(b, 3);
    }
    io::leave(b);
}

void Stream_attributes::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    vesk::IOutStream* b = body.get();
    int32_t coding = stream_coding_type;
    // The low bits as they are: the writers of this program set valid values.
    io::u8(b, uint32_t(coding));
    // Each family fills 4 bytes after the coding type, so these bodies are 5 bytes long. The & 15
    // keeps a value from spilling into the other half of the byte.
    if (isVideoCoding(coding)) {
        io::u8(b, uint32_t(video_format & 15) << 4 | uint32_t(frame_rate & 15));
        io::zeros(b, 3);
    } else if (isAudioCoding(coding)) {
        io::u8(b, uint32_t(audio_presentation_type & 15) << 4 | uint32_t(sampling_frequency & 15));
        io::chars(b, audio_language_code, 3);
    } else if (isPresentationGraphicsCoding(coding)) {
        io::chars(b, PG_language_code, 3);
        io::zeros(b, 1);
    } else if (isInteractiveGraphicsCoding(coding)) {
        io::chars(b, IG_language_code, 3);
        io::zeros(b, 1);
    } else if (isTextSubtitleCoding(coding)) {
        io::u8(b, uint32_t(character_code));
        io::chars(b, textST_language_code, 3);
    }
    io::body(out, body.get(), 8);
}

void Stream_attributes::toXml(TiXmlNode* parent) {
    CElement e("Stream_attributes");
    int32_t coding = stream_coding_type;
    dump::symbolOnly(e, "stream_coding_type", coding, Enum::StreamCodingType);
    if (isVideoCoding(coding)) {
        dump::symbolOnly(e, "frame_rate", frame_rate, Enum::FrameRate);
        dump::symbolOnly(e, "video_format", video_format, Enum::VideoFormat);
    } else if (isAudioCoding(coding)) {
        dump::symbolOnly(e, "audio_presentation_type", audio_presentation_type, Enum::AudioPresentationType);
        dump::symbolOnly(e, "sampling_frequency", sampling_frequency, Enum::SamplingFrequency);
        e.text("audio_language_code", audio_language_code);
    } else if (isPresentationGraphicsCoding(coding)) {
        e.text("PG_language_code", PG_language_code);
    } else if (isInteractiveGraphicsCoding(coding)) {
        e.text("PG_language_code", IG_language_code);
    } else if (isTextSubtitleCoding(coding)) {
        dump::symbolOnly(e, "character_code", character_code, Enum::CharacterCode);
    }
    e.appendTo(parent);
}

void STN_tableStream::read(vesk::IInStream* in) {
    // Fresh objects on each read(), so fields of a type that the stream no longer has cannot
    // linger.
    m_entry = vesk::create<Stream_entry>();
    m_entry->read(in);
    m_attributes = vesk::create<Stream_attributes>();
    m_attributes->read(in);
}

// The pair has no common length field, hence io::copy(). If the entry has no valid type, the error
// comes before anything reaches out.
void STN_tableStream::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    m_entry->write(body.get());
    m_attributes->write(body.get());
    io::copy(out, body.get());
}

// Adds the common part to an element the caller owns. It is separate from toXml() so that the
// secondary streams can put their lists into the same element.
void STN_tableStream::fill(TiXmlElement* element) {
    m_entry->toXml(element);
    m_attributes->toXml(element);
}

void STN_tableStream::toXml(TiXmlNode* parent) {
    CElement e("STN_tableStream");
    fill(e.get());
    e.appendTo(parent);
}

namespace {

// A list is a count, a spare byte, the numbers and a filler byte if the count is odd, so it always
// has an even size: three numbers take 1 + 1 + 3 + 1 = 6 bytes and two take 4.
void readIds(vesk::IInStream* in, std::vector<uint8_t>& ids) {
    uint8_t count = io::u8(in);
    io::skip(in, 1);
    io::checkCount(in, count, 1, "STN_tableStream: number of stream id references exceeds the data");
    ids.clear();
    for (uint8_t i = 0; i < count; ++i) ids.push_back(io::u8(in));
    // Without this skip, whatever follows an odd list would be read one byte early.
    if (count % 2) io::skip(in, 1);
}

void writeIds(vesk::IOutStream* out, const std::vector<uint8_t>& ids) {
    io::u8(out, countToUInt8(uint32_t(ids.size())));
    io::u8(out, 0);
    io::bytes(out, ids);
    // Must use the same odd test as readIds(); an empty list is even and takes just its two
    // leading bytes.
    if (ids.size() % 2) io::u8(out, 0);
}

// Adds one ref element per number. An empty list still shows as an empty element.
void dumpIds(TiXmlElement* parent, const char* name, const std::vector<uint8_t>& ids) {
    CElement e(name);
    for (uint8_t id : ids) {
        CElement ref("ref");
        ref.num("id", id);
        ref.appendTo(e.get());
    }
    e.appendTo(parent);
}

}  // namespace

void STN_tableStream_comb_info_secondary_audio::read(vesk::IInStream* in) {
    // The qualified name calls the base version; a plain read(in) would call this function again
    // without end.
    STN_tableStream::read(in);
    readIds(in, primary_audio_stream_id_ref);
}

void STN_tableStream_comb_info_secondary_audio::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    STN_tableStream::write(body.get());
    writeIds(body.get(), primary_audio_stream_id_ref);
    io::copy(out, body.get());
}

// Keeps the element name of the base class, so in the dump a secondary audio stream is recognized
// by its list and not by its name.
void STN_tableStream_comb_info_secondary_audio::toXml(TiXmlNode* parent) {
    CElement e("STN_tableStream");
    fill(e.get());
    dumpIds(e.get(), "primary_audio_stream_id_ref", primary_audio_stream_id_ref);
    e.appendTo(parent);
}

void STN_tableStream_comb_info_secondary_video::read(vesk::IInStream* in) {
    STN_tableStream::read(in);
    // The two lists have the same form and nothing marks which is which, so the order here and in
    // write() must agree.
    readIds(in, secondary_audio_stream_id_ref);
    readIds(in, PiP_PG_textST_stream_id_ref);
}

void STN_tableStream_comb_info_secondary_video::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    STN_tableStream::write(body.get());
    writeIds(body.get(), secondary_audio_stream_id_ref);
    writeIds(body.get(), PiP_PG_textST_stream_id_ref);
    io::copy(out, body.get());
}

void STN_tableStream_comb_info_secondary_video::toXml(TiXmlNode* parent) {
    CElement e("STN_tableStream");
    fill(e.get());
    dumpIds(e.get(), "secondary_audio_stream_id_ref", secondary_audio_stream_id_ref);
    dumpIds(e.get(), "PiP_PG_textST_stream_id_ref", PiP_PG_textST_stream_id_ref);
    e.appendTo(parent);
}

namespace {

template <class T>
void readStreams(vesk::IInStream* in, CList<T>& list, uint32_t count, int64_t entrySize) {
    // entrySize is the least a stream can take, not its usual size: one with a full entry and
    // video attributes has 10 + 6 = 16 bytes. A larger minimum could refuse short but readable
    // data.
    io::checkCount(in, count, entrySize, "STN_table: number of stream entries exceeds the data");
    list.clear();
    for (uint32_t i = 0; i < count; ++i) {
        vesk::P<T> stream = vesk::create<T>();
        stream->read(in);
        list.append(stream);
    }
}

}  // namespace

void STN_table::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u16(in));
    vesk::IInStream* b = body.get();
    io::skip(b, 2);
    uint8_t counts[7];
    // The counts stand in the order primary video, primary audio, PG and text subtitles, IG,
    // secondary audio, secondary video, then a second count for the PG group. The indexes below
    // depend on it.
    for (uint8_t& count : counts) count = io::u8(b);
    io::skip(b, 5);
    // Smallest streams: two length bytes with one byte each; the secondary ones add two count bytes per list.
    readStreams(b, primaryVideoStreams, counts[0], 4);
    readStreams(b, primaryAudioStreams, counts[1], 4);
    // Two counts feed this one list and just their sum is kept: 10 and 2 give twelve streams,
    // which write() stores as 12 and 0.
    readStreams(b, PGTextSTStreams, uint32_t(counts[2]) + counts[6], 4);
    readStreams(b, IGStreams, counts[3], 4);
    readStreams(b, secondaryAudioStreams, counts[4], 6);
    readStreams(b, secondaryVideoStreams, counts[5], 8);
    io::leave(b);
}

void STN_table::write(vesk::IOutStream* out) {
    uint32_t pg = PGTextSTStreams.size();
    // The group has two count bytes, so 255 + 255 = 510 streams is the most it can hold.
    if (pg > 510) structError("STN_table m_aPGTextSTStream-table contains to much entries");
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    vesk::IOutStream* b = body.get();
    io::u16(b, 0);
    io::u8(b, countToUInt8(primaryVideoStreams.size()));
    io::u8(b, countToUInt8(primaryAudioStreams.size()));
    // The first count is filled up before the second is used: 300 streams are stored as 255 here
    // and 45 in the last count.
    io::u8(b, pg <= 255 ? pg : 255);
    io::u8(b, countToUInt8(IGStreams.size()));
    io::u8(b, countToUInt8(secondaryAudioStreams.size()));
    io::u8(b, countToUInt8(secondaryVideoStreams.size()));
    io::u8(b, pg <= 255 ? 0 : pg - 255);
    io::zeros(b, 5);
    // The groups must follow in the order in which read() takes them, which is not quite that of
    // the list of counts, as the seventh count has no group of its own.
    for (auto& s : primaryVideoStreams) s->write(b);
    for (auto& s : primaryAudioStreams) s->write(b);
    for (auto& s : PGTextSTStreams) s->write(b);
    for (auto& s : IGStreams) s->write(b);
    for (auto& s : secondaryAudioStreams) s->write(b);
    for (auto& s : secondaryVideoStreams) s->write(b);
    io::body(out, body.get(), 16);
}

void STN_table::toXml(TiXmlNode* parent) {
    CElement e("STN_table");
    // The streams of all groups become direct children of one element, without wrappers, so the
    // group of a stream shows just in its position and content.
    for (auto& s : primaryVideoStreams) s->toXml(e.get());
    for (auto& s : primaryAudioStreams) s->toXml(e.get());
    for (auto& s : PGTextSTStreams) s->toXml(e.get());
    for (auto& s : IGStreams) s->toXml(e.get());
    for (auto& s : secondaryAudioStreams) s->toXml(e.get());
    for (auto& s : secondaryVideoStreams) s->toXml(e.get());
    e.appendTo(parent);
}

}  // namespace brm::structs
