// The codec contracts (image loaders and savers) and the image manager that delegates to the
// registered codecs, so a caller never needs to know which one reads a file.
#pragma once

#include <map>

#include "vesk/Array.h"
#include "vesk/Enum.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Stream.h"
#include "vesk/String.h"
#include "vesk/URI.h"
#include "vesk/ValueList.h"
#include "vesk/gui/RGBAImage.h"

namespace vesk::gui {

// Options carry loader-specific settings by name ("width", "height", ...); they may be absent.
class IImageLoader : public virtual IBase {
public:
    // Null when the data is not in this loader's format.
    virtual P<IImage> tryLoad(const P<IInStream>& stream, const PFrail<IValueList>& options = {}) = 0;
    virtual P<IImage> tryLoad(const IURI& uri, const PFrail<IValueList>& options = {}) = 0;
    // CFileFormatNotSupportedError instead of null.
    virtual P<IImage> load(const P<IInStream>& stream, const PFrail<IValueList>& options = {}) = 0;
    virtual P<IImage> load(const IURI& uri, const PFrail<IValueList>& options = {}) = 0;
    // Strings, each an extension with its dot (".jpg").
    virtual P<IConstEnum> getFileExtensions() = 0;
};

// The selector (null when none) and the options are passed on unchanged.
class IImageSaver : public virtual IBase {
public:
    virtual bool canSave(const void* selector, const PFrail<IBase>& options = {}) = 0;
    virtual bool trySave(const P<IImage>& image, const P<IOutStream>& stream, const void* selector = nullptr,
                         const PFrail<IBase>& options = {}) = 0;
    virtual bool trySave(const P<IImage>& image, const IURI& uri, const void* selector = nullptr,
                         const PFrail<IBase>& options = {}) = 0;
    // CFileFormatNotSupportedError instead of false.
    virtual void save(const P<IImage>& image, const P<IOutStream>& stream, const void* selector = nullptr,
                      const PFrail<IBase>& options = {}) = 0;
    virtual void save(const P<IImage>& image, const IURI& uri, const void* selector = nullptr,
                      const PFrail<IBase>& options = {}) = 0;
};

// For loaders of one format: the URI forms check the extension against the loader's list and open
// the URI as a seekable stream; the raising forms follow from the try forms.
class CImageLoaderBase : public CObject, public virtual IImageLoader {
public:
    using IImageLoader::tryLoad;
    P<IImage> tryLoad(const IURI& uri, const PFrail<IValueList>& options = {}) override;
    P<IImage> load(const P<IInStream>& stream, const PFrail<IValueList>& options = {}) override;
    P<IImage> load(const IURI& uri, const PFrail<IValueList>& options = {}) override;
};

// Registration happens on the GUI thread at start-up, before any loading; loading from several threads
// at once is then safe because it only reads the lists.
class IImageManager : public virtual IImageLoader, public virtual IImageSaver {
public:
    virtual void addLoader(const P<IImageLoader>& loader) = 0;
    virtual void removeLoader(const P<IImageLoader>& loader) = 0;
    virtual void addSaver(const P<IImageSaver>& saver) = 0;
    virtual void removeSaver(const P<IImageSaver>& saver) = 0;
};

class CImageManager : public CObject, public virtual IImageManager {
public:
    CImageManager();
    ~CImageManager() override;

    // By the stream's extension first, then probing the loaders newest first, the stream reset between
    // probes (a stream that cannot reset is recorded while several loaders may need it).
    P<IImage> tryLoad(const P<IInStream>& stream, const PFrail<IValueList>& options = {}) override;
    // By the extension first, then every loader oldest first; CError when none reads it.
    P<IImage> tryLoad(const IURI& uri, const PFrail<IValueList>& options = {}) override;
    P<IImage> load(const P<IInStream>& stream, const PFrail<IValueList>& options = {}) override;
    P<IImage> load(const IURI& uri, const PFrail<IValueList>& options = {}) override;
    // Every loader's extensions in loader order, duplicates kept.
    P<IConstEnum> getFileExtensions() override;

    // The savers are asked newest first.
    bool canSave(const void* selector, const PFrail<IBase>& options = {}) override;
    bool trySave(const P<IImage>& image, const P<IOutStream>& stream, const void* selector = nullptr,
                 const PFrail<IBase>& options = {}) override;
    bool trySave(const P<IImage>& image, const IURI& uri, const void* selector = nullptr,
                 const PFrail<IBase>& options = {}) override;
    void save(const P<IImage>& image, const P<IOutStream>& stream, const void* selector = nullptr,
              const PFrail<IBase>& options = {}) override;
    void save(const P<IImage>& image, const IURI& uri, const void* selector = nullptr,
              const PFrail<IBase>& options = {}) override;

    // A later loader takes over the extensions an earlier one listed.
    void addLoader(const P<IImageLoader>& loader) override;
    // Empties the extension map: later look-ups fall back to probing.
    void removeLoader(const P<IImageLoader>& loader) override;
    void addSaver(const P<IImageSaver>& saver) override;
    void removeSaver(const P<IImageSaver>& saver) override;

private:
    IImageLoader* loaderAt(int32_t index) const;
    IImageLoader* loaderForExtension(const String& extension) const;

    P<IArray> m_loaders;
    P<IArray> m_savers;
    // Plain pointers: the loaders array keeps the loaders alive.
    std::map<String, IImageLoader*, StringLess> m_extensions;
};

// The creator of the global image manager: an empty manager with the BMP saver; the application adds
// the loaders.
void createImageManager(P<IImageManager>& out);

}  // namespace vesk::gui

VESK_DECLARE_GLOBAL(vesk::gui::IImageManager)
