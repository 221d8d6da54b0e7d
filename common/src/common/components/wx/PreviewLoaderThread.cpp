/*
 * Produces a picture of one file at a time on a worker thread and hands it to the listener. A
 * request is only parked under the mutex; a repeating timer later moves the waiting pair into the
 * work fields and starts a worker, once the previous one has set m_doneSignal. The worker copies
 * the file or its ready-made preview into memory, decodes it into plain colour and alpha planes
 * and calls the listener, all on its own thread. Cancelling is cooperative: the worker tests
 * m_cancelSignal between steps and between blocks. An owner must therefore cancel first and then
 * wait.
 */
#include "common/components/wx/PreviewLoaderThread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

#include <wx/image.h>

#include "vesk/FilePreview.h"
#include "vesk/LogManager.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/StreamManager.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/PixelFormat.h"
#include "vesk/gui/RGBAImage.h"
#include "vesk/gui/Scan.h"

namespace common::components::wx {

namespace {

// The cancel signal is tested once per block, so a small block keeps the reaction quick on a slow
// stream.
constexpr int32_t kBlockSize = 1024;
constexpr size_t kLocalBlockSize = 256 * 1024;

// Appends to a memory stream; its block grows by doubling (a block's own growth is exact).
void append(vesk::CMemoryIOStream& memory, const char* data, int32_t count) {
    // The sum is made in 64 bits so that it cannot overflow. With 1,000,000 bytes held, a capacity
    // of 1,048,576 and 262,144 more to come, 1,262,144 are needed and 2,097,152 are reserved. Both
    // callers refuse a total of kMaxFileSize or more before they append, so the cap does not cut
    // into what is needed.
    vesk::P<vesk::IMemoryBlock> block = memory.getBlock();
    if (block) {
        const int64_t needed = int64_t(block->getSize()) + count;
        if (needed > block->getCapacity())
            block->reserve(int32_t(std::min<int64_t>(std::max<int64_t>(needed, int64_t(block->getCapacity()) * 2),
                                                     CPreviewLoaderThread::kMaxFileSize)));
    }
    memory.write(data, count);
}

// The hint only reserves room and limits nothing. A hint of zero, below zero or from kMaxFileSize
// up is ignored, and the block then grows as data arrives.
vesk::P<vesk::CMemoryIOStream> newMemory(const vesk::IURI& uri, int64_t sizeHint) {
    vesk::P<vesk::IMemoryBlock> block(vesk::adopt(new vesk::CMemoryBlock()));
    if (sizeHint > 0 && sizeHint < CPreviewLoaderThread::kMaxFileSize) block->reserve(int32_t(sizeHint));
    return vesk::adopt(new vesk::CMemoryIOStream(block, &uri));
}

// Null and empty count as folders, so callers turn away everything that cannot be previewed with
// one test. An empty path in a URI that is not empty does not count as one.
bool isFolderURI(const vesk::IURI* uri) {
    if (!uri || uri->isEmpty()) return true;
    const std::string text = uri->getPath().toStdString();
    return !text.empty() && text.back() == '/';
}

// A local file opened without blocking, so that a FIFO or a device never stalls the worker.
class CFileDescriptor {
public:
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of programs started meanwhile. A failed open leaves -1, which the
    // destructor does not close.
    explicit CFileDescriptor(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
    ~CFileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

// Three colour bytes and one alpha byte per pixel: 1920 by 1080 takes 6,220,800 and 2,073,600
// bytes. The widening comes before the multiplication, so large sizes do not overflow int. The
// vectors start at zero, which is transparent black.
CPreviewPicture::CPreviewPicture(int w, int h, const vesk::IURI* source)
    : width(w), height(h), rgb(size_t(w) * size_t(h) * 3), alpha(size_t(w) * size_t(h)),
      uri(source ? source->clone() : nullptr) {}

wxBitmap CPreviewPicture::toBitmap() const {
    if (width <= 0 || height <= 0) return wxBitmap();
    // The image is not cleared first because both planes are overwritten in full. The copies take
    // their length from the vectors, so these must still match width and height.
    wxImage image(width, height, false);
    image.InitAlpha();
    std::memcpy(image.GetData(), rgb.data(), rgb.size());
    std::memcpy(image.GetAlpha(), alpha.data(), alpha.size());
    return wxBitmap(image, -1);
}

CPreviewLoaderThread::CPreviewLoaderThread(IPreviewLoaderThreadListener* listener, int previewSize)
    : m_listener(listener), m_previewSize(previewSize < 50 ? 50 : previewSize) {
    // The list starts with what the image manager can decode; addExtension drops repeats that
    // differ only in case.
    m_extensions.reserve(10);
    vesk::P<vesk::IConstEnum> all = vesk::getGlobal<vesk::gui::IImageManager>()->getFileExtensions();
    while (all && all->hasMore()) {
        vesk::PC<vesk::IBase> item = all->nextConst();
        const auto* text = vesk::dynamicCast<vesk::IString>(item.get());
        if (text) addExtension(vesk::String(const_cast<vesk::IString*>(text)));
    }
    m_mutex = vesk::createMutex();
    m_cancelSignal = vesk::createSignal();
    m_doneSignal = vesk::createSignal();
    // Starts out set, as no worker runs yet; otherwise the first waitForWorker would never return.
    m_doneSignal->set();
    m_timer = vesk::getGlobal<vesk::ITimerManager>()->createTimer();
    m_timer->setInterval(100);
    m_timer->getCallbacks().pushFront(this, &CPreviewLoaderThread::onTimer, false);
}

CPreviewLoaderThread::~CPreviewLoaderThread() {
    // The owner normally did this already; no worker may outlive the loader.
    cancel();
    waitForWorker();
    if (m_timer) m_timer->getCallbacks().removeAll(static_cast<const vesk::IBase*>(this));
}

void CPreviewLoaderThread::addExtension(const vesk::String& extension) {
    if (!isSupportedExtension(extension)) m_extensions.push_back(extension);
}

bool CPreviewLoaderThread::isSupportedExtension(const vesk::String& extension) const {
    for (const vesk::String& e : m_extensions)
        if (e->equalsIgnoreCase(extension.get(), 0, -1)) return true;
    return false;
}

// A newer request replaces the waiting one: of A, B and C requested before the timer fires, only C
// is loaded. An unusable request returns before touching anything, so an earlier one stays
// waiting. Without cancelRunning the current worker finishes its file first.
void CPreviewLoaderThread::requestPreview(const vesk::IURI* uri, vesk::IFileSystem* fileSystem, bool cancelRunning) {
    if (!m_listener || !fileSystem || !uri || uri->isEmpty() || isFolderURI(uri)) return;
    m_timer->stop();
    if (cancelRunning) m_cancelSignal->set();
    {
        vesk::CMutexLock lock(m_mutex);
        m_pendingFileSystem = vesk::P<vesk::IFileSystem>::share(fileSystem);
        m_pendingURI = uri->clone();
    }
    m_timer->startRepeating();
}

void CPreviewLoaderThread::onTimer(vesk::ITimer*) { startPendingPreview(); }

void CPreviewLoaderThread::startPendingPreview() {
    if (!m_listener) return;
    {
        vesk::CMutexLock lock(m_mutex);
        // The timer goes on repeating after a worker has started, so most of its ticks may find
        // nothing waiting and end here.
        if (!m_pendingFileSystem || isFolderURI(m_pendingURI.get())) return;
    }
    // Waits without the lock, so that requestPreview can still replace the waiting pair; the
    // second lock then takes the newest. As only one worker runs at a time, it can use the work
    // fields without locking.
    waitForWorker();
    vesk::CMutexLock lock(m_mutex);
    // Cleared only after the old worker has ended, or that worker could miss its cancellation. The
    // done signal must be reset before the thread is created, or a fast worker's signal would be
    // wiped out and the next wait would hang.
    m_cancelSignal->reset();
    m_doneSignal->reset();
    m_workFileSystem = std::move(m_pendingFileSystem);
    m_workURI = std::move(m_pendingURI);
    m_pendingFileSystem = nullptr;
    m_pendingURI = nullptr;
    ++m_workersStarted;
    // Not counted: the owner cancels and waits for the worker before it lets the loader go.
    m_workerThread = vesk::getGlobal<vesk::IThreadManager>()->createThread(
        vesk::TBoundCall(static_cast<vesk::IBase*>(this), false, this, &CPreviewLoaderThread::run));
}

// Returns at once, while the worker may still be running. A waiting request stays parked, but no
// tick starts it until the next request restarts the timer.
void CPreviewLoaderThread::cancel() {
    if (m_timer) m_timer->stop();
    if (m_cancelSignal) m_cancelSignal->set();
}

// Does not cancel by itself: without cancel() before it, this lasts until the current load is
// over. The thread reference is dropped only after the worker has signalled.
void CPreviewLoaderThread::waitForWorker() {
    if (!m_doneSignal) return;
    while (!m_doneSignal->wait(100)) {
    }
    m_workerThread = nullptr;
}

// Inserts the parameter before any fragment: "p?x=1#f" becomes "p?x=1&mimetype=image/png#f", "p"
// gains "?mimetype=image/png", and a bare "p?" needs no "&". The search for "?" starts before the
// "#", so one inside the fragment is not taken for a query.
vesk::P<vesk::IURI> CPreviewLoaderThread::withMimeType(const vesk::IURI& uri, const vesk::String& mimeType) {
    std::string text = uri.toString().toStdString();
    const size_t hash = text.find('#');
    const size_t end = hash == std::string::npos ? text.size() : hash;
    const size_t query = text.rfind('?', end == 0 ? 0 : end - 1);
    const bool hasQuery = query != std::string::npos && query < end;
    const std::string addition = (hasQuery ? (end > query + 1 ? "&" : "") : "?") + std::string("mimetype=") +
                                 mimeType.toStdString();
    text.insert(end, addition);
    return vesk::adopt<vesk::IURI>(new vesk::CURI(vesk::String::fromStdString(text)));
}

// A stream factory of the file system has the final say: when it exists but cannot open the URI,
// the result is null and the stream manager is not asked.
vesk::P<vesk::IInStream> CPreviewLoaderThread::openThrough(vesk::IFileSystem* fileSystem, const vesk::IURI& uri) {
    if (auto* source = vesk::dynamicCast<vesk::IFileSystemStreamSource>(fileSystem)) {
        if (vesk::P<vesk::IStreamFactory> factory = source->getStreamFactory(uri))
            return factory->tryOpenInStream(uri, 1);
    }
    return vesk::getGlobal<vesk::IStreamManager>()->tryOpenInStream(uri, 1);
}

vesk::P<vesk::IInStream> CPreviewLoaderThread::readLocalFile(const vesk::IURI& uri, int64_t sizeHint) {
    const std::string path = vesk::pathBytesFromURI(&uri);
    if (path.empty()) return nullptr;
    CFileDescriptor fd(path);
    if (fd.get() < 0) return nullptr;
    // The check is made on the open descriptor, not on the path, so it covers the very file that
    // is read below.
    struct stat info {};
    // Only regular files: a FIFO, a device or a socket would block or never end.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    // The size found now is preferred to the one the file object gave. Either only sizes the first
    // block; reading goes on to the end of the file, even if it has grown.
    vesk::P<vesk::CMemoryIOStream> memory = newMemory(uri, info.st_size > 0 ? int64_t(info.st_size) : sizeHint);
    // Large reads: a photo of several megabytes in 1-KB reads costs thousands of calls.
    std::vector<char> block(kLocalBlockSize);
    int64_t total = 0;
    for (;;) {
        if (m_cancelSignal->isSet()) return nullptr;
        const ssize_t got = ::read(fd.get(), block.data(), block.size());
        if (got < 0) {
            // A signal interrupted the call before any data came, so the read is repeated. Any
            // other error discards what was read so far.
            if (errno == EINTR) continue;
            return nullptr;
        }
        if (got == 0) break;
        total += got;
        if (total >= kMaxFileSize) return nullptr;
        append(*memory, block.data(), int32_t(got));
    }
    // Back to the start, as the decoder reads from the current position.
    memory->seek(0);
    return memory;
}

vesk::P<vesk::IInStream> CPreviewLoaderThread::copyStream(vesk::IInStream* source, const vesk::IURI& loadURI,
                                                          int64_t sizeHint) {
    vesk::P<vesk::CMemoryIOStream> memory = newMemory(loadURI, sizeHint);
    char block[kBlockSize];
    int64_t total = 0;
    for (;;) {
        if (m_cancelSignal->isSet()) return nullptr;
        const int32_t got = source->read(block, kBlockSize);
        // Zero and negative results both end the loop; the test below it then discards the copy if
        // the source has been closed or the load cancelled.
        if (got <= 0) break;
        total += got;
        // Whatever size the file object reported, no more than this is read.
        if (total >= kMaxFileSize) return nullptr;
        append(*memory, block, got);
    }
    if (source->isClosed() || m_cancelSignal->isSet()) return nullptr;
    memory->seek(0);
    return memory;
}

// Tries the file object's own preview first, then a direct read for local files, then the file
// system's stream, and last a stream from the listener. loadURI becomes the URI given to the
// memory stream, which differs from the file's own when a preview is used.
vesk::P<vesk::IInStream> CPreviewLoaderThread::openSource(vesk::IFileObject* file, vesk::P<vesk::IURI>& loadURI) {
    vesk::P<vesk::IURI> sourceURI = file->getURI();
    if (!sourceURI) return nullptr;
    loadURI = sourceURI->clone();
    const int64_t size = file->getSize();

    if (auto* previews = vesk::dynamicCast<vesk::IFilePreviewObject>(file)) {
        vesk::P<vesk::IFilePreview> preview = previews->getPreview(m_previewSize, m_previewSize);
        vesk::P<vesk::IURI> previewURI = preview ? preview->getURI() : nullptr;
        if (previewURI) {
            vesk::P<vesk::IInStream> stream;
            if (auto* source = vesk::dynamicCast<vesk::IFileSystemStreamSource>(m_workFileSystem.get())) {
                // The factory is chosen by the file's URI but opens the preview's. Unlike in
                // openThrough, the stream manager is also tried when the factory fails to open it.
                if (vesk::P<vesk::IStreamFactory> factory = source->getStreamFactory(*sourceURI))
                    stream = factory->tryOpenInStream(*previewURI, 1);
            }
            if (!stream) stream = vesk::getGlobal<vesk::IStreamManager>()->tryOpenInStream(*previewURI, 1);
            if (stream) {
                const vesk::String type = preview->getMimeType();
                loadURI = type.isEmpty() ? previewURI->clone() : withMimeType(*previewURI, type);
                if (m_cancelSignal->isSet()) return nullptr;
                // No size hint: the known size is that of the whole file, not of its preview.
                return copyStream(stream.get(), *loadURI, -1);
            }
        }
    }

    // Local files are opened here, checked to be regular files, never through a blocking open.
    if (sourceURI->isScheme("file")) {
        auto* source = vesk::dynamicCast<vesk::IFileSystemStreamSource>(m_workFileSystem.get());
        // This branch is final: if the direct read fails, neither the stream manager nor the
        // listener is asked.
        if (!source || !source->getStreamFactory(*sourceURI)) return readLocalFile(*loadURI, size);
    }
    vesk::P<vesk::IInStream> stream = openThrough(m_workFileSystem.get(), *sourceURI);
    if (!stream) stream = m_listener->openPreviewStream(file);
    if (!stream || m_cancelSignal->isSet()) return nullptr;
    return copyStream(stream.get(), *loadURI, size);
}

void CPreviewLoaderThread::run() {
    // The last touch of the loader: once it is set the owner may let the loader go, signal and all.
    const vesk::P<vesk::ISignal> done = m_doneSignal;
    if (!m_listener || !m_workFileSystem || isFolderURI(m_workURI.get())) {
        done->set();
        return;
    }
    try {
        vesk::P<vesk::IFileObject> file = m_workFileSystem->getFileObject(*m_workURI);
        // A file of kMaxFileSize or more is not opened at all; unless cancelled, it is reported as
        // null below.
        if (file && !m_cancelSignal->isSet() && file->getSize() < kMaxFileSize) {
            vesk::P<vesk::IURI> loadURI;
            vesk::P<vesk::IInStream> memory = openSource(file.get(), loadURI);
            if (memory && !m_cancelSignal->isSet()) {
                deliverPreview(memory.get());
                // Everything is let go before the signal, since afterwards startPendingPreview may
                // refill the work fields or the owner may destroy the loader.
                memory = nullptr;
                file = nullptr;
                m_workURI = nullptr;
                m_workFileSystem = nullptr;
                done->set();
                return;
            }
        }
    } catch (const vesk::CException& e) {
        vesk::getGlobal<vesk::ILogManager>()->error("common_wx_filedialog", e);
    } catch (...) {
    }
    try {
        // Reached when nothing could be loaded or something threw. The listener gets null, so it
        // can drop an older picture; a cancelled load stays silent.
        if (!m_cancelSignal->isSet()) deliverPreview(nullptr);
    } catch (...) {
    }
    m_workURI = nullptr;
    m_workFileSystem = nullptr;
    done->set();
}

// Reuses the last picture's buffers when the size is the same and the listener holds no reference.
// A reused picture still has its old pixels, so the caller must write every row or blank it.
vesk::P<CPreviewPicture> CPreviewLoaderThread::pictureToFill(int width, int height) {
    vesk::P<CPreviewPicture> picture;
    // Held by this loader alone: the listener has let it go and no other thread reads it.
    if (m_lastPicture && m_lastPicture->getRefCount() == 1 && m_lastPicture->width == width &&
        m_lastPicture->height == height) {
        picture = m_lastPicture;
        picture->uri = m_workURI ? m_workURI->clone() : nullptr;
    } else {
        // Dropped before the new one is made, so that two large buffers need not exist at once
        // when nobody else holds the old one.
        m_lastPicture = nullptr;
        picture = vesk::adopt(new CPreviewPicture(width, height, m_workURI.get()));
    }
    m_lastPicture = picture;
    return picture;
}

void CPreviewLoaderThread::deliverPreview(vesk::IInStream* stream) {
    if (!m_listener) return;
    if (!stream || stream->getSize() < 1) {
        m_listener->onPreviewLoaded(nullptr);
        return;
    }
    vesk::P<CPreviewPicture> picture;
    try {
        vesk::P<vesk::IInStream> held = vesk::P<vesk::IInStream>::share(stream);
        vesk::P<vesk::gui::IImage> image = vesk::getGlobal<vesk::gui::IImageManager>()->tryLoad(held);
        if (!image) {
            m_listener->onPreviewLoaded(nullptr);
            return;
        }
        const vesk::gui::CImageSize size = image->getSize();
        const int w = int(size.width), h = int(size.height);
        // 24- and 32-bit images of 8-bit channels are read as they are (byte = shift / 8 on this
        // little-endian machine): a converter would only move the bytes.
        auto* rgbaImage = vesk::dynamicCast<vesk::gui::IRGBAImage>(image.get());
        vesk::P<vesk::gui::IRGBAPixelFormat> own = rgbaImage ? rgbaImage->getRGBAPixelFormat() : nullptr;
        // Zero when the image gives no such format, which leads to the converting scan further
        // down.
        const int bits = own ? own->getBitsPerPixel() : 0;
        if ((bits == 32 || bits == 24) && own->getRedBits() == 8 && own->getGreenBits() == 8 &&
            own->getBlueBits() == 8 && (own->getAlphaBits() == 0 || (bits == 32 && own->getAlphaBits() == 8))) {
            const int step = bits / 8;
            // With shifts of 16, 8 and 0 for red, green and blue, the byte offsets are 2, 1 and 0,
            // that is blue first in memory. Without alpha bits the offset is -1 and each pixel
            // becomes opaque.
            const int r = own->getRedShift() / 8, g = own->getGreenShift() / 8, b = own->getBlueShift() / 8;
            const int a = own->getAlphaBits() ? own->getAlphaShift() / 8 : -1;
            // Rows already in the preview's red, green, blue order are copied whole.
            const bool asTheyAre = step == 3 && r == 0 && g == 1 && b == 2;
            picture = pictureToFill(w, h);
            const uint8_t* first = rgbaImage->getFirstRow();
            const int32_t stride = rgbaImage->getStride();
            for (int y = 0; y < h; ++y) {
                // Rows are stepped by the stride, as they may be padded. The product needs 64
                // bits: row 20,000 at 120,000 bytes a row lies 2,400,000,000 bytes in, beyond a
                // 32-bit int.
                const uint8_t* row = first + int64_t(y) * stride;
                unsigned char* rgb = picture->rgb.data() + size_t(y) * size_t(w) * 3;
                unsigned char* alpha = picture->alpha.data() + size_t(y) * size_t(w);
                if (asTheyAre) {
                    std::memcpy(rgb, row, size_t(w) * 3);
                    std::memset(alpha, 255, size_t(w));
                    continue;
                }
                for (int x = 0; x < w; ++x) {
                    const uint8_t* p = row + step * x;
                    rgb[3 * x] = p[r];
                    rgb[3 * x + 1] = p[g];
                    rgb[3 * x + 2] = p[b];
                    alpha[x] = a >= 0 ? p[a] : 255;
                }
            }
            m_listener->onPreviewLoaded(picture);
            return;
        }
        // Blue, green, red, alpha in memory.
        vesk::gui::CRGBAPixelFormat format(32, 8, 16, 8, 8, 8, 0, 8, 24);
        vesk::P<vesk::gui::IImageScan> scan = image->tryGetScan(format);
        if (!scan) {
            m_listener->onPreviewLoaded(nullptr);
            return;
        }
        picture = pictureToFill(w, h);
        for (int y = 0; y < h; ++y) {
            // Must be called before each row is read, the first included. If it fails at row 5 of
            // a picture 10 wide, colour is blanked from byte 150 and alpha from byte 50.
            if (!scan->nextRow()) {
                // Rows the scan did not give stay blank, as in a fresh picture.
                std::fill(picture->rgb.begin() + ptrdiff_t(size_t(y) * size_t(w) * 3), picture->rgb.end(), 0);
                std::fill(picture->alpha.begin() + ptrdiff_t(size_t(y) * size_t(w)), picture->alpha.end(), 0);
                break;
            }
            const uint8_t* row = scan->getRow(0);
            unsigned char* rgb = picture->rgb.data() + size_t(y) * size_t(w) * 3;
            unsigned char* alpha = picture->alpha.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = row + 4 * x;
                rgb[3 * x] = p[2];
                rgb[3 * x + 1] = p[1];
                rgb[3 * x + 2] = p[0];
                alpha[x] = p[3];
            }
        }
    } catch (...) {
        // A picture that fails to decode reports nothing.
        return;
    }
    // Outside the try block, so an exception from the listener reaches run instead of being
    // swallowed here.
    m_listener->onPreviewLoaded(picture);
}

}  // namespace common::components::wx
