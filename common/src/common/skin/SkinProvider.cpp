/*
 * Reads skin.xml once into maps keyed by name and answers numbered look-ups from them. An id is
 * first turned into its name through the tables below, then looked up; a colour, image or size the
 * skin lacks raises an error at that moment, while fonts fall back. The provider keeps just the
 * location and margins of an image. The free functions further down open the picture files and
 * build wx fonts, colours and bitmaps, reading the file again on each call.
 */
#include "common/skin/SkinProvider.h"

#include <fontconfig/fontconfig.h>

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/rawbmp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "common/skin/SkinTraverser.h"
#include "vesk/Exception.h"
#include "vesk/LogManager.h"
#include "vesk/Pathes.h"
#include "vesk/ValueList.h"
#include "vesk/XmlDocument.h"
#include "vesk/gui/Color.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/PixelFormat.h"
#include "vesk/gui/RGBAImage.h"
#include "vesk/gui/SvgLoader.h"
#include "wxutil/DCHelper.h"

namespace common::skin {

namespace {

// Indexed by SkinColour, so the order must follow the enum. The strings are also the keys looked
// up in the skin: changing a spelling here, even "MenuSeperator", would miss the entry of existing
// skins.
const char* const kColourNames[] = {
    "FormForeground", "FormForegroundDisabled", "FormBackground", "ButtonFont", "ButtonFontDisabled",
    "ButtonFontEmboss", "TabsheetBackground", "TabsheetHeaderBackground", "TabsheetHeaderBackgroundActive",
    "TabsheetForeground", "TabsheetText", "TabsheetTextActive", "TabsheetBorder", "ChoiceFont",
    "ChoiceFontDisabled", "ListViewBackground", "ListViewHeaderBackground", "ListViewHeaderFont",
    "ListViewHeaderDisabled", "ListViewHeaderGripper", "ScrollbarBackground", "ScrollbarButtonBackground",
    "StatusBarBackground", "StatusBarForeground", "StaticLineTop", "StaticLineBottom", "MenuBackground",
    "MenuForeground", "MenuForgroundSelected", "MenuDisabled", "MenuHover", "MenuSeperator", "EditForeground",
    "EditBackground", "ToolbarBackground", "HyperLinkTextNormal", "HyperLinkTextHover", "HyperLinkTextVisited",
    "GridForeground", "GridBackground", "med_ButtonBarGradientStart", "med_ButtonBarGradientEnd"};

// Indexed by SkinImage in the same way: Choice_Normal is 4 in the enum and the fifth name here.
const char* const kImageNames[] = {
    "Button_Normal", "Button_Hover", "Button_Pressed", "Button_Disabled", "Choice_Normal", "Choice_Hover",
    "Choice_Pressed", "Choice_Disabled", "Choice_Arrow", "CheckBox_Normal", "CheckBox_Hover", "CheckBox_Checked",
    "CheckBox_Disabled", "CheckBox_Checked_Disabled", "RadioButton_Normal", "RadioButton_Hover",
    "RadioButton_Checked", "RadioButton_Disabled", "RadioButton_Checked_Disabled", "ScrollbarButton_Normal",
    "ScrollbarButton_Hover", "ScrollbarButton_Pressed", "ScrollbarButton_Disabled", "ScrollbarThumb",
    "ScrollbarThumbHover", "ScrollbarThumbDisabled", "UpDownButton_Background_Normal",
    "UpDownButton_Background_Hover", "UpDownButton_Background_Pressed", "UpDownButton_Background_Disabled",
    "UpDownButton_Normal", "UpDownButton_Hover", "UpDownButton_Pressed", "UpDownButton_Disabled",
    "ProgressBar_Background", "ProgressBar_Done", "ProgressBar_ProgressOverlayRepeat", "TrackBarTrackLeft",
    "TrackBarTrackComplete", "TrackBarThumb", "MessageDialog_Error", "MessageDialog_Exclamation",
    "MessageDialog_Information", "MessageDialog_Question"};

const char* const kSizeNames[] = {"ScrollbarWidthHeight", "ScrollbarButtonMargin", "UpDownButtonMargin"};

// Lengths are all the compiler can compare. Two names swapped in a table still compile, and each
// id then returns the other's value.
static_assert(std::size(kColourNames) == SkinColourCount);
static_assert(std::size(kImageNames) == SkinImageCount);
static_assert(std::size(kSizeNames) == SkinSizeCount);

// Red and blue at full in the byte order toWxColour reads; getColour returns it for an id outside
// the enum.
constexpr uint32_t kMagenta = 0x00FF00FF;

std::string utf8(const vesk::String& s) { return s.isNull() ? std::string() : s.toStdString(); }

// The map look-up that requires its key, with the message callers know it by.
template <class Map>
const typename Map::mapped_type& required(const Map& map, const char* name) {
    // The exception is a std::exception, which CSkinEventHandler catches: a name missing while
    // painting ends the skinning of that one window.
    auto found = map.find(name);
    if (found == map.end()) throw std::out_of_range("invalid map<K, T> key");
    return found->second;
}

template <class F>
void eachChild(vesk::CXmlNode& root, const char* name, F f) {
    // Looks at direct children only and in document order. The callers assign into a map, so of
    // two elements with the same name the later one wins.
    for (int32_t i = 0; i < root.getChildCount(); ++i) {
        vesk::CXmlNode* child = root.getChildAt(i);
        if (child && child->getKind() == vesk::CXmlNode::kElement && utf8(child->getValue()) == name) f(*child);
    }
}

int toIntOrZero(const std::string& text) { return vesk::String::toIntOr(vesk::String::fromStdString(text), 0); }

// The order is left, top, right, bottom: "3, 4,5,6" gives left 3, top 4, right 5, bottom 6. A part
// that is no number counts as 0.
void parseMargins(std::string text, SkinImageInfo& info) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // With fewer or more than four parts the margins keep the values "info" came with; nothing is
    // taken over in part.
    if (parts.size() != 4) return;
    // A margin below zero is none: nine slices cannot overlap, and GTK refuses a whole sheet for one.
    info.left = std::max(0, toIntOrZero(parts[0]));
    info.top = std::max(0, toIntOrZero(parts[1]));
    info.right = std::max(0, toIntOrZero(parts[2]));
    info.bottom = std::max(0, toIntOrZero(parts[3]));
}

}  // namespace

// Null marks an id outside the enum; the getters below test for it and return a neutral value
// instead of raising.
const char* skinColourName(int id) { return id >= 0 && id < SkinColourCount ? kColourNames[id] : nullptr; }
const char* skinImageName(int id) { return id >= 0 && id < SkinImageCount ? kImageNames[id] : nullptr; }
const char* skinSizeName(int id) { return id >= 0 && id < SkinSizeCount ? kSizeNames[id] : nullptr; }

// The folder is cloned, so the caller's URI may change or go away afterwards.
CBaseSkinProvider::CBaseSkinProvider(const vesk::IURI& folder) : m_folder(folder.clone()) {
    // Making a provider also makes this engine available to the graphics module. Repeating it for
    // a further provider sets the same function again.
    installGraphicsSkinBridge();
    vesk::CURI name(vesk::String("skin.xml"));
    vesk::CURI file(m_folder.get(), &name);
    auto document = vesk::create<vesk::CXmlDocument>(vesk::String("utf-8"), vesk::String("1.0"));
    document->load(file);
    vesk::P<vesk::CXmlNode> root = document->getRootElement();
    // Without a root element the provider exists with empty maps, and the log of missing names is
    // skipped.
    if (!root) return;

    // A colour without a value becomes magenta, which shows up on screen; a value that cannot be
    // parsed ends the constructor with the parser's error.
    eachChild(*root, "color", [&](vesk::CXmlNode& node) {
        auto value = vesk::CColor::parse(node.getProperty("value", "#FF00FF"));
        m_colours[utf8(node.getProperty("name", ""))] = value.getValue();
    });
    eachChild(*root, "size", [&](vesk::CXmlNode& node) {
        m_sizes[utf8(node.getProperty("name", ""))] = toIntOrZero(utf8(node.getProperty("value", "0")));
    });
    eachChild(*root, "image", [&](vesk::CXmlNode& node) {
        SkinImageInfo info;
        parseMargins(utf8(node.getProperty("scalemargins", "0,0,0,0")), info);
        vesk::CURI reference(node.getProperty("value", ""));
        // The value is resolved against the skin folder. Whether the file exists is not looked at
        // here; that shows when the picture is loaded.
        info.uri = vesk::create<vesk::CURI>(m_folder.get(), &reference);
        // A value that names no file (an escaped NUL byte, another host) leaves the image out: every later
        // reader of the skin takes its path.
        try {
            // Called for its exception alone; the path it returns is dropped.
            vesk::pathOfURI(info.uri.get(), false);
        } catch (const vesk::CException&) {
            // The entry is still stored, without a URI. The name therefore counts as present,
            // getImage does not raise, and loadSkinImage returns a bitmap that is not valid.
            info.uri = nullptr;
        }
        m_images[utf8(node.getProperty("name", ""))] = info;
    });
    eachChild(*root, "font", [&](vesk::CXmlNode& node) {
        // Attributes left out give Arial, 9 points, plain. A font element that is missing
        // altogether is handled in getFont.
        SkinFontInfo info;
        info.face = node.getProperty("face", "Arial");
        info.size = node.getPropertyInt("size", 9);
        info.bold = node.getPropertyBool("bold", false);
        info.italic = node.getPropertyBool("italic", false);
        info.underline = node.getPropertyBool("underline", false);
        m_fonts[utf8(node.getProperty("name", ""))] = info;
    });
    logMissingNames();
}

// A skin lacking a name fails only when that name is asked for; the log says which up front.
void CBaseSkinProvider::logMissingNames() const {
    // Gathers the names into a single warning, such as "... lacks colour MenuHover, size
    // UpDownButtonMargin". Fonts are not checked because getFont has a fallback for them.
    std::string missing;
    auto check = [&](const auto& map, const char* kind, const char* name) {
        if (!map.count(name)) missing += std::string(missing.empty() ? "" : ", ") + kind + " " + name;
    };
    for (const char* name : kColourNames) check(m_colours, "colour", name);
    for (const char* name : kImageNames) check(m_images, "image", name);
    for (const char* name : kSizeNames) check(m_sizes, "size", name);
    if (missing.empty()) return;
    vesk::getGlobal<vesk::ILogManager>()->warning(
        "skin", vesk::String::fromStdString(utf8(m_folder->toUTF8String()) + " lacks " + missing));
}

CBaseSkinProvider::~CBaseSkinProvider() = default;

uint32_t CBaseSkinProvider::getColour(int id) {
    const char* name = skinColourName(id);
    return name ? required(m_colours, name) : kMagenta;
}

SkinImageInfo CBaseSkinProvider::getImage(int id) {
    const char* name = skinImageName(id);
    return name ? required(m_images, name) : SkinImageInfo();
}

int CBaseSkinProvider::getSize(int id) {
    const char* name = skinSizeName(id);
    return name ? required(m_sizes, name) : 0;
}

// Does not raise for a missing font: MenuDefault falls back to FormDefault, and that to a
// default-made SkinFontInfo. An id without a case is read as FormDefault.
SkinFontInfo CBaseSkinProvider::getFont(int id) {
    const char* name = "FormDefault";
    const char* fallback = nullptr;
    switch (id) {
        case FormHeadline: name = "FormHeadline"; fallback = "FormDefault"; break;
        case FormHeadlineDescription: name = "FormHeadlineDescription"; fallback = "FormDefault"; break;
        case MenuDefault: name = "MenuDefault"; fallback = "FormDefault"; break;
        default: break;
    }
    auto found = m_fonts.find(name);
    if (found == m_fonts.end() && fallback) found = m_fonts.find(fallback);
    return found == m_fonts.end() ? SkinFontInfo() : found->second;
}

// Red sits in the lowest byte: 0x00336699 gives red 0x99, green 0x66, blue 0x33. The top byte is
// ignored and the colour is always opaque.
wxColour toWxColour(uint32_t value) {
    return wxColour(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, 255);
}

namespace {

// The family fontconfig shows for a face: skins name faces such as "Arial" that exist here only as an
// alias, which wx refuses while GTK's style sheet follows it. Looked up once per face.
wxString resolvedFamily(const wxString& face) {
    // Kept until the program ends, failed look-ups included, so a font installed meanwhile is not
    // noticed for a face already asked for.
    static std::map<wxString, wxString> known;
    auto found = known.find(face);
    if (found != known.end()) return found->second;
    wxString family;
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.utf8_string().c_str()))) {
        // Fontconfig wants both substitutions before the match: the first applies the configured
        // aliases, the second fills in what the pattern leaves open.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* name = nullptr;
            // The string belongs to "match", so it is copied into the wxString before the pattern
            // is destroyed.
            if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
                family = wxString::FromUTF8(reinterpret_cast<const char*>(name));
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    return known[face] = family;
}

}  // namespace

wxFont makeSkinFont(vesk::gui::IBaseSkinProvider& provider, int fontId) {
    wxFont font(*wxNORMAL_FONT);
    SkinFontInfo info = provider.getFont(fontId);
    // Without a face or with a size of zero or less wx's normal font is returned as it is; bold,
    // italic and underline are then not applied either.
    if (info.face.isNull() || info.face.isEmpty() || info.size <= 0) return font;
    const wxString face = wxString::FromUTF8(info.face.toStdString());
    // When the alias leads nowhere either, the normal font's face stays, and the skin's size and
    // style are still set on it.
    if (!font.SetFaceName(face)) {
        const wxString family = resolvedFamily(face);
        if (!family.empty()) font.SetFaceName(family);
    }
    font.SetPointSize(info.size);
    font.SetUnderlined(info.underline);
    // Weight and slant are only switched on, so a plain skin font keeps those of wx's normal font.
    if (info.bold) font.SetWeight(wxFONTWEIGHT_BOLD);
    if (info.italic) font.SetStyle(wxFONTSTYLE_ITALIC);
    return font;
}

namespace {

// RGBA of the image manager as a wx image with alpha; not valid when the image is empty.
wxImage toWxImage(vesk::gui::IRGBAImage& rgba) {
    // Asks for eight bits each of red, green, blue and alpha at bits 0, 8, 16 and 24; the loop
    // below reads them as p[0] to p[3].
    vesk::gui::CRGBAPixelFormat format(32, 8, 0, 8, 8, 8, 16, 8, 24);
    vesk::P<vesk::gui::IImageScan> scan = rgba.getScan(format);
    const vesk::gui::CImageSize size = rgba.getSize();
    const int cols = int(size.width), rows = int(size.height);
    if (cols <= 0 || rows <= 0) return wxImage();
    wxImage image(cols, rows);
    image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    // Starts fully transparent, so rows the scan does not deliver stay invisible instead of
    // holding leftover memory.
    std::memset(alpha, 0, size_t(cols) * rows);
    for (int y = 0; y < rows && scan->nextRow(); ++y) {
        const uint8_t* row = scan->getRow(0);
        for (int x = 0; x < cols; ++x) {
            const uint8_t* p = row + 4 * x;
            // wxImage keeps colour and alpha in separate blocks: with 10 columns, x 3 in row 2 is
            // pixel 23, so its colour starts at byte 69 and its alpha is byte 23.
            unsigned char* out = rgb + 3 * (size_t(y) * cols + x);
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            alpha[size_t(y) * cols + x] = p[3];
        }
    }
    return image;
}

}  // namespace

wxBitmap loadPictureFile(const wxString& path) {
    if (path.Lower().EndsWith(".svg")) {
        // wx reads SVG only through GTK's pixbuf loader of librsvg, which a bare system lacks: our own
        // loader draws it, and wx has a go only at what that one cannot read.
        if (vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(path.utf8_string()))) {
            vesk::P<vesk::gui::IImage> loaded = vesk::create<vesk::gui::format::svg::CSvgLoader>()->tryLoad(*uri, vesk::PFrail<vesk::IValueList>());
            // A result without RGBA pixels, or an empty one, drops through to wx's own reading
            // below.
            if (auto* rgba = vesk::dynamicCast<vesk::gui::IRGBAImage>(loaded.get())) {
                const wxImage image = toWxImage(*rgba);
                if (image.IsOk()) return wxBitmap(image, 32);
            }
        }
    }
    // Silences wx's log until the function returns. A file that cannot be read shows only in the
    // bitmap's IsOk, which callers have to test.
    wxLogNull quiet;
    wxBitmap bitmap;
    bitmap.LoadFile(path, wxBITMAP_TYPE_ANY);
    return bitmap;
}

std::pair<wxBitmap*, graphics::CScaleMargins> loadSkinImage(vesk::gui::IBaseSkinProvider& provider, int imageId) {
    SkinImageInfo info = provider.getImage(imageId);
    // The pointer is never null: without a URI it refers to an empty bitmap, which the caller has
    // to delete all the same.
    auto* bitmap = new wxBitmap();
    if (info.uri) *bitmap = loadPictureFile(wxString::FromUTF8(utf8(vesk::pathOfURI(info.uri.get(), false))));
    return {bitmap, graphics::CScaleMargins(info.left, info.top, info.right, info.bottom)};
}

// Goes through the image manager rather than loadPictureFile, since its options carry the wanted
// size to the loader.
wxBitmap* loadImageAtSize(const vesk::IURI& uri, int width, int height) {
    auto options = vesk::create<vesk::CValueList>();
    options->setInt("width", width);
    options->setInt("height", height);
    vesk::P<vesk::gui::IImage> loaded = vesk::getGlobal<vesk::gui::IImageManager>()->load(uri, vesk::PFrail<vesk::IValueList>(options.get(), true));
    auto* rgba = vesk::castTo<vesk::gui::IRGBAImage>(loaded.get());
    // Only the SVG loader draws at the asked size; every other picture comes at its own and is scaled.
    wxImage image = toWxImage(*rgba);
    // An image without pixels becomes a fully transparent one of the asked size, so layouts built
    // on that size still hold.
    if (!image.IsOk()) {
        wxImage empty(width, height);
        empty.InitAlpha();
        std::memset(empty.GetAlpha(), 0, size_t(width) * height);
        return new wxBitmap(empty, 32);
    }
    // Asked for 16 × 16, a 48 × 48 picture is scaled down here, while one that already arrives at
    // 16 × 16 is left untouched.
    if (image.GetWidth() != width || image.GetHeight() != height)
        vesk::getGlobal<wxutil::CDCHelper>()->scaleImage(image, wxSize(width, height));
    return new wxBitmap(image, 32);
}

}  // namespace common::skin
