/*
 * Opens streams by URI through a list of registered factories. Each raising open form passes the
 * answer of its try form through orNotFound, so a factory has to supply only the try forms. In the
 * manager those try forms are answered by ask, which walks the factory list under the mutex. A
 * call to openInStream on the manager thus runs through tryOpenInStream and ask to the factories,
 * and only a null at the end of that path becomes an error.
 */
#include "vesk/StreamManager.h"

#include "vesk/Exception.h"
#include "vesk/win32/DiskStream.h"

namespace vesk {

namespace {

// An error raised by the try form never reaches this check, because the argument is evaluated
// first; the caller then sees that error and not CFileNotFoundError.
template <class R>
P<R> orNotFound(P<R> stream, const IURI& uri) {
    if (!stream) throw CFileNotFoundError(&uri);
    return stream;
}

}  // namespace

// The try call is virtual: in CStreamManager it asks the whole list before null is turned into an
// error.
P<IInStream> CStreamFactoryBase::openInStream(const IURI& uri, int32_t shareMode) {
    return orNotFound(tryOpenInStream(uri, shareMode), uri);
}
P<IResetableInStream> CStreamFactoryBase::openResetableInStream(const IURI& uri, int32_t shareMode) {
    return orNotFound(tryOpenResetableInStream(uri, shareMode), uri);
}
P<ISeekableInStream> CStreamFactoryBase::openSeekableInStream(const IURI& uri, int32_t shareMode) {
    return orNotFound(tryOpenSeekableInStream(uri, shareMode), uri);
}
P<IOutStream> CStreamFactoryBase::openOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                bool deleteOnClose) {
    return orNotFound(tryOpenOutStream(uri, shareMode, openMode, deleteOnClose), uri);
}
P<IResetableOutStream> CStreamFactoryBase::openResetableOutStream(const IURI& uri, int32_t shareMode,
                                                                  int32_t openMode, bool deleteOnClose) {
    return orNotFound(tryOpenResetableOutStream(uri, shareMode, openMode, deleteOnClose), uri);
}
P<ISeekableOutStream> CStreamFactoryBase::openSeekableOutStream(const IURI& uri, int32_t shareMode,
                                                                int32_t openMode, bool deleteOnClose) {
    return orNotFound(tryOpenSeekableOutStream(uri, shareMode, openMode, deleteOnClose), uri);
}
P<IIOStream> CStreamFactoryBase::openIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                              bool deleteOnClose) {
    return orNotFound(tryOpenIOStream(uri, shareMode, openMode, deleteOnClose), uri);
}
P<IResetableIOStream> CStreamFactoryBase::openResetableIOStream(const IURI& uri, int32_t shareMode,
                                                                int32_t openMode, bool deleteOnClose) {
    return orNotFound(tryOpenResetableIOStream(uri, shareMode, openMode, deleteOnClose), uri);
}
P<ISeekableIOStream> CStreamFactoryBase::openSeekableIOStream(const IURI& uri, int32_t shareMode,
                                                              int32_t openMode, bool deleteOnClose) {
    return orNotFound(tryOpenSeekableIOStream(uri, shareMode, openMode, deleteOnClose), uri);
}

// Room for ten entries is reserved to avoid early reallocation; it is not a limit.
CStreamManager::CStreamManager() : m_mutex(createMutex()) { m_factories.reserve(10); }

CStreamManager::~CStreamManager() = default;

// Duplicates are not filtered: a factory added twice is counted twice and, while it answers null,
// asked twice. It must not be null, since ask calls through the entry unchecked.
void CStreamManager::addStreamFactory(const P<IStreamFactory>& factory) {
    CMutexLock lock(m_mutex);
    m_factories.push_back(factory);
}

// Matches by identity and drops the first match only, so a factory added twice needs two removals.
// One that is not listed is ignored.
void CStreamManager::removeStreamFactory(const P<IStreamFactory>& factory) {
    CMutexLock lock(m_mutex);
    for (auto it = m_factories.begin(); it != m_factories.end(); ++it) {
        if (it->get() == factory.get()) {
            m_factories.erase(it);
            return;
        }
    }
}

int CStreamManager::count() {
    CMutexLock lock(m_mutex);
    return int(m_factories.size());
}

// A factory that raises ends the search: the error is for the URI it serves.
template <class R, class Call>
P<R> CStreamManager::ask(Call call) {
    // Held while the factories run, so other threads that add, remove, count or open through this
    // manager wait until the search ends.
    CMutexLock lock(m_mutex);
    size_t n = m_factories.size();
    // A factory appended during a call lies beyond n and is not asked this time. The second test
    // keeps the index valid if a call shortens the list: with three listed and one removed by the
    // first call, the loop ends at i = 2.
    for (size_t i = 0; i < n && i < m_factories.size(); ++i) {
        // This reference keeps the factory alive through the call even if it is taken off the list
        // meanwhile.
        P<IStreamFactory> factory = m_factories[i];
        P<R> result = call(factory.get());
        if (result) return result;
    }
    // An empty list ends here too.
    return nullptr;
}

// Capturing by reference is enough, as ask is done with the lambda before it returns. The explicit
// template argument fixes the stream kind that ask hands back.
P<IInStream> CStreamManager::tryOpenInStream(const IURI& uri, int32_t shareMode) {
    return ask<IInStream>([&](IStreamFactory* f) { return f->tryOpenInStream(uri, shareMode); });
}
P<IResetableInStream> CStreamManager::tryOpenResetableInStream(const IURI& uri, int32_t shareMode) {
    return ask<IResetableInStream>([&](IStreamFactory* f) { return f->tryOpenResetableInStream(uri, shareMode); });
}
P<ISeekableInStream> CStreamManager::tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) {
    return ask<ISeekableInStream>([&](IStreamFactory* f) { return f->tryOpenSeekableInStream(uri, shareMode); });
}
P<IOutStream> CStreamManager::tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                               bool deleteOnClose) {
    return ask<IOutStream>(
        [&](IStreamFactory* f) { return f->tryOpenOutStream(uri, shareMode, openMode, deleteOnClose); });
}
P<IResetableOutStream> CStreamManager::tryOpenResetableOutStream(const IURI& uri, int32_t shareMode,
                                                                 int32_t openMode, bool deleteOnClose) {
    return ask<IResetableOutStream>(
        [&](IStreamFactory* f) { return f->tryOpenResetableOutStream(uri, shareMode, openMode, deleteOnClose); });
}
P<ISeekableOutStream> CStreamManager::tryOpenSeekableOutStream(const IURI& uri, int32_t shareMode,
                                                               int32_t openMode, bool deleteOnClose) {
    return ask<ISeekableOutStream>(
        [&](IStreamFactory* f) { return f->tryOpenSeekableOutStream(uri, shareMode, openMode, deleteOnClose); });
}
P<IIOStream> CStreamManager::tryOpenIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                             bool deleteOnClose) {
    return ask<IIOStream>(
        [&](IStreamFactory* f) { return f->tryOpenIOStream(uri, shareMode, openMode, deleteOnClose); });
}
P<IResetableIOStream> CStreamManager::tryOpenResetableIOStream(const IURI& uri, int32_t shareMode,
                                                               int32_t openMode, bool deleteOnClose) {
    return ask<IResetableIOStream>(
        [&](IStreamFactory* f) { return f->tryOpenResetableIOStream(uri, shareMode, openMode, deleteOnClose); });
}
P<ISeekableIOStream> CStreamManager::tryOpenSeekableIOStream(const IURI& uri, int32_t shareMode,
                                                             int32_t openMode, bool deleteOnClose) {
    return ask<ISeekableIOStream>(
        [&](IStreamFactory* f) { return f->tryOpenSeekableIOStream(uri, shareMode, openMode, deleteOnClose); });
}

// The disk factory is listed first, so a factory added later gets a URI only when the disk factory
// answers null for it. The manager is published in out only after its list is filled.
void createStreamManager(P<IStreamManager>& out) {
    P<CStreamManager> manager = create<CStreamManager>();
    manager->addStreamFactory(adopt<IStreamFactory>(new win32::CDiskStreamFactory()));
    out = manager;
}

// Goes to the global manager, so factories listed only in another CStreamManager are not asked. It
// raises and never answers null when the manager's open form is the one in CStreamFactoryBase.
P<IInStream> openInStream(const IURI& uri, int32_t shareMode) {
    return getGlobal<IStreamManager>()->openInStream(uri, shareMode);
}

P<IOutStream> openOutStream(const IURI& uri, int32_t shareMode, int32_t openMode, bool deleteOnClose) {
    return getGlobal<IStreamManager>()->openOutStream(uri, shareMode, openMode, deleteOnClose);
}

P<IIOStream> openIOStream(const IURI& uri, int32_t shareMode, int32_t openMode, bool deleteOnClose) {
    return getGlobal<IStreamManager>()->openIOStream(uri, shareMode, openMode, deleteOnClose);
}

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IStreamManager, vesk::createStreamManager)
