// Where a downloaded theme goes, and how the theme page says that a theme was chosen.
#include <wx/file.h>
#include <wx/uri.h>

#include "med/DivadAvidavApp.h"

namespace med {

bool isThemeNavigation(const wxString& address) {
    wxURI uri(address);
    wxString path = uri.GetPath();
    if (path.empty() || path.EndsWith("/")) return false;
    wxString segment = path.AfterLast('/');
    int dot = segment.Find('.', true);
    if (dot == wxNOT_FOUND) return false;
    return segment.Mid(size_t(dot)).Lower() == ".theme";
}

wxString placeDownloadedTheme(const wxFileName& downloaded, const wxFileName& folder, const wxString& fileName,
                              const wxString& displayName) {
    const wxString ending = ".medtheme";
    // A plain name inside the folder: no separators, no climbing, no hidden or foreign files.
    if (fileName.empty() || fileName.find_first_of("/\\") != wxString::npos || fileName.StartsWith(".") ||
        fileName.length() <= ending.length() || !fileName.Lower().EndsWith(ending))
        return wxString();
    wxFileName target(folder.GetPath(), fileName);
    if (!wxRenameFile(downloaded.GetFullPath(), target.GetFullPath(), true)) return wxString();
    wxString base = target.GetFullPath().Left(target.GetFullPath().length() - ending.length());
    if (!displayName.empty()) {
        wxFile names;
        wxScopedCharBuffer bytes = displayName.utf8_str();
        if (names.Create(base + ".displayname", true, wxS_IRUSR | wxS_IWUSR | wxS_IRGRP | wxS_IROTH))
            names.Write(bytes.data(), bytes.length());
    }
    return base;
}

}  // namespace med
