// The video portal the production front-end signs in with and uploads to, and the installation's
// OAuth values it is given. Tests replace the client maker.
#pragma once

#include <functional>

#include <wx/string.h>

#include "portal/Portal.h"

namespace med {

struct SVideoPortalSetup {
    // Values of the installation; never logged.
    wxString clientId;
    wxString clientSecret;
    wxString redirect = "http://oauth.tervalon.example/success.php";
    wxString scope = "https://www.googleapis.com/auth/youtube.upload";
    portal::youtube::SYoutubeSettings addresses;
};

SVideoPortalSetup& videoPortalSetup();
// The installation's values from a settings store ("med.portalClientId", "med.portalClientSecret",
// "med.portalRedirect", "med.portalScope" and the portal's addresses); absent or empty ones stay.
void readVideoPortalSetup(vesk::IValueStore& store);
// A new client with the portal's addresses from the settings and the user's token cache.
vesk::P<portal::youtube::IYoutube> createVideoPortal();
using VideoPortalMaker = std::function<vesk::P<portal::youtube::IYoutube>()>;
// An empty maker brings the default back.
void setVideoPortalMaker(VideoPortalMaker maker);
// Parameters 103, 100, 101 and 102, in this order.
void configureVideoPortal(portal::IPortal& portal);

}  // namespace med
