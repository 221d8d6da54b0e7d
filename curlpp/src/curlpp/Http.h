// The program's HTTP client over libcurl: requests fill a client, the client runs one synchronous transfer
// on the calling thread and feeds a response with the body and the parsed header. Peers and host names
// are always verified; only http and https are spoken.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/FrailArray.h"
#include "vesk/Json.h"
#include "vesk/MemoryStream.h"
#include "vesk/Object.h"
#include "vesk/Stream.h"
#include "vesk/String.h"
#include "vesk/URI.h"
#include "vesk/Variant.h"

namespace curlpp {

// A transfer that failed before an answer came: no connection, a refused certificate, a time-out, an abort.
class CURLException : public vesk::CException {
public:
    static constexpr const char* kType = "curlpp.curl.exception";
    static constexpr const char* kFormType = "curlpp.curl.form.exception";

    CURLException(int code, const vesk::String& text, const vesk::String& type = vesk::String(kType));
    CURLException(int code, const std::string& text);
    CURLException(int code, const char* text);
    int getCode() const { return m_code; }
    vesk::P<vesk::CException> clone() const override;

private:
    int m_code;
};

class ICURLBase : public virtual vesk::IBase {
public:
    virtual void* getHandle() = 0;
};

// Owner of one libcurl easy handle.
class CURLBase : public vesk::CObject, public virtual ICURLBase {
public:
    CURLBase();
    ~CURLBase() override;
    void* getHandle() override { return m_handle; }
    virtual void reset();

private:
    void* m_handle = nullptr;
};

namespace http {

// An answer whose body the response could not take (a JSON body that does not parse).
class CHTTPException : public vesk::CException {
public:
    CHTTPException(int status, const vesk::String& text, const vesk::String& type);
    int getStatus() const { return m_status; }

private:
    int m_status;
};

class IHTTPHeader : public virtual vesk::IBase {
public:
    virtual int getStatus() = 0;
    virtual vesk::String getStatusText() = 0;
    // Names ignore case; the empty string when there is no such field.
    virtual vesk::String getField(const vesk::String& name) = 0;
};

class CHTTPHeader : public vesk::CParserBase, public virtual IHTTPHeader {
public:
    CHTTPHeader() = default;
    // One received line with its line ending; raises vesk::CParseError.
    virtual void parseLine(const vesk::String& line);

    int getStatus() override { return m_status; }
    vesk::String getStatusText() override { return m_reason; }
    vesk::String getField(const vesk::String& name) override;
    bool hasField(const vesk::String& name) const;
    vesk::String getVersion() const { return m_version; }

private:
    void parseStatusLine();
    void parseField();
    // Up to CR or LF; CR must be followed by LF.
    std::u16string readToLineEnd();

    vesk::String m_version;
    int m_status = 200;
    vesk::String m_reason = vesk::String("OK");
    std::map<std::string, vesk::String> m_fields;  // by lower-case name
};

class IHTTPResponse : public virtual vesk::IBase {
public:
    virtual void setHeader(const vesk::P<IHTTPHeader>& header) = 0;
    virtual vesk::P<IHTTPHeader> getHeader() = 0;
    virtual vesk::String getBodyText() = 0;
    virtual size_t write(const void* data, size_t size) = 0;
    virtual void finish() = 0;
    // The most body bytes the response takes; -1 for no limit.
    virtual int64_t getBodyLimit() { return -1; }
};

class CHTTPBaseResponse : public vesk::CObject, public virtual IHTTPResponse {
public:
    // An answer kept in memory takes at most this many bytes; downloads go to a stream.
    static constexpr int64_t kMemoryBodyLimit = int64_t(64) << 20;

    void setHeader(const vesk::P<IHTTPHeader>& header) override { m_header = header; }
    vesk::P<IHTTPHeader> getHeader() override { return m_header; }

protected:
    // The null string when the stream cannot be read back; leaves the stream where it was.
    static vesk::String readBack(vesk::IBase* stream);

    vesk::P<IHTTPHeader> m_header;
};

class CHTTPResponse : public CHTTPBaseResponse {
public:
    // A null stream keeps the body in memory.
    explicit CHTTPResponse(const vesk::P<vesk::IOutStream>& body = nullptr);

    vesk::String getBodyText() override { return readBack(m_body.get()); }
    size_t write(const void* data, size_t size) override;
    void finish() override {}
    int64_t getBodyLimit() override { return m_inMemory ? kMemoryBodyLimit : -1; }

    using CHTTPBaseResponse::getHeader;
    // A field of the last answer as UTF-8; empty when absent.
    std::string getHeader(const std::string& name);
    bool hasHeader(const std::string& name);
    // 0 before any answer.
    int getStatus();

private:
    vesk::P<vesk::IOutStream> m_body;
    bool m_inMemory = false;
};

// The body parsed as JSON once the transfer is over.
class CJsonResponse : public CHTTPBaseResponse {
public:
    CJsonResponse();
    vesk::String getBodyText() override { return readBack(m_body.get()); }
    size_t write(const void* data, size_t size) override;
    void finish() override;
    int64_t getBodyLimit() override { return kMemoryBodyLimit; }

    vesk::P<vesk::CVariantMap> getMap() const { return m_map; }
    vesk::P<vesk::CVariantArray> getArray() const { return m_array; }

private:
    vesk::P<vesk::CMemoryIOStream> m_body;
    vesk::P<vesk::CVariantMap> m_map;
    vesk::P<vesk::CVariantArray> m_array;
};

// Hands a body stream to libcurl; every operation goes to the inner stream.
class CHTTPInStream : public vesk::CObject, public virtual vesk::IInStream {
public:
    explicit CHTTPInStream(const vesk::P<vesk::IInStream>& inner) : m_inner(inner) {}
    int64_t getPosition() override { return m_inner->getPosition(); }
    int64_t getSize() override { return m_inner->getSize(); }
    bool isClosed() override { return m_inner->isClosed(); }
    void close() override { m_inner->close(); }
    vesk::P<vesk::IURI> getURI() override { return m_inner->getURI(); }
    void copyTo(vesk::IOutStream* out, void* buffer, int32_t bufferSize, vesk::ISignal* stop) override {
        m_inner->copyTo(out, buffer, bufferSize, stop);
    }
    void readFully(void* buffer, int32_t count) override { m_inner->readFully(buffer, count); }
    int32_t read(void* buffer, int32_t count) override { return m_inner->read(buffer, count); }
    int32_t readSome(void* buffer, int32_t count) override { return m_inner->readSome(buffer, count); }
    void skipFully(int32_t count) override { m_inner->skipFully(count); }
    int32_t skip(int32_t count) override { return m_inner->skip(count); }
    int32_t skipSome(int32_t count) override { return m_inner->skipSome(count); }
    bool isEndOfStream() override { return m_inner->isEndOfStream(); }

private:
    vesk::P<vesk::IInStream> m_inner;
};

class IHTTPListener : public virtual vesk::IBase {
public:
    // A 302 answer's "Location"; false keeps later listeners from being asked. The transfer goes on.
    virtual bool onRedirect(vesk::IURI* location) { return true; }
    virtual void onLocation(vesk::IURI* uri) {}
    // direction 0 download, 1 upload; bytesPerSecond -1 when unknown; false aborts the transfer.
    virtual bool onProgress(int direction, int64_t total, int64_t done, int64_t bytesPerSecond) {
        return onProgress(direction, total, done, double(bytesPerSecond));
    }
    // The older form, still taken by the theme download's listener.
    virtual bool onProgress(int direction, int64_t total, int64_t done, double bytesPerSecond) { return true; }
    // Before the transfer; false stops it.
    virtual bool onTransferStart() { return true; }
    // After the transfer, whatever its outcome.
    virtual void onTransferDone() {}
    // Asked while nothing has moved yet (a silent peer); false aborts the transfer.
    virtual bool onIdle() { return true; }
};

// Connection settings shared by every client of the process.
struct SHTTPSettings {
    // A PEM file of the CAs to trust; empty takes the system's (ca-certificates).
    std::string caFile;
    long connectTimeoutSeconds = 30;
    // A transfer slower than this many bytes per second for the given time is given up.
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedSeconds = 60;
};
SHTTPSettings& httpSettings();

class IHTTPRequest;

enum EHTTPMethod { kGet = 0, kPost = 1, kPut = 2 };

class IHTTPClient : public virtual vesk::IBase {
public:
    virtual void setUserAgent(const vesk::String& text) = 0;
    virtual void setMethod(int code) = 0;
    virtual void setProxy(const vesk::IURI* uri) = 0;
    virtual void addPostData(const vesk::String& name, const vesk::String& value) = 0;
    virtual void addFormData(const vesk::String& name, const vesk::String& value) = 0;
    virtual void addHeader(const vesk::String& name, const vesk::String& value) = 0;
    virtual void addFormFile(const vesk::P<vesk::IInStream>& stream, const vesk::String& fieldName,
                             const vesk::String& fileName, const vesk::String& mimeType) = 0;
    virtual void setUploadStream(const vesk::P<vesk::IInStream>& stream) = 0;
    virtual void setUrl(const vesk::IURI* uri) = 0;
    virtual vesk::P<vesk::IURI> getEffectiveUrl() = 0;
    virtual int perform(IHTTPRequest& request, IHTTPResponse& response) = 0;
    virtual vesk::P<IHTTPResponse> perform(IHTTPRequest& request) = 0;
    virtual void addListener(IHTTPListener* listener) = 0;
    virtual void addListener(const vesk::P<IHTTPListener>& listener) = 0;
    virtual bool removeListener(IHTTPListener* listener) = 0;
};

class IHTTPRequest : public virtual vesk::IBase {
public:
    virtual vesk::P<vesk::IURI> getUrl() = 0;
    virtual void addHeader(const vesk::String& name, const vesk::String& value) = 0;
    virtual void applyTo(IHTTPClient& client) = 0;
};

using CPairs = std::vector<std::pair<vesk::String, vesk::String>>;

class CHTTPBaseRequest : public vesk::CObject, public virtual IHTTPRequest {
public:
    void addHeader(const vesk::String& name, const vesk::String& value) override { m_headers.emplace_back(name, value); }
    void applyTo(IHTTPClient& client) override;

protected:
    CPairs m_headers;
};

class CHTTPGetRequest : public CHTTPBaseRequest {
public:
    CHTTPGetRequest() = default;
    // A null address leaves the URL empty.
    explicit CHTTPGetRequest(const vesk::IURI* address);
    vesk::P<vesk::IURI> getUrl() override;
    void applyTo(IHTTPClient& client) override;
    void setAddress(const std::string& address) { m_address = address; }
    const std::string& getAddress() const { return m_address; }

private:
    std::string m_address;
};

// Form-encoded POST of name/value pairs; without pairs the transfer is a GET.
class CHTTPPostRequest : public CHTTPBaseRequest {
public:
    explicit CHTTPPostRequest(const vesk::IURI* address);
    // The pair goes out as given, name=value joined by "&": the caller encodes what needs it.
    void addPostData(const vesk::String& name, const vesk::String& value) { m_pairs.emplace_back(name, value); }
    vesk::P<vesk::IURI> getUrl() override { return vesk::create<vesk::CURI>(m_url.get()); }
    void applyTo(IHTTPClient& client) override;

private:
    vesk::P<vesk::CURI> m_url;
    CPairs m_pairs;
};

// A body read from a stream, sent with its content type and length.
class CHTTPRawRequest : public CHTTPBaseRequest {
public:
    CHTTPRawRequest(const vesk::IURI* address, const vesk::P<vesk::IInStream>& body, const vesk::String& contentType,
                    int method);
    vesk::P<vesk::IURI> getUrl() override { return vesk::create<vesk::CURI>(m_url.get()); }
    void applyTo(IHTTPClient& client) override;

private:
    vesk::P<vesk::CURI> m_url;
    vesk::P<vesk::IInStream> m_body;
    vesk::String m_contentType;
    int m_method;
};

class CHTTPRawPostRequest : public CHTTPRawRequest {
public:
    CHTTPRawPostRequest(const vesk::IURI* address, const vesk::P<vesk::IInStream>& body, const vesk::String& contentType)
        : CHTTPRawRequest(address, body, contentType, kPost) {}
};

class CHTTPRawPutRequest : public CHTTPRawRequest {
public:
    CHTTPRawPutRequest(const vesk::IURI* address, const vesk::P<vesk::IInStream>& body, const vesk::String& contentType)
        : CHTTPRawRequest(address, body, contentType, kPut) {}
};

class CHTTPClient : public CURLBase, public virtual IHTTPClient {
public:
    CHTTPClient() = default;
    ~CHTTPClient() override;

    void setUserAgent(const vesk::String& text) override;
    void setMethod(int code) override;
    void setProxy(const vesk::IURI* uri) override;
    void addPostData(const vesk::String& name, const vesk::String& value) override { m_post.emplace_back(name, value); }
    void addFormData(const vesk::String& name, const vesk::String& value) override { m_form.emplace_back(name, value); }
    void addHeader(const vesk::String& name, const vesk::String& value) override;
    void addFormFile(const vesk::P<vesk::IInStream>& stream, const vesk::String& fieldName,
                     const vesk::String& fileName, const vesk::String& mimeType) override;
    void setUploadStream(const vesk::P<vesk::IInStream>& stream) override;
    void setUrl(const vesk::IURI* uri) override;
    vesk::P<vesk::IURI> getEffectiveUrl() override;
    // The HTTP status; raises CURLException when no answer came, CHTTPException when the response refused it.
    int perform(IHTTPRequest& request, IHTTPResponse& response) override;
    vesk::P<IHTTPResponse> perform(IHTTPRequest& request) override;
    void addListener(IHTTPListener* listener) override { m_listeners.addFrail(listener); }
    void addListener(const vesk::P<IHTTPListener>& listener) override { m_listeners.add(listener.get()); }
    bool removeListener(IHTTPListener* listener) override { return m_listeners.remove(listener); }
    void attachListener(const vesk::P<IHTTPListener>& listener) { addListener(listener); }

    // Callback work; public for the C callbacks only.
    size_t onHeaderLine(const char* data, size_t size);
    size_t onBody(const char* data, size_t size);
    int onProgress(int64_t downTotal, int64_t downNow, int64_t upTotal, int64_t upNow);
    void keepError(std::exception_ptr error);

    struct SFormFile {
        vesk::P<vesk::IInStream> stream;
        vesk::String field, fileName, mimeType;
    };

private:
    void setTransferOptions();
    void buildRequest();
    void clearRequestData();
    bool notifyProgress(int direction, int64_t total, int64_t done, int64_t speed);
    template <class F>
    void eachListener(F&& call);

    vesk::P<IHTTPRequest> m_request;
    vesk::P<IHTTPResponse> m_response;
    vesk::P<CHTTPHeader> m_header;
    vesk::P<vesk::IURI> m_proxy;
    vesk::P<vesk::IInStream> m_upload;
    CPairs m_headers, m_post, m_form;
    std::vector<SFormFile> m_files;
    std::vector<vesk::P<vesk::IInStream>> m_holders;
    std::vector<void*> m_readContexts;
    void* m_headerList = nullptr;
    void* m_formPost = nullptr;
    vesk::TFrailArray<IHTTPListener> m_listeners;
    std::exception_ptr m_callbackError;
    int64_t m_bodyLimit = -1;
    int64_t m_bodyBytes = 0;
};

}  // namespace http
}  // namespace curlpp
