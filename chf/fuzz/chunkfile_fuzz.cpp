// Fuzz target of the chunk container that language packs arrive in: a file of any bytes is walked to
// any depth, each chunk opened as a stream or as an iterator and read at places the input picks,
// while the streams of earlier chunks stay open. A damaged file may raise the foundation's errors;
// nothing is read outside the root and nothing asks for more memory than the file holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "chf/ChunkFile.h"
#include "vesk/Exception.h"

namespace {

// The walk's choices, taken from the input's first bytes; zeros once they run out.
struct SChoices {
    const uint8_t* data;
    size_t size;
    size_t next = 0;
    uint8_t take() { return next < size ? data[next++] : 0; }
};

void walk(chf::CChunkIterator* level, SChoices& choices, int depth) {
    std::vector<chf::CChunkStream*> open;
    struct SRelease {
        std::vector<chf::CChunkStream*>& streams;
        ~SRelease() {
            for (chf::CChunkStream* stream : streams) stream->release();
        }
    } release{open};
    for (int count = 0; count < 64 && level->nextChunk(); ++count) {
        const uint8_t choice = choices.take();
        if (choice & 1) {
            if (depth >= 16) continue;
            chf::TRef<chf::CChunkIterator> inner(level->openChunkIterator());
            walk(inner.get(), choices, depth + 1);
            inner->rewind();
            walk(inner.get(), choices, depth + 1);
            continue;
        }
        chf::CChunkStream* stream = level->openChunk();
        open.push_back(stream);
        // All it holds, then a read from a place the input names.
        std::vector<uint8_t> bytes(size_t(stream->bytesAvailable()));
        if (!bytes.empty()) stream->read(bytes.data(), int32_t(bytes.size()));
        stream->seek(int64_t(choices.take()) << (choice >> 4));
        const int64_t available = stream->bytesAvailable();
        if (available > 0) {
            std::vector<uint8_t> part(size_t(std::min<int64_t>(available, choices.take() + 1)));
            stream->read(part.data(), int32_t(part.size()));
        }
        if (choice & 2) {
            // A read past what is left must raise, not touch the root beyond the chunk.
            try {
                uint8_t extra[16];
                stream->read(extra, int32_t(sizeof extra));
            } catch (const vesk::CException&) {
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte says how many of the next bytes steer the walk; the rest is the file.
    const size_t steering = std::min<size_t>(data[0], size - 1);
    SChoices choices{data + 1, steering};
    chf::TRef<chf::CMemoryStream> root(new chf::CMemoryStream(std::vector<uint8_t>(data + 1 + steering, data + size)));
    try {
        chf::TRef<chf::CChunkFile> file(chf::openChunkFile(root.get()));
        walk(file.get(), choices, 0);
        file->rewind();
        walk(file.get(), choices, 0);
    } catch (const vesk::CException&) {
    }
    return 0;
}
