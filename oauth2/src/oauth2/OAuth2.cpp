/*
 * Gets an access token through a browser sign-in and keeps it, sealed, in a value store. The
 * constructor restores a stored token that has not expired, and authorize returns at once while
 * one is held. Otherwise makeRequestAddress builds the request with a fresh state, the browser
 * returns the redirect address, and that is checked for errors before the token is read and
 * stored. Only the implicit grant yields a token; the code grant opens the browser too but ends in
 * an exception. Times are in milliseconds since the epoch, and -1 stands for no time.
 */
#include "oauth2/OAuth2.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "vesk/Base64.h"
#include "vesk/MemoryBlock.h"

namespace oauth2 {

namespace {

vesk::String fromStd(const std::string& text) { return vesk::String::fromStdString(text); }

const char* grantName(int grant) {
    // The grant number is the index, so the order matters. Numbers outside 0 to 3 give null, which
    // authorize reports as an unknown grant.
    static const char* names[] = {"Authorization Code", "Implicit", "Resource-Owner-Password-Credentials",
                                  "Client-Credentials"};
    return grant >= 0 && grant < 4 ? names[grant] : nullptr;
}

std::string percentEncoded(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes above 127 are valid for isalnum and give a table index from 0 to 15.
    // A "/" is 0x2F and becomes "%2F"; a space becomes "%20" and not "+".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Accepts both letter cases: "f" and "F" give 15. -1 marks a character that is no hex digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape is decoded only when two hex digits follow. A "%" cut off at the end, as in
        // "a%4", or one followed by other characters stays in the text as it is.
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() + 0 && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Skips the two digits; the loop itself steps over the "%".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The decoded value of name among the name=value pairs; empty when absent.
std::string pairValue(const std::string& pairs, const std::string& name) {
    size_t from = 0;
    // "<=" and not "<" still ends: the last pair sets end to the size, and from then becomes size
    // + 1. An empty text gets one pass with an empty pair.
    while (from <= pairs.size()) {
        size_t end = pairs.find('&', from);
        if (end == std::string::npos) end = pairs.size();
        std::string pair = pairs.substr(from, end - from);
        size_t equals = pair.find('=');
        // Names are compared after decoding, and the first match wins. Without "=" the whole pair
        // is the name and its value is empty, so callers cannot tell it from an absent one.
        if (percentDecoded(pair.substr(0, equals)) == name)
            return equals == std::string::npos ? std::string() : percentDecoded(pair.substr(equals + 1));
        from = end + 1;
    }
    return std::string();
}

// The raw query and fragment of an address text.
void splitAddress(const std::string& address, std::string& query, std::string& fragment) {
    // The fragment is cut off first, so that a "?" inside it is not taken for the start of a
    // query: "a?b=1#c=2?d" gives the query "b=1" and the fragment "c=2?d".
    size_t hash = address.find('#');
    fragment = hash == std::string::npos ? std::string() : address.substr(hash + 1);
    std::string front = address.substr(0, hash);
    size_t question = front.find('?');
    query = question == std::string::npos ? std::string() : front.substr(question + 1);
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

const char* standardText(const std::string& code) {
    static const std::pair<const char*, const char*> texts[] = {
        {"invalid_request", "The request is missing a required parameter, includes an unsupported parameter value, or is otherwise malformed."},
        {"invalid_client", "Client authentication failed (e.g. unknown client, no client authentication included, or unsupported authentication method)."},
        {"invalid_grant", "The provided authorization grant (e.g. authorization code, resource owner credentials, client credentials) is invalid, expired, revoked, does not match the redirection URI used in the authorization request, or was issued to another client."},
        {"unauthorized_client", "The client is not authorized to request an authorization code using this method."},
        {"access_denied", "The resource owner or authorization server denied the request."},
        {"unsupported_response_type", "The authorization server does not support obtaining an authorization code using this method."},
        {"unsupported_grant_type", "The authorization grant type is not supported by the authorization server."},
        {"invalid_scope", "The requested scope is invalid, unknown, or malformed."},
        {"server_error", "The authorization server encountered an unexpected condition which prevented it from fulfilling the request."},
        {"temporarily_unavailable", "The authorization server is currently unable to handle the request due to a temporary overloading or maintenance of the server."},
    };
    // Codes match in any letter case. An unknown code gives an empty text and not null, so the
    // caller can build a string from it.
    std::string key = lowered(code);
    for (const auto& [name, text] : texts)
        if (key == name) return text;
    return "";
}

// Sixteen random bytes written as 32 hex digits, which need no percent encoding in the address.
std::string randomState() {
    unsigned char bytes[16];
    // Without random bytes the sign-in stops here, since a guessable state could not tie the
    // answer to its request.
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw COAuthException(vesk::String("no random numbers for the sign-in"));
    static const char* hex = "0123456789abcdef";
    std::string state;
    for (unsigned char b : bytes) {
        state += hex[b >> 4];
        state += hex[b & 15];
    }
    return state;
}

}  // namespace

COAuthException::COAuthException(const vesk::String& text, const vesk::String& type) : vesk::CException(text, type) {}

// Copies as COAuthException, so the clone keeps its class when it is handled through the base
// type.
vesk::P<vesk::CException> COAuthException::clone() const { return vesk::create<COAuthException>(*this); }

COAuth2::COAuth2(const vesk::IURI* server, const vesk::IURI* endpoint, const vesk::IURI* redirect,
                 const vesk::String& clientId, const vesk::String& clientSecret, const vesk::String& scope,
                 const vesk::String& storeKey, SOAuthEnvironment environment)
    : m_server(server ? vesk::create<vesk::CURI>(server) : nullptr),
      m_endpoint(endpoint ? vesk::create<vesk::CURI>(endpoint) : nullptr),
      m_redirect(redirect ? vesk::create<vesk::CURI>(redirect) : nullptr),
      m_clientId(clientId),
      m_clientSecret(clientSecret),
      m_scope(scope.isEmpty() ? vesk::String() : scope),
      m_storeKey(storeKey),
      m_state(vesk::String::makeEmpty()),
      m_environment(std::move(environment)) {
    // A cache handed in by the caller takes precedence; openCache is asked only when there is
    // none, and is given the store key.
    if (!m_environment.cache && m_environment.openCache) m_environment.cache = m_environment.openCache(m_storeKey);
    vesk::IValueStore* cache = m_environment.cache.get();
    if (!cache || !m_environment.protector) return;
    m_stored = cache->getInt64(vesk::String("created"), -1);
    m_expiry = cache->getInt64(vesk::String("expire"), -1);
    // With a missing or past expiry the stored token is not even unsealed, and the access token
    // stays unset.
    if (m_expiry < 0 || m_expiry < now()) return;
    std::string text = cache->getString(vesk::String("acctok"), vesk::String()).toStdString();
    vesk::P<vesk::IMemoryBlock> sealed = vesk::decodeBase64(text.data(), int32_t(text.size()));
    std::string plain;
    // Undoes storeToken in reverse order: Base64 first, then the protector. If either fails, the
    // expiry is already set but the token is not, which is why authorize tests both.
    if (sealed && sealed->getSize() > 0 &&
        m_environment.protector->unprotect(
            std::string(reinterpret_cast<const char*>(sealed->getData()), size_t(sealed->getSize())), plain))
        m_accessToken = fromStd(plain);
}

int64_t COAuth2::now() const {
    // The environment's clock replaces the system's when given; it has to count milliseconds too,
    // as expiries are computed and stored in them.
    if (m_environment.now) return m_environment.now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// True means a token is held, false that the user closed the window; everything else that goes
// wrong is thrown.
bool COAuth2::authorize(int grant) {
    // A held token without its text does not count: the sign-in would only send an empty bearer.
    if (m_expiry >= 0 && m_expiry >= now() && !m_accessToken.isNull()) return true;
    if (grant == kAuthorizationCode || grant == kImplicit) {
        authorizeInBrowser(grant);
        return !m_cancelled;
    }
    const char* name = grantName(grant);
    if (name) throw COAuthException(fromStd(std::string("Authorization grant not supported (") + name + ")"));
    throw COAuthException(fromStd("Unknown authorization grant (" + std::to_string(grant) + ")"));
}

vesk::String COAuth2::makeRequestAddress(int grant) {
    const char* type = grant == kAuthorizationCode ? "code" : grant == kImplicit ? "token" : nullptr;
    if (!type) throw COAuthException(fromStd("Unknown response type (" + std::to_string(grant) + ")"));
    // The parameters start with "?", so the endpoint must come without a query of its own. Client
    // id, redirect and scope are percent-encoded because they may contain "&" or "=".
    std::string address = (m_endpoint ? m_endpoint->toString().toStdString() : std::string()) +
                          "?response_type=" + type + "&client_id=" + percentEncoded(m_clientId.toStdString());
    if (m_redirect) address += "&redirect_uri=" + percentEncoded(m_redirect->toString().toStdString());
    if (!m_scope.isNull() && !m_scope.isEmpty()) address += "&scope=" + percentEncoded(m_scope.toStdString());
    // A fresh state for every sign-in: the answer must carry it back.
    m_state = fromStd(randomState());
    address += "&state=" + m_state.toStdString();
    return fromStd(address);
}

void COAuth2::authorizeInBrowser(int grant) {
    auto request = vesk::create<vesk::CURI>(makeRequestAddress(grant));
    if (!m_environment.browser) throw COAuthException(vesk::String("there is no window to sign in"));
    bool closed = false;
    // Without a redirect the prefix is empty. CWebBrowserHandler matches nothing against an empty
    // prefix, so no address can then complete the sign-in.
    vesk::String prefix = m_redirect ? m_redirect->toString() : vesk::String::makeEmpty();
    vesk::String address = m_environment.browser->signIn(*request, prefix, m_width, m_height, closed);
    // Closing the window is not an error: nothing is parsed, and authorize returns false.
    if (closed) {
        m_cancelled = true;
        return;
    }
    // Errors are looked for first: an error answer carries no token, and parsing it as one would
    // hide the server's reason behind a general message.
    checkErrorResponse(address);
    if (grant != kImplicit) throw COAuthException(vesk::String("Response type not implemented (code)"));
    parseTokenResponse(address);
}

void COAuth2::checkErrorResponse(const vesk::String& address) {
    if (address.isNull() || address.isEmpty()) return;
    std::string query, fragment;
    splitAddress(address.toStdString(), query, fragment);
    // The implicit grant answers errors in the fragment, the code grant in the query.
    for (const std::string* pairs : {&query, &fragment}) {
        std::string code = pairValue(*pairs, "error");
        if (code.empty()) continue;
        std::string description = pairValue(*pairs, "error_description");
        // The server's own description is preferred; the standard text fills in only when there is
        // none.
        if (description.empty()) description = standardText(code);
        // The code becomes part of the exception type, for example
        // "oauth2.exception.access_denied", so callers can tell errors apart without reading the
        // text.
        throw COAuthException(fromStd(description), fromStd("oauth2.exception." + code));
    }
}

void COAuth2::parseTokenResponse(const vesk::String& address) {
    std::string query, fragment;
    splitAddress(address.toStdString(), query, fragment);
    // The token is taken from the fragment alone; whatever the query holds is ignored here.
    if (fragment.empty()) throw COAuthException(vesk::String("Error parsing response"));
    std::string state = pairValue(fragment, "state");
    // A missing state reads as empty and so fails the comparison as well.
    if (!m_state.isEmpty() && state != m_state.toStdString())
        throw COAuthException(vesk::String("The sign-in answer does not belong to this sign-in"));
    std::string token = pairValue(fragment, "access_token");
    if (token.empty()) throw COAuthException(vesk::String("Missing access token in response"));
    std::string type = pairValue(fragment, "token_type");
    if (type.empty()) throw COAuthException(vesk::String("Missing access type in response"));
    std::string expiresIn = pairValue(fragment, "expires_in");
    // An answer without a lifetime is given one hour.
    if (expiresIn.empty()) expiresIn = "3600";
    int32_t seconds = vesk::String::toInt(fromStd(expiresIn));
    std::string scope = pairValue(fragment, "scope");
    // Members change only from here on, after the required fields have been checked, so a refused
    // answer leaves a token held earlier untouched.
    m_accessToken = fromStd(token);
    m_tokenType = fromStd(type);
    // Widened before multiplying: from 2147484 seconds on, the milliseconds would no longer fit
    // into 32 bits. 3600 seconds add 3600000.
    m_expiry = now() + int64_t(seconds) * 1000;
    // An answer that names no scope leaves the requested one in place.
    if (!scope.empty()) m_scope = fromStd(scope);
    storeToken();
}

void COAuth2::storeToken() {
    vesk::IValueStore* cache = m_environment.cache.get();
    m_stored = now();
    // Without a way to bind the token to the user it stays in memory only.
    if (!cache || !m_environment.protector) return;
    std::string sealed = m_environment.protector->protect(m_accessToken.toStdString());
    // The sealed bytes are binary, so they are stored as Base64 text. The three keys must stay the
    // same as those the constructor reads.
    cache->setString(vesk::String("acctok"), vesk::encodeBase64(sealed.data(), int32_t(sealed.size())));
    cache->setInt64(vesk::String("created"), m_stored);
    cache->setInt64(vesk::String("expire"), m_expiry);
}

void COAuth2::forgetToken() {
    // Without a cache only the copy in memory is dropped.
    if (vesk::IValueStore* cache = m_environment.cache.get()) {
        cache->setString(vesk::String("acctok"), vesk::String());
        cache->setString(vesk::String("accsec"), vesk::String());
        // -1 is also the constructor's default for a missing entry, so a cleared store reads like
        // one that was never filled.
        cache->setInt64(vesk::String("created"), -1);
        cache->setInt64(vesk::String("expire"), -1);
    }
    m_accessToken = vesk::String();
    // A forgotten token must not keep answering the next sign-in.
    m_expiry = -1;
}

}  // namespace oauth2
