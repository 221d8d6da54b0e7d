// Frames of a movie description: active tracks stack up as premultiplied BGRA layers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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
};

// Built-in effects; an effect file names one of these.
enum class Effect { None, Picture, KenBurns, Blank, BlackFrame, Fade, Merge, Crossfade };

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
    std::string resolveEffectId(const std::string& src);

private:
    using Layer = std::vector<uint8_t>;
    // First row and the row past the last.
    using Band = std::pair<int, int>;
    // One active track as the bands see it.
    struct Step {
        const Track* track;
        Effect effect;
        int x0, y0, w, h;  // placement in pixels
        std::shared_ptr<const Picture> picture;
    };

    Effect effectOf(const Track& track);
    std::shared_ptr<const Picture> pictureOf(const Track& track, int targetHeight);
    void renderPicture(const Step& step, double t, Layer& layer, Band band);
    void renderBand(const std::vector<Step>& steps, double t, Band band, uint8_t* out, int stride);

    Movie m_movie;
    RenderSettings m_settings;
    double m_displayAspect;
    std::mutex m_effectMutex;
    std::map<std::string, Effect> m_effects;
};

}  // namespace quillmere::core
