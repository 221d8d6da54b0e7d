/*
 * Sets up the element factory and the renderer's folders when the program starts, and shuts the
 * preview workers down when it ends.
 */
#include "authed/data/Startup.h"

#include <mutex>

#include "authed/data/Elements.h"
#include "authed/data/Movie.h"
#include "authed/data/Preview.h"

namespace authed::data {

void startWithProgram(const wxFileName& filter, const wxFileName& animations, const wxFileName& themes,
                      const wxFileName& downloadedThemes) {
    static std::once_flag registered;
    // Later calls skip the registration but still replace the paths.
    std::call_once(registered, [] { graphics::registerElementFactory(vesk::create<CGraphicElementFactory>()); });
    getPathManager()->setPaths(filter, animations, themes, downloadedThemes);
}

void endWithProgram() { CPreviewWorkers::get().shutdown(); }

}  // namespace authed::data
