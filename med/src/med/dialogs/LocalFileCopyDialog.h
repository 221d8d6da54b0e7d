// Copies media that are no plain files (devices, shares) into the local copy folder, showing the
// files and the bytes of the current file, and replaces each copied entry by its local copy.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/dialog.h>

#include "vesk/FileSystem.h"
#include "vesk/URI.h"

class wxGauge;
class wxStaticText;

namespace med {

// "500 Bytes", "2 KB", "5 MB", "3 GB" (gigabytes only when allowed); the limits are strict and the
// numbers truncated.
wxString formatByteSize(int64_t size, bool allowGigabytes);

class CLocalFileCopyDialog : public wxDialog {
public:
    using Copier = std::function<vesk::P<vesk::IURI>(const vesk::IURI* folder, const vesk::IURI* source,
                                                     vesk::ICopyLocalProgessListener* listener)>;

    explicit CLocalFileCopyDialog(wxWindow* parent);
    ~CLocalFileCopyDialog() override;

    // True when every entry that is no file was copied; copied entries are replaced by their copies.
    // A cancel, a copy that stopped or failed leave the rest as they were and answer false; a failure
    // lists the files not copied.
    bool copyFiles(const vesk::IURI* folder, std::vector<vesk::P<vesk::IURI>>& uris);

    // Progress of the running copy; false once the user cancelled.
    bool onCopyProgress(const vesk::String& source, int64_t done, int64_t total);
    void onCancel(wxCommandEvent& event);

    // The entries the last copyFiles left uncopied after a failure.
    const std::vector<vesk::P<vesk::IURI>>& getNotCopied() const { return m_notCopied; }
    bool isPulsing() const { return m_pulsing; }

    // The copy that copyFiles uses; none restores the program's local copy.
    static void setCopier(Copier copier);

private:
    class CListener;
    void reportFailure(const wxString& reason);

    bool m_cancelled = false;
    bool m_pulsing = false;
    wxGauge* m_files = nullptr;
    wxGauge* m_bytes = nullptr;
    wxStaticText* m_filesLabel = nullptr;
    wxStaticText* m_bytesLabel = nullptr;
    vesk::P<vesk::ICopyLocalProgessListener> m_listener;
    std::vector<vesk::P<vesk::IURI>> m_notCopied;
};

}  // namespace med
