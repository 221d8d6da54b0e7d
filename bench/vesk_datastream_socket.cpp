// One 8 MB memory block per iteration from a writer thread to the reader over a Unix socket pair:
// through the typed data stream (the block serialises itself) and as raw bytes of the same length.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

#include "vesk/DataStreamImpl.h"
#include "vesk/MemoryBlock.h"
#include "vesk/win32/SocketStream.h"

using namespace vesk;

namespace {

// 8,388,608 bytes, which fits the int32_t that the block's size is compared with.
constexpr int32_t kBlockSize = 8 * 1024 * 1024;

// There is no destructor, so the pair never closes its descriptors: BM_RawSocketBytes closes them
// itself, while BM_DataStreamBlock hands them to its socket handles.
struct SocketPair {
    SocketPair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
        a = fds[0];
        b = fds[1];
    }
    int a, b;
};

void BM_DataStreamBlock(benchmark::State& state) {
    SocketPair pair;
    P<win32::CSocketHandle> writerSocket(adopt(new win32::CSocketHandle(pair.a)));
    P<win32::CSocketHandle> readerSocket(adopt(new win32::CSocketHandle(pair.b)));
    P<CDataOutStream> out = create<CDataOutStream>(adopt<IOutStream>(new win32::CSocketOutStream(writerSocket)));
    P<CDataInStream> in = create<CDataInStream>(adopt<IInStream>(new win32::CSocketInStream(readerSocket)));
    P<CMemoryBlock> block = create<CMemoryBlock>(kBlockSize);
    std::memset(block->getData(), 0x5A, size_t(kBlockSize));
    P<CMemoryBlock> received = create<CMemoryBlock>();
    for (auto _ : state) {
        // The block is far larger than a socket buffer normally holds, so writing it on the
        // reading thread would block before any read began. Starting and joining the thread count
        // towards the time.
        std::thread writer([&] { out->writeObject(block.get()); });
        in->readObject(received.get());
        writer.join();
        benchmark::DoNotOptimize(received->getData()[kBlockSize - 1]);
    }
    // Checked once after the loop, so it sees the size left by the last read.
    if (received->getSize() != kBlockSize) state.SkipWithError("short block");
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlockSize);
}

void BM_RawSocketBytes(benchmark::State& state) {
    SocketPair pair;
    std::vector<uint8_t> block(size_t(kBlockSize), 0x5A);
    std::vector<uint8_t> received(size_t(kBlockSize), 0);
    for (auto _ : state) {
        std::thread writer([&] {
            const uint8_t* p = block.data();
            size_t left = block.size();
            while (left > 0) {
                // A stream socket may take only part of the data, hence the loop over what is
                // left. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE
                // that would end the process.
                ssize_t n = ::send(pair.a, p, left, MSG_NOSIGNAL);
                if (n <= 0) return;
                p += n;
                left -= size_t(n);
            }
        });
        size_t got = 0;
        while (got < received.size()) {
            // MSG_WAITALL asks for the whole remainder in one call, but a signal can still cut it
            // short, so the loop carries on from got.
            ssize_t n = ::recv(pair.b, received.data() + got, received.size() - got, MSG_WAITALL);
            if (n <= 0) break;
            got += size_t(n);
        }
        writer.join();
        benchmark::DoNotOptimize(received.back());
    }
    ::close(pair.a);
    ::close(pair.b);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlockSize);
}

}  // namespace

// Real time is used because the work is split over two threads, and the default CPU time would
// cover only the reading one.
BENCHMARK(BM_DataStreamBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawSocketBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
