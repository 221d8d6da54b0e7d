/*
 * Turns an SVG document into an RGBA image with 8 bits a channel. The stream is read whole into a
 * string, a light text scan finds the size and checks that something is drawn, wx rasterises at
 * the final size, and the pixels pass to the image. Both checks and the size limit come before wx
 * is called, so a refused document costs no bitmap. The loads by URI open a stream and join the
 * same path, while the try variants test the extension first and turn a CException into null.
 */
#include "vesk/gui/SvgLoader.h"

#include <wx/bmpbndl.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/thread.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "vesk/Exception.h"
#include "vesk/StreamAdapters.h"
#include "vesk/StreamManager.h"
#include "vesk/gui/JpegLoader.h"
#include "vesk/win32/MainThreadRunner.h"

namespace vesk::gui::format::svg {

namespace {

// Pixels per inch; the physical units below are brought to inches and multiplied by this.
constexpr float kDpi = 96.0f;
// Rasterising holds two copies of the picture at once (wx's bitmap and its image, then the image and
// ours), so half the other loaders' bound keeps the peak near 1 GiB.
constexpr uint64_t kMaxSvgPixels = kMaxPixels / 2;

// A parsed length as a whole number of pixels; one beyond int32 range is clamped, not converted.
int32_t wholePixels(float value) {
    // Written as a negation so that NaN, which fails any comparison, gives 0 too. Fractions are
    // cut, so 0.5 also becomes 0.
    if (!(value > 0.0f)) return 0;
    // 2147483520 is the largest float below 2^31; the next one up no longer fits an int32_t, and
    // converting it would be undefined.
    if (value >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

// Shared by the failures of load: no usable size, no shape, or no pixels from the rasteriser.
CError parseError() { return CError(String(u"could not parse svg image")); }

// XML's four white-space characters. Unlike std::isspace, this does not depend on the locale and
// accepts negative chars, such as UTF-8 bytes.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A number with its unit, converted to pixels as NanoSVG does; percentages of an unknown length are 0.
float toPixels(const std::string& value) {
    const char* start = value.c_str();
    while (isSpace(*start)) ++start;
    char* end = nullptr;
    const float number = std::strtof(start, &end);
    // No number at all counts as a missing length, which sends documentSize to the view box.
    if (end == start) return 0.0f;
    std::string unit(end);
    while (!unit.empty() && isSpace(unit.back())) unit.pop_back();
    // For example, "36pt" gives 36 / 72 * 96 = 48 pixels.
    if (unit == "pt") return number / 72.0f * kDpi;
    if (unit == "pc") return number / 6.0f * kDpi;
    if (unit == "mm") return number / 25.4f * kDpi;
    if (unit == "cm") return number / 2.54f * kDpi;
    if (unit == "in") return number * kDpi;
    if (unit == "%") return 0.0f;
    // Reached by "px", by a bare number and by units not listed above: the number is taken as
    // pixels.
    return number;
}

// The attributes of the first element named "svg", skipping comments and declarations.
bool rootAttributes(const std::string& text, std::string& width, std::string& height, std::string& viewBox) {
    size_t at = 0;
    for (;;) {
        at = text.find('<', at);
        if (at == std::string::npos) return false;
        // Comments are jumped as a whole, so an "<svg" inside one is not taken for the root.
        if (text.compare(at, 4, "<!--") == 0) {
            at = text.find("-->", at + 4);
            if (at == std::string::npos) return false;
            continue;
        }
        // The character after the name must end it; a longer name such as "<svgfoo" is passed
        // over.
        if (text.compare(at, 4, "<svg") == 0 && at + 4 < text.size() &&
            (isSpace(text[at + 4]) || text[at + 4] == '>' || text[at + 4] == '/'))
            break;
        // Steps off this '<'; otherwise find would return the same position forever.
        ++at;
    }
    at += 4;
    while (at < text.size() && text[at] != '>') {
        while (at < text.size() && isSpace(text[at])) ++at;
        const size_t nameStart = at;
        while (at < text.size() && text[at] != '=' && text[at] != '>' && !isSpace(text[at])) ++at;
        const std::string name = text.substr(nameStart, at - nameStart);
        while (at < text.size() && isSpace(text[at])) ++at;
        if (at >= text.size() || text[at] != '=') {
            if (at == nameStart) ++at;
            continue;
        }
        ++at;
        while (at < text.size() && isSpace(text[at])) ++at;
        if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return false;
        // The value runs to the same kind of quote, so it may hold the other kind or a '>'.
        const char quote = text[at++];
        const size_t close = text.find(quote, at);
        if (close == std::string::npos) return false;
        const std::string value = text.substr(at, close - at);
        at = close + 1;
        if (name == "width") width = value;
        else if (name == "height") height = value;
        else if (name == "viewBox") viewBox = value;
    }
    // True even when none of the three attributes was found; documentSize then fails on the empty
    // strings.
    return true;
}

// NanoSVG keeps only complete shape elements; a document without one is no drawing.
bool hasShapeElement(const std::string& text) {
    static const char* const kShapes[] = {"rect", "circle", "ellipse", "line", "polyline", "polygon", "path"};
    for (const char* shape : kShapes) {
        const std::string open = std::string("<") + shape;
        for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
            const size_t after = at + open.size();
            if (after >= text.size()) break;
            const char next = text[after];
            // Rules out longer names with the same start: "<line" also matches "<linearGradient",
            // where the next character is 'a'.
            if (!isSpace(next) && next != '/' && next != '>') continue;
            // A tag cut off by the end of the text does not count as a shape.
            if (text.find('>', after) != std::string::npos) return true;
        }
    }
    return false;
}

// Passes the result from the GUI thread back to load. The receiver owns pixels and must release
// them with free; they are also null when allocation fails or wx's image has another size.
struct Raster {
    int width;
    int height;
    uint8_t* pixels;  // malloc'ed, width * height * 4 bytes, or null when wx could not parse the document
};

// wx's bitmaps belong to the GUI thread.
Raster rasterise(const std::string& document, int width, int height) {
    wxImage image;
    {
        wxBitmapBundle bundle = wxBitmapBundle::FromSVG(document.c_str(), wxSize(width, height));
        if (!bundle.IsOk()) return {width, height, nullptr};
        wxBitmap bitmap = bundle.GetBitmap(wxSize(width, height));
        if (!bitmap.IsOk()) return {width, height, nullptr};
        image = bitmap.ConvertToImage();
    }
    // The bundle and its bitmap are gone before the copy is made.
    if (!image.IsOk() || image.GetWidth() != width || image.GetHeight() != height) return {width, height, nullptr};
    const size_t count = size_t(width) * size_t(height);
    auto* pixels = static_cast<uint8_t*>(std::calloc(count, 4));
    if (!pixels) return {width, height, nullptr};
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    // wxImage keeps colour and alpha in separate arrays; this interleaves them as R, G, B, A.
    // Pixel 2 reads rgb[6] to rgb[8] and alpha[2], and fills bytes 8 to 11.
    for (size_t i = 0; i < count; ++i) {
        const uint8_t a = alpha ? alpha[i] : 255;
        // A transparent pixel has no colour, as the rasteriser leaves it.
        pixels[4 * i] = a ? rgb[3 * i] : 0;
        pixels[4 * i + 1] = a ? rgb[3 * i + 1] : 0;
        pixels[4 * i + 2] = a ? rgb[3 * i + 2] : 0;
        pixels[4 * i + 3] = a;
    }
    return {width, height, pixels};
}

}  // namespace

namespace detail {

bool documentSize(const std::string& text, float& width, float& height) {
    std::string widthText, heightText, viewBoxText;
    if (!rootAttributes(text, widthText, heightText, viewBoxText)) return false;
    width = widthText.empty() ? 0.0f : toPixels(widthText);
    height = heightText.empty() ? 0.0f : toPixels(heightText);
    // Each side falls back on its own: width="48" without a height and viewBox="0 0 24 30" give 48
    // by 30.
    if (width <= 0.0f || height <= 0.0f) {
        float box[4] = {0, 0, 0, 0};
        const char* p = viewBoxText.c_str();
        int found = 0;
        while (found < 4 && *p) {
            while (*p && (isSpace(*p) || *p == ',')) ++p;
            char* end = nullptr;
            box[found] = std::strtof(p, &end);
            if (end == p) break;
            p = end;
            ++found;
        }
        // The box counts only with all four numbers; "0 0 24" stops at three and leaves the sides
        // as they were.
        if (found == 4) {
            if (width <= 0.0f) width = box[2];
            if (height <= 0.0f) height = box[3];
        }
    }
    // strtof accepts "inf" and "nan" and returns infinity on overflow, so being positive is not
    // enough.
    return width > 0.0f && height > 0.0f && std::isfinite(width) && std::isfinite(height);
}

}  // namespace detail

P<IImage> CSvgLoader::tryLoad(const P<IInStream>& stream, const PFrail<IValueList>& options) {
    P<IURI> uri = getStreamURI(stream.get());
    if (!hasLoaderExtension(*this, uri.get())) return nullptr;
    try {
        return load(stream, options);
    } catch (const CException&) {
        return nullptr;
    }
}

P<IImage> CSvgLoader::tryLoad(const IURI& uri, const PFrail<IValueList>& options) {
    if (!hasLoaderExtension(*this, &uri)) return nullptr;
    try {
        return load(uri, options);
    } catch (const CException&) {
        return nullptr;
    }
}

P<IImage> CSvgLoader::load(const P<IInStream>& stream, const PFrail<IValueList>& options) {
    if (!stream) throw CInvalidArgError(String(u"stream"), String(u"CSvgLoader::load"));
    auto text = create<CStringOutStream>();
    text->copyFrom(stream.get(), nullptr, 65535);
    const std::string document = text->getString().toStdString();

    float parsedWidth = 0.0f;
    float parsedHeight = 0.0f;
    // The document needs a size of its own even when the options give both sides.
    if (!detail::documentSize(document, parsedWidth, parsedHeight) || !hasShapeElement(document)) throw parseError();
    int32_t width = wholePixels(parsedWidth);
    int32_t height = wholePixels(parsedHeight);
    // Each option replaces its own side without keeping the proportions: a 100 by 50 document with
    // width 200 becomes 200 by 50.
    if (options) {
        width = options->getInt(String(u"width"), width);
        height = options->getInt(String(u"height"), height);
    }
    // The signs are tested first, since a negative side would turn huge as uint64_t. Two positive
    // int32_t sides cannot overflow the 64-bit product.
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxSvgPixels)
        throw CInvalidArgError(String(u"width and height"), String(u"CSvgLoader::load"));

    Raster raster;
    if (wxThread::IsMain()) {
        raster = rasterise(document, width, height);
    } else {
        // Capturing locals by reference works because run returns the lambda's result, so they
        // outlive the call.
        raster = getGlobal<win32::CMainThreadRunner>()->run([&] { return rasterise(document, width, height); });
    }
    if (!raster.pixels) throw parseError();
    // Four 8-bit channels at shifts 0, 8, 16 and 24, which on a little-endian machine is the byte
    // order rasterise writes.
    const CRGBAPixelFormat format(32, 8, 0, 8, 8, 8, 16, 8, 24);
    try {
        return create<CRGBAImage>(raster.pixels, CImageSize{width, height}, format, width * 4, true);
    } catch (...) {
        // Without an image to take the buffer over, it still belongs to this function.
        std::free(raster.pixels);
        throw;
    }
}

P<IImage> CSvgLoader::load(const IURI& uri, const PFrail<IValueList>& options) {
    P<IInStream> stream = getGlobal<IStreamManager>()->openInStream(uri, 1);
    return load(stream, options);
}

P<IConstEnum> CSvgLoader::getFileExtensions() { return makeExtensionEnum({u".svg"}); }

}  // namespace vesk::gui::format::svg
