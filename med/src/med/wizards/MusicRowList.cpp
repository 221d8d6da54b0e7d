/*
 * Keeps a wxListCtrl and two vectors in step, so that row n of the control, m_items[n] and
 * m_rowCopies[n] stand for the same music item. insertRow and removeRow change the control and the
 * copies; their callers change m_items beside them, and nothing here may do one without the other.
 * The free functions feed the list: the file dialog and drag and drop both turn paths into an
 * array of URIs filtered by audioExtensions, and skinMusicListButtons dresses the buttons around
 * it.
 */
#include "med/wizards/MusicRowList.h"

#include <algorithm>
#include <tuple>

#include "common/dialog/wx/FileCollector.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/controls/SkinnedButtons.h"
#include "med/services/MovieDiscHandler.h"
#include "vesk/Pathes.h"
#include "wxutil/Utils.h"

namespace med {

CMusicRowList::CMusicRowList(wxListCtrl* list) : m_list(list) {
    m_list->InsertColumn(0, localizeWx("med.CSelectMusicDialog.Title", "Title"), wxLIST_FORMAT_LEFT, scaleForDpi(200));
    m_list->InsertColumn(1, localizeWx("med.CSelectMusicDialog.Duration", "Duration"), wxLIST_FORMAT_LEFT,
                         scaleForDpi(100));
    m_list->InsertColumn(2, localizeWx("med.CSelectMusicDialog.FilePath", "File Path"), wxLIST_FORMAT_LEFT,
                         scaleForDpi(200));
}

// The item must not be null. The copy goes in at the index the control reports back, so that
// m_rowCopies follows the control; m_items is left to the caller.
void CMusicRowList::insertRow(int row, const vesk::P<CMusicItem>& item) {
    vesk::P<CMusicItem> copy = item->clone();
    const long at = m_list->InsertItem(row, copy->getDisplayName());
    m_list->SetItem(at, 1, wxutil::formatDuration(int(copy->getDuration())));
    m_list->SetItem(at, 2, copy->getFileName().GetFullPath());
    m_rowCopies.insert(m_rowCopies.begin() + at, copy);
}

void CMusicRowList::removeRow(int row) {
    m_list->DeleteItem(row);
    m_rowCopies.erase(m_rowCopies.begin() + row);
}

// The row must go in before the item is pushed: getCount reads m_items, so with two items the new
// row is 2, and pushing first would ask for row 3.
void CMusicRowList::append(const vesk::P<CMusicItem>& item) {
    insertRow(getCount(), item);
    m_items.push_back(item);
}

// Null entries are skipped and leave no gap: {a, null, b} becomes rows 0 and 1. Do not pass the
// result of getItems, since m_items is emptied before the loop reads the argument; copyItems gives
// a separate vector.
void CMusicRowList::replace(const std::vector<vesk::P<CMusicItem>>& items) {
    m_list->DeleteAllItems();
    m_rowCopies.clear();
    m_items.clear();
    for (const auto& item : items)
        if (item) append(item);
}

void CMusicRowList::deleteSelected() {
    // Runs from the bottom up, because each removal shifts the rows below it; the rows still to be
    // visited keep their numbers.
    for (int row = getCount() - 1; row >= 0; --row) {
        if (!(m_list->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)) continue;
        removeRow(row);
        m_items.erase(m_items.begin() + row);
    }
    m_list->Refresh();
}

void CMusicRowList::moveSelected(int step) {
    const int count = getCount();
    auto selected = [this](int row) { return (m_list->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) != 0; };
    auto moveRow = [this](int from, int to) {
        // Held in a local pointer, as the erase below drops the vector's own reference.
        vesk::P<CMusicItem> item = m_items[size_t(from)];
        removeRow(from);
        m_items.erase(m_items.begin() + from);
        insertRow(to, item);
        m_items.insert(m_items.begin() + to, item);
        // The row was deleted and inserted anew, so its selection has to be set again for the next
        // move to find it.
        m_list->SetItemState(to, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    };
    if (step < 0) {
        // Going up, the rows are walked from the top, so a block moves as one: with 1 and 2
        // selected, 1 goes to 0, which puts an unselected row at 1, and 2 then goes to 1. With 0
        // and 1 selected neither moves, because row 1 finds a selected row above it. Only the sign
        // of step counts.
        for (int row = 1; row < count; ++row) {
            if (!selected(row) || selected(row - 1)) continue;
            moveRow(row, row - 1);
            if (row - 1 < m_list->GetTopItem()) m_list->ScrollLines(-1);
        }
    } else if (step > 0) {
        // The mirror image, from the second last row upwards, so that the lower row of a block
        // makes room for the one above it.
        for (int row = count - 2; row >= 0; --row) {
            if (!selected(row) || selected(row + 1)) continue;
            moveRow(row, row + 1);
            if (row + 1 > m_list->GetTopItem() + 4) m_list->ScrollLines(1);
        }
    }
    m_list->Refresh();
}

// A row outside the list, such as -1, clears the whole selection.
void CMusicRowList::selectOnly(int row) {
    for (int i = 0; i < getCount(); ++i) m_list->SetItemState(i, i == row ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

void skinMusicListButtons(wxWindow* add, wxWindow* remove, wxWindow* moveUp, wxWindow* moveDown) {
    const vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>();
    wxColour background;
    try {
        if (skin) background = skin->getColour(2);
    } catch (...) {
        // A palette without the entry leaves the buttons on their parent's colour.
    }
    const std::tuple<wxWindow*, wxString, const char*> buttons[] = {
        {add, localizeWx("id:Add", "Add"), "30x30_button_icon_small_add_"},
        {remove, localizeWx("id:Delete", "Delete"), "30x30_button_icon_delete_"},
        {moveUp, localizeWx("id:MoveUp", "Move Up"), "30x30_button_icon_moveup_"},
        {moveDown, localizeWx("id:MoveDown", "Move Down"), "30x30_button_icon_movedown_"}};
    for (const auto& [button, text, prefix] : buttons) {
        // A null button is allowed and skipped. The tooltip is set before the skin is needed, so a
        // plain button gets it too.
        if (!button) continue;
        button->SetToolTip(text);
        auto* skinned = dynamic_cast<CDivadAvidavBitmapButton*>(button);
        if (!skinned || !skin) continue;
        const wxString base(prefix);
        try {
            layoutSkinnedButton(skinned, wxString(), base + "normal.png", base + "hover.png", base + "pressed.png",
                                base + "disabled.png", wxPoint(), wxPoint(), wxSize(30, 30), background);
        } catch (...) {
            // A skin without the pictures leaves the button plain.
        }
    }
}

wxArrayString audioExtensions() {
    wxArrayString extensions;
    CMovieDiscHandler::getSupportedExtensions(0, extensions);
    return extensions;
}

vesk::P<vesk::IArray> chooseMusicFiles(wxWindow* parent) {
    auto collected = vesk::createArray();
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app) return collected;
    const wxArrayString extensions = audioExtensions();
    const wxString wildcard = wxutil::makeWildcard(extensions);
    // The wildcard appears twice: once in the text the user reads, once after the bar as the
    // pattern the dialog filters by.
    const wxString filter = wxString::Format("%s (%s)|%s", localizeWx("med.filetypes.audio", "Audio files"), wildcard, wildcard);
    vesk::P<vesk::IArray> chosen;
    app->showFileDialog(chosen, parent, localizeWx("med.CSelectMusicDialog.AddMusic", "Select Soundtrack"), filter,
                        extensions, true, 1, "openMusic");
    // No application, a cancelled dialog and an empty choice each give an empty array, never null.
    if (!chosen || chosen->getCount() == 0) return collected;
    auto normalised = withFoldersMarked(chosen.get());
    common::dialog::wx::CFileCollector collector(parent);
    collector.collect(normalised, extensions, *collected);
    return collected;
}

vesk::P<vesk::IArray> droppedMusicFiles(const wxArrayString& paths) {
    auto kept = vesk::createArray();
    const wxArrayString extensions = audioExtensions();
    for (const wxString& path : paths) {
        // Tested first, since a folder named "live.mp3" would pass the extension test.
        if (wxFileName::DirExists(path)) continue;
        const wxString extension = wxFileName(path).GetExt().Lower();
        bool audio = false;
        // Case is ignored and the known extensions may be written with or without the dot:
        // "Song.MP3" gives "mp3", which matches both ".mp3" and "MP3".
        for (const wxString& known : extensions) audio = audio || known.Lower() == "." + extension || known.Lower() == extension;
        if (audio && !extension.empty()) kept->add(vesk::pathToURI(fromWx(path)).get());
    }
    return kept;
}

}  // namespace med
