/*
 * Reads, writes and dumps as XML the MPLS playlist file and the structures nested in it.
 * PlayListBdmv is the entry point: it handles the header and the section addresses, then passes
 * the stream down through play items, sub-paths and marks. A structure that starts with a length
 * field is first written to a memory stream, because the length must stand before content whose
 * size is not known yet. Nothing in the data names a field, so read() and write() of a structure
 * must agree on order and widths. Failed checks go to structError(), which does not return.
 */
#include "brm/structs/PlayList.h"

#include <cstdio>

#include <tinyxml.h>

#include "brm/structs/Enums.h"

namespace brm::structs {

using dump::CElement;

// ---- UO_mask_table

void UO_mask_table::read(vesk::IInStream* in) {
    // The table is one 64-bit field kept as two words, high word first. Exchanging the two reads
    // would move all bits by 32.
    mask1 = io::u32(in);
    mask2 = io::u32(in);
}

void UO_mask_table::write(vesk::IOutStream* out) {
    io::u32(out, mask1);
    io::u32(out, mask2);
}

void UO_mask_table::toXml(TiXmlNode* parent) {
    // Positions count within mask1, so 29 here is bit 61 of the whole table. Bits without an
    // entry, such as 25, 22 and 9, survive read() and write() but do not show in the dump.
    static const std::pair<int, const char*> names[] = {
        {29, "chapter_search_mask"},
        {28, "time_search_mask"},
        {27, "skip_to_next_point_mask"},
        {26, "skip_back_to_previous_point_mask"},
        {24, "stop_mask"},
        {23, "pause_on_mask"},
        {21, "still_off_mask"},
        {20, "forward_play_mask"},
        {19, "backward_play_mask"},
        {18, "resume_mask"},
        {17, "move_up_selected_button_mask"},
        {16, "move_down_selected_button_mask"},
        {15, "move_left_selected_button_mask"},
        {14, "move_right_selected_button_mask"},
        {13, "select_button_mask"},
        {12, "activate_button_mask"},
        {11, "select_button_and_activate_mask"},
        {10, "primary_audio_stream_number_change_mask"},
        {8, "angle_number_change_mask"},
        {7, "popup_on_mask"},
        {6, "popup_off_mask"},
        {5, "PG_textST_enable_diable_mask"},
        {4, "PG_textST_stream_number_change_mask"},
        {3, "secondary_video_enable_disable_mask"},
        {2, "secondary_video_stream_number_change_mask"},
        {1, "secondary_audio_enable_disable_mask"},
        {0, "secondary_audio_stream_number_change_mask"},
    };
    CElement e("UO_mask_table");
    // The shift binds tighter than the &, so no parentheses are needed: with mask1 at 0x20000000,
    // shifting by 29 leaves 1 and chapter_search_mask is added. A clear bit adds nothing.
    for (auto& [bit, name] : names)
        if (mask1 >> bit & 1) CElement(name).appendTo(e.get());
    // The single bit of the low word that is dumped; it lies outside the loop because the table
    // above applies to mask1.
    if (mask2 >> 30 & 1) CElement("PIP_PG_textST_stream_number_change_mask").appendTo(e.get());
    e.appendTo(parent);
}

// ---- AppInfoPlayList

void AppInfoPlayList::read(vesk::IInStream* in) {
    // The leading 32-bit length limits the body. From here on the fields must come from b, not
    // from in.
    vesk::P<vesk::IInStream> body = io::enter(in, io::u32(in));
    vesk::IInStream* b = body.get();
    io::skip(b, 1);
    int32_t type = io::u8(b);
    // The value is tested while still in a local variable, so an unknown type never reaches the
    // field.
    if (!isValid(Enum::PlayListPlaybackType, type)) structError("AppInfoPlayList: Can't determine the PlayList playback type");
    PlayList_playback_type = type;
    // The 16 bits are present for all types but carry a count just for 2 and 3. They must be
    // skipped otherwise, or the mask table would start two bytes early. playback_count then keeps
    // its former value, and write() stores 0.
    if (type == 2 || type == 3) playback_count = io::u16(b);
    else io::skip(b, 2);
    // A new table replaces the old one, so a pointer taken from getUOMaskTable() before read() no
    // longer refers to the table of this object.
    m_uoMask = vesk::create<UO_mask_table>();
    m_uoMask->read(b);
    // The three flags sit in the top bits: 0xA000 sets random access and lossless bypass and
    // leaves audio mix clear. The lower 13 bits are dropped, and write() stores them as 0.
    uint16_t flags = io::u16(b);
    PlayList_random_access_flag = (flags & 0x8000) != 0;
    audio_mix_app_flag = (flags & 0x4000) != 0;
    lossless_may_bypass_mixer_flag = (flags & 0x2000) != 0;
    io::leave(b);
}

void AppInfoPlayList::write(vesk::IOutStream* out) {
    int32_t type = PlayList_playback_type;
    // The default -1 has to be caught here, since the cast below would turn it into 0xFFFFFFFF.
    if (type == -1) structError("AppInfoPlayList: PlayList_playback_type is undefined.");
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    vesk::IOutStream* b = body.get();
    io::u8(b, 0);
    io::u8(b, uint32_t(type));
    io::u16(b, type == 2 || type == 3 ? playback_count : 0);
    m_uoMask->write(b);
    io::u16(b, (PlayList_random_access_flag ? 0x8000 : 0) | (audio_mix_app_flag ? 0x4000 : 0) |
                   (lossless_may_bypass_mixer_flag ? 0x2000 : 0));
    // The 32 is the width of the length field and must match the io::u32() in read(). The body is
    // 14 bytes for any type: 1 + 1 + 2 + 8 for the mask table + 2.
    io::body(out, body.get(), 32);
}

void AppInfoPlayList::toXml(TiXmlNode* parent) {
    CElement e("AppInfoPlayList");
    dump::enumeration(e, "PlayList_playback_type", PlayList_playback_type, Enum::PlayListPlaybackType);
    if (PlayList_playback_type == 2 || PlayList_playback_type == 3) e.num("playback_count", playback_count);
    e.flag("PlayList_random_access_flag", PlayList_random_access_flag)
        .flag("audio_mix_app_flag", audio_mix_app_flag)
        .flag("lossless_may_bypass_mixer_flag", lossless_may_bypass_mixer_flag);
    m_uoMask->toXml(e.get());
    e.appendTo(parent);
}

// ---- Angles

void PlayItemAngle::read(vesk::IInStream* in) {
    // An entry has no length field of its own; its size is fixed at 5 + 4 + 1 = 10 bytes, the
    // number readAngles() relies on.
    Clip_Information_file_name = io::chars(in, 5);
    Clip_codec_identifier = io::chars(in, 4);
    ref_to_STC_id = io::u8(in);
}

void PlayItemAngle::write(vesk::IOutStream* out) {
    io::chars(out, Clip_Information_file_name, 5);
    io::chars(out, Clip_codec_identifier, 4);
    io::u8(out, ref_to_STC_id);
}

void PlayItemAngle::toXml(TiXmlNode* parent) {
    CElement e("PlayItemAngle");
    e.text("Clip_Information_file_name", Clip_Information_file_name)
        .text("Clip_codec_identifier", Clip_codec_identifier)
        .num("ref_to_STC_id", ref_to_STC_id);
    e.appendTo(parent);
}

namespace {

// Shared by the angles of a play item and the clip entries of a sub-play item, which use the same
// 10-byte entry. The callers read the count, as different bytes follow it in the two places.
void readAngles(vesk::IInStream* in, CList<PlayItemAngle>& list, uint32_t count) {
    // Three entries need 30 bytes. Checking first refuses an excessive count before any entry is
    // created.
    io::checkCount(in, count, 10, "PlayItemAngle: number of entries exceeds the data");
    // Makes a second read() on the same object replace the entries instead of adding to them.
    list.clear();
    for (uint32_t i = 0; i < count; ++i) {
        vesk::P<PlayItemAngle> angle = vesk::create<PlayItemAngle>();
        angle->read(in);
        list.append(angle);
    }
}

}  // namespace

void PlayItemAngles::read(vesk::IInStream* in) {
    uint8_t count = io::u8(in);
    // Bit 1 is the audio flag and bit 0 the seamless flag, so 2 means different audios without a
    // seamless change.
    uint8_t flags = io::u8(in);
    is_different_audios = (flags & 2) != 0;
    is_seamless_angle_change = (flags & 1) != 0;
    readAngles(in, angles, count);
}

// This block has no length field, hence io::copy() and not io::body(). Collecting it in memory
// first means that an error in an entry leaves no partial block in out.
void PlayItemAngles::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::u8(body.get(), countToUInt8(angles.size()));
    io::u8(body.get(), (is_different_audios ? 2 : 0) | (is_seamless_angle_change ? 1 : 0));
    for (auto& angle : angles) angle->write(body.get());
    io::copy(out, body.get());
}

void PlayItemAngles::toXml(TiXmlNode* parent) {
    CElement e("PlayItemAngles");
    e.flag("is_different_audios", is_different_audios).flag("is_seamless_angle_change", is_seamless_angle_change);
    for (auto& angle : angles) angle->toXml(e.get());
    e.appendTo(parent);
}

// ---- PlayItem

void PlayItem::read(vesk::IInStream* in) {
    // The length of a play item has 16 bits, unlike the 32 bits of PlayList and SubPath; write()
    // passes 16 to io::body() to match.
    vesk::P<vesk::IInStream> body = io::enter(in, io::u16(in));
    vesk::IInStream* b = body.get();
    Clip_Information_file_name = io::chars(b, 5);
    vesk::String codec = io::chars(b, 4);
    // Tested before it is stored, so after a failure the field still holds its former value.
    if (codec != "M2TS") structError("PlayItem: unknown Clip_codec_identifier");
    Clip_codec_identifier = codec;
    io::skip(b, 1);
    // One byte holds two values: 0x15 gives is_multi_angle from bit 4 and a connection_condition
    // of 5 from the low four bits.
    uint8_t bits = io::u8(b);
    if (!isValid(Enum::ConnectionCondition, bits & 15)) structError("PlayItem: unknown type in connection_condition");
    is_multi_angle = (bits & 0x10) != 0;
    connection_condition = bits & 15;
    ref_to_STC_id = io::u8(b);
    IN_time = io::u32(b);
    OUT_time = io::u32(b);
    m_uoMask = vesk::create<UO_mask_table>();
    m_uoMask->read(b);
    PlayItem_random_access_flag = (io::u8(b) & 0x80) != 0;
    still_mode = io::u8(b);
    // The two bytes are a time only in still mode 1. Both branches consume them, which keeps the
    // angles and the stream table at the right position.
    if (still_mode == 1) still_time = io::u16(b);
    else io::skip(b, 2);
    // Replaced even when the item has one angle, so that entries from an earlier read() do not
    // remain.
    m_angles = vesk::create<PlayItemAngles>();
    if (is_multi_angle) m_angles->read(b);
    m_stn = vesk::create<STN_table>();
    // The stream table follows directly after the optional angle block. If is_multi_angle did not
    // match the data, its length would be taken from the wrong bytes.
    m_stn->read(b);
    io::leave(b);
}

void PlayItem::write(vesk::IOutStream* out) {
    if (connection_condition == -1) structError("PlayItem: connection_condition is undefined");
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    vesk::IOutStream* b = body.get();
    io::chars(b, Clip_Information_file_name, 5);
    io::chars(b, Clip_codec_identifier, 4);
    // One 16-bit write covers the byte that read() skips and the byte with the flag and condition:
    // multi-angle with condition 5 gives 0x0015.
    io::u16(b, (is_multi_angle ? 0x10 : 0) | uint32_t(connection_condition & 15));
    io::u8(b, ref_to_STC_id);
    io::u32(b, IN_time);
    io::u32(b, OUT_time);
    m_uoMask->write(b);
    io::u8(b, PlayItem_random_access_flag ? 0x80 : 0);
    io::u8(b, still_mode);
    // Outside still mode 1 a zero goes out, whatever still_time holds, so a leftover value does
    // not reach the file.
    io::u16(b, still_mode == 1 ? still_time : 0);
    // The flag decides, not the list: angles that were added without setting is_multi_angle are
    // left out.
    if (is_multi_angle) m_angles->write(b);
    m_stn->write(b);
    io::body(out, body.get(), 16);
}

void PlayItem::toXml(TiXmlNode* parent) {
    CElement e("PlayItem");
    e.text("Clip_Information_file_name", Clip_Information_file_name)
        .text("Clip_codec_Identifier", Clip_codec_identifier)
        .flag("Is_multi_angle", is_multi_angle);
    dump::enumeration(e, "connection_condition", connection_condition, Enum::ConnectionCondition);
    e.num("ref_to_STC_id", ref_to_STC_id)
        .num("IN_time", IN_time)
        .num("OUT_time", OUT_time)
        .flag("PlayItem_random_addess_flag", PlayItem_random_access_flag)
        .num("still_mode", still_mode);
    if (still_mode == 1) e.num("still_time", still_time);
    m_uoMask->toXml(e.get());
    // Dumped without looking at is_multi_angle, so an item with one angle still gets a
    // PlayItemAngles element.
    m_angles->toXml(e.get());
    m_stn->toXml(e.get());
    e.appendTo(parent);
}

// ---- Sub-paths

void SubPlayItem::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u16(in));
    vesk::IInStream* b = body.get();
    Clip_Information_file_name = io::chars(b, 5);
    vesk::String codec = io::chars(b, 4);
    if (codec != "M2TS") structError("SubPlayItem: unknown Clip_codec_identifier");
    Clip_codec_identifier = codec;
    io::skip(b, 3);
    uint8_t bits = io::u8(b);
    // The condition sits above the multi-clip flag here, not in the low bits as in PlayItem: 0x0B
    // gives condition 5 with the flag set.
    int32_t condition = bits >> 1 & 15;
    if (!isValid(Enum::ConnectionCondition, condition)) structError("SubPlayItem: unknown sp_connection_condition");
    sp_connection_condition = condition;
    is_multi_Clip_entries = (bits & 1) != 0;
    ref_to_STC_id = io::u8(b);
    SubPlayItem_IN_time = io::u32(b);
    SubPlayItem_OUT_time = io::u32(b);
    sync_PlayItem_id = io::u16(b);
    sync_start_PTS_of_PlayItem = io::u32(b);
    // Cleared ahead of the test, so an item without multiple clips ends up with an empty list even
    // if the object was used before.
    clipEntries.clear();
    if (is_multi_Clip_entries) {
        uint8_t count = io::u8(b);
        io::skip(b, 1);
        readAngles(b, clipEntries, count);
    }
    io::leave(b);
}

void SubPlayItem::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    vesk::IOutStream* b = body.get();
    io::chars(b, Clip_Information_file_name, 5);
    io::chars(b, Clip_codec_identifier, 4);
    // The 32-bit value covers the three bytes read() skips plus the packed byte. Condition 5 with
    // the flag set becomes 5 << 1 | 1, which is 0x0000000B.
    io::u32(b, uint32_t(sp_connection_condition & 15) << 1 | (is_multi_Clip_entries ? 1 : 0));
    io::u8(b, ref_to_STC_id);
    io::u32(b, SubPlayItem_IN_time);
    io::u32(b, SubPlayItem_OUT_time);
    io::u16(b, sync_PlayItem_id);
    io::u32(b, sync_start_PTS_of_PlayItem);
    // As with angles, entries in clipEntries are written only if the flag is set as well.
    if (is_multi_Clip_entries) {
        io::u8(b, countToUInt8(clipEntries.size()));
        io::u8(b, 0);
        for (auto& entry : clipEntries) entry->write(b);
    }
    io::body(out, body.get(), 16);
}

void SubPlayItem::toXml(TiXmlNode* parent) {
    CElement e("SubPlayItem");
    e.text("Clip_Information_file_name", Clip_Information_file_name);
    dump::enumeration(e, "sp_connection_condition", sp_connection_condition, Enum::ConnectionCondition);
    e.flag("is_multi_Clip_entries", is_multi_Clip_entries)
        .num("ref_to_STC_id", ref_to_STC_id)
        .num("SubPlayItem_IN_time", SubPlayItem_IN_time)
        .num("SubPlayItem_OUT_time", SubPlayItem_OUT_time)
        .num("sync_PlayItem_id", sync_PlayItem_id)
        .num("sync_start_PTS_of_PlayItem", sync_start_PTS_of_PlayItem);
    if (is_multi_Clip_entries) {
        CElement multi("MultiClip");
        for (auto& entry : clipEntries) entry->toXml(multi.get());
        multi.appendTo(e.get());
    }
    e.appendTo(parent);
}

namespace {

// The number is a fixed identifier of the broken rule and is merely printed; it is not derived
// from the surrounding code. Because the function never returns, the checks in validate() can rely
// on all the earlier ones having passed.
[[noreturn]] void fail(int rule) {
    char text[64];
    std::snprintf(text, sizeof text, "SubPath validationerror in line %d", rule);
    structError(text);
}

}  // namespace

// Applies the rules that depend on SubPath_type. Just write() calls it: read() accepts sub-paths
// that break them, and such an object fails when it is written again.
void SubPath::validate() const {
    uint32_t items = subPlayItems.size();
    // Null unless there is exactly one item, so zero items and two items fail the same test. The
    // !only check must come before any access through the pointer.
    const SubPlayItem* only = items == 1 ? subPlayItems.at(0).get() : nullptr;
    // Gives false for an empty list, so types 5 and 7 also pass with no sub-play items.
    auto anyMulti = [&] {
        for (auto& item : subPlayItems)
            if (item->is_multi_Clip_entries) return true;
        return false;
    };
    switch (SubPath_type) {
    case -1: fail(151);
    // Among the types with a case here, 2 is the one that may have is_repeat_SubPath set. Its
    // single item must have one clip and start at time 0 of play item 0.
    case 2:
        if (!only) fail(158);
        if (only->is_multi_Clip_entries) fail(162);
        if (only->sync_PlayItem_id != 0) fail(165);
        if (only->sync_start_PTS_of_PlayItem != 0) fail(167);
        break;
    case 3:
        if (is_repeat_SubPath) fail(175);
        if (!only) fail(178);
        if (only->sync_PlayItem_id != 0) fail(181);
        if (only->sync_start_PTS_of_PlayItem != 0) fail(183);
        break;
    // Type 4 needs a single item but leaves its sync fields and multi-clip flag free, unlike type
    // 6 below.
    case 4:
        if (is_repeat_SubPath) fail(191);
        if (!only) fail(194);
        break;
    case 5:
        if (is_repeat_SubPath) fail(200);
        if (anyMulti()) fail(204);
        break;
    case 6:
        if (is_repeat_SubPath) fail(210);
        if (!only) fail(213);
        if (only->is_multi_Clip_entries) fail(216);
        if (only->sync_PlayItem_id != 0) fail(219);
        if (only->sync_start_PTS_of_PlayItem != 0) fail(221);
        break;
    case 7:
        if (is_repeat_SubPath) fail(227);
        if (anyMulti()) fail(231);
        break;
    // Types without a case have no extra rules and are written as they are.
    default: break;
    }
}

void SubPath::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u32(in));
    vesk::IInStream* b = body.get();
    io::skip(b, 1);
    int32_t type = io::u8(b);
    if (!isValid(Enum::SubPathType, type)) structError("SubPath: unknown SubPath_Type");
    SubPath_type = type;
    io::skip(b, 1);
    // The flag is the lowest bit of a 16-bit field whose upper byte was just skipped; write()
    // stores the field as a whole, as 0 or 1.
    is_repeat_SubPath = (io::u8(b) & 1) != 0;
    io::skip(b, 1);
    uint8_t count = io::u8(b);
    // Two bytes is the least an item can take, namely its own length field, so this is a lower
    // bound and not the real size.
    io::checkCount(b, count, 2, "SubPath: number_of_SubPlayItems exceeds the data");
    subPlayItems.clear();
    // The counter is as narrow as the count. With 255 items it stops on reaching 255, but a <=
    // here would wrap to 0 and never end.
    for (uint8_t i = 0; i < count; ++i) {
        vesk::P<SubPlayItem> item = vesk::create<SubPlayItem>();
        item->read(b);
        subPlayItems.append(item);
    }
    io::leave(b);
}

void SubPath::write(vesk::IOutStream* out) {
    // Runs before anything is built, so a sub-path that breaks a rule adds nothing to out.
    validate();
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    vesk::IOutStream* b = body.get();
    io::u8(b, 0);
    io::u8(b, uint32_t(SubPath_type));
    io::u16(b, is_repeat_SubPath ? 1 : 0);
    io::u8(b, 0);
    io::u8(b, countToUInt8(subPlayItems.size()));
    for (auto& item : subPlayItems) item->write(b);
    io::body(out, body.get(), 32);
}

void SubPath::toXml(TiXmlNode* parent) {
    CElement e("SubPath");
    dump::enumeration(e, "SubPath_type", SubPath_type, Enum::SubPathType);
    e.flag("is_repeat_SubPath", is_repeat_SubPath);
    CElement items("SubPlayItems");
    for (auto& item : subPlayItems) item->toXml(items.get());
    items.appendTo(e.get());
    e.appendTo(parent);
}

// ---- PlayList

void PlayList::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u32(in));
    vesk::IInStream* b = body.get();
    io::skip(b, 2);
    // Both counts stand ahead of the first play item, so the sub-path count has to be read before
    // the items.
    uint16_t items = io::u16(b);
    uint16_t paths = io::u16(b);
    // The lower bound comes from the length fields alone, 2 bytes per play item and 4 per
    // sub-path. Three items and one path need at least 3 * 2 + 1 * 4 = 10 bytes.
    io::checkCount(b, uint64_t(items) * 2 + uint64_t(paths) * 4, 1, "PlayList: number of entries exceeds the data");
    playItems.clear();
    for (uint16_t i = 0; i < items; ++i) {
        vesk::P<PlayItem> item = vesk::create<PlayItem>();
        item->read(b);
        playItems.append(item);
    }
    subPaths.clear();
    for (uint16_t i = 0; i < paths; ++i) {
        vesk::P<SubPath> path = vesk::create<SubPath>();
        path->read(b);
        subPaths.append(path);
    }
    io::leave(b);
}

void PlayList::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    vesk::IOutStream* b = body.get();
    io::u16(b, 0);
    io::u16(b, countToUInt16(playItems.size()));
    io::u16(b, countToUInt16(subPaths.size()));
    // All play items go before the sub-paths, as read() has just the two counts to tell where one
    // group ends.
    for (auto& item : playItems) item->write(b);
    for (auto& path : subPaths) path->write(b);
    io::body(out, body.get(), 32);
}

void PlayList::toXml(TiXmlNode* parent) {
    CElement e("PlayList");
    // The wrapper elements are appended even when their lists are empty.
    CElement items("PlayItems");
    for (auto& item : playItems) item->toXml(items.get());
    items.appendTo(e.get());
    CElement paths("SubPaths");
    for (auto& path : subPaths) path->toXml(paths.get());
    paths.appendTo(e.get());
    e.appendTo(parent);
}

// ---- Marks

void PlayListMarkItem::read(vesk::IInStream* in) {
    // A mark has no length field and always takes 1 + 1 + 2 + 4 + 2 + 4 = 14 bytes, the entry size
    // that PlayListMark::read() checks with. A new field would change both.
    io::skip(in, 1);
    int32_t type = io::u8(in);
    if (!isValid(Enum::MarkType, type)) structError("PLayListMarkItem: unknwon mark type");
    mark_type = type;
    ref_to_PlayItem_id = io::u16(in);
    mark_time_stamp = io::u32(in);
    entry_ES_PID = io::u16(in);
    duration = io::u32(in);
}

void PlayListMarkItem::write(vesk::IOutStream* out) {
    // Stops an unset mark before the cast below could hide the -1.
    if (mark_type == -1) structError("PlayListMarkItem: mark_type is undefined");
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    vesk::IOutStream* b = body.get();
    io::u8(b, 0);
    io::u8(b, uint32_t(mark_type));
    io::u16(b, ref_to_PlayItem_id);
    io::u32(b, mark_time_stamp);
    io::u16(b, entry_ES_PID);
    io::u32(b, duration);
    io::copy(out, body.get());
}

void PlayListMarkItem::toXml(TiXmlNode* parent) {
    CElement e("PlayListMarkItem");
    dump::enumeration(e, "mark_type", mark_type, Enum::MarkType);
    e.num("ref_to_PlayItem_id", ref_to_PlayItem_id)
        .num("mark_time_stamp", mark_time_stamp)
        .num("entry_ES_PID", entry_ES_PID)
        .num("duration", duration);
    e.appendTo(parent);
}

void PlayListMark::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u32(in));
    vesk::IInStream* b = body.get();
    uint16_t count = io::u16(b);
    // Twenty marks need 280 bytes after the count.
    io::checkCount(b, count, 14, "PlayListMark: number_of_PlayList_marks exceeds the data");
    marks.clear();
    for (uint16_t i = 0; i < count; ++i) {
        vesk::P<PlayListMarkItem> mark = vesk::create<PlayListMarkItem>();
        mark->read(b);
        marks.append(mark);
    }
    io::leave(b);
}

void PlayListMark::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::u16(body.get(), countToUInt16(marks.size()));
    for (auto& mark : marks) mark->write(body.get());
    io::body(out, body.get(), 32);
}

void PlayListMark::toXml(TiXmlNode* parent) {
    CElement e("PlayListMark");
    for (auto& mark : marks) mark->toXml(e.get());
    e.appendTo(parent);
}

// ---- The file

void PlayListBdmv::read(vesk::IInStream* in) {
    // The signature and version are compared but not stored, so type_indicator and version_number
    // keep the values they had before read().
    if (io::chars(in, 4) != "MPLS") structError("PlayListBdmv unknown type_indicator");
    if (io::chars(in, 4) != "0200") structError("PlayListBdmv unknown version_number");
    uint32_t playListStart = io::u32(in);
    uint32_t markStart = io::u32(in);
    uint32_t extensionStart = io::u32(in);
    // Ends the header at 4 + 4 + 3 * 4 + 20 = 40 bytes. AppInfoPlayList has no address in the
    // header because it starts right there.
    io::skip(in, 20);
    m_appInfo = vesk::create<AppInfoPlayList>();
    m_appInfo->read(in);
    // The address from the header decides where the section starts, not the end of the one before,
    // so bytes between the two are passed over.
    io::skipTo(in, playListStart);
    m_playList = vesk::create<PlayList>();
    m_playList->read(in);
    io::skipTo(in, markStart);
    m_marks = vesk::create<PlayListMark>();
    m_marks->read(in);
    m_extensionData = vesk::create<ExtensionData>();
    // An address of 0 means that the file has no extension data; the empty object just created
    // then stays, which lets toXml() run without a null check.
    if (extensionStart != 0) {
        io::skipTo(in, extensionStart);
        m_extensionData->read(in);
    }
}

void PlayListBdmv::write(vesk::IOutStream* out) {
    // The sections are built before the header goes out, since the header holds addresses that
    // depend on their sizes.
    vesk::P<vesk::CMemoryIOStream> appInfo = io::memory(), playList = io::memory(), marks = io::memory(),
                                   extension = io::memory();
    m_appInfo->write(appInfo.get());
    m_playList->write(playList.get());
    m_marks->write(marks.get());
    m_extensionData->write(extension.get());
    // AppInfoPlayList takes 4 length bytes and a 14-byte body, so the playlist starts at 40 + 18 =
    // 58. With a playlist section of 200 bytes the marks start at 258.
    uint32_t playListStart = toUInt32(40 + appInfo->getSize());
    uint32_t markStart = toUInt32(int64_t(playListStart) + playList->getSize());
    io::chars(out, type_indicator, 4);
    io::chars(out, version_number, 4);
    io::u32(out, playListStart);
    io::u32(out, markStart);
    // The extension address, with the 0 that read() takes as absent.
    io::u32(out, 0);
    io::zeros(out, 20);
    // The order of these copies must be the one assumed for the addresses above, without gaps.
    io::copy(out, appInfo.get());
    io::copy(out, playList.get());
    io::copy(out, marks.get());
}

void PlayListBdmv::toXml(TiXmlNode* parent) {
    CElement e("PlayListBdmv");
    m_appInfo->toXml(e.get());
    m_playList->toXml(e.get());
    m_marks->toXml(e.get());
    m_extensionData->toXml(e.get());
    e.appendTo(parent);
}

}  // namespace brm::structs
