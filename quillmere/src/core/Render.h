// Frames of a movie description: active tracks stack up as premultiplied BGRA layers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "Movie.h"
#include "Picture.h"

namespace quillmere::core {

struct RenderSettings {
    int width = 1280;
    int height = 720;
    int parNum = 1;
    int parDen = 1;
    // Where a relative effect path is looked up, in order (filter folder, animations folder, …).
    std::vector<std::string> resourceFolders;
    // Pictures of slides about to begin decode on workers ahead of time.
    bool prefetch = true;
    // The texts registered for an embedded infile id (the render context's); none without one.
    std::function<std::vector<std::string>(const std::string&)> infileTexts;
    // Frames keep their coverage (premultiplied BGRA on transparency) instead of lying on black.
    bool keepAlpha = false;
    // A frame's bands render on the workers; without, on the caller's thread alone (for callers that keep
    // several frames in flight, each on a thread of its own).
    bool bandsOnWorkers = true;
};

// Built-in effects; an effect file names one of these.
enum class Effect {
    None, Picture, KenBurns, Blank, BlackFrame, Fade, Merge, Crossfade,
    // Two-input transitions besides the crossfade.
    Cut, Wipe, Push, Iris, Clock, Blinds, Checker, Curtains, PageTurn,
    // Video items: a clip, or a nested list or embedded infile rendered as one layer.
    Clip, Nested,
    // A two-input transition of an mfilter_* plug-in library.
    MFilter,
    // The lines of a subtitle file, drawn as a layer of their own.
    SubtitleFile,
    // Graphic documents: a subtitle or title, credits pages, a menu page layer.
    Subtitle, Credits, Authoring,
    // A theme movie: its movies one after another.
    Theme,
};

class ClipReader;
class MFilterModule;

// Draws the source rectangle (sx0, sy0, sw, sh; source pixels of aspect srcPar) into the box
// (x0, y0, w, h) of a layer, fitted whole and centred, turned counter-clockwise by rotation radians
// and mirrored. Box pixels the picture leaves are opaque black with bars, else untouched.
// Only rows of band are written; layer holds exactly those rows of width W.
void drawFitted(const Picture& src, double sx0, double sy0, double sw, double sh, double srcPar, double rotation,
                bool mirrorH, bool mirrorV, int x0, int y0, int w, int h, double outPar, bool bars,
                std::vector<uint8_t>& layer, std::pair<int, int> band, int W);
void drawFitted(const Picture& src, double sx0, double sy0, double sw, double sh, double srcPar, double rotation,
                bool mirrorH, bool mirrorV, int x0, int y0, int w, int h, double outPar, bool bars, uint8_t* layer,
                std::pair<int, int> band, int W);

// The built-in an effect id stands for; Effect::None for an unknown one.
Effect effectFromId(const std::string& id);

class Renderer {
public:
    Renderer(Movie movie, RenderSettings settings);

    // The frame at t seconds: opaque BGRA rows of settings.width * 4 bytes at stride.
    // Safe to call from several threads at once.
    void renderFrame(double t, uint8_t* out, int stride);
    double getDuration() const { return m_movie.video.duration; }
    const RenderSettings& getSettings() const { return m_settings; }
    // The effect behind a src: the id in its effect file, else its file stem.
    std::string resolveEffectId(const std::string& src, std::string* module = nullptr);

private:
    // A band's pixels: a buffer the worker keeps from band to band (no allocation, no fresh pages), or
    // the frame's own rows of the band, so that the bottom layer needs no copy at the end.
    class Layer {
    public:
        Layer() = default;
        // bytes bytes from the worker's spare buffers, zeroed when clear.
        Layer(size_t bytes, bool clear);
        // The frame's rows themselves, not owned.
        static Layer of(uint8_t* rows, size_t bytes, bool clear);
        Layer(Layer&& other) noexcept { *this = std::move(other); }
        Layer& operator=(Layer&& other) noexcept;
        ~Layer();
        uint8_t* data() const { return m_data; }
        uint8_t& operator[](size_t i) const { return m_data[i]; }
        // Known to have alpha 255 everywhere (false: not known either way).
        bool opaque = false;

        // A buffer of a band, not cleared when made.
        struct Buffer {
            std::unique_ptr<uint8_t[]> bytes;
            size_t size = 0;
        };

    private:
        // This worker's spare buffers, kept from band to band.
        static std::vector<Buffer>& spares();
        static void keep(Buffer& buffer);

        Buffer m_own;
        uint8_t* m_data = nullptr;
    };
    // First row and the row past the last.
    using Band = std::pair<int, int>;
    // One active track as the bands see it.
    // Where a picture's output columns and rows sample it, worked out once a frame.
    struct Warp {
        double left = 0, top = 0, viewW = 1, viewH = 1;
        std::vector<int32_t> cols, rows;
        std::vector<uint16_t> colW, rowW;
        std::vector<uint32_t> colWeights;  // colW as spanRow takes them
        int inFrom = 0, inTo = 0;  // columns whose two texels lie inside the picture
        int besideTo = 0, besideFrom = 0;  // columns before besideTo and from besideFrom on touch no texel
        // Where the whole picture sits in the full view: the bands outside stay put with a static background.
        int fixedX0 = 0, fixedX1 = 0, fixedY0 = 0, fixedY1 = 0;
    };
    struct Step {
        const Track* track;
        Effect effect;
        int x0, y0, w, h;  // placement in pixels
        std::shared_ptr<const Picture> picture;
        // Clip: the frame and the video item that shows it; Nested: the rendered placement.
        std::shared_ptr<const Picture> image;
        const Item* item = nullptr;
        double imagePar = 1;
        // Blank slide with a gradient: the tinted frame-sized gradient.
        std::shared_ptr<const Picture> gradient;
        std::shared_ptr<const Warp> warp;
        std::shared_ptr<MFilterModule> filter;
    };

    std::shared_ptr<const Warp> warpOf(const Step& step, double t) const;

    Effect effectOf(const Track& track);
    void prepareVideo(Step& step, double t);
    std::shared_ptr<const Picture> gradientOf(const Track& track);
    // The picture box-filtered to half its size, made once while the picture lives.
    std::shared_ptr<const Picture> halfOf(const std::shared_ptr<const Picture>& picture);
    void renderClip(const Step& step, Layer& layer, Band band);
    void renderShadow(const Step& step, double left, double top, double scaleX, double scaleY, int pw, int ph,
                      Layer& layer, Band band);
    std::shared_ptr<const Picture> pictureOf(const Track& track, int targetHeight);
    void renderPicture(const Step& step, double t, Layer& layer, Band band);
    void renderFrameInArena(double t, uint8_t* out, int stride);
    void renderBand(const std::vector<Step>& steps, double t, Band band, uint8_t* out, int stride);

    Movie m_movie;
    RenderSettings m_settings;
    double m_displayAspect;
    std::mutex m_effectMutex;
    std::map<std::string, Effect> m_effects;
    std::map<std::string, std::shared_ptr<MFilterModule>> m_filters;  // by src
    std::mutex m_cacheMutex;
    std::map<const Item*, std::shared_ptr<ClipReader>> m_clips;
    std::map<std::tuple<const Item*, int, int>, std::shared_ptr<Renderer>> m_nested;
    std::map<const Track*, std::shared_ptr<const Picture>> m_gradients;
    std::map<const Picture*, std::pair<std::weak_ptr<const Picture>, std::shared_ptr<const Picture>>> m_halves;
    struct SubtitleState;
    std::map<const Track*, std::shared_ptr<SubtitleState>> m_subtitles;
    std::shared_ptr<const Picture> subtitleOf(const Step& step, double t);
    struct DocumentState;
    std::map<const Track*, std::shared_ptr<DocumentState>> m_documents;
    std::shared_ptr<const Picture> documentOf(const Step& step, double t);

public:
    ~Renderer();
};

}  // namespace quillmere::core
