// Video clips decoded through the media client's plug-ins, frame by frame in source time.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "Picture.h"

namespace kmf2::common {
class IVideoSource;
}

namespace quillmere::core {

class ClipReader {
public:
    // Null when no plug-in reads the file.
    static std::unique_ptr<ClipReader> open(const std::string& path);
    ~ClipReader();

    // The frame shown at source time t: the last one with its time stamp at or before t, the first
    // before the first one and the last past the end. Null when the file gives no picture.
    // Safe from several threads; nearby times in any order are served from recent frames.
    std::shared_ptr<const Picture> frameAt(double t);
    int parNum() const { return m_parNum; }
    int parDen() const { return m_parDen; }

private:
    explicit ClipReader(kmf2::common::IVideoSource* source);
    bool decodeOne();
    void seek(double t);

    std::mutex m_mutex;
    kmf2::common::IVideoSource* m_source;  // one reference held
    int m_parNum = 1, m_parDen = 1;
    double m_frameLength = 0.04;
    bool m_ended = false;
    // Where the frames in m_recent begin: nothing between it and the first of them is missing.
    double m_floor = 0;
    std::deque<std::pair<double, std::shared_ptr<const Picture>>> m_recent;
};

}  // namespace quillmere::core
