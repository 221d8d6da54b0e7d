/*
 * Draws the preview pictures of a theme and stores them in its formats. createThemeThumbnails()
 * writes the English prompts into a format's document, then has renderThumbnails() draw the whole
 * document and, for categories 1 and 2, a temporary document holding the elements with that
 * category's tag. renderThumbnails() takes the design's place from placement(), which centres the
 * result of fittedSize() in the target, and returns an opaque and a transparent picture of the
 * background's size.
 */
#include "med/effects/ThemeThumbnails.h"

#include <algorithm>

#include <wx/image.h>

#include "graphics/TextReplacer.h"
#include "graphics/components/CustomWxScrollBar.h"

namespace med::theme {

namespace {

// Puts in English prompts, not localized ones. addThemePlaceholderTexts() looks for these same
// sentences and swaps in the user's language, so the spelling has to match there.
vesk::P<graphics::CGraphicElementTextReplacer> placeholderReplacer() {
    auto replacer = vesk::create<graphics::CGraphicElementTextReplacer>();
    replacer->add("$$INSERTTITLE$$", "Click here to edit title");
    replacer->add("$$INSERTSUBTITLE$$", "Click here to edit subtitle");
    return replacer;
}

// A bitmap without alpha gets a channel here, so the blending below can read one.
wxImage imageOf(const wxBitmap& bitmap) {
    wxImage image = bitmap.ConvertToImage();
    if (!image.HasAlpha()) image.InitAlpha();
    return image;
}

}  // namespace

CThumbnailCreator::CThumbnailCreator(const wxRect& target, const wxBitmap& background)
    : m_target(target), m_background(background) {}

// Tries the full width first and falls back to the full height when that is too tall. For 100 x 80
// at 16:9 the height is int(56.25) = 56, giving 100 x 56. For 100 x 50 the same 56 exceeds 50, so
// the width becomes 100 / 56 * 50, rounded to 89, giving 89 x 50. A target too narrow for one row
// gives 0 x 0.
wxSize CThumbnailCreator::fittedSize(const wxSize& target, double aspect) {
    const int w = target.GetWidth(), h = target.GetHeight();
    const int dw = w, dh = int(w / aspect);
    if (dh <= 0) return wxSize(0, 0);
    const double r = double(dw) / dh;
    if (w / r > h) return wxSize(int(r * h + 0.5), int(h + 0.5));
    return wxSize(int(w + 0.5), int(w / r + 0.5));
}

wxRect CThumbnailCreator::placement(double aspect) const {
    const wxSize fitted = fittedSize(m_target.GetSize(), aspect);
    return wxRect(m_target.x + (m_target.width - fitted.x) / 2, m_target.y + (m_target.height - fitted.y) / 2,
                  fitted.x, fitted.y);
}

CThumbnailCreator::Pictures CThumbnailCreator::renderThumbnails(const vesk::P<graphics::CGraphicDocument>& document,
                                                               double aspect) const {
    const wxRect c = placement(aspect);
    // Rendered at twice the size and scaled down for smooth edges.
    wxImage design;
    // An empty placement skips the rendering and a failed one leaves design invalid. Two pictures
    // are returned even then, so callers may dereference both.
    if (c.width > 0 && c.height > 0) {
        std::unique_ptr<wxBitmap> rendered(graphics::CGraphicContainer::renderDocument(
            2 * c.width, 2 * c.height, document, nullptr, true, graphics::CPointD(), 0));
        if (rendered && rendered->IsOk()) {
            design = imageOf(*rendered);
            graphics::rescaleImageToFit(design, m_target.GetSize());
        }
    }

    // Without a valid background both results are 1 x 1 pixel.
    wxImage opaque = m_background.IsOk() ? m_background.ConvertToImage() : wxImage(1, 1);
    const int bw = opaque.GetWidth(), bh = opaque.GetHeight();
    // The gradient box: white at the top to (210, 210, 210) at the bottom.
    for (int y = std::max(0, c.y); y < std::min(bh, c.GetBottom() + 1); ++y) {
        // In a box 90 high, row 45 gets 255 - 45 * 45 / 90 = 233.
        const int row = y - c.y;
        const unsigned char level = (unsigned char)(255 - (255 - 210) * row / std::max(1, c.height));
        for (int x = std::max(0, c.x); x < std::min(bw, c.GetRight() + 1); ++x) opaque.SetRGB(x, y, level, level, level);
    }
    wxImage transparent(bw, bh);
    transparent.InitAlpha();
    std::fill_n(transparent.GetAlpha(), size_t(bw) * size_t(bh), 0);
    if (design.IsOk()) {
        const unsigned char* alpha = design.GetAlpha();
        for (int y = 0; y < design.GetHeight(); ++y)
            for (int x = 0; x < design.GetWidth(); ++x) {
                const int tx = c.x + x, ty = c.y + y;
                // The target may reach past the background, and pixels outside the image must not
                // be set.
                if (tx < 0 || ty < 0 || tx >= bw || ty >= bh) continue;
                const unsigned a = alpha ? alpha[size_t(y) * design.GetWidth() + x] : 255;
                // The 127 in the blend rounds to nearest: white at a = 128 over black gives (255 *
                // 128 + 127) / 255 = 128.
                const unsigned char r = design.GetRed(x, y), g = design.GetGreen(x, y), b = design.GetBlue(x, y);
                // Opaque: the design over the box by its alpha.
                auto mix = [a](unsigned over, unsigned under) { return (unsigned char)((over * a + under * (255 - a) + 127) / 255); };
                opaque.SetRGB(tx, ty, mix(r, opaque.GetRed(tx, ty)), mix(g, opaque.GetGreen(tx, ty)),
                              mix(b, opaque.GetBlue(tx, ty)));
                // Transparent: ORed onto black of alpha 0, which leaves the design's own pixels.
                transparent.SetRGB(tx, ty, transparent.GetRed(tx, ty) | r, transparent.GetGreen(tx, ty) | g,
                                   transparent.GetBlue(tx, ty) | b);
                transparent.SetAlpha(tx, ty, (unsigned char)(transparent.GetAlpha(tx, ty) | a));
            }
    }
    // Any transparency of the background picture is overwritten. InitAlpha() comes first because
    // GetAlpha() is null without a channel.
    if (!opaque.HasAlpha()) opaque.InitAlpha();
    std::fill_n(opaque.GetAlpha(), size_t(bw) * size_t(bh), 255);
    return {std::make_unique<wxBitmap>(opaque), std::make_unique<wxBitmap>(transparent)};
}

void CThumbnailCreator::createThemeThumbnails(CTheme& theme) {
    const auto replacer = placeholderReplacer();
    // Indexed like the theme's formats: 0 is 4:3, 1 is 16:9. A further format needs its ratio
    // here, or fittedSize() would divide by 0.
    const double aspects[CTheme::kFormats] = {4.0 / 3.0, 16.0 / 9.0};
    for (int f = 0; f < CTheme::kFormats; ++f) {
        auto format = theme.getFormat(f);
        auto document = format->getDocument();
        replacer->replaceInDocument(*document);
        Pictures whole = renderThumbnails(document, aspects[f]);
        format->setThumbnail(0, *whole.first);
        format->setTransparentThumbnail(0, *whole.second);
        for (int category = 1; category <= 2; ++category) {
            const wxString tag = getCategoryTag(category);
            auto part = vesk::adopt(new graphics::CGraphicDocument());
            // The part keeps the whole document's content box, so its elements land where they do
            // in the full picture.
            part->setContentBox(document->getContentBox());
            for (int i = 0; i < document->getCount(); ++i) {
                auto element = document->getElement(i);
                if (!element || !element->hasTag(tag)) continue;
                replacer->replaceIn(*element);
                part->addElement(element);
            }
            Pictures pictures = renderThumbnails(part, aspects[f]);
            format->setThumbnail(category, *pictures.first);
            format->setTransparentThumbnail(category, *pictures.second);
        }
    }
}

}  // namespace med::theme
