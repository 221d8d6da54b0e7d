/*
 * Reads, writes and dumps to XML the clip information file, from the header in ClipClpi down to
 * single stream and sequence entries. ClipClpi::read goes through the parts in file order with the
 * help of the header's addresses, and each part then reads its own children. Writing runs the
 * other way: parts are first built in memory, because lengths and addresses stand in front of the
 * data they describe. Each read and write pair must keep the same field order and widths, since
 * nothing in the data names the fields. Codes are checked against the enum tables on reading, and
 * -1 stands for a code that has not been set.
 */
#include "brm/structs/Clip.h"

#include <tinyxml.h>

#include "brm/structs/Enums.h"

namespace brm::structs {

using dump::CElement;

// ---- ISRC, StreamCodingInfo

void ISRC::read(vesk::IInStream* in) {
    // The four parts have fixed widths of 2, 3, 2 and 5 characters, so an ISRC takes 12 bytes and
    // needs no length or separators.
    country_code = io::chars(in, 2);
    copyright_holder = io::chars(in, 3);
    recording_year = io::chars(in, 2);
    recording_number = io::chars(in, 5);
}

void ISRC::write(vesk::IOutStream* out) {
    io::chars(out, country_code, 2);
    io::chars(out, copyright_holder, 3);
    io::chars(out, recording_year, 2);
    io::chars(out, recording_number, 5);
}

void ISRC::toXml(TiXmlNode* parent) {
    CElement e("ISRC");
    e.text("country_code", country_code)
        .text("copyright_holder", copyright_holder)
        .text("recording_year", recording_year)
        .text("recording_number", recording_number);
    e.appendTo(parent);
}

// The body sits behind an 8-bit length, and its layout after the first byte depends on the coding
// type. Only the fields of the branch taken are set; those of the other kinds keep the values they
// had before.
void StreamCodingInfo::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u8(in));
    vesk::IInStream* b = body.get();
    int32_t coding = io::u8(b);
    // This check has to come before the branches, because the last of them has no test of its own
    // and takes whatever valid code is left over.
    if (!isValid(Enum::StreamCodingType, coding)) structError("StreamCodingInfo: unknown stream_coding_type");
    stream_coding_type = coding;
    if (isVideoCoding(coding)) {
        // Two codes share one byte, the format in the upper four bits and the rate in the lower
        // four: 0x61 gives video_format 6 and frame_rate 1.
        uint8_t v = io::u8(b);
        if (!isValid(Enum::VideoFormat, v >> 4)) structError("StreamCodingInfo: unknown video_format");
        if (!isValid(Enum::FrameRate, v & 15)) structError("StreamCodingInfo: unknown frame_rate");
        video_format = v >> 4;
        frame_rate = v & 15;
        uint8_t a = io::u8(b);
        if (!isValid(Enum::AspectRatio, a >> 4)) structError("StreamCodingInfo: unknown aspect_ratio");
        aspect_ratio = a >> 4;
        // The flag is bit 1, so the mask is 2; the other low bits are ignored here and written as
        // zero.
        cc_flag = (a & 2) != 0;
        // Fills the video branch up to four bytes. The audio branch uses 1 + 3, graphics 3 + 1 and
        // text 1 + 3, so the ISRC begins at the same offset for every coding.
        io::skip(b, 2);
    } else if (isAudioCoding(coding)) {
        uint8_t v = io::u8(b);
        if (!isValid(Enum::AudioPresentationType, v >> 4))
            structError("StreamCodingInfo: unknown audio_presentation_type");
        if (!isValid(Enum::SamplingFrequency, v & 15)) structError("StreamCodingInfo: unknown sampling_frequency");
        audio_presentation_type = v >> 4;
        sampling_frequency = v & 15;
        audio_language_code = io::chars(b, 3);
    } else if (isPresentationGraphicsCoding(coding)) {
        PG_language_code = io::chars(b, 3);
        io::skip(b, 1);
    } else if (isInteractiveGraphicsCoding(coding)) {
        IG_language_code = io::chars(b, 3);
        io::skip(b, 1);
    } else {
        // Reached by valid codings that are neither video, audio nor graphics; write tests for
        // text subtitles by name instead.
        int32_t code = io::u8(b);
        if (!isValid(Enum::CharacterCode, code)) structError("StreamCodingInfo: unknown character_code");
        character_code = code;
        textST_language_code = io::chars(b, 3);
    }
    // A new object replaces the old one, so a pointer taken from getISRC before the read no longer
    // belongs to this structure.
    m_isrc = vesk::create<ISRC>();
    m_isrc->read(b);
    // With these four bytes the body comes to 1 + 4 + 12 + 4 = 21 bytes.
    io::skip(b, 4);
    io::leave(b);
}

void StreamCodingInfo::write(vesk::IOutStream* out) {
    int32_t coding = stream_coding_type;
    // The coding type picks the layout, so without it nothing can be written. The codes each
    // branch needs are checked in the same way, since -1 masked to four bits would otherwise pass
    // as 15.
    if (coding == -1) structError("StreamCodingInfo::write undefined stream_coding_type");
    // The body is collected in memory because its length has to be written before it.
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    vesk::IOutStream* b = body.get();
    io::u8(b, uint32_t(coding));
    bool known = true;
    if (isVideoCoding(coding)) {
        if (video_format == -1) structError("StreamCodingInfo::write undefined video_format");
        if (frame_rate == -1) structError("StreamCodingInfo::write undefined frame_rate");
        if (aspect_ratio == -1) structError("StreamCodingInfo::write undefined aspect_ratio");
        // Reverses the split made in read: format 6 and rate 1 give 0x60 | 0x01 = 0x61. The masks
        // keep a larger value from spilling into the neighbouring code.
        io::u8(b, uint32_t(video_format & 15) << 4 | uint32_t(frame_rate & 15));
        io::u8(b, uint32_t(aspect_ratio & 15) << 4 | (cc_flag ? 2 : 0));
        io::zeros(b, 2);
    } else if (isAudioCoding(coding)) {
        if (audio_presentation_type == -1) structError("StreamCodingInfo::write undefined audio_presentation_type");
        if (sampling_frequency == -1) structError("StreamCodingInfo::write undefined sampling_frquency");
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
    } else {
        // For a coding outside the five groups the body ends after the type byte, as there is no
        // layout to follow.
        known = false;
    }
    if (known) {
        m_isrc->write(b);
        io::zeros(b, 4);
    }
    // The 8 is the width of the length field in bits and must match the io::u8 that read passes to
    // io::enter.
    io::body(out, body.get(), 8);
}

void StreamCodingInfo::toXml(TiXmlNode* parent) {
    CElement e("StreamCodingInfo");
    int32_t coding = stream_coding_type;
    dump::symbolOnly(e, "stream_coding_type", coding, Enum::StreamCodingType);
    // The fields that depend on the coding go into a child element of their own, chosen by the
    // same tests as in write.
    CElement data("data");
    bool known = true;
    if (isVideoCoding(coding)) {
        dump::symbolOnly(data, "video_format", video_format, Enum::VideoFormat);
        dump::symbolOnly(data, "frame_rate", frame_rate, Enum::FrameRate);
        dump::symbolOnly(data, "aspect_ratio", aspect_ratio, Enum::AspectRatio);
        data.flag("cc_flag", cc_flag);
    } else if (isAudioCoding(coding)) {
        dump::symbolOnly(data, "audio_presentation_type", audio_presentation_type, Enum::AudioPresentationType);
        dump::symbolOnly(data, "sampling_frequency", sampling_frequency, Enum::SamplingFrequency);
        data.text("audio_language_code", audio_language_code);
    } else if (isPresentationGraphicsCoding(coding)) {
        data.text("PG_language_code", PG_language_code);
    } else if (isInteractiveGraphicsCoding(coding)) {
        data.text("IG_language_code", IG_language_code);
    } else if (isTextSubtitleCoding(coding)) {
        dump::symbolOnly(data, "character_code", character_code, Enum::CharacterCode);
        data.text("textST_language_code", textST_language_code);
    } else {
        known = false;
    }
    // The ISRC is dumped inside the data element, under the same condition by which write includes
    // it.
    if (known) m_isrc->toXml(data.get());
    data.appendTo(e.get());
    e.appendTo(parent);
}

// ---- Program and sequence information

void ProgramInfoSequenceStream::read(vesk::IInStream* in) {
    stream_PID = io::u16(in);
    // Starting from a new object keeps values of an earlier read out of this one, which matters
    // because StreamCodingInfo::read sets only the fields of its own coding.
    m_coding = vesk::create<StreamCodingInfo>();
    m_coding->read(in);
}

void ProgramInfoSequenceStream::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::u16(body.get(), stream_PID);
    m_coding->write(body.get());
    // Copied without a length in front: an entry of this kind ends where its coding information
    // ends, and that part carries its own length.
    io::copy(out, body.get());
}

void ProgramInfoSequenceStream::toXml(TiXmlNode* parent) {
    CElement e("ProgramInfoSequenceStream");
    e.num("stream_PID", stream_PID);
    m_coding->toXml(e.get());
    e.appendTo(parent);
}

namespace {

// Replaces the list with count entries read one after the other. The count is checked first, so a
// false number is reported before the list is cleared or any entry is created. entrySize is the
// smallest size an entry can have, not always its real one: three entries of at least 14 bytes
// need 42 bytes of data.
template <class T>
void readEntries(vesk::IInStream* in, CList<T>& list, uint32_t count, int64_t entrySize, const char* description) {
    io::checkCount(in, count, entrySize, description);
    list.clear();
    for (uint32_t i = 0; i < count; ++i) {
        vesk::P<T> entry = vesk::create<T>();
        entry->read(in);
        list.append(entry);
    }
}

// Writes the entries alone. The caller has to write the count beforehand, taken from the same
// list, or the reader will stop at the wrong entry.
template <class T>
void writeEntries(vesk::IOutStream* out, const CList<T>& list) {
    for (auto& entry : list) entry->write(out);
}

template <class T>
void dumpEntries(TiXmlElement* parent, const CList<T>& list) {
    for (auto& entry : list) entry->toXml(parent);
}

// SequenceInfo and ProgramInfo: reserved byte, count, entries, behind a 32-bit length.
template <class T>
void readCountedBlock(vesk::IInStream* in, CList<T>& list, int64_t entrySize, const char* description) {
    // The length is read first and bounds the stream for the body, so entries are checked against
    // the block and not against the rest of the file.
    vesk::P<vesk::IInStream> body = io::enter(in, io::u32(in));
    io::skip(body.get(), 1);
    uint8_t count = io::u8(body.get());
    readEntries(body.get(), list, count, entrySize, description);
    io::leave(body.get());
}

template <class T>
void writeCountedBlock(vesk::IOutStream* out, const CList<T>& list) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::u8(body.get(), 0);
    // The count field is one byte wide, so a block can hold at most 255 entries.
    io::u8(body.get(), countToUInt8(list.size()));
    writeEntries(body.get(), list);
    // The length leaves out its own four bytes. A SequenceInfo with one ATC sequence holding one
    // STC sequence has 2 + 6 + 14 = 22 bytes of body and takes 26 in the file.
    io::body(out, body.get(), 32);
}

}  // namespace

void ProgramInfoSequence::read(vesk::IInStream* in) {
    SPN_program_sequence_start = io::u32(in);
    program_map_PID = io::u16(in);
    // Here the count comes before the reserved byte, the reverse of the order in readCountedBlock.
    uint8_t count = io::u8(in);
    io::skip(in, 1);
    // Four bytes is the least a stream can take: two for the PID, one for the length and one for
    // the coding type.
    readEntries(in, streams, count, 4, "ProgramInfoSequence: number_of_streams_in_ps exceeds the data");
}

void ProgramInfoSequence::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::u32(body.get(), SPN_program_sequence_start);
    io::u16(body.get(), program_map_PID);
    // The count and the zero byte after it must stay in this order to match read.
    io::u8(body.get(), countToUInt8(streams.size()));
    io::u8(body.get(), 0);
    writeEntries(body.get(), streams);
    io::copy(out, body.get());
}

void ProgramInfoSequence::toXml(TiXmlNode* parent) {
    CElement e("ProgramInfoSequence");
    e.num("SPN_program_sequence_start", SPN_program_sequence_start).num("program_map_PID", program_map_PID);
    dumpEntries(e.get(), streams);
    e.appendTo(parent);
}

void ProgramInfo::read(vesk::IInStream* in) {
    // Eight bytes is a sequence without streams: 4 + 2 + 1 + 1.
    readCountedBlock(in, sequences, 8, "ProgramInfo: number_of_program_sequences exceeds the data");
}

void ProgramInfo::write(vesk::IOutStream* out) { writeCountedBlock(out, sequences); }

void ProgramInfo::toXml(TiXmlNode* parent) {
    CElement e("ProgramInfo");
    dumpEntries(e.get(), sequences);
    e.appendTo(parent);
}

// The fields add up to 2 + 4 + 4 + 4 = 14 bytes, the entry size that SequenceInfoATC::read passes
// on. A change to this layout has to be made there as well.
void SequenceInfoSTC::read(vesk::IInStream* in) {
    PCR_PID = io::u16(in);
    SPN_STC_start = io::u32(in);
    presentation_start_time = io::u32(in);
    presentation_end_time = io::u32(in);
}

void SequenceInfoSTC::write(vesk::IOutStream* out) {
    io::u16(out, PCR_PID);
    io::u32(out, SPN_STC_start);
    io::u32(out, presentation_start_time);
    io::u32(out, presentation_end_time);
}

void SequenceInfoSTC::toXml(TiXmlNode* parent) {
    CElement e("SequenceInfoSTC");
    e.num("PCR_PID", PCR_PID)
        .num("SPN_STC_start", SPN_STC_start)
        .num("presentation_start_time", presentation_start_time)
        .num("presentation_end_time", presentation_end_time);
    e.appendTo(parent);
}

void SequenceInfoATC::read(vesk::IInStream* in) {
    SPN_ATC_start = io::u32(in);
    uint8_t count = io::u8(in);
    io::skip(in, 1);
    readEntries(in, stcSequences, count, 14, "SequenceInfoATC: number_of_STC_sequences exceeds the data");
}

void SequenceInfoATC::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::u32(body.get(), SPN_ATC_start);
    io::u8(body.get(), countToUInt8(stcSequences.size()));
    io::u8(body.get(), 0);
    writeEntries(body.get(), stcSequences);
    io::copy(out, body.get());
}

void SequenceInfoATC::toXml(TiXmlNode* parent) {
    CElement e("SequenceInfoATC");
    e.num("SPN_ATC_start", SPN_ATC_start);
    dumpEntries(e.get(), stcSequences);
    e.appendTo(parent);
}

void SequenceInfo::read(vesk::IInStream* in) {
    // Six bytes is an ATC sequence without STC sequences: a 32-bit start, the count and a reserved
    // byte.
    readCountedBlock(in, atcSequences, 6, "SequenceInfo: number_of_ATC_sequences exceeds the data");
}

void SequenceInfo::write(vesk::IOutStream* out) { writeCountedBlock(out, atcSequences); }

void SequenceInfo::toXml(TiXmlNode* parent) {
    CElement e("SequenceInfo");
    dumpEntries(e.get(), atcSequences);
    e.appendTo(parent);
}

// ---- ClipInfo

void ATC_delta_entry::read(vesk::IInStream* in) {
    ATC_delta = io::u32(in);
    following_Clip_Information_file_name = io::chars(in, 5);
    // Held in a local until it has been checked, so the member never receives an identifier other
    // than "M2TS" from a read.
    vesk::String codec = io::chars(in, 4);
    if (codec != "M2TS") structError("ATC_delta_entry: unknown value in Clip_codec_identifier");
    Clip_codec_identifier = codec;
    io::skip(in, 1);
}

void ATC_delta_entry::write(vesk::IOutStream* out) {
    // The name has no default, unlike the codec identifier, so it must be set before writing.
    if (following_Clip_Information_file_name.isEmpty())
        structError("ATC_delta_entry: following_Clip_Information_file_name is uninitialized");
    io::u32(out, ATC_delta);
    io::chars(out, following_Clip_Information_file_name, 5);
    io::chars(out, Clip_codec_identifier, 4);
    io::u8(out, 0);
}

void ATC_delta_entry::toXml(TiXmlNode* parent) {
    CElement e("ATC_delta_entry");
    e.num("ATC_delta", ATC_delta).text("following_Clip_Information_file_name", following_Clip_Information_file_name);
    e.appendTo(parent);
}

// Checks the constant fields and keeps nothing, as the block has no members. A file with other
// values here is refused.
void TS_type_info_block::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u16(in));
    if (io::u8(body.get()) != 0x80) structError("TS_type_info_block: invalid Validity_flags");
    if (io::chars(body.get(), 4) != "HDMV") structError("TS_type_info_block: invalid Format_identifier");
    // Together with the flag byte and the four-character identifier these 25 bytes make up the 30
    // that write states as the length.
    io::skip(body.get(), 9 + 16);
    io::leave(body.get());
}

void TS_type_info_block::write(vesk::IOutStream* out) {
    // The content never varies, so the length is a constant: 1 + 4 + 25 = 30. It has to be changed
    // along with any field below.
    io::u16(out, 30);
    io::u8(out, 0x80);
    io::chars(out, "HDMV", 4);
    io::zeros(out, 25);
}

// Nothing is dumped, because the block carries no value that differs between clips.
void TS_type_info_block::toXml(TiXmlNode*) {}

void ClipInfo::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u32(in));
    vesk::IInStream* b = body.get();
    io::skip(b, 2);
    // Only stream type 1 is accepted, which is also the default of the member.
    if (io::u8(b) != 1) structError("ClipInfo: undefined Clip_stream_Type");
    Clip_stream_type = 1;
    int32_t type = io::u8(b);
    if (!isValid(Enum::ClipApplicationType, type)) structError("ClipInfo: unknown value in application_type");
    application_type = type;
    io::skip(b, 3);
    // Only the lowest bit counts; it decides whether the ATC delta list follows further down.
    is_ATC_delta = (io::u8(b) & 1) != 0;
    TS_recording_rate = io::u32(b);
    number_of_source_packets = io::u32(b);
    io::skip(b, 128);
    m_tsType = vesk::create<TS_type_info_block>();
    m_tsType->read(b);
    // Cleared outside the condition, so that reading a clip without deltas into a used object
    // leaves no old entries behind. The font names below are handled alike.
    atcDeltas.clear();
    if (is_ATC_delta) {
        io::skip(b, 1);
        uint8_t count = io::u8(b);
        readEntries(b, atcDeltas, count, 14, "ClipInfo: number_of_ATC_delta_entries exceeds the data");
    }
    fontFileNames.clear();
    // Font names are present for application type 6 alone. Nothing in the data marks the list, so
    // read and write must test for the same value.
    if (application_type == 6) {
        io::skip(b, 1);
        uint8_t count = io::u8(b);
        // Each font file takes six bytes, a five-character name and one filler byte; ten names
        // need 60.
        io::checkCount(b, count, 6, "ClipInfo: number_of_font_files exceeds the data");
        for (uint8_t i = 0; i < count; ++i) {
            fontFileNames.push_back(io::chars(b, 5));
            io::skip(b, 1);
        }
    }
    io::leave(b);
}

void ClipInfo::write(vesk::IOutStream* out) {
    // An unset type cannot be written, and it also decides whether the font list is included.
    if (application_type == -1) structError("ClipInfo: application_type undefined");
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    vesk::IOutStream* b = body.get();
    io::u16(b, 0);
    io::u8(b, uint32_t(Clip_stream_type));
    io::u8(b, uint32_t(application_type));
    io::zeros(b, 3);
    io::u8(b, is_ATC_delta ? 1 : 0);
    io::u32(b, TS_recording_rate);
    io::u32(b, number_of_source_packets);
    io::zeros(b, 128);
    // The fixed fields before this point take 144 bytes and the block adds 32 with its length, so
    // a clip without optional lists has a body of 176 bytes.
    m_tsType->write(b);
    // The flag and not the list decides: entries in atcDeltas are left out while is_ATC_delta is
    // false.
    if (is_ATC_delta) {
        io::u8(b, 0);
        io::u8(b, countToUInt8(atcDeltas.size()));
        writeEntries(b, atcDeltas);
    }
    if (application_type == 6) {
        io::u8(b, 0);
        io::u8(b, countToUInt8(uint32_t(fontFileNames.size())));
        for (const vesk::String& name : fontFileNames) {
            io::chars(b, name, 5);
            io::u8(b, 0);
        }
    }
    io::body(out, body.get(), 32);
}

void ClipInfo::toXml(TiXmlNode* parent) {
    CElement e("ClipInfo");
    dump::symbolOnly(e, "Clip_stream_type", Clip_stream_type, Enum::ClipStreamType);
    e.text("application_type", symbol(Enum::ClipApplicationType, application_type));
    e.flag("is_ATC_delta", is_ATC_delta)
        .num("TS_recording_rate", TS_recording_rate)
        .num("number_of_source_packets", number_of_source_packets);
    // The element is added even when there are no deltas, in which case it is empty.
    CElement deltas("ATC_delta");
    dumpEntries(deltas.get(), atcDeltas);
    deltas.appendTo(e.get());
    e.appendTo(parent);
}

// ---- CPI, ClipMark

void CPI::read(vesk::IInStream* in) {
    uint32_t length = io::u32(in);
    // Created before the length is tested, so an absent CPI leaves an empty map and not the one
    // from an earlier read.
    m_epMap = vesk::create<EP_map>();
    // A zero length means that the clip has no CPI. No type byte follows, so the method has to
    // return before trying to read one.
    if (length == 0) {
        CPI_type = -1;
        return;
    }
    vesk::P<vesk::IInStream> body = io::enter(in, length);
    io::skip(body.get(), 1);
    // The type takes up the lower four bits; whatever is in the upper four is dropped.
    int32_t type = io::u8(body.get()) & 15;
    if (!isValid(Enum::CpiType, type)) structError("CPI: unknown CPI_type");
    CPI_type = type;
    m_epMap->read(body.get());
    io::leave(body.get());
}

void CPI::write(vesk::IOutStream* out) {
    // Counterpart of the zero length in read. The type decides alone, so streams in the map are
    // not written while CPI_type is -1.
    if (CPI_type == -1) {
        io::u32(out, 0);
        return;
    }
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::u8(body.get(), 0);
    io::u8(body.get(), uint32_t(CPI_type & 15));
    m_epMap->write(body.get());
    io::body(out, body.get(), 32);
}

void CPI::toXml(TiXmlNode* parent) {
    CElement e("CPI");
    dump::symbolOnly(e, "CPI_type", CPI_type, Enum::CpiType);
    m_epMap->toXml(e.get());
    e.appendTo(parent);
}

void ClipMark::read(vesk::IInStream* in) {
    // Only an empty mark block is accepted, so the part is always the four bytes of its length.
    if (io::u32(in) != 0) structError("ClipMark: length field is not zero");
}

void ClipMark::write(vesk::IOutStream* out) { io::u32(out, 0); }

void ClipMark::toXml(TiXmlNode* parent) { CElement("ClipMark").appendTo(parent); }

// ---- The file

void ClipClpi::read(vesk::IInStream* in) {
    // The signature and version are compared but not stored, so the members keep the values they
    // had.
    if (io::chars(in, 4) != "HDMV") structError("ClipClpi: unknown type_indicator");
    if (io::chars(in, 4) != "0200") structError("ClipClpi: unkown version_number");
    // In order, the addresses belong to the sequence information, program information, CPI, clip
    // marks and extension data. The clip information needs none because it directly follows the
    // 40-byte header: 4 + 4 + 20 + 12.
    uint32_t addresses[5];
    for (uint32_t& address : addresses) address = io::u32(in);
    io::skip(in, 12);
    m_clipInfo = vesk::create<ClipInfo>();
    m_clipInfo->read(in);
    // The address and not the end of the previous part says where the next one starts, so filler
    // between parts is passed over. The parts are read in the order in which they lie in the file.
    io::skipTo(in, addresses[0]);
    m_sequenceInfo = vesk::create<SequenceInfo>();
    m_sequenceInfo->read(in);
    io::skipTo(in, addresses[1]);
    m_programInfo = vesk::create<ProgramInfo>();
    m_programInfo->read(in);
    io::skipTo(in, addresses[2]);
    m_cpi = vesk::create<CPI>();
    m_cpi->read(in);
    io::skipTo(in, addresses[3]);
    m_clipMark = vesk::create<ClipMark>();
    m_clipMark->read(in);
    // Created even if the file has no extension data, so getExtensionData returns an empty object
    // and not that of an earlier read.
    m_extensionData = vesk::create<ExtensionData>();
    // Zero stands for no extension data; as an address it would point into the header.
    if (addresses[4] != 0) {
        io::skipTo(in, addresses[4]);
        m_extensionData->read(in);
    }
}

void ClipClpi::write(vesk::IOutStream* out) {
    // Every part is written to memory first, since the header needs their sizes before the first
    // of them can go out.
    vesk::P<vesk::CMemoryIOStream> parts[5] = {io::memory(), io::memory(), io::memory(), io::memory(), io::memory()};
    m_clipInfo->write(parts[0].get());
    m_sequenceInfo->write(parts[1].get());
    m_programInfo->write(parts[2].get());
    m_cpi->write(parts[3].get());
    m_clipMark->write(parts[4].get());
    uint32_t addresses[4];
    // Starts at the size of the header. With a clip information part of 180 bytes the sequence
    // information lies at 40 + 180 = 220, and if that takes 26 bytes the program information lies
    // at 246.
    int64_t address = 40;
    for (int i = 0; i < 4; ++i) {
        // The size of part i is added before the address is stored, so addresses[i] is the start
        // of part i + 1.
        address += parts[i]->getSize();
        addresses[i] = toUInt32(address);
    }
    io::chars(out, type_indicator, 4);
    io::chars(out, version_number, 4);
    for (uint32_t a : addresses) io::u32(out, a);
    // The fifth address is zero, the value by which read recognizes that no extension data
    // follows.
    io::u32(out, 0);
    io::zeros(out, 12);
    // The parts must go out in array order and without gaps, or the addresses computed above would
    // be wrong.
    for (auto& part : parts) io::copy(out, part.get());
}

void ClipClpi::toXml(TiXmlNode* parent) {
    CElement e("ClipClpi");
    m_clipInfo->toXml(e.get());
    m_sequenceInfo->toXml(e.get());
    m_programInfo->toXml(e.get());
    m_cpi->toXml(e.get());
    m_clipMark->toXml(e.get());
    m_extensionData->toXml(e.get());
    e.appendTo(parent);
}

}  // namespace brm::structs
