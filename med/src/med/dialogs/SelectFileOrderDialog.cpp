/*
 * Lets the user choose the order in which files are added, with a live preview. selectFileOrder()
 * works on a copy in m_files; each change of a radio box goes through applyOrder(), which sorts
 * that copy in place and refills the list. Only OK writes it back to the caller. Picture dates
 * take long to read, so that order runs under a status dialog the user can abort, which falls back
 * to the numeric name order.
 */
#include "med/dialogs/SelectFileOrderDialog.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "wxutil/StatusDialog.h"
#include "graphics/Helpers.h"
#include "graphics/ImageCreationDate.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/controls/ElementDialogSupport.h"
#include "vesk/NumericComparer.h"
#include "vesk/Random.h"

namespace med {

namespace {

// One reader shared by all dialogs of the process. It starts empty, and sortByPictureDate() then
// reads the dates itself.
CSelectFileOrderDialog::DateReader& dateReader() {
    static CSelectFileOrderDialog::DateReader reader;
    return reader;
}

// Orders compare the name without its folder, so files from several folders are mixed: "/b/1.jpg"
// comes before "/a/2.jpg".
wxString nameOf(const wxString& path) { return wxFileName(path).GetFullName(); }

using DatedFiles = std::vector<std::pair<wxDateTime, wxString>>;

// Valid dates by time, before every invalid one; descending reverses it all.
void sortDated(DatedFiles& dated, bool descending, wxArrayString& files) {
    // Two invalid dates count as equal, as neither is earlier. std::sort needs such a strict
    // order, and wx asserts when an invalid date is compared, so both are tested first.
    auto earlier = [](const DatedFiles::value_type& a, const DatedFiles::value_type& b) {
        if (a.first.IsValid() && b.first.IsValid()) return a.first.IsEarlierThan(b.first);
        return a.first.IsValid() && !b.first.IsValid();
    };
    // Descending swaps the arguments instead of negating the result, since a negated test would
    // call equal dates earlier than each other. 2001, 2005 and an undated file become undated,
    // 2005, 2001. Files with equal dates have no fixed order, as std::sort is not stable.
    if (descending)
        std::sort(dated.begin(), dated.end(), [&](const auto& a, const auto& b) { return earlier(b, a); });
    else
        std::sort(dated.begin(), dated.end(), earlier);
    files.clear();
    for (const auto& entry : dated) files.push_back(entry.second);
}

// Sorts by a given less test, which must be strict; swapping its arguments gives the descending
// order.
template <class Less>
void sortFiles(wxArrayString& files, bool descending, Less less) {
    std::vector<wxString> list(files.begin(), files.end());
    if (descending)
        std::sort(list.begin(), list.end(), [&](const wxString& a, const wxString& b) { return less(b, a); });
    else
        std::sort(list.begin(), list.end(), less);
    files.assign(list.begin(), list.end());
}

}  // namespace

// Replaces the reader for dialogs that are already open too; an empty function brings back the
// built-in reading.
void CSelectFileOrderDialog::setDateReader(DateReader reader) { dateReader() = std::move(reader); }

CSelectFileOrderDialog::CSelectFileOrderDialog(wxWindow* parent) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.SelectFileOrderDialog"))
        throw CError(CError::kMissingResource, "med.SelectFileOrderDialog");
    setDialogHeader(this, localizeWx("med.CSelectFileOrderDialog.firstlabel", "Select file order for opening"),
                    localizeWx("med.CSelectFileOrderDialog.secondlabel",
                               "In this window you can select the order of the files to be added to your slideshow."),
                    "48x48_top_order.png");
    m_sortOrder = findControl<wxRadioBox>(this, "SortOrderRadioBox");
    m_sequence = findControl<wxRadioBox>(this, "SequenceRadioBox");
    m_list = findControl<wxListCtrl>(this, "SortPreviewList");
    m_list->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skipping lets the list handle its own resizing as well.
        event.Skip();
        fitPreviewColumn();
    });
    for (wxRadioBox* box : {m_sortOrder, m_sequence})
        box->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent&) { applyOrder(); });
    bindButton(this, "OkButton", [this](wxCommandEvent&) { EndModal(wxID_OK); });
    bindButton(this, "CancelButton", [this](wxCommandEvent&) { EndModal(wxID_CANCEL); });
    escapeActsAs(this, "CancelButton");
}

// The caller's array is changed only when the result is true; after Cancel it still has its old
// order.
bool CSelectFileOrderDialog::selectFileOrder(wxArrayString& files) {
    Layout();
    if (wxWindow* parent = GetParent()) {
        const wxSize size = parent->GetSize();
        // A parent of 1200 by 800 gives a dialog of 1000 by 600.
        SetSize(int(size.x * 0.8333333333333334), int(size.y * 0.75));
    }
    skinDialog(this);
    m_files = files;
    CentreOnParent(wxBOTH);
    // Sorts once before showing, so the preview and the result match the preselected radio buttons
    // even if the user touches nothing.
    applyOrder();
    if (ShowModal() != wxID_OK) return false;
    files = m_files;
    return true;
}

// Starts from the current m_files, so each order is applied to the result of the last one. Under
// kRandom a change of either box shuffles again, and the sequence has no influence.
void CSelectFileOrderDialog::applyOrder() {
    const int order = m_sortOrder->GetSelection();
    const bool descending = m_sequence->GetSelection() == 1;
    wxBusyCursor busy;
    switch (order) {
        case kNumericName: {
            // Each name is read once into a key; equal names keep the order they came in.
            std::vector<vesk::String> names;
            names.reserve(m_files.size());
            for (const wxString& file : m_files) names.push_back(fromWx(nameOf(file)));
            wxArrayString sorted;
            sorted.reserve(m_files.size());
            // The comparer returns positions in names, which was filled in the order of m_files.
            // The result goes to a second array because m_files must stay unsorted until the last
            // position has been read.
            for (size_t i : vesk::CNumericBasedStringComparer(false).order(names, descending)) sorted.push_back(m_files[i]);
            m_files = sorted;
            break;
        }
        case kPlainName:
            // Compares character by character with regard to case, so "img10.jpg" comes before
            // "img2.jpg", unlike in the numeric order.
            sortFiles(m_files, descending,
                      [](const wxString& a, const wxString& b) { return nameOf(a).compare(nameOf(b)) < 0; });
            break;
        case kFileDate: {
            DatedFiles dated;
            for (const wxString& file : m_files) dated.emplace_back(graphics::getFileCreationTime(wxFileName(file)), file);
            sortDated(dated, descending, m_files);
            break;
        }
        case kPictureDate:
            sortByPictureDate(descending);
            // Returns instead of breaking because sortByPictureDate() refreshes the list itself.
            return;
        case kRandom: {
            // Fisher-Yates with the process's generator, so every order is equally likely.
            const auto& random = vesk::getGlobal<vesk::CMersenneTwisterRandomNumberGenerator>();
            // With three files, i = 3 swaps the last with one of positions 0 to 2, then i = 2
            // swaps the middle with position 0 or 1. Lists of no or one file skip the loop, which
            // also keeps the remainder from dividing by zero.
            for (size_t i = m_files.size(); i > 1; --i) {
                const size_t j = size_t(random->nextUInt32() % uint32_t(i));
                std::swap(m_files[i - 1], m_files[j]);
            }
            break;
        }
        default:
            break;
    }
    refreshPreviewList();
}

// Reads the dates into a separate list and sorts only when all were read, so an abort leaves
// m_files as it was.
void CSelectFileOrderDialog::sortByPictureDate(bool descending) {
    bool aborted = false;
    {
        common::dialog::wx::CStatusDialog status(this, true, true);
        status.setText(localizeWx("med.CSelectFileOrderDialog.readcreationdates", "Reading image creation dates.."));
        status.start(int(m_files.size()));
        status.setValue(0);
        status.Show();
        const auto abort = status.getAbortSignal();
        DatedFiles dated;
        for (size_t i = 0; i < m_files.size(); ++i) {
            status.setValue(int(i));
            // The loop blocks the event loop, so pending events are handled here; otherwise a
            // click on the abort button would not arrive.
            wxutil::dispatchPendingEvents();
            if (abort && abort->isSet()) {
                aborted = true;
                break;
            }
            const wxFileName file(m_files[i]);
            dated.emplace_back(dateReader() ? dateReader()(file) : graphics::getImageCreationDate(file), m_files[i]);
            // Tested again after reading, so an abort during the last picture counts too; the loop
            // has no further round to notice it.
            if (abort && abort->isSet()) {
                aborted = true;
                break;
            }
        }
        // Pictures without a valid date come after all others, or first when descending.
        if (!aborted) sortDated(dated, descending, m_files);
        status.Show(false);
    }
    // SetSelection() sends no radio box event, so the order is applied by hand. The call does not
    // come back here, as kNumericName is sorted in applyOrder() itself. The status dialog is
    // already gone at this point.
    if (aborted) {
        m_sortOrder->SetSelection(kNumericName);
        applyOrder();
        return;
    }
    refreshPreviewList();
}

void CSelectFileOrderDialog::refreshPreviewList() {
    m_list->Freeze();
    // Removes the columns along with the items, so the column is inserted anew each time. Freezing
    // around it avoids flicker while the list is refilled.
    m_list->ClearAll();
    m_list->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_RIGHT);
    for (size_t i = 0; i < m_files.size(); ++i) m_list->InsertItem(long(i), shownFileName(nameOf(m_files[i])));
    fitPreviewColumn();
    m_list->Thaw();
}

void CSelectFileOrderDialog::fitPreviewColumn() {
    // The one column spans the list, or the longest name when that is wider: wx's default width would
    // shorten names with room to spare.
    if (m_list->GetColumnCount() < 1) return;
    // Autosizing is used to measure the longest name; the width it sets is then raised to the
    // client width if that is larger. Names of 180 in a list of 300 give 300, names of 420 give
    // 420 and a scroll bar. A size event before the first fill finds no column and returns above.
    m_list->SetColumnWidth(0, wxLIST_AUTOSIZE);
    const int names = m_list->GetColumnWidth(0);
    m_list->SetColumnWidth(0, std::max(names, m_list->GetClientSize().x));
}

}  // namespace med
