// The BMP saver: uncompressed 32-bit BGRA files, rows bottom-up as a positive height declares.
#pragma once

#include "vesk/gui/ImageManager.h"

namespace vesk::gui {

class CBitmapImageSaver : public CObject, public virtual IImageSaver {
public:
    CBitmapImageSaver();

    // True exactly when no selector is given; the options are ignored.
    bool canSave(const void* selector, const PFrail<IBase>& options = {}) override;
    // Always writes (any RGBA layout is converted on the way) and answers true; stream errors raise.
    bool trySave(const P<IImage>& image, const P<IOutStream>& stream, const void* selector = nullptr,
                 const PFrail<IBase>& options = {}) override;
    // Creates or empties the file, unshared.
    bool trySave(const P<IImage>& image, const IURI& uri, const void* selector = nullptr,
                 const PFrail<IBase>& options = {}) override;
    void save(const P<IImage>& image, const P<IOutStream>& stream, const void* selector = nullptr,
              const PFrail<IBase>& options = {}) override;
    void save(const P<IImage>& image, const IURI& uri, const void* selector = nullptr,
              const PFrail<IBase>& options = {}) override;

private:
    P<IArray> m_extensions;
    P<IArray> m_types;
};

}  // namespace vesk::gui
