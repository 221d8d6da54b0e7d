// A small HTTPS client over libcurl: GET requests whose body goes into a stream, with the answer's headers
// by name. Peers and host names are always verified.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "vesk/Object.h"
#include "vesk/Stream.h"
#include "vesk/URI.h"

namespace curlpp {

// A transfer that failed before an answer came: no connection, a refused certificate, a time-out.
class CURLException : public std::runtime_error {
public:
    CURLException(int code, const std::string& text) : std::runtime_error(text), m_code(code) {}
    int getCode() const { return m_code; }

private:
    int m_code;
};

namespace http {

class IHTTPListener : public virtual vesk::IBase {
public:
    // Before the transfer; false stops it.
    virtual bool onTransferStart() = 0;
    // After the transfer, whatever its outcome.
    virtual void onTransferDone() = 0;
    // direction 0 download, 1 upload; false aborts the transfer.
    virtual bool onProgress(int direction, int64_t total, int64_t transferred, double bytesPerSecond) = 0;
};

class CHTTPGetRequest : public vesk::CObject {
public:
    CHTTPGetRequest() = default;
    explicit CHTTPGetRequest(const vesk::IURI* address);
    void setAddress(const std::string& address) { m_address = address; }
    const std::string& getAddress() const { return m_address; }

private:
    std::string m_address;
};

class CHTTPResponse : public vesk::CObject {
public:
    CHTTPResponse() = default;
    explicit CHTTPResponse(const vesk::P<vesk::IOutStream>& body) : m_body(body) {}

    // The last value of the header (names ignore case); empty when absent.
    std::string getHeader(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    int getStatus() const { return m_status; }

private:
    friend class CHTTPClient;
    vesk::P<vesk::IOutStream> m_body;
    std::map<std::string, std::string> m_headers;  // lower-case names
    int m_status = 0;
};

// Connection settings shared by every client of the process.
struct SHTTPSettings {
    // A PEM file of the CAs to trust; empty takes the system's (ca-certificates).
    std::string caFile;
    long connectTimeoutSeconds = 20;
    // A transfer slower than this many bytes per second for the given time is given up.
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedSeconds = 60;
};
SHTTPSettings& httpSettings();

class CHTTPClient : public vesk::CObject {
public:
    CHTTPClient() = default;
    void attachListener(const vesk::P<IHTTPListener>& listener) { m_listener = listener; }
    // The answer's status; raises CURLException when no answer came.
    int perform(CHTTPGetRequest& request, CHTTPResponse& response);

private:
    vesk::P<IHTTPListener> m_listener;
};

}  // namespace http
}  // namespace curlpp
