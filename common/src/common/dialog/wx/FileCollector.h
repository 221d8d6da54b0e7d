// Turns a selection of files and folders into a flat list of files: folders are searched by a worker
// thread while a small dialog shows its progress and offers Cancel.
#pragma once

#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/Mutex.h"
#include "vesk/Signal.h"
#include "vesk/URI.h"
#include "wxutil/DialogBases.h"

namespace common::dialog::wx {

class CFileCollector {
public:
    // The record a "smart" URI's fragment carries: a path as UTF-16 text from byte 8.
    static constexpr int kSmartRecordSize = 1032;

    class CFileCollectorDialog : public CFileCollectorDialogBase {
    public:
        static constexpr int kTimerId = 11320;

        explicit CFileCollectorDialog(wxWindow* parent);
        ~CFileCollectorDialog() override;

        void startSearch(const vesk::P<vesk::IArray>& folders, const wxArrayString& extensions);
        void onCancelClicked(wxCommandEvent& event) override;
        void onTimer(wxTimerEvent& event);

        // Worker side; each under the mutex.
        vesk::P<vesk::IURI> takeFolder();
        void addFolder(const vesk::IURI& uri);
        void addFile(const vesk::IURI& uri);
        // Takes a URI no one else holds, sparing the copy.
        void addOwnFile(vesk::P<vesk::IURI> uri);
        void setError(const vesk::P<vesk::CError>& error);

        vesk::P<vesk::CError> getError();
        vesk::P<vesk::IArray> getFoundFiles();
        wxString getCurrentFolderText();
        vesk::P<vesk::ISignal> getAbortSignal() const { return m_abortSignal; }
        vesk::P<vesk::ISignal> getFinishedSignal() const { return m_finishedSignal; }
        wxTimer& getTimer() { return m_timer; }

    private:
        vesk::P<vesk::IMutex> m_mutex;
        vesk::P<vesk::IArray> m_folders;
        vesk::P<vesk::IArray> m_foundFiles;
        wxTimer m_timer;
        wxArrayString m_extensions;
        vesk::P<vesk::ISignal> m_abortSignal;
        vesk::P<vesk::ISignal> m_finishedSignal;
        vesk::P<vesk::CError> m_error;
        // UTF-8, so that no wx string is shared between the threads.
        std::string m_currentFolder;
    };

    class CFileCollectorDialogThread : public wxThread {
    public:
        CFileCollectorDialogThread(CFileCollectorDialog* dialog, const wxArrayString& extensions);

    protected:
        ExitCode Entry() override;

    private:
        void search();

        CFileCollectorDialog* m_dialog;
        vesk::P<vesk::ISignal> m_abortSignal;
        vesk::P<vesk::ISignal> m_finishedSignal;
        std::vector<std::wstring> m_extensions;
    };

    explicit CFileCollector(wxWindow* parent);
    ~CFileCollector();
    CFileCollector(const CFileCollector&) = delete;
    CFileCollector& operator=(const CFileCollector&) = delete;

    // Fills result (of IURI) with the files found in the folders (paths ending in "/"), then the files
    // given directly. Cancel leaves it empty; the worker's error is raised once the worker has ended.
    void collect(const vesk::P<vesk::IArray>& uris, const wxArrayString& extensions, vesk::IArray& result);

    CFileCollectorDialog* getDialog() const { return m_dialog; }

    // The URI a "smart" URI stands for; any other URI gives a copy of itself.
    static vesk::P<vesk::IURI> resolveSmartURI(const vesk::IURI& uri);
    // From the last "." to the end, lower-cased; empty when the name has no ".".
    static std::wstring extensionOf(const wxString& name);
    // An empty list accepts every file; a name without "." matches no list.
    static bool matchesExtension(const wxString& name, const std::vector<std::wstring>& extensions);

private:
    void waitForWorker();

    CFileCollectorDialog* m_dialog;
    vesk::P<vesk::IArray> m_files;
    vesk::P<vesk::IArray> m_folders;
    wxArrayString m_extensions;
};

}  // namespace common::dialog::wx
