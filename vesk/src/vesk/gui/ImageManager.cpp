/*
 * Picks, from a list of registered loaders and savers, one that can read or write an image, and
 * gives single-format loaders their shared URI handling. A load first asks the loader mapped to
 * the file extension, then goes through the list, so a misnamed file can still be read. Each try
 * method reports a refusal by its result, and the load and save methods turn that into an
 * exception. Trying several loaders on one stream depends on putting it back to its starting point
 * after each refusal.
 */
#include "vesk/gui/ImageManager.h"

#include "vesk/Exception.h"
#include "vesk/StreamAdapters.h"
#include "vesk/StreamManager.h"
#include "vesk/gui/BmpSaver.h"

namespace vesk::gui {

namespace {

// An item that is not a string gives a null String, which callers must test for; it does not end
// the enumeration.
String nextString(IConstEnum& items) {
    PC<IBase> item = items.nextConst();
    const IString* text = dynamicCast<IString>(item.get());
    return text ? String(const_cast<IString*>(text)) : String();
}

P<IURI> uriOf(const P<IInStream>& stream) { return stream ? stream->getURI() : nullptr; }

// Releases the marker of the stream when the load ends, however it ends.
class CMarkerHolder {
public:
    // A destructor that throws ends the program, and this one may run while a loader's exception
    // is passing through, so a failed release is swallowed.
    ~CMarkerHolder() {
        if (marker) {
            try {
                marker->releaseMarker();
            } catch (...) {
            }
        }
    }
    P<IStreamMarker> marker;
};

}  // namespace

// ---- single-format loader base

P<IImage> CImageLoaderBase::tryLoad(const IURI& uri, const PFrail<IValueList>& options) {
    // The extension is compared before anything is opened, so a URI of another format costs no
    // file access and gives null, not an error.
    P<IConstEnum> extensions = getFileExtensions();
    bool matches = false;
    while (extensions && extensions->hasMore() && !matches) {
        String extension = nextString(*extensions);
        matches = !extension.isNull() && uri.isExtension(extension);
    }
    if (!matches) return nullptr;
    P<ISeekableInStream> stream = getGlobal<IStreamManager>()->openSeekableInStream(uri, 1);
    // The conversion to the plain stream type selects the stream overload, where the format itself
    // is read.
    return tryLoad(P<IInStream>(stream), options);
}

P<IImage> CImageLoaderBase::load(const P<IInStream>& stream, const PFrail<IValueList>& options) {
    P<IImage> image = tryLoad(stream, options);
    if (!image) throw CFileFormatNotSupportedError(uriOf(stream).get());
    return image;
}

P<IImage> CImageLoaderBase::load(const IURI& uri, const PFrail<IValueList>& options) {
    P<IImage> image = tryLoad(uri, options);
    if (!image) throw CFileFormatNotSupportedError(&uri);
    return image;
}

// ---- manager

CImageManager::CImageManager() : m_loaders(createArray(10)), m_savers(createArray(10)) {}

CImageManager::~CImageManager() = default;

IImageLoader* CImageManager::loaderAt(int32_t index) const {
    return dynamicCast<IImageLoader>(m_loaders->get(index));
}

// Keys are in lower case, so ".GIF" finds a loader registered for ".gif". Only case is evened out:
// the text must otherwise have the form the loaders report.
IImageLoader* CImageManager::loaderForExtension(const String& extension) const {
    if (extension.isNull() || extension.isEmpty()) return nullptr;
    auto found = m_extensions.find(extension.toLower());
    return found == m_extensions.end() ? nullptr : found->second;
}

void CImageManager::addLoader(const P<IImageLoader>& loader) {
    if (!loader) return;
    m_loaders->add(loader.get());
    P<IConstEnum> extensions = loader->getFileExtensions();
    while (extensions && extensions->hasMore()) {
        String extension = nextString(*extensions);
        if (extension.isNull()) continue;
        // A later loader takes over an extension already mapped. If two report ".gif", the second
        // is asked first and the other is reached only through the list.
        m_extensions[extension.toLower()] = loader.get();
    }
}

void CImageManager::removeLoader(const P<IImageLoader>& loader) {
    if (!loader) return;
    m_loaders->remove(loader.get());
    // The map holds plain pointers and one loader may stand under several extensions, so all
    // entries are dropped. Remaining loaders are still found through the list.
    m_extensions.clear();
}

void CImageManager::addSaver(const P<IImageSaver>& saver) {
    if (saver) m_savers->add(saver.get());
}

void CImageManager::removeSaver(const P<IImageSaver>& saver) {
    if (saver) m_savers->remove(saver.get());
}

P<IImage> CImageManager::tryLoad(const P<IInStream>& given, const PFrail<IValueList>& options) {
    if (!given) throw CInvalidArgError(String("stream"), String("tryLoad"), this);
    P<IInStream> stream = given;
    const int32_t count = m_loaders->getCount();
    IResetableInStream* resetable = dynamicCast<IResetableInStream>(stream);
    // With more than one loader a refused attempt must be undone, so a stream without reset is
    // wrapped in one that offers it.
    if (!resetable && count > 1) {
        P<CResetableInStreamEmulator> emulator = create<CResetableInStreamEmulator>(stream);
        stream = emulator;
        resetable = emulator.get();
    }
    // Declared after the stream so that it is destroyed first: the marker is released while the
    // stream, or its wrapper, still exists.
    CMarkerHolder holder;

    P<IURI> uri = stream->getURI();
    if (uri && uri->hasExtension()) {
        if (IImageLoader* loader = loaderForExtension(uri->getExtension())) {
            if (resetable) holder.marker = resetable->createMarker();
            P<IImage> image = loader->tryLoad(stream, options);
            if (image) return image;
            if (holder.marker) resetable->reset(holder.marker.get());
        }
    }

    // Newest first. One marker, taken before the first read, serves every reset, including one
    // left by the extension attempt. With three loaders and no such attempt, it is made before
    // index 2, and the stream is reset after 2 and 1 but not after 0, since nobody reads it then.
    for (int32_t i = count - 1; i >= 0; --i) {
        IImageLoader* loader = loaderAt(i);
        if (!loader) continue;
        bool last = i == 0;
        if (!last && !holder.marker && resetable) holder.marker = resetable->createMarker();
        P<IImage> image = loader->tryLoad(stream, options);
        if (image) return image;
        if (!last && holder.marker) resetable->reset(holder.marker.get());
    }
    return nullptr;
}

// No marker is needed, as each loader gets the URI and not a shared stream. The list runs oldest
// first here, the reverse of the stream overload, and may ask the extension's loader a second
// time.
P<IImage> CImageManager::tryLoad(const IURI& uri, const PFrail<IValueList>& options) {
    if (uri.hasExtension()) {
        if (IImageLoader* loader = loaderForExtension(uri.getExtension())) {
            P<IImage> image = loader->tryLoad(uri, options);
            if (image) return image;
        }
    }
    const int32_t count = m_loaders->getCount();
    for (int32_t i = 0; i < count; ++i) {
        IImageLoader* loader = loaderAt(i);
        if (!loader) continue;
        P<IImage> image = loader->tryLoad(uri, options);
        if (image) return image;
    }
    // Differs from the stream overload, which returns null when every loader refuses.
    throw CError(String("could not find a valid image loader for uri: ") + uri.toString());
}

P<IImage> CImageManager::load(const P<IInStream>& stream, const PFrail<IValueList>& options) {
    P<IImage> image = tryLoad(stream, options);
    if (!image) throw CFileFormatNotSupportedError(uriOf(stream).get());
    return image;
}

P<IImage> CImageManager::load(const IURI& uri, const PFrail<IValueList>& options) {
    P<IImage> image = tryLoad(uri, options);
    if (!image) throw CFileFormatNotSupportedError(&uri);
    return image;
}

// Extensions reported by several loaders appear once for each of them.
P<IConstEnum> CImageManager::getFileExtensions() {
    P<IArray> all = createArray(10);
    const int32_t count = m_loaders->getCount();
    for (int32_t i = 0; i < count; ++i) {
        IImageLoader* loader = loaderAt(i);
        if (!loader) continue;
        P<IConstEnum> extensions = loader->getFileExtensions();
        while (extensions && extensions->hasMore()) {
            PC<IBase> item = extensions->nextConst();
            all->add(const_cast<IBase*>(item.get()));
        }
    }
    return all->getConstEnum();
}

bool CImageManager::canSave(const void* selector, const PFrail<IBase>& options) {
    for (int32_t i = m_savers->getCount() - 1; i >= 0; --i) {
        IImageSaver* saver = dynamicCast<IImageSaver>(m_savers->get(i));
        if (saver && saver->canSave(selector, options)) return true;
    }
    return false;
}

// Savers are asked newest first, and one that accepts the selector may still return false, which
// passes the image on. The next saver continues on the same stream, so a refusal has to come
// before any output.
bool CImageManager::trySave(const P<IImage>& image, const P<IOutStream>& stream, const void* selector,
                            const PFrail<IBase>& options) {
    for (int32_t i = m_savers->getCount() - 1; i >= 0; --i) {
        IImageSaver* saver = dynamicCast<IImageSaver>(m_savers->get(i));
        if (saver && saver->canSave(selector, options) && saver->trySave(image, stream, selector, options))
            return true;
    }
    return false;
}

bool CImageManager::trySave(const P<IImage>& image, const IURI& uri, const void* selector,
                            const PFrail<IBase>& options) {
    for (int32_t i = m_savers->getCount() - 1; i >= 0; --i) {
        IImageSaver* saver = dynamicCast<IImageSaver>(m_savers->get(i));
        if (saver && saver->canSave(selector, options) && saver->trySave(image, uri, selector, options)) return true;
    }
    return false;
}

void CImageManager::save(const P<IImage>& image, const P<IOutStream>& stream, const void* selector,
                         const PFrail<IBase>& options) {
    // The temporary URI reference lives until the exception is constructed, so the plain pointer
    // is valid there.
    if (!trySave(image, stream, selector, options))
        throw CFileFormatNotSupportedError(stream ? stream->getURI().get() : nullptr);
}

void CImageManager::save(const P<IImage>& image, const IURI& uri, const void* selector,
                         const PFrail<IBase>& options) {
    if (!trySave(image, uri, selector, options)) throw CFileFormatNotSupportedError(&uri);
}

// A new manager has one saver and no loaders. Until a loader is added, loading from a stream finds
// nothing and loading from a URI throws.
void createImageManager(P<IImageManager>& out) {
    P<CImageManager> manager = create<CImageManager>();
    manager->addSaver(create<CBitmapImageSaver>());
    out = manager;
}

}  // namespace vesk::gui

VESK_DEFINE_GLOBAL(vesk::gui::IImageManager, vesk::gui::createImageManager)
