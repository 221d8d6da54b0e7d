/*
 * Expands a list of URIs into a list of files, searching folders on a worker thread while a dialog
 * shows the progress. collect() sorts the input into files and folders, hands the folders to the
 * dialog, starts the worker and dispatches events in waitForWorker() until the finished signal is
 * set. The dialog holds the state both threads share (pending folders, found files, current
 * folder, error), guarded by its mutex. The worker never touches the controls; a timer copies the
 * state into them on the caller's thread. The abort signal asks the worker to stop, and the
 * finished signal tells that it no longer uses the dialog.
 */
#include "common/dialog/wx/FileCollector.h"

#include <sys/stat.h>

#include <cstring>
#include <cwctype>
#include <set>
#include <utility>

#include <wx/app.h>
#include <wx/evtloop.h>

#include "vesk/FileSystem.h"
#include "vesk/win32/FileSystem.h"
#include "vesk/win32/SystemInformation.h"
#include "wxutil/DialogTexts.h"

namespace common::dialog::wx {

namespace {

constexpr const char* kUnknownError = "unknown exception in CFileCollector::CFileCollectorDialogThread";
// How long the caller waits on the finished signal between two rounds of dispatching.
constexpr int kWaitSliceMs = 10;

int scaled(int pixels) {
    // The 64-bit product cannot overflow before the division. At 144 dpi, 600 becomes 600 * 144 /
    // 96 = 900; fractions are cut off.
    int64_t dpi = vesk::getGlobal<vesk::ISystemInformation>()->getDpi();
    return int(int64_t(pixels) * dpi / 96);
}

// matchesExtension of a name given as UTF-8; a plain ASCII name is tested without a wxString, each
// character of its extension lowered as wx lowers it.
bool nameMatchesExtension(const std::string& utf8, const std::vector<std::wstring>& extensions) {
    for (unsigned char c : utf8)
        if (c >= 0x80) return CFileCollector::matchesExtension(wxString::FromUTF8(utf8), extensions);
    // An empty list accepts every name, even one without a dot.
    if (extensions.empty()) return true;
    const size_t dot = utf8.rfind('.');
    if (dot == std::string::npos) return false;
    std::wstring extension;
    extension.reserve(utf8.size() - dot);
    // The extension keeps its dot: "Clip.Part.MKV" gives ".mkv". The wanted entries are compared
    // as they are, so they must be lower-case and begin with a dot.
    for (size_t i = dot; i < utf8.size(); ++i) extension.push_back(wchar_t(std::towlower(wint_t(utf8[i]))));
    for (const std::wstring& wanted : extensions)
        if (wanted == extension) return true;
    return false;
}

// Gives the worker strings of its own, independent of the caller's list.
std::vector<std::wstring> deepCopy(const wxArrayString& list) {
    std::vector<std::wstring> copy;
    for (const wxString& item : list) copy.push_back(item.ToStdWstring());
    return copy;
}

}  // namespace

// ---- dialog

CFileCollector::CFileCollectorDialog::CFileCollectorDialog(wxWindow* parent)
    : CFileCollectorDialogBase(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(552, 158),
                               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_mutex(vesk::createMutex()),
      m_foundFiles(vesk::createArray(10)),
      m_timer(this, kTimerId),
      m_abortSignal(vesk::createSignal()),
      m_finishedSignal(vesk::createSignal()) {
    m_currentFolderText->SetLabel(localizeWx("med.CFileCollectorDialog.CheckingForDirectories", "Checking folders..."));
    m_filesFoundText->SetLabel("0");
    SetTitle(localizeWx("med.CFileCollectorDialog.Title", "Searching for files"));
    Bind(wxEVT_TIMER, &CFileCollectorDialog::onTimer, this, kTimerId);
    SetSize(scaled(600), scaled(200));
    Layout();
}

CFileCollector::CFileCollectorDialog::~CFileCollectorDialog() {
    m_timer.Stop();
    Unbind(wxEVT_TIMER, &CFileCollectorDialog::onTimer, this, kTimerId);
}

// Must run before the worker starts: without m_folders, takeFolder() returns null and the search
// ends at once. The array is shared, not copied, so the worker empties and refills the collector's
// own m_folders.
void CFileCollector::CFileCollectorDialog::startSearch(const vesk::P<vesk::IArray>& folders,
                                                       const wxArrayString& extensions) {
    {
        vesk::CMutexLock lock(m_mutex);
        m_folders = folders;
    }
    m_extensions = extensions;
    m_timer.Start(100, wxTIMER_CONTINUOUS);
}

// Only raises the signal. The worker tests it between folders, so the folder being read is still
// finished.
void CFileCollector::CFileCollectorDialog::onCancelClicked(wxCommandEvent&) { m_abortSignal->set(); }

void CFileCollector::CFileCollectorDialog::onTimer(wxTimerEvent&) {
    vesk::CMutexLock lock(m_mutex);
    m_currentFolderText->SetLabel(wxString::FromUTF8(m_currentFolder));
    m_filesFoundText->SetLabel(wxString::Format("%d", int(m_foundFiles->getCount())));
}

vesk::P<vesk::IURI> CFileCollector::CFileCollectorDialog::takeFolder() {
    vesk::CMutexLock lock(m_mutex);
    if (!m_folders || m_folders->getCount() == 0) return nullptr;
    // Taking from the end avoids shifting the array and makes the search go depth first, as
    // subfolders are appended.
    const int32_t last = m_folders->getCount() - 1;
    vesk::P<vesk::IURI> folder = vesk::P<vesk::IURI>::share(vesk::dynamicCast<vesk::IURI>(m_folders->get(last)));
    m_folders->removeAt(last);
    // The POSIX path as it is: the other platform's separators made Windows paths.
    if (folder) m_currentFolder = folder->getPath().toStdString();
    return folder;
}

void CFileCollector::CFileCollectorDialog::addFolder(const vesk::IURI& uri) {
    // Cloned before the lock is taken, to hold the mutex only for the insertion.
    vesk::P<vesk::IURI> copy = uri.clone();
    vesk::CMutexLock lock(m_mutex);
    if (m_folders) m_folders->add(copy.get());
}

void CFileCollector::CFileCollectorDialog::addFile(const vesk::IURI& uri) {
    vesk::P<vesk::IURI> copy = uri.clone();
    vesk::CMutexLock lock(m_mutex);
    m_foundFiles->add(copy.get());
}

// Unlike addFile(), makes no clone: the caller must hand over an object that nobody else changes.
void CFileCollector::CFileCollectorDialog::addOwnFile(vesk::P<vesk::IURI> uri) {
    vesk::CMutexLock lock(m_mutex);
    m_foundFiles->add(uri.get());
}

void CFileCollector::CFileCollectorDialog::setError(const vesk::P<vesk::CError>& error) {
    vesk::CMutexLock lock(m_mutex);
    m_error = error;
}

vesk::P<vesk::CError> CFileCollector::CFileCollectorDialog::getError() {
    vesk::CMutexLock lock(m_mutex);
    return m_error;
}

// Returns the live array, and the lock covers only fetching the pointer. Read its contents only
// once the worker has finished, as collect() does.
vesk::P<vesk::IArray> CFileCollector::CFileCollectorDialog::getFoundFiles() {
    vesk::CMutexLock lock(m_mutex);
    return m_foundFiles;
}

wxString CFileCollector::CFileCollectorDialog::getCurrentFolderText() {
    vesk::CMutexLock lock(m_mutex);
    return wxString::FromUTF8(m_currentFolder);
}

// ---- worker

CFileCollector::CFileCollectorDialogThread::CFileCollectorDialogThread(CFileCollectorDialog* dialog,
                                                                       const wxArrayString& extensions)
    : wxThread(wxTHREAD_DETACHED),
      m_dialog(dialog),
      m_abortSignal(dialog->getAbortSignal()),
      m_finishedSignal(dialog->getFinishedSignal()),
      m_extensions(deepCopy(extensions)) {}

// No exception may leave a thread, so each is stored in the dialog for waitForWorker() to raise on
// the caller's thread. The finished signal is set on the failure path too, or the caller would
// wait forever.
wxThread::ExitCode CFileCollector::CFileCollectorDialogThread::Entry() {
    try {
        search();
    } catch (const vesk::CException& error) {
        m_dialog->setError(vesk::adopt(new vesk::CError(error.getText(), error.getType())));
    } catch (...) {
        m_dialog->setError(vesk::adopt(new vesk::CError(vesk::String(kUnknownError))));
    }
    // The last touch of the dialog: the caller may destroy it once this is set.
    vesk::P<vesk::ISignal> finished = m_finishedSignal;
    finished->set();
    return nullptr;
}

void CFileCollector::CFileCollectorDialogThread::search() {
    vesk::P<vesk::IFileSystemManager> manager = vesk::getGlobal<vesk::IFileSystemManager>();
    // Folders already searched, by device and inode: a link to an ancestor ends instead of looping.
    std::set<std::pair<dev_t, ino_t>> searched;
    while (!TestDestroy() && !m_abortSignal->isSet() && !m_finishedSignal->isSet()) {
        vesk::P<vesk::IURI> folder = m_dialog->takeFolder();
        // This thread alone adds subfolders, so an empty list means that the search is complete.
        if (!folder) break;
        if (!folder->getPath().toStdString().ends_with('/')) {
            folder = vesk::adopt<vesk::IURI>(
                new vesk::CURI(folder->getScheme(), folder->getPath() + "/", folder->getHost(), folder->getPortText(),
                               folder->getUserInfo(), folder->getQuery(), folder->getFragment()));
        }
        // Resolved before the check below, since the result may be a file URI that has to be
        // tested for repetition too.
        if (folder->isScheme("shellid")) {
            try {
                folder = vesk::win32::resolveShellURI(*folder);
            } catch (const vesk::CError&) {
                continue;
            }
        }
        if (folder->isScheme("file")) {
            struct stat st;
            const std::string path = vesk::pathBytesFromURI(folder.get());
            // stat() follows links, so a link has the device and inode of its target. If /a/b/up
            // points to /a, the insertion fails and the folder is skipped. A folder whose stat()
            // fails is not recorded and still goes to the cursor.
            if (!path.empty() && ::stat(path.c_str(), &st) == 0 && !searched.insert({st.st_dev, st.st_ino}).second)
                continue;
        }
        vesk::P<vesk::IFileObjectCursor> cursor = manager->createCursor(*folder, vesk::String::makeEmpty());
        while (cursor && cursor->moveNext()) {
            if (cursor->isFolder()) {
                if (vesk::P<vesk::IURI> uri = cursor->getURI()) m_dialog->addFolder(*uri);
            } else if (cursor->isFile() && nameMatchesExtension(cursor->getName().toStdString(), m_extensions)) {
                // The cursor's URI is a fresh object of our own.
                if (vesk::P<vesk::IURI> uri = cursor->getURI()) m_dialog->addOwnFile(std::move(uri));
            }
        }
    }
}

// ---- collector

CFileCollector::CFileCollector(wxWindow* parent)
    : m_dialog(nullptr), m_files(vesk::createArray(10)), m_folders(vesk::createArray(10)) {
    m_dialog = new CFileCollectorDialog(parent);
    m_dialog->CentreOnParent(wxBOTH);
}

CFileCollector::~CFileCollector() {
    // A top-level window is removed with Destroy(), which lets wx delete it once its pending
    // events are done. The worker must have finished by then, as it holds a plain pointer to the
    // dialog.
    m_dialog->Destroy();
    m_files.reset();
    m_folders.reset();
}

std::wstring CFileCollector::extensionOf(const wxString& name) {
    // Searches from the end, so only the last dot counts.
    const int dot = name.Find('.', true);
    if (dot == wxNOT_FOUND) return std::wstring();
    return name.Mid(size_t(dot)).Lower().ToStdWstring();
}

bool CFileCollector::matchesExtension(const wxString& name, const std::vector<std::wstring>& extensions) {
    if (extensions.empty()) return true;
    const std::wstring extension = extensionOf(name);
    if (extension.empty()) return false;
    for (const std::wstring& wanted : extensions)
        if (wanted == extension) return true;
    return false;
}

void CFileCollector::waitForWorker() {
    // Dispatching needs an active loop; a call before the main loop runs brings its own.
    std::unique_ptr<wxEventLoopBase> ownLoop;
    // Declared after ownLoop so that it is destroyed first, restoring the previous active loop
    // before this one is deleted.
    std::unique_ptr<wxEventLoopActivator> activator;
    if (!wxEventLoopBase::GetActive()) {
        ownLoop.reset(new wxEventLoop());
        activator.reset(new wxEventLoopActivator(ownLoop.get()));
    }
    vesk::P<vesk::ISignal> finished = m_dialog->getFinishedSignal();
    vesk::P<vesk::ISignal> abort = m_dialog->getAbortSignal();
    // Sets the abort signal first; waiting for the finished signal alone would last until the
    // whole search was done.
    auto stopWorker = [&] {
        abort->set();
        finished->wait(-1);
    };
    try {
        while (!finished->isSet()) {
            // Keeps the progress timer and the Cancel button working while the caller is blocked
            // here.
            while (wxTheApp && wxTheApp->Pending()) {
                wxTheApp->Dispatch();
                if (m_dialog->getError()) break;
            }
            // The worker may still write into the dialog: it is stopped before its error is raised.
            if (vesk::P<vesk::CError> error = m_dialog->getError()) {
                stopWorker();
                throw vesk::CException(*error);
            }
            finished->wait(kWaitSliceMs);
        }
    } catch (...) {
        // An event handler may have thrown while the worker was still running. Unwinding could
        // then destroy the dialog under it, so it is stopped first.
        if (!finished->isSet()) stopWorker();
        m_dialog->getTimer().Stop();
        throw;
    }
    m_dialog->getTimer().Stop();
    // An error stored just before the finished signal ends the loop without being seen there, so
    // it is checked once more.
    if (vesk::P<vesk::CError> error = m_dialog->getError()) throw vesk::CException(*error);
}

void CFileCollector::collect(const vesk::P<vesk::IArray>& uris, const wxArrayString& extensions,
                             vesk::IArray& result) {
    // Cleared first and filled only at the end, so a cancelled or failed search leaves the result
    // empty.
    result.clear();
    m_extensions = extensions;
    m_files->clear();
    m_folders->clear();
    for (int32_t i = 0; uris && i < uris->getCount(); ++i) {
        vesk::IURI* uri = dynamic_cast<vesk::IURI*>(uris->get(i));
        if (!uri) continue;
        // The trailing slash alone decides, without asking the file system: "/media/clips/" is
        // searched, "/media/clips" is passed on as a file.
        if (uri->getPath().toStdString().ends_with('/'))
            m_folders->add(uri);
        else
            m_files->add(uri);
    }
    if (m_folders->getCount() > 0) {
        m_dialog->startSearch(m_folders, m_extensions);
        m_dialog->Show();
        auto* worker = new CFileCollectorDialogThread(m_dialog, m_extensions);
        if (worker->Run() != wxTHREAD_NO_ERROR) {
            delete worker;
            m_dialog->getTimer().Stop();
            throw vesk::CException(vesk::String(kUnknownError), vesk::String("Error"));
        }
        waitForWorker();
    }
    // Cancelling drops the directly given files as well, not just the found ones.
    if (m_dialog->getAbortSignal()->isSet()) return;
    vesk::P<vesk::IArray> found = m_dialog->getFoundFiles();
    for (int32_t i = 0; i < found->getCount(); ++i) result.add(found->get(i));
    // Files given directly follow the found ones and are not tested against the extensions.
    for (int32_t i = 0; i < m_files->getCount(); ++i) result.add(m_files->get(i));
}

}  // namespace common::dialog::wx
