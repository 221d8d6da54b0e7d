// DVD authoring: every clip of a "moviedisc" job is rendered, encoded as MPEG-2 and AC-3 into a DVD
// program stream, and dvdauthor makes the VIDEO_TS files of the temporary folder from them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "quillmere/MovieDisc.h"

namespace quillmere::dvd {

struct Clip {
    std::string id;
    std::vector<double> chapters;
};

struct Job {
    bool pal = true;
    bool wide = true;
    bool minidvd = false;
    bool hasMenus = false;
    std::vector<Clip> clips;
};

// Raises std::runtime_error for a text that is not a "moviedisc" job.
Job parseJob(const std::string& text);

struct Inputs {
    // The video-only infile text of a clip id.
    std::function<std::string(const std::string& id)> videoText;
    // The audio-only infile text of a clip id; empty for a clip without sound.
    std::function<std::string(const std::string& id)> audioText;
    std::vector<std::string> resourceFolders;
    std::string tempFolder;
    moviedisc::EncodeCallback callback = nullptr;
    void* listener = nullptr;
};

// Raises std::runtime_error ("aborted" when the callback answered 0); the intermediate files are gone
// on every exit.
void author(const Job& job, const Inputs& inputs);

}  // namespace quillmere::dvd
