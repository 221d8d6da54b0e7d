#include "Render.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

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

void Renderer::renderPicture(const Track& track, double t, bool kenBurns, Layer& layer, int x0, int y0, int w, int h) {
    const Item& item = track.item;
    const Colour bg = parseColour(param(item, "color"));
    std::shared_ptr<const Picture> picture;
    try {
        picture = loadPicture(pathFromUri(param(item, "first")), int(std::ceil(1.5 * h)));
        const double rotation = paramDouble(item, "rotation", 0.0);
        const int quarters = int(std::lround(rotation / (M_PI / 2)));
        picture = turnAndCrop(picture, quarters, paramDouble(item, "clipX", 0), paramDouble(item, "clipY", 0),
                              paramDouble(item, "clipWidth", 0), paramDouble(item, "clipHeight", 0));
    } catch (const std::exception&) {
        picture.reset();  // an unreadable picture shows its background
    }
    const int stride = m_settings.width * 4;
    auto fill = [&](uint8_t* px) { px[0] = bg.b, px[1] = bg.g, px[2] = bg.r, px[3] = 255; };
    if (!picture) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) fill(&layer[size_t(y0 + y) * stride + size_t(x0 + x) * 4]);
        return;
    }
    // The full view: the picture fitted into an area of the target's display aspect.
    const double aspect = m_displayAspect * (double(w) / m_settings.width) / (double(h) / m_settings.height);
    const double pw = picture->width, ph = picture->height;
    const double fullW = pw / ph > aspect ? pw : ph * aspect;
    const double fullH = fullW / aspect;
    double x = 0, y = 0, z = 0;
    if (kenBurns) {
        const double p = track.progressAt(t);
        auto lerp = [&](const char* a, const char* b) { return paramDouble(item, a, 0) + (paramDouble(item, b, 0) - paramDouble(item, a, 0)) * p; };
        x = lerp("startx", "endx");
        y = lerp("starty", "endy");
        z = lerp("startz", "endz");
    }
    const double viewW = fullW - fullW * 2 * z / 1.1;
    const double viewH = viewW * fullH / fullW;
    const double cx = fullW / 2 - x * fullW / 2, cy = fullH / 2 + y * fullH;
    // Picture coordinate of output pixel centres, separable per axis.
    const double left = cx - viewW / 2 - (fullW - pw) / 2, top = cy - viewH / 2 - (fullH - ph) / 2;
    std::vector<int> cols(size_t(w) * 2), rows(size_t(h) * 2);
    std::vector<float> colW(w), rowW(h);
    auto axis = [](int n, double origin, double span, int size, std::vector<int>& idx, std::vector<float>& weight) {
        for (int i = 0; i < n; ++i) {
            const double s = origin + (i + 0.5) * span / n - 0.5;
            const double f = std::clamp(std::floor(s), -2.0, double(size) + 1);
            idx[size_t(i) * 2] = int(f);
            idx[size_t(i) * 2 + 1] = int(f) + 1;
            weight[i] = float(s - f);
        }
    };
    axis(w, left, viewW, picture->width, cols, colW);
    axis(h, top, viewH, picture->height, rows, rowW);
    const uint8_t bgPx[4] = {bg.b, bg.g, bg.r, 255};
    auto texel = [&](int px, int py) -> const uint8_t* {
        if (px < 0 || py < 0 || px >= picture->width || py >= picture->height) return bgPx;
        return &picture->pixels[(size_t(py) * picture->width + px) * 4];
    };
    for (int oy = 0; oy < h; ++oy) {
        uint8_t* out = &layer[size_t(y0 + oy) * stride + size_t(x0) * 4];
        const int r0 = rows[size_t(oy) * 2], r1 = rows[size_t(oy) * 2 + 1];
        const float fy = rowW[oy];
        for (int ox = 0; ox < w; ++ox, out += 4) {
            const int c0 = cols[size_t(ox) * 2], c1 = cols[size_t(ox) * 2 + 1];
            const float fx = colW[ox];
            const uint8_t *a = texel(c0, r0), *b = texel(c1, r0), *c = texel(c0, r1), *d = texel(c1, r1);
            for (int k = 0; k < 4; ++k) {
                // Texels over the background: a transparent picture pixel shows the colour.
                auto v = [&](const uint8_t* p) { return p == bgPx ? float(bgPx[k]) : p[k] + bgPx[k] * (255 - p[3]) / 255.0f; };
                const float top_ = v(a) + (v(b) - v(a)) * fx, bottom = v(c) + (v(d) - v(c)) * fx;
                out[k] = clampByte(top_ + (bottom - top_) * fy);
            }
        }
    }
}

void Renderer::renderFrame(double t, uint8_t* out, int stride) {
    const int W = m_settings.width, H = m_settings.height;
    const size_t bytes = size_t(W) * H * 4;
    std::vector<const Track*> active;
    for (const Track& track : m_movie.video.tracks)
        if (track.isActiveAt(t)) active.push_back(&track);
    std::stable_sort(active.begin(), active.end(), [](const Track* a, const Track* b) {
        return a->index != b->index ? a->index < b->index : a->order < b->order;
    });

    std::vector<Layer> stack;
    auto blackBase = [&]() {
        Layer base(bytes, 0);
        for (size_t i = 3; i < bytes; i += 4) base[i] = 255;
        return base;
    };
    for (const Track* track : active) {
        const Effect effect = effectOf(*track);
        const double p = track->progressAt(t);
        switch (effect) {
            case Effect::Picture:
            case Effect::KenBurns:
            case Effect::Blank:
            case Effect::BlackFrame: {
                Layer layer(bytes, 0);
                int x0 = 0, y0 = 0, w = W, h = H;
                if (track->width > 0 && track->height > 0 && track->width < 1 + 1e-9 && track->height < 1 + 1e-9) {
                    x0 = std::clamp(int(std::lround(track->x * W)), 0, W - 1);
                    y0 = std::clamp(int(std::lround(track->y * H)), 0, H - 1);
                    w = std::clamp(int(std::lround(track->width * W)), 1, W - x0);
                    h = std::clamp(int(std::lround(track->height * H)), 1, H - y0);
                }
                if (effect == Effect::Picture || effect == Effect::KenBurns) {
                    renderPicture(*track, t, effect == Effect::KenBurns, layer, x0, y0, w, h);
                } else {
                    const Colour c = effect == Effect::Blank ? parseColour(param(track->item, "color")) : Colour();
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            uint8_t* px = &layer[size_t(y0 + y) * W * 4 + size_t(x0 + x) * 4];
                            px[0] = c.b, px[1] = c.g, px[2] = c.r, px[3] = 255;
                        }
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
                const float f = float(paramBool(track->item, "fadein", true) ? p : 1 - p);
                if (paramBool(track->item, "alphafade", false)) {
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
    for (int y = 0; y < H; ++y) std::memcpy(out + size_t(y) * stride, result.data() + size_t(y) * W * 4, size_t(W) * 4);
}

}  // namespace quillmere::core
