// Upload portals: web services a finished movie is sent to. Every portal has numbered parameters and
// listeners for progress; the video portal signs in with OAuth 2.0 and uploads resumably.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "curlpp/Http.h"
#include "oauth2/OAuth2.h"
#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/FrailArray.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"
#include "vesk/UUID.h"

namespace portal {

class CPortalException : public vesk::CException {
public:
    CPortalException(int code, const vesk::String& text, const vesk::String& type);
    CPortalException(int code, const vesk::P<vesk::IBase>& object, const vesk::String& text, const vesk::String& type);
    int getCode() const { return m_code; }
    vesk::P<vesk::IBase> getObject() const { return m_object; }
    vesk::P<vesk::CException> clone() const override;

private:
    int m_code;
    vesk::P<vesk::IBase> m_object;
};

enum ECallbackType { kDownload = 1, kUpload = 2 };

class ICallbackData : public virtual vesk::IBase {
public:
    virtual int getType() = 0;
    virtual vesk::String getText() = 0;
    virtual int64_t getTotal() = 0;
    virtual int64_t getDone() = 0;
    virtual int64_t getBytesPerSecond() = 0;
};

class CCallbackData : public vesk::CObject, public virtual ICallbackData {
public:
    CCallbackData(int type, const vesk::String& text, int64_t total, int64_t done, int64_t bytesPerSecond)
        : m_type(type), m_text(text), m_total(total), m_done(done), m_speed(bytesPerSecond) {}
    int getType() override { return m_type; }
    vesk::String getText() override { return m_text; }
    int64_t getTotal() override { return m_total; }
    int64_t getDone() override { return m_done; }
    int64_t getBytesPerSecond() override { return m_speed; }

private:
    int m_type;
    vesk::String m_text;
    int64_t m_total, m_done, m_speed;
};

class IPortalListener : public virtual vesk::IBase {
public:
    // False asks the portal to abort the running transfer.
    virtual bool onCallback(ICallbackData* data) = 0;
};

// Parameter ids of the caller's configuration.
enum EParameter { kClientId = 100, kClientSecret = 101, kRedirect = 102, kScope = 103 };

class IPortal : public virtual vesk::IBase {
public:
    virtual vesk::String getName() = 0;
    virtual vesk::P<vesk::IURI> getHomeUri() = 0;
    virtual vesk::P<vesk::IGUID> getId() = 0;
    virtual bool signIn(void* parent) = 0;
    virtual bool queryFlag() = 0;
    virtual void setParameter(int id, const vesk::String& value) = 0;
    virtual vesk::String getParameter(int id, const vesk::String& defaultValue) = 0;
    virtual vesk::P<vesk::IBase> queryObject() = 0;
    virtual void forgetToken() = 0;
    virtual void addListener(IPortalListener* listener) = 0;
    virtual void addListener(const vesk::P<IPortalListener>& listener) = 0;
    virtual bool removeListener(IPortalListener* listener) = 0;
    virtual void removeAllListeners() = 0;
};

class IPortalOAuth2 : public virtual IPortal {
public:
    virtual vesk::P<oauth2::COAuth2> getOAuth() = 0;
};

class CPortalBase : public vesk::CObject, public virtual IPortal {
public:
    void setParameter(int id, const vesk::String& value) override { m_parameters[id] = value; }
    vesk::String getParameter(int id, const vesk::String& defaultValue) override;
    void addListener(IPortalListener* listener) override { m_listeners.addFrail(listener); }
    void addListener(const vesk::P<IPortalListener>& listener) override { m_listeners.add(listener.get()); }
    bool removeListener(IPortalListener* listener) override { return m_listeners.remove(listener); }
    void removeAllListeners() override;

protected:
    // False when a listener asked to abort; later listeners are then not asked.
    bool notify(ICallbackData* data);

    std::map<int, vesk::String> m_parameters;
    vesk::TFrailArray<IPortalListener> m_listeners;
};

class CPortalBaseOAuth2 : public CPortalBase, public virtual IPortalOAuth2 {
public:
    void forgetToken() override {
        if (m_oauth) m_oauth->forgetToken();
    }
    vesk::P<oauth2::COAuth2> getOAuth() override { return m_oauth; }

protected:
    vesk::String m_clientId, m_clientSecret;
    vesk::P<oauth2::COAuth2> m_oauth;
};

namespace youtube {

class IVideo : public virtual vesk::IBase {
public:
    virtual vesk::P<vesk::IURI> getUri() = 0;
};

class CVideo : public vesk::CObject, public virtual IVideo {
public:
    explicit CVideo(const vesk::IURI* uri) : m_uri(vesk::create<vesk::CURI>(uri)) {}
    vesk::P<vesk::IURI> getUri() override { return vesk::create<vesk::CURI>(m_uri.get()); }

private:
    vesk::P<vesk::CURI> m_uri;
};

class IYoutube : public virtual IPortal {
public:
    // Null when the service answered without a video id.
    virtual vesk::P<IVideo> upload(const vesk::IURI& file, const vesk::String& title, const vesk::String& description,
                                   vesk::IArray* tags) = 0;
};

// Where the video portal lives; only the paths are fixed.
struct SYoutubeSettings {
    std::string provider = "https://accounts.google.com";
    std::string endpointPath = "/o/oauth2/auth";
    // Caught by the sign-in browser, never requested.
    std::string redirect = "http://127.0.0.1/success.php";
    std::string uploadHost = "https://www.googleapis.com";
    std::string webSite = "https://www.youtube.com";
};

// The portal's addresses from the program's settings; a missing or empty value keeps its default.
SYoutubeSettings readYoutubeSettings(vesk::IValueStore& settings);

// The watch page of the video an upload's reply names; null when the reply (or its absence) names none.
vesk::P<IVideo> videoOfUploadReply(const vesk::CVariantMap* reply, const SYoutubeSettings& settings);

class CYoutube : public CPortalBaseOAuth2, public virtual IYoutube, public virtual curlpp::http::IHTTPListener {
public:
    // The environment gives the OAuth client its browser, token cache and protection.
    CYoutube(const SYoutubeSettings& settings, const oauth2::SOAuthEnvironment& environment);

    vesk::String getName() override { return vesk::String("Youtube"); }
    vesk::P<vesk::IURI> getHomeUri() override;
    vesk::P<vesk::IGUID> getId() override;
    bool signIn(void* parent) override;
    bool queryFlag() override { return true; }
    vesk::P<vesk::IBase> queryObject() override { return nullptr; }
    vesk::P<IVideo> upload(const vesk::IURI& file, const vesk::String& title, const vesk::String& description,
                           vesk::IArray* tags) override;

    bool onRedirect(vesk::IURI*) override { return true; }
    void onLocation(vesk::IURI*) override {}
    bool onProgress(int direction, int64_t total, int64_t done, int64_t bytesPerSecond) override;
    using curlpp::http::IHTTPListener::onProgress;

    curlpp::http::CHTTPClient& getClient() { return *m_client; }

private:
    SYoutubeSettings m_settings;
    oauth2::SOAuthEnvironment m_environment;
    vesk::P<curlpp::http::CHTTPClient> m_client;
};

}  // namespace youtube
}  // namespace portal
