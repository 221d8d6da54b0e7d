// The theme list of the new-project wizard's theme page until the real list lands: one text row per
// installed theme (program and downloaded themes), newly downloaded ones first, then by display name,
// with an optional "No Theme" row on top.
#pragma once

#include <algorithm>
#include <set>
#include <vector>

#include <wx/listctrl.h>

#include "med/DivadAvidavApp.h"
#include "med/Helpers.h"
#include "med/Theme.h"
#include "med/ThemeManager.h"

namespace med::standin {

class CThemeList : public wxListCtrl {
public:
    CThemeList(wxWindow* parent, wxWindowID id)
        : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER) {
        InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 400);
    }

    void setShowNoThemeRow(bool on) { m_noThemeRow = on; }
    bool isShowingNoThemeRow() const { return m_noThemeRow; }

    void setThemes(int /*kind*/, int /*format*/) {
        m_themes.clear();
        const auto& app = vesk::getGlobal<CDivadAvidavApp>();
        if (app)
            for (const auto& manager : {app->getProgramThemeManager(), app->getDownloadedThemeManager()})
                for (int i = 0; manager && i < manager->getThemeCount(); ++i)
                    if (auto theme = manager->getTheme(i)) m_themes.push_back(theme);
        std::stable_sort(m_themes.begin(), m_themes.end(), [this](const auto& a, const auto& b) {
            const bool newA = m_newlyDownloaded.count(a->getName().Lower()) > 0;
            const bool newB = m_newlyDownloaded.count(b->getName().Lower()) > 0;
            if (newA != newB) return newA;
            return a->getDisplayName().CmpNoCase(b->getDisplayName()) < 0;
        });
        DeleteAllItems();
        long row = 0;
        if (m_noThemeRow) InsertItem(row++, localizeWx("med.CThemeList.noTheme", "No Theme"));
        for (const auto& theme : m_themes) InsertItem(row++, theme->getDisplayName());
    }

    // Index into the theme order, the "No Theme" row not counted; null outside it.
    vesk::P<theme::CTheme> getTheme(int index) const {
        return index >= 0 && index < int(m_themes.size()) ? m_themes[size_t(index)] : nullptr;
    }
    int getThemeCount() const { return int(m_themes.size()); }
    void markNewlyDownloaded(const wxString& lowerCaseName) { m_newlyDownloaded.insert(lowerCaseName); }

private:
    bool m_noThemeRow = false;
    std::vector<vesk::P<theme::CTheme>> m_themes;
    std::set<wxString> m_newlyDownloaded;
};

}  // namespace med::standin
