/*
 * Gives encoding tests their surroundings: listeners, a scratch folder, command output, a test
 * engine and filled-in encoder infos. The infos carry the source texts that CTestSources parses.
 * The listeners are handed to the code under test, and their public fields are read afterwards to
 * see what was reported. A test can also set abortAt beforehand to have the recording listener ask
 * for a stop.
 */
#pragma once
// Shared parts of the encoding tests: a blank slide and a tone as sources, listeners that record what
// they hear, a scratch folder, and ffprobe.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sources.h"
#include "mge/GraphBuilder.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "vesk/MemoryBlock.h"

namespace mge::test {

using namespace mge::moviedisc_kmf2;

// Aborting is polled: onPosition only sets the flag, and the code under test sees it at its next
// isAborted call.
class CRecordingListener : public vesk::CObject, public virtual moviedisc::kmfstatus::IProcessListener {
public:
    void onPosition(int, double seconds) override {
        positions.push_back(seconds);
        // A negative abortAt, the default, never aborts; 0 aborts at the first position from 0 up.
        // The position that triggers it is recorded too, and the flag stays set.
        if (abortAt >= 0 && seconds >= abortAt) aborted = true;
    }
    void onImage(moviedisc::kmfstatus::IImage* image) override { images.emplace_back(image->getWidth(), image->getHeight()); }
    bool isAborted() override { return aborted; }

    std::vector<double> positions;
    std::vector<std::pair<int, int>> images;
    double abortAt = -1;
    bool aborted = false;
};

// Counts onWork calls and never asks for a stop.
class CWorkCounter : public IGraphWorkListener {
public:
    void onWork(IEncoder*) override { ++ticks; }
    bool isAborted() override { return false; }
    int ticks = 0;
};

// Owns its folder: the destructor deletes it with all its contents, so keep the object alive while
// paths into it are in use.
struct STempFolder {
    std::filesystem::path path;
    STempFolder() {
        // mkdtemp replaces the X characters in place, so it needs this writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "mge_test_XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~STempFolder() {
        std::error_code ignored;
        // The error_code overload reports a failed removal there instead of throwing a filesystem
        // error out of the destructor.
        std::filesystem::remove_all(path, ignored);
    }
    vesk::P<vesk::IURI> uri(const std::string& name = "") const {
        std::string text = (path / name).string();
        if (name.empty() || name.back() == '/') text += "/";
        return vesk::uriFromPath(vesk::String::fromStdString(text));
    }
};

// Runs the command through the shell and collects its standard output only. The exit status is
// dropped, so a command that fails silently looks like one that printed nothing.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

// The mask is set before the engine library is loaded, and it stays in the environment for later
// code in the process.
inline vesk::P<moviedisc::handler::CMovieDiscHandler> maskEngine(const char* mask) {
    ::setenv("MGE_TEST_ENCODER_MASK", mask, 1);
    return vesk::adopt<moviedisc::handler::CMovieDiscHandler>(
        new moviedisc::handler::CMovieDiscHandler(vesk::String(u"mge_test_engine")));
}

// The width and height here are independent of those in the slide text, which alone set the size
// of the CBlankSlide.
inline VideoEncoderInfo videoInfo(const char* infile, int32_t width = 640, int32_t height = 360) {
    VideoEncoderInfo info;
    info.width = width;
    info.height = height;
    info.bitrate = 2000000;
    info.vbvbufsize = 1835008;
    info.numofbframes = 2;
    info.gopsize = 12;
    info.framerate_num = 25;
    info.framerate_den = 1;
    info.infile = infile;
    return info;
}

// The tone takes its rate and channels from its text, not from these fields: "tone:44100:1:2"
// stays mono at 44100 Hz.
inline AudioEncoderInfo audioInfo(const char* infile) {
    AudioEncoderInfo info;
    info.bitrate = 192000;
    info.samplerate = 48000;
    info.channelcount = 2;
    info.infile = infile;
    return info;
}

}  // namespace mge::test
