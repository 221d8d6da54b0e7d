// The search of a clip for its next or previous scene cut: frames are decoded window by window and
// consecutive ones compared by their mean colour difference against a running average.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/filename.h>
#include <wx/thread.h>

#include "med/media/KMFVideoManager.h"
#include "vesk/Signal.h"

namespace med {

class CVideoCutDetector;

class IVideoCutDetectorProgressListener {
public:
    virtual ~IVideoCutDetectorProgressListener() = default;
    // On the search's thread: the frame as RGB bytes, width × height × 3.
    virtual void onProgress(CVideoCutDetector* detector, double time, const std::vector<unsigned char>& rgb,
                            int width, int height) = 0;
};

class IVideoCutDetectorFinishListener {
public:
    virtual ~IVideoCutDetectorFinishListener() = default;
    virtual void onCutFound(double time) = 0;
};

class CVideoCutDetector : public vesk::CObject, public IKMFVideo::IBitmapRangeListener {
public:
    using Cuts = std::vector<std::pair<double, double>>;
    // One decoded frame: its time in the source and its pixels (RGB, width × height × 3), either its own
    // or those of the video source's window, which stay put until the next window is asked for.
    struct CCutImage {
        double time = 0;
        int width = 0, height = 0;
        std::vector<unsigned char> rgb;
        const unsigned char* pixels = nullptr;
        const unsigned char* data() const { return pixels ? pixels : rgb.data(); }
        size_t size() const { return pixels ? size_t(width) * size_t(height) * 3 : rgb.size(); }
    };

    void setAbortSignal(const vesk::P<vesk::ISignal>& abort) { m_abort = abort; }
    void setProgressListener(IVideoCutDetectorProgressListener* listener) { m_progress = listener; }

    // Source times throughout; the cut areas (removed source time) bound the search. The start time when
    // aborted.
    double findNextCut(IKMFVideo* video, const Cuts& cuts, double start, double lower, double upper);
    double findPreviousCut(IKMFVideo* video, const Cuts& cuts, double start, double lower, double upper);

    // A is the earlier frame in search order; the difference joins the history either way.
    bool isCut(const CCutImage& a, const CCutImage& b);
    bool onFrame(const CVideoBitmapEntry& entry, bool& stop) override;
    int32_t getFrameCount() const { return m_frameCount; }

private:
    double search(IKMFVideo* video, const Cuts& cuts, double start, double lower, double upper, int direction);
    bool grabFrames(IKMFVideo* video, double from, double to, std::vector<CCutImage>& out);
    bool aborted() const { return m_abort && m_abort->isSet(); }

    int32_t m_frameCount = 0;
    std::deque<std::array<double, 3>> m_history;
    vesk::P<vesk::ISignal> m_abort;
    IVideoCutDetectorProgressListener* m_progress = nullptr;
};

// The part of a clip the search needs, taken on the GUI thread when the search starts.
struct SCutSearchClip {
    wxFileName file;
    double sourceStart = 0;
    double duration = 0;  // on the time line
    CVideoCutDetector::Cuts cuts;
};

wxDECLARE_EVENT(EVT_MED_FOUND_CUT, wxCommandEvent);

// The found time (within the clip) posted to the panel.
class CFoundCutEvent : public wxCommandEvent {
public:
    static constexpr int kId = 6578;
    explicit CFoundCutEvent(double time = 0) : wxCommandEvent(EVT_MED_FOUND_CUT, kId), m_time(time) {}
    double getTime() const { return m_time; }
    wxEvent* Clone() const override { return new CFoundCutEvent(m_time); }

private:
    double m_time;
};

// Searches on its own thread and posts the result, also when aborted (then the start position). It never
// touches a window: the result goes by a posted event, the frames to the progress listener.
class CCutFinderThread : public wxThread {
public:
    // Sets the running signal; the thread resets it when it ends.
    CCutFinderThread(const vesk::P<vesk::ISignal>& running, const vesk::P<vesk::ISignal>& abort,
                     wxEvtHandler* target, IVideoCutDetectorProgressListener* progress, SCutSearchClip clip,
                     double position, bool forward);

    // The clip's source, from the application's video manager unless a test gives one.
    static void setVideoMaker(std::function<vesk::P<IKMFVideo>(const wxFileName&)> maker);

protected:
    ExitCode Entry() override;

private:
    vesk::P<vesk::ISignal> m_running, m_abort;
    wxEvtHandler* m_target;
    IVideoCutDetectorProgressListener* m_progress;
    SCutSearchClip m_clip;
    double m_position;
    bool m_forward;
};

// A time within the clip and its source time, across the cut areas.
double clipToSourceTime(double clipTime, double sourceStart, const CVideoCutDetector::Cuts& cuts);
double sourceToClipTime(double sourceTime, double sourceStart, const CVideoCutDetector::Cuts& cuts);

}  // namespace med
