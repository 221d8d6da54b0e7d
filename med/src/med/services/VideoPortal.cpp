/*
 * Holds one process-wide set of portal values and one replaceable maker for portal clients.
 * Reading the settings comes first, because a default client takes its addresses from the setup at
 * the moment it is created. The OAuth values are handed over separately by configureVideoPortal.
 */
#include "med/services/VideoPortal.h"

#include <mutex>

#include "med/services/Helpers.h"
#include "oauth2/TokenProtector.h"

namespace med {

namespace {
std::mutex g_makerLock;
VideoPortalMaker& maker() {
    static VideoPortalMaker instance;
    return instance;
}
}  // namespace

SVideoPortalSetup& videoPortalSetup() {
    static SVideoPortalSetup setup;
    return setup;
}

void readVideoPortalSetup(vesk::IValueStore& store) {
    SVideoPortalSetup& setup = videoPortalSetup();
    const std::pair<const char*, wxString*> fields[] = {{"med.portalClientId", &setup.clientId},
                                                        {"med.portalClientSecret", &setup.clientSecret},
                                                        {"med.portalRedirect", &setup.redirect},
                                                        {"med.portalScope", &setup.scope}};
    // Each field has its own try, so a value that throws keeps its previous content and the
    // remaining ones are still read.
    for (const auto& [name, field] : fields) {
        try {
            vesk::String value = store.getString(vesk::String(name), vesk::String());
            if (!value.isNull() && !value.isEmpty()) *field = toWx(value);
        } catch (const std::exception&) {
        }
    }
    try {
        setup.addresses = portal::youtube::readYoutubeSettings(store);
    } catch (const std::exception&) {
    }
}

vesk::P<portal::youtube::IYoutube> createVideoPortal() {
    // The maker is copied under the lock and called after its release. The mutex is not recursive,
    // so a maker that itself called setVideoPortalMaker would otherwise deadlock.
    VideoPortalMaker current;
    {
        std::lock_guard<std::mutex> hold(g_makerLock);
        current = maker();
    }
    if (current) return current();
    return vesk::adopt<portal::youtube::IYoutube>(
        new portal::youtube::CYoutube(videoPortalSetup().addresses, oauth2::makeUserEnvironment(0)));
}

void setVideoPortalMaker(VideoPortalMaker next) {
    std::lock_guard<std::mutex> hold(g_makerLock);
    maker() = std::move(next);
}

void configureVideoPortal(portal::IPortal& portal) {
    const SVideoPortalSetup& setup = videoPortalSetup();
    portal.setParameter(portal::kScope, fromWx(setup.scope));
    portal.setParameter(portal::kClientId, fromWx(setup.clientId));
    portal.setParameter(portal::kClientSecret, fromWx(setup.clientSecret));
    portal.setParameter(portal::kRedirect, fromWx(setup.redirect));
}

}  // namespace med
