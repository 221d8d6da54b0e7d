// The program's application object for tests that build real windows from the built program folder.
#pragma once

#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

#include <filesystem>

#include "med/effects/ThemeManager.h"
#include "med/services/DivadAvidavApp.h"
#include "med_test_support.h"

namespace med::test {

// Made global, in English, with the log given (else a recording one) and the layouts loaded afresh;
// null when its start fails.
inline vesk::P<CDivadAvidavApp> startProgramApplication(vesk::P<wxutil::ILogManager> log = nullptr) {
    auto app = vesk::create<CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
    vesk::getGlobal<CDivadAvidavApp>() = app;
    app->setLogManager(log ? log : vesk::P<wxutil::ILogManager>(vesk::create<CRecordingLog>()));
    app->getSettings().language = "en-us";
    wxXmlResource::Get()->Unload(
        wxString::FromUTF8((std::filesystem::path(MED_BIN_DIR) / "skins/default/med.xrc").string()));
    return app->onInit() ? app : nullptr;
}

// One of the program's own themes by its name ("Classic"); null when it is not shipped.
inline vesk::P<theme::CTheme> shippedTheme(CDivadAvidavApp& app, const wxString& name) {
    const auto& shipped = app.getProgramThemeManager();
    for (int i = 0; shipped && i < shipped->getThemeCount(); ++i)
        if (shipped->getTheme(i)->getName() == name) return shipped->getTheme(i);
    return nullptr;
}

}  // namespace med::test
