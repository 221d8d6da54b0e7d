/*
 * Turns a skin provider's colours, images and fonts into a GTK 3 style sheet and ties it to
 * wxWidgets windows or plain GTK widgets through a style class. Each provider has a class name of
 * its own, and each selector in its sheet contains that name, so widgets without the class keep
 * their look. The first apply call for a provider builds the text, has GTK parse it and registers
 * it for the default screen; later calls reuse the recorded outcome and just add the class. A
 * colour or image the skin lacks becomes an empty string, and an empty body writes no rule, which
 * leaves GTK's theme in force there.
 */
#include "common/skin/SkinCss.h"

#include <gtk/gtk.h>

#include <map>
#include <sstream>
#include <stdexcept>

#include <wx/button.h>

#include "vesk/LogManager.h"
#include "vesk/Pathes.h"

namespace common::skin {

namespace {

// What is remembered per provider. loaded means a load was tried, ok that GTK accepted the sheet,
// so loaded without ok marks a rejected sheet. styleClass can be set while loaded is still false,
// because removeSkinCss needs just the name.
struct SheetState {
    std::string styleClass;
    bool loaded = false;
    bool ok = false;
};

// Keyed by the provider's address, which serves as identity here and gives no ownership. std::map
// keeps references to its elements valid while others are inserted, so a caller may hold a
// SheetState& across further lookups.
std::map<const void*, SheetState>& sheets() {
    static std::map<const void*, SheetState> table;
    return table;
}

// The lowest byte is red, the next green, the third blue; the top byte is ignored. 0x00FF8040
// gives 0x40, 0x80, 0xFF and so "#4080ff". The buffer holds exactly '#', six digits and the
// terminating zero.
std::string cssColour(uint32_t value) {
    char text[8];
    snprintf(text, sizeof text, "#%02x%02x%02x", value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    return text;
}

// Quotes text for use as a CSS string, so that a quote or backslash in a path or font name can't
// end the string early and spoil the rest of the sheet.
std::string cssString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // A raw line break would end the CSS string, so both kinds are dropped rather than
        // escaped.
        if (c == '\n' || c == '\r') continue;
        // Other control characters as hex escapes: a form feed ends a CSS string as a line break does.
        if ((unsigned char)c < 0x20 || c == 0x7F) {
            static const char kHex[] = "0123456789abcdef";
            out += '\\';
            // The high digit is written only when it isn't zero: 0x0C becomes "\c " and 0x1F
            // becomes "\1f ". The unsigned casts keep UTF-8 bytes from 0x80 up out of this branch
            // where char is signed.
            if ((unsigned char)c >= 0x10) out += kHex[(unsigned char)c >> 4];
            out += kHex[(unsigned char)c & 0xF];
            // The space ends the escape. Without it a following character such as 'a' would be
            // read as one more hex digit.
            out += ' ';
            continue;
        }
        out += c;
    }
    return out + "\"";
}

class CssWriter {
public:
    // Collects the rules for one provider. It keeps a reference, so the provider must outlive the
    // writer.
    CssWriter(vesk::gui::IBaseSkinProvider& provider, std::string styleClass)
        : m_provider(provider), m_class(std::move(styleClass)) {}

    // A colour the skin lacks arrives as std::out_of_range and leaves as an empty string, which
    // callers test instead of catching.
    std::string colour(int id) {
        try {
            return cssColour(m_provider.getColour(id));
        } catch (const std::out_of_range&) {
            return {};
        }
    }

    // The CSS url() of an image, empty when the skin lacks it.
    std::string url(int id, SkinImageInfo* info = nullptr) {
        try {
            SkinImageInfo found = m_provider.getImage(id);
            if (!found.uri) return {};
            // info is written only on success; callers must look at the returned string before
            // they use the margins.
            if (info) *info = found;
            return "url(" + cssString(found.uri->toASCIIString().toStdString()) + ")";
        } catch (const std::out_of_range&) {
            return {};
        }
    }

    // A nine-slice image as border-image with its margins.
    std::string nineSlice(int id) {
        SkinImageInfo info;
        // Without an image there are no margins to use either, so the empty result makes rule()
        // skip the whole selector.
        const std::string u = url(id, &info);
        if (u.empty()) return {};
        // Slices and widths both follow the CSS order top, right, bottom, left. Margins of 3, 4, 5
        // and 6 give "3 4 5 6 stretch" and "3px 4px 5px 6px", so the corners are drawn at their
        // original size and only the parts between them stretch.
        std::ostringstream out;
        // GTK leaves the border image's middle empty: the stretched image fills it from below.
        out << "border-image: " << u << " " << info.top << " " << info.right << " " << info.bottom << " "
            << info.left << " stretch; border-style: solid; border-width: " << info.top << "px " << info.right
            << "px " << info.bottom << "px " << info.left << "px; background-color: transparent; background-image: "
            << u << "; background-size: 100% 100%; background-repeat: no-repeat; background-origin: border-box; "
               "background-clip: border-box; box-shadow: none;";
        return out.str();
    }

    // Slider parts are too thin for borders: GTK would get negative content sizes.
    std::string stretched(int id) {
        const std::string u = url(id);
        return u.empty() ? u
                         : "background-image: " + u +
                               "; background-size: 100% 100%; background-repeat: no-repeat; border: none; "
                               "box-shadow: none;";
    }

    std::string icon(int id) {
        const std::string u = url(id);
        return u.empty() ? u
                         : "-gtk-icon-source: " + u +
                               "; background: none; border: none; min-width: 13px; min-height: 13px;";
    }

    // Rules come out in call order, and CSS lets the later of two equally specific rules win, so
    // moving calls around can change which state is shown.
    void rule(const std::string& selector, const std::string& body) {
        if (body.empty()) return;
        m_out << selector << " { " << body << " }\n";
    }
    void colourRule(const std::string& selector, const char* property, int id) {
        std::string value = colour(id);
        if (!value.empty()) rule(selector, std::string(property) + ": " + value + ";");
    }

    std::string cls() const { return "." + m_class; }
    std::string text() const { return m_out.str(); }

private:
    vesk::gui::IBaseSkinProvider& m_provider;
    std::string m_class;
    std::ostringstream m_out;
};

}  // namespace

// Gives a provider its class name, creating the table entry on first use. It doesn't load a sheet,
// and the provider is never dereferenced, so its address is all that matters.
std::string skinStyleClass(vesk::gui::IBaseSkinProvider* provider) {
    SheetState& state = sheets()[provider];
    // The lookup above has already inserted the entry, so size() counts it: the first provider
    // gets "frameloom-skin-1", the second "frameloom-skin-2". Entries are never erased, so no
    // number is given out twice.
    if (state.styleClass.empty()) state.styleClass = "frameloom-skin-" + std::to_string(sheets().size());
    return state.styleClass;
}

// Builds the whole sheet as text without touching GTK. Missing colours and images drop their own
// rules and leave the others as they are.
std::string makeSkinCss(vesk::gui::IBaseSkinProvider& provider, const std::string& styleClass) {
    CssWriter w(provider, styleClass);
    const std::string c = w.cls();
    SkinFontInfo font = provider.getFont(FormDefault);
    // An empty face or a size of zero would make a useless declaration, so the font rule is
    // written only when both are usable. Its selector is the bare class, so it matches whatever
    // kind of widget carries it.
    if (!font.face.isNull() && !font.face.isEmpty() && font.size > 0) {
        std::ostringstream f;
        f << "font-family: " << cssString(font.face.toStdString()) << "; font-size: " << font.size << "pt;"
          << (font.bold ? " font-weight: bold;" : "") << (font.italic ? " font-style: italic;" : "");
        w.rule(c, f.str());
    }
    const struct {
        const char* widget;
        int normal, hover, pressed, disabled, text, disabledText;
    } buttons[] = {{"button", Button_Normal, Button_Hover, Button_Pressed, Button_Disabled, ButtonFont,
                    ButtonFontDisabled},
                   {"combobox button", Choice_Normal, Choice_Hover, Choice_Pressed, Choice_Disabled, ChoiceFont,
                    ChoiceFontDisabled}};
    for (const auto& b : buttons) {
        // The class sits on the outer widget. A plain name takes it directly,
        // "button.frameloom-skin-1"; a name with a space is a child node, so the class goes on the
        // parent: "combobox.frameloom-skin-1 button".
        const std::string base = std::string(b.widget).find(' ') == std::string::npos ? b.widget + c
                                                                                     : "combobox" + c + " button";
        // Hover, active, checked and disabled are equally specific, so their order decides.
        // Disabled comes last and therefore wins over a state that holds at the same time.
        w.rule(base, w.nineSlice(b.normal));
        w.colourRule(base, "color", b.text);
        w.rule(base + ":hover", w.nineSlice(b.hover));
        w.rule(base + ":active", w.nineSlice(b.pressed));
        // A toggle button that is switched on shows the pressed image for as long as it stays on.
        w.rule(base + ":checked", w.nineSlice(b.pressed));
        w.rule(base + ":disabled", w.nineSlice(b.disabled));
        w.colourRule(base + ":disabled", "color", b.disabledText);
    }
    // The skin's arrow glyphs point up; a choice's arrow points down.
    const std::string choiceArrow = w.icon(Choice_Arrow);
    // The rotation is added only to the skin's own glyph. Written by itself, it would turn the
    // theme's arrow, which needs no turning.
    w.rule("combobox" + c + " button arrow",
           choiceArrow.empty() ? "" : choiceArrow + " -gtk-icon-transform: rotate(180deg);");
    w.rule("checkbutton" + c + " check", w.icon(CheckBox_Normal));
    w.rule("checkbutton" + c + " check:hover", w.icon(CheckBox_Hover));
    w.rule("checkbutton" + c + " check:checked", w.icon(CheckBox_Checked));
    w.rule("checkbutton" + c + " check:disabled", w.icon(CheckBox_Disabled));
    // Two states make this selector more specific than the single ones. Without it a ticked but
    // disabled box would take the plain disabled image, since that rule comes after the checked
    // one.
    w.rule("checkbutton" + c + " check:checked:disabled", w.icon(CheckBox_Checked_Disabled));
    w.rule("radiobutton" + c + " radio", w.icon(RadioButton_Normal));
    w.rule("radiobutton" + c + " radio:hover", w.icon(RadioButton_Hover));
    w.rule("radiobutton" + c + " radio:checked", w.icon(RadioButton_Checked));
    w.rule("radiobutton" + c + " radio:disabled", w.icon(RadioButton_Disabled));
    w.rule("radiobutton" + c + " radio:checked:disabled", w.icon(RadioButton_Checked_Disabled));
    for (const char* widget : {"checkbutton", "radiobutton", "label"}) {
        w.colourRule(widget + c, "color", FormForeground);
        w.colourRule(widget + c + ":disabled", "color", FormForegroundDisabled);
    }
    w.rule("progressbar" + c + " trough", w.nineSlice(ProgressBar_Background));
    w.rule("progressbar" + c + " progress", w.nineSlice(ProgressBar_Done));
    // The skin keeps a slider 16 pixels high: the theme's padding and thumb would leave the track no room
    // (GTK then draws nothing), so the parts are sized to fit that height.
    const std::string track = w.stretched(TrackBarTrackLeft), thumb = w.stretched(TrackBarThumb);
    // This reset doesn't depend on an image, so it is written for each skin.
    w.rule("scale" + c, "padding: 0; margin: 0; min-height: 0; min-width: 0;");
    // 6 pixels of track plus 5 of margin above and below make the 16 pixels available.
    w.rule("scale" + c + " trough", track.empty() ? track : track + " min-height: 6px; margin: 5px 0;");
    w.rule("scale" + c + " highlight", w.stretched(TrackBarTrackComplete));
    // The slider node lies inside the trough, so the negative margins let it overhang: 16 - 5 - 5
    // = 6, exactly the height of the track.
    w.rule("scale" + c + " slider",
           thumb.empty() ? thumb : thumb + " min-width: 16px; min-height: 16px; margin: -5px 0;");
    w.colourRule("notebook" + c + " header", "background-color", TabsheetHeaderBackground);
    w.colourRule("notebook" + c + " tab", "color", TabsheetText);
    w.colourRule("notebook" + c + " tab:checked", "color", TabsheetTextActive);
    w.colourRule("notebook" + c + " tab:checked", "background-color", TabsheetHeaderBackgroundActive);
    w.colourRule("notebook" + c + " stack", "background-color", TabsheetBackground);
    w.colourRule("notebook" + c, "border-color", TabsheetBorder);
    w.colourRule("entry" + c, "color", EditForeground);
    w.colourRule("entry" + c, "background-color", EditBackground);
    w.colourRule("entry" + c + " text", "color", EditForeground);
    // A line: the upper half StaticLineTop, the rest StaticLineBottom.
    const std::string lineTop = w.colour(StaticLineTop), lineBottom = w.colour(StaticLineBottom);
    if (!lineTop.empty() && !lineBottom.empty()) {
        w.rule("separator" + c + ".horizontal", "min-height: 2px; background-color: transparent; background-image: "
                                                "linear-gradient(to bottom, " + lineTop + " 50%, " + lineBottom + " 50%);");
        w.rule("separator" + c + ".vertical", "min-width: 2px; background-color: transparent; background-image: "
                                              "linear-gradient(to right, " + lineTop + " 50%, " + lineBottom + " 50%);");
    }
    for (const char* widget : {"treeview", "list"}) {
        w.colourRule(widget + c, "color", FormForeground);
        w.colourRule(widget + c, "background-color", ListViewBackground);
    }
    // Multi-line text fields are text fields too.
    w.colourRule("textview" + c, "color", EditForeground);
    w.colourRule("textview" + c + " text", "color", EditForeground);
    w.colourRule("textview" + c + " text", "background-color", EditBackground);
    // Tabs: the inactive ones closed by a border towards the page, the active one open to it.
    const std::string border = w.colour(TabsheetBorder);
    if (!border.empty()) {
        // The tab and page borders use the same colour, so they read as one outline around the
        // page.
        w.rule("notebook" + c + " header tab", "border: 1px solid " + border + "; margin: 0; box-shadow: none;");
        // Only the colour of one side is cleared. The border keeps its width, so a tab doesn't
        // change size when it is selected.
        w.rule("notebook" + c + " header.top tab:checked", "border-bottom-color: transparent;");
        w.rule("notebook" + c + " header.bottom tab:checked", "border-top-color: transparent;");
        w.rule("notebook" + c + " stack", "border: 1px solid " + border + ";");
    }
    // The arrows of a tab row that overflows: the up-down control's halves and glyphs.
    const std::string arrow = "notebook" + c + " header arrow";
    w.rule(arrow, w.nineSlice(UpDownButton_Background_Normal));
    w.rule(arrow + ":hover", w.nineSlice(UpDownButton_Background_Hover));
    w.rule(arrow + ":active", w.nineSlice(UpDownButton_Background_Pressed));
    w.rule(arrow + ":disabled", w.nineSlice(UpDownButton_Background_Disabled));
    const struct {
        const char* state;
        int image;
    } glyphs[] = {{"", UpDownButton_Normal}, {":hover", UpDownButton_Hover}, {":active", UpDownButton_Pressed},
                  {":disabled", UpDownButton_Disabled}};
    for (const auto& g : glyphs) {
        const std::string u = w.url(g.image);
        // A state without a glyph of its own gets no rule, so the normal glyph's rule stays in
        // effect for it.
        if (u.empty()) continue;
        // The glyphs point up: GTK's "down" arrow goes back (left), its "up" arrow on (right).
        w.rule(arrow + ".down" + g.state, "-gtk-icon-source: " + u + "; -gtk-icon-transform: rotate(270deg);");
        w.rule(arrow + ".up" + g.state, "-gtk-icon-source: " + u + "; -gtk-icon-transform: rotate(90deg);");
    }
    // Scroll bars: the track, the thumb nine-sliced and buttons at both ends with the arrow glyphs.
    // The bars belong to the scrolled window that carries the class.
    const std::string bar = c + " scrollbar";
    w.colourRule(bar, "background-color", ScrollbarBackground);
    w.colourRule(bar + " trough", "background-color", ScrollbarBackground);
    // Zero stands for "the skin gives no size" and is what remains when getSize throws.
    int thickness = 0;
    try {
        thickness = provider.getSize(ScrollbarWidthHeight);
    } catch (const std::out_of_range&) {
    }
    // A thickness of 17 gives "17px". An empty side switches off the size parts of the scroll bar
    // rules below, including the buttons at its ends.
    const std::string side = thickness > 0 ? std::to_string(thickness) + "px" : "";
    for (const auto& [state, image] : {std::pair{"", ScrollbarThumb}, std::pair{":hover", ScrollbarThumbHover},
                                       std::pair{":disabled", ScrollbarThumbDisabled}}) {
        std::string body = w.nineSlice(image);
        // The size is appended only to an existing image body; by itself it would resize the
        // theme's slider. Both dimensions are set so that one rule serves vertical and horizontal
        // bars.
        if (!body.empty() && !side.empty()) body += " min-width: " + side + "; min-height: " + side + ";";
        w.rule(bar + " slider" + state, body);
    }
    if (!side.empty()) {
        // GTK draws the end buttons only if these style properties ask for them. They are
        // requested only with a known thickness, since the next rule sizes the buttons by it.
        w.rule(bar, "-GtkScrollbar-has-backward-stepper: true; -GtkScrollbar-has-forward-stepper: true;");
        w.rule(bar + " button", "min-width: " + side + "; min-height: " + side + "; padding: 0; border: none; box-shadow: none;");
    }
    w.colourRule(bar + " button", "background-color", ScrollbarButtonBackground);
    const struct {
        const char* state;
        int image;
    } arrows[] = {{"", ScrollbarButton_Normal}, {":hover", ScrollbarButton_Hover},
                  {":active", ScrollbarButton_Pressed}, {":disabled", ScrollbarButton_Disabled}};
    for (const auto& a : arrows) {
        const std::string u = w.url(a.image);
        if (u.empty()) continue;
        const std::string source = "-gtk-icon-source: " + u + "; background-image: none; ";
        // One glyph that points up serves four directions. CSS turns clockwise, so 180 degrees
        // gives down, 270 left and 90 right; on a horizontal bar "up" is the left button and
        // "down" the right one.
        w.rule(bar + ".vertical button.up" + a.state, source + "-gtk-icon-transform: none;");
        w.rule(bar + ".vertical button.down" + a.state, source + "-gtk-icon-transform: rotate(180deg);");
        w.rule(bar + ".horizontal button.up" + a.state, source + "-gtk-icon-transform: rotate(270deg);");
        w.rule(bar + ".horizontal button.down" + a.state, source + "-gtk-icon-transform: rotate(90deg);");
    }
    // The bar carries the class itself; GTK's theme would keep it light under the light menu texts.
    w.colourRule("menubar" + c, "background-color", MenuBackground);
    // A background image is painted over the background colour, so a theme gradient would hide the
    // colour set above.
    w.rule("menubar" + c, "background-image: none;");
    w.colourRule(c + " menu", "background-color", MenuBackground);
    w.colourRule(c + " menuitem", "color", MenuForeground);
    w.colourRule(c + " menuitem:hover", "background-color", MenuHover);
    w.colourRule(c + " menuitem:hover", "color", MenuForgroundSelected);
    w.colourRule(c + " menuitem:disabled", "color", MenuDisabled);
    w.colourRule(c + " menu separator", "background-color", MenuSeperator);
    SkinFontInfo menuFont = provider.getFont(MenuDefault);
    // The same test as for the form font: without a usable face and size the items keep the font
    // they would have had.
    if (!menuFont.face.isNull() && !menuFont.face.isEmpty() && menuFont.size > 0) {
        std::ostringstream f;
        f << "font-family: " << cssString(menuFont.face.toStdString()) << "; font-size: " << menuFont.size << "pt;"
          << (menuFont.bold ? " font-weight: bold;" : "") << (menuFont.italic ? " font-style: italic;" : "");
        w.rule(c + " menuitem", f.str());
    }
    return w.text();
}

namespace {

// Loads the provider's sheet for the screen on first use; false when GTK rejected it.
bool ensureSheet(vesk::gui::IBaseSkinProvider* provider) {
    const std::string styleClass = skinStyleClass(provider);
    // This reference stays valid while makeSkinCss runs, whatever other entries are added to the
    // table.
    SheetState& state = sheets()[provider];
    if (!state.loaded) {
        // Set before the attempt, so a rejected sheet is neither parsed nor logged again; later
        // calls just return false. It also means the skin's values are read once, at the first
        // load.
        state.loaded = true;
        GtkCssProvider* css = gtk_css_provider_new();
        GError* error = nullptr;
        const std::string text = makeSkinCss(*provider, styleClass);
        // The length -1 tells GTK that the text ends at its zero byte.
        state.ok = gtk_css_provider_load_from_data(css, text.c_str(), -1, &error);
        if (!state.ok) {
            vesk::getGlobal<vesk::ILogManager>()->error(
                "skin", vesk::String::fromStdString(std::string("skin style sheet rejected: ") +
                                                    (error ? error->message : "")));
            if (error) g_error_free(error);
        } else if (GdkScreen* screen = gdk_screen_get_default()) {
            gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css),
                                                      GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        }
        // The screen holds a reference of its own once the sheet is added, so this gives up just
        // the local one. A rejected sheet is freed here.
        g_object_unref(css);
    }
    return state.ok;
}

}  // namespace

// Returns false, with the window left as it was, when an argument is null, GTK rejected the sheet
// or the window has no native widget yet. The sheet is ensured before the class is added, so a
// class never goes on for a rejected sheet.
bool applySkinCss(wxWindow* window, vesk::gui::IBaseSkinProvider* provider) {
    if (!window || !provider) return false;
    const std::string styleClass = skinStyleClass(provider);
    if (!ensureSheet(provider)) return false;
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (!widget) return false;
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), styleClass.c_str());
    // wx takes a borderless button's padding away with a style of the widget's own, which no sheet of the
    // screen outranks; a text at the button's start then meets the skin's face at its edge and reads as
    // cut. It gets its room back above wx's style.
    if (dynamic_cast<wxButton*>(window) && window->HasFlag(wxBORDER_NONE) && window->HasFlag(wxBU_LEFT)) {
        // Built once, on the first button that needs it, then shared by all such buttons. The
        // static keeps its reference for the life of the program.
        static GtkCssProvider* room = [] {
            GtkCssProvider* css = gtk_css_provider_new();
            gtk_css_provider_load_from_data(css, "button { padding-left: 6px; padding-right: 6px; }", -1, nullptr);
            return css;
        }();
        // The provider is added to this widget's context alone, so the broad "button" selector
        // can't reach other buttons. Adding 1 to the application priority ranks it above providers
        // at that level.
        gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(room),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    }
    // wx wraps some widgets (text fields, lists) in a scrolled or framed parent: the inner one shows.
    if (GtkWidget* inner = window->GetConnectWidget(); inner && inner != widget)
        gtk_style_context_add_class(gtk_widget_get_style_context(inner), styleClass.c_str());
    return true;
}

// Takes the class off again, after which the sheet's selectors no longer match the widget. The
// sheet itself stays registered for other widgets and for a later apply.
void removeSkinCss(wxWindow* window, vesk::gui::IBaseSkinProvider* provider) {
    if (!window || !provider) return;
    const std::string styleClass = skinStyleClass(provider);
    // Both pointers may name the same widget. The second removal then does nothing, because GTK
    // ignores a class that isn't there.
    for (GtkWidget* widget : {static_cast<GtkWidget*>(window->GetHandle()), window->GetConnectWidget()})
        if (widget) gtk_style_context_remove_class(gtk_widget_get_style_context(widget), styleClass.c_str());
}

// For widgets without a wxWindow. The pointer must be a GtkWidget, as the cast doesn't check it.
// The null tests come first because ensureSheet dereferences the provider. Unlike applySkinCss, it
// styles just the given widget and looks for no inner one.
bool applySkinCssToWidget(void* gtkWidget, vesk::gui::IBaseSkinProvider* provider) {
    if (!gtkWidget || !provider || !ensureSheet(provider)) return false;
    gtk_style_context_add_class(gtk_widget_get_style_context(static_cast<GtkWidget*>(gtkWidget)),
                                skinStyleClass(provider).c_str());
    return true;
}

}  // namespace common::skin
