/*
 * Signs in to a video service with OAuth 2.0 and uploads a movie in two requests: a POST with the
 * metadata, whose answer names an address, and a PUT of the file to that address. The client id
 * and secret must be set as parameters before signIn, and signIn must have produced a token before
 * upload, which reads it from the shared m_oauth. During the PUT the portal listens to its own
 * HTTP client and passes progress on to its listeners, whose refusal travels back and aborts the
 * transfer. Refused sign-ins and answers become CPortalException, while errors of the transfer
 * itself leave upload unchanged.
 */
#include "portal/Portal.h"

#include <filesystem>

#include "vesk/Json.h"
#include "vesk/StreamAdapters.h"
#include "vesk/StreamManager.h"
#include "vesk/Variant.h"

namespace portal {

namespace {

const char* kType = "portal.youtube.exception";

vesk::String S(const std::string& text) { return vesk::String::fromStdString(text); }

std::string lowered(std::string text) {
    // tolower is undefined for negative values other than EOF, and a byte above 0x7f is negative
    // where char is signed; hence the cast.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Keeps the portal a listener of its client for one transfer, however it ends.
struct SListening {
    // Neither member is owned, so this object must not outlive the client or the listener.
    curlpp::http::CHTTPClient& client;
    curlpp::http::IHTTPListener* listener;
    SListening(curlpp::http::CHTTPClient& c, curlpp::http::IHTTPListener* l) : client(c), listener(l) {
        client.addListener(listener);
    }
    ~SListening() { client.removeListener(listener); }
};

}  // namespace

CPortalException::CPortalException(int code, const vesk::String& text, const vesk::String& type)
    : vesk::CException(text, type), m_code(code) {}

CPortalException::CPortalException(int code, const vesk::P<vesk::IBase>& object, const vesk::String& text,
                                   const vesk::String& type)
    : vesk::CException(text, type), m_code(code), m_object(object) {}

// Copies the code and the object along with the text, so a holder of the base type loses nothing.
vesk::P<vesk::CException> CPortalException::clone() const { return vesk::create<CPortalException>(*this); }

vesk::String CPortalBase::getParameter(int id, const vesk::String& defaultValue) {
    auto found = m_parameters.find(id);
    // The default stands in for an id that was never set; a parameter set to null comes back as
    // null.
    return found == m_parameters.end() ? defaultValue : found->second;
}

void CPortalBase::removeAllListeners() {
    while (m_listeners.getCount() > 0) {
        auto listener = m_listeners.getListener(0);
        // Without this break a listener that can't be removed would keep the count above zero and
        // the loop would never end.
        if (!m_listeners.remove(listener.get())) break;
    }
}

bool CPortalBase::notify(ICallbackData* data) {
    bool go = true;
    // go stands left of &&, so after the first false no further onCallback is made and the answer
    // stays false. With no listeners the result is true and the transfer goes on.
    m_listeners.notifyOldestFirst([&](IPortalListener* l) { go = go && l->onCallback(data); });
    return go;
}

namespace youtube {

SYoutubeSettings readYoutubeSettings(vesk::IValueStore& settings) {
    SYoutubeSettings result;
    // Each name is paired with the address of a field in the local result, so a new setting needs
    // one more row here. The pointers are of use during this call only.
    const std::pair<const char*, std::string*> fields[] = {
        {"med.youtubeProvider", &result.provider},   {"med.youtubeEndpoint", &result.endpointPath},
        {"med.youtubeRedirect", &result.redirect},   {"med.youtubeUploadHost", &result.uploadHost},
        {"med.youtubeWebSite", &result.webSite},
    };
    for (const auto& [name, field] : fields) {
        vesk::String value = settings.getString(vesk::String(name), vesk::String());
        if (!value.isNull() && !value.isEmpty()) *field = value.toStdString();
    }
    return result;
}

CYoutube::CYoutube(const SYoutubeSettings& settings, const oauth2::SOAuthEnvironment& environment)
    : m_settings(settings), m_environment(environment), m_client(vesk::create<curlpp::http::CHTTPClient>()) {}

vesk::P<vesk::IURI> CYoutube::getHomeUri() { return vesk::create<vesk::CURI>(S(m_settings.webSite)); }

vesk::P<vesk::IGUID> CYoutube::getId() {
    // Built on the first call and shared by later ones; the factory is needed just for that one
    // parse.
    static vesk::P<vesk::IGUID> id = [] {
        vesk::P<vesk::IGUIDFactory> factory;
        vesk::createGUIDFactory(factory);
        return factory->createGUIDFromString(vesk::String("{B94AE378-C8B3-418E-BDFD-F0CEDB1908B0}"));
    }();
    return id;
}

bool CYoutube::signIn(void* parent) {
    m_clientId = getParameter(kClientId, vesk::String());
    m_clientSecret = getParameter(kClientSecret, vesk::String());
    // Null means the parameter was never set or was set to null; an empty text passes. The check
    // comes before m_oauth is replaced, so a failure here leaves the client of an earlier sign-in
    // in place.
    if (m_clientId.isNull() || m_clientSecret.isNull())
        throw CPortalException(100, vesk::P<vesk::IBase>::share(static_cast<IPortal*>(this)),
                               vesk::String("Callback URL is missing"), vesk::String(kType));
    vesk::String scope = getParameter(kScope, vesk::String());
    auto provider = vesk::create<vesk::CURI>(S(m_settings.provider));
    auto endpoint = vesk::create<vesk::CURI>(S(m_settings.provider + m_settings.endpointPath));
    auto redirect = vesk::create<vesk::CURI>(S(m_settings.redirect));
    // Assigned before authorize runs, so m_oauth is also set after a closed window or an error.
    // That is why upload tests the token and not just the pointer.
    m_oauth = vesk::create<oauth2::COAuth2>(provider.get(), endpoint.get(), redirect.get(), m_clientId, m_clientSecret,
                                            scope, getId()->toString(), m_environment);
    m_oauth->setBrowserSize(1025, 630);
    try {
        return m_oauth->authorize(oauth2::kImplicit);
    } catch (const oauth2::COAuthException& e) {
        // Keeps the cause readable in the type: access_denied gives
        // "portal.youtube.exception->oauth2.exception.access_denied", and ACCESS_DENIED gives the
        // same because of the lowering.
        throw CPortalException(103, e.getText(), S(std::string(kType) + "->" + lowered(e.getType().toStdString())));
    } catch (const CPortalException&) {
        // CPortalException is a CException, so without this handler the next one would wrap it
        // again and replace its code with 1.
        throw;
    } catch (const vesk::CException& e) {
        throw CPortalException(1, e.getText(), S(std::string(kType) + "->" + lowered(e.getType().toStdString())));
    }
}

bool CYoutube::onProgress(int direction, int64_t total, int64_t done, int64_t bytesPerSecond) {
    // Direction 0 is reported as a download, any other value as an upload.
    auto data = vesk::create<CCallbackData>(direction == 0 ? kDownload : kUpload, vesk::String(), total, done,
                                            bytesPerSecond);
    return notify(data.get());
}

vesk::P<IVideo> CYoutube::upload(const vesk::IURI& file, const vesk::String& title, const vesk::String& description,
                                 vesk::IArray* tags) {
    if (!m_oauth || m_oauth->getAccessToken().isNull())
        throw CPortalException(1, vesk::String("could not upload video: not signed in"), vesk::String(kType));
    std::error_code error;
    int64_t size = int64_t(std::filesystem::file_size(file.getPath().toStdString(), error));
    // On failure file_size returns the largest unsigned value, which would be announced as -1. The
    // size becomes 0 instead, and the upload goes on to the first request.
    if (error) size = 0;

    auto snippet = vesk::create<vesk::CVariantMap>();
    snippet->putString(vesk::String("title"), title);
    snippet->putString(vesk::String("description"), description);
    auto tagList = vesk::create<vesk::CVariantArray>();
    // A null array counts as empty, and elements that aren't strings are skipped. The tags entry
    // is written even when nothing is left in it.
    for (int32_t i = 0, n = tags ? tags->getCount() : 0; i < n; ++i)
        if (auto* tag = dynamic_cast<vesk::IString*>(tags->get(i))) tagList->add(vesk::create<vesk::CVariantString>(vesk::String(tag)).get());
    snippet->put(vesk::String("tags"), tagList.get());
    auto status = vesk::create<vesk::CVariantMap>();
    status->putString(vesk::String("privacyStatus"), vesk::String("public"));
    auto root = vesk::create<vesk::CVariantMap>();
    root->put(vesk::String("snippet"), snippet.get());
    root->put(vesk::String("status"), status.get());
    std::string json = vesk::CJsonPrinter::printToString(root.get(), false).toStdString();

    auto body = vesk::create<vesk::CMemoryIOStream>();
    body->write(json.data(), int32_t(json.size()));
    // Back to the start after writing, so that the request reads the JSON from its first byte.
    body->seek(0);
    auto endpoint = vesk::create<vesk::CURI>(
        S(m_settings.uploadHost + "/upload/youtube/v3/videos?uploadType=resumable&part=snippet,status"));
    auto initiation = vesk::create<curlpp::http::CHTTPRawPostRequest>(
        endpoint.get(), vesk::P<vesk::IInStream>(body), vesk::String("application/json"));
    initiation->addHeader(vesk::String("Authorization"), vesk::String("Bearer ") + m_oauth->getAccessToken());
    // This header and the next describe the movie that the later PUT will send, not the JSON body
    // of this request.
    initiation->addHeader(vesk::String("X-Upload-Content-Length"), vesk::String::fromInt64(size));
    initiation->addHeader(vesk::String("X-Upload-Content-Type"), vesk::String("application/octet-stream"));
    auto answer = vesk::create<curlpp::http::CHTTPResponse>();
    int code = m_client->perform(*initiation, *answer);
    if (code != 200)
        throw CPortalException(code, vesk::String("could not initialize video upload: response") + answer->getBodyText(),
                               vesk::String(kType));

    // The token goes only to the upload host, over TLS.
    auto location = vesk::create<vesk::CURI>(S(answer->getHeader("Location")));
    vesk::CURI host(S(m_settings.uploadHost));
    if (!location->isScheme(vesk::String("https")) || !(lowered(location->getHost().toStdString()) ==
                                                        lowered(host.getHost().toStdString())) ||
        location->getPort() != host.getPort())
        throw CPortalException(code, vesk::String("could not initialize video upload: no upload address on the upload host"),
                               vesk::String(kType));

    // Starts after the POST, so listeners hear about the movie's transfer and not about the
    // metadata.
    SListening listening(*m_client, this);
    vesk::P<vesk::IInStream> movie = vesk::openInStream(file, 1);
    auto put = vesk::create<curlpp::http::CHTTPRawPutRequest>(location.get(), movie, vesk::String("application/octet-stream"));
    put->addHeader(vesk::String("Authorization"), vesk::String("Bearer ") + m_oauth->getAccessToken());
    auto reply = vesk::create<curlpp::http::CJsonResponse>();
    code = m_client->perform(*put, *reply);
    if (code != 200)
        throw CPortalException(code, vesk::String("could not upload video: response") + reply->getBodyText(),
                               vesk::String(kType));
    // Null here means that the PUT was answered with 200 but named no video, so a caller must test
    // the result as well as catch exceptions.
    return videoOfUploadReply(reply->getMap().get(), m_settings);
}

vesk::P<IVideo> videoOfUploadReply(const vesk::CVariantMap* reply, const SYoutubeSettings& settings) {
    vesk::String id = reply ? reply->getString(vesk::String("id"), vesk::String()) : vesk::String();
    if (id.isNull() || id.isEmpty()) return nullptr;
    auto watch = vesk::create<vesk::CURI>(S(settings.webSite + "/watch?v=") + id);
    return vesk::create<CVideo>(watch.get());
}

}  // namespace youtube
}  // namespace portal
