#include "curlpp/Http.h"

namespace curlpp::http {

void CHTTPBaseRequest::applyTo(IHTTPClient& client) {
    for (const auto& [name, value] : m_headers) client.addHeader(name, value);
}

CHTTPGetRequest::CHTTPGetRequest(const vesk::IURI* address) {
    if (address) m_address = address->toString().toStdString();
}

vesk::P<vesk::IURI> CHTTPGetRequest::getUrl() {
    return vesk::create<vesk::CURI>(vesk::String::fromStdString(m_address));
}

void CHTTPGetRequest::applyTo(IHTTPClient& client) {
    CHTTPBaseRequest::applyTo(client);
    client.setUrl(getUrl().get());
    client.setMethod(kGet);
}

CHTTPPostRequest::CHTTPPostRequest(const vesk::IURI* address) : m_url(vesk::create<vesk::CURI>(address)) {}

void CHTTPPostRequest::applyTo(IHTTPClient& client) {
    CHTTPBaseRequest::applyTo(client);
    client.setUrl(m_url.get());
    if (m_pairs.empty()) return;
    client.setMethod(kPost);
    for (const auto& [name, value] : m_pairs) client.addPostData(name, value);
}

CHTTPRawRequest::CHTTPRawRequest(const vesk::IURI* address, const vesk::P<vesk::IInStream>& body,
                                 const vesk::String& contentType, int method)
    : m_url(vesk::create<vesk::CURI>(address)), m_body(body), m_contentType(contentType), m_method(method) {}

void CHTTPRawRequest::applyTo(IHTTPClient& client) {
    CHTTPBaseRequest::applyTo(client);
    client.setUrl(m_url.get());
    client.addHeader(vesk::String("Content-Type"), m_contentType);
    client.setUploadStream(m_body);
    client.setMethod(m_method);
}

}  // namespace curlpp::http
