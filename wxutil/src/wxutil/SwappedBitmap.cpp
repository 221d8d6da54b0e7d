#include "wxutil/SwappedBitmap.h"

#include <algorithm>
#include <climits>

#include <wx/image.h>

#include "vesk/DataStreamImpl.h"
#include "vesk/Exception.h"

namespace wxutil {

size_t CSwappedBitmap::CwxOutStreamMapper::OnSysWrite(const void* buffer, size_t size) {
    const char* bytes = static_cast<const char*>(buffer);
    for (size_t done = 0; done < size;) {
        int32_t part = int32_t(std::min<size_t>(size - done, INT32_MAX));
        m_stream->write(bytes + done, part);
        done += size_t(part);
    }
    return size;
}

size_t CSwappedBitmap::CwxInStreamMapper::OnSysRead(void* buffer, size_t size) {
    int32_t got = m_stream->read(buffer, int32_t(std::min<size_t>(size, INT32_MAX)));
    if (got <= 0) {
        m_lasterror = wxSTREAM_EOF;
        return 0;
    }
    return size_t(got);
}

CSwappedBitmap::CSwappedBitmap(wxBitmap* owned) : bitmap(owned) {}

CSwappedBitmap::~CSwappedBitmap() { delete bitmap; }

void CSwappedBitmap::swapOut(vesk::IOutStream* out) {
    if (!bitmap) throw vesk::CError(vesk::String("the bitmap is already swapped out"));
    vesk::P<vesk::IOutStream> counted;
    counted = out;
    vesk::create<vesk::CDataOutStream>(counted)->writeString(vesk::String("png"));
    wxImage image = bitmap->ConvertToImage();
    CwxOutStreamMapper mapper(out);
    image.SaveFile(mapper, "image/png");
    delete bitmap;
    bitmap = nullptr;
}

void CSwappedBitmap::swapIn(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> counted;
    counted = in;
    vesk::String tag = vesk::create<vesk::CDataInStream>(counted)->readString();
    if (tag.isNull() || tag.toStdString() != "png")
        throw vesk::CError(vesk::String("could not restore instance. Unknown bitmap format"));
    CwxInStreamMapper mapper(in);
    wxImage image;
    image.LoadFile(mapper, "image/png", -1);
    delete bitmap;
    // An unreadable PNG gives an invalid bitmap, as wx hands it out.
    bitmap = image.IsOk() ? new wxBitmap(image, -1) : new wxBitmap();
}

}  // namespace wxutil
