/*
 * Moves the rest of one stream into another through one reused buffer, until the source reports
 * its end or the stop signal is found set. The signal is tested only between chunks, so a read
 * that blocks, or a sleep, delays the stop.
 */
#include "vesk/Stream.h"

#include <memory>

#include "vesk/Signal.h"
#include "vesk/Thread.h"

namespace vesk {

namespace {

// owned is filled only when the caller gave no buffer; a given one stays the caller's and must
// hold bufferSize bytes.
struct CopyBuffer {
    CopyBuffer(void* given, int32_t size) : data(given) {
        if (!data) {
            owned.reset(new uint8_t[size > 0 ? size_t(size) : 1]);
            data = owned.get();
        }
    }
    void* data;
    std::unique_ptr<uint8_t[]> owned;
};

void sleepWhileIdle() { getGlobal<IThreadManager>()->sleep(100); }

}  // namespace

void IInStream::copyTo(IOutStream* out, void* buffer, int32_t bufferSize, ISignal* stopSignal) {
    CopyBuffer chunk(buffer, bufferSize);
    while (!isEndOfStream()) {
        if (stopSignal && stopSignal->isSet()) break;
        int32_t n = read(chunk.data, bufferSize);
        out->write(chunk.data, n);
    }
}

void IOutStream::copyFrom(IInStream* in, void* buffer, int32_t bufferSize, ISignal* stopSignal) {
    CopyBuffer chunk(buffer, bufferSize);
    while (!in->isEndOfStream()) {
        if (stopSignal && stopSignal->isSet()) break;
        int32_t n = in->read(chunk.data, bufferSize);
        // A source whose data arrive later (a pipe) is polled rather than spun on.
        if (n < 1) {
            sleepWhileIdle();
            continue;
        }
        write(chunk.data, n);
    }
}

}  // namespace vesk
