// OAuth 2.0 sign-in for one client of one web service: the user signs in in a browser window, the token
// comes back in the redirect address and is cached with its expiry, so later sign-ins need no browser.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "vesk/Exception.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"
#include "vesk/ValueStore.h"

namespace oauth2 {

class COAuthException : public vesk::CException {
public:
    explicit COAuthException(const vesk::String& text, const vesk::String& type = vesk::String("oauth2.exception"));
    vesk::P<vesk::CException> clone() const override;
};

// The window in which the user signs in.
class ISignInBrowser : public virtual vesk::IBase {
public:
    // Shows request and returns the first address that begins with redirectPrefix, which is not loaded;
    // closed is set and the result empty when the user closed the window first.
    virtual vesk::String signIn(const vesk::IURI& request, const vesk::String& redirectPrefix, int width, int height,
                                bool& closed) = 0;
};

// Binds the cached token to the current user; without one the token is never written.
class ITokenProtector : public virtual vesk::IBase {
public:
    virtual std::string protect(const std::string& plain) = 0;
    // False when the bytes do not unprotect.
    virtual bool unprotect(const std::string& sealed, std::string& plain) = 0;
};

struct SOAuthEnvironment {
    vesk::P<ISignInBrowser> browser;
    // The cache of this client's store key; null keeps the token in memory.
    vesk::P<vesk::IValueStore> cache;
    vesk::P<ITokenProtector> protector;
    // Milliseconds since 1970 (UTC); the system clock when empty.
    std::function<int64_t()> now;
    // Opens the cache for the client's store key when no cache is given.
    std::function<vesk::P<vesk::IValueStore>(const vesk::String& storeKey)> openCache;
};

enum EGrant { kAuthorizationCode = 0, kImplicit = 1, kPasswordCredentials = 2, kClientCredentials = 3 };

class COAuth2 : public vesk::CObject {
public:
    COAuth2(const vesk::IURI* server, const vesk::IURI* endpoint, const vesk::IURI* redirect,
            const vesk::String& clientId, const vesk::String& clientSecret, const vesk::String& scope,
            const vesk::String& storeKey, SOAuthEnvironment environment);

    void setBrowserSize(int width, int height) {
        m_width = width;
        m_height = height;
    }
    // True when a valid token is held afterwards, false when the user closed the sign-in window.
    bool authorize(int grant);
    vesk::String getAccessToken() const { return m_accessToken; }
    vesk::String getTokenType() const { return m_tokenType; }
    int64_t getExpiry() const { return m_expiry; }
    void forgetToken();
    // The address the browser is sent to (with a fresh state for each sign-in).
    vesk::String makeRequestAddress(int grant);

private:
    int64_t now() const;
    void authorizeInBrowser(int grant);
    void checkErrorResponse(const vesk::String& address);
    void parseTokenResponse(const vesk::String& address);
    void storeToken();

    vesk::P<vesk::IURI> m_server, m_endpoint, m_redirect;
    vesk::String m_clientId, m_clientSecret, m_scope, m_storeKey;
    vesk::String m_accessToken, m_tokenType, m_state;
    int64_t m_expiry = -1;
    int64_t m_stored = -1;
    int m_width = 1025, m_height = 630;
    bool m_cancelled = false;
    SOAuthEnvironment m_environment;
};

}  // namespace oauth2
