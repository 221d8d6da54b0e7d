// Ready-made previews that a file system may offer for its files, and the streams it opens itself.
#pragma once

#include <cstdint>

#include "vesk/Object.h"
#include "vesk/StreamManager.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace vesk {

class IFilePreview : public virtual IBase {
public:
    virtual P<IURI> getURI() = 0;
    // Empty when the preview's address tells its type.
    virtual String getMimeType() = 0;
};

// Offered by a file object next to IFileObject.
class IFilePreviewObject : public virtual IBase {
public:
    // Null when there is none of that size.
    virtual P<IFilePreview> getPreview(int32_t width, int32_t height) = 0;
};

// Offered by a file system next to IFileSystem when it opens some of its URIs itself.
class IFileSystemStreamSource : public virtual IBase {
public:
    // Null when the global stream manager serves the URI.
    virtual P<IStreamFactory> getStreamFactory(const IURI& uri) = 0;
};

}  // namespace vesk
