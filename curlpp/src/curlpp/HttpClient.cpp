/*
 * Runs a synchronous HTTP transfer on a libcurl easy handle and turns its outcome into a status or
 * an exception. A transfer resets the handle, sets the fixed options, lets the request fill the
 * client, builds libcurl's lists from what was collected, and then blocks in curl_easy_perform.
 * Meanwhile libcurl calls back through the C functions here, which forward header lines, body
 * bytes and progress to the client passed as their user pointer. Exceptions must not unwind
 * through libcurl's C frames, so callbacks store them in the client and return a failure value;
 * perform rethrows the stored one once libcurl has returned.
 */
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <strings.h>

#include "curlpp/Http.h"

namespace curlpp {

namespace {

// libcurl's global state: set up by the first client, cleaned up at exit.
class CCURLInitializer {
public:
    // The lock makes a second thread creating its first client wait until the global set-up is
    // over, instead of using libcurl halfway through it.
    void ensureInitialized() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_initialized) return;
        m_initialized = true;
        curl_global_init(CURL_GLOBAL_ALL);
    }
    ~CCURLInitializer() {
        if (m_initialized) curl_global_cleanup();
    }

private:
    std::mutex m_mutex;
    bool m_initialized = false;
};

CCURLInitializer& initializer() {
    static CCURLInitializer instance;
    return instance;
}

vesk::String textOf(CURLcode code) { return vesk::String::fromStdString(curl_easy_strerror(code)); }

void check(CURLcode code) {
    if (code != CURLE_OK) throw CURLException(int(code), textOf(code));
}

// The table is indexed by the code itself, so its order must follow libcurl's CURLFORMcode values:
// 2 gives "Option Twice", while 8 or a negative code gives null and is left to the caller.
const char* formText(CURLFORMcode code) {
    static const char* texts[] = {"OK", "Memory", "Option Twice", "NULL", "Unknown option", "Incomplete",
                                  "Illegal array", "Disable"};
    return int(code) >= 0 && int(code) < 8 ? texts[code] : nullptr;
}

void checkForm(CURLFORMcode code) {
    if (code == CURL_FORMADD_OK) return;
    const char* text = formText(code);
    if (!text)
        throw vesk::CException(vesk::String::fromStdString("Unknown CURLFORMCode (" + std::to_string(int(code)) + ")"),
                               vesk::String("Error"));
    // Form codes and transfer codes are separate number ranges that overlap, so a form failure
    // carries its own exception type: code 1 here is "Memory", but as a CURLcode it means an
    // unsupported protocol.
    throw CURLException(int(code), vesk::String(text), vesk::String(CURLException::kFormType));
}

// A header line must not carry a second line or end early.
void checkHeaderText(const std::string& text) {
    // The explicit length 3 keeps the zero character in the search set; built from the plain
    // literal, the set would end after the line feed.
    if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw CURLException(int(CURLE_BAD_FUNCTION_ARGUMENT), "a header holds a line break or a zero character");
}

size_t headerCallback(char* data, size_t size, size_t count, void* client) {
    return static_cast<http::CHTTPClient*>(client)->onHeaderLine(data, size * count);
}

size_t writeCallback(char* data, size_t size, size_t count, void* client) {
    return static_cast<http::CHTTPClient*>(client)->onBody(data, size * count);
}

// What libcurl hands back to readCallback for one body stream. It owns neither pointer: the client
// keeps the stream alive and deletes the context in clearRequestData.
struct SReadContext {
    vesk::IInStream* stream;
    http::CHTTPClient* client;
};

size_t readCallback(char* buffer, size_t size, size_t count, void* holder) {
    auto* context = static_cast<SReadContext*>(holder);
    // Without an upload stream READDATA stays null, and a body asked for then is simply empty.
    if (!context) return 0;
    try {
        // The cap of 2^30 bytes keeps the count within int32_t, which the stream's read takes. A
        // smaller read is fine, as libcurl calls again until it gets 0.
        size_t wanted = std::min<size_t>(size * count, 1 << 30);
        int32_t got = context->stream->read(buffer, int32_t(wanted));
        return got < 0 ? 0 : size_t(got);
    } catch (...) {
        context->client->keepError(std::current_exception());
        return CURL_READFUNC_ABORT;
    }
}

// Used both when the stated length is refused and when the counted bytes pass the limit, so
// callers see the same code and text either way.
CURLException tooLarge(int64_t limit) {
    return CURLException(int(CURLE_FILESIZE_EXCEEDED),
                         "the answer is larger than the " + std::to_string(limit) + " bytes it may take");
}

int progressCallback(void* client, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    return static_cast<http::CHTTPClient*>(client)->onProgress(dlTotal, dlNow, ulTotal, ulNow);
}

}  // namespace

CURLException::CURLException(int code, const vesk::String& text, const vesk::String& type)
    : vesk::CException(text, type), m_code(code) {}
CURLException::CURLException(int code, const std::string& text)
    : CURLException(code, vesk::String::fromStdString(text)) {}
CURLException::CURLException(int code, const char* text) : CURLException(code, std::string(text)) {}

// Copies the whole object, so the code survives along with the text and type.
vesk::P<vesk::CException> CURLException::clone() const { return vesk::create<CURLException>(*this); }

CURLBase::CURLBase() {
    initializer().ensureInitialized();
    m_handle = curl_easy_init();
    // Throwing here means the destructor does not run, so a live object has a non-null handle.
    if (!m_handle) throw CURLException(int(CURLE_FAILED_INIT), "Failed to initilize Curl");
}

CURLBase::~CURLBase() { curl_easy_cleanup(m_handle); }

void CURLBase::reset() { curl_easy_reset(m_handle); }

namespace http {

CHTTPException::CHTTPException(int status, const vesk::String& text, const vesk::String& type)
    : vesk::CException(text, type), m_status(status) {}

SHTTPSettings& httpSettings() {
    static SHTTPSettings settings;
    return settings;
}

// Runs before the base destructor, so the handle is still valid when clearRequestData uses it.
CHTTPClient::~CHTTPClient() { clearRequestData(); }

// Called before perform, the option is lost to the handle's reset, but the header waits in
// m_headers and still goes out. It replaces the User-Agent line libcurl would write itself.
void CHTTPClient::setUserAgent(const vesk::String& text) {
    check(curl_easy_setopt(getHandle(), CURLOPT_USERAGENT, text.toStdString().c_str()));
    addHeader(vesk::String("User-Agent"), text);
}

// Acts on the handle at once, so it belongs in a request's applyTo; a call before perform is
// undone by the reset. Any code other than kPost or kPut selects GET.
void CHTTPClient::setMethod(int code) {
    if (code == kPost)
        check(curl_easy_setopt(getHandle(), CURLOPT_POST, 1L));
    else if (code == kPut)
        check(curl_easy_setopt(getHandle(), CURLOPT_UPLOAD, 1L));
    else
        check(curl_easy_setopt(getHandle(), CURLOPT_HTTPGET, 1L));
}

// Only stores the address: setTransferOptions passes it on before the request is applied, so a
// call from applyTo first counts for the next transfer. The proxy stays set across transfers until
// a null or empty address removes it.
void CHTTPClient::setProxy(const vesk::IURI* uri) {
    if (!uri || uri->isEmpty())
        m_proxy = nullptr;
    else
        m_proxy = vesk::create<vesk::CURI>(uri);
}

void CHTTPClient::addHeader(const vesk::String& name, const vesk::String& value) {
    // Checked on entry, so the caller that supplied the text gets the exception and buildRequest
    // can join name and value without looking again.
    checkHeaderText(name.toStdString());
    checkHeaderText(value.toStdString());
    m_headers.emplace_back(name, value);
}

void CHTTPClient::addFormFile(const vesk::P<vesk::IInStream>& stream, const vesk::String& fieldName,
                              const vesk::String& fileName, const vesk::String& mimeType) {
    m_files.push_back({stream, fieldName, fileName, mimeType});
}

void CHTTPClient::setUploadStream(const vesk::P<vesk::IInStream>& stream) {
    m_upload = stream;
    // A null stream counts as an empty body of length 0. The length is set twice on the handle
    // because libcurl reads INFILESIZE for a PUT and POSTFIELDSIZE for a POST.
    int64_t length = stream ? stream->getSize() : 0;
    addHeader(vesk::String("Content-Length"), vesk::String::fromInt64(length));
    check(curl_easy_setopt(getHandle(), CURLOPT_INFILESIZE_LARGE, curl_off_t(length)));
    // A POST of unknown size would go out chunked, which the length header above contradicts.
    check(curl_easy_setopt(getHandle(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(length)));
}

void CHTTPClient::setUrl(const vesk::IURI* uri) {
    std::string text = uri ? uri->toString().toStdString() : std::string();
    check(curl_easy_setopt(getHandle(), CURLOPT_URL, text.c_str()));
    // A request that starts encrypted stays encrypted: its body and its headers must not go out in the clear.
    const bool encrypted = text.size() >= 8 && strncasecmp(text.c_str(), "https://", 8) == 0;
    check(curl_easy_setopt(getHandle(), CURLOPT_REDIR_PROTOCOLS_STR, encrypted ? "https" : "http,https"));
}

vesk::P<vesk::IURI> CHTTPClient::getEffectiveUrl() {
    char* url = nullptr;
    check(curl_easy_getinfo(getHandle(), CURLINFO_EFFECTIVE_URL, &url));
    return vesk::create<vesk::CURI>(vesk::String::fromStdString(url ? url : ""));
}

template <class F>
void CHTTPClient::eachListener(F&& call) {
    m_listeners.notifyOldestFirst(std::forward<F>(call));
}

void CHTTPClient::setTransferOptions() {
    CURL* curl = getHandle();
    const SHTTPSettings& settings = httpSettings();
    // The fresh header has status 200, so a 302 left from an earlier transfer is not announced
    // when the first status line arrives.
    m_header = vesk::create<CHTTPHeader>();
    m_headerList = nullptr;
    m_formPost = nullptr;
    m_callbackError = nullptr;
    // Web addresses only, redirects included: a server must not send the client to a file or another protocol.
    check(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
    check(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    check(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L));
    // With no proxy stored the option is left untouched, and libcurl falls back to its own
    // defaults, environment variables included.
    if (m_proxy) check(curl_easy_setopt(curl, CURLOPT_PROXY, m_proxy->toString().toStdString().c_str()));
    // The callbacks cast this void pointer straight back to CHTTPClient*, so exactly that type
    // must go in. With several bases, a pointer to one of them could have another address.
    check(curl_easy_setopt(curl, CURLOPT_HEADERDATA, this));
    check(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, headerCallback));
    check(curl_easy_setopt(curl, CURLOPT_WRITEDATA, this));
    check(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeCallback));
    // libcurl's default here is stdin, which readCallback would take for a context.
    check(curl_easy_setopt(curl, CURLOPT_READDATA, nullptr));
    check(curl_easy_setopt(curl, CURLOPT_READFUNCTION, readCallback));
    check(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
    check(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!settings.caFile.empty()) check(curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str()));
    check(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
    // libcurl leaves the progress callback alone unless this is 0; without it neither progress nor
    // idle checks would reach the listeners, and they could not abort.
    check(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L));
    check(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressCallback));
    check(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this));
    // libcurl decodes the body before the write callback, so the response and the byte count in
    // onBody see the unpacked data.
    check(curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate, identity"));
    // The header parser reads HTTP/1.x status lines.
    check(curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1)));
    // A dead peer must not hold the transfer for ever.
    check(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds));
    check(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedBytesPerSecond));
    check(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings.lowSpeedSeconds));
    // Keeps libcurl from using signals for its time-outs, which would not suit transfers on
    // several threads.
    check(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
}

void CHTTPClient::buildRequest() {
    CURL* curl = getHandle();
    if (!m_post.empty() && !m_form.empty())
        throw CURLException(int(CURLE_HTTP_POST_ERROR), "It is not allowed to mix PostData and FormData");
    curl_slist* list = nullptr;
    for (const auto& [name, value] : m_headers) {
        std::string line = name.toStdString() + ": " + value.toStdString();
        // A failed append returns null and leaves the old list intact, so the old pointer must be
        // kept to free it.
        curl_slist* longer = curl_slist_append(list, line.c_str());
        if (!longer) {
            curl_slist_free_all(list);
            throw CURLException(int(CURLE_OUT_OF_MEMORY), textOf(CURLE_OUT_OF_MEMORY));
        }
        list = longer;
    }
    // libcurl keeps the pointer and does not copy the list, so the member holds it until the
    // transfer is over. The form list below is kept for the same reason.
    m_headerList = list;
    if (list) check(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list));
    if (!m_post.empty()) {
        // The pairs go out as they were given: callers whose values may hold "&", "=" or "+" encode them.
        std::string body;
        for (const auto& [name, value] : m_post) {
            if (!body.empty()) body += '&';
            body += name.toStdString() + "=" + value.toStdString();
        }
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes; otherwise it
        // would stop at the first zero character. The pairs a, 1 and b, 2 give "a=1&b=2", size 7.
        check(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size())));
        check(curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str()));
    }
    curl_httppost* first = nullptr;
    curl_httppost* last = nullptr;
    // Stores the list head before checking the code, so that a failure halfway still leaves the
    // parts built so far for clearRequestData to free.
    auto keepForm = [&](CURLFORMcode code) {
        m_formPost = first;
        checkForm(code);
    };
    for (const auto& [name, value] : m_form) {
        std::string n = name.toStdString(), v = value.toStdString();
        keepForm(curl_formadd(&first, &last, CURLFORM_COPYNAME, n.c_str(), CURLFORM_COPYCONTENTS, v.c_str(),
                              CURLFORM_END));
    }
    for (const SFormFile& file : m_files) {
        auto* context = new SReadContext{file.stream.get(), this};
        m_readContexts.push_back(context);
        std::string field = file.field.toStdString(), fileName = file.fileName.toStdString(),
                    mime = file.mimeType.toStdString();
        // CURLFORM_STREAM makes libcurl fetch the part through readCallback with this context,
        // which is why the length must be given up front.
        keepForm(curl_formadd(&first, &last, CURLFORM_COPYNAME, field.c_str(), CURLFORM_CONTENTLEN,
                              curl_off_t(file.stream->getSize()), CURLFORM_CONTENTTYPE, mime.c_str(),
                              CURLFORM_FILENAME, fileName.c_str(), CURLFORM_STREAM, context, CURLFORM_END));
    }
    if (m_upload) {
        m_holders.push_back(vesk::create<CHTTPInStream>(m_upload));
        auto* context = new SReadContext{m_holders.back().get(), this};
        m_readContexts.push_back(context);
        check(curl_easy_setopt(curl, CURLOPT_READDATA, context));
    }
    if (first) check(curl_easy_setopt(curl, CURLOPT_HTTPPOST, first));
}

// May run several times for one transfer: freed pointers are nulled and the containers emptied, so
// a repeat finds nothing to free. Headers, pairs and files thus serve one transfer and must be
// added again for the next.
void CHTTPClient::clearRequestData() {
    curl_slist_free_all(static_cast<curl_slist*>(m_headerList));
    m_headerList = nullptr;
    curl_formfree(static_cast<curl_httppost*>(m_formPost));
    m_formPost = nullptr;
    for (void* context : m_readContexts) delete static_cast<SReadContext*>(context);
    m_readContexts.clear();
    m_holders.clear();
    // Results are ignored on purpose: this also runs from destructors, where an exception would
    // end the program.
    curl_easy_setopt(getHandle(), CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(getHandle(), CURLOPT_HTTPPOST, nullptr);
    m_headers.clear();
    m_post.clear();
    m_form.clear();
    m_files.clear();
}

int CHTTPClient::perform(IHTTPRequest& request, IHTTPResponse& response) {
    // Releases the request data on every way out, including exceptions from the request, the
    // listeners or the callbacks.
    struct SClear {
        CHTTPClient* client;
        ~SClear() { client->clearRequestData(); }
    } clear{this};
    // The order matters: the reset drops options of the last transfer, among them pointers to data
    // since deleted; the fixed options follow, so the request can override them; the lists are
    // built last, from what the request added.
    reset();
    setTransferOptions();
    m_request = vesk::P<IHTTPRequest>::share(&request);
    request.applyTo(*this);
    buildRequest();
    m_response = vesk::P<IHTTPResponse>::share(&response);
    // A stated length past the limit is refused before any of the body is read; a body without one is counted.
    m_bodyLimit = response.getBodyLimit();
    m_bodyBytes = 0;
    // For libcurl 0 means no limit, so -1 is mapped to it. This checks the length the server
    // states; onBody counts what really arrives.
    check(curl_easy_setopt(getHandle(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_bodyLimit >= 0 ? m_bodyLimit : 0)));

    bool started = true;
    // After the first refusal the remaining listeners are not asked. The throw then comes before
    // any transfer, so onTransferDone is not called.
    eachListener([&](IHTTPListener* l) { started = started && l->onTransferStart(); });
    if (!started) throw CURLException(int(CURLE_ABORTED_BY_CALLBACK), "transfer refused");
    CURLcode result = curl_easy_perform(getHandle());
    eachListener([](IHTTPListener* l) { l->onTransferDone(); });
    // The error raised inside a callback says more than libcurl's code for it.
    if (m_callbackError) {
        std::exception_ptr error = m_callbackError;
        m_callbackError = nullptr;
        std::rethrow_exception(error);
    }
    if (result == CURLE_FILESIZE_EXCEEDED) throw tooLarge(m_bodyLimit);
    // Covers only failed transfers. An answer such as 404 is a success here and comes back as the
    // return value.
    if (result != CURLE_OK) throw CURLException(int(result), textOf(result));

    response.setHeader(m_header);
    try {
        response.finish();
    } catch (const vesk::CException& e) {
        clearRequestData();
        // Keeps the original type, so callers can still tell the cause, and appends the body text
        // as received for diagnosis.
        throw CHTTPException(m_header->getStatus(), e.getText() + vesk::String("\n") + response.getBodyText(),
                             e.getType());
    }
    clearRequestData();
    vesk::P<vesk::IURI> effective = getEffectiveUrl();
    eachListener([&](IHTTPListener* l) { l->onLocation(effective.get()); });
    return m_header->getStatus();
}

vesk::P<IHTTPResponse> CHTTPClient::perform(IHTTPRequest& request) {
    vesk::P<IHTTPResponse> response = vesk::create<CHTTPResponse>();
    perform(request, *response);
    return response;
}

void CHTTPClient::keepError(std::exception_ptr error) {
    // The first error is the cause; later ones may only follow from the transfer being torn down.
    if (!m_callbackError) m_callbackError = error;
}

size_t CHTTPClient::onHeaderLine(const char* data, size_t size) {
    try {
        std::string line(data, size);
        // Each answer in a chain opens with its own status line, so the header is replaced there
        // and the last one remains. A 302 is announced only when the next answer begins, because
        // its Location field is complete by then.
        if (line.rfind("HTTP/", 0) == 0) {
            if (m_header->getStatus() == 302) {
                auto location = vesk::create<vesk::CURI>(m_header->getField(vesk::String("Location")));
                bool ask = true;
                eachListener([&](IHTTPListener* l) { ask = ask && l->onRedirect(location.get()); });
                eachListener([&](IHTTPListener* l) { l->onLocation(location.get()); });
            }
            m_header = vesk::create<CHTTPHeader>();
        }
        m_header->parseLine(vesk::String::fromStdString(line));
        return size;
    } catch (...) {
        keepError(std::current_exception());
        // A count other than the one given makes libcurl stop the transfer.
        return 0;
    }
}

size_t CHTTPClient::onBody(const char* data, size_t size) {
    try {
        m_bodyBytes += int64_t(size);
        if (m_bodyLimit >= 0 && m_bodyBytes > m_bodyLimit) throw tooLarge(m_bodyLimit);
        return m_response->write(data, size);
    } catch (...) {
        keepError(std::current_exception());
        // Failure is signalled by a count that differs from size. For an empty chunk 0 would mean
        // success, so 1 is returned instead.
        return size == 0 ? 1 : 0;
    }
}

bool CHTTPClient::notifyProgress(int direction, int64_t total, int64_t done, int64_t speed) {
    bool go = true;
    // The 64-bit speed selects the int64_t overload, whose default passes it on to the double one,
    // so a listener may override either.
    eachListener([&](IHTTPListener* l) { go = go && l->onProgress(direction, total, done, speed); });
    return go;
}

int CHTTPClient::onProgress(int64_t downTotal, int64_t downNow, int64_t upTotal, int64_t upNow) {
    try {
        auto speedOf = [&](CURLINFO info) {
            curl_off_t speed = 0;
            check(curl_easy_getinfo(getHandle(), info, &speed));
            return int64_t(speed);
        };
        bool go = true;
        // Download wins once any body byte has come: downNow 0 with upNow 500 reports direction 1,
        // and downNow 20 with upNow 500 reports direction 0. With both at 0 the listeners get
        // onIdle, their chance to give up on a silent peer.
        if (downNow != 0)
            go = notifyProgress(0, downTotal, downNow, speedOf(CURLINFO_SPEED_DOWNLOAD_T));
        else if (upNow > 0)
            go = notifyProgress(1, upTotal, upNow, speedOf(CURLINFO_SPEED_UPLOAD_T));
        else
            eachListener([&](IHTTPListener* l) { go = go && l->onIdle(); });
        // A refusal stores no exception, so perform reports it with libcurl's own code for an
        // abort by callback.
        return go ? 0 : 1;
    } catch (...) {
        keepError(std::current_exception());
        return 1;
    }
}

}  // namespace http
}  // namespace curlpp
