// PNG, JNG and MNG through libmng: the first frame as an image, or an animation whose states step
// through the frames on a virtual clock.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/MemoryBlock.h"
#include "vesk/Rectangle.h"
#include "vesk/gui/Draw.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/RGBAImage.h"

namespace vesk::gui {

class IAnimationState;

class IAnimation : public virtual IBase {
public:
    virtual CImageSize getSize() const = 0;
    virtual bool queryFlag() = 0;
    virtual P<IAnimationState> createState() = 0;
};

class IAnimationState : public virtual IBase {
public:
    virtual P<IAnimation> getAnimation() = 0;
    // Starts again at the first frame.
    virtual void rewind() = 0;
    // True when the frame changed.
    virtual bool advance() = 0;
    // Clock units until the next frame; -1 when none is pending.
    virtual int32_t getDelay() = 0;
    virtual void draw(IDraw* target, const CRect& destination, const CRect& source, bool flag) = 0;
    virtual P<IRGBAImage> getImage() = 0;
};

class IAnimationLoader : public virtual IBase {
public:
    virtual P<IAnimation> tryLoad(const P<IInStream>& stream, const PFrail<IValueList>& options) = 0;
    virtual P<IAnimation> tryLoad(const IURI& uri, const PFrail<IValueList>& options) = 0;
    virtual P<IAnimation> load(const P<IInStream>& stream, const PFrail<IValueList>& options) = 0;
    virtual P<IAnimation> load(const IURI& uri, const PFrail<IValueList>& options) = 0;
    virtual P<IConstEnum> getFileExtensions() = 0;
};

}  // namespace vesk::gui

namespace vesk::gui::format::mng {

class CMNGError : public CError {
public:
    CMNGError(int32_t code, const String& text);
    CMNGError(const CMNGError& other) = default;

    int32_t getCode() const { return m_code; }

private:
    int32_t m_code;
};

class CMNGAnimationContext;

class CMNGAnimation : public CObject, public virtual IAnimation {
public:
    CMNGAnimation();
    ~CMNGAnimation() override;

    // Learns the picture's size and keeps the whole file; false when libmng finds no picture in it.
    bool read(IInStream* stream);

    CImageSize getSize() const override { return {int32_t(m_width), int32_t(m_height)}; }
    bool queryFlag() override { return false; }
    P<IAnimationState> createState() override;

    // A fresh context, or the shared one of a single picture.
    P<CMNGAnimationContext> nextContext();

    const P<IMemoryBlock>& getCopy() const { return m_copy; }

private:
    friend struct MNGReadCallbacks;
    void reset();

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    P<IInStream> m_stream;
    P<IMemoryBlock> m_copy;
    String m_lastError;
    bool m_firstContext = true;
    P<CMNGAnimationContext> m_cachedContext;
};

// One libmng handle displaying a copy of the file onto an RGBA canvas.
class CMNGAnimationContext : public CObject {
public:
    // Shows the first frame; raises CMNGError when libmng fails.
    explicit CMNGAnimationContext(const P<IMemoryBlock>& copy);
    ~CMNGAnimationContext() override;

    bool advance();
    int32_t getDelay() const;
    const P<IRGBAImage>& getCanvas() const { return m_canvas; }
    // Hands the canvas over; the context no longer holds it.
    P<IRGBAImage> takeCanvas();

private:
    friend struct MNGDisplayCallbacks;
    void close() noexcept;

    void* m_handle = nullptr;
    uint32_t m_now = 1000;
    uint32_t m_target = 1000;
    bool m_finished = false;
    uint32_t m_loopsWithoutDelay = 0;
    // Canvas pixels composed in the running call.
    uint64_t m_pixelsComposed = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    P<IRGBAImage> m_canvas;
    String m_lastError;
    // libmng reads the pushed bytes in place, so they stay alive with the handle.
    P<IMemoryBlock> m_copy;
    // Rows that libmng asks for outside the canvas land here.
    std::vector<uint8_t> m_scratchRow;
    // What libmng took for this handle and has not given back.
    std::unordered_set<void*> m_allocations;
};

class CMNGAnimationState : public CObject, public virtual IAnimationState {
public:
    CMNGAnimationState(const P<CMNGAnimation>& animation, const P<CMNGAnimationContext>& context);

    P<IAnimation> getAnimation() override;
    void rewind() override;
    bool advance() override;
    int32_t getDelay() override;
    void draw(IDraw* target, const CRect& destination, const CRect& source, bool flag) override;
    P<IRGBAImage> getImage() override;

    const P<CMNGAnimationContext>& getContext() const { return m_context; }

private:
    P<CMNGAnimation> m_animation;
    P<CMNGAnimationContext> m_context;
};

namespace detail {
// The two loader interfaces share their operations' names and arguments; these forward them to
// operations of distinct names so that one class can serve both.
class CImageLoaderSide : public virtual IImageLoader {
public:
    P<IImage> tryLoad(const P<IInStream>& stream, const PFrail<IValueList>& options) override {
        return tryLoadImage(stream, options);
    }
    P<IImage> tryLoad(const IURI& uri, const PFrail<IValueList>& options) override {
        return tryLoadImage(uri, options);
    }
    P<IImage> load(const P<IInStream>& stream, const PFrail<IValueList>& options) override {
        return loadImage(stream, options);
    }
    P<IImage> load(const IURI& uri, const PFrail<IValueList>& options) override { return loadImage(uri, options); }
    P<IConstEnum> getFileExtensions() override { return getImageExtensions(); }

    virtual P<IImage> tryLoadImage(const P<IInStream>& stream, const PFrail<IValueList>& options) = 0;
    virtual P<IImage> tryLoadImage(const IURI& uri, const PFrail<IValueList>& options) = 0;
    virtual P<IImage> loadImage(const P<IInStream>& stream, const PFrail<IValueList>& options) = 0;
    virtual P<IImage> loadImage(const IURI& uri, const PFrail<IValueList>& options) = 0;
    virtual P<IConstEnum> getImageExtensions() = 0;
};

class CAnimationLoaderSide : public virtual IAnimationLoader {
public:
    P<IAnimation> tryLoad(const P<IInStream>& stream, const PFrail<IValueList>& options) override {
        return tryLoadAnimation(stream, options);
    }
    P<IAnimation> tryLoad(const IURI& uri, const PFrail<IValueList>& options) override {
        return tryLoadAnimation(uri, options);
    }
    P<IAnimation> load(const P<IInStream>& stream, const PFrail<IValueList>& options) override {
        return loadAnimation(stream, options);
    }
    P<IAnimation> load(const IURI& uri, const PFrail<IValueList>& options) override {
        return loadAnimation(uri, options);
    }
    P<IConstEnum> getFileExtensions() override { return getAnimationExtensions(); }

    virtual P<IAnimation> tryLoadAnimation(const P<IInStream>& stream, const PFrail<IValueList>& options) = 0;
    virtual P<IAnimation> tryLoadAnimation(const IURI& uri, const PFrail<IValueList>& options) = 0;
    virtual P<IAnimation> loadAnimation(const P<IInStream>& stream, const PFrail<IValueList>& options) = 0;
    virtual P<IAnimation> loadAnimation(const IURI& uri, const PFrail<IValueList>& options) = 0;
    virtual P<IConstEnum> getAnimationExtensions() = 0;
};
}  // namespace detail

class CMNGLoader : public CObject, public detail::CImageLoaderSide, public detail::CAnimationLoaderSide {
public:
    P<IImage> tryLoadImage(const P<IInStream>& stream, const PFrail<IValueList>& options) override;
    P<IImage> tryLoadImage(const IURI& uri, const PFrail<IValueList>& options) override;
    P<IImage> loadImage(const P<IInStream>& stream, const PFrail<IValueList>& options) override;
    P<IImage> loadImage(const IURI& uri, const PFrail<IValueList>& options) override;
    P<IConstEnum> getImageExtensions() override;

    P<IAnimation> tryLoadAnimation(const P<IInStream>& stream, const PFrail<IValueList>& options) override;
    P<IAnimation> tryLoadAnimation(const IURI& uri, const PFrail<IValueList>& options) override;
    P<IAnimation> loadAnimation(const P<IInStream>& stream, const PFrail<IValueList>& options) override;
    P<IAnimation> loadAnimation(const IURI& uri, const PFrail<IValueList>& options) override;
    P<IConstEnum> getAnimationExtensions() override;
};

}  // namespace vesk::gui::format::mng
