// The application traits the wx application installs through its base CAppBase: the program's standard paths (localised
// resources in its "lang" folder) and a renderer that paints splitter sashes as flat bars.
#pragma once

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/renderer.h>
#include <wx/stdpaths.h>

namespace wxutil {

class CStandardPaths : public wxStandardPaths {
public:
    CStandardPaths() = default;
    ~CStandardPaths() override = default;
    // <data folder without its last folder>/lang/<language>/
    wxString GetLocalizedResourcesDir(const wxString& lang, ResourceCat category = ResourceCat_None) const override;
};

class CwxRenderer : public wxDelegateRendererNative {
public:
    CwxRenderer();
    ~CwxRenderer() override = default;
    void DrawSplitterSash(wxWindow* window, wxDC& dc, const wxSize& size, wxCoord position, wxOrientation orientation,
                          int flags = 0) override;

private:
    wxColour m_sashColour;
    int m_sashThickness = 5;
};

class CAppTraits : public wxGUIAppTraits {
public:
    CAppTraits() = default;
    ~CAppTraits() override = default;
    wxRendererNative* CreateRenderer() override;
    wxStandardPaths& GetStandardPaths() override { return m_paths; }

private:
    CStandardPaths m_paths;
};

// The base of the program's wx application: wx asks it for the traits above.
class CAppBase : public wxApp {
protected:
    wxAppTraits* CreateTraits() override;
};

// The localised folder of a data folder, apart from wx so that it can be checked on any path.
wxString localizedResourcesDir(const wxString& dataDir, const wxString& lang);

}  // namespace wxutil
