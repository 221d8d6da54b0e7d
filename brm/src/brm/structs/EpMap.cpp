/*
 * Reads, writes and dumps the entry point map, which leads from presentation times to packet
 * numbers, and builds such a map from a list of key frames. In the stream a block of per-stream
 * headers comes first, followed by the coarse and fine entries of each stream. Reading therefore
 * creates the entries while it goes through the headers and fills them in a second pass. Writing
 * also makes two passes, the second one patching start addresses into the headers. A coarse entry
 * refers by index to the fine entry where its group begins.
 */
#include <tinyxml.h>

#include "brm/structs/Clip.h"
#include "brm/structs/Enums.h"

namespace brm::structs {

using dump::CElement;

// The first word holds the reference in its upper 18 bits and the time in its lower 14: 0x0000C007
// gives reference 3 and time 7.
void EP_coarse::read(vesk::IInStream* in) {
    uint32_t word = io::u32(in);
    ref_to_EP_fine_id = word >> 14;
    PTS_EP_coarse = uint16_t(word & 0x3FFF);
    SPN_EP_coarse = io::u32(in);
}

// The reference is not masked here; EP_map::write limits the number of fine entries to what 18
// bits can hold.
void EP_coarse::write(vesk::IOutStream* out) {
    io::u32(out, ref_to_EP_fine_id << 14 | (PTS_EP_coarse & 0x3FFFu));
    io::u32(out, SPN_EP_coarse);
}

void EP_coarse::toXml(TiXmlNode* parent) {
    CElement e("EP_coarse");
    e.num("ref_to_EP_fine_id", ref_to_EP_fine_id).num("PTS_EP_coarse", PTS_EP_coarse).num("SPN_EP_coarse", SPN_EP_coarse);
    e.appendTo(parent);
}

// One word holds, from the top, 1 flag bit, 3 offset bits, 11 time bits and 17 packet bits.
// 0x92060010 gives a set flag, offset 1, time 259 and packet 16.
void EP_fine::read(vesk::IInStream* in) {
    uint32_t word = io::u32(in);
    is_angle_change_point = (word >> 31) != 0;
    I_end_position_offset = uint8_t(word >> 28 & 7);
    PTS_EP_fine = uint16_t(word >> 17 & 0x7FF);
    SPN_EP_fine = word & 0x1FFFF;
}

void EP_fine::write(vesk::IOutStream* out) {
    // The masks keep an oversized value from spilling into the neighbouring field; its upper bits
    // are dropped without an error.
    io::u32(out, (is_angle_change_point ? 0x80000000u : 0) | uint32_t(I_end_position_offset & 7) << 28 |
                     uint32_t(PTS_EP_fine & 0x7FF) << 17 | (SPN_EP_fine & 0x1FFFF));
}

void EP_fine::toXml(TiXmlNode* parent) {
    CElement e("EP_fine");
    e.flag("is_angle_change_point", is_angle_change_point)
        .num("I_end_position_offset", I_end_position_offset)
        .num("PTS_EP_fine", PTS_EP_fine)
        .num("SPN_EP_fine", SPN_EP_fine);
    e.appendTo(parent);
}

void EP_map::read(vesk::IInStream* in) {
    // The stored stream addresses count from the first byte of the map, so the position has to be
    // taken before anything is read.
    int64_t start = in->getPosition();
    io::skip(in, 1);
    uint8_t count = io::u8(in);
    // 16 bytes is the least a stream can take: a 12-byte header and the 4-byte word in front of
    // its coarse entries.
    io::checkCount(in, count, 16, "EP_map: number_of_stream_PID_entries exceeds the data");
    std::vector<uint32_t> addresses;
    streams.clear();
    uint64_t entryBytes = 0;
    for (uint8_t i = 0; i < count; ++i) {
        vesk::P<EP_map_for_one_stream_PID> stream = vesk::create<EP_map_for_one_stream_PID>();
        stream->stream_PID = io::u16(in);
        uint64_t bits = uint64_t(io::u16(in)) << 32 | io::u32(in);
        // The type has 4 bits from bit 34, the coarse count 16 bits from bit 18 and the fine count
        // the low 18 bits. 0x400080005 means type 1, 2 coarse and 5 fine entries.
        int32_t type = int32_t(bits >> 34 & 15);
        if (!isValid(Enum::EpStreamType, type)) structError("EP_map: invalid EP_stream_type");
        stream->EP_stream_type = type;
        uint32_t coarseCount = uint32_t(bits >> 18 & 0xFFFF);
        uint32_t fineCount = uint32_t(bits & 0x3FFFF);
        addresses.push_back(io::u32(in));
        // Every stream's tables must fit in what is left before any entry is made.
        entryBytes += 4 + uint64_t(coarseCount) * 8 + uint64_t(fineCount) * 4;
        io::checkCount(in, entryBytes, 1, "EP_map: number of entries exceeds the data");
        for (uint32_t k = 0; k < coarseCount; ++k) stream->coarse.append(vesk::create<EP_coarse>());
        for (uint32_t k = 0; k < fineCount; ++k) stream->fine.append(vesk::create<EP_fine>());
        streams.append(stream);
    }
    for (uint8_t i = 0; i < count; ++i) {
        // The tables must follow one another in header order without gaps, because reading goes
        // straight on and does not seek to the address.
        if (in->getPosition() - start != int64_t(addresses[i]))
            structError("EP_map: EP_map_for_one_stream_PID_start_Address not valid");
        // The start of the fine entries is read past and not used; they are taken to follow the
        // coarse entries directly.
        io::u32(in);
        const vesk::P<EP_map_for_one_stream_PID>& stream = streams.at(i);
        for (auto& entry : stream->coarse) entry->read(in);
        for (auto& entry : stream->fine) entry->read(in);
    }
}

void EP_map::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> map = io::memory();
    io::u8(map.get(), 0);
    io::u8(map.get(), countToUInt8(streams.size()));
    std::vector<int64_t> placeholders;
    for (auto& stream : streams) {
        // Without this test, masking -1 with 15 would store type 15, which read rejects.
        if (stream->EP_stream_type == -1) structError("EP_map: EP_stream_type is undefined");
        uint16_t coarseCount = countToUInt16(stream->coarse.size());
        // The count and the coarse entries' references have 18 bits.
        if (stream->fine.size() > 0x3FFFF) castError("invalid cast from uint32 to uint18");
        io::u16(map.get(), stream->stream_PID);
        uint64_t bits = uint64_t(stream->EP_stream_type & 15) << 34 | uint64_t(coarseCount) << 18 | stream->fine.size();
        io::u16(map.get(), uint32_t(bits >> 32));
        io::u32(map.get(), uint32_t(bits));
        // Remembers where this header's address field lies; its value is not known until the
        // earlier tables have been written.
        placeholders.push_back(map->getSize());
        io::u32(map.get(), 0);
    }
    for (uint32_t i = 0; i < streams.size(); ++i) {
        const vesk::P<EP_map_for_one_stream_PID>& stream = streams.at(i);
        uint32_t address = toUInt32(map->getSize());
        map->seek(placeholders[i]);
        io::u32(map.get(), address);
        // The patch moved the position back into the headers, so it must return to the end before
        // the tables are appended.
        map->seekFromEnd(0);
        vesk::P<vesk::CMemoryIOStream> coarse = io::memory();
        for (auto& entry : stream->coarse) entry->write(coarse.get());
        // The fine entries start after this word and the coarse entries, counted from the word
        // itself: 2 coarse entries give 16 + 4 = 20.
        io::u32(map.get(), toUInt32(coarse->getSize() + 4));
        io::copy(map.get(), coarse.get());
        for (auto& entry : stream->fine) entry->write(map.get());
    }
    io::copy(out, map.get());
}

void EP_map::toXml(TiXmlNode* parent) {
    CElement e("EP_map");
    CElement all("map_for_one_stream");
    for (auto& stream : streams) {
        CElement s("stream");
        s.num("stream_PID", stream->stream_PID);
        dump::symbolOnly(s, "EP_stream_type", stream->EP_stream_type, Enum::EpStreamType);
        CElement coarse("EP_coarses");
        for (auto& entry : stream->coarse) entry->toXml(coarse.get());
        coarse.appendTo(s.get());
        CElement fine("EP_fines");
        for (uint32_t i = 0; i < stream->fine.size(); ++i) {
            stream->fine.at(i)->toXml(fine.get());
            // The index is the number that ref_to_EP_fine_id refers to. LastChild is the element
            // just added by the line above.
            fine.get()->LastChild()->ToElement()->SetAttribute("index", int(i));
        }
        fine.appendTo(s.get());
        s.appendTo(all.get());
    }
    all.appendTo(e.get());
    e.appendTo(parent);
}

// Sorts a size in 192-byte packets into classes 1 to 7, which fit the 3-bit field. 682 packets are
// 130944 bytes and give 1; 683 are 131136 bytes and give 2.
uint8_t iEndPositionOffset(int64_t packets) {
    int32_t size = int32_t(uint32_t(uint64_t(packets * 192)));
    if (size < 131072) return 1;
    if (size < 262144) return 2;
    if (size < 393216) return 3;
    if (size < 589824) return 4;
    if (size < 917504) return 5;
    if (size < 1310720) return 6;
    return 7;
}

// Neighbouring frames with the same coarse time share one coarse entry, so the frames are expected
// in time order. An empty list gives a stream without entries.
vesk::P<EP_map_for_one_stream_PID> makeVideoEpMapStream(const std::vector<EpKeyFrame>& keyFrames) {
    vesk::P<EP_map_for_one_stream_PID> stream = vesk::create<EP_map_for_one_stream_PID>();
    stream->stream_PID = 0x1011;
    stream->EP_stream_type = 1;
    // A masked frame key cannot be negative, so the first frame is certain to open a coarse entry.
    int64_t key = -1;
    uint32_t lastFine = 0;
    for (const EpKeyFrame& frame : keyFrames) {
        vesk::P<EP_fine> fine = vesk::create<EP_fine>();
        fine->I_end_position_offset = iEndPositionOffset(frame.dstpacket);
        // Fine time is bits 9 to 19 of the time stamp and coarse time bits 19 to 32, so bit 19 is
        // in both. A time stamp of 1000000 gives fine 1953 and coarse 1.
        fine->PTS_EP_fine = uint16_t(frame.pts >> 9 & 0x7FF);
        fine->SPN_EP_fine = uint32_t(frame.srcpkt & 0x1FFFF);
        // The low packet bits wrapped: this entry would need a coarse entry of its own.
        bool wrapped = fine->SPN_EP_fine < lastFine;
        if (!wrapped) lastFine = fine->SPN_EP_fine;
        int64_t frameKey = frame.pts >> 19 & 0x3FFF;
        if (frameKey != key) {
            vesk::P<EP_coarse> coarse = vesk::create<EP_coarse>();
            // Must be taken before the fine entry is appended: the size at this point is the index
            // that entry will get.
            coarse->ref_to_EP_fine_id = stream->fine.size();
            coarse->PTS_EP_coarse = uint16_t(frameKey);
            coarse->SPN_EP_coarse = uint32_t(uint64_t(frame.srcpkt));
            stream->fine.append(fine);
            stream->coarse.append(coarse);
            key = frameKey;
            // A coarse entry carries the packet number beyond the low 17 bits, so the comparison
            // can start afresh from this frame, even at a lower value.
            lastFine = fine->SPN_EP_fine;
        } else if (!wrapped) {
            stream->fine.append(fine);
        }
    }
    return stream;
}

}  // namespace brm::structs
