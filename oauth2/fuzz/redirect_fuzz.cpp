// Redirect addresses as an authorisation server may send them: the token and error readers must raise
// COAuthException or a parse error, or take the token, never crash. "STATE" in the input stands for the
// state of the request, so that the token reader is reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "oauth2/OAuth2.h"

namespace {

class CReplayBrowser : public vesk::CObject, public virtual oauth2::ISignInBrowser {
public:
    explicit CReplayBrowser(std::string answer) : m_answer(std::move(answer)) {}
    vesk::String signIn(const vesk::IURI& request, const vesk::String&, int, int, bool&) override {
        std::string text = request.toString().toStdString();
        std::string state = text.substr(text.find("state=") + 6);
        for (size_t at; (at = m_answer.find("STATE")) != std::string::npos;) m_answer.replace(at, 5, state);
        return vesk::String::fromStdString(m_answer);
    }

private:
    std::string m_answer;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    oauth2::SOAuthEnvironment environment{
        vesk::create<CReplayBrowser>(std::string(reinterpret_cast<const char*>(data), size)), nullptr, nullptr,
        [] { return int64_t(1700000000000); }, nullptr};
    auto endpoint = vesk::create<vesk::CURI>(vesk::String("https://accounts.example.org/o/oauth2/auth"));
    auto redirect = vesk::create<vesk::CURI>(vesk::String("http://127.0.0.1/success.php"));
    for (int grant : {0, 1}) {
        auto client = vesk::create<oauth2::COAuth2>(nullptr, endpoint.get(), redirect.get(), vesk::String("id"),
                                                    vesk::String("s"), vesk::String(), vesk::String("k"), environment);
        try {
            client->authorize(grant);
        } catch (const vesk::CException&) {
        }
    }
    return 0;
}
