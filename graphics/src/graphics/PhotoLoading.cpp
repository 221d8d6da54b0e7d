/*
 * Reads photos through a reader obtained from the globally registered factory and turns its pixels
 * into wx bitmaps or images. Each loader sets the reader's options first, then loads, takes size
 * and date, copies the pixels and only then unloads. Exceptions are caught in each loading
 * function and become an empty size, the current time or an invalid picture. The cropped bitmap is
 * made from the cropped image, so both follow the same clamping, flattening and scaling.
 */
#include "graphics/PhotoLoading.h"

#include <wx/dcmemory.h>
#include <wx/rawbmp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "graphics/WxText.h"
#include "vesk/Exception.h"
#include "vesk/LogManager.h"

namespace freeimage {

namespace {

// The converted buffer counts bytes while the result counts 16-bit units, hence the division by 2.
std::u16string widePath(const wxFileName& file) {
    wxMBConvUTF16 utf16;
    const wxCharBuffer bytes = file.GetFullPath().mb_str(utf16);
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.length() / 2);
}

// Reads a date such as "2020:01:31 12:30:00". Empty or unreadable text gives an invalid date, and
// text after the time is ignored because the end position is not checked.
wxDateTime parseExifDate(const std::string& text) {
    wxDateTime date;
    if (text.empty()) return date;
    const wxString latin1(text.c_str(), wxConvISO8859_1);
    wxString::const_iterator end;
    if (!date.ParseFormat(latin1, "%Y:%m:%d %X", &end)) return wxDateTime();
    return date;
}

// Without a registered log manager the message is dropped.
void logToApplication(const wxString& text) {
    if (const auto& log = vesk::getGlobal<vesk::ILogManager>()) log->info("med", graphics::fromWx(text));
}

// The largest size of the picture's aspect ratio within the box, each side rounded.
void rescaleToFit(wxImage& image, const wxSize& box) {
    if (!image.IsOk() || image.GetHeight() == 0 || box.x <= 0 || box.y <= 0) return;
    // A 4000 x 3000 picture in a 1920 x 1080 box has f = 1.33. The full width would need a height
    // of 1440, more than 1080, so the height decides and the result is 1440 x 1080. A picture
    // smaller than the box is enlarged in the same way.
    const double f = double(image.GetWidth()) / image.GetHeight();
    wxSize size;
    if (box.x / f > box.y) size = wxSize(int(f * box.y + 0.5), int(box.y + 0.5));
    else size = wxSize(int(box.x + 0.5), int(box.x / f + 0.5));
    if (size.x > 0 && size.y > 0) image.Rescale(size.x, size.y, wxIMAGE_QUALITY_NORMAL);
}

// A bitmap of the reader's pixels; unloads the reader.
wxBitmap* copyToBitmap(IFreeImageReader& reader, int w, int h, bool withAlpha) {
    wxBitmap* bitmap = nullptr;
    if (withAlpha) {
        // Building the bitmap from an image that has alpha gives it an alpha channel, which a
        // plain 32-bit bitmap need not have.
        wxImage blank(w, h, true);
        blank.InitAlpha();
        bitmap = new wxBitmap(blank, 32);
    } else {
        bitmap = new wxBitmap(w, h, 32);
    }
    {
        // The inner block ends the raw pixel access before the bitmap is handed on.
        wxAlphaPixelData pixels(*bitmap);
        if (pixels) {
            wxAlphaPixelData::Iterator p(pixels);
            // GTK's pixel access is red, green, blue, alpha; the reader writes blue, green, red, alpha.
            std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
            reader.copyPixels(rows.data(), w * 4);
            for (int y = 0; y < h; ++y) {
                wxAlphaPixelData::Iterator row = p;
                const uint8_t* src = rows.data() + size_t(y) * size_t(w) * 4;
                for (int x = 0; x < w; ++x, ++row, src += 4) {
                    row.Red() = src[2];
                    row.Green() = src[1];
                    row.Blue() = src[0];
                    row.Alpha() = src[3];
                }
                // p stays at the start of a row while its copy runs along it, so one step down
                // reaches the start of the next row.
                p.OffsetY(pixels, 1);
            }
        }
    }
    reader.unload();
    return bitmap;
}

bool endsWithNoCase(const wxString& text, const wxString& suffix) {
    return text.length() >= suffix.length() && text.Right(suffix.length()).IsSameAs(suffix, false);
}

}  // namespace

// Null when no factory is registered; the functions below test for it.
vesk::P<IFreeImageReader> createReader(const std::u16string& path) {
    const auto& factory = vesk::getGlobal<IFreeImageFactory>();
    return factory ? factory->createFileReader(path) : nullptr;
}

wxSize getImageSize(const wxFileName& file) {
    try {
        const auto reader = createReader(widePath(file));
        if (!reader) return wxSize(0, 0);
        reader->load();
        // The size is taken between load and unload, while the reader holds the picture.
        const wxSize size(reader->getWidth(), reader->getHeight());
        reader->unload();
        return size;
    } catch (...) {
        logToApplication("FreeImageHandler catch\n");
        return wxSize(0, 0);
    }
}

wxDateTime getPhotoDate(const wxFileName& file) {
    try {
        const auto reader = createReader(widePath(file));
        if (!reader) return wxDateTime::Now();
        reader->readMetadata();
        // Only this reader class can tell that a file has no metadata at all, and then the current
        // time is the answer. The file's own times are used when metadata was read but holds no
        // date.
        const auto* plain = dynamic_cast<CFreeImageReader*>(reader.get());
        if (plain && !plain->metadataFound()) return wxDateTime::Now();
        const std::string text = reader->getDateTime();
        if (text.empty()) {
            wxDateTime access, modified, created;
            // Linux keeps no creation time: wx answers the change time there.
            if (file.GetTimes(&access, &modified, &created)) return created.IsValid() ? created : modified;
            return wxDateTime::Now();
        }
        return parseExifDate(text);
    } catch (...) {
        return wxDateTime::Now();
    }
}

LoadedPhoto loadPhoto(const wxFileName& file, double rotation) {
    try {
        const auto reader = createReader(widePath(file));
        if (!reader) return {nullptr, wxDateTime()};
        reader->setRotation(rotation);
        reader->load();
        // Size and date must be read before copyToBitmap, which unloads the reader.
        const int w = reader->getWidth(), h = reader->getHeight();
        const wxDateTime date = parseExifDate(reader->getDateTime());
        std::unique_ptr<wxBitmap> bitmap(copyToBitmap(*reader, w, h, false));
        if (!bitmap->IsOk()) return {nullptr, wxDateTime()};
        // The caller gets its own wxBitmap object; wx shares the pixel data between copies, so
        // this costs little. The unique_ptr frees the first object on every way out.
        return {new wxBitmap(*bitmap), date};
    } catch (...) {
        return {nullptr, wxDateTime()};
    }
}

LoadedPhoto loadCroppedBitmap(const wxFileName& file, double rotation, int targetWidth, double aspect, double x,
                              double y, double cw, double ch) {
    // The bitmap is created here, on the calling thread, so this variant belongs on a thread that
    // may make bitmaps.
    auto [image, date] = loadCroppedImage(file, rotation, targetWidth, aspect, x, y, cw, ch);
    if (!image.IsOk()) return {nullptr, wxDateTime()};
    return {new wxBitmap(image), date};
}

std::pair<wxImage, wxDateTime> loadCroppedImage(const wxFileName& file, double rotation, int targetWidth,
                                                double aspect, double x, double y, double cw, double ch) {
    try {
        const auto reader = createReader(widePath(file));
        if (!reader) return {wxImage(), wxDateTime()};
        reader->setRotation(rotation);
        reader->setBackgroundAlpha(255);
        // A JPEG is decoded no larger than the shown clip needs: whichever side of the turned picture
        // is the larger one, its share of the clip still covers the frame, so nothing is scaled up.
        if (aspect > 0 && std::isfinite(aspect) && targetWidth > 0) {
            // The part of the picture the clip really covers on one axis: a clip of 0.9 starting
            // at 0.25 can only cover 0.75. Values that are not finite count as the full side.
            const auto share = [](double v, double from) {
                return std::isfinite(v) && std::isfinite(from) ? std::clamp(v, 0.0, 1.0 - std::clamp(from, 0.0, 1.0)) : 1.0;
            };
            const double sw = share(cw, x), sh = share(ch, y);
            // The frame height is rounded up to an even number: width 300 at aspect 1.6 gives
            // 187.5, cut to 187, then 188. The same formula sizes the final picture below, and the
            // two must agree.
            const double frameHeight = double((int(targetWidth / aspect) + 1) & ~1);
            // A share of zero would divide by zero, so no hint is given then. For a 1920 x 1080
            // frame and a clip of half the width and height, the hint is the larger of 3840 and
            // 2160. The upper limit keeps a tiny share from overflowing the int.
            if (sw > 0 && sh > 0)
                reader->setDecodeSizeHint(int(std::min(65535.0, std::ceil(std::max(targetWidth / sw, frameHeight / sh)))));
        }
        reader->load();
        const int w = reader->getWidth(), h = reader->getHeight();
        if (w == 0 || h == 0) {
            reader->unload();
            return {wxImage(), wxDateTime()};
        }
        const wxDateTime date = parseExifDate(reader->getDateTime());
        // Fractions outside 0..1 (a damaged project) would crop outside the picture.
        const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
        // The start is clamped before the size, because the size may only reach from there to the
        // far edge.
        x = unit(x);
        y = unit(y);
        cw = std::isfinite(cw) ? std::clamp(cw, 0.0, 1.0 - x) : 1.0 - x;
        ch = std::isfinite(ch) ? std::clamp(ch, 0.0, 1.0 - y) : 1.0 - y;
        wxRect crop(0, 0, w, h);
        // A clip that rounds down to nothing still takes one pixel: 0.0001 of 4000 is cut to 0 and
        // raised to 1.
        if (x > 0 || y > 0 || cw < 1 || ch < 1)
            crop = wxRect(int(x * w), int(y * h), std::max(1, int(cw * w)), std::max(1, int(ch * h))).Intersect(crop);
        const wxString path = file.GetFullPath();
        // Whether to flatten is decided by the end of the file name, in upper or lower case, not
        // by the pixels.
        const bool flatten = endsWithNoCase(path, ".png") || endsWithNoCase(path, ".tif");
        // Straight from the reader's pixels into the cropped picture: the same result as a bitmap
        // flattened onto black, converted and cropped, without copying the whole picture three times.
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
        reader->copyPixels(pixels.data(), w * 4);
        reader->unload();
        // The image is not cleared first, since the loop below writes each of its pixels.
        wxImage image(crop.width, crop.height, false);
        if (!image.IsOk()) return {wxImage(), wxDateTime()};
        // The alpha plane has to exist before GetAlpha is called below. It is separate from the
        // colour data, so the two are filled through separate pointers.
        if (!flatten) image.InitAlpha();
        unsigned char* rgb = image.GetData();
        unsigned char* alpha = flatten ? nullptr : image.GetAlpha();
        for (int row = 0; row < crop.height; ++row) {
            const uint8_t* src = pixels.data() + (size_t(crop.y + row) * size_t(w) + size_t(crop.x)) * 4;
            unsigned char* dst = rgb + size_t(row) * size_t(crop.width) * 3;
            for (int col = 0; col < crop.width; ++col, src += 4, dst += 3) {
                if (flatten) {
                    const unsigned a = src[3];
                    // Blends onto black, with 127 added for rounding: 200 at alpha 128 gives
                    // (25600 + 127) / 255 = 100, and at alpha 255 it stays 200.
                    dst[0] = (unsigned char)((src[2] * a + 127) / 255);
                    dst[1] = (unsigned char)((src[1] * a + 127) / 255);
                    dst[2] = (unsigned char)((src[0] * a + 127) / 255);
                } else {
                    dst[0] = src[2];
                    dst[1] = src[1];
                    dst[2] = src[0];
                    *alpha++ = src[3];
                }
            }
        }
        // Frees the full-size pixels before the rescale allocates its own memory.
        pixels = std::vector<uint8_t>();
        // Without a usable frame shape there is no target size, so the result is invalid. The
        // negated comparison also catches NaN.
        if (!(aspect > 0) || !std::isfinite(aspect) || targetWidth <= 0) return {wxImage(), wxDateTime()};
        const int frameHeight = (int(targetWidth / aspect) + 1) & ~1;
        rescaleToFit(image, wxSize(targetWidth, frameHeight));
        return {image, date};
    } catch (...) {
        return {wxImage(), wxDateTime()};
    }
}

}  // namespace freeimage
