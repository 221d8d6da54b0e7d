// The problem report: a few diagnostic lines into the log, then the log files handed to the
// internet/update library, which sends them to support.
#include <wx/app.h>
#include <wx/stdpaths.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/services/MovieDiscHandler.h"
#include "vesk/Pathes.h"

namespace med {

namespace {

// A log that does not exist is skipped silently, so callers may name every candidate without
// checking first.
void attachIfPresent(tvl_manager2::CTvlInetManager& manager, const wxFileName& file) {
    if (!file.FileExists()) return;
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(fromWx(file.GetFullPath()));
    // A path that yields no URI is left out as well; the rest of the report still goes.
    if (uri) manager.problemReportAddFile(*uri);
}

// What the report should say about the machine, before its logs are attached; the decoder text one entry
// per line at start, one entry otherwise.
void logDiagnostics(CDivadAvidavApp& app, bool lineByLine) {
    app.log(wxString::Format("Hardware Support enabled = %s", app.getHardwareSupport() ? "true" : "false"));
    if (const auto& disc = app.getMovieDiscHandler()) {
        const wxString decoders = disc->getDecodeInfoStoreXMLDebugInfo();
        if (!decoders.empty()) app.log(decoders, lineByLine);
    }
}

// Attaches the crash log and the logs in the order of the menu road and sends them.
void sendReport(CDivadAvidavApp& app, tvl_manager2::CTvlInetManager& manager) {
    // The diagnostics come before the attachments, so that med.log already holds them when it is
    // handed over.
    logDiagnostics(app, false);
    wxFileName medLog = app.getTempFile("med.log");
    attachIfPresent(manager, app.getCrashLogFile());
    attachIfPresent(manager, app.getTempFile("moviedisc.log"));
    attachIfPresent(manager, medLog);
    // openRunLog renames the former run's med.log to this backup name, so the report covers that
    // run too.
    attachIfPresent(manager, backupFileName(medLog));
    if (!manager.problemReportSend())
        showMessageBox(localizeWx("med.ProblemReport.failed.message", "The error report could not be sent."),
                       localizeWx("med.erroroccured.title", "An error occurred"), wxOK | wxICON_ERROR, nullptr);
}

}  // namespace

// Start-up calls this after loadSettings, since the language is taken from m_settings here. Until
// then m_internetManager is null and the report methods of this class send nothing.
void CDivadAvidavApp::initInternetManager(uint32_t mainWindow) {
    wxString userData = wxStandardPaths::Get().GetUserDataDir();
    m_internetManager = vesk::create<tvl_manager2::CTvlInetManager>(
        mainWindow, vesk::String("Tervalon Frameloom 2017"), vesk::String("1166"), vesk::String("1.0.0"), false,
        vesk::String(""), vesk::String(kSettingsKeyPath), fromWx(m_settings.language),
        fromWx(m_programDir.GetPath()), fromWx(userData), true);
    m_internetManager->setOption(16, true);
    m_internetManager->setProblemReportEndpoint(fromWx(problemReportAddress), fromWx(problemReportCAFile));
}

void CDivadAvidavApp::sendProblemReport() {
    if (!m_internetManager) return;
    // sendReport only adds files, so the list is emptied first; otherwise an earlier report's
    // attachments would go out again.
    m_internetManager->problemReportClearFiles();
    sendReport(*this, *m_internetManager);
}

void CSlideshowDivadAvidavFrame::onSendProblemReport() {
    vesk::P<tvl_manager2::CTvlInetManager> internet = m_app->getInternetManager();
    if (!internet) return;
    // Filled in by canContactSupport: when that returns false, a true value here means that the
    // program is to end.
    bool close = false;
    if (internet->canContactSupport(close)) {
        sendReport(*m_app, *internet);
    } else if (close) {
        Hide();
        // Leaving the loop returns control to StartWxApp, which destroys the window and does the
        // orderly shutdown.
        if (wxTheApp) wxTheApp->ExitMainLoop();
    }
}

// StartWxApp calls this when a crash log is found at start, after the internet manager has been
// made.
void CDivadAvidavApp::offerErrorReport() {
    if (m_logManager) {
        logDiagnostics(*this, true);
        // Only the concrete log manager can list processes; with another implementation the cast
        // gives null and the list is omitted.
        if (auto* files = dynamic_cast<wxutil::CLogManager*>(m_logManager.get())) files->dumpProcessList();
    }
    const int answer = showMessageBox(
        localizeWx("med.erroroccured", "An error occurred. Do you want to send an error report to Tervalon?"),
        localizeWx("med.erroroccured.title", "An error occurred"), wxYES_NO | wxICON_ERROR, nullptr);
    if (answer != wxID_YES) {
        // StartWxApp reads this flag right after the call and keeps the report pending for later.
        setErrorReportDeclined(true);
        return;
    }
    if (!m_internetManager) return;
    wxFileName medLog = getTempFile("med.log");
    attachIfPresent(*m_internetManager, getTempFile("moviedisc.log"));
    attachIfPresent(*m_internetManager, medLog);
    // After a crash this is the log that matters: this start has already moved the crashed run's
    // med.log here, and the new med.log covers only the present run.
    attachIfPresent(*m_internetManager, backupFileName(medLog));
    attachIfPresent(*m_internetManager, getCrashLogFile());
    if (!m_internetManager->problemReportSend())
        showMessageBox(localizeWx("med.ProblemReport.failed.message", "The error report could not be sent."),
                       localizeWx("med.erroroccured.title", "An error occurred"), wxOK | wxICON_ERROR, nullptr);
}

}  // namespace med
