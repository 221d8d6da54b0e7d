/*
 * Puts the toolkit's labels and edit fields on wxStaticText and wxTextCtrl. Each factory builds a
 * native control of size zero and hands it to createControlCore; the core's constructor then
 * copies the owner's text and settings onto it. Labels reach past wx to the GtkLabel for alignment
 * and wrapping, and the wrapped kind works out its height by breaking the text itself with
 * measured widths. Those heights are cached for one layout width, which updateLayoutState compares
 * and renews. Edit fields turn wxEVT_TEXT into listener calls, and the multi-line kind drops the
 * carriage return of each CR LF pair in both directions.
 */
#include "vesk/gui/win32/CoreTextControls.h"

#include <gtk/gtk.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "vesk/gui/WindowSystem.h"
#include "vesk/gui/win32/Font.h"
#include "vesk/gui/win32/NativeControl.h"
#include "vesk/gui/win32/WxText.h"

namespace vesk::gui::win32 {

// ---- labels

CCoreTextField::CCoreTextField(ITextField* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true) {
    // The base constructor also copies the text, but at that time its setText call still runs
    // CCoreWindow's version; this one reaches the label version.
    setText(owner->getText());
    setAlignment(owner->getAlignment());
}

void CCoreTextField::setText(const String& text) {
    // SetLabelText escapes ampersands, which SetLabel would take for mnemonic marks.
    if (auto* label = dynamic_cast<wxStaticText*>(getHWND())) label->SetLabelText(toWx(text));
}

String CCoreTextField::getText() {
    auto* label = dynamic_cast<wxStaticText*>(getHWND());
    return label ? fromWx(label->GetLabelText()) : String(u"");
}

void CCoreTextField::setAlignment(int32_t alignment) {
    // 0xC has neither bit 1 nor bit 2 set, so getAlignment reads it back as 0.
    m_alignmentBits = alignment == 1 ? 1 : alignment == 2 ? 2 : 0xC;
    applyAlignment(false);
}

int32_t CCoreTextField::getAlignment() {
    if (m_alignmentBits & 1) return 1;
    if (m_alignmentBits & 2) return 2;
    return 0;
}

void CCoreTextField::applyAlignment(bool wrap) {
    wxWindow* hwnd = getHWND();
    if (!hwnd || !GTK_IS_LABEL(hwnd->GetHandle())) return;
    GtkLabel* label = GTK_LABEL(hwnd->GetHandle());
    const int32_t alignment = getAlignment();
    // Both settings are needed: xalign places the text as a block within the widget, justify lines
    // up the rows of a multi-line text against each other.
    gtk_label_set_xalign(label, alignment == 1 ? 0.5f : alignment == 2 ? 1.0f : 0.0f);
    gtk_label_set_justify(label, alignment == 1 ? GTK_JUSTIFY_CENTER : alignment == 2 ? GTK_JUSTIFY_RIGHT : GTK_JUSTIFY_LEFT);
    gtk_label_set_line_wrap(label, wrap);
    if (wrap) gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD);
}

CSizeHint CCoreTextField::computePreferredSize(int32_t kind) {
    if (kind == 2) return CSizeHint{-1, -1, true, true};
    const CSize size = getTextExtent(getText(), nullptr, 0, 0);
    return CSizeHint{size.width, size.height, true, true};
}

CCoreTextArea::CCoreTextArea(ITextField* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreTextField(owner, windowSystem, hwnd) {
    // The base constructor ran its own setAlignment, with wrapping off; this call runs the
    // override and turns wrapping on.
    setAlignment(owner->getAlignment());
}

void CCoreTextArea::setAlignment(int32_t alignment) {
    m_alignmentBits = alignment == 1 ? 1 : alignment == 2 ? 2 : 0;
    applyAlignment(true);
}

void CCoreTextArea::resetLayoutSize() {
    CCoreTextField::resetLayoutSize();
    m_cached = {};
    m_cachedValid = {};
    m_cachedWidth = -1;
}

bool CCoreTextArea::updateLayoutState() {
    const bool result = CCoreTextField::updateLayoutState();
    const int32_t width = getLayoutSize().width;
    // Line breaks depend on the width alone, so a change of height keeps the cached hints.
    if (width != m_cachedWidth) {
        m_cachedValid = {};
        m_cachedWidth = width;
    }
    return result;
}

CSizeHint CCoreTextArea::computePreferredSize(int32_t kind) {
    if (kind == 2 || kind < 0) return CSizeHint{-1, -1, true, true};
    // Kind 1 has a slot of its own, the remaining kinds share slot 0; both are filled the same
    // way.
    const size_t at = kind == 1 ? 1 : 0;
    if (!m_cachedValid[at]) {
        P<IFont> font = getFont();
        const int32_t lines = countWrappedLines(getText(), getLayoutSize().width, font.get());
        m_cached[at].width = 0;
        // The height is lines times the height of one "Xg", a sample with a tall letter and a
        // descender: 3 lines of 17 give 51.
        m_cached[at].height = lines * measureTextExtent(u"Xg", font.get()).height;
        m_cachedValid[at] = true;
    }
    return m_cached[at];
}

// Breaks greedily: next holds the place after the last break whose prefix still fitted. With one
// unit per character and width 5, "aa bb cc" accepts the breaks at 2 and 5, finds the prefix of 8
// too wide, and starts the second line at 6; the result is 2.
int32_t CCoreTextArea::countWrappedLines(const String& value, int32_t width, IFont* font) {
    const std::string text = value.isNull() ? std::string() : value.toStdString();
    if (text.empty() || width < 1) return 1;
    const size_t n = text.size();
    int32_t lines = 0;
    for (size_t start = 0; start < n; ++lines) {
        size_t next = std::string::npos;
        for (size_t i = start; i <= n; ++i) {
            const char c = i < n ? text[i] : '\0';
            if (c != '\0' && c != '\t' && c != '\n' && c != '\r' && c != ' ') continue;
            const int32_t prefix = measureTextExtent(String::fromStdString(text.substr(start, i - start)), font).width;
            // While next is still npos the first break is taken even if too wide, so that each
            // round moves start forward.
            if (prefix > width && next != std::string::npos) break;
            // CR LF counts as one line end. One at the very end of the text adds no line, since
            // start then equals n.
            next = c == '\0' ? n : (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? i + 2 : i + 1;
            if (c == '\0' || c == '\n' || c == '\r') break;
        }
        start = next;
    }
    return lines;
}

// ---- edit fields

CCoreEditField::CCoreEditField(IEditField* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true), m_owner(owner) {
    setText(owner->getText());
    setReadOnly(owner->isReadOnly());
    setPasswordCharacter(owner->getPasswordCharacter());
    // Copied last: SetValue sends wxEVT_TEXT, and while setText ran above the list was still
    // empty.
    copyListenerEntries(owner->getTextChangeListeners(), m_listeners);
}

void CCoreEditField::setText(const String& text) {
    // SetValue sends wxEVT_TEXT, so listeners hear changes made by the program as well as typing.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(getHWND())) edit->SetValue(toWx(text));
}

String CCoreEditField::getText() {
    auto* edit = dynamic_cast<wxTextCtrl*>(getHWND());
    return edit ? fromWx(edit->GetValue()) : String(u"");
}

void CCoreEditField::setReadOnly(bool readOnly) {
    if (auto* edit = dynamic_cast<wxTextCtrl*>(getHWND())) edit->SetEditable(!readOnly);
}

void CCoreEditField::paste() {
    if (auto* edit = dynamic_cast<wxTextCtrl*>(getHWND())) edit->Paste();
}

bool CCoreEditField::isPassword() const {
    auto* self = const_cast<CCoreEditField*>(this);
    return self->getHWND() && self->getHWND()->HasFlag(wxTE_PASSWORD);
}

void CCoreEditField::setPasswordCharacter(char16_t character) {
    // Character 0 leaves GTK's own invisible character in place.
    if (!isPassword() || character == 0) return;
    GtkWidget* widget = getHWND()->GetHandle();
    if (GTK_IS_ENTRY(widget)) gtk_entry_set_invisible_char(GTK_ENTRY(widget), gunichar(character));
}

CSize CCoreEditField::getWindowSizeForContentSize(const CSize& size) {
    // With an edge of 2, dpiScale gets 2 * 2 + 2 = 6 for each direction.
    return CSize{size.width + dpiScale(2 * systemMetric(wxSYS_EDGE_X, 2) + 2),
                 size.height + dpiScale(2 * systemMetric(wxSYS_EDGE_Y, 2) + 2)};
}

CSizeHint CCoreEditField::computePreferredSize(int32_t kind) {
    if (kind == 2) return CSizeHint{-1, -1, true, true};
    // Three wide letters are the least size; kind 1 grows it to the current text where that is
    // larger.
    CSize content = getTextExtent(u"MMM", nullptr, 0, 0);
    if (kind == 1) {
        const CSize text = getTextExtent(getText(), nullptr, 0, 0);
        content = CSize{std::max(content.width, text.width), std::max(content.height, text.height)};
    }
    const CSize size = getWindowSizeForContentSize(content);
    return CSizeHint{size.width, size.height, true, true};
}

bool CCoreEditField::handleMessage(wxEvent& event) {
    if (event.GetEventType() == wxEVT_TEXT && getHWND() && event.GetEventObject() == getHWND()) {
        // A listener may let go of the owner, which must last until the list is done.
        P<IBase> keep = P<IBase>::share(static_cast<IBase*>(m_owner));
        m_listeners.notifyNewestFirst([&](IEditFieldTextChangeListener* listener) { listener->textChanged(m_owner); });
    }
    return CCoreWindow::handleMessage(event);
}

CCoreEditArea::CCoreEditArea(IEditField* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreEditField(owner, windowSystem, hwnd) {
    // Sets the text again through the override, since the base constructor used CCoreEditField's
    // version.
    setText(owner->getText());
}

namespace {
// "a\r\nb\rc" becomes "a\nb\rc": a carriage return without a line feed after it stays.
std::string withoutCarriageReturns(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}
}  // namespace

void CCoreEditArea::setText(const String& text) {
    CCoreEditField::setText(String::fromStdString(withoutCarriageReturns(text.isNull() ? std::string() : text.toStdString())));
}

String CCoreEditArea::getText() {
    return String::fromStdString(withoutCarriageReturns(CCoreEditField::getText().toStdString()));
}

// ---- factories

P<ICoreTextField> CCoreTextFieldFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreTextField, ITextField>(window, m_system, [](wxWindow* parent, int32_t id) {
        // wxST_NO_AUTORESIZE keeps the label from resizing itself to each new text, which would
        // upset the size set by the layout.
        return new wxStaticText(parent, id, wxEmptyString, wxPoint(0, 0), wxSize(0, 0), wxST_NO_AUTORESIZE);
    });
}

P<ICoreTextArea> CCoreTextAreaFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreTextArea, ITextField>(window, m_system, [](wxWindow* parent, int32_t id) {
        return new wxStaticText(parent, id, wxEmptyString, wxPoint(0, 0), wxSize(0, 0), wxST_NO_AUTORESIZE);
    });
}

P<ICoreEditField> CCoreEditFieldFactory::create(IWindow* window, IValueList* options, bool) {
    // The presence of the option decides, not its value. It is read here because wx takes the
    // password style at creation.
    const bool password = options && options->hasValue(u"password");
    return createControlCore<CCoreEditField, IEditField>(window, m_system, [password](wxWindow* parent, int32_t id) {
        return new wxTextCtrl(parent, id, wxEmptyString, wxPoint(0, 0), wxSize(0, 0), password ? wxTE_PASSWORD : 0);
    });
}

P<ICoreEditArea> CCoreEditAreaFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreEditArea, IEditField>(window, m_system, [](wxWindow* parent, int32_t id) {
        return new wxTextCtrl(parent, id, wxEmptyString, wxPoint(0, 0), wxSize(0, 0), wxTE_MULTILINE);
    });
}

}  // namespace vesk::gui::win32
