// The program's entry: one instance per user, the start-up sequence around the wx main loop, the
// shut-down in a fixed order, and what becomes of the crash log after the run.
#pragma once

#include <functional>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "med/services/PendingError.h"
#include "med/services/StartupHooks.h"
#include "med/production/CommandLineProduction.h"
#include "vesk/Object.h"
#include "wxutil/AppTraits.h"
#include "wxutil/LogManager.h"

namespace med {

class CDivadAvidavApp;

// Its traits come from the base.
class CWxApp : public wxutil::CAppBase, public IPendingErrorText {
public:
    bool OnInit() override;
    // An error escaping an event handler is logged and shown; the run goes on.
    bool OnExceptionInMainLoop() override;
    // The explanation the error-report question shows when the window ended the run.
    wxString pendingErrorText;
    void setPendingErrorText(const wxString& text) override { pendingErrorText = text; }
};

// True when another process of this user owns the single-instance mutex.
bool checkSingleInstance();
// The argument after the first "-open" (any case); empty when "-open" comes last. Without "-open", the first
// of arguments that are all file names (as a file manager passes them); empty when none.
wxString findFileToOpen(const std::vector<wxString>& args);
vesk::P<wxutil::ILogManager> createLogManager(const wxString& logFile, const wxString& version, const wxString& name);
// Opens the run's log. The previous log is kept under a temporary name until the new one is written,
// then becomes the backup; when the new one cannot be written, the previous one is put back, the app has
// no log and the answer is false with the reason.
bool openRunLog(CDivadAvidavApp& app, const wxFileName& logFile, wxString& reason);
// The main window's least size for the first display (its DPI, its width and its work area).
wxSize minimumFrameSize();
// Start-up, main loop and shut-down; -1 when no audio device exists, else 0.
int StartWxApp(CDivadAvidavApp& app, const wxString& fileToOpen);
int runApplication(int argc, char** argv);
// wx's failed assertions go to the log as errors and the run goes on (wx's own answer is a modal box
// that stops the program). Release builds do this at start.
void logWxAssertions();


// The user's text of an escaped error, logged on the way; empty when the family has none.
struct EscapedError {
    wxString text;
    bool present = false;
    bool unknown = false;
};
EscapedError describeCurrentException();
// The crash log after the run: marked (so the next start offers a report) when the error had a text or
// was of no known family, else deleted.
void settleCrashLog(const wxFileName& crashLog, const EscapedError& error, bool showBox);
// Inside a handler of an error that left an event handler: logs, shows and marks it; true, the run goes on.
bool handleExceptionInMainLoop();

// The command line's production (CommandLineRun.cpp): starts what production needs (no window unless a
// project is opened), makes the file and ends; the exit code. Errors go to the standard error stream.
int runCommandLineProduction(CDivadAvidavApp& app, const SProduceRequest& request);

}  // namespace med
