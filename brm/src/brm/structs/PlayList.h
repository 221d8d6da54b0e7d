// The playlist file with its play items, sub-paths and marks.
#pragma once

#include "brm/structs/Index.h"
#include "brm/structs/Stn.h"
#include "brm/structs/Struct.h"

namespace brm::structs {

// A set bit adds an element to the dump. Bit n of mask1 is bit n + 32 of the table, and with both
// words at 0 the dumped element is empty.
class UO_mask_table : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    uint32_t mask1 = 0;  // bits 63 to 32
    uint32_t mask2 = 0;  // bits 31 to 0
};

class AppInfoPlayList : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    int32_t PlayList_playback_type = -1;
    // Written only for playback types 2 and 3; for others the file gets 0.
    uint16_t playback_count = 0;
    bool PlayList_random_access_flag = false;
    bool audio_mix_app_flag = false;
    bool lossless_may_bypass_mixer_flag = false;
    vesk::P<UO_mask_table> getUOMaskTable() const { return m_uoMask; }

private:
    // Created with the object because write() and toXml() use it without a null check. read() puts
    // a new table in its place.
    vesk::P<UO_mask_table> m_uoMask = vesk::create<UO_mask_table>();
};

class PlayItemAngle : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::String Clip_Information_file_name;
    vesk::String Clip_codec_identifier = "M2TS";
    uint8_t ref_to_STC_id = 0;
};

class PlayItemAngles : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    CList<PlayItemAngle> angles;
    bool is_different_audios = false;
    bool is_seamless_angle_change = false;
};

class PlayItem : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::String Clip_Information_file_name;
    // Has no default, unlike in PlayItemAngle and SubPlayItem. A play item built in memory needs
    // "M2TS" here for read() to accept the result.
    vesk::String Clip_codec_identifier;
    // Switches the angle block in the file on or off. Filling getAngles() alone does not get the
    // angles written.
    bool is_multi_angle = false;
    // -1 means unset and makes write() fail. In the file the value has four bits.
    int32_t connection_condition = -1;
    uint8_t ref_to_STC_id = 0;
    uint32_t IN_time = 0;
    uint32_t OUT_time = 0;
    bool PlayItem_random_access_flag = false;
    uint8_t still_mode = 0;
    // Counts only while still_mode is 1; write() stores 0 in other modes, and toXml() leaves it
    // out.
    uint16_t still_time = 0;
    vesk::P<UO_mask_table> getUOMaskTable() const { return m_uoMask; }
    vesk::P<PlayItemAngles> getAngles() const { return m_angles; }
    vesk::P<STN_table> getSTNTable() const { return m_stn; }

private:
    vesk::P<UO_mask_table> m_uoMask = vesk::create<UO_mask_table>();
    vesk::P<PlayItemAngles> m_angles = vesk::create<PlayItemAngles>();
    vesk::P<STN_table> m_stn = vesk::create<STN_table>();
};

class SubPlayItem : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::String Clip_Information_file_name;
    vesk::String Clip_codec_identifier = "M2TS";
    int32_t sp_connection_condition = -1;
    // Must be set for clipEntries to be written or dumped. Several sub-path types forbid it, see
    // SubPath::validate().
    bool is_multi_Clip_entries = false;
    uint8_t ref_to_STC_id = 0;
    uint32_t SubPlayItem_IN_time = 0;
    uint32_t SubPlayItem_OUT_time = 0;
    uint16_t sync_PlayItem_id = 0;
    uint32_t sync_start_PTS_of_PlayItem = 0;
    CList<PlayItemAngle> clipEntries;
};

class SubPath : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    int32_t SubPath_type = -1;
    bool is_repeat_SubPath = false;
    CList<SubPlayItem> subPlayItems;

private:
    // Called at the start of write(), so a sub-path may break the rules while it is being filled.
    void validate() const;
};

class PlayList : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    CList<PlayItem> playItems;
    CList<SubPath> subPaths;
};

class PlayListMarkItem : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    int32_t mark_type = -1;
    uint16_t ref_to_PlayItem_id = 0;
    uint32_t mark_time_stamp = 0;
    uint16_t entry_ES_PID = 0;
    uint32_t duration = 0;
};

class PlayListMark : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    CList<PlayListMarkItem> marks;
};

class PlayListBdmv : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::String type_indicator = "MPLS";
    // Written as it stands, but read() accepts nothing except "0200" and does not store what it
    // found.
    vesk::String version_number = "0200";
    vesk::P<AppInfoPlayList> getAppInfoPlayList() const { return m_appInfo; }
    vesk::P<PlayList> getPlayList() const { return m_playList; }
    vesk::P<PlayListMark> getPlayListMark() const { return m_marks; }
    vesk::P<ExtensionData> getExtensionData() const { return m_extensionData; }

private:
    // All four parts exist from the start, so a new object can be filled through the getters.
    // read() replaces them, which makes pointers fetched earlier stale.
    vesk::P<AppInfoPlayList> m_appInfo = vesk::create<AppInfoPlayList>();
    vesk::P<PlayList> m_playList = vesk::create<PlayList>();
    vesk::P<PlayListMark> m_marks = vesk::create<PlayListMark>();
    vesk::P<ExtensionData> m_extensionData = vesk::create<ExtensionData>();
};

}  // namespace brm::structs
