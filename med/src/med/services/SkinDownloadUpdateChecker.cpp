/*
 * Asks the theme server on a background thread whether newer themes exist and records the answer
 * in the settings. startSkinDownloadUpdateCheck gathers the parameters, address and last timestamp
 * on the calling side and hands them to start(), whose thread runs check() and readAnswer(). An
 * empty stamp means no news, and only another one is passed on, through CallAfter, to the GUI
 * thread. Failures the thread catches end the check silently.
 */
#include "med/services/SkinDownloadUpdateChecker.h"

#include <wx/app.h>

#include "curlpp/Http.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "vesk/Exception.h"
#include "vesk/Json.h"
#include "vesk/URI.h"
#include "vesk/UUID.h"

namespace med {

void CSkinDownloadUpdateChecker::join() {
    if (m_thread.joinable()) m_thread.join();
}

void CSkinDownloadUpdateChecker::start(vesk::P<vesk::CVariantMap> parameters, std::map<wxString, wxString> timestamps,
                                       wxString address, Answer answer) {
    // Assigning to a std::thread that is still joinable terminates the program, so an earlier
    // check is waited for first. A second start can therefore block the caller until the first
    // request ends.
    join();
    m_thread = std::thread([parameters = std::move(parameters), timestamps = std::move(timestamps),
                            address = std::move(address), answer = std::move(answer)] {
        wxString stamp;
        try {
            stamp = check(*parameters, timestamps, address);
        } catch (const vesk::CException&) {
            return;  // no network, a refused peer, a broken answer: nothing changes
        }
        // Without an application object there is no event loop to deliver the answer to.
        if (stamp.empty() || !wxTheApp) return;
        // The settings belong to the GUI thread.
        wxTheApp->CallAfter([answer, stamp] { answer(stamp); });
    });
}

wxString CSkinDownloadUpdateChecker::check(vesk::CVariantMap& parameters,
                                           const std::map<wxString, wxString>& timestamps, const wxString& address) {
    auto uri = vesk::create<vesk::CURI>(fromWx(address));
    auto client = vesk::create<curlpp::http::CHTTPClient>();
    auto request = vesk::create<curlpp::http::CHTTPPostRequest>(uri.get());
    auto stamps = vesk::create<vesk::CVariantMap>();
    for (const auto& [key, value] : timestamps) stamps->putString(fromWx(key), fromWx(value));
    // Changes the caller's map, which is why the caller hands over a copy.
    parameters.put(vesk::String("timestamps"), stamps.get());
    // The client sends pairs as given; the JSON text holds "&", "=" and "+" that must arrive as they are.
    request->addPostData(vesk::String("data"), vesk::urlEncode(vesk::CJsonPrinter::printToString(&parameters, false)));
    request->addPostData(vesk::String("version"), vesk::String("2"));
    auto response = vesk::create<curlpp::http::CHTTPResponse>();
    // Any other status is treated as no news, not as an error.
    if (client->perform(*request, *response) != 200) return wxString();
    return readAnswer(toWx(response->getBodyText()));
}

wxString CSkinDownloadUpdateChecker::readAnswer(const wxString& body) {
    // An empty body or a bare "false" means there is nothing new. Anything else must parse as a
    // JSON object, or an exception ends the check.
    if (body.empty() || body == "false") return wxString();
    vesk::CJsonParser parser;
    vesk::P<vesk::IVariant> answer = parser.parse(fromWx(body));
    auto* object = dynamic_cast<vesk::CVariantMap*>(answer.get());
    if (!object) throw vesk::CParseError(vesk::String("the theme service's answer is no JSON object"));
    if (!object->hasKey(vesk::String("medtheme"))) return wxString();
    vesk::P<vesk::IVariant> value = object->get(vesk::String("medtheme"));
    const wxString text = value ? toWx(value->print()) : wxString();
    // The value may be false too; printed, it would otherwise be taken for a timestamp.
    return text == "false" ? wxString() : text;
}

void startSkinDownloadUpdateCheck(CSkinDownloadUpdateChecker& checker) {
    auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app->getInternetManager()) return;
    vesk::P<vesk::IVariant> parsed;
    try {
        vesk::CJsonParser parser;
        parsed = parser.parse(fromWx(app->getThemeProductParameters()));
    } catch (const vesk::CException&) {
        return;
    }
    auto* object = dynamic_cast<vesk::CVariantMap*>(parsed.get());
    if (!object) return;
    // Only a verified https peer is asked.
    const wxString address = app->getThemeServerURL("/updatecheck");
    if (!address.StartsWith("https://")) return;
    // Set before the thread starts, so the request already finds the certificate file.
    curlpp::http::httpSettings().caFile = app->getSettings().themeServerCAFile.utf8_string();
    std::map<wxString, wxString> timestamps{{"medtheme", app->getSettings().lastCheckTimestampMedtheme}};
    // The thread works on its own copy.
    vesk::P<vesk::CVariantMap> copy = vesk::adopt(dynamic_cast<vesk::CVariantMap*>(object->clone().detach()));
    // Runs later on the GUI thread, so it fetches the application anew instead of capturing the
    // local reference, which is gone by then.
    checker.start(copy, std::move(timestamps), address, [](const wxString& stamp) {
        auto& gui = vesk::getGlobal<CDivadAvidavApp>();
        gui->getSettings().lastCheckTimestampMedtheme = stamp;
        gui->getSettings().hasThemeUpdateMedtheme = true;
    });
}

}  // namespace med
