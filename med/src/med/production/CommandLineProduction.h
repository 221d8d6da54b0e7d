// Producing a video file from the command line:
//   frameloom -produce OUT (-open PROJECT | -description FILE) [-profile KEY] [-quality Q]
// the same file route as the produce command, without windows. Exit codes: made, failed, bad request.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

#include "med/services/MediaFormats.h"

namespace med {

enum ProduceExitCode { kProduceMade = 0, kProduceFailed = 1, kProduceBadRequest = 2 };

struct SProduceRequest {
    bool present = false;  // "-produce" was given
    wxString output, project, description;
    wxString profileKey;  // empty: the first HD MP4 profile of the file formats
    double quality = 0.5;
    wxString error;  // why the request cannot run; empty when it can
};

// The request of the arguments (the program's name first). Flags in any case; relative names are taken from
// the current folder.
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

// A text of the command line in the user's language, "%VALUE%" in it replaced by the value.
wxString commandLineText(const char* key, const char* english, const wxString& value = wxString());

// A render description split for the encoder: the pictures without sound and the sound without pictures,
// and the longer list's length in seconds. False with the reason when the text is no description.
struct SDescriptionParts {
    wxString video, audio;
    double duration = 0;
};
bool splitDescription(const wxString& text, SDescriptionParts& parts, wxString& error);
// The bytes of a render description file; false with the reason in the user's words when it cannot be read
// or is larger than a project may be.
bool readDescriptionFile(const wxString& path, std::string& bytes, wxString& reason);

// The profile of a file format (not a disc) whose key (its text id) is the one given; an empty key takes
// the first HD MP4 profile of the file export formats.
bool findFileProfile(profile::IMediaFormats* formats, const wxString& key, vesk::P<profile::IProfile>& profile,
                     vesk::P<profile::IMediaFormat>& format);

// A fresh sibling of the target made with O_EXCL and removed again: the folder takes new files.
// The target itself is never opened.
bool canCreateFileBeside(const wxFileName& target);

// Whether a file stands under the name that this user may not write: a production does not replace it.
bool isWriteProtected(const wxString& path);

// Why the output cannot be made, checked before any work as the produce wizard checks its target file: a
// name that is no valid file name, a folder under the name, a missing folder, a folder that takes no new file,
// a file there that the user may not write. Empty when it can be made.
wxString checkProduceTarget(const wxString& output);

// Bytes free for a new file in a folder; tests give their own.
using FreeSpaceReader = std::function<uint64_t(const wxString& folder)>;
uint64_t freeSpaceOf(const wxString& folder);
// The free space a movie of the wizard's estimated size needs: that size with a quarter to spare.
uint64_t neededFreeSpace(uint64_t estimatedSize);
// Why a file of about needed bytes does not fit into the output's folder; empty when it fits.
wxString checkFreeSpace(const wxString& output, uint64_t needed, const FreeSpaceReader& freeSpace = freeSpaceOf);

// What a production reads: the project or the description file, and the media its descriptions name.
struct SProductionInputs {
    wxString project, description;
    std::vector<wxString> pictures, clips, sounds;
};
// Adds the files a render description names where the disc engine reads a file, resolved as it resolves
// them ("file://" addresses and absolute paths): clips, sounds and (any other) pictures.
void addDescriptionInputs(const wxString& text, SProductionInputs& inputs);
// Adds the files of a project's items ("filename") in the text the editor writes of what it holds: clips,
// sounds and pictures.
void addProjectTextInputs(const wxString& text, SProductionInputs& inputs);
// Which input the output is (the same file, links followed): its kind and its name as the inputs give it.
struct SInputOfOutput {
    enum Kind { kNone, kProject, kDescription, kClip, kSound, kPicture };
    Kind kind = kNone;
    wxString file;
};
SInputOfOutput inputOfOutput(const wxString& output, const SProductionInputs& inputs);
// An input that lies inside the folder (links followed), which a disc production would replace; its kind and
// its name as the inputs give it.
SInputOfOutput inputInsideFolder(const wxString& folder, const SProductionInputs& inputs);
// The same, said for the user; empty when it is none.
wxString outputIsAnInput(const wxString& output, const SProductionInputs& inputs);
// What a description's movie goes without, said for the user as the editor says it of a project's files: its
// pictures and sounds that are not there, and its sounds that are there but give none (givesSound tells);
// empty when there is none.
wxString describeMissingInputs(const SProductionInputs& inputs, const std::function<bool(const wxString&)>& givesSound);
// What else a description's movie goes without, said the same way: the pictures of its Ken Burns and picture
// effects that are there but no picture it can read (readsAsPicture tells), and the effects whose path leaves
// the program's effect folders (an absolute path that is no file address, or one with ".." parts), which the
// renderer does not read; empty when there is none.
wxString describeUnusableDescriptionParts(const wxString& text, const std::function<bool(const wxString&)>& readsAsPicture);


}  // namespace med
