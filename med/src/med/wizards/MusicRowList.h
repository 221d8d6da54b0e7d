// The music list of the wizard's pages: a report list with title, duration and path whose rows keep
// the order of the music items, and the choosing and dropping of audio files for it.
#pragma once

#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>

#include "med/project/ProjectParts.h"
#include "vesk/Array.h"

namespace med {

class CMusicRowList {
public:
    // Gives the list its three columns.
    explicit CMusicRowList(wxListCtrl* list);

    wxListCtrl* getList() const { return m_list; }
    const std::vector<vesk::P<CMusicItem>>& getItems() const { return m_items; }
    std::vector<vesk::P<CMusicItem>> copyItems() const { return m_items; }
    // Each row keeps its own copy of the item it shows.
    const vesk::P<CMusicItem>& getRowCopy(int row) const { return m_rowCopies.at(size_t(row)); }

    void append(const vesk::P<CMusicItem>& item);
    void replace(const std::vector<vesk::P<CMusicItem>>& items);
    void deleteSelected();
    // Each selected row moves one place up (step < 0) or down; the first or last row stays.
    void moveSelected(int step);
    void selectOnly(int row);
    bool hasSelection() const { return m_list->GetSelectedItemCount() > 0; }
    int getCount() const { return int(m_items.size()); }

private:
    void insertRow(int row, const vesk::P<CMusicItem>& item);
    void removeRow(int row);

    wxListCtrl* m_list;
    std::vector<vesk::P<CMusicItem>> m_items;
    std::vector<vesk::P<CMusicItem>> m_rowCopies;
};

// The four 30 x 30 buttons of a music list dressed from the skin, with their tooltips.
void skinMusicListButtons(wxWindow* add, wxWindow* remove, wxWindow* moveUp, wxWindow* moveDown);

// The audio extensions the disc engine reads.
wxArrayString audioExtensions();
// The application's file dialog for audio, its folders searched; the chosen files' URIs.
vesk::P<vesk::IArray> chooseMusicFiles(wxWindow* parent);
// The dropped paths that are audio files, as URIs; folders are not searched.
vesk::P<vesk::IArray> droppedMusicFiles(const wxArrayString& paths);

class CMusicDropTarget : public wxFileDropTarget {
public:
    explicit CMusicDropTarget(std::function<void(const wxArrayString&)> onDrop) : m_onDrop(std::move(onDrop)) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths) override {
        if (paths.empty()) return false;
        m_onDrop(paths);
        return true;
    }

private:
    std::function<void(const wxArrayString&)> m_onDrop;
};

}  // namespace med
