// Fuzz target of the media client's stream readers and of the log's XML text: any input must read or
// raise a foundation error, and never touch memory outside its buffers. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/common/AudioChunk.h"
#include "kmf2/common/PluginModule.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/MemoryStream.h"

namespace {

// Wraps the raw bytes in a block, a memory stream and a data reader. An empty body is allowed and
// shows up as a failed read later.
vesk::P<vesk::CDataInStream> readerOver(const uint8_t* data, size_t size) {
    vesk::P<vesk::IMemoryBlock> block(vesk::adopt(new vesk::CMemoryBlock(int32_t(size), data)));
    return vesk::create<vesk::CDataInStream>(vesk::adopt<vesk::IInStream>(new vesk::CMemoryIOStream(block)));
}

// Serialises into a stream that is thrown away. The point is to run the writer over whatever state
// the reader accepted, since a bad size may only show there.
void writeBack(vesk::ISerializable* object) {
    vesk::P<vesk::CMemoryIOStream> memory = vesk::create<vesk::CMemoryIOStream>();
    vesk::P<vesk::CDataOutStream> out = vesk::create<vesk::CDataOutStream>(vesk::P<vesk::IOutStream>(memory));
    object->serialize(out.get());
}

void usePicture(kmf2::common::IKMFPictureInt* picture) {
    picture->toRGBPicture();
    // Clears the lowest bit, so that a width of 11 asks for 10 columns; layouts that share colour
    // between two neighbouring pixels need even widths.
    const int32_t w = picture->getWidth() & ~1, h = picture->getHeight();
    for (int32_t plane = 0; plane < 3; ++plane) picture->getImagePlane(plane, 0, 0, w, h);
    // Starts one pixel in from the corner, an odd position. A 10 by 6 picture passes 1, 1, 9, 5;
    // the guard keeps the last two values at 1 or more.
    if (w >= 2 && h >= 2) picture->getImageRect(1, 1, w - 1, h - 1);
    // Comes after the plane and rectangle calls, so that those work on the picture as it was read.
    picture->reduceToQuarter();
    writeBack(picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both header bytes must exist before they are read and before size - 2 is taken, which would
    // wrap round for a smaller unsigned size.
    if (size < 2) return 0;
    static vesk::P<vesk::IMemoryManager> memory = vesk::makeMemoryManager();
    const uint8_t* body = data + 2;
    const size_t length = size - 2;
    try {
        vesk::P<vesk::CDataInStream> in = readerOver(body, length);
        // The remainder maps every byte to a reader, so no input is wasted: 13 gives 6 and goes to
        // the default branch. The numbers must stay in step with the selectors that make_seeds
        // writes.
        switch (data[0] % 7) {
            case 0: {
                vesk::P<kmf2::common::IKMFPictureInt> picture =
                    kmf2::common::makeEmptyPicture(1 + data[1] % 4, memory.get());
                // A reader may refuse by returning false as well as by raising an error; the
                // object is used only after true.
                if (picture->deserialize(in.get())) usePicture(picture.get());
                break;
            }
            case 1: {
                vesk::P<kmf2::audio::CAudioChunk> chunk = vesk::create<kmf2::audio::CAudioChunk>(0.0, nullptr);
                if (chunk->deserialize(in.get())) writeBack(chunk.get());
                break;
            }
            case 2: {
                vesk::P<kmf2::audio::CAudioChunkRemote> chunk =
                    vesk::create<kmf2::audio::CAudioChunkRemote>(memory.get(), nullptr);
                if (chunk->deserialize(in.get())) writeBack(chunk.get());
                break;
            }
            case 3: {
                vesk::P<kmf2::audio::CKMFContextAudio> context = kmf2::audio::makeContextAudio();
                if (context->deserialize(in.get())) writeBack(context.get());
                break;
            }
            case 4: {
                vesk::P<kmf2::common::CPluginExtensions> list = vesk::create<kmf2::common::CPluginExtensions>();
                if (list->deserialize(in.get())) writeBack(list.get());
                break;
            }
            case 5: {
                vesk::P<kmf2::common::CAudioStreamInfos> infos = vesk::create<kmf2::common::CAudioStreamInfos>();
                if (infos->deserialize(in.get())) writeBack(infos.get());
                break;
            }
            default: {
                vesk::P<kmf2::common::ILogManager> log = kmf2::common::makeLogManager();
                // The length is passed explicitly, so zero bytes inside the input are part of the
                // text and do not end it.
                log->logXmlText(data[1] % 4, vesk::String::fromStdString(std::string(reinterpret_cast<const char*>(body), length)));
                log->getXml();
                break;
            }
        }
    } catch (const vesk::CException&) {
        // Refused input is the expected answer.
    }
    return 0;
}
