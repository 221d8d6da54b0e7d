// The stream number table of a play item.
#pragma once

#include "brm/structs/Struct.h"

namespace brm::structs {

// The type starts at -1 while the references start at 0, so the references alone cannot tell an
// untouched entry from one that refers to number 0.
class Stream_entry : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    int32_t type = -1;
    uint16_t ref_to_stream_PID_of_mainClip = 0;
    uint8_t ref_to_SubPath_id = 0;
    uint8_t ref_to_subClip_entry_id = 0;
    uint16_t ref_to_stream_PID_of_subClip = 0;
};

class Stream_attributes : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    int32_t stream_coding_type = -1;
    // Every number here starts at -1 and every language code starts as an empty string, so
    // attributes that do not apply to a stream stay distinguishable from a real code of 0.
    int32_t video_format = -1;
    int32_t frame_rate = -1;
    int32_t audio_presentation_type = -1;
    int32_t sampling_frequency = -1;
    vesk::String audio_language_code;
    vesk::String PG_language_code;
    vesk::String IG_language_code;
    int32_t character_code = -1;
    vesk::String textST_language_code;
};

class STN_tableStream : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::P<Stream_entry> getStreamEntry() const { return m_entry; }
    vesk::P<Stream_attributes> getStreamAttributes() const { return m_attributes; }

protected:
    // The dumped element, left for the derived streams to extend.
    void fill(TiXmlElement* element);

    // Created together with the stream, so both getters have an object to hand out before anything
    // has been read.
    vesk::P<Stream_entry> m_entry = vesk::create<Stream_entry>();
    vesk::P<Stream_attributes> m_attributes = vesk::create<Stream_attributes>();
};

class STN_tableStream_comb_info_secondary_audio : public STN_tableStream {
public:
    BRM_STRUCT_OPERATIONS
    std::vector<uint8_t> primary_audio_stream_id_ref;
};

class STN_tableStream_comb_info_secondary_video : public STN_tableStream {
public:
    BRM_STRUCT_OPERATIONS
    std::vector<uint8_t> secondary_audio_stream_id_ref;
    std::vector<uint8_t> PiP_PG_textST_stream_id_ref;
};

// The two secondary lists hold the derived stream types, whose entries carry their own one-byte
// references to other streams; the four other lists hold the plain stream.
class STN_table : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    CList<STN_tableStream> primaryVideoStreams;
    CList<STN_tableStream> primaryAudioStreams;
    CList<STN_tableStream> PGTextSTStreams;
    CList<STN_tableStream> IGStreams;
    CList<STN_tableStream_comb_info_secondary_audio> secondaryAudioStreams;
    CList<STN_tableStream_comb_info_secondary_video> secondaryVideoStreams;
};

}  // namespace brm::structs
