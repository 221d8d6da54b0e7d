// A video file's pictures through a small media graph: decoder, converters, 25 frames per second, the
// wanted size, and a sink of our own. The graph is built on first use and may be torn down at any time.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/filename.h>
#include <wx/image.h>

#include "med/media/VideoSource.h"
#include "med/services/MovieDiscHandler.h"

struct KMFContext;
struct KMFGraph;
struct KMFPortConnector;
struct KMFPort;
struct KMFValue;

namespace med {

// The part every video source shares: the file, its size class, its media and display information.
class CKMFVideoBase : public vesk::CObject, public virtual IKMFVideo {
public:
    vesk::P<CMovieDiscHandlerDisplaySystemInfo> getDisplayInfo() override { return m_displayInfo; }

protected:
    // The display system and the file's media information come from the application's disc engine.
    CKMFVideoBase(const wxFileName& file, int sizeClass);
    // For sources given their information (tests, callers that have read it already).
    CKMFVideoBase(const wxFileName& file, int sizeClass, vesk::P<CMovieDiscHandlerMovieInfo> movieInfo,
                  vesk::P<CMovieDiscHandlerDisplaySystemInfo> displayInfo);

    int displayWidth() const;
    double displayAspect() const;
    void clearFrameList();

    wxFileName m_file;
    wxSize m_frameSize;
    vesk::P<CMovieDiscHandlerMovieInfo> m_movieInfo;
    vesk::P<CMovieDiscHandlerDisplaySystemInfo> m_displayInfo;
    std::optional<std::vector<CVideoBitmapEntry>> m_frames;
};

class CKMFVideo : public CKMFVideoBase {
public:
    // Made only by the manager; creating does not open the file.
    CKMFVideo(IKMFVideoKeeper* manager, const wxFileName& file, int sizeClass);
    CKMFVideo(IKMFVideoKeeper* manager, const wxFileName& file, int sizeClass,
              vesk::P<CMovieDiscHandlerMovieInfo> movieInfo, vesk::P<CMovieDiscHandlerDisplaySystemInfo> displayInfo);
    ~CKMFVideo() override;

    void open() override;
    void close() override;
    void seek(double time) override;
    const wxImage* getBitmap(double time) override;
    const std::vector<CVideoBitmapEntry>* getBitmapRange(double from, double to,
                                                         IBitmapRangeListener* listener) override;

    // What tests look at: how often a graph was built, and whether one stands.
    int graphsBuilt() const { return m_graphsBuilt; }
    bool isOpen() const { return m_opened; }

private:
    static int onDumpConnect(KMFPort* port, KMFPortConnector* connector);
    static int onDumpWork(KMFPortConnector* connector);

    void fillModules();
    void openLocked();
    void closeLocked();
    void seekLocked(double time);
    // Positions the graph for the picture at time: on from where it stands, or by a seek.
    void aimLocked(double time);
    bool addDumpNode();
    bool wireGraph(const wxString& decoderClass);
    void runRound();
    void setAllFinished(bool finished);
    // Raises the unreadable-file error when no picture comes within the bound.
    void prime();
    wxString unreadableText() const;
    void receive(KMFPortConnector* connector);
    void take(KMFValue* value);
    void dropOverflow();
    wxImage endOfStreamImage() const;

    IKMFVideoKeeper* m_manager;
    std::vector<wxString> m_modules;
    bool m_opened = false;
    double m_targetTime = -1;
    double m_rangeEnd = 0;
    double m_lastFrameTime = -1;
    double m_firstTime = -1;
    bool m_priming = true;
    bool m_endOfStream = false;
    bool m_collecting = false;
    std::optional<wxImage> m_current;
    bool m_stop = false;
    IBitmapRangeListener* m_listener = nullptr;
    KMFContext* m_context = nullptr;
    KMFGraph* m_graph = nullptr;
    int64_t m_decoderNode = 0;
    int64_t m_rateNode = 0;
    bool m_decoderIsFfmpeg = false;
    int m_graphsBuilt = 0;
    bool m_roundFailureLogged = false;
    bool m_unreadable = false;
    // Frames read past a range's end, kept so that a range starting right after it goes on decoding
    // instead of seeking again (a fresh graph and a second decode from the key frame before it).
    // The last frame the range consumed goes with them: the search's windows share their boundary frame.
    std::vector<KMFValue*> m_overflow;
    double m_overflowTime = -1;
    KMFValue* m_tail = nullptr;
    double m_beforeTail = -1;  // the time of the frame consumed before the tail
    bool m_resumable = false;
    // The graph stands where the last picture request (or the priming) left it, every frame after
    // m_lastFrameTime still to come in order: a picture request a little later goes on decoding from there.
    bool m_goesOn = false;
    std::recursive_mutex m_lock;
};

}  // namespace med
