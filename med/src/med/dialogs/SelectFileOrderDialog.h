// Lets the user choose the order in which several files are added: by name (numbers by value or
// plain), by file date, by picture date, at random or unchanged, ascending or descending.
#pragma once

#include <functional>

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/filename.h>

class wxListCtrl;
class wxRadioBox;

namespace med {

class CSelectFileOrderDialog : public wxDialog {
public:
    enum : int { kNumericName = 0, kPlainName = 1, kFileDate = 2, kPictureDate = 3, kRandom = 4 };
    using DateReader = std::function<wxDateTime(const wxFileName&)>;

    explicit CSelectFileOrderDialog(wxWindow* parent);

    // Shows the dialog modally; on OK the files come back in the chosen order, else unchanged.
    bool selectFileOrder(wxArrayString& files);

    void applyOrder();
    const wxArrayString& getFiles() const { return m_files; }
    void setFiles(const wxArrayString& files) { m_files = files; }
    wxRadioBox* getSortOrder() const { return m_sortOrder; }
    wxRadioBox* getSequence() const { return m_sequence; }
    wxListCtrl* getPreviewList() const { return m_list; }

    // How picture dates are read; none restores the picture's recorded date.
    static void setDateReader(DateReader reader);

private:
    void refreshPreviewList();
    void fitPreviewColumn();
    void sortByPictureDate(bool descending);

    wxArrayString m_files;
    wxRadioBox* m_sortOrder = nullptr;
    wxRadioBox* m_sequence = nullptr;
    wxListCtrl* m_list = nullptr;
};

}  // namespace med
