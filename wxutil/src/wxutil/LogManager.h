// The wx side's front of the foundation's logging: opens the program's log file for every component
// and writes the system report into it.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include "vesk/LogManager.h"
#include "vesk/Object.h"
#include "vesk/TextFileLog.h"

namespace wxutil {

class ILogManager : public virtual vesk::IBase {
public:
    virtual void logInfo(const wxString& component, const wxString& text) = 0;
    virtual void logError(const wxString& component, const wxString& text) = 0;
    virtual void logMessage(const wxString& component, const wxString& text) = 0;
    virtual void logFile(const wxString& title, const wxFileName& file) = 0;
    virtual wxString getLogFilePath() = 0;
};

// The executable's version texts, compiled into the program; the system's file information is asked
// first.
struct SExecutableVersion {
    wxString productName;
    wxString productVersion;
    wxString fileVersion;
};
void setExecutableVersion(const SExecutableVersion& version);

class CLogManager : public vesk::CObject, public virtual ILogManager {
public:
    // The log name is not used.
    CLogManager(const wxString& logFilePath, const wxString& componentName, const wxString& logName);
    ~CLogManager() override;

    void logInfo(const wxString& component, const wxString& text) override;
    void logError(const wxString& component, const wxString& text) override;
    void logMessage(const wxString& component, const wxString& text) override;
    void logFile(const wxString& title, const wxFileName& file) override;
    wxString getLogFilePath() override { return m_logFilePath; }

    void dumpProcessList();

private:
    void info(const wxString& text);
    void heading(const wxString& title);
    void writeExecutableSection();
    void writeDisplaySection();
    void writeSystemSection();
    void writeProcessorSection();

    wxString m_logFilePath;
    wxString m_componentName;
    vesk::P<vesk::ILogManager> m_logManager;
    vesk::P<vesk::CTextFileLog> m_textLog;
};

}  // namespace wxutil
