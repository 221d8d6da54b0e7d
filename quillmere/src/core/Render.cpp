/*
 * Renders one frame of a movie at a time t into caller-owned BGRA rows. The active tracks, sorted
 * bottom first, each become a Step in which the effect, placement, pictures and sampling tables
 * are worked out once; bands of rows then replay those steps independently, usually on worker
 * threads. Within a band the steps work on a stack of premultiplied layers: sources push one,
 * transitions replace the top two by one, and fades and merges change what is there, before the
 * rest is flattened into the output. Decoded and derived pictures live in caches guarded by
 * mutexes, filled before the bands start, so the bands read the steps without locking.
 */
#include "Render.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "Clip.h"
#include "Document.h"
#include "Kernels.h"
#include "MFilter.h"
#include "Subtitles.h"
#include "Picture.h"
#include "quillmere/KenBurns.h"

// oneTBB is not built for ThreadSanitizer, which then cannot see that parallel_for's workers start after
// the frame's steps are made and end before they go: a TSan build is told so.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
// Used in pairs on the address of a frame's steps: release before the loop starts and at the end
// of each range, acquire at the start of each range and after the loop. This gives the sanitizer
// both orderings, steps made before they are read and ranges finished before the steps are
// destroyed.
inline void forkJoinAcquire(void* address) { __tsan_acquire(address); }
inline void forkJoinRelease(void* address) { __tsan_release(address); }
#else
// In other builds both are empty, so renderFrameInArena can call them without a condition.
inline void forkJoinAcquire(void*) {}
inline void forkJoinRelease(void*) {}
#endif

namespace quillmere::core {

namespace {

// Channels in the byte order of Picture's pixels. There is no alpha: code that writes a pixel from
// it adds 255. The default is black.
struct Colour {
    uint8_t b = 0, g = 0, r = 0;
};

// Accepts exactly # and six hex digits of either case; any other length or character gives the
// whole fallback, not a half-read colour. "#FF8000" accumulates to 0xFF8000 and comes back as r =
// 255, g = 128, b = 0.
Colour parseColour(const std::string& text, Colour fallback = Colour()) {
    if (text.size() != 7 || text[0] != '#') return fallback;
    unsigned value = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) return fallback;
        value = value * 16 + unsigned(v);
    }
    // Six digits fill at most 24 bits, so the top channel needs no mask.
    return Colour{uint8_t(value & 0xFF), uint8_t(value >> 8 & 0xFF), uint8_t(value >> 16)};
}

// Adding a half before the truncating cast rounds to nearest: 127.4 becomes 127 and 127.5 becomes
// 128. The clamp comes after the addition, so 255 stays 255 instead of wrapping.
uint8_t clampByte(float v) { return uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

// top over bottom, in place into bottom.
void over(const uint8_t* top, uint8_t* bottom, size_t bytes) { kernels::best().over(top, bottom, int(bytes / 4)); }

// Multiplies all four channels, alpha included, which keeps the pixels premultiplied. The factor
// becomes 0 to 256, so 1 leaves every byte as it was; 0.5 is 128 and turns 200 into (200 * 128 +
// 128) >> 8 = 100.
void scale(uint8_t* layer, size_t bytes, float factor) {
    const unsigned f = unsigned(std::lround(std::clamp(factor, 0.0f, 1.0f) * 256));
    for (size_t i = 0; i < bytes; ++i) layer[i] = uint8_t((layer[i] * f + 128) >> 8);
}

// Pixels of one colour, a run at a time from a local copy: the compiler makes vector stores of it.
void fillPixels(uint8_t* out, const uint8_t px[4], int count) {
    // Counted in pixels, so a run is 64 bytes.
    constexpr int kRun = 16;
    uint8_t run[kRun * 4];
    for (int k = 0; k < kRun; ++k) std::memcpy(run + k * 4, px, 4);
    int i = 0;
    // Whole runs first, then single pixels: 20 pixels are one run of 16 and four more. A count of
    // 0 writes nothing, which renderPicture relies on when a row has no bar.
    for (; i + kRun <= count; i += kRun) std::memcpy(out + size_t(i) * 4, run, sizeof run);
    for (; i < count; ++i) std::memcpy(out + size_t(i) * 4, px, 4);
}

// The weights add up to 256, so two equal bytes come out unchanged and no sum passes 255. With p =
// 0.25 they are 192 and 64, and 100 mixed with 200 gives (19200 + 12800 + 128) >> 8 = 125.
void mix(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes, float p) {
    const unsigned wb = unsigned(std::lround(std::clamp(p, 0.0f, 1.0f) * 256)), wa = 256 - wb;
    // Runs of a fixed length through local copies (out may be a): the compiler makes vector code of them.
    constexpr size_t kRun = 64;
    size_t i = 0;
    for (; i + kRun <= bytes; i += kRun) {
        // Both inputs are read in full before the run is stored, which makes it correct for out to
        // be a, as the crossfade passes it.
        uint8_t x[kRun], y[kRun], z[kRun];
        std::memcpy(x, a + i, kRun);
        std::memcpy(y, b + i, kRun);
        for (size_t k = 0; k < kRun; ++k) z[k] = uint8_t((x[k] * wa + y[k] * wb + 128) >> 8);
        std::memcpy(out + i, z, kRun);
    }
    // The tail works in place too, since each byte is read before the same byte is written.
    for (; i < bytes; ++i) out[i] = uint8_t((a[i] * wa + b[i] * wb + 128) >> 8);
}

// Decides whether resolveEffectId may append src to a resource folder: not when it is empty,
// starts with a slash or has a ".." component. Components are compared whole, so "a..b/x" passes
// while "a/../x" does not.
bool isSafeRelative(const std::string& src) {
    if (src.empty() || src[0] == '/') return false;
    std::stringstream parts(src);
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "..") return false;
    return true;
}

// Derives an effect id from a file name when no effect file supplies one:
// "effects/transition_iris.xml" loses its folder, then everything from the first dot, then the
// prefix, and leaves "iris".
std::string stemOf(const std::string& src) {
    std::string name = src.substr(src.find_last_of('/') == std::string::npos ? 0 : src.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    // Both prefixes are tried in this order on the shortened name, so "filter_transition_x" loses
    // both and "transition_filter_x" only the first part.
    for (const char* prefix : {"filter_", "transition_"})
        if (name.rfind(prefix, 0) == 0) name = name.substr(std::strlen(prefix));
    return name;
}

// Whether the pixel shows the incoming input of a transition at progress p.
bool incomingAt(Effect effect, const Item& item, int x, int y, int W, int H, double p) {
    // Fractions are taken at pixel centres and lie strictly between 0 and 1. A wipe therefore
    // shows no incoming pixel at p = 0 and nothing else at p = 1.
    const double fx = (x + 0.5) / W, fy = (y + 0.5) / H;
    switch (effect) {
        case Effect::Cut:
            return p >= 0.5;
        case Effect::Wipe:
        case Effect::Push:
        case Effect::PageTurn: {
            // A page turn moves its edge from the right unless factorX says otherwise. Push gets
            // here only with factorX 0, because renderBand slides the rows itself in the other
            // cases.
            double dx = paramDouble(item, "factorX", effect == Effect::PageTurn ? -1 : 1), dy = paramDouble(item, "factorY", 0);
            if (effect == Effect::PageTurn) dy = paramDouble(item, "factor_horizontal", 0) != 0 ? 0 : 1;
            // With neither direction set the span below would be 0 and the division meaningless,
            // so the edge runs from left to right.
            if (dx == 0 && dy == 0) dx = 1;
            // The edge moves along the direction: distance of the pixel from the side it starts on.
            const double sx = dx > 0 ? fx : dx < 0 ? 1 - fx : 0, sy = dy > 0 ? fy : dy < 0 ? 1 - fy : 0;
            // The number of axes in use, 1 or 2, brings a diagonal back to the range 0 to 1. For
            // dx = dy = 1 the pixel at fx = 0.25, fy = 0.75 has (0.25 + 0.75) / 2 = 0.5 and
            // changes once p exceeds 0.5.
            const double span = (dx != 0) + (dy != 0);
            return (sx + sy) / span < p;
        }
        case Effect::Iris: {
            const double ox = paramDouble(item, "OffsetX", 0.5), oy = paramDouble(item, "OffsetY", 0.5);
            // Horizontal distances are scaled by the frame's aspect, so the opening is a circle in
            // pixels and not an ellipse.
            const double ax = double(W) / H;
            double far = 0;
            for (double cx : {0.0, 1.0})
                for (double cy : {0.0, 1.0}) far = std::max(far, std::hypot((cx - ox) * ax, cy - oy));
            // The radius grows to the farthest corner, wherever the centre lies, so p = 1 covers
            // the frame. For a centred iris on 16:9 that corner is about 1.02 frame heights away.
            return std::hypot((fx - ox) * ax, fy - oy) < p * far;
        }
        case Effect::Clock: {
            // A negative factor mirrors the x axis, which makes the hand run counter-clockwise.
            const double dir = paramDouble(item, "factor_clockwise", 1) < 0 ? -1 : 1;
            // From twelve o'clock round the centre.
            double a = std::atan2(dir * (fx - 0.5) * W, -(fy - 0.5) * H);
            // atan2 gives negative angles for the left half; a full turn added there makes the
            // angle rise from 0 to 2 pi in one sweep. Three o'clock is a quarter of it and changes
            // once p exceeds 0.25.
            if (a < 0) a += 2 * M_PI;
            return a / (2 * M_PI) < p;
        }
        case Effect::Blinds: {
            // At least one slat, so that a count of zero or less still moves through the frame.
            const double n = std::max(1.0, paramDouble(item, "countofitems", 8));
            // Position within the pixel's own slat: fx = 0.3 with 8 slats gives 2.4, hence 0.4.
            // All slats open together from their left edges.
            const double f = fx * n - std::floor(fx * n);
            return f < p;
        }
        case Effect::Checker: {
            // "size" wins over "countofitems", and 8 stands when neither is given.
            const double n = std::max(1.0, paramDouble(item, "size", paramDouble(item, "countofitems", 8)));
            // Column plus row number, whose parity picks the half of the board. The row count is
            // scaled by H / W to make square cells: 8 columns on 1600x800 are 200 pixels wide and
            // go with 4 rows.
            const double cells = std::floor(fx * n) + std::floor(fy * n * H / W);
            // Each cell is swept from its left edge. Cells with an even sum finish at p = 0.5,
            // when the odd ones begin.
            const double f = fx * n - std::floor(fx * n);
            // Every other cell starts half way through.
            return (std::fmod(cells, 2.0) == 0 ? 2 * p : 2 * p - 1) > f;
        }
        case Effect::Curtains: {
            const bool invert = paramDouble(item, "invertFactor", 0) != 0;
            const bool vertical = paramDouble(item, "directionFactor", 0) != 0;
            // 0 on the centre line and 1 at the two edges, so one comparison handles both halves.
            // At p = 0.25 the opening covers the middle quarter; inverted, the outer eighth on
            // each side.
            const double d = std::fabs((vertical ? fy : fx) - 0.5) * 2;
            return invert ? d > 1 - p : d < p;
        }
        default:
            return p >= 0.5;
    }
}

}  // namespace

// The form for layers held in a vector. It forwards without resizing, so the vector must already
// hold W pixels for each row of the band.
void drawFitted(const Picture& src, double sx0, double sy0, double sw, double sh, double srcPar, double rotation,
                bool mirrorH, bool mirrorV, int x0, int y0, int w, int h, double outPar, bool bars,
                std::vector<uint8_t>& layer, std::pair<int, int> band, int W) {
    drawFitted(src, sx0, sy0, sw, sh, srcPar, rotation, mirrorH, mirrorV, x0, y0, w, h, outPar, bars, layer.data(), band, W);
}

// Walks the target's pixels and maps each centre back into the source, where it samples
// bilinearly, so rotation leaves no holes. The source window is scaled uniformly to fit x0, y0, w,
// h and is centred in it; rotation is in radians. layer starts at row band.first and is W pixels
// wide, and pixels outside the target rectangle are not touched. Without bars, uncovered pixels
// keep what the layer held.
void drawFitted(const Picture& src, double sx0, double sy0, double sw, double sh, double srcPar, double rotation,
                bool mirrorH, bool mirrorV, int x0, int y0, int w, int h, double outPar, bool bars, uint8_t* layer,
                std::pair<int, int> band, int W) {
    // An empty source, window or target draws nothing, and the divisions below never see a zero
    // size.
    if (src.width <= 0 || src.height <= 0 || sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
    // Sizes in display units, in which a row is one unit high and a pixel as wide as its aspect
    // ratio. Fitting and turning in these units keeps shapes true when the two aspects differ.
    const double A = sw * srcPar, B = sh, BW = w * outPar, BH = h;
    const double c = std::cos(rotation), s = std::sin(rotation);
    // The bounding box of the turned window, which is what has to fit.
    const double bw = std::fabs(c) * A + std::fabs(s) * B, bh = std::fabs(s) * A + std::fabs(c) * B;
    // The smaller ratio lets both sides fit. With square pixels, 400x300 into 1600x900 gives
    // min(4, 3) = 3, a picture of 1200x900 with 200 columns left on each side.
    const double k = std::min(BW / bw, BH / bh);
    // Only the rows common to the band and the target are drawn, so bands of one frame can run
    // side by side.
    const int rowBegin = std::max(band.first, y0), rowEnd = std::min(band.second, y0 + h);
    const double mx = mirrorH ? -1 : 1, my = mirrorV ? -1 : 1;
    static const uint8_t black[4] = {0, 0, 0, 255};
    for (int y = rowBegin; y < rowEnd; ++y) {
        // Rows count from the start of the band, columns from the left of the frame.
        uint8_t* out = &layer[(size_t(y - band.first) * W + x0) * 4];
        const double dy = (y - y0 + 0.5) - h / 2.0;
        for (int x = 0; x < w; ++x, out += 4) {
            const double dx = ((x + 0.5) - w / 2.0) * outPar;
            // Undoes the rotation and the scale. At pi / 2 this is u = -dy, v = dx before
            // mirroring: the right of the target shows the bottom of the source, a
            // counter-clockwise turn like that of turnAndCrop. The mirror signs act on source
            // coordinates, so the picture is mirrored first and turned afterwards.
            const double u = mx * (dx * c - dy * s) / k, v = my * (dx * s + dy * c) / k;
            const double px = u / srcPar + sw / 2, py = v + sh / 2;
            if (px < 0 || py < 0 || px >= sw || py >= sh) {
                if (bars) std::memcpy(out, black, 4);
                continue;
            }
            // Half a texel less turns a position into an index between texel centres. The clamp
            // repeats the picture's border there instead of reading outside its pixels.
            const double fx = std::clamp(sx0 + px - 0.5, 0.0, double(src.width - 1));
            const double fy = std::clamp(sy0 + py - 0.5, 0.0, double(src.height - 1));
            const int ix = int(fx), iy = int(fy);
            const int ix1 = std::min(ix + 1, src.width - 1), iy1 = std::min(iy + 1, src.height - 1);
            const float ax = float(fx - ix), ay = float(fy - iy);
            const uint8_t* p00 = &src.pixels[(size_t(iy) * src.width + ix) * 4];
            const uint8_t* p01 = &src.pixels[(size_t(iy) * src.width + ix1) * 4];
            const uint8_t* p10 = &src.pixels[(size_t(iy1) * src.width + ix) * 4];
            const uint8_t* p11 = &src.pixels[(size_t(iy1) * src.width + ix1) * 4];
            uint8_t px4[4];
            // The channels are premultiplied, so interpolating them directly lets a transparent
            // neighbour add no colour of its own.
            for (int ch = 0; ch < 4; ++ch) {
                const float top = p00[ch] + (p01[ch] - p00[ch]) * ax, bottom = p10[ch] + (p11[ch] - p10[ch]) * ax;
                px4[ch] = clampByte(top + (bottom - top) * ay);
            }
            // Premultiplied colour over black is that colour itself, so setting alpha completes
            // the compositing.
            if (bars && px4[3] < 255) {
                // Transparent parts of the picture show the bars' black.
                px4[3] = 255;
            }
            std::memcpy(out, px4, 4);
        }
    }
}

// Maps an id to its effect; an unknown one gives Effect::None, which renderBand passes over. The
// id "none" is something else: a transition that cuts. Clip, Nested and Theme have no id because
// effectOf derives them from the kind of item.
Effect effectFromId(const std::string& id) {
    static const std::map<std::string, Effect> ids = {
        {"picture", Effect::Picture},     {"kenburns", Effect::KenBurns}, {"blank", Effect::Blank},
        {"blackframe", Effect::BlackFrame}, {"fade", Effect::Fade},       {"merge", Effect::Merge},
        {"crossfade", Effect::Crossfade},  {"none", Effect::Cut},         {"wipe", Effect::Wipe},
        {"push", Effect::Push},           {"iris", Effect::Iris},         {"clock", Effect::Clock},
        {"blinds", Effect::Blinds},       {"checker", Effect::Checker},   {"curtains", Effect::Curtains},
        {"pageturn", Effect::PageTurn},   {"mfilter", Effect::MFilter},   {"subtitlefile", Effect::SubtitleFile},
        {"subtitle", Effect::Subtitle},   {"credits", Effect::Credits},   {"authoring", Effect::Authoring},
    };
    auto it = ids.find(id);
    return it == ids.end() ? Effect::None : it->second;
}

Renderer::Renderer(Movie movie, RenderSettings settings) : m_movie(std::move(movie)), m_settings(std::move(settings)) {
    // The upper limit keeps a full frame within 16384 * 16384 * 4 bytes, which is 2^30.
    if (m_settings.width <= 0 || m_settings.height <= 0 || m_settings.width > 16384 || m_settings.height > 16384)
        throw std::runtime_error("frame size out of range");
    // An unusable pixel aspect becomes square, so later code divides by parDen without checking
    // it.
    if (m_settings.parNum <= 0 || m_settings.parDen <= 0) m_settings.parNum = m_settings.parDen = 1;
    // Width over height as seen: 720x576 with pixels of 16:15 is 768 / 576, or 4:3.
    m_displayAspect = double(m_settings.width) * m_settings.parNum / m_settings.parDen / m_settings.height;
}

// Prefers the id declared in the effect's own file and falls back to the file name when the file
// is not found, cannot be parsed or has no id on an "effect" root. module is written only when
// that element has both attributes; otherwise the caller's string stays as it was.
std::string Renderer::resolveEffectId(const std::string& src, std::string* module) {
    std::string file;
    // A file URI is used directly and skips the search of the folders.
    if (src.rfind("file:", 0) == 0) file = pathFromUri(src);
    else if (isSafeRelative(src))
        for (const std::string& folder : m_settings.resourceFolders) {
            const std::string candidate = folder + "/" + src;
            // The first folder in which the file opens wins, so earlier folders override later
            // ones.
            if (std::ifstream(candidate).good()) {
                file = candidate;
                break;
            }
        }
    if (!file.empty()) {
        TiXmlDocument doc;
        if (doc.LoadFile(file.c_str(), TIXML_ENCODING_UTF8))
            if (const TiXmlElement* root = doc.RootElement(); root && std::string(root->Value()) == "effect")
                if (const char* id = root->Attribute("id")) {
                    if (module && root->Attribute("module")) *module = root->Attribute("module");
                    return id;
                }
    }
    return stemOf(src);
}

Renderer::~Renderer() = default;

// Chooses the effect from the kind of item and, for filters, from their source, which is resolved
// once and remembered. The result also promises prepareVideo that what it is about to use exists:
// a loop's child, a theme's movies, a list's tracks.
Effect Renderer::effectOf(const Track& track) {
    const Item* item = &track.item;
    // A loop is judged by what it repeats.
    if (item->kind == Item::Kind::Loop) item = item->child.get();
    if (!item) return Effect::None;
    if (item->kind == Item::Kind::Video) return item->infileId.empty() ? Effect::Clip : Effect::Nested;
    if (item->kind == Item::Kind::List) return item->list && !item->list->tracks.empty() ? Effect::Nested : Effect::None;
    if (item->kind == Item::Kind::Theme) return item->movies.empty() ? Effect::None : Effect::Theme;
    // Asks the track's own item, not the one inside a loop, so a filter within a loop has no
    // effect.
    if (track.item.kind != Item::Kind::Filter) return Effect::None;
    // Held while the effect file is read and a plug-in opened, so frames rendered at the same time
    // resolve a source only once.
    std::lock_guard lock(m_effectMutex);
    auto it = m_effects.find(track.item.src);
    if (it != m_effects.end()) return it->second;
    std::string module;
    Effect effect = effectFromId(resolveEffectId(track.item.src, &module));
    if (effect == Effect::MFilter) {
        // Kept by source and picked up again for the step in renderFrameInArena. A failed open is
        // remembered as Cut below, so it is not tried again for each frame.
        m_filters[track.item.src] = MFilterModule::open(module);
        if (!m_filters[track.item.src]) effect = Effect::Cut;  // a missing plug-in cuts half way
    }
    m_effects.emplace(track.item.src, effect);
    return effect;
}

// Loads, turns and crops a slide's picture. A null result makes renderPicture fill the placement
// with the slide's colour.
std::shared_ptr<const Picture> Renderer::pictureOf(const Track& track, int targetHeight) {
    const Item& item = track.item;
    try {
        // A placement 1080 rows high asks for at least 1620. The prefetch in renderFrameInArena
        // computes the height by the same formula; keep the two alike, so that what it decodes
        // ahead is what is asked for here.
        auto picture = loadPicture(pathFromUri(param(item, "first")), int(std::ceil(1.5 * targetHeight)));
        const double rotation = paramDouble(item, "rotation", 0.0);
        const double quarters = rotation / (M_PI / 2);
        // Quarter turns within a millionth go to turnAndCrop as whole turns, without resampling.
        // 1.570796 qualifies; 1.5708 is about 1.0000023 quarters and takes the general way below.
        int turns = int(std::lround(quarters));
        if (std::fabs(quarters - turns) > 1e-6) {
            // Any other angle: the turned picture's bounding box, transparent in its corners.
            const double c = std::fabs(std::cos(rotation)), sn = std::fabs(std::sin(rotation));
            auto turned = std::make_shared<Picture>();
            // At 45 degrees a 400x300 picture needs 0.7071 * 700, or 495 pixels, in both
            // directions.
            turned->width = std::max(1, int(std::lround(c * picture->width + sn * picture->height)));
            turned->height = std::max(1, int(std::lround(sn * picture->width + c * picture->height)));
            // Starts fully transparent, and drawFitted is called without bars, so the corners stay
            // clear for the background. The picture's opaque flag stays false for the same reason.
            turned->pixels.assign(size_t(turned->width) * turned->height * 4, 0);
            drawFitted(*picture, 0, 0, picture->width, picture->height, 1.0, rotation, false, false, 0, 0,
                       turned->width, turned->height, 1.0, false, turned->pixels, {0, turned->height}, turned->width);
            picture = turned;
            // The angle is now in the pixels; turnAndCrop has only the crop left to do, in
            // fractions of the turned picture.
            turns = 0;
        }
        return turnAndCrop(picture, turns, paramDouble(item, "clipX", 0), paramDouble(item, "clipY", 0),
                           paramDouble(item, "clipWidth", 0), paramDouble(item, "clipHeight", 0));
    } catch (const std::exception&) {
        return nullptr;  // an unreadable picture shows its background
    }
}

// Returns the picture at half size, from the cache where possible. Calling it on its own result
// gives the next level down, which is how renderFrameInArena reaches a quarter or an eighth.
std::shared_ptr<const Picture> Renderer::halfOf(const std::shared_ptr<const Picture>& picture) {
    {
        // The lock covers the lookup but not the halving. Two threads may then halve the same
        // picture; both results are valid and the later one stays in the cache.
        std::lock_guard lock(m_cacheMutex);
        // Halves of pictures the cache let go of go with them (12 MB for a 4000x3000 photo).
        for (auto it = m_halves.begin(); it != m_halves.end();)
            it = it->second.first.expired() ? m_halves.erase(it) : std::next(it);
        auto it = m_halves.find(picture.get());
        // The key is a bare address, which a new picture may get after an old one is gone.
        // Comparing the locked weak pointer keeps such a leftover from being taken for the new
        // picture's half.
        if (it != m_halves.end() && it->second.first.lock() == picture) return it->second.second;
    }
    auto half = std::make_shared<Picture>();
    // An odd last column or row is dropped: 4001 becomes 2000. The caller halves pictures of at
    // least 4x4, so neither side reaches 0.
    half->width = picture->width / 2;
    half->height = picture->height / 2;
    half->opaque = picture->opaque;
    half->pixels.resize(size_t(half->width) * half->height * 4);
    const size_t inStride = size_t(picture->width) * 4;
    // The frame waits for it: rows in parallel.
    const kernels::Set& k = kernels::best();
    tbb::parallel_for(tbb::blocked_range<int>(0, half->height, 16), [&](const tbb::blocked_range<int>& rows) {
        for (int y = rows.begin(); y < rows.end(); ++y) {
            // Rows 2y and 2y + 1 make row y. With the height rounded down, the second one always
            // exists.
            const uint8_t* a = &picture->pixels[size_t(2 * y) * inStride];
            k.halveRow(a, a + inStride, &half->pixels[size_t(y) * half->width * 4], half->width);
        }
    });
    std::lock_guard lock(m_cacheMutex);
    for (auto it = m_halves.begin(); it != m_halves.end();)
        it = it->second.first.expired() ? m_halves.erase(it) : std::next(it);
    // Replaces whatever stood under this address, be it the half of an expired picture or one
    // another thread has just stored.
    m_halves[picture.get()] = {picture, half};
    return half;
}

// A frame-sized picture of the track's colour shaded by the skin's gradient, made once per track.
// Failure is stored as null too, so a skin that cannot be read is not opened again for later
// frames.
std::shared_ptr<const Picture> Renderer::gradientOf(const Track& track) {
    {
        std::lock_guard lock(m_cacheMutex);
        auto it = m_gradients.find(&track);
        if (it != m_gradients.end()) return it->second;
    }
    std::shared_ptr<const Picture> tinted;
    try {
        // The parameter may be a URI or some other form of path: where pathFromUri gives nothing,
        // the text is used as it stands.
        std::string folder = pathFromUri(param(track.item, "skinpath"));
        if (folder.empty()) folder = param(track.item, "skinpath");
        auto gradient = loadPicture(folder + "/gradient.png", m_settings.height);
        // Without a readable colour the tint is white, which shows the gradient as shades of grey.
        const Colour c = parseColour(param(track.item, "color"), Colour{255, 255, 255});
        auto out = std::make_shared<Picture>();
        const int W = m_settings.width, H = m_settings.height;
        out->width = W, out->height = H;
        out->pixels.resize(size_t(W) * H * 4);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Scaled to the frame; each channel is the colour's times the gradient's red.
                const int gx = std::min(gradient->width - 1, x * gradient->width / W);
                const int gy = std::min(gradient->height - 1, y * gradient->height / H);
                // Offset 2 is red in B, G, R, A. A gradient value of 128 turns a colour channel of
                // 200 into 200 * 128 >> 8 = 100.
                const unsigned g = gradient->pixels[(size_t(gy) * gradient->width + gx) * 4 + 2];
                uint8_t* o = &out->pixels[(size_t(y) * W + x) * 4];
                o[0] = uint8_t(c.b * g >> 8), o[1] = uint8_t(c.g * g >> 8), o[2] = uint8_t(c.r * g >> 8), o[3] = 255;
            }
        tinted = out;
    } catch (const std::exception&) {
        // Without the skin's gradient the slide is its plain colour.
    }
    // The lock was free during decoding, so another thread may have stored its own copy meanwhile;
    // both were made from the same inputs, and this one replaces it.
    std::lock_guard lock(m_cacheMutex);
    m_gradients[&track] = tinted;
    return tinted;
}

// Finds what a video step shows at t and puts it into step.image, with step.item naming the
// innermost item played. Time is first made local to the track, then wrapped for a loop, held just
// before the end of an item that is too short (a 4-second item asked for second 5 gives 3.999999),
// and shared out among a theme's movies. The image stays null when nothing can be opened, and
// renderClip then draws nothing. The step's placement must be final, since nested movies render at
// that size.
void Renderer::prepareVideo(Step& step, double t) {
    const Track& track = *step.track;
    const Item* item = &track.item;
    double u = t - track.start;
    if (item->kind == Item::Kind::Loop) {
        item = item->child.get();
        // A child of 4 seconds asked for second 10 plays its second 2. A child without a duration
        // is not wrapped, which would divide by zero.
        const double period = item->ownDuration();
        if (period > 0) u = std::fmod(u, period);
    }
    // A shorter item holds its last frame.
    if (item->ownDuration() > 0) u = std::min(u, std::max(0.0, item->ownDuration() - 1e-6));
    if (item->kind == Item::Kind::Theme) {
        // Each movie takes an equal share of the theme's time, from its own start.
        const double length = item->ownDuration() > 0 ? item->ownDuration() : track.duration;
        // At least 1, because effectOf gives Theme only to items with movies; n - 1 below depends
        // on it.
        const size_t n = item->movies.size();
        const double share = length > 0 ? length / double(n) : 1;
        // With 30 seconds and 3 movies each has 10: at 25 the third plays, from its own second 5.
        // The cap at n - 1 holds the last movie when u reaches the very end.
        const size_t k = std::min(n - 1, size_t(std::max(0.0, std::floor(u / share))));
        u -= double(k) * share;
        item = item->movies[k].get();
    }
    // renderClip takes crop, rotation and mirroring from this item, not from the loop or theme
    // around it.
    step.item = item;
    if (item->kind == Item::Kind::Video && item->infileId.empty()) {
        std::shared_ptr<ClipReader> reader;
        {
            // Held while the clip is opened, so that an item gets one reader however many frames
            // ask for it. An open that fails stays in the map as null and is not repeated.
            std::lock_guard lock(m_cacheMutex);
            auto it = m_clips.find(item);
            if (it == m_clips.end()) it = m_clips.emplace(item, std::shared_ptr<ClipReader>(ClipReader::open(pathFromUri(item->src)))).first;
            reader = it->second;
        }
        if (!reader) return;
        step.image = reader->frameAt(item->startTime + u);
        // A pixel aspect forced on the item overrides the one the clip reports.
        step.imagePar = item->forcedParNum > 0 && item->forcedParDen > 0 ? double(item->forcedParNum) / item->forcedParDen
                                                                          : double(reader->parNum()) / reader->parDen();
        return;
    }
    // Nested: a list item, or an embedded infile of the context played in a loop.
    std::shared_ptr<Renderer> nested;
    {
        std::lock_guard lock(m_cacheMutex);
        // The size is part of the key because a Renderer has a fixed frame size: an item shown at
        // two sizes needs two.
        const auto key = std::make_tuple(item, step.w, step.h);
        auto it = m_nested.find(key);
        if (it == m_nested.end()) {
            std::shared_ptr<Renderer> made;
            try {
                // The nested movie inherits the rest of the settings, such as pixel aspect and
                // alpha handling, and differs only in its frame size.
                RenderSettings settings = m_settings;
                settings.width = step.w, settings.height = step.h;
                if (item->kind == Item::Kind::List && item->list) {
                    Movie movie;
                    movie.video = *item->list;
                    made = std::make_shared<Renderer>(std::move(movie), settings);
                } else if (m_settings.infileTexts) {
                    // The id's video-only half is the one with a video track list.
                    for (const std::string& text : m_settings.infileTexts(item->infileId)) {
                        Movie movie = parseMovie(text);
                        if (!movie.video.tracks.empty()) {
                            made = std::make_shared<Renderer>(std::move(movie), settings);
                            break;
                        }
                    }
                }
            } catch (const std::exception&) {
                made.reset();  // an unreadable embedded infile shows nothing
            }
            // Stored even when null, so an infile that yields no renderer is not parsed again for
            // later frames.
            it = m_nested.emplace(key, made).first;
        }
        nested = it->second;
    }
    if (!nested) return;
    // Only embedded infiles repeat; a list has its time limited above.
    if (!item->infileId.empty() && nested->getDuration() > 0) u = std::fmod(u, nested->getDuration());
    auto image = std::make_shared<Picture>();
    image->width = step.w, image->height = step.h;
    image->pixels.resize(size_t(step.w) * step.h * 4);
    // Runs after the cache lock is released, so other frames can use the caches while this one
    // renders.
    nested->renderFrame(u, image->pixels.data(), step.w * 4);
    step.image = image;
}

// What subtitleOf keeps for a track: its cues, read once, and the last text drawn, which usually
// serves many frames in a row.
struct Renderer::SubtitleState {
    std::mutex mutex;
    // Filled before the state leaves m_cacheMutex and unchanged afterwards, so it is read without
    // the mutex above. That one guards the text and the picture.
    std::vector<Cue> cues;
    std::string shown;  // the text of the picture drawn last
    std::shared_ptr<const Picture> picture;
};

// The cues shown at t as a picture of the placement's size, or null when there are none. Text is
// drawn again only when it or the size changes.
std::shared_ptr<const Picture> Renderer::subtitleOf(const Step& step, double t) {
    std::shared_ptr<SubtitleState> state;
    {
        std::lock_guard lock(m_cacheMutex);
        auto& slot = m_subtitles[step.track];
        if (!slot) {
            slot = std::make_shared<SubtitleState>();
            const std::string uri = param(step.track->item, "uri");
            // Read under m_cacheMutex: a second frame of the same track waits here instead of
            // reading the file again.
            slot->cues = readSubtitleFile(uri.rfind("file:", 0) == 0 ? pathFromUri(uri) : uri);
        }
        state = slot;
    }
    // Cue times count from the track's start.
    const double local = t - step.track->start;
    std::string text;
    // The end is exclusive: a cue from 1 to 3 seconds shows at 1 and not at 3, so cues that follow
    // each other directly do not both appear. Cues that do overlap are joined in file order, one
    // below the other.
    for (const Cue& cue : state->cues)
        if (cue.start <= local && local < cue.end) text += (text.empty() ? "" : "\n") + cue.text;
    if (text.empty()) return nullptr;
    std::lock_guard lock(state->mutex);
    if (!state->picture || state->shown != text || state->picture->width != step.w || state->picture->height != step.h) {
        state->picture = drawSubtitle(text, step.w, step.h);
        state->shown = text;
    }
    return state->picture;
}

// What documentOf keeps for a track. Attachments and pages are set up under m_cacheMutex and do
// not change afterwards; the remaining members belong to the mutex here.
struct Renderer::DocumentState {
    std::mutex mutex;
    std::shared_ptr<const ResourceArchive> attachments;
    std::vector<std::shared_ptr<const GraphicDocument>> pages;
    std::shared_ptr<const Picture> background;  // credits: the frame under the pages
    // The size the two pictures were drawn for; another size discards both.
    int width = 0, height = 0;
    // Still documents and fading pages: the page drawn last; scrolling credits: the whole content.
    int shownPage = -1;
    // Stays null for scrolling credits too long to keep as one picture.
    std::shared_ptr<const Picture> picture;
};

namespace {

// Alpha capped at limit, premultiplied.
std::shared_ptr<const Picture> limitAlpha(const Picture& in, unsigned limit) {
    // Works on a copy, because the page passed in is the cached one and serves the following
    // frames at other alphas.
    auto out = std::make_shared<Picture>(in);
    if (limit >= 255) return out;
    for (size_t i = 0; i < out->pixels.size(); i += 4) {
        uint8_t* q = &out->pixels[i];
        if (q[3] <= limit) continue;
        // Colour shrinks along with alpha to stay premultiplied: 200 at alpha 250 capped at 100
        // becomes 80. Pixels at or below the cap were skipped, so this caps alpha rather than
        // scaling it, and the divisor is never 0.
        for (int c = 0; c < 3; ++c) q[c] = uint8_t(q[c] * limit / q[3]);
        q[3] = uint8_t(limit);
    }
    out->opaque = false;
    return out;
}

// The credits' page fade: 270·sin(π/2·t/fade) capped, at both ends of a page.
unsigned fadeAlpha(double time, double total, double fade, unsigned maxAlpha) {
    // Without a fade the alpha is constant. With a fade of 1 second, time 0.5 gives 270 * sin(45
    // degrees), about 190, and 255 is reached near 0.79, before the fade is over.
    double v = maxAlpha;
    if (fade > 0 && time <= fade) v = std::min(270 * std::sin(M_PI / 2 * time / fade), double(maxAlpha));
    else if (fade > 0 && total - time <= fade) v = std::min(270 * std::sin(M_PI / 2 * (total - time) / fade), double(maxAlpha));
    // Times past the end of the page make the sine negative; the clamp turns those into 0 before
    // the unsigned cast.
    return unsigned(std::clamp(v, 0.0, 255.0));
}

// The byte count comes from bottom, so both pictures must have the same size.
void overInto(const Picture& top, Picture& bottom) { over(top.pixels.data(), bottom.pixels.data(), bottom.pixels.size()); }

}  // namespace

// Draws subtitle, menu and credits documents at the placement's size. The documents are parsed
// once per track. Stills are drawn once; credits are composed anew for each frame from a cached
// background and, where it fits, cached content.
std::shared_ptr<const Picture> Renderer::documentOf(const Step& step, double t) {
    const Track& track = *step.track;
    const Item& item = track.item;
    std::shared_ptr<DocumentState> state;
    {
        std::lock_guard lock(m_cacheMutex);
        auto& slot = m_documents[&track];
        if (!slot) {
            slot = std::make_shared<DocumentState>();
            // Pictures and texts stored by name lie in the attachments zip.
            const std::string attachments = param(item, "attachments");
            if (!attachments.empty())
                slot->attachments = ResourceArchive::open(attachments.rfind("file:", 0) == 0 ? pathFromUri(attachments) : attachments);
            // A page that cannot be read shows nothing; the others still do.
            auto read = [&](const std::string& text) {
                try {
                    slot->pages.push_back(GraphicDocument::parseBase64(text, slot->attachments.get()));
                } catch (const std::exception&) {
                }
            };
            if (step.effect == Effect::Credits) {
                for (int i = 0;; ++i) {
                    // Pages are numbered without gaps from 0; the first missing number ends the
                    // credits.
                    auto it = item.params.find("plugindata_" + std::to_string(i));
                    if (it == item.params.end()) break;
                    read(it->second);
                }
            } else {
                read(param(item, "plugindata"));
            }
        }
        state = slot;
    }
    // Without a readable page nothing is drawn, not even the credits' background. It also makes
    // pages[0] below valid.
    if (state->pages.empty()) return nullptr;
    const int w = step.w, h = step.h;
    // Document units are display-proportional: a pixel is par units wide for every unit of height.
    const double par = double(m_settings.parNum) / m_settings.parDen;
    const double aspect = w * par / h;
    // Taken after m_cacheMutex has been released. gradientOf, called further down, locks
    // m_cacheMutex while this one is held, so taking the two in the opposite order anywhere would
    // risk a deadlock.
    std::lock_guard lock(state->mutex);
    if (state->width != w || state->height != h) {
        state->width = w, state->height = h, state->shownPage = -1;
        state->picture.reset(), state->background.reset();
    }
    if (step.effect == Effect::Subtitle || step.effect == Effect::Authoring) {
        if (!state->picture) {
            const GraphicDocument& doc = *state->pages[0];
            std::shared_ptr<const Picture> picture;
            // For 1280x720 with square pixels the aspect is 16:9, so the box is 160 by 90 units
            // and both scales are 8.
            if (step.effect == Effect::Subtitle) {
                // A subtitle's box is 160 units wide at the frame's display aspect, filling the placement.
                picture = renderDocument(doc, w, h, w / 160.0, h / (160.0 / aspect), 0, 0);
            } else {
                // A menu page's content box fills the placement.
                const DocRect box = doc.getContentBox();
                // An empty box would make the scales infinite; the picture stays null instead and
                // nothing is shown.
                if (box.width > 0 && box.height > 0)
                    picture = renderDocument(doc, w, h, w / box.width, h / box.height, box.x, box.y,
                                             param(item, "state"));
                // With noalpha the page is laid on opaque black once, and the cached picture then
                // hides what is under its placement.
                if (picture && paramBool(item, "noalpha", false)) {
                    auto opaque = std::make_shared<Picture>();
                    opaque->width = w, opaque->height = h, opaque->opaque = true;
                    opaque->pixels.assign(size_t(w) * h * 4, 0);
                    for (size_t i = 3; i < opaque->pixels.size(); i += 4) opaque->pixels[i] = 255;
                    overInto(*picture, *opaque);
                    picture = opaque;
                }
            }
            state->picture = picture;
        }
        return state->picture;
    }
    // Credits: a background, then the pages scrolling or fading.
    const std::string backgroundType = param(item, "backgroundtype", param(item, "backgroundType"));
    const bool transparent = backgroundType.find("transparent") != std::string::npos;
    // A transparent background stays null, and each frame then starts out clear.
    if (!state->background && !transparent) {
        auto bg = std::make_shared<Picture>();
        bg->width = w, bg->height = h, bg->opaque = true;
        bg->pixels.assign(size_t(w) * h * 4, 0);
        const Colour c = parseColour(param(item, "color"));
        for (size_t i = 0; i < bg->pixels.size(); i += 4) bg->pixels[i] = c.b, bg->pixels[i + 1] = c.g, bg->pixels[i + 2] = c.r, bg->pixels[i + 3] = 255;
        // gradientOf always makes a picture of the full frame size, so it serves only a placement
        // of that size; a smaller one keeps the plain colour.
        if (backgroundType.find("gradient") != std::string::npos && w == m_settings.width && h == m_settings.height) {
            if (auto gradient = gradientOf(track)) bg = std::make_shared<Picture>(*gradient);
        } else if (backgroundType.find("image") != std::string::npos) {
            try {
                std::string path = pathFromUri(param(item, "imagepath"));
                if (path.empty()) path = param(item, "imagepath");
                auto image = loadPicture(path, h);
                // Scaled to the frame's width and centred.
                const double k = double(w) * par / image->width;
                // The height the image has when it is as wide as the placement. For 1920x1080 and
                // square pixels a 1000x500 image has k = 1.92 and 960 rows, and starts at row 60.
                const double ih = image->height * k;
                const int top = int(std::lround((h - ih) / 2));
                const int rows = std::max(1, int(std::lround(ih)));
                auto layer = std::make_shared<Picture>();
                layer->width = w, layer->height = h;
                layer->pixels.assign(size_t(w) * h * 4, 0);
                drawFitted(*image, 0, 0, image->width, image->height, 1.0, 0, false, false, 0, std::max(0, top), w,
                           std::min(h - std::max(0, top), rows + std::min(0, top)), par, false, layer->pixels, {0, h}, w);
                // The colour remains above and below the image and shows through its transparent
                // parts.
                overInto(*layer, *bg);
            } catch (const std::exception&) {
                // Without its picture the background is the colour.
            }
        }
        state->background = bg;
    }
    const DocRect box = state->pages[0]->getContentBox();
    if (box.width <= 0 || box.height <= 0) return state->background;
    std::shared_ptr<Picture> frame;
    // Each frame gets its own copy to draw on, because the cached background is shared with other
    // frames.
    auto start = [&]() {
        frame = std::make_shared<Picture>();
        frame->width = w, frame->height = h;
        if (state->background) *frame = *state->background;
        else frame->pixels.assign(size_t(w) * h * 4, 0);
    };
    const double local = std::clamp(t - track.start, 0.0, track.duration);
    if (param(item, "type") == "ct_fading") {
        const int n = int(state->pages.size());
        // Pages share the time equally and fade over a tenth of it at each end: 3 pages in 30
        // seconds get 10 seconds each, with fades of 1 second.
        const double pageDuration = track.duration / n, fade = pageDuration / 10;
        int page = 0;
        // Becomes the time within the page. The last page takes whatever remains, so rounding
        // cannot lead past the end of the pages.
        double u = local;
        while (u > pageDuration && page < n - 1) u -= pageDuration, ++page;
        // Every page is drawn in the first page's box, scaled uniformly from the top-left corner.
        if (state->shownPage != page || !state->picture) {
            // The smaller scale fits the box both ways. It is divided by par across, since a pixel
            // that is par wide holds that many more units.
            const double k = std::min(w * par / box.width, h / box.height);
            state->picture = renderDocument(*state->pages[size_t(page)], w, h, k / par, k, box.x, box.y);
            state->shownPage = page;
        }
        start();
        // The cached page stays at full strength; the fade is applied to a copy for this frame.
        overInto(*limitAlpha(*state->picture, fadeAlpha(u, pageDuration, fade, 255)), *frame);
        return frame;
    }
    // Scrolling: the pages one under the other, a view of the frame's aspect moving over them.
    const double sy = h / (box.width / aspect), sx = w / box.width;
    // Builds the strip holding the whole content once for a given size; after that a frame only
    // copies rows out of it.
    if (!state->picture) {
        double total = 0;
        for (const auto& page : state->pages) total += std::max(0.0, page->getContentBox().height);
        // Rounded up so that the last partial row has a place. At a width of 1920 a row takes 7680
        // bytes, which allows a strip of 34952 rows.
        const double rows = std::ceil(total * sy);
        // Drawn once when it fits in 256 MB; longer credits are drawn view by view below.
        if (rows > 0 && rows * w * 4 <= double(size_t(1) << 28)) {
            auto strip = std::make_shared<Picture>();
            strip->width = w, strip->height = int(rows);
            strip->pixels.assign(size_t(w) * strip->height * 4, 0);
            double y = 0;
            for (const auto& page : state->pages) {
                const DocRect b = page->getContentBox();
                // A page starts on the row its top falls in and gets a spare row at the bottom,
                // cut at the end of the strip. With sy = 2, a page of 10.3 units takes 22 rows and
                // the next starts at row 20; the shared rows end up as the later page's, because
                // pages are copied in order, not blended.
                const int top = int(std::floor(y * sy)), height = std::min(strip->height - top, int(std::ceil(b.height * sy)) + 1);
                if (height > 0) {
                    // Moves the origin by the fraction lost in rounding top down. In that example
                    // the second page starts at 10.3 units but its row 0 stands for 10.0, so it is
                    // drawn from b.y - 0.3 and its content begins 0.6 rows down.
                    auto part = renderDocument(*page, w, height, sx, sy, b.x, b.y - (y - top / sy));
                    std::memcpy(&strip->pixels[size_t(top) * w * 4], part->pixels.data(), part->pixels.size() / 4 * 4);
                }
                y += std::max(0.0, b.height);
            }
            state->picture = strip;
        }
    }
    start();
    double contentRows = 0;
    for (const auto& page : state->pages) contentRows += std::max(0.0, page->getContentBox().height) * sy;
    // The strip was rounded up to whole rows, so its own height replaces the sum.
    if (state->picture) contentRows = state->picture->height;
    const double viewRows = h;
    // A track without a duration stays at the starting position.
    const double p = track.duration > 0 ? local / track.duration : 0;
    const bool down = param(item, "direction") == "cd_topToBottom";
    // Bottom to top: at 0 the view lies just above the content, at the end just below it.
    const double viewTop = down ? contentRows - (contentRows + viewRows) * p : -viewRows + (contentRows + viewRows) * p;
    // The content row at the top of the view, negative while the view starts above the content.
    // With 3000 rows of content and a view of 1000 it runs from -1000 to 3000, or back when the
    // direction is top to bottom. The clamp keeps the rounded value within an int.
    const int offset = int(std::lround(std::clamp(viewTop, -1e9, 1e9)));
    Picture view;
    view.width = w, view.height = h;
    view.pixels.assign(size_t(w) * h * 4, 0);
    if (state->picture) {
        const Picture& strip = *state->picture;
        // View rows that fall before or after the strip stay transparent.
        for (int y = 0; y < h; ++y) {
            const int row = y + offset;
            if (row >= 0 && row < strip.height)
                std::memcpy(&view.pixels[size_t(y) * w * 4], &strip.pixels[size_t(row) * w * 4], size_t(w) * 4);
        }
    } else {
        // The pages the view crosses, each drawn at its place in it.
        double y = 0;
        for (const auto& page : state->pages) {
            const DocRect b = page->getContentBox();
            const double height = std::max(0.0, b.height);
            // Draws only pages that overlap the view, each with the document position of the
            // view's first row as its origin. With sy = 2, offset 500 and a page starting at 200
            // units, the view begins 250 - 200 = 50 units into the page.
            if ((y + height) * sy > offset && y * sy < offset + h)
                overInto(*renderDocument(*page, w, h, sx, sy, b.x, b.y + offset / sy - y), view);
            y += height;
        }
    }
    overInto(view, *frame);
    return frame;
}

// Draws step.image into the placement in one of two ways. Images already made at the placement's
// size are copied row by row; frames of clips have a size of their own and go through drawFitted.
void Renderer::renderClip(const Step& step, Layer& layer, Band band) {
    // The layer was cleared when it was taken, so a missing image leaves it transparent.
    if (!step.image) return;
    const Picture& image = *step.image;
    const int W = m_settings.width;
    // A theme's movie may be an embedded infile, which prepareVideo has already rendered at the
    // placement's size. Cropping or fitting it would treat it as a clip.
    const bool nestedTheme = step.effect == Effect::Theme && step.item && !step.item->infileId.empty();
    if (step.effect == Effect::Nested || step.effect == Effect::SubtitleFile || step.effect == Effect::Subtitle ||
        step.effect == Effect::Credits || step.effect == Effect::Authoring || nestedTheme) {
        // A plain copy, alpha included: the layer is still empty here, and blending with lower
        // layers comes later in renderBand.
        for (int y = std::max(band.first, step.y0); y < std::min(band.second, step.y0 + step.h); ++y)
            std::memcpy(&layer[(size_t(y - band.first) * W + step.x0) * 4],
                        &image.pixels[size_t(y - step.y0) * image.width * 4], size_t(image.width) * 4);
        return;
    }
    const Item& item = *step.item;
    double sx = 0, sy = 0, sw = image.width, sh = image.height;
    // The crop counts pixels of the clip's frame and is cut to fit it: clipX 700 with a width of
    // 100 in a 720-pixel frame leaves 20 columns. A crop without a positive size is ignored.
    if (item.clipped && item.clipWidth > 0 && item.clipHeight > 0) {
        sx = std::clamp(double(item.clipX), 0.0, double(image.width - 1));
        sy = std::clamp(double(item.clipY), 0.0, double(image.height - 1));
        sw = std::min(double(item.clipWidth), image.width - sx);
        sh = std::min(double(item.clipHeight), image.height - sy);
    }
    // Bars are on, so what the clip leaves free in its placement becomes opaque black and hides
    // the layers below.
    drawFitted(image, sx, sy, sw, sh, step.imagePar, item.rotation, item.mirrorHorizontal, item.mirrorVertical,
               step.x0, step.y0, step.w, step.h, double(m_settings.parNum) / m_settings.parDen, true, layer.data(), band, W);
}

// Darkens the background along the picture's moving edges. It works on pixels renderPicture has
// already filled and changes colour only, leaving alpha as it is.
void Renderer::renderShadow(const Step& step, double left, double top, double scaleX, double scaleY, int pw, int ph,
                            Layer& layer, Band band) {
    // 10 pixels of a 2000-pixel-wide frame, alpha 162 next to the picture falling by 18 a pixel, along the
    // two edges that face the background: above and below a picture that fills the width, else left and right.
    const int W = m_settings.width;
    // A frame 1920 pixels wide gets a depth of 9.6. The minimum of 1 keeps the division below
    // sound for small frames.
    const double depth = std::max(1.0, 10.0 * W / 2000.0);
    // The picture's edges in placement pixels, from the same view as the sampling, so the shadow
    // follows pan and zoom.
    const double px0 = (0 - left) * scaleX, px1 = (pw - left) * scaleX;
    const double py0 = (0 - top) * scaleY, py1 = (ph - top) * scaleY;
    // fixedX0 is 0 when the picture in full view spans the width, so that its free edges are the
    // upper and lower ones.
    const bool rows = step.warp && step.warp->fixedX0 <= 0;
    const int rowBegin = std::max(band.first, step.y0), rowEnd = std::min(band.second, step.y0 + step.h);
    for (int y = rowBegin; y < rowEnd; ++y) {
        const double oy = y - step.y0 + 0.5;
        for (int x = 0; x < step.w; ++x) {
            const double ox = x + 0.5;
            double distance = -1;
            if (rows && ox >= px0 && ox < px1) {
                if (oy >= py1 && oy < py1 + depth) distance = oy - py1;
                else if (oy < py0 && oy >= py0 - depth) distance = py0 - oy;
            } else if (!rows && oy >= py0 && oy < py1) {
                if (ox >= px1 && ox < px1 + depth) distance = ox - px1;
                else if (ox < px0 && ox >= px0 - depth) distance = px0 - ox;
            }
            if (distance < 0) continue;
            // The distance is below the depth, so there are ten steps, 0 to 9, with alpha going
            // from 162 to 0. At depth 9.6 a pixel 4.8 away is step 5, with alpha 72.
            const int steps = std::min(9, int(distance * 10.0 / depth));
            const unsigned alpha = unsigned(162 - 18 * steps);
            uint8_t* o = &layer[(size_t(y - band.first) * W + step.x0 + x) * 4];
            for (int c = 0; c < 3; ++c) o[c] = uint8_t(o[c] * (255 - alpha) / 255);
        }
    }
}

// Works out, for one placement, which texels each output column and row reads and with what
// weights. The indices count pixels of step.picture, so the table must be made again when that
// picture is replaced by its half. It is not changed afterwards, and the bands share it.
std::shared_ptr<const Renderer::Warp> Renderer::warpOf(const Step& step, double t) const {
    const Track& track = *step.track;
    const Item& item = track.item;
    const Picture* picture = step.picture.get();
    const int W = m_settings.width, w = step.w, h = step.h;
    // The full view: the picture fitted into an area of the target's display aspect.
    const double aspect = m_displayAspect * (double(w) / W) / (double(h) / m_settings.height);
    // The full view is the smallest area of the placement's aspect that contains the picture. A
    // 3000x2000 photo in a 16:9 placement gets 3555.6x2000, leaving 277.8 picture pixels free on
    // each side.
    const double pw = picture->width, ph = picture->height;
    const double fullW = pw / ph > aspect ? pw : ph * aspect;
    const double fullH = fullW / aspect;
    double x = 0, y = 0, z = 0;
    // Only Ken Burns moves: its start and end values are interpolated by the track's progress. A
    // plain picture keeps the zeros.
    if (step.effect == Effect::KenBurns) {
        const double p = track.progressAt(t);
        auto lerp = [&](const char* a, const char* b) {
            return paramDouble(item, a, 0) + (paramDouble(item, b, 0) - paramDouble(item, a, 0)) * p;
        };
        x = lerp("startx", "endx");
        y = lerp("starty", "endy");
        z = lerp("startz", "endz");
    }
    const quillmere::kenburns::View view = quillmere::kenburns::validViewOf(fullW, fullH, x, y, z);
    const double viewW = view.width, viewH = view.height;
    const double cx = view.left + view.width / 2, cy = view.top + view.height / 2;
    // Picture coordinates of output pixel centres, separable per axis.
    const double left = cx - viewW / 2 - (fullW - pw) / 2, top = cy - viewH / 2 - (fullH - ph) / 2;
    auto warp = std::make_shared<Warp>();
    warp->left = left, warp->top = top, warp->viewW = viewW, warp->viewH = viewH;
    // The picture's edges in output pixels for the full view, whatever the motion. The photo above
    // on 1920 columns lies from 150 to 1770. renderPicture uses them for the static background and
    // renderShadow to choose its edges.
    warp->fixedX0 = int(std::lround((fullW - pw) / 2 * w / fullW)), warp->fixedX1 = int(std::lround((fullW + pw) / 2 * w / fullW));
    warp->fixedY0 = int(std::lround((fullH - ph) / 2 * h / fullH)), warp->fixedY1 = int(std::lround((fullH + ph) / 2 * h / fullH));
    std::vector<int32_t>& cols = warp->cols;
    std::vector<int32_t>& rows = warp->rows;
    std::vector<uint16_t>& colW = warp->colW;
    std::vector<uint16_t>& rowW = warp->rowW;
    cols.resize(size_t(w)), rows.resize(size_t(h)), colW.resize(size_t(w)), rowW.resize(size_t(h));
    // Serves both axes: for each output pixel the first of two neighbouring texels and the
    // second's weight out of 256. With 100 texels over 50 pixels, pixel 0 samples at 0.5 * 2 - 0.5
    // = 0.5, which is texel 0 with weight 128.
    auto axis = [](int n, double origin, double span, int size, std::vector<int32_t>& idx, std::vector<uint16_t>& weight) {
        for (int i = 0; i < n; ++i) {
            const double s = origin + (i + 0.5) * span / n - 0.5;
            double f = std::floor(s);
            int wgt = int(std::lround((s - f) * 256));
            // A fraction close to 1 rounds to 256, which means the next texel alone: 3.999 becomes
            // texel 4 with weight 0. Weights thus stay within 0 to 255.
            if (wgt == 256) f += 1, wgt = 0;
            // At -2 or size + 1 both texels lie outside the picture, as they do farther out, so
            // the limit changes no pixel and keeps the value within the integer type.
            idx[size_t(i)] = int32_t(std::clamp(f, -2.0, double(size) + 1));
            weight[size_t(i)] = uint16_t(wgt);
        }
    };
    const int picW = picture->width, picH = picture->height;
    axis(w, left, viewW, picW, cols, colW);
    axis(h, top, viewH, picH, rows, rowW);
    warp->colWeights.resize(size_t(w));
    // Weights in the form spanRow takes, prepared here once instead of in each band.
    for (int i = 0; i < w; ++i) warp->colWeights[size_t(i)] = kernels::spanWeight(colW[size_t(i)]);
    // Columns whose two texels lie inside the picture form one run (the table rises).
    int& inFrom = warp->inFrom;
    int& inTo = warp->inTo;
    while (inFrom < w && cols[size_t(inFrom)] < 0) ++inFrom;
    // The run starts empty. If no column has both texels inside, it stays empty and renderPicture
    // blends the columns that touch the picture one at a time.
    inTo = inFrom;
    while (inTo < w && cols[size_t(inTo)] + 1 < picW) ++inTo;
    // The bars of a fitted photo: a run of columns at each end whose texels all lie beside it.
    int& besideTo = warp->besideTo;
    // A column at index -1, or one whose second texel is picW, has one texel inside. It belongs
    // neither to the inner run nor to the bars and is blended as an edge pixel.
    int& besideFrom = warp->besideFrom;
    while (besideTo < w && cols[size_t(besideTo)] + 1 < 0) ++besideTo;
    // Stops at besideTo, so the two bars cannot overlap even when the whole row lies beside the
    // picture.
    besideFrom = w;
    while (besideFrom > besideTo && cols[size_t(besideFrom - 1)] >= picW) --besideFrom;
    return warp;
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
    // A picture that could not be loaded leaves a plain slide. The placement must still be filled
    // completely, since renderBand may have taken the layer uncleared and marked it opaque.
    if (!picture) {
        for (int y = rowBegin; y < rowEnd; ++y)
            for (int x = 0; x < w; ++x) std::memcpy(&layer[size_t(y - band.first) * stride + size_t(x0 + x) * 4], bgPx, 4);
        return;
    }
    // Present whenever the picture is: renderFrameInArena sets the two together.
    const Warp& warp = *step.warp;
    const double left = warp.left, top = warp.top, viewW = warp.viewW, viewH = warp.viewH;
    const std::vector<int32_t>& cols = warp.cols;
    const std::vector<int32_t>& rows = warp.rows;
    const std::vector<uint16_t>& colW = warp.colW;
    const std::vector<uint16_t>& rowW = warp.rowW;
    const int inFrom = warp.inFrom, inTo = warp.inTo;
    const int picW = picture->width, picH = picture->height;
    static const uint8_t clear[4] = {0, 0, 0, 0};
    // Outside the picture this gives a transparent texel, so the blending of edge pixels fades
    // into the background without a case of its own.
    auto texel = [&](int px, int py) -> const uint8_t* {
        if (px < 0 || py < 0 || px >= picW || py >= picH) return clear;
        return &picture->pixels[(size_t(py) * picW + px) * 4];
    };
    const kernels::Set& k = kernels::best();
    // The horizontal pass of a source row serves every output row of the band that reads it (neighbouring
    // output rows share one source row or both): two rows kept, on buffers each worker reuses.
    thread_local std::vector<uint8_t> spanned[2];
    // Local to the call although the buffers outlive it: what they still hold comes from another
    // band or picture and must not match a row number here.
    int spannedRow[2] = {-1, -1};
    const int span = inTo - inFrom;
    // Returns source row row after its horizontal pass, from a buffer if one holds it. keep names
    // the row the caller also needs, whose buffer must not be overwritten. After rows 10 and 11, a
    // request for 11 and 12 finds 11 and computes only 12, in the buffer that held 10.
    auto spannedOf = [&](int row, int keep) -> const uint8_t* {
        for (int s = 0; s < 2; ++s)
            if (spannedRow[s] == row) return spanned[s].data();
        const int s = spannedRow[0] == keep ? 1 : 0;
        spanned[s].resize(size_t(span) * 4);
        k.spanRow(&picture->pixels[size_t(row) * picW * 4], &cols[size_t(inFrom)], &warp.colWeights[size_t(inFrom)],
                  spanned[s].data(), span);
        spannedRow[s] = row;
        return spanned[s].data();
    };
    for (int oy = rowBegin - step.y0; oy < rowEnd - step.y0; ++oy) {
        uint8_t* out = &layer[size_t(step.y0 + oy - band.first) * stride + size_t(x0) * 4];
        const int r0 = rows[size_t(oy)];
        // The row weights add up to 256; vy belongs to the lower source row.
        const unsigned vy = rowW[size_t(oy)], uy = 256 - vy;
        const bool rowInside = r0 >= 0 && r0 + 1 < picH;
        // The bulk of a photo: both rows and both columns inside, so the kernels work without
        // checking bounds. The second call names r0 as the row to keep, which leaves the upper
        // pointer valid.
        if (rowInside && span > 0) {
            const uint8_t* upper = spannedOf(r0, r0 + 1);
            const uint8_t* lower = spannedOf(r0 + 1, r0);
            k.blendRows(upper, lower, int(vy), out + size_t(inFrom) * 4, span * 4);
        }
        // Beside the picture (the bars of a fitted photo, rows above or below it) all four texels are
        // transparent and the background shows: those runs take it at once.
        const bool rowBeside = r0 + 1 < 0 || r0 >= picH;
        // The stretch between lead and trail is what the pixel loops below look at. A row wholly
        // above or below the picture sets both to w: the first fill then covers the row and the
        // loops have nothing to do.
        const int lead = rowBeside ? w : warp.besideTo, trail = rowBeside ? w : warp.besideFrom;
        fillPixels(out, bgPx, lead);
        fillPixels(out + size_t(trail) * 4, bgPx, w - trail);
        // Edge pixels: texels outside the picture are transparent, then the background shows.
        for (int ox = lead; ox < trail; ++ox) {
            // Jumps over the columns the kernels have already written; the loop's increment then
            // lands on inTo.
            if (rowInside && ox >= inFrom && ox < inTo) {
                ox = inTo - 1;
                continue;
            }
            const int c0 = cols[size_t(ox)];
            // Beside the picture (the bars of a fitted photo) all four texels are transparent.
            if (c0 + 1 < 0 || c0 >= picW || r0 + 1 < 0 || r0 >= picH) {
                std::memcpy(out + ox * 4, clear, 4);
                continue;
            }
            // The weights add up to 256, as for the rows; vx belongs to the right-hand texel.
            const unsigned vx = colW[size_t(ox)], ux = 256 - vx;
            const uint8_t *a = texel(c0, r0), *b = texel(c0 + 1, r0), *c = texel(c0, r0 + 1), *d = texel(c0 + 1, r0 + 1);
            for (int ch = 0; ch < 4; ++ch) {
                const unsigned upper = (a[ch] * ux + b[ch] * vx + 128) >> 8, lower = (c[ch] * ux + d[ch] * vx + 128) >> 8;
                out[ox * 4 + ch] = uint8_t((upper * uy + lower * vy + 128) >> 8);
            }
        }
        // An opaque picture needs the background only where the edge pixels left some.
        const int from = picture->opaque && rowInside ? inFrom : trail;
        // Lays the result over the background. For an opaque picture on an inside row, from is
        // inFrom and the loop leaps over the finished run; otherwise it is trail, which the loop
        // never reaches, and each pixel is examined.
        for (int ox = lead; ox < trail; ++ox) {
            if (ox == from) ox = std::max(from, inTo);
            if (ox >= trail) break;
            uint8_t* o = out + ox * 4;
            if (o[3] == 255) continue;
            if (o[3] == 0 && (o[0] | o[1] | o[2]) == 0) {
                std::memcpy(o, bgPx, 4);
                continue;
            }
            // Ordinary over with an opaque background: 100 at alpha 128 over 200 gives 100 + (200
            // * 127 + 127) / 255 = 200, and alpha comes to 255. The placement is therefore opaque
            // in the end, as renderBand assumes.
            const unsigned inv = 255 - o[3];
            for (int ch = 0; ch < 4; ++ch) o[ch] = uint8_t(o[ch] + (bgPx[ch] * inv + 127) / 255);
        }
    }
    // Follows the background, which is what it darkens. On black there is nothing to darken, so it
    // is skipped.
    if (paramBool(item, "enableshadow", false) && !(bg.r == 0 && bg.g == 0 && bg.b == 0))
        renderShadow(step, left, top, w / viewW, h / viewH, picture->width, picture->height, layer, band);
    // Comes last, so that it also covers any part of the moving picture or its shadow that has
    // reached the bars.
    if (paramBool(item, "usestaticbackground", false)) {
        // The bands of the full view keep the background while the picture moves and zooms.
        for (int oy = rowBegin - step.y0; oy < rowEnd - step.y0; ++oy) {
            uint8_t* out = &layer[size_t(step.y0 + oy - band.first) * stride + size_t(x0) * 4];
            const bool rowBand = oy < warp.fixedY0 || oy >= warp.fixedY1;
            for (int ox = 0; ox < w; ++ox)
                if (rowBand || ox < warp.fixedX0 || ox >= warp.fixedX1) std::memcpy(out + ox * 4, bgPx, 4);
        }
    }
}

namespace {

// One arena for every frame: a thread of its own that renders a frame in its own implicit arena keeps most
// workers out of that frame, so frames rendered side by side would each go at little more than one core.
// The threads that ask for frames (a few a caller) have slots of their own beside every worker's, so each
// works on its frame instead of waiting for a free slot.
tbb::task_arena& frameArena() {
    constexpr int kCallers = 16;
    // Created on first use and shared by all renderers. The second argument reserves slots for
    // calling threads: with a default concurrency of 8 there are 24 slots, 17 of them reserved,
    // which leaves 7 for workers beside the caller.
    static tbb::task_arena arena(tbb::info::default_concurrency() + kCallers, kCallers + 1);
    return arena;
}

}  // namespace

// Renders the movie at t into out, which must hold the frame's height in rows, stride bytes apart.
// Nested movies come through here as well, one call inside another.
void Renderer::renderFrame(double t, uint8_t* out, int stride) {
    // Without worker bands the calling thread renders the bands itself, in order and outside the
    // shared arena.
    if (!m_settings.bandsOnWorkers) return renderFrameInArena(t, out, stride);
    frameArena().execute([&] { renderFrameInArena(t, out, stride); });
}

// Prepares the steps, which may read files, decode and render nested movies, and then renders the
// bands from them. The steps point into m_movie and live until the last band is done.
void Renderer::renderFrameInArena(double t, uint8_t* out, int stride) {
    const int W = m_settings.width, H = m_settings.height;
    std::vector<const Track*> active;
    for (const Track& track : m_movie.video.tracks)
        if (track.isActiveAt(t)) active.push_back(&track);
    // Lower index first, with order deciding between equals. The sequence matters: each step works
    // on the stack its predecessors have left.
    std::stable_sort(active.begin(), active.end(), [](const Track* a, const Track* b) {
        return a->index != b->index ? a->index < b->index : a->order < b->order;
    });
    // Pictures of the next two seconds decode on workers before their slide begins.
    for (const Track& track : m_movie.video.tracks)
        if (m_settings.prefetch && track.enabled && track.start > t && track.start <= t + 2.0) {
            // Only slides with a still picture are worth decoding ahead; other tracks are skipped.
            const Effect effect = effectOf(track);
            if (effect != Effect::Picture && effect != Effect::KenBurns) continue;
            // Repeats the placement arithmetic used for the steps below, so that the height asked
            // for here matches the one pictureOf will ask for.
            int h = H;
            if (track.width > 0 && track.height > 0 && track.width < 1 + 1e-9 && track.height < 1 + 1e-9) {
                const int y0 = std::clamp(int(std::lround(track.y * H)), 0, H - 1);
                h = std::clamp(int(std::lround(track.height * H)), 1, H - y0);
            }
            const std::string path = pathFromUri(param(track.item, "first"));
            if (!path.empty()) prefetchPicture(path, int(std::ceil(1.5 * h)));
        }
    // Everything shared by the bands is worked out once: effects, placements, pictures.
    std::vector<Step> steps;
    for (const Track* track : active) {
        Step step{track, effectOf(*track), 0, 0, W, H, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr};
        // A size that is zero, negative or more than the whole frame means the full frame, as set
        // above. The small tolerance lets a 1 with a rounding error count as a fraction.
        if (track->width > 0 && track->height > 0 && track->width < 1 + 1e-9 && track->height < 1 + 1e-9) {
            // The clamps leave at least one pixel inside the frame. On 1920 columns, x = 0.75 with
            // width 0.5 starts at 1440 and is cut from 960 to 480.
            step.x0 = std::clamp(int(std::lround(track->x * W)), 0, W - 1);
            step.y0 = std::clamp(int(std::lround(track->y * H)), 0, H - 1);
            step.w = std::clamp(int(std::lround(track->width * W)), 1, W - step.x0);
            step.h = std::clamp(int(std::lround(track->height * H)), 1, H - step.y0);
        }
        if (step.effect == Effect::Picture || step.effect == Effect::KenBurns) {
            step.picture = pictureOf(*track, step.h);
            if (step.picture) step.warp = warpOf(step, t);
            // Bilinear taps far apart skip texels (grain and shimmer, and bits for the encoder): the picture is
            // sampled from the box-filtered level nearest one texel an output pixel.
            while (step.picture && step.picture->width >= 4 && step.picture->height >= 4 &&
                   std::min(step.warp->viewW / step.w, step.warp->viewH / step.h) >= M_SQRT2) {
                // A view of 6000 texels on 1920 pixels has 3.1 texels a pixel; the half has 1.6,
                // still above 1.41, and the quarter 0.8, where it stops. The smaller of the two
                // axes decides.
                step.picture = halfOf(step.picture);
                // The old table counts pixels of the larger picture and would read outside the
                // smaller one.
                step.warp = warpOf(step, t);
            }
        }
        if (step.effect == Effect::Clip || step.effect == Effect::Nested || step.effect == Effect::Theme) prepareVideo(step, t);
        if (step.effect == Effect::SubtitleFile) step.image = subtitleOf(step, t);
        if (step.effect == Effect::Subtitle || step.effect == Effect::Credits || step.effect == Effect::Authoring)
            step.image = documentOf(step, t);
        if (step.effect == Effect::Blank && param(track->item, "backgroundType") == "bt_gradient")
            step.gradient = gradientOf(*track);
        steps.push_back(std::move(step));
    }
    // Every operation works pixel by pixel, so bands of rows render the whole stack independently;
    // a plug-in filter sees whole frames.
    bool whole = false;
    for (Step& step : steps)
        if (step.effect == Effect::MFilter) {
            // Fetched once here, so that bands need neither the map nor its lock.
            std::lock_guard lock(m_effectMutex);
            step.filter = m_filters[step.track->item.src];
            whole = true;
        }
    // 1080 rows make 68 bands, the last with 8 rows. With a plug-in filter there is a single band,
    // which renderBand checks before it calls the filter.
    const int kBandRows = whole ? H : 16;
    if (!m_settings.bandsOnWorkers) {
        for (int first = 0; first < H; first += kBandRows)
            renderBand(steps, t, Band{first, std::min(H, first + kBandRows)}, out + size_t(first) * stride, stride);
        return;
    }
    // Marks the steps as complete for the workers; from here to the end of the loop they are only
    // read.
    forkJoinRelease(&steps);
    tbb::parallel_for(tbb::blocked_range<int>(0, (H + kBandRows - 1) / kBandRows), [&](const tbb::blocked_range<int>& r) {
        forkJoinAcquire(&steps);
        for (int b = r.begin(); b != r.end(); ++b) {
            const Band band{b * kBandRows, std::min(H, (b + 1) * kBandRows)};
            renderBand(steps, t, band, out + size_t(band.first) * stride, stride);
        }
        forkJoinRelease(&steps);
    });
    forkJoinAcquire(&steps);
}

// One list per thread, so buffers are reused from band to band without a lock.
std::vector<Renderer::Layer::Buffer>& Renderer::Layer::spares() {
    thread_local std::vector<Buffer> buffers;
    return buffers;
}

// Takes the buffer over for later layers, or lets it be freed when the thread already holds
// enough. An empty buffer, such as that of a layer on borrowed rows, adds nothing.
void Renderer::Layer::keep(Buffer& buffer) {
    // A band has rarely more than a few layers at once.
    constexpr size_t kSpares = 4;
    if (buffer.bytes && spares().size() < kSpares) spares().push_back(std::move(buffer));
    buffer = {};
}

// Prefers the spare returned last and allocates only when that one is too small. Unless clear is
// set the bytes are leftovers, so the caller has to write every pixel.
Renderer::Layer::Layer(size_t bytes, bool clear) {
    if (!spares().empty()) {
        m_own = std::move(spares().back());
        spares().pop_back();
    }
    if (m_own.size < bytes) m_own = {std::unique_ptr<uint8_t[]>(new uint8_t[bytes]), bytes};
    m_data = m_own.bytes.get();
    if (clear) std::memset(m_data, 0, bytes);
}

// Wraps rows that belong to someone else. The layer owns no buffer, so its destructor leaves them
// alone, and they must outlive it.
Renderer::Layer Renderer::Layer::of(uint8_t* rows, size_t bytes, bool clear) {
    Layer layer;
    layer.m_data = rows;
    if (clear) std::memset(rows, 0, bytes);
    return layer;
}

// Hands the buffer it held to the spares before taking the other's.
Renderer::Layer& Renderer::Layer::operator=(Layer&& other) noexcept {
    if (this == &other) return *this;
    keep(m_own);
    m_own = std::move(other.m_own);
    m_data = other.m_data;
    opaque = other.opaque;
    // Leaves the source without a buffer or data, so destroying it gives nothing to the spares a
    // second time.
    other.m_own = {};
    other.m_data = nullptr;
    other.opaque = false;
    return *this;
}

Renderer::Layer::~Layer() { keep(m_own); }

// Renders one band by replaying the steps over a stack of layers that hold just the band's rows.
// out points at the band's first row. Nothing outside the band is touched, so bands can run in any
// order.
void Renderer::renderBand(const std::vector<Step>& steps, double t, Band band, uint8_t* out, int stride) {
    const int W = m_settings.width;
    const size_t bytes = size_t(W) * (band.second - band.first) * 4;
    std::vector<Layer> stack;
    // The first layer of the band is the frame's own rows where they lie together.
    bool rowsFree = size_t(stride) == size_t(W) * 4;
    // The first layer asked for gets the output rows themselves, if the stride leaves no gaps,
    // which may save the final copy. Later ones get buffers. Only one layer may hold the output
    // rows, hence the flag.
    auto take = [&](bool clear) {
        if (!rowsFree) return Layer(bytes, clear);
        rowsFree = false;
        return Layer::of(out, bytes, clear);
    };
    auto blackBase = [&]() {
        static const uint8_t black[4] = {0, 0, 0, 255};
        Layer base = take(false);
        fillPixels(base.data(), black, int(bytes / 4));
        base.opaque = true;
        return base;
    };
    for (const Step& step : steps) {
        const double p = step.track->progressAt(t);
        switch (step.effect) {
            case Effect::Picture:
            case Effect::KenBurns:
            case Effect::Clip:
            case Effect::Nested:
            case Effect::Theme:
            case Effect::SubtitleFile:
            case Effect::Subtitle:
            case Effect::Credits:
            case Effect::Authoring:
            case Effect::Blank:
            case Effect::BlackFrame: {
                // Pictures and plain slides write every pixel of their placement, opaque: one over the whole
                // band needs no clearing, and hides what lies under it.
                const bool covers = step.x0 == 0 && step.w == W && step.y0 <= band.first && step.y0 + step.h >= band.second;
                // Clips, nested movies, subtitles and credits are left out even when they cover
                // the band, because their image may be missing or partly transparent.
                const bool filled = covers && (step.effect == Effect::Picture || step.effect == Effect::KenBurns ||
                                               step.effect == Effect::Blank || step.effect == Effect::BlackFrame);
                // The flag is set before drawing, on the strength of what the branches below do:
                // each must write every pixel with alpha 255 when filled is true.
                Layer layer = take(!filled);
                layer.opaque = filled;
                if (step.effect == Effect::Picture || step.effect == Effect::KenBurns) {
                    renderPicture(step, t, layer, band);
                } else if (step.effect == Effect::Clip || step.effect == Effect::Nested || step.effect == Effect::Theme ||
                           step.effect == Effect::SubtitleFile || step.effect == Effect::Subtitle ||
                           step.effect == Effect::Credits || step.effect == Effect::Authoring) {
                    renderClip(step, layer, band);
                } else if (step.gradient) {
                    // The gradient has the size of the frame and is read at frame coordinates, so
                    // a smaller slide shows the part that lies behind its placement.
                    for (int y = std::max(band.first, step.y0); y < std::min(band.second, step.y0 + step.h); ++y)
                        for (int x = 0; x < step.w; ++x)
                            std::memcpy(&layer[size_t(y - band.first) * W * 4 + size_t(step.x0 + x) * 4],
                                        &step.gradient->pixels[(size_t(y) * W + step.x0 + x) * 4], 4);
                } else {
                    // A black frame ignores any colour its item may have.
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
                Layer incoming = stack.empty() ? take(true) : std::move(stack.back());
                // Removes the entry just moved from. With a single layer on the stack that one is
                // the incoming picture, and the outgoing one is transparent.
                if (!stack.empty()) stack.pop_back();
                Layer outgoing = stack.empty() ? take(true) : std::move(stack.back());
                if (!stack.empty()) stack.pop_back();
                // The result goes into the outgoing layer, which mix allows, so no third buffer is
                // needed.
                mix(outgoing.data(), incoming.data(), outgoing.data(), bytes, float(p));
                // A mix with anything transparent may be transparent itself, so both inputs must
                // be opaque.
                outgoing.opaque = outgoing.opaque && incoming.opaque;
                stack.push_back(std::move(outgoing));
                break;
            }
            case Effect::Cut:
            case Effect::Wipe:
            case Effect::Push:
            case Effect::Iris:
            case Effect::Clock:
            case Effect::Blinds:
            case Effect::Checker:
            case Effect::Curtains:
            case Effect::PageTurn: {
                // Takes the two topmost layers as the crossfade does, the upper one being the
                // incoming picture.
                Layer incoming = stack.empty() ? take(true) : std::move(stack.back());
                if (!stack.empty()) stack.pop_back();
                Layer outgoing = stack.empty() ? take(true) : std::move(stack.back());
                if (!stack.empty()) stack.pop_back();
                const int H = m_settings.height;
                const double fx = paramDouble(step.track->item, "factorX", 1);
                for (int y = band.first; y < band.second; ++y) {
                    uint8_t* row = &outgoing[size_t(y - band.first) * W * 4];
                    const uint8_t* in = &incoming[size_t(y - band.first) * W * 4];
                    if (step.effect == Effect::Push && fx != 0) {
                        // Both pictures slide sideways; rows stay in their band.
                        const int shift = int(std::lround(p * W));
                        // The slide reads the outgoing row at other columns than it writes, so the
                        // new row is put together apart and copied back when complete.
                        std::vector<uint8_t> moved(size_t(W) * 4);
                        for (int x = 0; x < W; ++x) {
                            const int from = fx > 0 ? x - shift : x + shift;
                            // At W = 1000 and p = 0.25 the shift is 250: with a positive factor
                            // column 300 shows outgoing column 50, while column 100 falls off by
                            // 150 and shows incoming column 850. The incoming picture thus enters
                            // from the left, or from the right for a negative factor.
                            const uint8_t* src = fx > 0 ? (from >= 0 ? &row[size_t(from) * 4] : &in[size_t(from + W) * 4])
                                                        : (from < W ? &row[size_t(from) * 4] : &in[size_t(from - W) * 4]);
                            std::memcpy(&moved[size_t(x) * 4], src, 4);
                        }
                        std::memcpy(row, moved.data(), moved.size());
                        continue;
                    }
                    // The result is built in the outgoing layer: pixels the shape has not reached
                    // yet just stay.
                    for (int x = 0; x < W; ++x)
                        if (incomingAt(step.effect, step.track->item, x, y, W, H, p))
                            std::memcpy(&row[size_t(x) * 4], &in[size_t(x) * 4], 4);
                }
                // Every pixel is one input's or the other's.
                outgoing.opaque = outgoing.opaque && incoming.opaque;
                stack.push_back(std::move(outgoing));
                break;
            }
            case Effect::MFilter: {
                Layer incoming = stack.empty() ? take(true) : std::move(stack.back());
                if (!stack.empty()) stack.pop_back();
                Layer outgoing = stack.empty() ? take(true) : std::move(stack.back());
                if (!stack.empty()) stack.pop_back();
                Layer result = take(true);
                // Keeps the time passed to the plug-in within its duration.
                const double local = std::clamp(t - step.track->start, 0.0, step.track->duration);
                // The plug-in gets whole frames, so it is called only when the band is the whole
                // frame. When it is absent or reports failure, the transition cuts half way.
                if (step.filter && band.first == 0 && band.second == m_settings.height &&
                    step.filter->render(local, step.track->duration, W, band.second, outgoing.data(), incoming.data(),
                                        result.data()))
                    stack.push_back(std::move(result));
                else
                    stack.push_back(std::move(p >= 0.5 ? incoming : outgoing));
                break;
            }
            case Effect::Merge:
                // Flattens the top layer into the one beneath, whose opaque flag stays right,
                // since drawing over an opaque layer keeps it opaque. With fewer than two layers
                // nothing happens.
                if (stack.size() >= 2) {
                    over(stack.back().data(), stack[stack.size() - 2].data(), bytes);
                    stack.pop_back();
                }
                break;
            case Effect::Fade: {
                // The share of the picture that is visible: rising with progress when fading in,
                // falling when fading out.
                const float f = float(paramBool(step.track->item, "fadein", true) ? p : 1 - p);
                // An alpha fade makes only the top layer transparent, so the layers beneath it
                // appear. The other kind flattens the whole stack and dims it to black.
                if (paramBool(step.track->item, "alphafade", false)) {
                    if (!stack.empty()) {
                        scale(stack.back().data(), bytes, f);
                        stack.back().opaque = false;
                    }
                } else {
                    Layer flat = blackBase();
                    for (const Layer& layer : stack) over(layer.data(), flat.data(), bytes);
                    scale(flat.data(), bytes, f);
                    // The scaling has dimmed alpha too: at 0.5 a pixel of 200 at alpha 255 became
                    // 100 at 128. Putting 255 back leaves 100, which is the colour dimmed towards
                    // black.
                    for (size_t i = 3; i < bytes; i += 4) flat[i] = 255;
                    flat.opaque = true;
                    // The old layers are contained in flat now; dropping them returns their
                    // buffers to the spares.
                    stack.clear();
                    stack.push_back(std::move(flat));
                }
                break;
            }
            case Effect::None:
                break;
        }
    }
    // Layers under the topmost opaque one are hidden: flattening starts there instead of on black.
    auto opaque = [&](const Layer& layer) { return layer.opaque || kernels::allOpaque(layer.data(), bytes); };
    // Stays at the stack's size when no layer is opaque, which the next lines use as the sign for
    // that.
    size_t base = stack.size();
    // From the top down, so that the fewest layers are composited. Layers without the flag have
    // their pixels checked, which also finds a clip that happens to cover the band.
    for (size_t i = stack.size(); i-- > 0;)
        if (opaque(stack[i])) {
            base = i;
            break;
        }
    // With no opaque layer, or none at all, flattening starts on black, or on transparency when
    // alpha is to be kept.
    Layer result = base < stack.size() ? std::move(stack[base]) : m_settings.keepAlpha ? take(true) : blackBase();
    for (size_t i = base < stack.size() ? base + 1 : 0; i < stack.size(); ++i) over(stack[i].data(), result.data(), bytes);
    // Makes the output exactly opaque after compositing. It is left out when the topmost layer was
    // itself opaque, since nothing was drawn over it.
    if (base + 1 != stack.size() && !m_settings.keepAlpha)
        for (size_t i = 3; i < bytes; i += 4) result[i] = 255;
    // The result is in the output rows already if it is the layer that was given them by take.
    if (result.data() == out) return;
    // Row by row, because the caller's stride may be wider than the pixels; the bytes between rows
    // are not written.
    for (int y = 0; y < band.second - band.first; ++y)
        std::memcpy(out + size_t(y) * stride, result.data() + size_t(y) * W * 4, size_t(W) * 4);
}

}  // namespace quillmere::core
