// The problem report: a few diagnostic lines into the log, then the log files handed to the
// internet/update library, which sends them to support.
#include <wx/stdpaths.h>

#include "med/DivadAvidavApp.h"
#include "med/Helpers.h"
#include "med/MessageBox.h"
#include "vesk/Pathes.h"

namespace med {

namespace {

// Files that do not exist, such as a crash log when there was no crash, are skipped silently, as
// are paths that yield no URI; callers can therefore list every candidate.
void attachIfPresent(tvl_manager2::CTvlInetManager& manager, const wxFileName& file) {
    if (!file.FileExists()) return;
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(fromWx(file.GetFullPath()));
    if (uri) manager.problemReportAddFile(*uri);
}

}  // namespace

// Must run before a report can be sent: both report methods return without sending while the
// manager is null. Language and program folder are read here, so they need to be set by then.
void CDivadAvidavApp::initInternetManager(uint32_t mainWindow) {
    wxString userData = wxStandardPaths::Get().GetUserDataDir();
    m_internetManager = vesk::create<tvl_manager2::CTvlInetManager>(
        mainWindow, vesk::String("Tervalon Frameloom 2017"), vesk::String("1166"), vesk::String("1.0.0"), false,
        vesk::String(""), vesk::String(kSettingsKeyPath), fromWx(m_settings.language),
        fromWx(m_programDir.GetPath()), fromWx(userData), true);
    m_internetManager->setOption(16, true);
    m_internetManager->setProblemReportEndpoint(fromWx(problemReportAddress), fromWx(problemReportCAFile));
}

// Sends without asking first and shows a message only on failure.
void CDivadAvidavApp::sendProblemReport() {
    if (!m_internetManager) return;
    // Drops files attached by an earlier report, which would otherwise go along again.
    m_internetManager->problemReportClearFiles();
    // Logged before the files are attached, so the line can be part of this report.
    log(wxString::Format("Hardware Support enabled = %s", m_hardwareSupport ? "true" : "false"));
    wxFileName medLog = getTempFile("med.log");
    attachIfPresent(*m_internetManager, getCrashLogFile());
    attachIfPresent(*m_internetManager, getTempFile("moviedisc.log"));
    attachIfPresent(*m_internetManager, medLog);
    attachIfPresent(*m_internetManager, backupFileName(medLog));
    if (!m_internetManager->problemReportSend())
        showMessageBox(localizeWx("med.ProblemReport.failed.message", "The error report could not be sent."),
                       localizeWx("med.erroroccured.title", "An error occured"), wxOK | wxICON_ERROR, nullptr);
}

// Asks the user first. The diagnostic lines are logged before the question, so they are written
// even if the user declines.
void CDivadAvidavApp::offerErrorReport() {
    if (m_logManager) {
        log(wxString::Format("Hardware Support enabled = %s", m_hardwareSupport ? "true" : "false"));
        // Only this kind of log manager can list the running processes; with another kind the cast
        // gives null and the step is left out.
        if (auto* files = dynamic_cast<wxutil::CLogManager*>(m_logManager.get())) files->dumpProcessList();
    }
    const int answer = showMessageBox(
        localizeWx("med.erroroccured", "An error occured. Do you want to send an error report to Tervalon?"),
        localizeWx("med.erroroccured.title", "An error occured"), wxYES_NO | wxICON_ERROR, nullptr);
    // showMessageBox returns the dialog's ID, hence wxID_YES and not the style flag wxYES. Any
    // other answer is recorded as declined.
    if (answer != wxID_YES) {
        setErrorReportDeclined(true);
        return;
    }
    if (!m_internetManager) return;
    wxFileName medLog = getTempFile("med.log");
    attachIfPresent(*m_internetManager, getTempFile("moviedisc.log"));
    attachIfPresent(*m_internetManager, medLog);
    attachIfPresent(*m_internetManager, backupFileName(medLog));
    attachIfPresent(*m_internetManager, getCrashLogFile());
    if (!m_internetManager->problemReportSend())
        showMessageBox(localizeWx("med.ProblemReport.failed.message", "The error report could not be sent."),
                       localizeWx("med.erroroccured.title", "An error occured"), wxOK | wxICON_ERROR, nullptr);
}

}  // namespace med
