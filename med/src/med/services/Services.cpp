// The services the application context offers besides its folders: the log, the theme server test and
// the theme download task.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include <wx/msgdlg.h>
#include <wx/tokenzr.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "vesk/Base64.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/StreamManager.h"

namespace med {

namespace {

// Every log call below passes this as the component.
const char* const kComponent = "med";

// Goes through unsigned char because tolower is undefined for negative values, which UTF-8 bytes
// are where char is signed.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Deletes the file behind the URI, if it has a path. A failed removal lands in ec and is dropped,
// because downloadThemeTask calls this while handling another exception that must get through.
void removeFile(const vesk::IURI* uri) {
    std::string path = vesk::pathBytesFromURI(uri);
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

}  // namespace

// ---- log

void CDivadAvidavApp::log(const wxString& text, bool split) {
    if (!m_logManager) return;
    if (!split) {
        m_logManager->logInfo(kComponent, text);
        return;
    }
    // wxTOKEN_STRTOK skips empty lines: "a\n\nb" gives two log entries, not three.
    wxStringTokenizer lines(text, "\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens()) m_logManager->logInfo(kComponent, lines.GetNextToken());
}

void CDivadAvidavApp::logError(const wxString& text) {
    if (m_logManager) m_logManager->logError(kComponent, text);
}

// Uses the manager's logMessage, whereas log() uses its logInfo; the names do not match across the
// two classes.
void CDivadAvidavApp::logInfo(const wxString& text) {
    if (m_logManager) m_logManager->logMessage(kComponent, text);
}

// ---- theme server

wxString CDivadAvidavApp::getThemeServerURL(const wxString& page) const {
    // Pages are passed with a leading slash, so trailing slashes are cut from the base to avoid
    // doubling them.
    wxString base = m_settings.themeServerAddress;
    while (base.EndsWith("/")) base.RemoveLast();
    return base + page;
}

bool CDivadAvidavApp::testThemeServerConnection() {
    curlpp::http::httpSettings().caFile = m_settings.themeServerCAFile.utf8_string();
    bool reachable = false;
    // With no address set this is just "/test.html", which fails the https test below and ends in
    // the message without any request.
    wxString address = getThemeServerURL("/test.html");
    // Only an https server is asked: the test must not leak to a plain-text peer.
    if (address.StartsWith("https://")) {
        try {
            auto client = vesk::create<curlpp::http::CHTTPClient>();
            auto request = vesk::create<curlpp::http::CHTTPGetRequest>();
            request->setAddress(address.utf8_string());
            auto response = vesk::create<curlpp::http::CHTTPResponse>(
                vesk::P<vesk::IOutStream>(vesk::create<vesk::CMemoryIOStream>()));
            reachable = client->perform(*request, *response) == 200;
        } catch (const curlpp::CURLException&) {
            reachable = false;
        }
    }
    if (reachable) return true;
    showMessageBox(localizeWx("med.themedownload.NoConnection.message",
                              "Could not connect to the theme download server. Please check your internet connection."),
                   localizeWx("ced.themedownload.NoConnection.caption", "No connection"), wxOK | wxCENTRE, nullptr);
    return false;
}

// ---- theme download

wxString themeFileNameOf(const std::string& contentDisposition) {
    auto refuse = [] { throw CError(CError::kInternal, "the theme server sent no valid theme file name"); };
    // The search runs on a lowered copy, but the value is cut from the original. Lowering works
    // byte by byte, so the offset fits both.
    size_t at = lowered(contentDisposition).find("filename=");
    if (at == std::string::npos) refuse();
    std::string value = contentDisposition.substr(at + 9);
    size_t from = value.find_first_not_of(" \t");
    value = from == std::string::npos ? std::string() : value.substr(from);
    std::string name;
    if (!value.empty() && value[0] == '"') {
        // A backslash makes the next character literal, so an escaped quote does not end the name.
        // A backslash at the very end is kept as it is.
        for (size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            name += value[i];
        }
    } else {
        name = value.substr(0, value.find(';'));
        size_t end = name.find_last_not_of(" \t");
        name = end == std::string::npos ? std::string() : name.substr(0, end + 1);
    }
    // Only the part after the last slash of either kind counts: "../a/x.medtheme" becomes
    // "x.medtheme", so the name cannot lead into another folder.
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") refuse();
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) refuse();
    const std::string ending = ".medtheme";
    // "<=" also refuses the bare ending: ".medtheme" has 9 characters and fails, "a.medtheme" has
    // 10 and passes.
    if (name.size() <= ending.size() || lowered(name.substr(name.size() - ending.size())) != ending) refuse();
    wxString text = wxString::FromUTF8(name.c_str());
    // FromUTF8 returns an empty string for bytes that are not valid UTF-8.
    if (text.empty()) refuse();
    return text;
}

wxString decodeNativeName(const std::string& base64) {
    vesk::P<vesk::IMemoryBlock> bytes = vesk::decodeBase64(base64.data(), int32_t(base64.size()));
    if (!bytes || bytes->getSize() <= 0) return wxString();
    return wxString::FromUTF8(reinterpret_cast<const char*>(bytes->getData()), size_t(bytes->getSize()));
}

std::pair<vesk::String, vesk::String> downloadThemeTask(const vesk::P<vesk::IURI>& target,
                                                        const vesk::P<vesk::IURI>& address,
                                                        const vesk::P<CHttpListener>& listener) {
    // Opened outside the try block: if this fails, the error goes out at once and nothing is
    // removed.
    vesk::P<vesk::IOutStream> stream = vesk::getGlobal<vesk::IStreamManager>()->openOutStream(*target, 2, 2, false);
    try {
        auto client = vesk::create<curlpp::http::CHTTPClient>();
        client->attachListener(listener);
        auto request = vesk::create<curlpp::http::CHTTPGetRequest>(address.get());
        // The body is written to the target as it arrives, so the status and file name are judged
        // when the file already has content. Every refusal from here on must therefore pass
        // through the catch block that deletes it.
        auto response = vesk::create<curlpp::http::CHTTPResponse>(stream);
        int status = client->perform(*request, *response);
        // An error page is no theme.
        if (status != 200)
            throw curlpp::CURLException(0, "the theme server answered with status " + std::to_string(status));
        wxString fileName = themeFileNameOf(response->getHeader("Content-Disposition"));
        wxString displayName = decodeNativeName(response->getHeader("X-Native-Name-64"));
        // Closed inside the try block, so a failing close counts as a failed download.
        stream->close();
        return {fromWx(fileName), fromWx(displayName)};
    } catch (...) {
        // The stream may be closed already or broken; a second exception here must not replace the
        // first one.
        try {
            stream->close();
        } catch (...) {
        }
        stream = nullptr;
        removeFile(target.get());
        throw;
    }
}

// Runs the task on its own thread. Its exceptions come out of the future's get(), and destroying a
// future from std::async waits for the task, so dropping it early blocks the caller until the
// download ends.
std::future<std::pair<vesk::String, vesk::String>> startThemeDownload(const vesk::P<vesk::IURI>& target,
                                                                      const vesk::P<vesk::IURI>& address,
                                                                      const vesk::P<CHttpListener>& listener) {
    return std::async(std::launch::async, downloadThemeTask, target, address, listener);
}

// saveSettings stores the random plugins this way and loadSettings splits them at ";", so an entry
// must not contain a semicolon itself.
wxString joinWithSemicolons(const wxArrayString& entries) {
    wxString text;
    for (const wxString& entry : entries) {
        if (!text.empty()) text += ";";
        text += entry;
    }
    return text;
}

}  // namespace med
