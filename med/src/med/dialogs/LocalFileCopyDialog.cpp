#include "med/dialogs/LocalFileCopyDialog.h"

#include <memory>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "graphics/Helpers.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageDialog.h"
#include "med/controls/ElementDialogSupport.h"
#include "vesk/Exception.h"
#include "vesk/System.h"

namespace med {

wxString formatByteSize(int64_t size, bool allowGigabytes) {
    constexpr int64_t kGiga = int64_t(1) << 30, kMega = int64_t(1) << 20, kKilo = 1024;
    if (allowGigabytes && size > kGiga) return wxString::Format("%lld GB", (long long)(size / kGiga));
    if (size > kMega) return wxString::Format("%lld MB", (long long)(size / kMega));
    if (size > kKilo) return wxString::Format("%lld KB", (long long)(size / kKilo));
    return wxString::Format("%lld Bytes", (long long)size);
}

namespace {

CLocalFileCopyDialog::Copier& copier() {
    static CLocalFileCopyDialog::Copier current;
    return current;
}

bool isFile(const vesk::IURI* uri) { return uri && uri->isScheme(vesk::String(u"file")); }

}  // namespace

class CLocalFileCopyDialog::CListener : public vesk::CObject, public virtual vesk::ICopyLocalProgessListener {
public:
    explicit CListener(CLocalFileCopyDialog* dialog) : m_dialog(dialog) {}
    bool progress(int64_t position, int64_t total) override {
        return m_dialog->onCopyProgress(vesk::String(), position, total);
    }
    bool localCopyProgress(const vesk::String& name, int64_t position, int64_t total) override {
        return m_dialog->onCopyProgress(name, position, total);
    }

private:
    CLocalFileCopyDialog* m_dialog;
};

void CLocalFileCopyDialog::setCopier(Copier replacement) { copier() = std::move(replacement); }

CLocalFileCopyDialog::CLocalFileCopyDialog(wxWindow* parent) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.LocalFileCopyDialog"))
        throw CError(CError::kMissingResource, "med.LocalFileCopyDialog");
    auto* cancel = findControl<wxButton>(this, "CancelButton");
    if (wxSizer* holder = cancel->GetContainingSizer()) holder->Detach(cancel);
    if (GetSizer()) GetSizer()->Add(cancel, 0, wxALL | wxALIGN_RIGHT, 5);
    cancel->Bind(wxEVT_BUTTON, &CLocalFileCopyDialog::onCancel, this);
    escapeActsAs(this, "CancelButton");
    skinDialog(this);
    m_files = findControl<wxGauge>(this, "Progressbar1");
    m_bytes = findControl<wxGauge>(this, "Progressbar2");
    m_filesLabel = findControl<wxStaticText>(this, "StatusLabel1");
    m_bytesLabel = findControl<wxStaticText>(this, "StatusLabel2");
    m_filesLabel->SetLabel(wxEmptyString);
    m_bytesLabel->SetLabel(wxEmptyString);
    m_listener = vesk::create<CListener>(this);
    Fit();
}

CLocalFileCopyDialog::~CLocalFileCopyDialog() = default;

bool CLocalFileCopyDialog::copyFiles(const vesk::IURI* folder, std::vector<vesk::P<vesk::IURI>>& uris) {
    wxWindowDisabler others(this);
    m_cancelled = false;
    m_notCopied.clear();
    int total = 0;
    for (const auto& uri : uris)
        if (!isFile(uri.get())) ++total;
    if (total == 0) return true;
    Show();
    int number = 1, done = 0;
    size_t i = 0;
    bool complete = true;
    wxString failure;
    try {
        vesk::getGlobal<vesk::ISystem>()->createFolder(folder, false);
        for (; i < uris.size(); ++i) {
            if (isFile(uris[i].get())) continue;
            wxString files = localizeWx("med.CLocalFileCopyDialog.status1update", "%CURRENT% of %MAXIMUM% files copied");
            files.Replace("%CURRENT%", wxString::Format("%d", number));
            files.Replace("%MAXIMUM%", wxString::Format("%d", total));
            m_filesLabel->SetLabel(files);
            m_files->SetValue(done / total);
            const vesk::P<vesk::IURI> copy = copier() ? copier()(folder, uris[i].get(), m_listener.get())
                                                      : copyToLocalFile(folder, uris[i].get(), m_listener.get());
            if (!copy) {
                // Stopped by a cancel or by the copy itself: either way not everything is here.
                complete = false;
                break;
            }
            uris[i] = copy;
            ++number;
            done += 100;
        }
    } catch (const vesk::CException& error) {
        failure = toWx(error.getText());
    } catch (const std::exception& error) {
        failure = wxString::FromUTF8(error.what());
    }
    Hide();
    if (!failure.empty()) {
        complete = false;
        for (; i < uris.size(); ++i)
            if (!isFile(uris[i].get())) m_notCopied.push_back(uris[i]);
        reportFailure(failure);
    }
    return complete && !m_cancelled;
}

bool CLocalFileCopyDialog::onCopyProgress(const vesk::String&, int64_t done, int64_t total) {
    wxString text = localizeWx("med.CLocalFileCopyDialog.status2update", "%CURRENT% of %MAXIMUM% copied");
    text.Replace("%CURRENT%", formatByteSize(done, true));
    text.Replace("%MAXIMUM%", formatByteSize(total, true));
    m_bytesLabel->SetLabel(text);
    // A size that is not known yet has no share to show.
    m_pulsing = total <= 0;
    if (m_pulsing) m_bytes->Pulse();
    else m_bytes->SetValue(int(std::clamp<int64_t>(done * 100 / total, 0, 100)));
    if (m_bytesLabel->GetContainingSizer()) m_bytesLabel->GetContainingSizer()->Layout();
    wxutil::dispatchPendingEvents();
    return !m_cancelled;
}

void CLocalFileCopyDialog::onCancel(wxCommandEvent&) { m_cancelled = true; }

void CLocalFileCopyDialog::reportFailure(const wxString& reason) {
    wxString message = localizeWx("med.CLocalFileCopyDialog.copyfailed.message", "These files could not be copied:");
    for (const auto& uri : m_notCopied) message += "\n" + toWx(uri->toString());
    if (!reason.empty()) message += "\n\n" + reason;
    wxMessageDialog box(GetParent(), message, localizeWx("med.CLocalFileCopyDialog.copyfailed.title", "Copy failed"),
                        wxOK | wxICON_ERROR);
    box.ShowModal();
}

}  // namespace med
