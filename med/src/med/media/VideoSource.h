// A video file's pictures as the time line, the clip editor and the cut search ask for them, and what a
// source tells the one that keeps it; the sources and their keeper each know only this.
#pragma once

#include <vector>

#include <wx/image.h>

#include "vesk/Object.h"

namespace med {

class CMovieDiscHandlerDisplaySystemInfo;

// One picture of a range request; the source makes images, the GUI thread makes bitmaps of them.
struct CVideoBitmapEntry {
    double time = 0;
    wxImage image;
};

class IKMFVideo : public virtual vesk::IBase {
public:
    class IBitmapRangeListener {
    public:
        virtual ~IBitmapRangeListener() = default;
        // True keeps the entry; setting stop ends the request after this frame.
        virtual bool onFrame(const CVideoBitmapEntry& entry, bool& stop) = 0;
    };

    virtual void open() = 0;
    virtual void close() = 0;
    virtual void seek(double time) = 0;
    // The first picture at or after the time, owned by the source until its next request.
    virtual const wxImage* getBitmap(double time) = 0;
    virtual const std::vector<CVideoBitmapEntry>* getBitmapRange(double from, double to,
                                                                 IBitmapRangeListener* listener) = 0;
    virtual vesk::P<CMovieDiscHandlerDisplaySystemInfo> getDisplayInfo() = 0;
};

// Keeps the sources: a source tells it when it is used and when it goes.
class IKMFVideoKeeper {
public:
    virtual ~IKMFVideoKeeper() = default;
    virtual void touchVideo(IKMFVideo* video) = 0;
    virtual void removeVideo(IKMFVideo* video) = 0;
};

}  // namespace med
