// Our BDAV muxer: an MPEG-2 video stream (a transport stream file) and 16-bit stereo PCM (a WAV file)
// into the 192-byte source packets Blu-ray players read, with the PCR on its own PID, and the muxer
// metadata the disc structures read.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "ffmpeg05_meta/Ffmpeg05Metadata.h"

namespace kmf2::m2ts {

struct SBdavResult {
    ffmpeg05_meta::CFfmpeg05Metadata metadata;
    bool finished = false;  // false when the progress function stopped the run
};

// progress(seconds muxed) answers false to stop. Damaged or short inputs raise std::runtime_error; the
// output is then incomplete and the caller removes it.
SBdavResult muxBdav(const std::string& videoPath, const std::string& wavPath, const std::string& outputPath,
                    const std::function<bool(double)>& progress = {});

// The PIDs and times of the stream, for the tests.
constexpr uint16_t kPidPmt = 0x0100, kPidSit = 0x001F, kPidPcr = 0x1001, kPidVideo = 0x1011, kPidAudio = 0x1100;
constexpr int64_t kFirstVideoPts = 54000000;
constexpr int64_t kMuxRateBytes = 6000000;  // 48 Mbit/s

}  // namespace kmf2::m2ts
