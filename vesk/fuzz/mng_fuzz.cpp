// Fuzz target of the PNG, JNG and MNG loader: any file must load, be refused or raise the foundation's
// errors, quickly, without touching memory outside its buffers and without a crash inside libmng.
// The first state is made, as the image loader makes it, and stepped a few frames, as a player would.
#include <cstddef>
#include <cstdint>

#include "vesk/Exception.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/gui/PngLoader.h"

using namespace vesk;

namespace {

P<IInStream> streamOver(const uint8_t* data, size_t size) {
    auto block = create<CMemoryBlock>(int32_t(size), data);
    return create<CMemoryIOStream>(block, nullptr);
}

}  // namespace

// Pictures up to the loader's bound (2^28 pixels) cost seconds of clearing and composing each, and an
// animation composes up to 60 frames before its first state is ready; the campaign explores more below
// this size. Their headers are still read.
constexpr int64_t kMaxFuzzedPixels = int64_t(1) << 16;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    gui::format::mng::CMNGLoader loader;
    try {
        P<gui::IAnimation> animation =
            static_cast<gui::IAnimationLoader&>(loader).tryLoad(streamOver(data, size), {});
        if (!animation) return 0;
        const gui::CImageSize canvas = animation->getSize();
        if (int64_t(canvas.width) * canvas.height > kMaxFuzzedPixels) return 0;
        P<gui::IAnimationState> state = animation->createState();
        for (int frame = 0; frame < 3 && state->advance(); ++frame) state->getDelay();
        state->getImage();
    } catch (const CException&) {
    }
    return 0;
}
