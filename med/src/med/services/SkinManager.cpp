/*
 * Loads skin pictures by name from one folder, keeps their unscaled pixels, and derives sized,
 * nine-part and tinted variants from that stored copy. A request first goes through findSkinFile,
 * which matches a name to a file whatever size prefix it carries, then through loadBitmap, which
 * the plain, tinted and numbered requests share; getScaledImage and getAnimation go from the
 * lookup straight to their own loaders. Colours, fonts and margins start from built-in values, and
 * initPalette lays the provider's over them, so setSkinProvider has to store the provider before
 * running it.
 */
#include "med/services/SkinManager.h"

#include <regex>
#include <stdexcept>

#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "common/skin/SkinCss.h"
#include "common/skin/SkinMessageOverride.h"
#include "common/skin/SkinProvider.h"
#include "common/skin/SkinTraverser.h"
#include "graphics/ImagePainter.h"
#include "graphics/SkinManager.h"
#include "graphics/components/CustomWxScrollBar.h"
#include "med/services/Helpers.h"
#include "med/services/ServiceContext.h"
#include "vesk/URI.h"
#include "vesk/win32/WxImageHandlers.h"
#include "wxutil/EditorError.h"

VESK_DEFINE_GLOBAL(med::CSkinManager, med::createSkinManager)

namespace med {

namespace {

constexpr int64_t kShortTimeBudget = 52428800;

// Skin colour and font ids of the provider.
constexpr int kButtonFont = 3, kButtonFontDisabled = 4, kToolbarBackground = 34;
// Provider ids and palette indices are separate numberings: provider colour 34 lands in palette
// entry 14 and provider colour 3 in entry 32, while 40 and 41 are the same in both.
constexpr int kButtonBarGradientStart = 40, kButtonBarGradientEnd = 41;
constexpr int kFormDefault = 0, kFormHeadline = 1, kFormHeadlineDescription = 2;

// Group 1 is what follows the size, so "24x24_play.png" gives "_play.png". Names whose extension
// is not exactly three letters do not match and stay out of the index.
const std::regex& indexPattern() {
    static const std::regex pattern(R"(^\d+x\d+(.*\.[a-zA-Z]{3})$)");
    return pattern;
}
// Takes the same names but captures the numbers: "24x18_play.png" gives 24 and 18, which
// loadBitmap reports as the logical size.
const std::regex& sizePattern() {
    static const std::regex pattern(R"(^(\d+)x(\d+).*\.[a-zA-Z]{3}$)");
    return pattern;
}

// Maps a name without its size prefix to the file's path. findSkinFile fills it when it finds it
// empty, so files added to the folder after that go unseen until the index is cleared.
std::map<wxString, wxFileName>& skinFileIndex() {
    static std::map<wxString, wxFileName> index;
    return index;
}

void initImageHandlers() { vesk::win32::addMissingImageHandlers(); }

// The patterns run over char, so names are matched as UTF-8 bytes; a non-ASCII letter is several
// bytes, which the patterns' ".*" takes in.
std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

wxString fromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// Smooth resample to exactly the size; an opaque alpha channel where the source has none.
wxImage smoothResample(const wxImage& source, const wxSize& size) {
    wxImage image = source.Scale(size.x, size.y, wxIMAGE_QUALITY_BICUBIC);
    if (!image.HasAlpha()) image.InitAlpha();
    return image;
}

// A target at least as large as the source on both sides takes the size fitSize returns; otherwise
// the target is met exactly. A 20x20 source asked for 30x10 goes the second way and is stretched
// to 30x10.
wxImage resizeImage(const wxImage& source, const wxSize& target) {
    const wxSize own = source.GetSize();
    if (target.x >= own.x && target.y >= own.y) {
        const wxSize fit = fitSize(target, own);
        return source.Scale(fit.x, fit.y, wxIMAGE_QUALITY_HIGH);
    }
    return smoothResample(source, target);
}

// The floor applies after the delta: 8 points plus 1 is raised from 9 to 10, while 12 plus 1 stays
// 13.
wxFont resized(const wxFont& base, int delta, bool atLeastTen = false) {
    wxFont font = base;
    int size = base.GetPointSize() + delta;
    if (atLeastTen && size < 10) size = 10;
    font.SetPointSize(size);
    return font;
}

// The source's red channel alone serves as brightness; its green and blue have no effect. Without
// keepAlpha the result has no alpha channel, so the source's transparency is dropped.
wxImage tintImage(const wxImage& source, const wxColour& colour, bool keepAlpha) {
    const int width = source.GetWidth(), height = source.GetHeight();
    wxImage image(width, height, false);
    // Straight over the pixel buffers: a colour object per pixel made the music items slow to build.
    const size_t pixels = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    if (pixels > 0) {
        const unsigned red = colour.Red(), green = colour.Green(), blue = colour.Blue();
        const unsigned char* from = source.GetData();
        unsigned char* to = image.GetData();
        for (size_t i = 0; i < pixels; ++i) {
            const unsigned v = from[3 * i];
            // The shift divides by 256, not 255: a colour part of 200 over a brightness of 128
            // gives 25600 >> 8 = 100, and 255 over 255 gives 254.
            to[3 * i] = static_cast<unsigned char>((red * v) >> 8);
            to[3 * i + 1] = static_cast<unsigned char>((green * v) >> 8);
            to[3 * i + 2] = static_cast<unsigned char>((blue * v) >> 8);
        }
    }
    if (keepAlpha) {
        image.InitAlpha();
        const unsigned char* from = source.HasAlpha() ? source.GetAlpha() : nullptr;
        unsigned char* to = pixels > 0 ? image.GetAlpha() : nullptr;
        // A source without an alpha channel counts as opaque. With no pixels the loop does not
        // run, so the null target is never written.
        for (size_t i = 0; i < pixels; ++i) to[i] = from ? from[i] : 255;
    }
    return image;
}

}  // namespace

// In this file the flag is true for a bitmap made for one call and false for one shared with a
// cache. It is only reported: the wxBitmap member releases its share of the pixels either way.
CSkinManagerBitmap::CSkinManagerBitmap(const wxBitmap& bitmap, const wxSize& size, bool owns)
    : m_bitmap(bitmap), m_owns(owns), m_size(size) {
    // One negative side replaces both: (-1, 20) on a 48x32 bitmap gives 48x32, not 48x20.
    if (m_size.x < 0 || m_size.y < 0) m_size = wxSize(bitmap.GetWidth(), bitmap.GetHeight());
}

vesk::P<CSkinManagerBitmap> makeSkinManagerBitmap(const wxBitmap& bitmap, const wxSize& size, bool owns) {
    return vesk::create<CSkinManagerBitmap>(bitmap, size, owns);
}

CSkinManager::CSkinManager() {
    const auto context = serviceContext();
    m_skinFolder = context->getSkinDir();
    construct(context->getBaseSkinDir());
}

CSkinManager::CSkinManager(const wxFileName& skinFolder, const wxFileName& baseSkinFolder)
    : m_skinFolder(skinFolder) {
    construct(baseSkinFolder);
}

void CSkinManager::construct(const wxFileName& baseSkinFolder) {
    initImageHandlers();
    if (baseSkinFolder.IsOk() && baseSkinFolder.DirExists()) {
        wxString path = baseSkinFolder.GetFullPath();
        // A folder's URI needs the closing slash; relative names resolved against it would
        // otherwise replace the last folder instead of going inside it.
        if (!path.EndsWith("/")) path += "/";
        if (auto uri = vesk::uriFromPath(vesk::String::fromStdString(utf8(path)))) setSkinProvider(makeBaseSkinProvider(*uri));
    }
    // Needed when no provider was set above. After setSkinProvider it repeats the work with the
    // same result, since each run starts from the built-in values.
    initPalette();
    m_shortTimeCache = makeShortTimeImageCache(kShortTimeBudget);
}

CSkinManager::~CSkinManager() {
    m_provider = nullptr;
    m_traverser.reset();
    m_shortTimeCache = nullptr;
}

// Null is accepted and drops the traverser, which turns the skinning calls into no-ops. The
// traverser is handed the provider's bare pointer, so it has to be replaced whenever the provider
// is.
void CSkinManager::setSkinProvider(vesk::P<vesk::gui::IBaseSkinProvider> provider) {
    m_provider = std::move(provider);
    if (m_provider)
        m_traverser = std::make_shared<common::skin::CBaseSkinTraverser>(
            std::make_shared<common::skin::CBaseSkinMessageOverride>(), m_provider.get());
    else
        m_traverser.reset();
    vesk::getGlobal<graphics::CSkinManager>()->setSkinProvider(m_provider);
    // Skinned scroll bars are native widgets: they take the skin's style sheet.
    graphics::components::CCustomWxScrollBarSkinned::setSkinApplier(&common::skin::applySkinCss);
    // Has to follow the assignment of m_provider, which it reads. Colours and fonts handed out
    // earlier are copies and keep their old values.
    initPalette();
}

// The traverser exists exactly while a provider is set, so testing it covers both; a null window
// is ignored as well.
void CSkinManager::skinWindow(wxWindow* window) {
    if (m_traverser && window) m_traverser->skinWindow(window);
}
void CSkinManager::skinMenuBar(wxWindow* window) {
    if (m_traverser && window) m_traverser->skinMenuBar(window);
}
void CSkinManager::skinMenu(wxWindow* owner, wxMenu* menu) {
    if (m_traverser && menu) m_traverser->skinMenu(owner, menu);
}
void CSkinManager::skinListBoxItems(wxListBox* box) {
    if (m_traverser && box) m_traverser->skinListBoxItems(box);
}

void CSkinManager::resetSkinFileIndex() { skinFileIndex().clear(); }

// With "24x24_play.png" on disk, a request for "16x16_play.png" returns the 24x24 file. A name
// without a size prefix or an index entry is simply joined to the skin folder, so callers have to
// test whether the file exists.
wxFileName CSkinManager::findSkinFile(const wxString& name) {
    auto& index = skinFileIndex();
    // Empty also describes a scan that matched nothing, so such a folder is walked again on the
    // next call.
    if (index.empty() && m_skinFolder.DirExists()) {
        wxArrayString files;
        wxDir::GetAllFiles(m_skinFolder.GetFullPath(), &files, wxEmptyString);
        for (const wxString& path : files) {
            const wxString fileName = wxFileName(path).GetFullName();
            const std::string text = utf8(fileName);
            std::smatch match;
            if (!std::regex_match(text, match, indexPattern())) continue;
            const wxString key = fromUtf8(match[1].str());
            // The first file met for a key is kept: of "16x16_play.png" and "24x24_play.png", the
            // one the directory walk lists first.
            if (!index.count(key)) index.emplace(key, wxFileName(m_skinFolder.GetFullPath(), fileName));
        }
    }
    const std::string text = utf8(name);
    std::smatch match;
    if (std::regex_match(text, match, indexPattern())) {
        auto found = index.find(fromUtf8(match[1].str()));
        if (found != index.end()) return found->second;
    }
    return wxFileName(m_skinFolder.GetFullPath(), name);
}

// Stores one unscaled bitmap per name and pair of mirror flags and makes each sized variant afresh
// from it. Without a size the stored pixels come back with a logical size; with one, the size is
// in pixels and the result reports its pixel size.
vesk::P<CSkinManagerBitmap> CSkinManager::loadBitmap(const wxString& name, bool mirrorVertically,
                                                     bool mirrorHorizontally, const wxSize& size,
                                                     const SMargins& margins, const wxColour* background) {
    const wxString key = wxString::Format("%s,%d,%d", name, mirrorVertically ? 1 : 0, mirrorHorizontally ? 1 : 0);
    // A miss creates an invalid entry here. If a throw below leaves it that way, the IsOk test
    // makes the next call try the file again.
    wxBitmap& cached = m_bitmaps[key];
    // Looked up on a cache hit too, because the logical size below is read from the name of the
    // file found, not from the name asked for.
    const wxFileName file = findSkinFile(name);
    if (!cached.IsOk()) {
        if (!file.FileExists())
            throw CError(CError::kMissingResource, wxString::Format("Could not load needed resourcefile \"%s\"", name));
        wxBitmap loaded = common::skin::loadPictureFile(file.GetFullPath());
        // A file no loader reads is as missing as no file: the callers' fallbacks run.
        if (!loaded.IsOk())
            throw CError(CError::kMissingResource, wxString::Format("Could not load needed resourcefile \"%s\"", name));
        // Mirror(false) flips top to bottom, Mirror(true) left to right. The flags are part of the
        // key, so the unmirrored entry is not touched.
        if (mirrorVertically || mirrorHorizontally) {
            wxImage image = loaded.ConvertToImage();
            if (mirrorVertically) image = image.Mirror(false);
            if (mirrorHorizontally) image = image.Mirror(true);
            loaded = wxBitmap(image);
        }
        cached = loaded;
    }
    const wxSize pixels(cached.GetWidth(), cached.GetHeight());
    // A file "24x24_play.png" holding 48x48 pixels reports 24x24; without a size in the file name
    // it reports 48x48. Margins and background have no effect on this path.
    if (size.x <= 0 && size.y <= 0) {
        wxSize logical = pixels;
        std::smatch match;
        const std::string fileName = utf8(file.GetFullName());
        if (std::regex_match(fileName, match, sizePattern()))
            logical = wxSize(std::stoi(match[1].str()), std::stoi(match[2].str()));
        return vesk::create<CSkinManagerBitmap>(cached, logical, false);
    }
    // A side of zero or less keeps its pixel count, so 32x0 on a 64x48 picture gives 32x48; the
    // proportions are not kept.
    const wxSize target(size.x > 0 ? size.x : pixels.x, size.y > 0 ? size.y : pixels.y);
    wxImage result;
    if (margins.any()) {
        wxBitmap canvas(target.x, target.y, 32);
        {
            // The inner scope ends the DC, and so deselects the canvas, before ConvertToImage
            // reads its pixels.
            wxMemoryDC dc(canvas);
            if (background) {
                // The pen takes the background colour too, as DrawRectangle would otherwise
                // outline the area in the DC's default pen.
                dc.SetPen(wxPen(*background, 1));
                dc.SetBrush(wxBrush(*background));
                dc.DrawRectangle(0, 0, target.x, target.y);
            }
            graphics::CImagePainterDC painter(&dc, 1);
            // The last rectangle is only a carrier for four margins: its width holds the right
            // margin and its height the bottom one.
            painter.paintNine(wxRect(0, 0, target.x, target.y), cached,
                              wxRect(margins.left, margins.top, margins.right, margins.bottom));
        }
        result = canvas.ConvertToImage();
    } else if (size.x > 0 && size.y > 0) {
        result = resizeImage(cached.ConvertToImage(), target);
    } else if (target.x < pixels.x && target.y < pixels.y) {
        result = smoothResample(cached.ConvertToImage(), target);
    } else {
        result = cached.ConvertToImage().Scale(target.x, target.y, wxIMAGE_QUALITY_NORMAL);
    }
    const wxBitmap made(result);
    return vesk::create<CSkinManagerBitmap>(made, wxSize(made.GetWidth(), made.GetHeight()), true);
}

// The first load finds the logical size, the second renders the stored pixels at that size scaled
// for the display. If scaleSizeForDpi turns 24x24 into 36x36, a 48x48 picture is reduced to 36x36
// and reports 36x36.
vesk::P<CSkinManagerBitmap> CSkinManager::getBitmap(const wxString& name) {
    auto natural = loadBitmap(name);
    if (!natural) return natural;
    return loadBitmap(name, false, false, scaleSizeForDpi(natural->getSize()));
}

// The key shares one cache with cacheImage, so a caller's own key of the form name-colour would be
// taken for a tinted picture. A missing file raises from loadBitmap before anything is cached.
vesk::P<CSkinManagerBitmap> CSkinManager::getTintedBitmap(const wxString& name, const wxColour& colour) {
    const wxString key = wxString::Format("%s-%s", name, colour.GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX));
    if (auto found = m_shortTimeCache->findImage(key))
        return vesk::create<CSkinManagerBitmap>(*found, wxSize(found->GetWidth(), found->GetHeight()), false);
    auto source = loadBitmap(name);
    const wxBitmap made(tintImage(source->getBitmap().ConvertToImage(), colour, false));
    m_shortTimeCache->addImage(key, made);
    return vesk::create<CSkinManagerBitmap>(made, wxSize(made.GetWidth(), made.GetHeight()), false);
}

// Made anew on each call, unlike getTintedBitmap, so repeated use costs a full pass over the
// pixels each time.
vesk::P<CSkinManagerBitmap> CSkinManager::getTintedBitmapWithAlpha(const wxString& name, const wxColour& colour) {
    auto source = loadBitmap(name);
    const wxBitmap made(tintImage(source->getBitmap().ConvertToImage(), colour, true));
    return vesk::create<CSkinManagerBitmap>(made, wxSize(made.GetWidth(), made.GetHeight()), true);
}

vesk::P<CSkinManagerBitmap> CSkinManager::getNumberedBitmap(const wxSize& size) {
    // Lives in m_bitmaps beside loadBitmap's entries; those keys end in two comma-separated flags,
    // so the two kinds do not collide.
    const wxString key = wxString::Format("numbered-bitmap,%dx%d", size.x, size.y);
    auto found = m_bitmaps.find(key);
    if (found == m_bitmaps.end() || !found->second.IsOk()) {
        wxImage image = loadBitmap("timeline_counter_bg.png")->getBitmap().ConvertToImage();
        // The picture is made wider than asked: for 120x30, with scaleForDpi(10) giving 15, it is
        // 135x30, and that is the size reported.
        image.Rescale(size.x + scaleForDpi(10), size.y, wxIMAGE_QUALITY_HIGH);
        m_bitmaps[key] = wxBitmap(image);
        found = m_bitmaps.find(key);
    }
    return vesk::create<CSkinManagerBitmap>(found->second, wxSize(found->second.GetWidth(), found->second.GetHeight()),
                                            false);
}

// Goes past m_bitmaps: the file is read on each call at the size asked for. A missing file gives
// null here, where loadBitmap raises CError.
vesk::P<CSkinManagerBitmap> CSkinManager::getScaledImage(const wxString& name, const wxSize& pixels) {
    const wxFileName file = findSkinFile(name);
    if (!file.FileExists() || pixels.x <= 0 || pixels.y <= 0) return nullptr;
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(utf8(file.GetFullPath())));
    if (!uri) return nullptr;
    std::unique_ptr<wxBitmap> bitmap;
    try {
        // The loader returns a bare pointer, which the unique_ptr owns from here on; the result
        // holds its own wxBitmap sharing the pixels.
        bitmap.reset(common::skin::loadImageAtSize(*uri, pixels.x, pixels.y));
    } catch (const vesk::CException&) {
        return nullptr;  // a file no loader reads shows as no picture, not as a failed window
    }
    if (!bitmap || !bitmap->IsOk()) return nullptr;
    return vesk::create<CSkinManagerBitmap>(*bitmap, unscaleSizeForDpi(pixels), true);
}

void CSkinManager::cacheImage(const wxString& key, const wxBitmap& bitmap) { m_shortTimeCache->addImage(key, bitmap); }

// Callers have to be ready for null and make the image again, even for a key they added before, as
// the cache is built with a budget.
vesk::P<CSkinManagerBitmap> CSkinManager::getCachedImage(const wxString& key) {
    auto found = m_shortTimeCache->findImage(key);
    if (!found) return nullptr;
    return vesk::create<CSkinManagerBitmap>(*found, wxSize(found->GetWidth(), found->GetHeight()), false);
}

wxColour CSkinManager::getProviderColour(int id) const {
    if (!m_provider) return *wxBLACK;
    // Red sits in the lowest byte: 0x00F5B527 gives red 39, green 181, blue 245. The top byte is
    // ignored and the colour is always opaque.
    const uint32_t value = m_provider->getColour(id);
    return wxColour(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff, 255);
}

// Without a provider this gives black, not the fallback, so initPalette calls it only after
// checking for one.
wxColour CSkinManager::providerColourOr(int id, const wxColour& fallback) const {
    // A skin.xml that lacks the colour keeps the built-in value rather than failing the start.
    try {
        return getProviderColour(id);
    } catch (const std::out_of_range&) {
        return fallback;
    }
}

wxFont CSkinManager::getSkinFont(int id) const {
    wxFont font = *wxNORMAL_FONT;
    if (!m_provider) {
        if (id == kFormHeadline) font.SetWeight(wxFONTWEIGHT_BOLD);
        return font;
    }
    const vesk::gui::SkinFontInfo info = m_provider->getFont(id);
    const std::string face = info.face.toStdString();
    // A font lacking a face name or a positive size is passed over as a whole, its bold, italic
    // and underline flags included, and the stock font is returned.
    if (!face.empty() && info.size > 0) {
        font.SetFaceName(fromUtf8(face));
        font.SetPointSize(info.size);
        font.SetUnderlined(info.underline);
        if (info.bold) font.SetWeight(wxFONTWEIGHT_BOLD);
        if (info.italic) font.SetStyle(wxFONTSTYLE_ITALIC);
    }
    return font;
}

// Can be run repeatedly: each entry a provider may replace is first set back to its built-in
// value, so nothing of an earlier provider remains.
void CSkinManager::initPalette() {
    static const struct {
        int32_t index;
        unsigned char r, g, b;
    } builtIn[] = {
        {0, 38, 38, 38},     {1, 50, 50, 50},     {5, 39, 181, 245},   {6, 104, 186, 28},   {7, 215, 66, 20},
        {8, 0, 140, 0},      {9, 255, 0, 0},      {10, 38, 38, 38},    {11, 38, 38, 38},    {12, 0, 0, 0},
        {13, 35, 35, 35},    {14, 61, 61, 61},    {15, 255, 255, 255}, {16, 255, 0, 0},     {17, 62, 191, 247},
        {19, 167, 167, 167}, {20, 72, 72, 72},    {21, 0, 137, 188},   {22, 118, 167, 151}, {23, 42, 183, 247},
        {24, 85, 85, 85},    {25, 121, 121, 121}, {26, 121, 121, 121}, {27, 153, 153, 153}, {28, 129, 129, 129},
        {29, 215, 215, 215}, {33, 170, 170, 170}, {34, 95, 120, 135},  {35, 60, 85, 97},    {36, 217, 68, 22},
        {37, 0, 0, 0},       {38, 0, 0, 0},       {39, 255, 255, 255}, {40, 150, 150, 150}, {41, 132, 132, 132},
        {43, 200, 200, 200}, {50, 120, 120, 120}, {51, 200, 0, 0},     {52, 0, 230, 0},     {53, 11, 153, 225},
        {55, 11, 153, 225},  {57, 11, 153, 225},  {58, 11, 153, 225},  {60, 202, 41, 40},   {62, 120, 143, 155},
        {63, 120, 143, 155}, {64, 120, 143, 155}, {65, 120, 143, 155}, {66, 114, 71, 232},  {67, 68, 57, 148},
        {69, 4, 57, 76},
    };
    for (const auto& c : builtIn) m_palette[c.index] = wxColour(c.r, c.g, c.b);
    for (int32_t white : {30, 32, 44, 45, 48, 49, 56, 59, 61, 68}) m_palette[white] = *wxWHITE;
    for (int32_t black : {42, 46, 47}) m_palette[black] = *wxBLACK;
    // The system colour is read at the time of the call; a later change of desktop theme shows
    // only after another run.
    m_palette[18] = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    m_palette[70] = wxColour("#8fa3ad");
    m_palette[71] = wxColour("#8fa3ad");
    // The order is left, top, right, bottom, so entry 2 has a margin of 4 at the bottom only.
    m_metrics[0] = {10, 10, 10, 10};
    m_metrics[1] = {10, 10, 10, 10};
    m_metrics[2] = {0, 0, 0, 4};
    m_metrics[3] = {20, 20, 20, 22};

    m_fonts[0] = *wxNORMAL_FONT;
    m_fonts[2] = *wxNORMAL_FONT;
    m_fonts[1] = wxNORMAL_FONT->Bold();
    if (m_provider) {
        // One provider colour fills two entries, and the fallback is entry 40's for both: without
        // it in the skin, entry 27 goes from 153 to 150 grey.
        m_palette[40] = m_palette[27] = providerColourOr(kButtonBarGradientStart, m_palette[40]);
        m_palette[41] = m_palette[28] = providerColourOr(kButtonBarGradientEnd, m_palette[41]);
        m_palette[14] = providerColourOr(kToolbarBackground, m_palette[14]);
        m_palette[32] = providerColourOr(kButtonFont, m_palette[32]);
        m_palette[33] = providerColourOr(kButtonFontDisabled, m_palette[33]);
        m_fonts[0] = getSkinFont(kFormDefault);
        m_fonts[1] = getSkinFont(kFormHeadline);
        m_fonts[2] = getSkinFont(kFormHeadlineDescription);
    }
    // Taken after the provider's fonts are in, so the sizes derived below follow the skin's
    // default font.
    const wxFont base = m_fonts[0];
    m_fonts[6] = resized(base, 1);
    m_fonts[7] = base;
    m_fonts[3] = resized(base, 4);
    m_fonts[8] = resized(base, 2);
    m_fonts[9] = resized(base, 2);
    m_fonts[10] = resized(base, -1);
    m_fonts[11] = base;
    // Fixed at 8 points whatever the base size; face and style still come from the base.
    m_fonts[11].SetPointSize(8);
    m_fonts[12] = resized(base, 2);
    m_fonts[4] = resized(base, 1);
    m_fonts[5] = resized(base, -1);
    m_fonts[13] = resized(base.Bold(), 3);
    m_fonts[15] = resized(base, -3);
    m_fonts[16] = m_fonts[15];
    m_fonts[17] = m_fonts[15];
    // Replaces entries 6 and 8 with sizes of at least ten points: an 8-point base gives 10 for
    // both, a 12-point base 13 and 14.
    m_fonts[6] = resized(base, 1, true);
    m_fonts[8] = resized(base, 2, true);

    auto& graphicSkin = vesk::getGlobal<graphics::CSkinManager>();
    graphicSkin->setShapeIconLineColour(m_palette[70]);
    graphicSkin->setShapeIconFillColour(m_palette[71]);
}

wxIconBundle* CSkinManager::createApplicationIcons() {
    return createApplicationIcons(serviceContext()->getSkinDir());
}

// Null is returned before the bundle is allocated, so the caller has nothing to free in that case.
wxIconBundle* CSkinManager::createApplicationIcons(const wxFileName& skinFolder) {
    const wxFileName file(skinFolder.GetFullPath(), "frameloom.ico");
    if (!file.FileExists()) return nullptr;
    // This static function can run before a manager exists, so it cannot count on construct having
    // registered the handler that LoadFile needs for ICO.
    initImageHandlers();
    wxImage source;
    if (!source.LoadFile(file.GetFullPath(), wxBITMAP_TYPE_ICO)) return nullptr;
    auto* bundle = new wxIconBundle;
    auto add = [&](wxSystemMetric xMetric, wxSystemMetric yMetric, int fallback) {
        int w = wxSystemSettings::GetMetric(xMetric), h = wxSystemSettings::GetMetric(yMetric);
        // GetMetric gives -1 for a metric the platform lacks. One bad side sets both to the
        // fallback, which keeps the icon square.
        if (w <= 0 || h <= 0) w = h = fallback;
        // GTK ignores the size a file load asks for; the icon is scaled here so the bundle holds both.
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(source.Scale(w, h, wxIMAGE_QUALITY_HIGH)));
        bundle->AddIcon(icon);
    };
    add(wxSYS_ICON_X, wxSYS_ICON_Y, 32);
    add(wxSYS_SMALLICON_X, wxSYS_SMALLICON_Y, 16);
    return bundle;
}

vesk::P<vesk::gui::IBaseSkinProvider> makeBaseSkinProvider(const vesk::IURI& folder) {
    return vesk::create<common::skin::CBaseSkinProvider>(folder);
}

void createSkinManager(vesk::P<CSkinManager>& out) { out = vesk::create<CSkinManager>(); }

vesk::P<graphics::animation::CAnimation> makeAnimation(int delay) {
    return vesk::create<graphics::animation::CAnimation>(delay);
}

// The name alone is the key: after a first request with delay 40, one with delay 100 gets the same
// object, still at 40.
vesk::P<graphics::animation::CAnimation> CSkinManager::getAnimation(const wxString& name, int delay) {
    if (auto found = m_animations.find(name); found != m_animations.end()) return found->second;
    const wxFileName file = findSkinFile(name);
    if (!file.FileExists()) return nullptr;
    vesk::P<graphics::animation::CAnimation> animation = makeAnimation(delay);
    // Loaded before it is stored, so an exception here leaves no entry behind. A missing file is
    // not remembered either and is looked for again next time.
    animation->loadPackage(file);
    if (name == "insert_disc.anm") animation->setLoop(true);
    m_animations[name] = animation;
    m_animationList.push_back(animation);
    return animation;
}

}  // namespace med
