/*
 * Records an audio input device into a temporary MP3 or just reports its levels. CAudioRecorder
 * opens the device and attaches an encoder as its listener; the encoder queues the incoming
 * blocks, and its writer thread converts and writes them. m_lock guards the queue, its byte count
 * and the stop flag, while the converter and the file belong to the writer thread until finish()
 * has joined it. stop() must silence the device before it finishes the encoder, and
 * finishRecording() then moves the closed file to its destination. Levels bypass the queue and
 * reach the recorder's listener through the GUI thread.
 */
#include "med/media/AudioRecorder.h"

#include <chrono>

#include "kmf2/common/KMFError.h"
#include "kmf2/slave/PluginHandler.h"
#include "vesk/LogManager.h"
#include "vesk/Pathes.h"
#include "vesk/media/win32/System.h"

namespace med {

namespace {

// The format of the MP3, and also what start() asks the device for. A device may answer with
// another format, which the converter then brings to this one.
constexpr int32_t kRate = 44100, kChannels = 2, kBytes = 2, kBitRate = 128000;

CAudioRecorder::Clock& clockSlot() {
    static CAudioRecorder::Clock clock;
    return clock;
}

}  // namespace

// ---- the encoder

CAudioInDeviceListenerEncoder::CAudioInDeviceListenerEncoder(IAudioInDeviceVolumeListener* listener)
    : m_volumeListener(listener) {}

// The thread is started last, when everything writerLoop() uses exists. An exception before that
// leaves no thread behind to join.
CAudioInDeviceListenerEncoder::CAudioInDeviceListenerEncoder(const vesk::IURI* output,
                                                             const vesk::media::CAudioFormat& input,
                                                             IAudioInDeviceVolumeListener* listener, size_t queueBytes)
    : m_volumeListener(listener), m_queueLimit(queueBytes) {
    m_converter = vesk::create<kmf2::samplerateconverter::CSampleRateConverter>(
        input.getSampleRate(), input.getChannelCount(), input.getBytesPerSample(), kRate, kChannels, kBytes);
    m_converter->setStartTime(0);
    m_context = kmf2::audio::makeContextAudio();
    // The encoder module has to be loaded before the handler is asked for a format.
    m_context->addPluginModule(vesk::String("kmf2_l3codec"));
    m_handler = kmf2::common::CPluginHandler::create(m_context.get(), false);
    m_format = m_handler->createAudioFormat(output, kRate, kChannels, kBytes);
    if (!m_format) throw kmf2::common::CKMFError(vesk::String("no MP3 encoder for the recording"));
    m_format->setAudioBitRate(kBitRate, kBitRate, kBitRate);
    if (!m_format->isOpened()) m_format->open();
    m_writer = std::thread([this] { writerLoop(); });
}

// A std::thread destroyed while joinable ends the program, so finish() runs here too. It does
// nothing more if it was called before.
CAudioInDeviceListenerEncoder::~CAudioInDeviceListenerEncoder() {
    try {
        finish();
    } catch (...) {
    }
}

// Copies the block before taking the lock, which keeps the time the writer can hold the device's
// thread up short. It returns true even for ignored or lost blocks.
bool CAudioInDeviceListenerEncoder::onAudioData(const void* data, int32_t length) {
    if (!m_format || !data || length <= 0) return true;
    std::vector<uint8_t> block(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopping) return true;
        // With the default limit of 8388608 bytes, a block of 4096 still fits while at most
        // 8384512 are waiting. The newest block is dropped, so what is already queued stays in
        // order.
        if (m_queuedBytes + block.size() > m_queueLimit) {
            // The writer falls behind: this block is lost, the device goes on.
            ++m_overruns;
            return true;
        }
        m_queuedBytes += block.size();
        m_queue.push_back(std::move(block));
    }
    // Notifying after the lock is released lets the writer take it at once.
    m_wake.notify_one();
    return true;
}

void CAudioInDeviceListenerEncoder::onVolumeInfo(vesk::media::CVolumeInfo* info) {
    if (info && m_volumeListener) m_volumeListener->onLevels(info->getLeft(), info->getRight());
}

void CAudioInDeviceListenerEncoder::logProblem(const vesk::String& text) {
    if (const auto& log = vesk::getGlobal<vesk::ILogManager>()) log->error(vesk::String("med"), text);
}

void CAudioInDeviceListenerEncoder::writerLoop() {
    int64_t reported = 0;
    while (true) {
        std::vector<uint8_t> block;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            // The predicate covers spurious wakeups and blocks queued while the writer was busy.
            m_wake.wait(hold, [&] { return m_stopping || !m_queue.empty(); });
            // An empty queue after the wait means stopping. Until then the loop goes on, so blocks
            // queued before finish() are still handled.
            if (m_queue.empty()) return;
            block = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= block.size();
        }
        // Lost blocks are logged here, not on the device's thread, and as a difference: 5 lost
        // with 3 already reported logs 2.
        const int64_t overruns = m_overruns.load();
        if (overruns != reported) {
            logProblem(vesk::String::fromStdString("recording overrun: " + std::to_string(overruns - reported) +
                                                   " blocks of the input device were lost"));
            reported = overruns;
        }
        // After a failure the loop keeps emptying the queue without writing, so the memory is
        // freed and finish() can still join.
        if (m_failed) continue;
        try {
            vesk::P<kmf2::audio::IAudioChunk> chunk = m_converter->convert(block.data(), int32_t(block.size()), -1);
            if (chunk) m_format->writeAudioChunk(chunk);
        } catch (const vesk::CException& error) {
            m_failed = true;
            logProblem(vesk::String("recording could not be written: ") + error.getText());
        }
    }
}

// A second call and a levels-only encoder return at once with the state so far. The encoder must
// no longer be attached to a running device, because onAudioData() reads m_format without the
// lock.
bool CAudioInDeviceListenerEncoder::finish() {
    if (m_finished || !m_format) return !m_failed;
    m_finished = true;
    {
        // Set under the lock, or the writer could test the flag, miss the notification and then
        // sleep for good.
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_wake.notify_one();
    // From here on this thread is the sole user of the converter and the file.
    if (m_writer.joinable()) m_writer.join();
    try {
        // The converter may hold back samples, so it is flushed until it returns null. After a
        // failure the flush is skipped, but the file is still closed.
        if (!m_failed && m_converter)
            while (vesk::P<kmf2::audio::IAudioChunk> tail = m_converter->flush()) m_format->writeAudioChunk(tail);
        m_format->close();
    } catch (const vesk::CException& error) {
        m_failed = true;
        logProblem(vesk::String("recording could not be finished: ") + error.getText());
    }
    // Released users first: the format came from the handler, and the handler from the context.
    m_format.reset();
    m_converter.reset();
    m_handler.reset();
    m_context.reset();
    return !m_failed;
}

// ---- the recorder

wxBEGIN_EVENT_TABLE(CAudioRecorder, wxEvtHandler)
    EVT_TIMER(CAudioRecorder::kTimerId, CAudioRecorder::onTimer)
wxEND_EVENT_TABLE()

void CAudioRecorder::setClock(Clock clock) { clockSlot() = std::move(clock); }

uint32_t CAudioRecorder::now() {
    if (clockSlot()) return clockSlot()();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

CAudioRecorder::CAudioRecorder(IListener* listener, wxDialog* owner)
    : m_system(vesk::getGlobal<vesk::ISystem>()), m_timer(this, kTimerId), m_listener(listener), m_owner(owner) {}

// stop() closes the MP3 before it is deleted. A take that was neither moved by finishRecording()
// nor let go by forgetRecordingFile() is lost with the recorder.
CAudioRecorder::~CAudioRecorder() {
    try {
        stop();
    } catch (...) {
    }
    m_listener = nullptr;
    m_owner = nullptr;
    m_device.reset();
    deleteRecordingFile();
}

// m_recordingFile stays set; getRecordingFile() checks that the file exists and so returns null
// afterwards.
void CAudioRecorder::deleteRecordingFile() {
    if (!m_recordingFile || !m_system) return;
    try {
        if (m_system->fileExists(m_recordingFile.get())) m_system->deleteFile(m_recordingFile.get());
    } catch (const vesk::CException&) {
    }
}

bool CAudioRecorder::start(bool record) {
    if (!m_device || m_device->isOpen()) return false;
    // The arguments are rate, bytes, channels here, whereas the encoder and converter take
    // channels before bytes.
    vesk::P<vesk::media::CAudioFormat> format = m_device->findFormat(kRate, kBytes, kChannels);
    if (!format) return false;
    vesk::P<CAudioInDeviceListenerEncoder> encoder;
    if (record) {
        // An earlier take that was not moved away is deleted when a new recording starts; metering
        // leaves it alone.
        deleteRecordingFile();
        vesk::P<vesk::IURI> file = m_system->createTempFile(vesk::String("med_recording_"), vesk::String("_temp.mp3"));
        m_recordingFile = file;
        // Errors of the media client leave here, before the device is opened; the empty file goes.
        try {
            encoder = vesk::create<CAudioInDeviceListenerEncoder>(file.get(), *format, this);
        } catch (...) {
            deleteRecordingFile();
            m_recordingFile.reset();
            throw;
        }
        m_meterOnly = false;
    } else {
        encoder = vesk::create<CAudioInDeviceListenerEncoder>(this);
        m_meterOnly = true;
    }
    // The device gets a raw pointer, so m_encoder must hold the encoder for as long as it is
    // attached.
    m_encoder = encoder;
    try {
        m_device->open(format);
        m_device->addListener(m_encoder.get());
        m_device->startRecording();
    } catch (...) {
        // A device that does not start leaves the recorder idle.
        m_device->removeListener(m_encoder.get());
        if (m_device->isOpen()) m_device->close();
        // Released after it was detached above. The temporary file stays until the next recording
        // or the destructor deletes it.
        m_encoder.reset();
        m_meterOnly = false;
        throw;
    }
    // Shows 0 at once, since the timer first fires after a second.
    if (m_listener) m_listener->onElapsedTime(0);
    m_startTick = now();
    m_timer.Start(1000, wxTIMER_CONTINUOUS);
    return true;
}

bool CAudioRecorder::isRunning(bool* meterOnly) {
    const bool running = m_device && m_device->isOpen();
    if (meterOnly) *meterOnly = running && m_meterOnly;
    return running;
}

// The order matters: the device is stopped, closed and detached first, so no block arrives while
// finish() releases the encoder's members.
void CAudioRecorder::stop() {
    if (!isRunning()) return;
    m_device->stopRecording();
    m_timer.Stop();
    m_device->close();
    m_device->removeListener(m_encoder.get());
    // Writes what is still queued and closes the MP3.
    if (m_encoder) m_encoder->finish();
    m_encoder.reset();
    m_meterOnly = false;
}

vesk::P<vesk::IURI> CAudioRecorder::getRecordingFile() {
    if (m_recordingFile && m_system && m_system->fileExists(m_recordingFile.get())) return m_recordingFile;
    return nullptr;
}

// Call after stop(), which closes the MP3. If the move fails, m_recordingFile is kept, so the
// caller can try again or call forgetRecordingFile().
vesk::P<CMusicItem> CAudioRecorder::finishRecording(const vesk::String& destination) {
    vesk::P<vesk::IURI> file = getRecordingFile();
    if (!file) return nullptr;
    vesk::P<vesk::IURI> target = vesk::pathToURI(destination);
    try {
        m_system->moveFile(file.get(), target.get(), true);
    } catch (const vesk::CException&) {
        return nullptr;
    }
    if (!m_system->fileExists(target.get())) return nullptr;
    // The file now belongs to the caller, and the destructor no longer looks for it.
    m_recordingFile.reset();
    return vesk::create<CMusicItem>(wxFileName(wxString::FromUTF8(destination.toStdString())), 0, -1);
}

vesk::String CAudioRecorder::hostInterfaceName(int32_t kind) { return vesk::media::getHostApiKindName(kind); }

vesk::String CAudioRecorder::getDeviceDisplayName(vesk::media::IAudioDevice* device) {
    if (!device) return vesk::String::makeEmpty();
    auto* hosted = vesk::dynamicCast<vesk::media::win32::IWin32AudioDevice>(device);
    if (!hosted) return device->getName();
    return device->getName() + vesk::String(" [") + hostInterfaceName(hosted->getHostApiKind()) + vesk::String("]");
}

void CAudioRecorder::tick() {
    // Integer division gives whole seconds: 2999 ms count as 2. The unsigned difference survives a
    // wrap of the 32-bit clock: from 4294967000 to 704 is 1000 ms.
    if (m_listener) m_listener->onElapsedTime(double((now() - m_startTick) / 1000));
}

void CAudioRecorder::onTimer(wxTimerEvent&) { tick(); }

// m_listener is read when the call runs on the GUI thread, not when it is queued, so a listener
// cleared in between is not called.
void CAudioRecorder::onLevels(double left, double right) {
    // From the device's thread to the GUI thread.
    CallAfter([this, left, right] {
        if (m_listener) m_listener->onLevels(left, right);
    });
}

}  // namespace med
