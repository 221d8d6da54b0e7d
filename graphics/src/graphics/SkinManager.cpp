/*
 * Supplies the graphics code with shared bitmaps, cursors, rich text styles and skin colours, each
 * made on first demand or fetched from a provider. Named, scaled, shape, key cap and outlined text
 * bitmaps all live in one cache under text keys, so the key formats must stay distinct. Callers
 * get raw pointers to cached bitmaps and cursors, which the manager continues to own; rich text
 * buffers are the exception and go to the caller. Window and menu skinning passes through a
 * traverser, built by a registered maker when a skin provider is set.
 */
#include "graphics/SkinManager.h"

#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include <atomic>

#include "graphics/EffectDC.h"
#include "graphics/Helpers.h"
#include "graphics/Shape.h"
#include "graphics/TextWrapper.h"
#include "graphics/WXError.h"
#include "graphics/WxText.h"

VESK_DEFINE_GLOBAL(graphics::CSkinManager, graphics::createSkinManager)

namespace graphics {

namespace {

// Atomic, so the source may be set on one thread while another asks for the language.
std::atomic<LanguageIdSource> g_languageSource{nullptr};

// Width of the widest line and the sum of the line heights; empty lines take no room.
wxSize blockExtent(wxDC& dc, const wxString& text) {
    // Two lines of 40 x 12 and 60 x 12 give 60 x 24.
    wxSize size;
    wxStringTokenizer lines(text, "\n");
    while (lines.HasMoreTokens()) {
        const wxSize line = dc.GetTextExtent(lines.GetNextToken());
        size.x = std::max(size.x, line.x);
        size.y += line.y;
    }
    return size;
}

// wxImage starts black.
wxBitmap blackBitmap(int w, int h) { return wxBitmap(wxImage(std::max(w, 1), std::max(h, 1))); }

}  // namespace

void setLanguageIdSource(LanguageIdSource source) { g_languageSource = source; }

wxString getCurrentLanguageId() {
    // Read once into a local, so the null test and the call see the same pointer even if the
    // source is changed in between.
    const LanguageIdSource source = g_languageSource;
    return source ? source() : wxString();
}

// The caller owns the result. A missing file and one that cannot be decoded both give null, the
// latter without a log message; the second argument plays no part here.
wxBitmap* CArtProvider::loadBitmap(const wxString& name, int) {
    const wxFileName path(m_folder.GetFullPath(), name);
    if (!path.FileExists()) return nullptr;
    ensureImageHandlers();
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(path.GetFullPath(), wxBITMAP_TYPE_ANY)) return nullptr;
    return new wxBitmap(image);
}

vesk::P<ICreateRichTextBufferFactory> getDefaultRichTextBufferFactory() {
    return vesk::getGlobal<CSkinManager>();
}

void createSkinManager(vesk::P<CSkinManager>& out) { out = vesk::create<CSkinManager>(); }

CSkinManager::CSkinManager() : m_art(vesk::create<CArtProvider>()), m_shapeLine(*wxBLACK), m_shapeFill(*wxWHITE) {
    for (int i = 0; i < 16; ++i) m_colourData.SetCustomColour(i, wxColour(255, 255, 255));
}

CSkinManager::~CSkinManager() {
    // Slots never asked for are still null, which delete accepts.
    for (wxCursor*& cursor : m_cursors) delete cursor;
}

wxFileName CSkinManager::getSkinFile(const wxString& name) const { return wxFileName(getArtFolder().GetFullPath(), name); }

void CSkinManager::ensureKeyCaps() {
    if (m_keyCaps) return;
    // Set before drawing, so the caps are made once. Their labels stay in the language that was
    // current at the first bitmap request. They go into the cache under plain names, where
    // getBitmap() finds them without asking the art provider.
    m_keyCaps = true;
    renderKeyCap("KEY_ALT", localizeWx("graphics.Keyname.Alt", "Alt"));
    renderKeyCap("KEY_ESC", localizeWx("graphics.Keyname.Esc", "Esc"));
    renderKeyCap("KEY_CONTROL", localizeWx("graphics.Keyname.Ctrl", "Ctrl"));
    renderKeyCap("KEY_SHIFT", localizeWx("graphics.Keyname.Shift", "Shift"));
}

void CSkinManager::renderKeyCap(const wxString& key, const wxString& label) {
    if (m_cache.count(key)) return;
    wxSize text;
    {
        // Text can be measured only through a DC with a bitmap selected; the scratch bitmap serves
        // for nothing else.
        wxBitmap scratch(10, 10);
        wxMemoryDC measure(scratch);
        measure.SetFont(*wxNORMAL_FONT);
        text = measure.GetTextExtent(label);
    }
    const int bw = text.x + 4, bh = text.y + 4;
    wxBitmap cap(bw, bh);
    {
        wxMemoryDC dc(cap);
        dc.SetFont(*wxNORMAL_FONT);
        dc.SetPen(*wxTRANSPARENT_PEN);
        // This colour fills the corners outside the rounded frame and is turned into the
        // transparent mask below, so the cap itself must not use it.
        dc.SetBrush(wxBrush(wxColour(255, 0, 128)));
        dc.DrawRectangle(0, 0, bw, bh);
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRoundedRectangle(0, 0, bw, bh, 3);
        // Leaves room for the halo, which makes the label 2 pixels larger each way. A label of 20
        // x 12 gives a cap of 24 x 16 with x0 = 12 - 11 = 1 and y0 = 8 - 7 = 1.
        const int x0 = bw / 2 - (text.x + 2) / 2, y0 = bh / 2 - (text.y + 2) / 2;
        dc.SetTextForeground(wxColour(200, 200, 200));
        // Nine grey copies at offsets 0 to 2 form the halo; the black label then goes on the
        // middle one, at offset 1,1.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) dc.DrawText(label, x0 + i, y0 + j);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(label, x0 + 1, y0 + 1);
    }
    // The inner block has ended by now, so the bitmap is no longer selected into the DC when it is
    // converted.
    wxImage image = cap.ConvertToImage();
    image.SetMaskColour(255, 0, 128);
    m_cache[key] = std::make_unique<wxBitmap>(image);
}

wxBitmap* CSkinManager::getBitmap(const wxString& name, bool enabled) {
    ensureKeyCaps();
    // The "-" prefix keeps the disabled picture apart from the enabled one of the same name.
    const wxString key = enabled ? name : "-" + name;
    std::unique_ptr<wxBitmap>& slot = m_cache[key];
    // A failed load leaves the slot empty, so the next request tries again.
    if (!slot) slot.reset(m_art->loadBitmap(name, enabled));
    return slot.get();
}

wxBitmap* CSkinManager::getScaledBitmap(const wxString& name, int width, int height, int variant) {
    ensureKeyCaps();
    // The size is part of the key: "a.png" at 32 x 16 is filed as "a.png:32x16", beside other
    // sizes of the same picture.
    const wxString key = wxString::Format("%s:%dx%d", name, width, height);
    std::unique_ptr<wxBitmap>& slot = m_cache[key];
    if (slot) return slot.get();
    std::unique_ptr<wxBitmap> loaded(m_art->loadBitmap(name, variant));
    if (!loaded || width <= 0 || height <= 0) return nullptr;
    // A picture that already has the wanted size is taken as it is, which spares it the
    // resampling.
    if (loaded->GetWidth() == width && loaded->GetHeight() == height) {
        slot = std::move(loaded);
    } else {
        slot = std::make_unique<wxBitmap>(loaded->ConvertToImage().Scale(width, height, wxIMAGE_QUALITY_HIGH));
    }
    return slot.get();
}

wxBitmap* CSkinManager::getArrowBitmap(int direction) {
    static const char* const files[] = {"arrows_left.png", "arrows_top.png", "arrows_right.png", "arrows_bottom.png"};
    // Directions run 0 left, 1 top, 2 right, 3 bottom, in the order of the table; others give
    // null.
    if (direction < 0 || direction > 3) return nullptr;
    return getBitmap(files[direction], true);
}

wxBitmap* CSkinManager::getElementTypeIcon(GraphicElementType kind, int width, int height) {
    // A negative size means the default of 16. Zero is passed on, and getScaledBitmap() answers it
    // with null.
    if (width < 0) width = 16;
    if (height < 0) height = 16;
    const char* file = "16x16_Fit.png";
    switch (kind) {
    case GT_IMAGE: file = "16x16_imagebutton.png"; break;
    case GT_TEXT: file = "16x16_TextButton.png"; break;
    case GT_TEXT_CIRCLE:
        // When the circular icon cannot be loaded, the plain text icon stands in for it.
        if (wxBitmap* icon = getScaledBitmap("16x16_CircularTextButton.png", width, height, 1)) return icon;
        file = "16x16_TextButton.png";
        break;
    case GT_TABLE: file = "16x16_Table.png"; break;
    case GT_RECTANGLE: file = "16x16_Rectangle.png"; break;
    case GT_ANIMATION: file = "16x16_Animation.png"; break;
    case GT_MIRROR: file = "16x16_MirrorForSelection.png"; break;
    // Shapes have no icon file; theirs is drawn on demand as shape type 1.
    case GT_SHAPE: return getShapeBitmap(width, height, 1, wxString());
    default: break;
    }
    return getScaledBitmap(file, width, height, 1);
}

wxBitmap* CSkinManager::getShapeBitmap(int width, int height, int shapeType, const wxString& effect) {
    // The type comes before the size: type 1 at 16 x 20 gives "CGraphicShape.ShapeType.1,16,20".
    wxString key = wxString::Format("CGraphicShape.ShapeType.%d,%d,%d", shapeType, width, height);
    if (!effect.empty()) key += "," + effect;
    std::unique_ptr<wxBitmap>& slot = m_cache[key];
    if (!slot) slot.reset(renderShapeIcon(width, height, shapeType, m_shapeLine, m_shapeFill));
    return slot.get();
}

wxCursor* CSkinManager::getCursor(int id) {
    // The range test guards the array index; ids from 1 up are used directly as wxStockCursor
    // values, and 0 stands for an empty wxCursor.
    if (id < 0 || id >= kCursorCount) return nullptr;
    if (!m_cursors[id]) m_cursors[id] = id == 0 ? new wxCursor() : new wxCursor(wxStockCursor(id));
    return m_cursors[id];
}

wxColour CSkinManager::getFrameColour(int which) const {
    if (which == 0) return wxColour(191, 191, 191, 255);
    if (which == 1) return wxColour(128, 128, 128, 255);
    return wxColour(0, 0, 0, 255);
}

wxRichTextStyleSheet* CSkinManager::getStyleSheet() {
    // Built once, so the language that decides the "Normal" font is the one current at the first
    // call.
    if (m_styleSheet) return m_styleSheet.get();
    m_styleSheet = std::make_unique<wxRichTextStyleSheet>();
    // Creating a font of a family and asking for its face name yields the actual face the platform
    // uses for that family.
    const wxString roman = wxFont(12, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL).GetFaceName();
    const wxString swiss = wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL).GetFaceName();

    auto paragraph = [this](const wxString& name, const wxRichTextAttr& attr) {
        // The sheet takes ownership of each definition added to it, here and below.
        auto* def = new wxRichTextParagraphStyleDefinition(name);
        def->SetStyle(attr);
        m_styleSheet->AddParagraphStyle(def);
    };
    wxRichTextAttr normal;
    if (getCurrentLanguageId() == "ja-JP") {
        normal.SetFontFaceName("MS Gothic");
        normal.SetFontSize(20);
        normal.SetFontStyle(wxFONTSTYLE_ITALIC);
    } else {
        normal.SetFontFaceName(swiss);
        normal.SetFontSize(10);
    }
    // SetFlags() replaces the bits switched on by the setters above, so it has to come after them.
    // It also marks attributes left at their defaults, such as tabs and spacing, as part of the
    // style.
    normal.SetFlags(wxTEXT_ATTR_TEXT_COLOUR | wxTEXT_ATTR_BACKGROUND_COLOUR | wxTEXT_ATTR_FONT_FACE |
                    wxTEXT_ATTR_FONT_SIZE | wxTEXT_ATTR_FONT_WEIGHT | wxTEXT_ATTR_FONT_ITALIC |
                    wxTEXT_ATTR_FONT_UNDERLINE | wxTEXT_ATTR_ALIGNMENT | wxTEXT_ATTR_LEFT_INDENT |
                    wxTEXT_ATTR_RIGHT_INDENT | wxTEXT_ATTR_TABS | wxTEXT_ATTR_PARA_SPACING_BEFORE |
                    wxTEXT_ATTR_PARA_SPACING_AFTER | wxTEXT_ATTR_LINE_SPACING | wxTEXT_ATTR_BULLET_STYLE |
                    wxTEXT_ATTR_BULLET_NUMBER);
    paragraph("Normal", normal);

    wxRichTextAttr indented;
    indented.SetFontFaceName(roman);
    indented.SetFontSize(12);
    indented.SetLeftIndent(100, 0);
    paragraph("Indented", indented);

    wxRichTextAttr redBold = indented;
    redBold.SetFontWeight(wxFONTWEIGHT_BOLD);
    redBold.SetTextColour(*wxRED);
    paragraph("Red Bold Indented", redBold);

    wxRichTextAttr firstLine;
    firstLine.SetFontFaceName(swiss);
    firstLine.SetFontSize(12);
    // The second value is relative to the first and applies to the lines after the first one: the
    // first line starts at 100, the others at 100 - 100 = 0.
    firstLine.SetLeftIndent(100, -100);
    paragraph("First Line Indented", firstLine);

    auto character = [this, &roman](const wxString& name, bool bold, bool italic, bool red) {
        wxRichTextAttr attr;
        attr.SetFontFaceName(roman);
        attr.SetFontSize(12);
        if (bold) attr.SetFontWeight(wxFONTWEIGHT_BOLD);
        if (italic) attr.SetFontStyle(wxFONTSTYLE_ITALIC);
        if (red) attr.SetTextColour(*wxRED);
        auto* def = new wxRichTextCharacterStyleDefinition(name);
        def->SetStyle(attr);
        m_styleSheet->AddCharacterStyle(def);
    };
    character("Bold", true, false, false);
    character("Italic", false, true, false);
    character("Red Bold", true, false, true);

    auto* bullets = new wxRichTextListStyleDefinition("Bullet List 1");
    auto* numbers = new wxRichTextListStyleDefinition("Numbered List 1");
    auto* outline = new wxRichTextListStyleDefinition("Outline List 1");
    // A list style has ten levels, counted from 0. Bullets and numbers step by 60, so level 2 is
    // indented by 180; the outline steps by 120 and has 360 there.
    for (int i = 0; i < 10; ++i) {
        bullets->SetAttributes(i, (i + 1) * 60, 60, wxTEXT_ATTR_BULLET_STYLE_STANDARD,
                               (i == 1 || i == 3) ? "standard/square" : "standard/circle");
        // Levels 1, 2 and 3 get lower case letters, lower case Roman and upper case Roman numerals
        // in parentheses; the rest keep Arabic numbers with a period.
        int numbered = wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD;
        if (i == 1) numbered = wxTEXT_ATTR_BULLET_STYLE_LETTERS_LOWER | wxTEXT_ATTR_BULLET_STYLE_PARENTHESES;
        if (i == 2) numbered = wxTEXT_ATTR_BULLET_STYLE_ROMAN_LOWER | wxTEXT_ATTR_BULLET_STYLE_PARENTHESES;
        if (i == 3) numbered = wxTEXT_ATTR_BULLET_STYLE_ROMAN_UPPER | wxTEXT_ATTR_BULLET_STYLE_PARENTHESES;
        numbers->SetAttributes(i, (i + 1) * 60, 60, numbered | wxTEXT_ATTR_BULLET_STYLE_ALIGN_RIGHT);
        outline->SetAttributes(i, (i + 1) * 120, 120,
                               i < 4 ? (wxTEXT_ATTR_BULLET_STYLE_OUTLINE | wxTEXT_ATTR_BULLET_STYLE_PERIOD)
                                     : (wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD));
    }
    m_styleSheet->AddListStyle(bullets);
    m_styleSheet->AddListStyle(numbers);
    m_styleSheet->AddListStyle(outline);
    return m_styleSheet.get();
}

wxRichTextAttr CSkinManager::getBasicStyle() {
    wxRichTextAttr attr;
    wxRichTextStyleSheet* sheet = getStyleSheet();
    for (size_t i = 0; i < sheet->GetParagraphStyleCount(); ++i)
        if (sheet->GetParagraphStyle(i)->GetName().IsSameAs("normal", false)) {
            attr = sheet->GetParagraphStyle(i)->GetStyle();
            break;
        }
    // Applied to the copy, so the "Normal" style in the sheet keeps its own colour.
    attr.SetTextColour(*wxBLACK);
    return attr;
}

wxRichTextBuffer* CSkinManager::createBuffer(const wxRichTextBuffer* source) {
    // The caller owns the buffer. A given source is copied, not changed, and the copy too gets the
    // manager's basic style.
    auto* buffer = source ? new wxRichTextBuffer(*source) : new wxRichTextBuffer;
    buffer->SetBasicStyle(getBasicStyle());
    return buffer;
}

wxBitmap* CSkinManager::GetStyledText(const wxString& text, int style, int maxWidth) {
    // Both styles share font and text colour and differ in the outline, 230 against 200 grey. The
    // result belongs to the cache, so callers must not delete it.
    if (style == 1) return renderOutlinedText(text, *wxNORMAL_FONT, wxColour(50, 50, 50), wxColour(230, 230, 230), maxWidth);
    if (style == 2) return renderOutlinedText(text, *wxNORMAL_FONT, wxColour(50, 50, 50), wxColour(200, 200, 200), maxWidth);
    throw wxutil::CWXError("CSkinManager.GetStyledText: Unknown style");
}

wxBitmap* CSkinManager::renderOutlinedText(const wxString& text, const wxFont& font, const wxColour& textColour,
                                           const wxColour& outlineColour, int maxWidth) {
    // The key holds all that affects the picture, including the font, so it has to be made anew
    // whenever the font shrinks.
    auto keyOf = [&](const wxFont& f) {
        return wxString::Format("%s/%s/%s/%s/%d", text, f.GetNativeFontInfoDesc(), colourToText(textColour),
                                colourToText(outlineColour), maxWidth);
    };
    wxString key = keyOf(font);
    if (const auto it = m_cache.find(key); it != m_cache.end() && it->second) return it->second.get();

    wxFont work = makeNonAntialiasedFont(font);
    wxString shown = text;
    wxSize extent;
    {
        wxBitmap scratch(100, 100);
        TEffectDC<wxMemoryDC, wxBitmap&> dc(scratch);
        dc.SetFont(font);
        extent = dc.GetTextExtent(text);
        // The text must fit with 4 pixels to spare: at maxWidth 100 a width of 97 is too much,
        // since 97 + 4 = 101. The font loses one point per round until the text fits; a round
        // still starts at 7 points, so 6 is the smallest size reached from there.
        while (maxWidth < extent.x + 4 && work.GetPointSize() >= 7) {
            work.SetPointSize(work.GetPointSize() - 1);
            work = makeNonAntialiasedFont(work);
            key = keyOf(work);
            // A smaller size may have been drawn by an earlier call, which ends the search at
            // once.
            if (const auto it = m_cache.find(key); it != m_cache.end() && it->second) return it->second.get();
            dc.SetFont(work);
            extent = blockExtent(dc, text);
        }
        // Still too wide at the smallest size: the text is wrapped at that size and measured
        // again, as its line count may have changed.
        if (maxWidth < extent.x + 4) {
            CTextWrapper wrapper(work);
            shown = wrapper.wrap(text, maxWidth - 4);
            extent = blockExtent(dc, shown);
        }
    }
    // Two pixels more each way make room for the outline around the letters.
    wxBitmap colour = blackBitmap(extent.x + 2, extent.y + 2);
    wxBitmap cover = blackBitmap(extent.x + 2, extent.y + 2);
    // The same text is drawn twice, once for its colours and once in mask mode for its coverage;
    // makeAlphaBitmap() joins the two into a bitmap with transparency. Both passes must use the
    // same font and position, or colours and coverage would not match.
    for (wxBitmap* target : {&colour, &cover}) {
        TEffectDC<wxMemoryDC, wxBitmap&> dc(*target);
        if (target == &cover) dc.setMaskMode(true);
        dc.SetFont(work);
        dc.drawOutlinedText(shown, 0, 0, textColour, outlineColour);
    }
    // Filed under the font finally used. After shrinking, a repeated call with the original font
    // measures again until it reaches this key.
    std::unique_ptr<wxBitmap>& slot = m_cache[key];
    slot.reset(makeAlphaBitmap(colour, cover, 255));
    return slot.get();
}

namespace {

SkinTraverserMaker& traverserMaker() {
    // A static inside a function is set up on first use, so the maker can be registered even while
    // other static objects are being initialised.
    static SkinTraverserMaker maker = nullptr;
    return maker;
}

}  // namespace

void setSkinTraverserMaker(SkinTraverserMaker maker) { traverserMaker() = maker; }

// The maker must be registered before the provider is set, since setting it later does not build a
// traverser by itself. The traverser is made from a raw pointer, while m_skinProvider holds the
// provider. A null provider removes the traverser, and skinning calls then do nothing.
void CSkinManager::setSkinProvider(vesk::P<vesk::gui::IBaseSkinProvider> provider) {
    m_skinProvider = std::move(provider);
    if (!m_skinProvider)
        m_skinTraverser.reset();
    else if (SkinTraverserMaker maker = traverserMaker())
        m_skinTraverser = maker(m_skinProvider.get());
}

wxColour CSkinManager::getSkinColour(int id) {
    // A missing provider would be a null call: a clear error instead.
    if (!m_skinProvider) throw wxutil::CWXError("CSkinManager.getSkinColour: no skin provider");
    const uint32_t value = m_skinProvider->getColour(id);
    // Red sits in the lowest byte: 0x336699 gives red 0x99 = 153, green 0x66 = 102 and blue 0x33 =
    // 51. The top byte is ignored and the colour is opaque.
    return wxColour(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, 255);
}

void CSkinManager::skinWindow(wxWindow* window) {
    if (m_skinTraverser && window) m_skinTraverser->skinWindow(window);
}

void CSkinManager::skinMenu(wxWindow* window, wxMenu* menu) {
    // Only the menu is tested for null; the window is passed on as it comes.
    if (m_skinTraverser && menu) m_skinTraverser->skinMenu(window, menu);
}

}  // namespace graphics
