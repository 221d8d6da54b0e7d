/*
 * Keeps the themes found in one folder: load rebuilds the list from the packages on disk, and
 * getTheme hands out its entries by index.
 */
#include "med/effects/ThemeManager.h"

#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/log.h>

namespace med {

CThemeManager::CThemeManager(const wxFileName& folder, bool downloaded) : m_folder(folder), m_downloaded(downloaded) {}

void CThemeManager::load() {
    // Cleared before the folder check, so a folder that has vanished leaves an empty list.
    m_themes.clear();
    const wxString path = m_folder.GetPath();
    if (path.empty() || !wxDir::Exists(path)) return;
    wxArrayString files;
    {
        wxLogNull quiet;
        // wxDIR_DIRS makes the search descend into subfolders.
        wxDir::GetAllFiles(path, &files, "*.medtheme", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    }
    for (const wxString& file : files) {
        auto theme = vesk::create<theme::CTheme>();
        // A package that cannot be read still gets an entry; CThemeList skips it because its
        // formats are not loaded.
        theme->open(wxFileName(file));
        theme->setDownloaded(m_downloaded);
        m_themes.push_back(theme);
    }
}

vesk::P<theme::CTheme> CThemeManager::getTheme(int index) const {
    return index >= 0 && index < getThemeCount() ? m_themes[size_t(index)] : nullptr;
}

}  // namespace med
