// The program's entry. The disc projects build on the editor, so their start and end come in as hooks.
#include "authed/data/Startup.h"
#include "med/app/ControlMap.h"
#include "med/services/DivadAvidavApp.h"
#include "med/app/Program.h"

int main(int argc, char** argv) {
    med::addStartupHook([](med::CDivadAvidavApp& app) {
        authed::data::startWithProgram(app.getFilterDir(), app.getAnimationsDir(), app.getThemesDir(),
                                       app.getDownloadedThemesDir());
    });
    med::addShutdownHook([] { authed::data::endWithProgram(); });
    // Scripts that drive the program ask it where its controls are.
    med::offerControlMap();
    return med::runApplication(argc, argv);
}
