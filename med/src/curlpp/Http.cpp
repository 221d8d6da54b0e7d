/*
 * Runs one blocking GET through libcurl and streams the body out as it arrives.
 * CHTTPClient::perform keeps an STransfer on its stack and gives it to three callbacks, which
 * libcurl calls during curl_easy_perform: they feed the response's stream, its header map and the
 * listener, and stop the transfer through their return values. An HTTP error such as 404 still
 * counts as an answer and comes back as the status; CURLException reports a transfer that was
 * refused, could not start or failed.
 */
#include "curlpp/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace curlpp::http {

namespace {

// The lambda takes unsigned char because tolower is undefined for negative char values.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string::npos) return std::string();
    // A non-blank character exists by now, so this search cannot fail.
    size_t to = text.find_last_not_of(" \t\r\n");
    return text.substr(from, to - from + 1);
}

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Borrowed pointers, valid for one perform call; body and listener may be null.
struct STransfer {
    CHTTPResponse* response;
    std::map<std::string, std::string>* headers;
    vesk::IOutStream* body;
    IHTTPListener* listener;
    std::string bodyError;
};

// libcurl fails the transfer when the result differs from the bytes offered, so without a stream
// the data is dropped but reported as taken.
size_t onBody(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<STransfer*>(context);
    size_t bytes = size * count;
    if (!transfer->body || bytes == 0) return bytes;
    try {
        transfer->body->write(data, int32_t(bytes));
    } catch (const std::exception& e) {
        // An exception must not unwind through libcurl's C code; its text waits here until perform
        // can throw.
        transfer->bodyError = e.what();
        return 0;
    }
    return bytes;
}

// The data is not null-terminated, hence the explicit length. "Content-Type: text/html\r\n" is
// stored as "content-type" with "text/html"; a repeated name replaces the earlier value.
size_t onHeader(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<STransfer*>(context);
    std::string line(data, size * count);
    // A new status line starts a new answer (after a redirect or a 100 Continue).
    if (line.rfind("HTTP/", 0) == 0) transfer->headers->clear();
    // Only the first colon splits, so a value like 10:30 stays whole.
    size_t colon = line.find(':');
    if (colon != std::string::npos) (*transfer->headers)[lowered(trimmed(line.substr(0, colon)))] = trimmed(line.substr(colon + 1));
    return size * count;
}

// A nonzero result makes libcurl abort. Totals are 0 while unknown, and the speed is passed as 0.
int onProgress(void* context, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
    auto* transfer = static_cast<STransfer*>(context);
    if (!transfer->listener) return 0;
    if (upTotal > 0 && !transfer->listener->onProgress(1, upTotal, upNow, 0)) return 1;
    // Also without a length: a listener may stop a body that grows too large.
    if ((downTotal > 0 || downNow > 0) && !transfer->listener->onProgress(0, downTotal, downNow, 0)) return 1;
    return 0;
}

}  // namespace

CHTTPGetRequest::CHTTPGetRequest(const vesk::IURI* address) {
    if (address) m_address = address->toString().toStdString();
}

std::string CHTTPResponse::getHeader(const std::string& name) const {
    auto found = m_headers.find(lowered(name));
    return found == m_headers.end() ? std::string() : found->second;
}

// Tells an absent header from an empty one, which getHeader cannot.
bool CHTTPResponse::hasHeader(const std::string& name) const { return m_headers.count(lowered(name)) != 0; }

SHTTPSettings& httpSettings() {
    // Built on first use; perform reads it anew for each transfer.
    static SHTTPSettings settings;
    return settings;
}

int CHTTPClient::perform(CHTTPGetRequest& request, CHTTPResponse& response) {
    initCurl();
    // A refusal comes before the handle exists, so there is nothing to release, and onTransferDone
    // is not called.
    if (m_listener && !m_listener->onTransferStart()) throw CURLException(CURLE_ABORTED_BY_CALLBACK, "transfer refused");
    CURL* curl = curl_easy_init();
    if (!curl) throw CURLException(CURLE_FAILED_INIT, "could not start a transfer");
    // Clears what an earlier use of the response left, so the status stays 0 if this transfer
    // fails.
    response.m_headers.clear();
    response.m_status = 0;
    STransfer transfer{&response, &response.m_headers, response.m_body.get(), m_listener.get(), {}};
    const SHTTPSettings& settings = httpSettings();
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, request.getAddress().c_str());
    // Only TLS: a peer that cannot be verified is no peer.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects have their own protocol list; this keeps them on https too.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings.lowSpeedSeconds);
    // Keeps libcurl from using signals for time-outs, which matters in a threaded program.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // libcurl calls the progress function only once this is switched off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (m_listener) m_listener->onTransferDone();
    if (result != CURLE_OK) {
        // The most specific text wins: the stream's own error, then libcurl's detail, then the
        // general text for the code.
        std::string text = !transfer.bodyError.empty() ? transfer.bodyError
                           : errorText[0]               ? std::string(errorText)
                                                        : std::string(curl_easy_strerror(result));
        throw CURLException(int(result), text);
    }
    response.m_status = int(status);
    return int(status);
}

}  // namespace curlpp::http
