/*
 * Runs an encode behind a progress dialog, uploads the result if asked, and reports how it ended.
 * run calls the encoder and blocks until it returns; onWork keeps the window responsive meanwhile
 * by dispatching pending events. Positions, pictures and upload reports arrive as events that
 * ProcessEvent sorts by id. uploadFile starts a detached thread and waits for its signal,
 * dispatching events as it does, while the thread's listener posts reports to the dialog. abort
 * only sets a flag, which the listener and run read.
 */
#include "med/production/EncodeStatusDialog.h"

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <cstring>
#include <filesystem>
#include <optional>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/rawbmp.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>
#include <wx/app.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "graphics/Animation.h"
#include "graphics/components/ImageDisplay.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/production/FileProduction.h"
#include "med/production/KeepAwake.h"
#include "med/services/VideoPortal.h"
#include "vesk/Array.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

wxString text(const char* key, const char* english) { return localizeWx(key, english); }

wxString pathOf(const vesk::IURI& uri) { return uriTextToPath(toWx(uri.toString())); }

vesk::P<CDivadAvidavApp> application() {
    try {
        return vesk::getGlobal<CDivadAvidavApp>();
    } catch (...) {
        return nullptr;
    }
}

vesk::P<CSkinManager> skin() {
    try {
        return vesk::getGlobal<CSkinManager>();
    } catch (...) {
        return nullptr;
    }
}

void logLine(const wxString& line) {
    if (auto app = application()) app->log(line);
}

// Logs the code and both strings, but shows the user only the additional string, or the general
// one when there is no other. Null strings count as empty.
wxString mgeErrorMessage(const mge::IError& error) {
    const wxString code = wxString::Format("%d", error.getErrorCode());
    const wxString what = wxString::FromUTF8(error.getErrorString() ? error.getErrorString() : "");
    const wxString more = wxString::FromUTF8(error.getAdditionalErrorString() ? error.getAdditionalErrorString() : "");
    if (auto app = application())
        app->logError("mge::IError code " + code + ": " + what + (more.empty() ? wxString() : " (" + more + ")"));
    wxString message = text("med.CEncodeStatusDialog.encodingfailed", "The video could not be created: %ERROR%");
    message.Replace("%ERROR%", more.empty() ? what : more);
    return message;
}

}  // namespace

void dispatchPendingGuiEvents() {
    if (!wxTheApp) return;
    // Inside a running loop its events are handled in place. With no active loop a temporary one
    // is made the active one for the length of this call, so the function also works before or
    // outside the main loop.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(wxEVT_CATEGORY_ALL);
        return;
    }
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    loop.YieldFor(wxEVT_CATEGORY_ALL);
}

CEncodeStatusSetPictureEvent::CEncodeStatusSetPictureEvent(int width, int height, const uint8_t* pixels, int stride)
    : wxCommandEvent(wxEVT_NULL, kEncodeStatusPictureEvent), m_width(std::max(width, 0)), m_height(std::max(height, 0)) {
    // Null pixels make an empty 0 by 0 picture, which onPicture ignores.
    if (!pixels) m_width = m_height = 0;
    const size_t row = size_t(m_width) * 4;
    m_pixels.resize(row * size_t(m_height));
    // Copies row by row and drops the padding: at width 100 and stride 512, 400 bytes are taken
    // from every 512. The signed offset also allows a negative stride. The event owns its copy, so
    // the caller may reuse its buffer afterwards.
    for (int y = 0; y < m_height; ++y) std::memcpy(m_pixels.data() + row * y, pixels + ptrdiff_t(stride) * y, row);
}

wxBEGIN_EVENT_TABLE(CEncodeStatusDialog, wxDialog)
    EVT_BUTTON(XRCID("AbortButton"), CEncodeStatusDialog::onAbortButton)
    EVT_CLOSE(CEncodeStatusDialog::onClose)
wxEND_EVENT_TABLE()

CEncodeStatusDialog::CEncodeStatusDialog(wxWindow* parent) : m_clock([] { return long(wxGetLocalTime()); }) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.EncodeStatusDialog"))
        throw CError(CError::kMissingResource, "med.EncodeStatusDialog");
    m_abortButton = XRCCTRL(*this, "AbortButton", wxButton);
    m_filenameLabel = XRCCTRL(*this, "FilenameLabel", wxStaticText);
    m_timeLabel = XRCCTRL(*this, "TimeestimationLabel", wxStaticText);
    m_progressLabel = XRCCTRL(*this, "ProgressLabel", wxStaticText);
    m_passLabel = XRCCTRL(*this, "PassLabel", wxStaticText);
    m_progressBar = XRCCTRL(*this, "ProgressBar", wxGauge);
    wxWindow* preview = FindWindow("PreviewPanel");
    // Checked once here; the other methods use these pointers without a test.
    if (!m_abortButton || !m_filenameLabel || !m_timeLabel || !m_progressLabel || !m_passLabel || !m_progressBar ||
        !preview)
        throw CError(CError::kMissingResource, "med.EncodeStatusDialog");
    if (wxSizer* sizer = m_abortButton->GetContainingSizer()) {
        // Detaching does not destroy the button; it goes back in as the last item of the same
        // sizer, aligned to the right.
        sizer->Detach(m_abortButton);
        sizer->Add(m_abortButton, 0, wxALL | wxALIGN_RIGHT, 5);
    }
    auto look = skin();
    if (look) look->skinWindow(this);
    SetParent(parent);
    m_imageDisplay = new graphics::components::CImageDisplay(preview);
    // A missing colour or animation is no reason to fail: the dialog then works without it.
    try {
        if (look) m_imageDisplay->setBackgroundColour(look->getColour(12));
    } catch (const std::exception&) {
    }
    if (!preview->GetSizer()) preview->SetSizer(new wxBoxSizer(wxVERTICAL));
    preview->GetSizer()->Add(m_imageDisplay, 1, wxEXPAND);
    if (look) {
        try {
            m_uploadAnimation = look->getAnimation("fileuploadanimation.anm", 100);
        } catch (const std::exception&) {
        }
    }
    // Scaled before centring, so the position is worked out from the final size.
    SetSize(scaleSizeForDpi(GetSize()));
    if (parent) centerOnWindow(parent, this);
    Layout();
    wxutil::setWindowIconFromModule(this);
}

CEncodeStatusDialog::~CEncodeStatusDialog() = default;

bool CEncodeStatusDialog::ProcessEvent(wxEvent& event) {
    // The dialog's own events all have the type wxEVT_NULL and differ only by id, so the event
    // table cannot tell them apart. The casts rely on the id: an event sent with one of these ids
    // must be of the matching class.
    if (event.GetEventType() == wxEVT_NULL) {
        switch (event.GetId()) {
            case kEncodeStatusPositionEvent:
                onPosition(static_cast<CEncodeStatusSetPositionEvent&>(event));
                return true;
            case kEncodeStatusPictureEvent:
                onPicture(static_cast<CEncodeStatusSetPictureEvent&>(event));
                return true;
            case kUploadStatusEvent:
                onUploadStatus(static_cast<CUpdateUploadStatusEvent&>(event));
                return true;
            default:
                break;
        }
    }
    return wxDialog::ProcessEvent(event);
}

// Called while encode blocks in run. The dialog appears with the first call, and dispatching here
// is what lets a click on the abort button through.
void CEncodeStatusDialog::onWork(mge::IEncoder*) {
    if (!IsShown()) Show();
    dispatchPendingGuiEvents();
}

void CEncodeStatusDialog::abort() {
    // The one button has two jobs: in the closing state it ends the modal loop, before that it
    // asks for the work to stop. Disabling it shows that the request was taken; showCloseState
    // enables it again.
    if (m_closeMode) {
        if (IsModal()) EndModal(wxID_OK);
        return;
    }
    m_aborted = true;
    m_abortButton->Disable();
}

void CEncodeStatusDialog::onAbortButton(wxCommandEvent&) { abort(); }

void CEncodeStatusDialog::onClose(wxCloseEvent& event) {
    // The window's own close control does nothing, so the dialog is left through its button and
    // the encoder never loses the window it reports to.
    if (event.CanVeto()) event.Veto();
}

void CEncodeStatusDialog::setProgress(double fraction) {
    // NaN and infinity become 0, since clamp does not deal with NaN and its conversion to int
    // would be undefined.
    fraction = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    const int range = m_progressBar->GetRange();
    // Both the bar and the percentage are cut, not rounded: 0.459 shows as 45%, and 100% appears
    // only at the very end.
    if (m_progressBar->GetValue() != int(range * fraction)) m_progressBar->SetValue(int(range * fraction));
    wxString label = text("med.CEncodeStatusDialog.percenttext", "%PERCENT%% processed");
    label.Replace("%PERCENT%", wxString::Format("%d", int(fraction * 100)));
    // Progress comes many times a second; the dialog is laid out again only when a text changes.
    if (m_progressLabel->GetLabel() == label) return;
    m_progressLabel->SetLabel(label);
    if (wxWindow* parent = m_progressLabel->GetParent())
        if (parent->GetSizer()) parent->GetSizer()->Layout();
}

void CEncodeStatusDialog::setPassText(int kind, const wxString& extra) {
    // A one-pass encode shows kinds 1 and 2 alike as "(Creating video)". Kind 3, the upload, is
    // not affected by the number of passes, and an unknown kind leaves the label empty.
    const int shown = (m_twoPass || kind > 2) ? kind : 2;
    wxString label;
    if (shown == 1)
        label = text("med.CEncodeStatusDialog.firstpass", "(Analyzing video)");
    else if (shown == 2)
        label = text("med.CEncodeStatusDialog.secondpass", "(Creating video)");
    else if (shown == 3)
        label = text("med.CEncodeStatusDialog.uploading", "(Uploading video)") + " " + extra;
    if (m_passLabel->GetLabel() != label) m_passLabel->SetLabel(label);
}

wxString CEncodeStatusDialog::remainingTimeText(int minutes) {
    if (minutes < 0) return wxString();
    if (minutes == 0) return text("med.CEncodeStatusDialog.lessthanaminute", "less than a minute remaining...");
    if (minutes == 1) return text("med.CEncodeStatusDialog.minuteremaining", "one minute remaining...");
    wxString label = text("med.CEncodeStatusDialog.minutesremaining", "%MINUTES% minutes remaining...");
    label.Replace("%MINUTES%", wxString::Format("%d", minutes));
    return label;
}

void CEncodeStatusDialog::updateTimeEstimation(double fraction) {
    const long now = m_clock();
    // Zero means that no estimate is running; the first call only notes the time.
    if (m_estimateStart == 0) {
        m_estimateStart = now;
        return;
    }
    const long elapsed = now - m_estimateStart;
    // For the first 30 seconds no estimate is shown.
    if (elapsed <= 30) {
        m_timeLabel->SetLabel(wxString());
        return;
    }
    // Nothing to divide by before the first progress.
    if (!(fraction > 0)) return;
    // The total is projected from the share done: 60 s for 0.25 gives 240 s, so 180 s or 3 minutes
    // remain. The cap in the next line keeps a tiny fraction from overflowing the int.
    const double remaining = std::floor(double(elapsed) / fraction) - double(elapsed);
    const int minutes = int(std::min(std::max(remaining, 0.0) / 60.0, 1e6));
    const int candidate = minutes + m_uploadMinutes;
    // Once above zero the shown time can only fall, so it does not jump back up when the encoder
    // slows down.
    m_shownMinutes = m_shownMinutes <= 0 ? candidate : std::min(m_shownMinutes, candidate);
    m_timeLabel->SetLabel(remainingTimeText(m_shownMinutes));
}

void CEncodeStatusDialog::onPosition(const CEncodeStatusSetPositionEvent& event) {
    // The bar covers the upload too, so half an encode with a share of 0.4 shows 20%. The time
    // estimate takes the unscaled position, as it adds the upload's minutes itself.
    setProgress(event.getPosition() * m_encodingShare);
    updateTimeEstimation(event.getPosition());
    setPassText(event.getPass(), wxString());
}

void CEncodeStatusDialog::onPicture(const CEncodeStatusSetPictureEvent& event) {
    if (event.getWidth() <= 0 || event.getHeight() <= 0) return;
    wxBitmap bitmap(event.getWidth(), event.getHeight(), 32);
    wxAlphaPixelData data(bitmap);
    if (!data) return;
    wxAlphaPixelData::Iterator rowStart(data);
    // The event's rows are packed without padding, so source simply runs on through the picture,
    // while the bitmap's rows are stepped with OffsetY because their layout is the platform's.
    const uint8_t* source = event.getPixels().data();
    for (int y = 0; y < event.getHeight(); ++y) {
        wxAlphaPixelData::Iterator pixel = rowStart;
        for (int x = 0; x < event.getWidth(); ++x, ++pixel, source += 4) {
            // The renderer's pixels are B, G, R, A in memory.
            pixel.Blue() = source[0];
            pixel.Green() = source[1];
            pixel.Red() = source[2];
            pixel.Alpha() = 255;
        }
        rowStart.OffsetY(data, 1);
    }
    m_imageDisplay->setBitmap(bitmap);
}

// Report number 0 stands outside the count and is always shown. Otherwise only the newest counts:
// with 5, 6 and 7 queued and the counter at 7, the first two are dropped.
void CEncodeStatusDialog::onUploadStatus(const CUpdateUploadStatusEvent& event) {
    // The upload reports faster than the dialog can lay out its texts; a later report is queued.
    if (event.getReport() != 0 && event.getReport() != m_uploadReports.load()) return;
    const double speed = event.getSpeed();
    const double fraction = std::clamp(std::isfinite(event.getFraction()) ? event.getFraction() : 0.0, 0.0, 1.0);
    wxString label = text("med.CEncodeStatusDialog.uploadprogress", "(%UPLOADED%mb of %FILESIZE%mb (%SPEED% kb/s))");
    label.Replace("%UPLOADED%", wxString::FromCDouble(double(m_fileSize) * fraction / 1024 / 1024, 1));
    label.Replace("%FILESIZE%", wxString::FromCDouble(double(m_fileSize) / 1024 / 1024, 1));
    label.Replace("%SPEED%", std::fabs(speed) < 1 ? wxString("-") : wxString::FromCDouble(speed / 1024, 2));
    setPassText(3, label);
    m_estimateStart = 0;
    // The upload fills the part of the bar the encoding left: at a share of 0.4, half an upload
    // gives 0.4 + 0.5 * 0.6 = 0.7.
    setProgress(m_encodingShare + fraction * (1 - m_encodingShare));
    // Bytes left over bytes per second: 31457280 bytes at 102400 per second take 307 s, shown as 5
    // minutes. A speed below 1 gives no estimate, which also avoids dividing by zero.
    const wxString remaining =
        speed >= 1 ? remainingTimeText(int((1 - fraction) * double(m_fileSize) / speed / 60)) : wxString();
    if (m_timeLabel->GetLabel() != remaining) m_timeLabel->SetLabel(remaining);
}

void CEncodeStatusDialog::showCloseState() {
    m_progressBar->SetValue(m_progressBar->GetRange());
    m_progressLabel->SetLabel(wxString());
    m_timeLabel->SetLabel(wxString());
    m_passLabel->SetLabel(wxString());
    m_filenameLabel->SetLabel(text("med.CEncodeStatusDialog.encodingaborted", "Creation canceled"));
    m_abortButton->Enable();
    m_abortButton->SetLabel(text("med.CEncodeStatusDialog.closebutton", "&Close"));
    // Must be set before ShowModal, because it makes the button end the modal loop instead of
    // asking for another abort.
    m_closeMode = true;
    // Queued before ShowModal, which blocks, so the hook runs inside the modal loop.
    if (m_closeHook) CallAfter([this] { m_closeHook(); });
    ShowModal();
}

// Returns whether the file was made and stands at its place. A failed upload is reported but
// leaves the result true, since the file exists. When encodedFile is given, the encoder writes
// there and the file is moved to output afterwards.
bool CEncodeStatusDialog::run(mge::IGraphBuilder* builder, mge::IEncoder* encoder, const vesk::P<vesk::IURI>& output,
                              int64_t estimatedSize, bool twoPass, bool upload, const wxString& title,
                              const wxString& description, const wxString& keywords,
                              const vesk::P<vesk::IURI>& encodedFile) {
    const wxString target = output ? pathOf(*output) : wxString();
    const wxString written = encodedFile ? pathOf(*encodedFile) : target;
    wxString label = text("med.CEncodeStatusDialog.filelabel", "Creating file \"%FILENAME%\"");
    label.Replace("%FILENAME%", target);
    m_filenameLabel->SetLabel(label);
    m_timeLabel->SetLabel(wxString());
    m_progressLabel->SetLabel(wxString());
    setPassText(1, wxString());

    m_twoPass = twoPass;
    if (upload) {
        double speed = 0;
        if (auto app = application()) speed = app->getSettings().lastAverageUploadSpeed;
        // In kilobytes per second, used until a finished upload has stored a measured value. At
        // 14, a file of 51200 KB is reckoned at 60 minutes.
        if (speed <= 0) speed = 14.0;
        m_uploadMinutes = int(double(estimatedSize) / 1024 / speed / 60);
        m_encodingShare = 0.4;
    } else {
        m_encodingShare = 1.0;
    }

    // The upload after the encoding is part of the production: the lock covers both.
    CKeepAwake awake;
    bool result = false;
    wxString message;
    try {
        // Thrown here so that a missing encoder takes the same path as any other failure.
        if (!encoder) throw vesk::CError("no encoder", "Error");
        result = encoder->encode(this);
        // The new file replaces the old one only once it is whole.
        if (result && !m_aborted && written != target) {
            // A failed replacement counts as a failed encode: nothing is uploaded and the clean-up
            // below runs.
            const wxString failed = replaceWithEncodedFile(written, target);
            if (!failed.empty()) {
                message = text("med.CEncodeStatusDialog.replacefailed", "The new file could not replace \"%FILENAME%\": %ERROR%");
                message.Replace("%FILENAME%", target);
                message.Replace("%ERROR%", failed);
                result = false;
            }
        }
    } catch (const mge::IError& error) {
        // The encoder's own words, not a silent "canceled".
        message = mgeErrorMessage(error);
        result = false;
    } catch (...) {
        // Has to stay inside the handler, because the function rethrows the current exception to
        // find its type.
        message = describeCurrentEncodeError(target);
        result = false;
    }

    // Comes after the replacement, since the upload reads the file at its final place.
    if (result && upload && !m_aborted) uploadFile(output, title, description, keywords);

    if (builder) {
        // Temporary folders go whatever the result. An exception from cleaning up is swallowed so
        // that it cannot take the place of the encode's own outcome.
        try {
            builder->removeTemporaryFolders();
        } catch (...) {
        }
    }
    if (!result) {
        if (builder) {
            try {
                builder->removeOutputFiles();
            } catch (...) {
            }
        }
        // Only a separate intermediate file is removed here; when both paths are equal it would be
        // the target itself.
        if (written != target) removeEncodedFile(written);
    }

    // Released before a dialog waits for the user, so an unattended message does not keep the
    // machine awake.
    awake.release();
    if (!message.empty()) {
        m_shownError = message;
        if (m_presenter)
            m_presenter(message);
        else
            showMessageBox(message, text("med.error.error", "Error"), wxOK | wxICON_ERROR, this);
    } else if (!result) {
        // No result and no message is taken as a cancel, so the dialog itself stays open with
        // "Creation canceled" until it is closed.
        showCloseState();
    }
    if (m_aborted && !result) return false;
    return result;
}

void CEncodeStatusDialog::uploadFile(const vesk::P<vesk::IURI>& file, const wxString& title,
                                     const wxString& description, const wxString& keywords) {
    std::error_code failed;
    // The error code overload does not throw; an unreadable size counts as 0 and the upload is
    // still tried.
    m_fileSize = int64_t(std::filesystem::file_size(fileNameBytes(pathOf(*file)), failed));
    if (failed) m_fileSize = 0;
    vesk::P<vesk::ISignal> signal = vesk::createSignal();
    // The thread writes its outcome into these locals through pointers, so this function must not
    // return before the signal is set.
    bool success = false, error = false;
    wxString address;
    std::optional<vesk::CError> errorObject;
    const auto started = std::chrono::steady_clock::now();
    // The program uploads to one video portal only.
    const bool known = m_uploaderKey.empty() || m_uploaderKey == "youtube";
    auto* thread = known ? new CFileUploadThread(signal, title, description, keywords, file, this, &error, &address,
                                                 &success, &errorObject)
                         : nullptr;
    if (!thread) {
        error = true;
        errorObject.emplace(fromWx("there is no uploader for the portal \"" + m_uploaderKey + "\"."), "Error");
        // No thread will set the signal in this case, so it is set here and the waiting loop is
        // skipped.
        signal->set();
    } else if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) {
        // A detached thread deletes itself only once it has run; one that never started has to be
        // deleted here.
        delete thread;
        error = true;
        errorObject.emplace("could not start the upload", "Error");
        signal->set();
    }
    const wxSize size = scaleSizeForDpi(wxSize(195, 35));
    m_imageDisplay->SetMinSize(size);
    if (m_uploadAnimation) m_uploadAnimation->setFrameSize(size);
    wxBitmap frame(size.x, size.y, 24);
    graphics::animation::CAnimationPainter painter;
    while (!signal->isSet()) {
        // The lower bound of 4 keeps the wait at 1 or more, so the loop does not spin. Without an
        // animation 40 gives waits of 10.
        const int delay = m_uploadAnimation ? std::max(m_uploadAnimation->getDelay(), 4) : 40;
        signal->wait(delay / 4);
        {
            // The inner block ends the drawing context first, because a bitmap should not be used
            // elsewhere while it is selected into one.
            wxMemoryDC dc(frame);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.SetPen(*wxBLACK_PEN);
            dc.Clear();
            if (m_uploadAnimation) painter.paint(m_uploadAnimation.get(), true, dc, graphics::CPointD(0, 0));
        }
        m_imageDisplay->setBitmap(frame);
        // Handles the queued upload reports and lets the user reach the abort button.
        dispatchPendingGuiEvents();
    }
    // Picks up reports posted between the last round and the signal.
    dispatchPendingGuiEvents();
    if (error) {
        if (!errorObject) errorObject.emplace();
        logLine("Type: " + toWx(errorObject->getType()) + "\nText: " + toWx(errorObject->getText()));
        wxString message = text("med.CEncodeStatusDialog.uploadfailed.message",
                                "The file \"%FILENAME%\" was created, but it could not be uploaded: %ERROR%");
        message.Replace("%FILENAME%", pathOf(*file));
        // After an abort the reason is always the cancel, whatever the thread reported. The
        // sign-in type compared below is the one Entry sets, so the two texts have to change
        // together.
        wxString reason = toWx(errorObject->getText());
        if (m_aborted)
            reason = text("med.CEncodeStatusDialog.uploadcanceled", "the upload was canceled.");
        else if (errorObject->getType() == "Error during sign-in")
            reason = text("med.CEncodeStatusDialog.signinfailed", "the sign-in at the video portal failed.");
        message.Replace("%ERROR%", reason);
        m_shownError = message;
        if (m_presenter)
            m_presenter(message);
        else
            showMessageBox(message, text("med.CEncodeStatusDialog.uploadfailed.title", "Upload failed"),
                           wxOK | wxICON_WARNING, this);
        return;
    }
    if (success) {
        m_uploadedAddress = address;
        const auto elapsedMs = uint32_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
        // Stored in kilobytes per second for the next run's estimate: 10 MB in 50 s gives 204.8.
        // The test avoids a division by zero.
        if (elapsedMs > 0)
            if (auto app = application())
                app->getSettings().lastAverageUploadSpeed = double(m_fileSize) / 1024 / (elapsedMs / 1000.0);
    }
}

bool CEncodeStatusDialog::CPortalListenerBridge::onCallback(portal::ICallbackData* data) {
    if (data->getType() == portal::kUpload) {
        const int64_t total = data->getTotal();
        // An unknown total counts as no progress.
        const double fraction = total > 0 ? double(data->getDone()) / double(total) : 0.0;
        // Counted up before use, so real reports start at 1 and never carry the special number 0.
        const uint64_t report = ++m_dialog->m_uploadReports;
        // The window is not touched from here: the event is copied into the dialog's queue and
        // handled where that dispatches its events.
        m_dialog->GetEventHandler()->AddPendingEvent(
            CUpdateUploadStatusEvent(double(data->getBytesPerSecond()), fraction, report));
    }
    // The abort reaches the portal through this value, which turns false once the user has
    // cancelled.
    return !m_dialog->isAborted();
}

CEncodeStatusDialog::CFileUploadThread::CFileUploadThread(const vesk::P<vesk::ISignal>& signal, const wxString& title,
                                                          const wxString& description, const wxString& keywords,
                                                          const vesk::P<vesk::IURI>& file,
                                                          CEncodeStatusDialog* dialog, bool* errorFlag,
                                                          wxString* address, bool* successFlag,
                                                          std::optional<vesk::CError>* error)
    : wxThread(wxTHREAD_DETACHED), m_signal(signal), m_title(title), m_description(description), m_keywords(keywords),
      m_file(file), m_dialog(dialog), m_errorFlag(errorFlag), m_address(address), m_successFlag(successFlag),
      m_error(error) {}

vesk::P<vesk::IArray> CEncodeStatusDialog::CFileUploadThread::splitKeywords(const wxString& keywords) {
    vesk::P<vesk::CArray> list = vesk::create<vesk::CArray>();
    // Cuts at commas only and does not trim: "cat, dog" gives "cat" and " dog".
    wxStringTokenizer tokens(keywords, ",");
    while (tokens.HasMoreTokens()) {
        const wxString token = tokens.GetNextToken();
        const wxScopedCharBuffer utf8 = token.utf8_str();
        // Takes the length in bytes and in characters, which differ outside ASCII: "é" is 2 and 1.
        // The text is copied because the buffer ends with each round.
        list->add(vesk::createUTF8String(reinterpret_cast<const uint8_t*>(utf8.data()), int(utf8.length()),
                                         int(token.length()), vesk::CString::kCopy)
                      .get());
    }
    return list;
}

// Runs on the upload thread and reports only through the borrowed pointers. Every failure, thrown
// or returned, ends as the error flag plus an error object, and the signal is set at the end in
// each case so that uploadFile stops waiting.
wxThread::ExitCode CEncodeStatusDialog::CFileUploadThread::Entry() {
    ::pthread_setname_np(::pthread_self(), "med-upload");
    *m_successFlag = false;
    *m_errorFlag = false;
    try {
        vesk::P<portal::youtube::IYoutube> youtube = createVideoPortal();
        if (!youtube) throw vesk::CError("no video portal", "Error");
        vesk::P<CPortalListenerBridge> bridge(vesk::adopt(new CPortalListenerBridge(m_dialog)));
        youtube->addListener(vesk::P<portal::IPortalListener>(bridge));
        configureVideoPortal(*youtube);
        if (!youtube->signIn(nullptr)) {
            // A refused sign-in is told like any other failure.
            *m_errorFlag = true;
            m_error->emplace("the sign-in at the video portal failed.", "Error during sign-in");
        } else {
            vesk::P<vesk::IArray> tags = splitKeywords(m_keywords);
            vesk::P<portal::youtube::IVideo> video =
                youtube->upload(*m_file, fromWx(m_title), fromWx(m_description), tags.get());
            if (video) {
                *m_successFlag = true;
                *m_address = toWx(video->getUri()->toString());
            } else {
                *m_errorFlag = true;
                // No video and no exception gives no reason to pass on, so the text stays empty.
                m_error->emplace(vesk::String(), "Error during upload");
            }
        }
        youtube->removeAllListeners();
    } catch (const vesk::CException& error) {
        *m_errorFlag = true;
        m_error->emplace(error.getText(), error.getType());
    } catch (...) {
        *m_errorFlag = true;
        m_error->emplace("unkown error while uploading to service");
    }
    // Setting the signal must be the last step: uploadFile may then return, and the locals behind
    // the pointers are gone. The local reference keeps the signal alive through the call.
    vesk::P<vesk::ISignal> signal = m_signal;
    m_signal = nullptr;
    signal->set();
    return 0;
}

}  // namespace med
