// The JPEG image loader over libjpeg, and what the picture loaders share: the extension test and the
// bounds that a file's header must keep before anything is allocated for it.
#pragma once

#include <cstdint>

#include "vesk/gui/ImageManager.h"

namespace vesk::gui::format {

// Pictures beyond this many pixels are refused before their buffers are made (1 GiB at 4 bytes).
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
// What a decoder library may take for one picture.
constexpr long kMaxDecoderMemory = 1L << 30;

// The loader's own extensions in order, each compared with the URI's without regard to case.
bool hasLoaderExtension(IImageLoader& loader, const IURI* uri);
// The stream's URI, or null when it has none or cannot tell.
P<IURI> getStreamURI(IInStream* stream);
// An enumerator over the given extensions, built from a fresh array.
P<IConstEnum> makeExtensionEnum(std::initializer_list<const char16_t*> extensions);

}  // namespace vesk::gui::format

namespace vesk::gui::format::jpg {

class CJPGLoader : public CObject, public virtual IImageLoader {
public:
    P<IImage> tryLoad(const P<IInStream>& stream, const PFrail<IValueList>& options) override;
    P<IImage> tryLoad(const IURI& uri, const PFrail<IValueList>& options) override;
    P<IImage> load(const P<IInStream>& stream, const PFrail<IValueList>& options) override;
    P<IImage> load(const IURI& uri, const PFrail<IValueList>& options) override;
    P<IConstEnum> getFileExtensions() override;
};

}  // namespace vesk::gui::format::jpg
