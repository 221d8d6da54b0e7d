// Fuzz target of what the program picks out of a server's reply body: the theme service's update
// answer (the new time stamp) and the video portal's upload reply (the watch page of the video). The
// same bytes go to both, through the response objects the HTTP client fills.
#include <cstddef>
#include <cstdint>

#include "curlpp/Http.h"
#include "med/services/Helpers.h"
#include "med/services/SkinDownloadUpdateChecker.h"
#include "portal/Portal.h"
#include "vesk/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto answer = vesk::create<curlpp::http::CHTTPResponse>();
    answer->write(data, size);
    answer->finish();
    try {
        // The stamp is stored in the settings and sent back with the next check.
        (void)med::CSkinDownloadUpdateChecker::readAnswer(med::toWx(answer->getBodyText())).utf8_string();
    } catch (const vesk::CException&) {
        // a broken answer changes nothing
    }

    auto reply = vesk::create<curlpp::http::CJsonResponse>();
    reply->write(data, size);
    try {
        reply->finish();
    } catch (const vesk::CException&) {
        return 0;  // the upload then ends in the portal's error
    }
    // Any reply of a finished upload names a video or none; it never fails the upload.
    static const portal::youtube::SYoutubeSettings settings;
    if (auto video = portal::youtube::videoOfUploadReply(reply->getMap().get(), settings))
        (void)video->getUri()->toString();
    return 0;
}
