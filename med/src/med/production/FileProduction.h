// Producing a video file from render descriptions: the route the produce command and the command line
// share, from the chosen profile and bit rates to the encoder that writes the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <wx/string.h>

#include "med/production/BitrateCalculator.h"
#include "med/services/MediaFormats.h"
#include "mge/Encoding.h"
#include "mge/GraphBuilder.h"

namespace med {

struct SVideoFileJob {
    vesk::P<profile::IProfile> profile;
    vesk::P<profile::IMediaFormat> format;
    vesk::P<CBitrateCalculatorResult> bitrate;
    double quality = 0.5;
    wxString outputPath;
    wxString tempDir;
    // The render descriptions: the pictures without sound and the sound without pictures.
    wxString videoText, audioText;
    wxString filterDir, animationsDir;
    // The movie's length in seconds.
    double duration = 0;
    // The progress listener of the pictures for the two-pass flag (may give null).
    std::function<vesk::P<moviedisc::kmfstatus::IProcessListener>(bool twoPass)> listener;
    // Whether the positions of a first pass are shown before the pictures' (the status dialog's); they
    // only wait, so a run that shows no dialog goes straight to the pictures. The file is the same.
    bool showsFirstPass = true;
    std::function<void(const wxString&)> log;
};

// Runs the encoder made for the job; true when the file was made. The encoder writes encoded, a reserved
// sibling of the job's output, which the runner moves over the output once it is whole
// (replaceWithEncodedFile).
using VideoFileRunner = std::function<bool(mge::IGraphBuilder& builder, mge::IEncoder& encoder, bool twoPass,
                                           const vesk::P<vesk::IURI>& encoded)>;

// Builds the encoder for the job and hands it to run. CError when the job lacks a profile or the output's
// folder (or the temporary folder, where the sibling is recorded) takes no new file. However the run ends, no sibling stays behind, and a file of the output's name
// is only ever replaced whole.
bool produceVideoFile(const SVideoFileJob& job, const VideoFileRunner& run);

// A fresh, reserved sibling of the target with the target's extension, for the encoder to write into:
// "<folder>/.<name>.tvl_XXXXXXXX.<ext>", held by this process while the object lives. Its record in
// recordFolder ("tvl_XXXXXXXX_sibling", naming the sibling, under a shared flock) lets a later sweep
// (removeAbandonedEncodingSiblings) tell the sibling of a killed production from that of a running one: the
// kernel drops the lock however the process ends. The record names the sibling before the sibling is made,
// so no sibling is ever unrecorded. The object's end removes the sibling, if still there, and its record.
class CReservedSibling {
public:
    CReservedSibling(const wxString& target, const wxString& recordFolder);
    ~CReservedSibling();
    CReservedSibling(const CReservedSibling&) = delete;
    CReservedSibling& operator=(const CReservedSibling&) = delete;
    // Empty when the target's folder or the record folder takes no new file (error() says which).
    const wxString& path() const { return m_path; }
    const wxString& error() const { return m_error; }

private:
    wxString m_path, m_error;
    std::string m_record;
    int m_fd = -1;
};

// Whether a file name has the form of a reserved sibling: ".<name>.tvl_XXXXXXXX" and the target's ".<ext>".
bool isEncodingSiblingName(const std::string& name);

// Removes the siblings (and the muxer's metadata beside them) that the records in recordFolder name and no
// running process holds, with their records; the number of siblings removed. Only a regular file of the
// sibling's form is removed, never through a link, never one a held record names. A record whose folder is
// not there (a drive not mounted) waits for a later sweep.
int removeAbandonedEncodingSiblings(const wxString& recordFolder);

// Moves the whole new file (and the muxer's metadata beside it) over target, keeping an old target's
// permissions; the reason when it could not (empty on success).
wxString replaceWithEncodedFile(const wxString& encoded, const wxString& target);
// The sibling and the muxer's metadata beside it gone.
void removeEncodedFile(const wxString& encoded);

// The bit-rate result of a profile at a quality (0 to 1) for a movie of that length, as the produce
// wizard's quality page computes it. Null when the profile has no usable ladder.
vesk::P<CBitrateCalculatorResult> bitrateForQuality(profile::IProfile* profile, double duration, double quality,
                                                    int videoNorm, int aspectMode);
// The file size in bytes the produce wizard's quality page shows for the same; 0 without a usable ladder.
uint64_t estimatedFileSize(profile::IProfile* profile, double duration, double quality, int videoNorm, int aspectMode);

}  // namespace med
