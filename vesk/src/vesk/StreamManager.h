// Streams opened by address through the registered stream factories.
#pragma once

#include <vector>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/Stream.h"

namespace vesk {

// Share modes: 0 exclusive, 1 others may read, 2 others may read and write.
// Open modes: 1 open existing, 2 create or truncate, 3 open or create.
class IStreamFactory : public virtual IBase {
public:
    // A try form answers null when the factory does not serve the URI, and raises when it serves it but fails.
    virtual P<IInStream> tryOpenInStream(const IURI& uri, int32_t shareMode) = 0;
    // The raising counterpart of the try form above. Callers that can go on without the stream use
    // the try form; the others use this one and need no null check with factories built on
    // CStreamFactoryBase.
    virtual P<IInStream> openInStream(const IURI& uri, int32_t shareMode) = 0;
    // Every stream kind has its own pair of methods, because the kind is fixed by the return type.
    // Nothing in this interface falls back from one kind to another.
    virtual P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, int32_t shareMode) = 0;
    virtual P<IResetableInStream> openResetableInStream(const IURI& uri, int32_t shareMode) = 0;
    virtual P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) = 0;
    virtual P<ISeekableInStream> openSeekableInStream(const IURI& uri, int32_t shareMode) = 0;

    // The writing forms add an open mode and deleteOnClose. Neither has a default, so the caller
    // decides each time whether an existing file is kept, truncated or required.
    virtual P<IOutStream> tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                           bool deleteOnClose) = 0;
    virtual P<IOutStream> openOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                        bool deleteOnClose) = 0;
    virtual P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                             bool deleteOnClose) = 0;
    virtual P<IResetableOutStream> openResetableOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                          bool deleteOnClose) = 0;
    virtual P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                           bool deleteOnClose) = 0;
    virtual P<ISeekableOutStream> openSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                        bool deleteOnClose) = 0;

    // The reading and writing forms take the same arguments as the writing ones, in the same
    // order.
    virtual P<IIOStream> tryOpenIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                         bool deleteOnClose) = 0;
    virtual P<IIOStream> openIOStream(const IURI& uri, int32_t shareMode, int32_t openMode, bool deleteOnClose) = 0;
    virtual P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                           bool deleteOnClose) = 0;
    virtual P<IResetableIOStream> openResetableIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                        bool deleteOnClose) = 0;
    virtual P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                         bool deleteOnClose) = 0;
    virtual P<ISeekableIOStream> openSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                      bool deleteOnClose) = 0;
};

// The raising forms of a factory: each asks its try form and raises CFileNotFoundError on null.
class CStreamFactoryBase : public CObject, public virtual IStreamFactory {
public:
    // A derived factory implements the nine try forms and inherits these nine. Overriding a
    // raising form as well could make the two answers for one URI disagree.
    P<IInStream> openInStream(const IURI& uri, int32_t shareMode) override;
    P<IResetableInStream> openResetableInStream(const IURI& uri, int32_t shareMode) override;
    P<ISeekableInStream> openSeekableInStream(const IURI& uri, int32_t shareMode) override;
    P<IOutStream> openOutStream(const IURI& uri, int32_t shareMode, int32_t openMode, bool deleteOnClose) override;
    P<IResetableOutStream> openResetableOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                  bool deleteOnClose) override;
    P<ISeekableOutStream> openSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                bool deleteOnClose) override;
    P<IIOStream> openIOStream(const IURI& uri, int32_t shareMode, int32_t openMode, bool deleteOnClose) override;
    P<IResetableIOStream> openResetableIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                bool deleteOnClose) override;
    P<ISeekableIOStream> openSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                              bool deleteOnClose) override;
};

// A manager is itself a factory, so it can be passed wherever a factory is wanted or be listed in
// another manager. It must not be listed in itself, directly or through another, as its search
// would come back to itself. The virtual base gives CStreamManager a single factory part, which
// lets the raising forms of CStreamFactoryBase fulfil this interface too.
class IStreamManager : public virtual IStreamFactory {
public:
    // In CStreamManager the order of the additions decides which factory wins when several serve
    // the same URI.
    virtual void addStreamFactory(const P<IStreamFactory>& factory) = 0;
    // Takes the same object that was added; an equal but separate factory does not match in
    // CStreamManager.
    virtual void removeStreamFactory(const P<IStreamFactory>& factory) = 0;
};

// Asks the listed factories in registration order; the first that serves the URI answers.
class CStreamManager : public CStreamFactoryBase, public virtual IStreamManager {
public:
    // Starts with an empty list: until a factory is added, the try forms answer null and the open
    // forms raise.
    CStreamManager();
    ~CStreamManager() override;

    void addStreamFactory(const P<IStreamFactory>& factory) override;
    void removeStreamFactory(const P<IStreamFactory>& factory) override;

    // The inherited open forms land in these overrides, so a change to the search affects both
    // forms alike.
    P<IInStream> tryOpenInStream(const IURI& uri, int32_t shareMode) override;
    P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, int32_t shareMode) override;
    P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) override;
    P<IOutStream> tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                   bool deleteOnClose) override;
    P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                     bool deleteOnClose) override;
    P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                   bool deleteOnClose) override;
    P<IIOStream> tryOpenIOStream(const IURI& uri, int32_t shareMode, int32_t openMode, bool deleteOnClose) override;
    P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                   bool deleteOnClose) override;
    P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                 bool deleteOnClose) override;

    // The number of listed factories.
    int count();

private:
    // R is the stream interface wanted, and Call takes an IStreamFactory* and returns a P<R>. The
    // body is in the .cpp, which is enough because the template is private and used only there.
    template <class R, class Call>
    P<R> ask(Call call);

    // Guards m_factories in every method that touches the list, and stays locked while ask calls
    // the factories.
    P<IMutex> m_mutex;
    // Kept in asking order. Each entry holds a reference, so a factory lives at least until it is
    // removed or the manager goes.
    std::vector<P<IStreamFactory>> m_factories;
};

// The creator of the global stream manager: a manager with the disk stream factory listed.
void createStreamManager(P<IStreamManager>& out);

// Shortcuts to the raising forms of the global manager, for callers that hold no manager of their
// own.
P<IInStream> openInStream(const IURI& uri, int32_t shareMode);
P<IOutStream> openOutStream(const IURI& uri, int32_t shareMode, int32_t openMode, bool deleteOnClose);
P<IIOStream> openIOStream(const IURI& uri, int32_t shareMode, int32_t openMode, bool deleteOnClose);

}  // namespace vesk

// Stands outside the namespace, hence the qualified name; it goes with the definition at the end
// of the .cpp.
VESK_DECLARE_GLOBAL(vesk::IStreamManager)
