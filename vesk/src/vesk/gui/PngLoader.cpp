/*
 * Loads PNG, JNG and MNG files through libmng, as still images or as animations. A first pass
 * reads only the header, after which the whole file is kept in memory and its picture sizes are
 * checked. Display contexts then play that copy, each with its own libmng handle, canvas and
 * clock, and a state steps through one context and swaps it on rewind. The clock is a plain number
 * that moves when a context is advanced, so waiting between frames is left to the caller. Calls
 * that let libmng allocate or free run inside a CAllocationScope for the handle's set.
 */
#include "vesk/gui/PngLoader.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_set>

// The shared library is built with every feature; its header shows them only to users of the shared object.
#define MNG_USE_SO
#include <libmng.h>

#include "vesk/StreamManager.h"
#include "vesk/gui/JpegLoader.h"

namespace vesk::gui::format::mng {

namespace {

constexpr mng_uint32 kCanvasRGBA8 = MNG_CANVAS_RGBA8;
// Both limits count resumes over one-tick delays, the first while a context is built and the
// second in a single advance.
constexpr int kStepsWhileBuilding = 50;
constexpr int kStepsPerAdvance = 10;
// Canvas pixels that one call may compose before it stops taking further one-tick steps: on a large
// canvas, 50 frames of 1 ms would otherwise cost minutes. The first frame of a call is always composed.
constexpr uint64_t kPixelsPerCall = uint64_t(1) << 26;

// libmng loses some of its buffers when a JPEG inside it fails. While libmng works for a handle, the
// buffers it takes are noted in that handle's set, and what is left once the handle is cleaned up is freed.
thread_local std::unordered_set<void*>* t_allocations = nullptr;

// Must not outlive the set it points to, so the set is declared first or is a member. Restoring
// the earlier pointer makes scopes nest: when the constructor of CMNGAnimationContext fails, close
// opens a second scope inside the first.
class CAllocationScope {
public:
    explicit CAllocationScope(std::unordered_set<void*>& allocations) : m_saved(t_allocations) {
        t_allocations = &allocations;
    }
    ~CAllocationScope() { t_allocations = m_saved; }
    CAllocationScope(const CAllocationScope&) = delete;
    CAllocationScope& operator=(const CAllocationScope&) = delete;

private:
    std::unordered_set<void*>* m_saved;
};

// May run only after mng_cleanup, since until then libmng can still use these buffers. It calls
// std::free directly because freeMemory would erase from the set during the walk if a scope is
// open.
void freeLeftovers(std::unordered_set<void*>& allocations) {
    for (void* pointer : allocations) std::free(pointer);
    allocations.clear();
}

// libmng sizes its own buffers from the chunks; one request beyond this is answered as out of memory.
extern "C" mng_ptr allocateZeroed(mng_size_t length) {
    if (length > mng_size_t(kMaxDecoderMemory)) return nullptr;
    // A request for 0 bytes gets one byte, so that null can only mean failure.
    void* pointer = std::calloc(1, length ? length : 1);
    if (pointer && t_allocations) {
        // Noting the buffer can itself run out of memory. No exception may pass through libmng's C
        // code, so the buffer is given back and null reported instead.
        try {
            t_allocations->insert(pointer);
        } catch (...) {
            std::free(pointer);
            return nullptr;
        }
    }
    return pointer;
}
extern "C" void freeMemory(mng_ptr pointer, mng_size_t) {
    // A buffer that libmng frees itself must leave the set, or freeLeftovers would free it a
    // second time.
    if (pointer && t_allocations) t_allocations->erase(pointer);
    std::free(pointer);
}
extern "C" mng_bool traceNothing(mng_handle, mng_int32, mng_int32, mng_pchar) { return MNG_TRUE; }
extern "C" mng_bool openStream(mng_handle) { return MNG_TRUE; }
extern "C" mng_bool closeStream(mng_handle) { return MNG_TRUE; }

String errorText(mng_pchar text) { return text ? String::copyFromLatin1(text, -1) : String::makeEmpty(); }

// A side of 0 holds no picture but still costs libmng a row buffer or a callback per row.
constexpr uint32_t kMaxSide = 65535;
// MEND passes that one display call may make without asking for a timer: a TERM that repeats without
// delay loops inside libmng, where the step limits cannot reach it.
constexpr uint32_t kMaxLoopsWithoutDelay = 1000;

bool pictureFits(mng_uint32 width, mng_uint32 height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           uint64_t(width) * uint64_t(height) <= kMaxPixels;
}

// Chunk numbers are big-endian: the bytes 00 00 01 00 give 256. The casts come before the shifts
// so that a high first byte does not land in the sign bit of an int.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// libmng sizes each embedded picture of an MNG from its own header, not from the MHDR: every IHDR, JHDR
// and BASI must fit the bound and the canvas before libmng is asked to show the file.
bool embeddedPicturesFit(const uint8_t* data, size_t size, uint32_t canvasWidth, uint32_t canvasHeight) {
    static const uint8_t kMngSignature[8] = {0x8A, 'M', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Other files pass here: the size in their own header has already been checked by read.
    if (size < 8 || std::memcmp(data, kMngSignature, 8) != 0) return true;
    // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte checksum, hence the step of
    // length + 12. An IHDR at 8 with 13 bytes has its body at 16, and the next chunk starts at 33.
    for (size_t at = 8; at + 8 <= size;) {
        const uint32_t length = be32(data + at);
        const uint8_t* type = data + at + 4;
        // The loop condition guarantees 8 bytes from here, so the subtraction cannot wrap. A chunk
        // that claims more than is left ends the walk.
        if (length > size - at - 8) break;
        const uint8_t* body = data + at + 8;
        // All three types start their body with width and height, 4 bytes each, so a shorter body
        // is not read.
        if (length >= 8 && (std::memcmp(type, "IHDR", 4) == 0 || std::memcmp(type, "JHDR", 4) == 0 ||
                            std::memcmp(type, "BASI", 4) == 0)) {
            const uint32_t width = be32(body), height = be32(body + 4);
            if (!pictureFits(width, height) || width > canvasWidth || height > canvasHeight) return false;
        }
        at += size_t(length) + 12;
    }
    return true;
}

}  // namespace

// ---- CMNGError

CMNGError::CMNGError(int32_t code, const String& text)
    : CError(text.get() ? text : String::makeEmpty(), String(u"MNG Error")), m_code(code) {}

// ---- reading pass

struct MNGReadCallbacks {
    // The user data is the object handed to mng_initialize. The callbacks are entered from C code,
    // so they catch what they can and answer with a result.
    static CMNGAnimation* of(mng_handle handle) { return static_cast<CMNGAnimation*>(mng_get_userdata(handle)); }

    static mng_bool readData(mng_handle handle, mng_ptr buffer, mng_uint32 length, mng_uint32p count) noexcept {
        CMNGAnimation* animation = of(handle);
        *count = 0;
        try {
            IInStream* stream = animation->m_stream.get();
            // The stream counts in int32_t; a larger request is simply answered in part.
            const int32_t want = int32_t(std::min<mng_uint32>(length, uint32_t(std::numeric_limits<int32_t>::max())));
            const int32_t got = stream->read(buffer, want);
            if (got <= 0) {
                // No bytes at the end of the stream, or from an empty one, is a failure; otherwise
                // the answer is success with a count of 0.
                if (stream->getSize() == 0 || stream->isEndOfStream()) return MNG_FALSE;
                return MNG_TRUE;
            }
            *count = mng_uint32(got);
            IMemoryBlock* copy = animation->m_copy.get();
            // What libmng consumes is copied along the way, because read later appends the rest to
            // form the complete file. The sum is taken in 64 bits so that it cannot wrap before
            // the check.
            const int64_t needed = int64_t(copy->getSize()) + got;
            if (needed > std::numeric_limits<int32_t>::max()) return MNG_FALSE;
            // Doubling keeps many small reads from moving the block each time: needing 1000 bytes
            // reserves 2000, capped at the largest int32_t.
            if (copy->getCapacity() < needed)
                copy->reserve(int32_t(std::min<int64_t>(needed * 2, std::numeric_limits<int32_t>::max())));
            // Taken before setSize, as the old size is where the new bytes go.
            const int32_t at = copy->getSize();
            copy->setSize(int32_t(needed));
            std::memcpy(copy->getData() + at, buffer, size_t(got));
            return MNG_TRUE;
        } catch (...) {
            return MNG_FALSE;
        }
    }

    static mng_bool onError(mng_handle handle, mng_int32, mng_int8, mng_chunkid, mng_uint32, mng_int32, mng_int32,
                            mng_pchar text) noexcept {
        try {
            of(handle)->m_lastError = errorText(text);
        } catch (...) {
        }
        return MNG_TRUE;
    }

    // Answering false stops libmng right after the header: the size is all this pass wants.
    static mng_bool onHeader(mng_handle handle, mng_uint32 width, mng_uint32 height) noexcept {
        CMNGAnimation* animation = of(handle);
        animation->m_width = width;
        animation->m_height = height;
        return MNG_FALSE;
    }
};

CMNGAnimation::CMNGAnimation() = default;
CMNGAnimation::~CMNGAnimation() = default;

// Back to the unread state, in which nextContext throws; setting m_firstContext makes the next
// file be probed again.
void CMNGAnimation::reset() {
    m_copy = nullptr;
    m_width = 0;
    m_height = 0;
    m_cachedContext = nullptr;
    m_firstContext = true;
}

bool CMNGAnimation::read(IInStream* stream) {
    reset();
    std::unordered_set<void*> allocations;
    CAllocationScope scope(allocations);
    mng_handle handle = mng_initialize(this, allocateZeroed, freeMemory, traceNothing);
    if (!handle) return false;
    mng_setcb_openstream(handle, openStream);
    mng_setcb_closestream(handle, closeStream);
    mng_setcb_readdata(handle, &MNGReadCallbacks::readData);
    mng_setcb_errorproc(handle, &MNGReadCallbacks::onError);
    mng_setcb_processheader(handle, &MNGReadCallbacks::onHeader);

    // readData uses both the stream and the copy, so they have to be in place before mng_read.
    m_stream = stream;
    m_copy = create<CMemoryBlock>();
    // The return code is not looked at: onHeader stops libmng on purpose, so even a good file ends
    // with an error. Success is judged by the size that onHeader left behind.
    mng_read(handle);
    m_stream = nullptr;
    mng_cleanup(&handle);
    freeLeftovers(allocations);

    // Both still 0 means that no header arrived. A header with just one side of 0 is caught by
    // pictureFits below.
    if (m_width == 0 && m_height == 0) {
        reset();
        return false;
    }
    // A header that promises more than can be shown is refused before any canvas is made.
    if (!pictureFits(m_width, m_height)) {
        reset();
        return false;
    }

    // The rest of the file, behind the bytes libmng has already taken.
    const int64_t size = stream->getSize();
    const int64_t position = stream->getPosition();
    const int32_t have = m_copy->getSize();
    // The difference counts what is left, wherever the stream began. If it began at 100 and libmng
    // took 60 bytes, position is 160, and with a size of 1000 the remaining 840 bytes make a copy
    // of 900. The bound keeps that sum within int32_t.
    if (size >= position && size - position <= int64_t(std::numeric_limits<int32_t>::max()) - have) {
        const int32_t rest = int32_t(size - position);
        m_copy->setCapacity(have + rest);
        m_copy->setSize(have + rest);
        stream->readFully(m_copy->getData() + have, rest);
    } else {
        // A stream that cannot tell its size is read to its end.
        uint8_t block[65536];
        for (;;) {
            const int32_t got = stream->read(block, int32_t(sizeof block));
            if (got <= 0) break;
            if (int64_t(m_copy->getSize()) + got > std::numeric_limits<int32_t>::max()) {
                reset();
                return false;
            }
            m_copy->append(block, got);
        }
    }
    // Has to wait until here, as it walks every chunk and needs the complete file.
    if (!embeddedPicturesFit(m_copy->getData(), size_t(m_copy->getSize()), m_width, m_height)) {
        reset();
        return false;
    }
    return true;
}

// A still picture is finished once its context is built, so its probe is kept and shared by all
// later callers. If the probe could advance, it no longer stands at the start and is dropped, and
// each caller gets a fresh context.
P<CMNGAnimationContext> CMNGAnimation::nextContext() {
    if (!m_copy) throw CInvalidObjectStateError(String(u"The animation has not been read."), this);
    if (m_firstContext) {
        m_firstContext = false;
        auto probe = create<CMNGAnimationContext>(m_copy);
        if (!probe->advance()) m_cachedContext = probe;
    }
    if (m_cachedContext) return m_cachedContext;
    return create<CMNGAnimationContext>(m_copy);
}

P<IAnimationState> CMNGAnimation::createState() {
    P<CMNGAnimation> self;
    // The state holds a counted pointer to the animation, because rewind asks it for another
    // context.
    self = this;
    return create<CMNGAnimationState>(self, nextContext());
}

// ---- display context

struct MNGDisplayCallbacks {
    static CMNGAnimationContext* of(mng_handle handle) {
        return static_cast<CMNGAnimationContext*>(mng_get_userdata(handle));
    }

    // Nothing to free: the pushed bytes belong to m_copy, which must therefore live as long as the
    // handle.
    static void releaseData(mng_ptr, mng_ptr, mng_size_t) noexcept {}

    static mng_bool onError(mng_handle handle, mng_int32, mng_int8, mng_chunkid, mng_uint32, mng_int32, mng_int32,
                            mng_pchar text) noexcept {
        try {
            of(handle)->m_lastError = errorText(text);
        } catch (...) {
        }
        return MNG_TRUE;
    }

    static mng_bool onHeader(mng_handle handle, mng_uint32 width, mng_uint32 height) noexcept {
        CMNGAnimationContext* context = of(handle);
        // Checked again for this handle before the canvas is allocated; it also makes the casts to
        // int32_t below lossless.
        if (!pictureFits(width, height)) return MNG_FALSE;
        try {
            context->m_canvas = create<CRGBAImage>(CImageSize{int32_t(width), int32_t(height)}, formatRGBA32());
            // libmng composes onto the canvas, so it starts clear rather than with whatever memory held.
            if (context->m_canvas->getBufferSize())
                std::memset(context->m_canvas->getBuffer(), 0, context->m_canvas->getBufferSize());
            context->m_width = width;
            context->m_height = height;
            context->m_scratchRow.assign(size_t(width) * 4 + 4, 0);
        } catch (...) {
            return MNG_FALSE;
        }
        return MNG_TRUE;
    }

    static mng_ptr canvasLine(mng_handle handle, mng_uint32 line) noexcept {
        CMNGAnimationContext* context = of(handle);
        // Every row handed out counts at full width. A 1920 by 1080 frame fetched once row by row
        // adds 2073600, so the 33rd such frame reaches kPixelsPerCall.
        context->m_pixelsComposed += context->m_width;
        IRGBAImage* canvas = context->m_canvas.get();
        // After takeCanvas there is no canvas, yet libmng still needs somewhere to write, as it
        // does for a row below the picture. Such rows end up in the scratch row.
        if (!canvas || line >= uint32_t(canvas->getSize().height)) {
            if (context->m_scratchRow.empty()) context->m_scratchRow.assign(size_t(context->m_width) * 4 + 4, 0);
            return context->m_scratchRow.data();
        }
        return canvas->getFirstRow() + int64_t(line) * canvas->getStride();
    }

    static mng_bool refresh(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32) noexcept { return MNG_TRUE; }
    // libmng sees m_now instead of real time, so playback depends only on the steps taken and not
    // on how fast they run.
    static mng_uint32 tickCount(mng_handle handle) noexcept { return of(handle)->m_now; }
    static mng_bool setTimer(mng_handle handle, mng_uint32 delay) noexcept {
        CMNGAnimationContext* context = of(handle);
        context->m_target = context->m_now + delay;
        // A timer hands control back to the step loops, so the count of passes without delay
        // starts over.
        context->m_loopsWithoutDelay = 0;
        return MNG_TRUE;
    }
    // Answering false ends the display with libmng's application error.
    static mng_bool onMend(mng_handle handle, mng_uint32, mng_uint32) noexcept {
        // Counts first and compares after: pass 1000 is still allowed and pass 1001 ends the
        // display.
        return ++of(handle)->m_loopsWithoutDelay <= kMaxLoopsWithoutDelay ? MNG_TRUE : MNG_FALSE;
    }
    // The whole file is pushed up front, so a request for more data means that it has ended.
    static mng_bool noMoreData(mng_handle, mng_ptr, mng_uint32, mng_uint32p count) noexcept {
        *count = 0;
        return MNG_FALSE;
    }
};

CMNGAnimationContext::CMNGAnimationContext(const P<IMemoryBlock>& copy) : m_copy(copy) {
    CAllocationScope scope(m_allocations);
    mng_handle handle = mng_initialize(this, allocateZeroed, freeMemory, traceNothing);
    if (!handle) throw std::bad_alloc();
    m_handle = handle;
    try {
        mng_setcb_releasedata(handle, &MNGDisplayCallbacks::releaseData);
        mng_setcb_errorproc(handle, &MNGDisplayCallbacks::onError);
        mng_setcb_processheader(handle, &MNGDisplayCallbacks::onHeader);
        mng_setcb_getcanvasline(handle, &MNGDisplayCallbacks::canvasLine);
        mng_setcb_refresh(handle, &MNGDisplayCallbacks::refresh);
        mng_setcb_gettickcount(handle, &MNGDisplayCallbacks::tickCount);
        mng_setcb_settimer(handle, &MNGDisplayCallbacks::setTimer);
        mng_setcb_processmend(handle, &MNGDisplayCallbacks::onMend);
        mng_setcb_openstream(handle, openStream);
        mng_setcb_closestream(handle, closeStream);
        mng_setcb_readdata(handle, &MNGDisplayCallbacks::noMoreData);
        mng_set_canvasstyle(handle, kCanvasRGBA8);

        // MNG_TRUE tells libmng that the buffer stays valid, so it works on the shared block
        // directly and calls releaseData when done.
        mng_retcode code = mng_read_pushdata(handle, m_copy->getData(), mng_size_t(m_copy->getSize()), MNG_TRUE);
        if (code != MNG_NOERROR) throw CMNGError(int32_t(code), m_lastError);

        mng_retcode d = mng_readdisplay(handle);
        int steps = 0;
        // Frames one tick apart are run through right away, and the loop stops at the first other
        // delay. With delays of 1, 1 and 40 it resumes twice and leaves with 40 pending, which
        // getDelay then reports.
        while (d == MNG_NEEDTIMERWAIT) {
            if (m_target - m_now != 1) break;
            m_now = m_target;
            d = mng_display_resume(handle);
            if (++steps >= kStepsWhileBuilding || m_pixelsComposed >= kPixelsPerCall) break;
        }
        // No wait pending means that nothing further will come, as with a still picture; advance
        // then returns false, which is what nextContext tests.
        if (d == MNG_NOERROR)
            m_finished = true;
        else if (d == MNG_NEEDTIMERWAIT)
            m_finished = false;
        else
            throw CMNGError(int32_t(d), m_lastError);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the handle is
        // cleaned up here.
        close();
        throw;
    }
}

CMNGAnimationContext::~CMNGAnimationContext() { close(); }

// Further calls do nothing, since m_handle is null by then. The scope lets freeMemory take out of
// the set what mng_cleanup frees, so only true leftovers remain for freeLeftovers.
void CMNGAnimationContext::close() noexcept {
    if (!m_handle) return;
    CAllocationScope scope(m_allocations);
    mng_handle handle = static_cast<mng_handle>(m_handle);
    mng_display_freeze(handle);
    mng_cleanup(&handle);
    m_handle = nullptr;
    freeLeftovers(m_allocations);
}

// False means that the animation had already ended; the step that ends it still returns true,
// because it may have changed the canvas. The clock jumps straight to the target, so a caller
// waits for getDelay before calling.
bool CMNGAnimationContext::advance() {
    if (m_finished || !m_handle) return false;
    CAllocationScope scope(m_allocations);
    mng_handle handle = static_cast<mng_handle>(m_handle);
    m_pixelsComposed = 0;
    for (int step = 0; step < kStepsPerAdvance; ++step) {
        m_now = m_target;
        const mng_retcode a = mng_display_resume(handle);
        if (a == MNG_NOERROR) {
            m_finished = true;
            return true;
        }
        if (a != MNG_NEEDTIMERWAIT) throw CMNGError(int32_t(a), m_lastError);
        // With delays of 1, 1 and 25 after the resumes, one call makes three steps and returns
        // with 25 pending. The pixel budget is tested after a step, so at least one is made.
        if (m_target - m_now != 1 || m_pixelsComposed >= kPixelsPerCall) return true;
    }
    return true;
}

// -1 means that no wait is pending. That is the case after the last frame, when the clock has
// caught up with the target and no new timer was set.
int32_t CMNGAnimationContext::getDelay() const { return m_target == m_now ? -1 : int32_t(m_target - m_now); }

// Hands over the canvas itself without copying pixels; the context has none afterwards, and draw
// on a state using it does nothing.
P<IRGBAImage> CMNGAnimationContext::takeCanvas() {
    P<IRGBAImage> canvas = std::move(m_canvas);
    m_canvas = nullptr;
    return canvas;
}

// ---- state

CMNGAnimationState::CMNGAnimationState(const P<CMNGAnimation>& animation, const P<CMNGAnimationContext>& context)
    : m_animation(animation), m_context(context) {}

P<IAnimation> CMNGAnimationState::getAnimation() { return m_animation; }
// A moving animation gets a new context standing at its beginning, while a still picture gets the
// same shared one back.
void CMNGAnimationState::rewind() { m_context = m_animation->nextContext(); }
bool CMNGAnimationState::advance() { return m_context->advance(); }
int32_t CMNGAnimationState::getDelay() { return m_context->getDelay(); }

void CMNGAnimationState::draw(IDraw* target, const CRect& destination, const CRect& source, bool flag) {
    if (!target || !m_context->getCanvas()) return;
    // The frame is scaled only when the destination's size differs from the source's.
    if (destination.width == source.width && destination.height == source.height)
        target->drawImage(CPoint{destination.x, destination.y}, m_context->getCanvas().get(), &source);
    else
        target->drawImageScaled(destination, m_context->getCanvas().get(), &source);
    (void)flag;
}

P<IRGBAImage> CMNGAnimationState::getImage() { return m_context->getCanvas(); }

// ---- loader

namespace {
// Null covers both a missing stream and data that read refuses; the load methods turn it into
// CFileFormatNotSupportedError.
P<CMNGAnimation> readAnimation(const P<IInStream>& stream) {
    if (!stream) return nullptr;
    auto animation = create<CMNGAnimation>();
    if (!animation->read(stream.get())) return nullptr;
    return animation;
}

P<IInStream> openStream(const IURI& uri) { return getGlobal<IStreamManager>()->openInStream(uri, 1); }
}  // namespace

P<IImage> CMNGLoader::tryLoadImage(const P<IInStream>& stream, const PFrail<IValueList>&) {
    P<CMNGAnimation> animation = readAnimation(stream);
    if (!animation) return nullptr;
    auto state = create<CMNGAnimationState>(animation, animation->nextContext());
    // The animation and the state are local and go away on return, so nobody else loses the canvas
    // taken here.
    return state->getContext()->takeCanvas();
}

P<IImage> CMNGLoader::tryLoadImage(const IURI& uri, const PFrail<IValueList>& options) {
    // Tested before the stream is opened, so a file with another extension is not touched. The
    // stream overload goes by content alone.
    if (!hasLoaderExtension(*static_cast<IImageLoader*>(this), &uri)) return nullptr;
    P<IInStream> stream = openStream(uri);
    return tryLoadImage(stream, options);
}

P<IImage> CMNGLoader::loadImage(const P<IInStream>& stream, const PFrail<IValueList>& options) {
    P<IImage> image = tryLoadImage(stream, options);
    if (!image) throw CFileFormatNotSupportedError();
    return image;
}

P<IImage> CMNGLoader::loadImage(const IURI& uri, const PFrail<IValueList>& options) {
    P<IInStream> stream = openStream(uri);
    return loadImage(stream, options);
}

P<IConstEnum> CMNGLoader::getImageExtensions() { return makeExtensionEnum({u".png", u".jng"}); }

P<IAnimation> CMNGLoader::tryLoadAnimation(const P<IInStream>& stream, const PFrail<IValueList>&) {
    return readAnimation(stream);
}

P<IAnimation> CMNGLoader::tryLoadAnimation(const IURI& uri, const PFrail<IValueList>& options) {
    P<IInStream> stream = openStream(uri);
    return tryLoadAnimation(stream, options);
}

P<IAnimation> CMNGLoader::loadAnimation(const P<IInStream>& stream, const PFrail<IValueList>& options) {
    P<IAnimation> animation = tryLoadAnimation(stream, options);
    if (!animation) throw CFileFormatNotSupportedError();
    return animation;
}

P<IAnimation> CMNGLoader::loadAnimation(const IURI& uri, const PFrail<IValueList>& options) {
    P<IInStream> stream = openStream(uri);
    return loadAnimation(stream, options);
}

P<IConstEnum> CMNGLoader::getAnimationExtensions() { return makeExtensionEnum({u".mng", u".png", u".jng"}); }

}  // namespace vesk::gui::format::mng
