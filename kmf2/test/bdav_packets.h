// Walks the 192-byte source packets of a Blu-ray clip and gathers what a player relies on: arrival
// times that follow the PCR, continuity counters, the tables, and where each video PES starts.
// Shared by the muxer's tests and the disc tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bdav_test {

struct SPackets {
    size_t packets = 0;
    std::string structureError;  // empty when every packet is well formed
    int atsBackwards = 0;
    int ccErrors = 0;
    int pcrOnOtherPid = 0;
    int atsNotPcr = 0;  // PCR packets whose arrival time is not the PCR's low 30 bits
    int64_t lastPcr = -1;
    int64_t maxPcrGap = 0;  // in 27 MHz ticks
    std::map<int, int> seen;             // packets per PID
    std::map<int64_t, int64_t> videoPesAt;  // PTS of a video PES -> its first source packet
};

inline int64_t pesPts(const uint8_t* p) {
    return (int64_t(p[0] >> 1 & 7) << 30) | int64_t(p[1]) << 22 | int64_t(p[2] >> 1) << 15 | int64_t(p[3]) << 7 | p[4] >> 1;
}

inline SPackets walkPackets(const std::vector<uint8_t>& bytes, int videoPid = 0x1011, int pcrPid = 0x1001) {
    SPackets r;
    std::map<int, int> counters;
    uint32_t lastAts = 0;
    r.packets = bytes.size() / 192;
    for (size_t n = 0; n < r.packets; ++n) {
        const uint8_t* sp = &bytes[n * 192];
        const uint32_t ats = (uint32_t(sp[0]) << 24 | uint32_t(sp[1]) << 16 | uint32_t(sp[2]) << 8 | sp[3]) & 0x3FFFFFFF;
        const uint8_t* ts = sp + 4;
        if (sp[0] >> 6 != 0 || ts[0] != 0x47) {
            r.structureError = "copy permission or sync byte at packet " + std::to_string(n);
            return r;
        }
        if (n > 0 && ((ats - lastAts) & 0x3FFFFFFF) > 0x20000000) ++r.atsBackwards;
        lastAts = ats;
        const int pid = (ts[1] & 0x1F) << 8 | ts[2];
        const bool start = ts[1] & 0x40;
        const int control = ts[3] >> 4 & 3;
        ++r.seen[pid];
        int payload = 4;
        if (control & 2) {
            const int length = ts[4];
            if (length > 0 && (ts[5] & 0x10)) {
                const int64_t base = int64_t(ts[6]) << 25 | int64_t(ts[7]) << 17 | int64_t(ts[8]) << 9 |
                                     int64_t(ts[9]) << 1 | ts[10] >> 7;
                const int64_t pcr = base * 300 + ((ts[10] & 1) << 8 | ts[11]);
                if (pid != pcrPid) ++r.pcrOnOtherPid;
                if ((uint32_t(pcr) & 0x3FFFFFFF) != ats) ++r.atsNotPcr;
                if (r.lastPcr >= 0) r.maxPcrGap = std::max(r.maxPcrGap, pcr - r.lastPcr);
                r.lastPcr = pcr;
            }
            payload = 5 + length;
        }
        if ((control & 1) && pid != 0x1FFF) {
            const int cc = ts[3] & 0x0F;
            if (counters.count(pid) && cc != ((counters[pid] + 1) & 0x0F)) ++r.ccErrors;
            counters[pid] = cc;
            if (pid == videoPid && start && payload + 14 <= 188) {
                const uint8_t* pes = ts + payload;
                if ((pes[0] << 16 | pes[1] << 8 | pes[2]) != 1) {
                    r.structureError = "video PES without start code at packet " + std::to_string(n);
                    return r;
                }
                r.videoPesAt[pesPts(pes + 9)] = int64_t(n);
            }
        }
    }
    return r;
}

}  // namespace bdav_test
