// Counts the packets every decoder of the process is sent, our picture module's included: the program
// that includes this (once) defines avcodec_send_packet itself, and its exported definition comes first
// for every library that calls it. The target needs ENABLE_EXPORTS.
#pragma once

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace avcount {

inline std::atomic<long>& packetsSent() {
    static std::atomic<long> count{0};
    return count;
}

}  // namespace avcount

extern "C" __attribute__((visibility("default"))) int avcodec_send_packet(AVCodecContext* codec, const AVPacket* packet) {
    using SendPacket = int (*)(AVCodecContext*, const AVPacket*);
    static const SendPacket real = [] {
        // libavcodec itself, which a module may have loaded privately.
        void* library = dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_NOLOAD);
        if (!library) library = dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW);
        void* symbol = library ? dlsym(library, "avcodec_send_packet") : nullptr;
        if (!symbol) std::abort();
        return reinterpret_cast<SendPacket>(symbol);
    }();
    // The flush at the end carries no packet.
    if (packet) ++avcount::packetsSent();
    return real(codec, packet);
}
