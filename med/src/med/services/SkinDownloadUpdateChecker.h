// Asks the theme service once per start whether themes newer than the user has seen are there; the
// answer ends in the settings' theme time stamp and updates-available flag.
#pragma once

#include <functional>
#include <map>
#include <thread>

#include <wx/string.h>

#include "vesk/Object.h"
#include "vesk/Variant.h"

namespace med {

class CSkinDownloadUpdateChecker {
public:
    // The new time stamp, on the GUI thread.
    using Answer = std::function<void(const wxString& timestamp)>;

    CSkinDownloadUpdateChecker() = default;
    ~CSkinDownloadUpdateChecker() { join(); }
    CSkinDownloadUpdateChecker(const CSkinDownloadUpdateChecker&) = delete;
    CSkinDownloadUpdateChecker& operator=(const CSkinDownloadUpdateChecker&) = delete;

    // One request on a thread of its own; a running check is waited for first.
    void start(vesk::P<vesk::CVariantMap> parameters, std::map<wxString, wxString> timestamps, wxString address,
               Answer answer);
    void join();

    // The request and its answer, on the calling thread: the new time stamp, empty when nothing is new.
    // Failures of the foundation's family (network, parse, a body that is no object) are raised.
    static wxString check(vesk::CVariantMap& parameters, const std::map<wxString, wxString>& timestamps,
                          const wxString& address);
    // The service's answer body: the new time stamp, empty when nothing is new; a body that is no JSON
    // object raises a parse error.
    static wxString readAnswer(const wxString& body);

private:
    std::thread m_thread;
};

// Without the internet manager or with product parameters that are no JSON object, no request is sent.
void startSkinDownloadUpdateCheck(CSkinDownloadUpdateChecker& checker);

}  // namespace med
