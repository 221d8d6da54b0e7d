#include "Render.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "Picture.h"

namespace quillmere::core {

namespace {

struct Colour {
    uint8_t b = 0, g = 0, r = 0;
};

Colour parseColour(const std::string& text, Colour fallback = Colour()) {
    if (text.size() != 7 || text[0] != '#') return fallback;
    unsigned value = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) return fallback;
        value = value * 16 + unsigned(v);
    }
    return Colour{uint8_t(value & 0xFF), uint8_t(value >> 8 & 0xFF), uint8_t(value >> 16)};
}

uint8_t clampByte(float v) { return uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

// top over bottom, in place into bottom.
void over(const uint8_t* top, uint8_t* bottom, size_t bytes) {
    for (size_t i = 0; i < bytes; i += 4) {
        const unsigned inv = 255 - top[i + 3];
        for (int c = 0; c < 4; ++c) bottom[i + c] = uint8_t(top[i + c] + (bottom[i + c] * inv + 127) / 255);
    }
}

void scale(uint8_t* layer, size_t bytes, float factor) {
    const unsigned f = unsigned(std::lround(std::clamp(factor, 0.0f, 1.0f) * 256));
    for (size_t i = 0; i < bytes; ++i) layer[i] = uint8_t((layer[i] * f + 128) >> 8);
}

void mix(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes, float p) {
    const unsigned wb = unsigned(std::lround(std::clamp(p, 0.0f, 1.0f) * 256)), wa = 256 - wb;
    for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t((a[i] * wa + b[i] * wb + 128) >> 8);
}

bool isSafeRelative(const std::string& src) {
    if (src.empty() || src[0] == '/') return false;
    std::stringstream parts(src);
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "..") return false;
    return true;
}

std::string stemOf(const std::string& src) {
    std::string name = src.substr(src.find_last_of('/') == std::string::npos ? 0 : src.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    for (const char* prefix : {"filter_", "transition_"})
        if (name.rfind(prefix, 0) == 0) name = name.substr(std::strlen(prefix));
    return name;
}

}  // namespace

Effect effectFromId(const std::string& id) {
    static const std::map<std::string, Effect> ids = {
        {"picture", Effect::Picture},     {"kenburns", Effect::KenBurns}, {"blank", Effect::Blank},
        {"blackframe", Effect::BlackFrame}, {"fade", Effect::Fade},       {"merge", Effect::Merge},
        {"crossfade", Effect::Crossfade},
    };
    auto it = ids.find(id);
    return it == ids.end() ? Effect::None : it->second;
}

Renderer::Renderer(Movie movie, RenderSettings settings) : m_movie(std::move(movie)), m_settings(std::move(settings)) {
    if (m_settings.width <= 0 || m_settings.height <= 0 || m_settings.width > 16384 || m_settings.height > 16384)
        throw std::runtime_error("frame size out of range");
    if (m_settings.parNum <= 0 || m_settings.parDen <= 0) m_settings.parNum = m_settings.parDen = 1;
    m_displayAspect = double(m_settings.width) * m_settings.parNum / m_settings.parDen / m_settings.height;
}

std::string Renderer::resolveEffectId(const std::string& src) {
    std::string file;
    if (src.rfind("file:", 0) == 0) file = pathFromUri(src);
    else if (isSafeRelative(src))
        for (const std::string& folder : m_settings.resourceFolders) {
            const std::string candidate = folder + "/" + src;
            if (std::ifstream(candidate).good()) {
                file = candidate;
                break;
            }
        }
    if (!file.empty()) {
        TiXmlDocument doc;
        if (doc.LoadFile(file.c_str(), TIXML_ENCODING_UTF8))
            if (const TiXmlElement* root = doc.RootElement(); root && std::string(root->Value()) == "effect")
                if (const char* id = root->Attribute("id")) return id;
    }
    return stemOf(src);
}

Effect Renderer::effectOf(const Track& track) {
    if (track.item.kind != Item::Kind::Filter) return Effect::None;
    std::lock_guard lock(m_effectMutex);
    auto it = m_effects.find(track.item.src);
    if (it != m_effects.end()) return it->second;
    const Effect effect = effectFromId(resolveEffectId(track.item.src));
    m_effects.emplace(track.item.src, effect);
    return effect;
}

std::shared_ptr<const Picture> Renderer::pictureOf(const Track& track, int targetHeight) {
    const Item& item = track.item;
    try {
        auto picture = loadPicture(pathFromUri(param(item, "first")), int(std::ceil(1.5 * targetHeight)));
        const int quarters = int(std::lround(paramDouble(item, "rotation", 0.0) / (M_PI / 2)));
        return turnAndCrop(picture, quarters, paramDouble(item, "clipX", 0), paramDouble(item, "clipY", 0),
                           paramDouble(item, "clipWidth", 0), paramDouble(item, "clipHeight", 0));
    } catch (const std::exception&) {
        return nullptr;  // an unreadable picture shows its background
    }
}

// Rows band.first … band.second of the frame; layer holds exactly those rows.
void Renderer::renderPicture(const Step& step, double t, Layer& layer, Band band) {
    const Track& track = *step.track;
    const Item& item = track.item;
    const Colour bg = parseColour(param(item, "color"));
    const Picture* picture = step.picture.get();
    const int W = m_settings.width, stride = W * 4;
    const int x0 = step.x0, w = step.w, h = step.h;
    const int rowBegin = std::max(band.first, step.y0), rowEnd = std::min(band.second, step.y0 + h);
    const uint8_t bgPx[4] = {bg.b, bg.g, bg.r, 255};
    if (!picture) {
        for (int y = rowBegin; y < rowEnd; ++y)
            for (int x = 0; x < w; ++x) std::memcpy(&layer[size_t(y - band.first) * stride + size_t(x0 + x) * 4], bgPx, 4);
        return;
    }
    // The full view: the picture fitted into an area of the target's display aspect.
    const double aspect = m_displayAspect * (double(w) / W) / (double(h) / m_settings.height);
    const double pw = picture->width, ph = picture->height;
    const double fullW = pw / ph > aspect ? pw : ph * aspect;
    const double fullH = fullW / aspect;
    double x = 0, y = 0, z = 0;
    if (step.effect == Effect::KenBurns) {
        const double p = track.progressAt(t);
        auto lerp = [&](const char* a, const char* b) {
            return paramDouble(item, a, 0) + (paramDouble(item, b, 0) - paramDouble(item, a, 0)) * p;
        };
        x = lerp("startx", "endx");
        y = lerp("starty", "endy");
        z = lerp("startz", "endz");
    }
    const double viewW = fullW - fullW * 2 * z / 1.1;
    const double viewH = viewW * fullH / fullW;
    const double cx = fullW / 2 - x * fullW / 2, cy = fullH / 2 + y * fullH;
    // Picture coordinates of output pixel centres, separable per axis.
    const double left = cx - viewW / 2 - (fullW - pw) / 2, top = cy - viewH / 2 - (fullH - ph) / 2;
    std::vector<int> cols(static_cast<size_t>(w)), rows(static_cast<size_t>(h));
    std::vector<float> colW(w), rowW(h);
    auto axis = [](int n, double origin, double span, int size, std::vector<int>& idx, std::vector<float>& weight) {
        for (int i = 0; i < n; ++i) {
            const double s = origin + (i + 0.5) * span / n - 0.5;
            const double f = std::clamp(std::floor(s), -2.0, double(size) + 1);
            idx[i] = int(f);
            weight[i] = float(s - std::floor(s));
        }
    };
    axis(w, left, viewW, picture->width, cols, colW);
    axis(h, top, viewH, picture->height, rows, rowW);
    auto texel = [&](int px, int py) -> const uint8_t* {
        if (px < 0 || py < 0 || px >= picture->width || py >= picture->height) return bgPx;
        return &picture->pixels[(size_t(py) * picture->width + px) * 4];
    };
    for (int oy = rowBegin - step.y0; oy < rowEnd - step.y0; ++oy) {
        uint8_t* out = &layer[size_t(step.y0 + oy - band.first) * stride + size_t(x0) * 4];
        const int r0 = rows[oy];
        const float fy = rowW[oy];
        for (int ox = 0; ox < w; ++ox, out += 4) {
            const int c0 = cols[ox];
            const float fx = colW[ox];
            const uint8_t *a = texel(c0, r0), *b = texel(c0 + 1, r0), *c = texel(c0, r0 + 1), *d = texel(c0 + 1, r0 + 1);
            for (int k = 0; k < 4; ++k) {
                // Texels over the background: a transparent picture pixel shows the colour.
                auto v = [&](const uint8_t* q) { return q == bgPx ? float(bgPx[k]) : q[k] + bgPx[k] * (255 - q[3]) / 255.0f; };
                const float upper = v(a) + (v(b) - v(a)) * fx, lower = v(c) + (v(d) - v(c)) * fx;
                out[k] = clampByte(upper + (lower - upper) * fy);
            }
        }
    }
}

void Renderer::renderFrame(double t, uint8_t* out, int stride) {
    const int W = m_settings.width, H = m_settings.height;
    std::vector<const Track*> active;
    for (const Track& track : m_movie.video.tracks)
        if (track.isActiveAt(t)) active.push_back(&track);
    std::stable_sort(active.begin(), active.end(), [](const Track* a, const Track* b) {
        return a->index != b->index ? a->index < b->index : a->order < b->order;
    });
    // Everything shared by the bands is worked out once: effects, placements, pictures.
    std::vector<Step> steps;
    for (const Track* track : active) {
        Step step{track, effectOf(*track), 0, 0, W, H, nullptr};
        if (track->width > 0 && track->height > 0 && track->width < 1 + 1e-9 && track->height < 1 + 1e-9) {
            step.x0 = std::clamp(int(std::lround(track->x * W)), 0, W - 1);
            step.y0 = std::clamp(int(std::lround(track->y * H)), 0, H - 1);
            step.w = std::clamp(int(std::lround(track->width * W)), 1, W - step.x0);
            step.h = std::clamp(int(std::lround(track->height * H)), 1, H - step.y0);
        }
        if (step.effect == Effect::Picture || step.effect == Effect::KenBurns) step.picture = pictureOf(*track, step.h);
        steps.push_back(std::move(step));
    }
    // Every operation works pixel by pixel, so bands of rows render the whole stack independently.
    constexpr int kBandRows = 16;
    tbb::parallel_for(tbb::blocked_range<int>(0, (H + kBandRows - 1) / kBandRows), [&](const tbb::blocked_range<int>& r) {
        for (int b = r.begin(); b != r.end(); ++b) {
            const Band band{b * kBandRows, std::min(H, (b + 1) * kBandRows)};
            renderBand(steps, t, band, out + size_t(band.first) * stride, stride);
        }
    });
}

void Renderer::renderBand(const std::vector<Step>& steps, double t, Band band, uint8_t* out, int stride) {
    const int W = m_settings.width;
    const size_t bytes = size_t(W) * (band.second - band.first) * 4;
    std::vector<Layer> stack;
    auto blackBase = [&]() {
        Layer base(bytes, 0);
        for (size_t i = 3; i < bytes; i += 4) base[i] = 255;
        return base;
    };
    for (const Step& step : steps) {
        const double p = step.track->progressAt(t);
        switch (step.effect) {
            case Effect::Picture:
            case Effect::KenBurns:
            case Effect::Blank:
            case Effect::BlackFrame: {
                Layer layer(bytes, 0);
                if (step.effect == Effect::Picture || step.effect == Effect::KenBurns) {
                    renderPicture(step, t, layer, band);
                } else {
                    const Colour c = step.effect == Effect::Blank ? parseColour(param(step.track->item, "color")) : Colour();
                    const uint8_t px[4] = {c.b, c.g, c.r, 255};
                    for (int y = std::max(band.first, step.y0); y < std::min(band.second, step.y0 + step.h); ++y)
                        for (int x = 0; x < step.w; ++x)
                            std::memcpy(&layer[size_t(y - band.first) * W * 4 + size_t(step.x0 + x) * 4], px, 4);
                }
                stack.push_back(std::move(layer));
                break;
            }
            case Effect::Crossfade: {
                // Lower is outgoing, upper incoming; a missing input is transparent.
                Layer incoming = stack.empty() ? Layer(bytes, 0) : std::move(stack.back());
                if (!stack.empty()) stack.pop_back();
                Layer outgoing = stack.empty() ? Layer(bytes, 0) : std::move(stack.back());
                if (!stack.empty()) stack.pop_back();
                mix(outgoing.data(), incoming.data(), outgoing.data(), bytes, float(p));
                stack.push_back(std::move(outgoing));
                break;
            }
            case Effect::Merge:
                if (stack.size() >= 2) {
                    over(stack.back().data(), stack[stack.size() - 2].data(), bytes);
                    stack.pop_back();
                }
                break;
            case Effect::Fade: {
                const float f = float(paramBool(step.track->item, "fadein", true) ? p : 1 - p);
                if (paramBool(step.track->item, "alphafade", false)) {
                    if (!stack.empty()) scale(stack.back().data(), bytes, f);
                } else {
                    Layer flat = blackBase();
                    for (const Layer& layer : stack) over(layer.data(), flat.data(), bytes);
                    scale(flat.data(), bytes, f);
                    for (size_t i = 3; i < bytes; i += 4) flat[i] = 255;
                    stack.clear();
                    stack.push_back(std::move(flat));
                }
                break;
            }
            case Effect::None:
                break;
        }
    }
    Layer result = blackBase();
    for (const Layer& layer : stack) over(layer.data(), result.data(), bytes);
    for (size_t i = 3; i < bytes; i += 4) result[i] = 255;
    for (int y = 0; y < band.second - band.first; ++y)
        std::memcpy(out + size_t(y) * stride, result.data() + size_t(y) * W * 4, size_t(W) * 4);
}

}  // namespace quillmere::core
