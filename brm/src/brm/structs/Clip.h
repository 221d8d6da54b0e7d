// The clip information file with its entry-point map.
#pragma once

#include <vector>

#include "brm/structs/Index.h"
#include "brm/structs/Struct.h"

namespace brm::structs {

// Upper level of the two-level entry-point table. The reference gives the position in the fine
// list where the entries of this coarse entry begin. The first two fields share 32 bits, 18 + 14,
// so their limits are narrower than the C++ types.
class EP_coarse : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    uint32_t ref_to_EP_fine_id = 0;  // 18 bits
    // At most 16383 fits into 14 bits.
    uint16_t PTS_EP_coarse = 0;      // 14 bits
    uint32_t SPN_EP_coarse = 0;
};

// Lower level of the table, packed into 32 bits: 1 + 3 + 11 + 17.
class EP_fine : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    bool is_angle_change_point = false;
    // Ranges from 0 to 7.
    uint8_t I_end_position_offset = 0;  // 3 bits
    uint16_t PTS_EP_fine = 0;           // 11 bits
    // At most 131071, so a larger packet number needs the coarse entry to complete it.
    uint32_t SPN_EP_fine = 0;           // 17 bits
};

// Written, read and dumped by the EP map.
class EP_map_for_one_stream_PID : public vesk::CObject {
public:
    uint16_t stream_PID = 0;
    int32_t EP_stream_type = -1;
    CList<EP_coarse> coarse;
    // The coarse entries refer to positions in this list, so inserting or removing entries here
    // makes those references wrong.
    CList<EP_fine> fine;
};

class EP_map : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    CList<EP_map_for_one_stream_PID> streams;
};

// A video key frame as the muxer reports it (90 kHz times, source packets).
struct EpKeyFrame {
    // An MPEG time stamp has 33 bits. At 90 kHz a signed 32-bit value would overflow after about
    // 6.6 hours.
    int64_t pts = 0;
    int64_t pkt = 0;
    int64_t srcpkt = 0;
    int64_t dstpacket = 0;
};

// The coarse and fine tables of the video stream 0x1011 from its key frames.
vesk::P<EP_map_for_one_stream_PID> makeVideoEpMapStream(const std::vector<EpKeyFrame>& keyFrames);
// The entry's I_end_position_offset for a key frame of that many source packets.
uint8_t iEndPositionOffset(int64_t packets);

// The defaults are zeros in the exact field widths of 2, 3, 2 and 5, so an ISRC that was never set
// is still written as 12 valid characters.
class ISRC : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::String country_code = "00";
    vesk::String copyright_holder = "000";
    vesk::String recording_year = "00";
    vesk::String recording_number = "00000";
};

// Holds the fields of all stream kinds side by side. stream_coding_type selects the group that is
// written and dumped, and it must be set before the others have any effect.
class StreamCodingInfo : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::P<ISRC> getISRC() const { return m_isrc; }
    int32_t stream_coding_type = -1;
    // This and the two codes below must be set for a video stream, or writing reports an error.
    int32_t video_format = -1;
    int32_t frame_rate = -1;
    int32_t aspect_ratio = -1;
    bool cc_flag = false;
    // Audio streams need this and the sampling frequency set before they can be written.
    int32_t audio_presentation_type = -1;
    int32_t sampling_frequency = -1;
    vesk::String audio_language_code = "und";
    vesk::String PG_language_code = "und";
    vesk::String IG_language_code = "und";
    int32_t character_code = -1;
    vesk::String textST_language_code = "und";

private:
    // Replaced by every read, so fetch it through getISRC again afterwards.
    vesk::P<ISRC> m_isrc = vesk::create<ISRC>();
};

class ProgramInfoSequenceStream : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::P<StreamCodingInfo> getStreamCodingInfo() const { return m_coding; }
    uint16_t stream_PID = 0;

private:
    vesk::P<StreamCodingInfo> m_coding = vesk::create<StreamCodingInfo>();
};

class ProgramInfoSequence : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    uint32_t SPN_program_sequence_start = 0;
    uint16_t program_map_PID = 0;
    // The count is stored in one byte, which limits a sequence to 255 streams.
    CList<ProgramInfoSequenceStream> streams;
};

class ProgramInfo : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    CList<ProgramInfoSequence> sequences;
};

class SequenceInfoSTC : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    uint16_t PCR_PID = 0;
    uint32_t SPN_STC_start = 0;
    uint32_t presentation_start_time = 0;
    uint32_t presentation_end_time = 0;
};

class SequenceInfoATC : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    uint32_t SPN_ATC_start = 0;
    CList<SequenceInfoSTC> stcSequences;
};

class SequenceInfo : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    CList<SequenceInfoATC> atcSequences;
};

class ATC_delta_entry : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    uint32_t ATC_delta = 0;
    // Five characters in the file. It must not be empty when the entry is written.
    vesk::String following_Clip_Information_file_name;
    vesk::String Clip_codec_identifier = "M2TS";
};

// Has no members, since all its bytes are constants that read checks and write puts out.
class TS_type_info_block : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
};

class ClipInfo : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    int32_t Clip_stream_type = 1;
    // Must be set before writing. The value also decides whether fontFileNames is part of the
    // file.
    int32_t application_type = -1;
    // Has to be set along with filling atcDeltas, as the list is not written without it.
    bool is_ATC_delta = false;
    uint32_t TS_recording_rate = 0;
    uint32_t number_of_source_packets = 0;
    CList<ATC_delta_entry> atcDeltas;
    std::vector<vesk::String> fontFileNames;
    vesk::P<TS_type_info_block> getTSTypeInfoBlock() const { return m_tsType; }

private:
    vesk::P<TS_type_info_block> m_tsType = vesk::create<TS_type_info_block>();
};

// A CPI of type -1 is written as a bare zero length. Filling the map is therefore not enough;
// CPI_type must be set too.
class CPI : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    int32_t CPI_type = -1;
    vesk::P<EP_map> getEPMap() const { return m_epMap; }

private:
    vesk::P<EP_map> m_epMap = vesk::create<EP_map>();
};

// Has no members because only an empty mark block is supported.
class ClipMark : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
};

// The whole file as a tree. To build one, fill the parts through the getters and then call write,
// which works out the addresses itself; they are not kept as members.
class ClipClpi : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::String type_indicator = "HDMV";
    vesk::String version_number = "0200";
    vesk::P<ClipInfo> getClipInfo() const { return m_clipInfo; }
    vesk::P<SequenceInfo> getSequenceInfo() const { return m_sequenceInfo; }
    vesk::P<ProgramInfo> getProgramInfo() const { return m_programInfo; }
    vesk::P<CPI> getCPI() const { return m_cpi; }
    vesk::P<ExtensionData> getExtensionData() const { return m_extensionData; }
    vesk::P<ClipMark> getClipMark() const { return m_clipMark; }

private:
    // All parts exist from the start, so a new object can be filled in without a read. Reading
    // replaces each of them, and pointers fetched earlier then refer to the old parts.
    vesk::P<ClipInfo> m_clipInfo = vesk::create<ClipInfo>();
    vesk::P<SequenceInfo> m_sequenceInfo = vesk::create<SequenceInfo>();
    vesk::P<ProgramInfo> m_programInfo = vesk::create<ProgramInfo>();
    vesk::P<CPI> m_cpi = vesk::create<CPI>();
    vesk::P<ExtensionData> m_extensionData = vesk::create<ExtensionData>();
    vesk::P<ClipMark> m_clipMark = vesk::create<ClipMark>();
};

}  // namespace brm::structs
