// Producing a video file from the command line:
//   frameloom -produce OUT (-open PROJECT | -description FILE) [-profile KEY] [-quality Q]
// the same file route as the produce command, without windows. Exit codes: made, failed, bad request.
#pragma once

#include <vector>

#include <wx/string.h>

#include "med/app/MediaFormats.h"

namespace med {

enum ProduceExitCode { kProduceMade = 0, kProduceFailed = 1, kProduceBadRequest = 2 };

struct SProduceRequest {
    bool present = false;  // "-produce" was given
    wxString output, project, description;
    wxString profileKey;  // empty: the first HD MP4 profile of the file formats
    double quality = 0.5;
    wxString error;  // why the request cannot run; empty when it can
};

// The request of the arguments (the program's name first). Flags in any case.
SProduceRequest parseProduceRequest(const std::vector<wxString>& args);
wxString produceUsage();

// "--help", "-help", "-h" or "-?" among the arguments after the program's name.
bool wantsCommandLineHelp(const std::vector<wxString>& args);
// What "--help" prints: the options, and the keys "-profile" takes (the file profiles of the formats, the
// default marked); without formats the keys are left out.
wxString commandLineHelp(profile::IMediaFormats* formats);

// The line a terminal shows while the pictures are made: "producing OUT: 42% (12.6 of 30.0 s)", with the
// pass of a two-pass encoding.
wxString progressLine(const wxString& output, double seconds, double duration, int pass, bool twoPass);

// A render description split for the encoder: the pictures without sound and the sound without pictures,
// and the longer list's length in seconds. False with the reason when the text is no description.
struct SDescriptionParts {
    wxString video, audio;
    double duration = 0;
};
bool splitDescription(const wxString& text, SDescriptionParts& parts, wxString& error);

// The profile of a file format (not a disc) whose key (its text id) is the one given; an empty key takes
// the first HD MP4 profile of the file export formats.
bool findFileProfile(profile::IMediaFormats* formats, const wxString& key, vesk::P<profile::IProfile>& profile,
                     vesk::P<profile::IMediaFormat>& format);

class CDivadAvidavApp;
// Starts what production needs (no window unless a project is opened), makes the file and ends; the
// exit code. Errors go to the standard error stream.
int runCommandLineProduction(CDivadAvidavApp& app, const SProduceRequest& request);

}  // namespace med
