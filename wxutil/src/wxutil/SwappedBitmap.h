// A wx bitmap that the foundation's swapper can move to swap storage (as PNG) and back.
#pragma once

#include <wx/bitmap.h>
#include <wx/stream.h>

#include "vesk/Object.h"
#include "vesk/Stream.h"
#include "vesk/Swap.h"

namespace wxutil {

class CSwappedBitmap : public vesk::CObject, public virtual vesk::IDynamicMemoryObject {
public:
    class CwxOutStreamMapper : public wxOutputStream {
    public:
        explicit CwxOutStreamMapper(vesk::IOutStream* stream) : m_stream(stream) {}

    protected:
        size_t OnSysWrite(const void* buffer, size_t size) override;

    private:
        vesk::IOutStream* m_stream;
    };

    class CwxInStreamMapper : public wxInputStream {
    public:
        explicit CwxInStreamMapper(vesk::IInStream* stream) : m_stream(stream) {}

    protected:
        size_t OnSysRead(void* buffer, size_t size) override;

    private:
        vesk::IInStream* m_stream;
    };

    // Takes ownership of the bitmap.
    explicit CSwappedBitmap(wxBitmap* bitmap);
    ~CSwappedBitmap() override;

    // Refuses (CError) when the bitmap is already swapped out.
    void swapOut(vesk::IOutStream* out) override;
    void swapIn(vesk::IInStream* in) override;

    wxBitmap* bitmap;
};

}  // namespace wxutil
