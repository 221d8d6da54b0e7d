// The file dialog's picture preview: requests debounced by a 100 ms timer, one worker at a time that
// reads the file into memory and decodes it, and the extensions it can decode.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/bitmap.h>

#include "vesk/Array.h"
#include "vesk/FileSystem.h"
#include "vesk/Mutex.h"
#include "vesk/Signal.h"
#include "vesk/Stream.h"
#include "vesk/Thread.h"
#include "vesk/Timer.h"

namespace common::components::wx {

// A decoded preview as plain pixels: the worker makes it, the GUI thread turns it into a bitmap
// (GTK objects must not be made off the GUI thread).
class CPreviewPicture : public vesk::CObject {
public:
    CPreviewPicture(int width, int height, const vesk::IURI* uri);

    int width;
    int height;
    std::vector<unsigned char> rgb;    // width * height * 3
    std::vector<unsigned char> alpha;  // width * height
    // The file the preview is of.
    vesk::P<vesk::IURI> uri;

    // GUI thread only.
    wxBitmap toBitmap() const;
};

class IPreviewLoaderThreadListener {
public:
    virtual ~IPreviewLoaderThreadListener() = default;
    // On the worker thread; null when no preview could be made.
    virtual void onPreviewLoaded(const vesk::P<CPreviewPicture>& picture) = 0;
    // The last resort for opening the file; may answer null.
    virtual vesk::P<vesk::IInStream> openPreviewStream(vesk::IFileObject* file) = 0;
};

class CPreviewLoaderThread : public vesk::CObject {
public:
    // Files of this size or more are never read.
    static constexpr int64_t kMaxFileSize = 10485760;

    CPreviewLoaderThread(IPreviewLoaderThreadListener* listener, int previewSize);
    ~CPreviewLoaderThread() override;

    void addExtension(const vesk::String& extension);
    bool isSupportedExtension(const vesk::String& extension) const;
    int getExtensionCount() const { return int(m_extensions.size()); }
    vesk::String getExtension(int index) const { return m_extensions.at(size_t(index)); }
    int getPreviewSize() const { return m_previewSize; }

    // GUI thread. The latest request replaces an older pending one.
    void requestPreview(const vesk::IURI* uri, vesk::IFileSystem* fileSystem, bool cancelRunning);
    // The timer's tick.
    void startPendingPreview();
    void cancel();
    void waitForWorker();
    bool isTimerRunning() const { return m_timer && m_timer->isRunning(); }
    // Workers started so far.
    int getWorkersStarted() const { return m_workersStarted; }

    // Called by the worker with the bytes read, or null.
    virtual void deliverPreview(vesk::IInStream* stream);

    // The load URI of a preview: its query gains "mimetype=" and the type.
    static vesk::P<vesk::IURI> withMimeType(const vesk::IURI& uri, const vesk::String& mimeType);

private:
    void run();
    void onTimer(vesk::ITimer* timer);
    vesk::P<vesk::IInStream> openSource(vesk::IFileObject* file, vesk::P<vesk::IURI>& loadURI);
    vesk::P<vesk::IInStream> openThrough(vesk::IFileSystem* fileSystem, const vesk::IURI& uri);
    // Reads the file into memory; null on failure, cancellation or when it holds kMaxFileSize bytes or more.
    vesk::P<vesk::IInStream> readLocalFile(const vesk::IURI& uri, int64_t sizeHint);
    vesk::P<vesk::IInStream> copyStream(vesk::IInStream* source, const vesk::IURI& loadURI, int64_t sizeHint);
    // A picture for the worker to fill: the last one again when nobody else holds it any more and it has
    // the size, so a run of previews does not pay for fresh pages each time.
    vesk::P<CPreviewPicture> pictureToFill(int width, int height);

    IPreviewLoaderThreadListener* m_listener;
    int m_previewSize;
    std::vector<vesk::String> m_extensions;
    vesk::P<vesk::IMutex> m_mutex;
    vesk::P<vesk::IFileSystem> m_pendingFileSystem;
    vesk::P<vesk::IURI> m_pendingURI;
    vesk::P<vesk::IFileSystem> m_workFileSystem;
    vesk::P<vesk::IURI> m_workURI;
    vesk::P<vesk::ISignal> m_cancelSignal;
    vesk::P<vesk::ISignal> m_doneSignal;
    vesk::P<vesk::IThread> m_workerThread;
    vesk::P<vesk::ITimer> m_timer;
    int m_workersStarted = 0;
    // The last picture handed out; only the worker touches it.
    vesk::P<CPreviewPicture> m_lastPicture;
};

}  // namespace common::components::wx
