// Moving previews of movies on menu pages: the disc engine's frame extractor made and released on
// worker threads, its frames copied into a picture of our own and painted by the scale mode.
#pragma once

#include <wx/bitmap.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <string>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "authed/data/Movie.h"
#include "graphics/Animation.h"
#include "moviedisc/handler/MovieDiscHandler.h"

namespace authed::data {

template <class T>
using EngineRef = moviedisc::handler::EngineRef<T>;

// What the previews ask of the disc engine; the binding's by default, a fake in tests.
class IPreviewEngine : public virtual vesk::IBase {
public:
    // Raises moviedisc::handler::CMovieDiscError when the engine makes none.
    virtual EngineRef<moviedisc::IContext> createContext(int32_t flags) = 0;
    virtual EngineRef<moviedisc::IMessage> createMessage(int32_t kind) = 0;
    // May take long; null when the engine makes none.
    virtual EngineRef<moviedisc::IAnimationExtractor> getAnimationExtractor(const RenderParameters& block,
                                                                             moviedisc::IContext* context, int32_t a,
                                                                             int32_t b) = 0;
};

// The engine the previews use from now on; null puts the binding's back.
void setPreviewEngine(const vesk::P<IPreviewEngine>& engine);
vesk::P<IPreviewEngine> getPreviewEngine();

// Every preview worker of the process; each is joined, none detached.
class CPreviewWorkers {
public:
    static CPreviewWorkers& get();
    void start(std::function<void(const std::atomic<bool>& stop)> work);
    // Asks every worker to stop and waits for all; later starts run at once on the caller's thread.
    void shutdown();
    // Waits for the workers started so far (tests).
    void waitIdle();
    int running();

private:
    struct CWorker {
        std::thread thread;
        bool done = false;
    };
    void reap();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::list<CWorker> m_workers;
    std::atomic<bool> m_stop{false};
    bool m_shutdown = false;
};

class CMovieAnimation : public vesk::CObject, public virtual graphics::animation::IAnimation {
public:
    CMovieAnimation();
    CMovieAnimation(int width, const wxBitmap* fallback, bool fileMovie, const RenderParameters& block,
                    const vesk::P<moviedisc::infilexml::CInfile>& infile, int frameWidth, int frameHeight,
                    double startTime, int scaleMode);
    ~CMovieAnimation() override;

    void rewind() override { m_frameInterval = -1; }
    bool next() override;
    wxBitmap* getFirstFrame() override { return &m_fallback; }
    // Made from the latest frame on the calling (painting) thread.
    wxBitmap* getCurrentFrame() override;
    void setLoop(bool) override {}
    bool isLoop() override { return false; }
    int getDelay() override { return m_frameInterval < 0 ? 40 : int(m_frameInterval); }
    void clear() override {}
    bool isEmpty() override { return false; }
    int getWidth() override;
    int getHeight() override;
    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    void play() override;
    bool isPlaying() override;
    void stop() override;
    void paint(graphics::TEffectGraphicsContext* gc, const graphics::CRectD& rect) override;
    vesk::P<graphics::animation::IAnimation> newInstance() override { return vesk::create<CMovieAnimation>(); }
    wxString getKindName() override { return "movie"; }
    void setFrameSize(const wxSize&) override {}

    virtual void postEngineMessage();
    // From a worker: the extractor of the play numbered generation, or null.
    void onExtractorReady(const EngineRef<moviedisc::IAnimationExtractor>& extractor, uint64_t generation);

    int getMaxWidth() const { return m_width; }

private:
    bool copyFrame();
    void releaseOnWorker(EngineRef<moviedisc::IAnimationExtractor> extractor);

    EngineRef<moviedisc::IAnimationExtractor> m_extractor;
    std::recursive_mutex m_mutex;
    double m_frameInterval = -1;
    double m_lastFrameTime = -1;
    double m_startTime = 0;
    int m_width = 400;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    // The latest frame, B, G, R, A rows top first; the bitmap is made from it when painted.
    std::vector<unsigned char> m_pixels;
    bool m_pixelsChanged = false;
    std::unique_ptr<wxBitmap> m_frame;
    wxBitmap m_fallback;
    bool m_fileMovie = false;
    RenderParameters m_block{};
    // The block's texts, copied so that they outlive the movie.
    std::string m_texts[6];
    vesk::P<moviedisc::infilexml::CInfile> m_infile;
    int m_scaleMode = 0;
    // Each play and stop starts a new generation; older extractors are released, not taken.
    uint64_t m_generation = 0;
    // Workers reach the animation through this link, which its destructor cuts: a worker never keeps
    // the animation (and its pictures) alive off the GUI thread.
    struct CLink {
        std::mutex lock;
        CMovieAnimation* target = nullptr;
    };
    std::shared_ptr<CLink> m_link = std::make_shared<CLink>();
};

}  // namespace authed::data
