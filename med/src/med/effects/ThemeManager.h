// The themes of one folder, opened in browse mode, and the undo entry that keeps an applied theme alive.
#pragma once

#include <vector>

#include <wx/filename.h>

#include "graphics/components/Operation.h"
#include "med/effects/Theme.h"

namespace med {

class CThemeManager : public vesk::CObject {
public:
    // downloaded: copied into every theme the manager loads.
    CThemeManager(const wxFileName& folder, bool downloaded);

    // Every "*.medtheme" below the folder, hidden ones included; a missing folder gives none.
    void load();
    int getThemeCount() const { return int(m_themes.size()); }
    // Null outside 0 .. count - 1.
    vesk::P<theme::CTheme> getTheme(int index) const;

    const wxFileName& getFolder() const { return m_folder; }
    bool isDownloaded() const { return m_downloaded; }

private:
    wxFileName m_folder;
    bool m_downloaded;
    std::vector<vesk::P<theme::CTheme>> m_themes;
};

// Groups the operations that apply a theme into one undo entry, holding the theme while it exists.
class CThemeOperationStack : public graphics::components::COperationStack {
public:
    CThemeOperationStack(const wxString& name, const vesk::P<theme::CTheme>& theme)
        : COperationStack(name), m_theme(theme) {}
    vesk::P<theme::CTheme> getTheme() const { return m_theme; }

private:
    vesk::P<theme::CTheme> m_theme;
};

}  // namespace med
