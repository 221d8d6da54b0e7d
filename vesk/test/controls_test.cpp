// The native controls of the factories on real wx controls inside a wrapped frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/timectrl.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "vesk/gui/Button.h"
#include "vesk/gui/CheckBox.h"
#include "vesk/gui/DateTimePicker.h"
#include "vesk/gui/Dialogs.h"
#include "vesk/gui/ScrollPanel.h"
#include "vesk/gui/SliderBar.h"
#include "vesk/gui/TabView.h"
#include "vesk/gui/TableView.h"
#include "vesk/gui/TextControls.h"
#include "vesk/gui/win32/CoreButton.h"
#include "vesk/gui/win32/CoreCheckBox.h"
#include "vesk/gui/win32/CoreDateTimePicker.h"
#include "vesk/gui/win32/DCDraw.h"
#include "vesk/gui/win32/Dialogs.h"
#include "vesk/gui/win32/CoreScrollPanel.h"
#include "vesk/gui/win32/CoreTabView.h"
#include "vesk/gui/win32/CoreTableView.h"
#include "vesk/gui/win32/CoreProgressBar.h"
#include "vesk/gui/win32/CoreTextControls.h"
#include "vesk/gui/win32/WindowSystem.h"
#include "vesk/gui/win32/WrappedWindow.h"
#include "vesk/win32/MessageWindow.h"
#include "private_display.h"
#include "pump_support.h"
#include "wx_test_support.h"
#include "xwd_support.h"
#include "test_support.h"

using namespace vesk;
using namespace vesk::gui;
using namespace vesk::gui::win32;

namespace {

// A home of the program's own: the file dialogs' GTK keeps its bookmarks, recent files and session bus address there.
const std::string& kHome = vesk::test::programTestHome("/tmp/vesk_controls_test.XXXXXX");

// GetMetric() answers a negative number where the platform has no such metric. The fallback stands
// in then, so an expected width such as text + metric(wxSYS_SMALLICON_X, 16) + 4 still comes out
// as a usable sum instead of losing a pixel to a -1.
int32_t metric(wxSystemMetric which, int32_t fallback) {
    const int value = wxSystemSettings::GetMetric(which);
    return value < 0 ? fallback : value;
}
// A namespace-scope initialiser runs before main(), so the variable is in the environment before
// GTK starts and picks its backend. The screenshots need X11, because GDK_WINDOW_XID() has no
// meaning on another backend. The int itself is just a hook to run setenv().
const int g_backend = setenv("GDK_BACKEND", "x11", 1);

// Runs the event loop until the condition holds or the time is up, and says which of the two it
// was. Callers that drop the answer rely on the expectation after it: a timeout then shows as a
// failed comparison, not as a hang.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 3000) {
    return vesk::test::pumpEvents(done, milliseconds, /*processIdle=*/false);
}
// The condition never holds, so the whole time is spent handling events. Use it where nothing can
// be observed that would end the wait, such as a click that must have no effect.
void pumpFor(int milliseconds) { pumpUntil([] { return false; }, milliseconds); }

// The small owners the controls need: a generic window that asks one factory for its core window.
template <class Factory>
class CTestOwner : public CWindow {
public:
    // The type name comes as a function pointer and is called only in makeCoreWindow(), when the
    // window system is asked. Options may be null.
    CTestOwner(const String& (*typeName)(), IValueList* options) : CWindow(nullptr, nullptr), m_typeName(typeName), m_options(P<IValueList>::share(options)) {}
    // Disposing here happens while this class is still whole and before the CWindow part is torn
    // down. The members of a derived owner, such as its listener array, are already destroyed at
    // that point.
    ~CTestOwner() override { dispose(); }
    // Kept apart from the constructor for two reasons: a virtual makeCoreWindow() of a derived
    // class cannot be reached while the base is being constructed, and tests set listeners,
    // colours or rows between create() and start() so that the new core window finds them.
    void start(IWindow* parent, const String& text) { initialize(text, parent, nullptr, nullptr); }

protected:
    // The factory is held in a local P for as long as the raw pointer from castTo() is used. The
    // last argument of create() is true exactly when no options were given, so null options and
    // the flag always agree.
    void makeCoreWindow() override {
        P<IBase> factory = getActiveWindowSystem()->getCoreWindowFactory(m_typeName());
        setCore(castTo<Factory>(factory.get())->create(this, m_options.get(), !m_options));
    }

private:
    const String& (*m_typeName)();
    P<IValueList> m_options;
};

// Listeners and callbacks are two separate routes for one click. The core window fetches both
// through the getters, so a test can fill the public members before start() or later; the
// callbacks are handed out as a copy of the vector.
class CTestButton : public CTestOwner<ICoreButtonFactory>, public virtual IButton {
public:
    CTestButton() : CTestOwner(&factory_names::coreButton, nullptr) {}
    TFrailArray<IButtonListener> listeners;
    std::vector<std::function<void(IButton*)>> callbacks;
    P<IFrailEnum> getButtonListeners() override { return listeners.getEnum(); }
    std::vector<std::function<void(IButton*)>> getClickCallbacks() override { return callbacks; }
};

// The base class is fixed to the text field's factory interface, and the text area's factory does
// not cast to that (the factory table test checks it). So makeCoreWindow() is overridden here and
// picks the interface by m_area.
class CTestLabel : public CTestOwner<ICoreTextFieldFactory>, public virtual ITextField {
public:
    explicit CTestLabel(bool area) : CTestOwner(area ? &factory_names::coreTextArea : &factory_names::coreTextField, nullptr), m_area(area) {}
    int32_t getAlignment() override { return 0; }

protected:
    void makeCoreWindow() override {
        P<IBase> factory = getActiveWindowSystem()->getCoreWindowFactory(m_area ? factory_names::coreTextArea() : factory_names::coreTextField());
        if (m_area) setCore(castTo<ICoreTextAreaFactory>(factory.get())->create(this, nullptr, true));
        else setCore(castTo<ICoreTextFieldFactory>(factory.get())->create(this, nullptr, true));
    }

private:
    bool m_area;
};

// Stands directly on CWindow because one class serves two factory interfaces, chosen by m_area.
// The options reach the core window unchanged; a list with "password" set to true is what makes
// the field a password field.
class CTestEdit : public CWindow, public virtual IEditField {
public:
    CTestEdit(bool area, IValueList* options) : CWindow(nullptr, nullptr), m_area(area), m_options(P<IValueList>::share(options)) {}
    ~CTestEdit() override { dispose(); }
    void start(IWindow* parent, const String& text) { initialize(text, parent, nullptr, nullptr); }
    TFrailArray<IEditFieldTextChangeListener> listeners;
    bool isReadOnly() override { return false; }
    // Zero means the owner asks for no character of its own; the test gives it to the core window
    // through setPasswordCharacter() instead.
    char16_t getPasswordCharacter() override { return 0; }
    P<IFrailEnum> getTextChangeListeners() override { return listeners.getEnum(); }

protected:
    void makeCoreWindow() override {
        P<IBase> factory = getActiveWindowSystem()->getCoreWindowFactory(m_area ? factory_names::coreEditArea() : factory_names::coreEditField());
        if (m_area) setCore(castTo<ICoreEditAreaFactory>(factory.get())->create(this, m_options.get(), !m_options));
        else setCore(castTo<ICoreEditFieldFactory>(factory.get())->create(this, m_options.get(), !m_options));
    }

private:
    bool m_area;
    P<IValueList> m_options;
};

// The fixed 50 of 100 puts a new gauge at half its range of 65535, rounded to 32768. The thickness
// of 1.5 counts in text line heights, so a 20 pixel line would give a preferred height of 30.
class CTestProgress : public CTestOwner<ICoreProgressBarFactory>, public virtual IProgressBar {
public:
    CTestProgress() : CTestOwner(&factory_names::coreProgressBar, nullptr) {}
    double getThickness() override { return 1.5; }
    double getValue() override { return 50; }
    double getMaximum() override { return 100; }
};


// The vector told records each setChecked() that arrives at the owner. A test can thereby tell a
// user's click, which must appear once, from a change made through the core window, which must not
// appear.
class CTestCheckBox : public CTestOwner<ICoreCheckBoxFactory>, public virtual ICheckBox {
public:
    explicit CTestCheckBox(bool checked) : CTestOwner(&factory_names::coreCheckBox, nullptr), checked(checked) {}
    bool checked;
    std::vector<bool> told;
    void setChecked(bool value) override {
        checked = value;
        told.push_back(value);
    }
    bool isChecked() override { return checked; }
};

// Assigning text directly notifies nobody. After such a change the test has to call itemChanged()
// on the core window, or the native list goes on showing the old string.
class CTestItem : public CObject, public virtual IDropListItem {
public:
    explicit CTestItem(String text) : text(std::move(text)) {}
    String text;
    void setText(const String& value) override { text = value; }
    String getText() override { return text; }
};

// The owner's side of a drop list: it holds the items and the selected index, and the core window
// reads them from here. In the tests kind 0 yields an editable wxComboBox and kind 1 a wxChoice.
// The starting index may be out of range on purpose, for example 5 with two items.
class CTestDropList : public CTestOwner<ICoreDropListFactory>, public virtual IDropList {
public:
    CTestDropList(int32_t kind, std::vector<String> texts, int32_t selected)
        : CTestOwner(&factory_names::coreDropList, nullptr), kind(kind), selected(selected) {
        for (auto& t : texts) items.push_back(create<CTestItem>(t));
    }
    int32_t kind;
    int32_t selected;
    std::vector<P<CTestItem>> items;
    // Every index handed to selectionChanged(), in order. Unlike the check box's record it also
    // holds programmatic selections, and -1 for a selection that was refused or cleared.
    std::vector<int32_t> told;
    TFrailArray<IDropListTextChangeListener> listeners;
    int32_t getListItemCount() override { return int32_t(items.size()); }
    P<IDropListItem> getListItem(int32_t index) override { return items.at(size_t(index)); }
    // Items are matched by identity, not by text, so two items with equal strings stay distinct.
    // The -1 for an unknown item is what lets the core window leave its list alone in
    // itemChanged().
    int32_t getListItemIndex(IDropListItem* item) override {
        for (size_t i = 0; i < items.size(); ++i)
            if (static_cast<IDropListItem*>(items[i].get()) == item) return int32_t(i);
        return -1;
    }
    void selectionChanged(int32_t index) override {
        selected = index;
        told.push_back(index);
    }
    int32_t getSelectedIndex() override { return selected; }
    P<IFrailEnum> getTextChangeListeners() override { return listeners.getEnum(); }
    int32_t getListKind() override { return kind; }
};

class CListTextLog : public CObject, public virtual IDropListTextChangeListener {
public:
    int calls = 0;
    void onTextChanged(IDropList*) override { ++calls; }
};

class CTestSlider : public CTestOwner<ICoreSliderBarFactory>, public virtual ISliderBar {
public:
    CTestSlider() : CTestOwner(&factory_names::coreSliderBar, nullptr) {}
    double value = 2.5, maximum = 10, step = 0.5, spacing = 0;
    std::vector<std::string> log;
    int32_t getOrientation() override { return 0; }
    double getThickness() override { return 1.5; }
    double getValue() override { return value; }
    double getMaximum() override { return maximum; }
    double getStep() override { return step; }
    double getTickSpacing() override { return spacing; }
    void setValue(double v) override {
        value = v;
        log.push_back("setValue " + std::to_string(v));
    }
    // The callback prints the value as it stands when called, not when the vector was built. An
    // entry "callback 1.500000" therefore proves that setValue() had already stored the new value.
    // The lambda captures this, so it must not be called after the slider is gone.
    std::vector<std::function<void(ISliderBar*)>> getValueChangeCallbacks() override {
        return {[this](ISliderBar*) { log.push_back("callback " + std::to_string(value)); }};
    }
};

// Each call of setSelected() is recorded without dropping repeats, because a second click on a
// chosen radio button is expected to hand over true again.
class CTestRadio : public CTestOwner<ICoreSelectFieldFactory>, public virtual ISelectField {
public:
    explicit CTestRadio(bool selected) : CTestOwner(&factory_names::coreSelectField, nullptr), selected(selected) {}
    bool selected;
    std::vector<bool> told;
    bool isSelected() override { return selected; }
    void setSelected(bool value) override {
        selected = value;
        told.push_back(value);
    }
};

class CTestTab : public CObject, public virtual ITab {
public:
    explicit CTestTab(String title) : title(std::move(title)) {}
    String title;
    String getTitle() override { return title; }
};

// The owner keeps the tabs, the selected index (-1 for none) and one content window shared by all
// tabs. The core window places that content over the page area; selectionChanged() records which
// tab and index it reported.
class CTestTabView : public CTestOwner<ICoreTabViewFactory>, public virtual ITabView {
public:
    explicit CTestTabView(std::vector<String> titles) : CTestOwner(&factory_names::coreTabView, nullptr) {
        for (auto& t : titles) tabs.push_back(create<CTestTab>(t));
    }
    std::vector<P<CTestTab>> tabs;
    int32_t selected = -1;
    // Belongs to the view and has the view as its parent at the same time, so the test gives up
    // this reference before it ends.
    P<IWindow> content;
    std::vector<std::pair<ITab*, int32_t>> told;
    int32_t getTabCount() override { return int32_t(tabs.size()); }
    P<ITab> getTab(int32_t index) override { return tabs.at(size_t(index)); }
    int32_t getTabIndex(ITab* tab) override {
        for (size_t i = 0; i < tabs.size(); ++i)
            if (static_cast<ITab*>(tabs[i].get()) == tab) return int32_t(i);
        return -1;
    }
    int32_t getSelectedIndex() override { return selected; }
    P<IWindow> getContentWindow() override { return content; }
    void selectionChanged(ITab* tab, int32_t index) override {
        selected = index;
        told.emplace_back(tab, index);
    }
};

// Does not use CTestOwner because this factory's create() takes a fourth argument, the date mode,
// which the shared makeCoreWindow() does not pass.
class CTestPicker : public CWindow, public virtual IDateTimePicker {
public:
    explicit CTestPicker(bool dateMode) : CWindow(nullptr, nullptr), m_dateMode(dateMode) {}
    ~CTestPicker() override { dispose(); }
    void start(IWindow* parent) { initialize(u"", parent, nullptr, nullptr); }
    std::vector<std::string> log;
    TFrailArray<IDateTimePickerDateTimeChangeListener> listeners;
    // The callbacks write into the same log as the CPickerLog listeners of the test, which makes
    // the order between the two groups visible. Numbers are not padded: five past three reads
    // "15:5".
    std::vector<std::function<void(IDateTimePicker*, const SDateTime&)>> getDateTimeCallbacks() override {
        return {[this](IDateTimePicker*, const SDateTime& v) { log.push_back("callback " + std::to_string(v.hour) + ":" + std::to_string(v.minute)); }};
    }
    P<IFrailEnum> getDateTimeChangeListeners() override { return listeners.getEnum(); }

protected:
    void makeCoreWindow() override {
        P<IBase> factory = getActiveWindowSystem()->getCoreWindowFactory(factory_names::coreDateTimePicker());
        setCore(castTo<ICoreDateTimePickerFactory>(factory.get())->create(this, nullptr, true, m_dateMode));
    }

private:
    bool m_dateMode;
};

// Holds a reference to someone else's log, so that log has to outlive the listener. The name tells
// several listeners apart, and the word date or time shows which mode the core window reported.
class CPickerLog : public CObject, public virtual IDateTimePickerDateTimeChangeListener {
public:
    CPickerLog(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void onDateTimeChanged(IDateTimePicker*, bool dateMode, const SDateTime& v) override {
        m_log.push_back(m_name + (dateMode ? " date " : " time ") + std::to_string(v.hour) + ":" + std::to_string(v.minute));
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// One class for both panels inside a scroll panel. As the two factories have different interfaces,
// makeCoreWindow() is overridden and chooses by m_top, while the base's template argument fits
// just the content panel.
class CTestPane : public CTestOwner<ICoreScrollContentPanelFactory> {
public:
    explicit CTestPane(bool top) : CTestOwner(top ? &factory_names::coreScrollTopPanel : &factory_names::coreScrollContentPanel, nullptr), m_top(top) {}
    // What getSizeHint() answers, whatever kind is asked for. A test overwrites it to announce a
    // content size, for instance 500 by 300, without laying anything out.
    CSizeHint hint{0, 0, true, true};
    CSizeHint getSizeHint(int32_t) override { return hint; }

protected:
    void makeCoreWindow() override {
        P<IBase> factory = getActiveWindowSystem()->getCoreWindowFactory(m_top ? factory_names::coreScrollTopPanel() : factory_names::coreScrollContentPanel());
        if (m_top) setCore(castTo<ICoreScrollTopPanelFactory>(factory.get())->create(this, nullptr, true));
        else setCore(castTo<ICoreScrollContentPanelFactory>(factory.get())->create(this, nullptr, true));
    }

private:
    bool m_top;
};

// Plays the owner in the scrolling round trip: the core window works out a clamped position and
// calls scrollTo(), the owner stores it and hands it back with setScrollPosition(), which moves
// the bars. The owner's position is thus the one that counts.
class CTestScrollPanel : public CTestOwner<ICoreScrollPanelFactory>, public virtual IScrollPanel {
public:
    CTestScrollPanel() : CTestOwner(&factory_names::coreScrollPanel, nullptr) {}
    int32_t bars = 3;
    double lineFraction = 0.3;
    CPoint position{0, 0};
    P<CTestPane> content, top;
    std::vector<std::string> log;
    int32_t getScrollBars() override { return bars; }
    double getVerticalLineFraction() override { return lineFraction; }
    double getHorizontalLineFraction() override { return lineFraction; }
    bool isWheelScrolling() override { return true; }
    // The position is stored before the core window hears of it, so anything that reads
    // getScrollPosition() during the call already sees the new one. Before the core window exists
    // the position is just kept.
    void scrollTo(const CPoint& p) override {
        position = p;
        log.push_back("scrollTo " + std::to_string(p.x) + "," + std::to_string(p.y));
        if (getCoreWindow()) castTo<ICoreScrollPanel>(getCoreWindow().get())->setScrollPosition(p);
    }
    CPoint getScrollPosition() override { return position; }
    P<IWindow> getContentPanel() override { return content; }
    P<IWindow> getTopPanel() override { return top; }
};

class CTestImageButton : public CTestOwner<ICoreImageButtonFactory>, public virtual IImageButton {
public:
    explicit CTestImageButton(P<IImage> image) : CTestOwner(&factory_names::coreImageButton, nullptr), image(std::move(image)) {}
    P<IImage> image;
    TFrailArray<IButtonListener> listeners;
    std::vector<std::function<void(IButton*)>> callbacks;
    P<IFrailEnum> getButtonListeners() override { return listeners.getEnum(); }
    std::vector<std::function<void(IButton*)>> getClickCallbacks() override { return callbacks; }
    P<IImage> getImage() override { return image; }
};

// Colour values carry red in the lowest byte, so 0x0000FF is red here, although the image's pixels
// lie in memory as blue, green, red, alpha. Alpha 1.0 makes the square opaque, so no background
// shows through.
P<IImage> redSquare(int32_t side) {
    auto image = create<CRGBAImage>(CImageSize{side, side}, formatBGRA32());
    image->fill(0x0000FF, 1.0);
    return image;
}

// Bytes are in BGRA order, so p[2] is red. The limits leave room for small rounding while pixels
// with much green or blue fail: (0, 0, 255) passes, white (255, 255, 255) does not.
bool isRed(const uint8_t* p) { return p[2] > 200 && p[1] < 60 && p[0] < 60; }

// The columns of a rendered picture that hold red pixels: first and last, -1 for none.
std::pair<int32_t, int32_t> redColumns(CDIBDraw& draw) {
    // The image is held by a P for the whole scan because the row pointers lead into its memory. A
    // 16 pixel square drawn at x = 5 gives {5, 20}: both ends are inclusive.
    P<IRGBAImage> image = draw.getImage();
    const CImageSize size = image->getSize();
    int32_t first = -1, last = -1;
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x)
            if (isRed(image->getFirstRow() + intptr_t(y) * image->getStride() + 4 * x)) {
                // The smallest column over all rows is wanted, so a later row may still move first
                // to the left; the test for a negative value takes the first hit of all.
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
            }
    return {first, last};
}

class CTestFilter : public CObject, public virtual IFileDialogFilter {
public:
    CTestFilter(String description, std::vector<String> patterns) : description(std::move(description)), patterns(std::move(patterns)) {}
    String description;
    std::vector<String> patterns;
    String getDescription() override { return description; }
    // Builds a new list on each call, so every caller gets an enumeration that begins at the first
    // pattern, even if an earlier one was read to its end.
    P<IEnum> getPatterns() override {
        P<IArray> list = createArray();
        for (const String& p : patterns) list->add(p.get());
        return list->getEnum();
    }
};

// Drives the next dialog titled so with xdotool from outside the modal loop: waits for its window,
// focuses it and types; a dialog still open some seconds later is cancelled, so no test can hang.
void driveDialog(const std::string& title, const std::string& keys, int settleMs = 700) {
    // Only the window found first is cancelled later: a following dialog of the same title is a new one.
    const std::string script = "(w=$(timeout 20 xdotool search --sync --onlyvisible --name '^" + title + "$' | head -1); sleep " +
                               std::to_string(settleMs / 1000.0) + "; xdotool windowfocus --sync $w; xdotool key --delay 120 " + keys +
                               "; sleep 6; xdotool getwindowname $w && xdotool windowfocus $w key Escape Escape) </dev/null >/dev/null 2>&1 &";
    // The trailing & sends the subshell to the background, so system() returns at once and the
    // status says merely that the shell started. That is why this must be called before the
    // blocking show(). The title goes into single quotes and is used as a pattern: it must hold no
    // quote and no pattern characters.
    ASSERT_EQ(std::system(script.c_str()), 0);
}

// Turns the dialog's files into plain paths in the dialog's own order, so a comparison checks the
// order as well as the names.
std::vector<std::string> pathsOf(IFileDialog* dialog) {
    std::vector<std::string> out;
    for (P<IConstEnum> e = dialog->getFiles(); e->hasMore();)
        out.push_back(pathFromURI(dynamic_cast<const IURI*>(e->nextConst().get()), false).toStdString());
    return out;
}

// A folder of its own for each test, removed with everything in it when the object goes out of
// scope, also when an ASSERT leaves the test early.
struct CTempFolder {
    CTempFolder() {
        // mkdtemp() replaces the X characters in the buffer it is given, so the pattern has to be
        // a writable string of our own. The result points into that buffer and is copied to path
        // before the pattern is destroyed.
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk_dialogs_XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~CTempFolder() { std::filesystem::remove_all(path); }
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
    // is complete before a dialog lists the folder.
    void touch(const std::string& name) const { std::ofstream(path + "/" + name) << "x"; }
    // The slash at the end marks the path as a folder; the tests expect the dialogs to give
    // folders back in the same form.
    P<IURI> uri() const { return uriFromPath(String::fromStdString(path + "/")); }
    std::string path;
};

class CTestLength : public CObject, public virtual ITableLength {
public:
    explicit CTestLength(int32_t pixels) : pixels(pixels) {}
    int32_t pixels;
    int32_t getPixels(IWindow*) override { return pixels; }
};

// A null minimum or maximum means that this side is not limited, and both start out null.
class CTestLimits : public CObject, public virtual ITableWidthLimits {
public:
    P<ITableLength> minimum, maximum;
    P<ITableLength> getMinimum() override { return minimum; }
    P<ITableLength> getMaximum() override { return maximum; }
};

// Title and limits may be changed directly, which tells the core window nothing.
// computeColumnWidth() sees the change the next time it is called, but the width of the native
// column stays until columnWidthChanged().
class CTestColumn : public CObject, public virtual ITableColumn {
public:
    CTestColumn(String title, int32_t mode, int32_t subItem) : title(std::move(title)), mode(mode), subItem(subItem) {}
    String title;
    int32_t mode, subItem;
    P<ITableWidthLimits> limits;
    String getTitle() override { return title; }
    int32_t getWidthMode() override { return mode; }
    P<ITableWidthLimits> getWidthLimits() override { return limits; }
    int32_t getSubItemIndex() override { return subItem; }
};

// A row as the table sees it. The text is the same for every column. The vector told keeps the raw
// arguments of each setState(), so a test can check which bits were said to have changed as well
// as the resulting state.
class CTestRow : public CObject, public virtual ITableRow {
public:
    explicit CTestRow(String text) : text(std::move(text)) {}
    String text;
    P<IIcon> icon;
    int32_t state = 0;
    std::vector<std::pair<int32_t, int32_t>> told;
    P<IBase> data;
    String getText(int32_t) override { return text; }
    P<IIcon> getIcon() override { return icon; }
    // Only the bits in the mask are taken over: with state 1, setState(2, 2) gives 3, and
    // setState(0, 1) then gives 2. A mask of -1 replaces the whole state. The call is recorded
    // with its mask first, because the check table test recognises a toggle by the -1.
    void setState(int32_t s, int32_t changed) override {
        told.emplace_back(s, changed);
        if (changed == -1) state = s;
        else state = (state & ~changed) | (s & changed);
    }
    int32_t getState(int32_t mask) override { return state & mask; }
    // A slot for an object the core window attaches to the row. The row shares ownership and never
    // looks inside, so a test can put a foreign object there.
    void setCoreData(IBase* d) override { data = P<IBase>::share(d); }
    P<IBase> getCoreData() override { return data; }
};

// Keeps bare pointers for comparing identities; they stay good for as long as the table owner
// holds its rows.
class CRowClickLog : public CObject, public virtual ITableViewRowClickListener {
public:
    std::vector<ITableRow*> rows;
    void onRowClicked(ITableView*, ITableRow* row) override { rows.push_back(row); }
};

// Common owner of the plain and the check table, which differ in the owner interface and the
// factory interface. Rows and columns live in public vectors: a test edits them and then calls the
// matching method of the core window, because the vectors announce nothing.
template <class Interface, class Factory>
class CTestTableOwner : public CWindow, public virtual Interface {
public:
    CTestTableOwner(const String& (*typeName)(), std::vector<P<CTestColumn>> columns, std::vector<P<CTestRow>> rows)
        : CWindow(nullptr, nullptr), columns(std::move(columns)), rows(std::move(rows)), m_typeName(typeName) {}
    ~CTestTableOwner() override { dispose(); }
    void start(IWindow* parent) { initialize(u"", parent, nullptr, nullptr); }
    std::vector<P<CTestColumn>> columns;
    std::vector<P<CTestRow>> rows;
    bool images = true;
    TFrailArray<ITableViewRowClickListener> listeners;
    P<IBase> passOn() override { return nullptr; }
    bool isShowingImages() override { return images; }
    int32_t getColumnCount() override { return int32_t(columns.size()); }
    // An index outside the columns gives null rather than an exception, and getRow() does the
    // same. The drop list and the tab view use at() instead, which throws.
    P<ITableColumn> getColumn(int32_t i) override { return i >= 0 && i < int32_t(columns.size()) ? columns[size_t(i)] : nullptr; }
    int32_t getColumnIndex(ITableColumn* c) override {
        for (size_t i = 0; i < columns.size(); ++i)
            if (static_cast<ITableColumn*>(columns[i].get()) == c) return int32_t(i);
        return -1;
    }
    int32_t getRowCount() override { return int32_t(rows.size()); }
    P<ITableRow> getRow(int32_t i) override { return i >= 0 && i < int32_t(rows.size()) ? rows[size_t(i)] : nullptr; }
    // Rows are compared by address of their interface, so rows with the same text are told apart;
    // 10000 rows that all read "cell" still have distinct indexes.
    int32_t getRowIndex(ITableRow* r) override {
        for (size_t i = 0; i < rows.size(); ++i)
            if (static_cast<ITableRow*>(rows[i].get()) == r) return int32_t(i);
        return -1;
    }
    P<IFrailEnum> getRowClickListeners() override { return listeners.getEnum(); }

protected:
    void makeCoreWindow() override {
        P<IBase> factory = getActiveWindowSystem()->getCoreWindowFactory(m_typeName());
        setCore(castTo<Factory>(factory.get())->create(this, nullptr, true));
    }

private:
    const String& (*m_typeName)();
};

using CTestTableView = CTestTableOwner<ITableView, ICoreTableViewFactory>;

// Both icons are null unless a test sets them. With just the unchecked one set, the table is
// expected to report no state images, so the two are used as a pair or not at all.
class CTestCheckTableView : public CTestTableOwner<ICheckTableView, ICoreCheckTableViewFactory> {
public:
    CTestCheckTableView(std::vector<P<CTestColumn>> columns, std::vector<P<CTestRow>> rows)
        : CTestTableOwner(&factory_names::coreCheckTableView, std::move(columns), std::move(rows)) {}
    P<IIcon> unchecked, checked;
    P<IIcon> getUncheckedIcon() override { return unchecked; }
    P<IIcon> getCheckedIcon() override { return checked; }
};

std::vector<P<CTestRow>> makeRows(const std::vector<String>& texts) {
    std::vector<P<CTestRow>> rows;
    for (const String& t : texts) rows.push_back(create<CTestRow>(t));
    return rows;
}

// An opaque white icon of 16 by 16 pixels, 4 bytes each, 1024 bytes in all. Every call makes a
// separate icon, so two icons that look alike still count as two images in the table.
P<IIcon> makeIcon() {
    vesk::win32::IconPixels pixels;
    pixels.width = pixels.height = 16;
    pixels.bgra.assign(16 * 16 * 4, 0xFF);
    return create<vesk::win32::CIcon>(vesk::win32::createIconHandle(std::move(pixels)), true);
}

// Several of these share one log, so the order of the entries is the order in which the listeners
// were called. The log must outlive them.
class CClickLog : public CObject, public virtual IButtonListener {
public:
    CClickLog(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void buttonClicked(IButton*) override { m_log.push_back(m_name); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class CTextLog : public CObject, public virtual IEditFieldTextChangeListener {
public:
    int calls = 0;
    void textChanged(IEditField*) override { ++calls; }
};

// Gives each test a visible top-level frame and its wrapper, which serves as the parent of the
// controls. Real pointer input is used, so the frame has to be on the screen and laid out before
// anything is clicked.
class ControlsTest : public ::testing::Test {
protected:
    // A frame that does not appear makes the assertion fail, and googletest then skips the test
    // body but still runs TearDown(). By then wrapped is still empty, and resetting it does no
    // harm.
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "vesk", wxPoint(10, 20), wxSize(400, 300));
        frame->Show();
        ASSERT_TRUE(pumpUntil([&] { return frame->IsShownOnScreen(); }));
        wrapped = makeWrappedWindow(frame);
    }
    // The wrapper goes first because it stands for the frame. Destroy() on a top-level window does
    // not delete it on the spot, so events are handled for a moment before the next test makes its
    // own frame.
    void TearDown() override {
        wrapped.reset();
        frame->Destroy();
        pumpFor(50);
    }
    static wxWindow* hwndOf(IWindow* window) { return castTo<IWin32CoreWindow>(window->getCoreWindow().get())->getHWND(); }
    // Clicks the middle of the native window with the real pointer. The pause lets the move arrive
    // before the button press; the wait ends as soon as the effect is seen and after 1.5 seconds
    // at the latest. No result comes back, so the caller must check the effect itself.
    void click(IWindow* window, const std::function<bool()>& seen) {
        wxWindow* hwnd = hwndOf(window);
        const wxSize size = hwnd->GetSize();
        simulator.MouseMove(hwnd->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
        pumpFor(50);
        simulator.MouseClick();
        pumpUntil(seen, 1500);
    }

    wxFrame* frame = nullptr;
    P<CWrappedWindow> wrapped;
    wxUIActionSimulator simulator;
};
}  // namespace

// Builds the window system by itself and compares every factory with every interface. The
// interface a name promises must be there and no other, because the owners cast the factory they
// get without asking first.
TEST(ControlFactoriesTest, EachTypeNameCastsToItsRowOnly) {
    auto system = create<CWindowSystem>();
    system->registerCoreWindowFactories();
    using Check = bool (*)(IBase*);
    struct Row {
        const String& (*name)();
        Check isIt;
    };
// The lambdas capture nothing, so they convert to the plain function pointer Check. That puts an
// interface type, which cannot be stored as data, into a table row.
#define VESK_ROW(name, Interface) {&factory_names::name, [](IBase* f) { return dynamicCast<Interface>(f) != nullptr; }}
    const std::vector<Row> rows = {
        VESK_ROW(coreButton, ICoreButtonFactory), VESK_ROW(coreImageButton, ICoreImageButtonFactory),
        VESK_ROW(coreTextField, ICoreTextFieldFactory), VESK_ROW(coreTextArea, ICoreTextAreaFactory),
        VESK_ROW(coreEditField, ICoreEditFieldFactory), VESK_ROW(coreEditArea, ICoreEditAreaFactory),
        VESK_ROW(coreTableView, ICoreTableViewFactory), VESK_ROW(coreCheckTableView, ICoreCheckTableViewFactory),
        VESK_ROW(coreCheckBox, ICoreCheckBoxFactory), VESK_ROW(coreScrollPanel, ICoreScrollPanelFactory),
        VESK_ROW(coreScrollContentPanel, ICoreScrollContentPanelFactory), VESK_ROW(coreScrollTopPanel, ICoreScrollTopPanelFactory), VESK_ROW(coreDropList, ICoreDropListFactory),
        VESK_ROW(coreProgressBar, ICoreProgressBarFactory), VESK_ROW(coreSliderBar, ICoreSliderBarFactory),
        VESK_ROW(fileDialog, IFileDialogFactory), VESK_ROW(folderDialog, IFolderDialogFactory), VESK_ROW(messageBox, IMessageBoxFactory),
        VESK_ROW(coreDateTimePicker, ICoreDateTimePickerFactory), VESK_ROW(coreSelectField, ICoreSelectFieldFactory), VESK_ROW(coreTabView, ICoreTabViewFactory),
    };
#undef VESK_ROW
    // Only the diagonal may match. As an example, the factory of coreTextArea must not cast to
    // ICoreTextFieldFactory, even though the two controls are close relatives.
    for (size_t i = 0; i < rows.size(); ++i) {
        P<IBase> factory = system->getCoreWindowFactory(rows[i].name());
        for (size_t j = 0; j < rows.size(); ++j)
            EXPECT_EQ(rows[j].isIt(factory.get()), i == j) << rows[i].name().toStdString() << " as row " << j;
    }
}

TEST_F(ControlsTest, ButtonTextsKeepTheirAmpersandsAndClicksReachListenersNewestFirst) {
    std::vector<std::string> log;
    auto button = create<CTestButton>();
    // The locals hold both listeners until the end of the test, so the one registered with
    // addFrail() is still there when the click arrives.
    auto older = create<CClickLog>(log, "older"), newer = create<CClickLog>(log, "newer");
    button->listeners.add(older.get());
    button->listeners.addFrail(newer.get());
    button->callbacks.push_back([&](IButton*) { log.push_back("signal 1"); });
    button->callbacks.push_back([&](IButton*) { log.push_back("signal 2"); });
    button->start(wrapped.get(), u"a&b");
    button->setRect(CRect{20, 20, 120, 40});
    auto* core = castTo<ICoreButton>(button->getCoreWindow().get());
    ASSERT_NE(core, nullptr);
    auto* native = dynamic_cast<wxButton*>(hwndOf(button.get()));
    ASSERT_NE(native, nullptr);
    // wx treats a single & in a label as the mark of a shortcut key, and GetLabelText() returns
    // the label without such marks. If the core window did not double the character, "a&b" would
    // read "ab" here.
    EXPECT_EQ(native->GetLabelText(), "a&b");
    EXPECT_EQ(core->getText().toStdString(), "a&b");
    // A text that already holds two ampersands must come back with two, so each one is doubled on
    // its own and nothing is taken for an existing escape.
    core->setText(u"a&&b");
    EXPECT_EQ(core->getText().toStdString(), "a&&b");
    EXPECT_EQ(native->GetLabelText(), "a&&b");

    // Gives GTK time to lay the button out; before that the centre computed by click() could lie
    // somewhere else on the screen.
    pumpFor(100);
    click(button.get(), [&] { return log.size() >= 4; });
    // Listeners run in reverse order of registration, whichever of the two ways they were added,
    // and before any callback. The callbacks keep the order of their vector.
    EXPECT_EQ(log, (std::vector<std::string>{"newer", "older", "signal 1", "signal 2"}));
    EXPECT_EQ(core->computePreferredSize(2), (CSizeHint{-1, -1, true, true}));
}

TEST_F(ControlsTest, LabelsAlignAndWrapAsAsked) {
    auto field = create<CTestLabel>(false);
    field->start(wrapped.get(), u"x & y");
    auto* core = castTo<ICoreTextField>(field->getCoreWindow().get());
    EXPECT_EQ(dynamicCast<ICoreTextArea>(field->getCoreWindow().get()), nullptr);
    EXPECT_EQ(core->getText().toStdString(), "x & y");
    EXPECT_EQ(dynamic_cast<wxStaticText*>(hwndOf(field.get()))->GetLabelText(), "x & y");
    // Values outside 0 to 2 fall back to 0. The -1 stands last, so the label is left aligned again
    // when its GTK alignment is checked to be 0.0 below.
    const struct {
        int32_t set, read;
    } alignments[] = {{0, 0}, {1, 1}, {2, 2}, {7, 0}, {-1, 0}};
    for (const auto& a : alignments) {
        core->setAlignment(a.set);
        EXPECT_EQ(core->getAlignment(), a.read) << a.set;
    }
    GtkLabel* label = GTK_LABEL(hwndOf(field.get())->GetHandle());
    EXPECT_FALSE(gtk_label_get_line_wrap(label));
    EXPECT_FLOAT_EQ(gtk_label_get_xalign(label), 0.0f);

    auto area = create<CTestLabel>(true);
    area->start(wrapped.get(), u"one two");
    castTo<ICoreTextArea>(area->getCoreWindow().get());
    EXPECT_TRUE(gtk_label_get_line_wrap(GTK_LABEL(hwndOf(area.get())->GetHandle())));

    // Half the width of the long word cannot hold that word, whatever the font. It then gets a
    // line of its own and is not split, so "a", the word and "b" make 3 lines. A width of 0 means
    // no wrapping, "\r\n" counts as one line break, and an empty text still has one line.
    const int32_t word = measureTextExtent(u"supercalifragilistic", nullptr).width;
    const struct {
        const char16_t* text;
        int32_t width;
        int32_t lines;
    } wraps[] = {
        {u"", 100, 1},
        {u"one two three", 0, 1},
        {u"a supercalifragilistic b", word / 2, 3},
        {u"a\nb", 1000, 2},
        {u"a\r\nb", 1000, 2},
        {u"one two", 1000, 1},
    };
    for (const auto& w : wraps)
        EXPECT_EQ(CCoreTextArea::countWrappedLines(w.text, w.width, nullptr), w.lines) << String(w.text).toStdString();
}

// The window's own background reaches the native label and field, which paint their own: set before the
// native window is made and after, and given back to the theme.
TEST_F(ControlsTest, NativeTextTakesTheOwnBackground) {
    auto label = create<CTestLabel>(false);
    // Set before start(), when there is no native window yet: the window has to remember the
    // colour and apply it on creation. Red sits in the low byte, hence wxColour(255, 0, 0) below.
    label->setBackgroundColor(CColor(0x0000FF));  // red
    label->start(wrapped.get(), u"coloured");
    auto edit = create<CTestEdit>(false, nullptr);
    edit->start(wrapped.get(), u"typed");
    // The other order: the native field exists already and has to take the colour at once.
    edit->setBackgroundColor(CColor(0xFF0000));  // blue
    EXPECT_EQ(hwndOf(label.get())->GetBackgroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(hwndOf(edit.get())->GetBackgroundColour(), wxColour(0, 0, 255));

    // On the screen: the label's box is painted in it.
    wxWindow* native = hwndOf(label.get());
    // Sizes the native window directly. The box of 120 by 30 leaves the probed point at (115, 26)
    // well to the lower right of the short text, which starts at the left.
    native->SetSize(wxRect(10, 10, 120, 30));
    native->Refresh();
    pumpFor(300);
    GdkWindow* top = gtk_widget_get_window(frame->GetHandle());
    const vesk::test::CScreenshot shot = vesk::test::takeScreenshot(GDK_WINDOW_XID(top));
    // Without a picture the check of the painted colour is left out and the rest of the test goes
    // on, as the colour was already compared on the wx side. The picture begins at the frame's
    // window, so its origin is taken off the label's screen position.
    if (shot.width > 0) {
        int originX = 0, originY = 0;
        gdk_window_get_origin(top, &originX, &originY);
        const wxPoint at = native->GetScreenPosition();
        // A corner, away from the text.
        EXPECT_EQ(shot.at(at.x - originX + 115, at.y - originY + 26), 0xFF0000u);
    }

    // The reset must drop the colour rather than set some default one: UseBackgroundColour() turns
    // false, and the theme decides again.
    edit->getCoreWindow()->resetBackgroundColor();
    EXPECT_FALSE(hwndOf(edit.get())->UseBackgroundColour()) << "the theme's colour again";
    label->getCoreWindow()->setBackgroundColor(CColor(0x00FF00));
    EXPECT_EQ(hwndOf(label.get())->GetBackgroundColour(), wxColour(0, 255, 0));
}

// The window's foreground colour reaches the native label and field, which draw their own text; a native
// window destroyed by someone else is told to its owner, which lets the core window go and keeps its text.
TEST_F(ControlsTest, NativeTextTakesTheForegroundAndAGoneNativeWindowIsToldToItsOwner) {
    auto label = create<CTestLabel>(false);
    // The stored colour is applied while the native control is being made; the second half,
    // through the core window, checks the change of a control that is already there.
    label->setForegroundColor(CColor(0x0000FF));  // red
    label->start(wrapped.get(), u"coloured");
    auto edit = create<CTestEdit>(false, nullptr);
    edit->setForegroundColor(CColor(0xFF0000));  // blue
    edit->start(wrapped.get(), u"typed");
    EXPECT_EQ(hwndOf(label.get())->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(hwndOf(edit.get())->GetForegroundColour(), wxColour(0, 0, 255));
    label->getCoreWindow()->setForegroundColor(CColor(0x00FF00));
    EXPECT_EQ(hwndOf(label.get())->GetForegroundColour(), wxColour(0, 255, 0));
    edit->getCoreWindow()->resetForegroundColor();
    EXPECT_FALSE(hwndOf(edit.get())->UseForegroundColour()) << "the theme's colour again";

    wxWindow* native = hwndOf(label.get());
    // A child window is deleted by Destroy() at once, so the owner must know of it without any
    // event being pumped. The native pointer is dangling from here on; the later check fetches the
    // new window with hwndOf().
    native->Destroy();
    EXPECT_FALSE(label->hasCoreWindow());
    EXPECT_EQ(label->getText().toStdString(), "coloured");
    // The owner alone is enough to make a new core window: the text was kept when the old one
    // went, and the new native label shows it again.
    label->createCoreWindow();
    ASSERT_TRUE(label->hasCoreWindow());
    EXPECT_EQ(dynamic_cast<wxStaticText*>(hwndOf(label.get()))->GetLabelText(), "coloured");
}

TEST_F(ControlsTest, EditFieldsConvertLineEndsAndOnlyPasswordFieldsTakeTheCharacter) {
    auto area = create<CTestEdit>(true, nullptr);
    area->start(wrapped.get(), u"a\r\nb");
    auto* core = castTo<ICoreEditArea>(area->getCoreWindow().get());
    EXPECT_EQ(core->getText().toStdString(), "a\nb");
    // Line ends are turned into "\n" on the way in, so "a\r\nb" and "a\nb" end up the same, and
    // reading gives "\n" in both cases.
    core->setText(u"a\nb");
    EXPECT_EQ(core->getText().toStdString(), "a\nb");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(hwndOf(area.get()))->GetValue(), "a\nb");

    auto plain = create<CTestEdit>(false, nullptr);
    plain->start(wrapped.get(), u"");
    auto* plainCore = castTo<ICoreEditField>(plain->getCoreWindow().get());
    EXPECT_EQ(dynamicCast<ICoreEditArea>(plain->getCoreWindow().get()), nullptr);
    GtkEntry* plainEntry = GTK_ENTRY(hwndOf(plain.get())->GetHandle());
    // The usual character depends on GTK and its theme, so it is read first and compared with
    // itself. On a field without the password option the call must change nothing.
    const gunichar before = gtk_entry_get_invisible_char(plainEntry);
    plainCore->setPasswordCharacter(u'#');
    EXPECT_EQ(gtk_entry_get_invisible_char(plainEntry), before);

    // The option has to be there when the core window is created, because it decides the kind of
    // native field; setting the character later then takes effect.
    auto options = create<CValueList>();
    options->setBool(u"password", true);
    auto secret = create<CTestEdit>(false, options.get());
    secret->start(wrapped.get(), u"");
    castTo<ICoreEditField>(secret->getCoreWindow().get())->setPasswordCharacter(u'#');
    EXPECT_EQ(gtk_entry_get_invisible_char(GTK_ENTRY(hwndOf(secret.get())->GetHandle())), gunichar('#'));

    // Text changes reach the listeners; the minimum size is "MMM" in the frame, the preferred grows with the text.
    auto log = create<CTextLog>();
    plainCore->addTextChangeListener(log.get());
    plainCore->setText(u"changed");
    // A text set by the program counts as a change here and is told exactly once, unlike in the
    // drop list, where only the user's edits are told.
    EXPECT_EQ(log->calls, 1);
    // Size kind 0 is the minimum and 1 the preferred size. The minimum comes from the fixed sample
    // "MMM" plus the field's own border, so it stays the same however long the text gets.
    const CSizeHint least = plainCore->computePreferredSize(0);
    EXPECT_EQ(least.width, plainCore->getWindowSizeForContentSize(measureTextExtent(u"MMM", nullptr)).width);
    plainCore->setText(u"a rather longer text than three letters");
    EXPECT_GT(plainCore->computePreferredSize(1).width, least.width);
    EXPECT_EQ(plainCore->computePreferredSize(0).width, least.width);
}

// 50 of 100 is 0.5 * 65535 = 32767.5, rounded to 32768. Values above the maximum stop at 65535. A
// maximum that is zero, negative or not a number gives 0, so no division by it can reach the
// gauge. NAN as a value gives 0 too.
TEST(ProgressBarTest, PositionsStayInTheGaugesRange) {
    const struct {
        double value, maximum;
        int32_t position;
    } cases[] = {
        {50, 100, 32768}, {150, 100, 65535}, {0, 100, 0},       {50, 0, 0},          {-5, 100, 0},
        {5, -100, 0},     {NAN, 100, 0},     {50, NAN, 0},      {0.001, 1e12, 0},    {1e12, 1e12, 65535},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCoreProgressBar::positionOf(c.value, c.maximum), c.position) << c.value << " of " << c.maximum;
}

TEST_F(ControlsTest, ProgressBarMovesTheGauge) {
    auto bar = create<CTestProgress>();
    bar->start(wrapped.get(), u"");
    auto* core = castTo<ICoreProgressBar>(bar->getCoreWindow().get());
    auto* gauge = dynamic_cast<wxGauge*>(hwndOf(bar.get()));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->GetRange(), 65535);
    EXPECT_EQ(gauge->GetValue(), 32768);
    core->setValue(150);
    EXPECT_EQ(gauge->GetValue(), 65535);
    // The value is still 150 at this point. With a maximum of 0 there is no meaningful share, and
    // the gauge goes to 0 instead of staying full.
    core->setMaximum(0);
    EXPECT_EQ(gauge->GetValue(), 0);
    // The product is cut to whole pixels, not rounded: a line of 17 pixels gives 25.5 and so a
    // height of 25.
    EXPECT_EQ(core->computePreferredSize(0).height, int32_t(measureTextExtent(u"", nullptr).height * 1.5));
}

TEST_F(ControlsTest, CheckBoxTouchesTheControlOnlyOnChangesAndTellsClicksOnce) {
    auto box = create<CTestCheckBox>(false);
    box->start(wrapped.get(), u"check");
    box->setRect(CRect{20, 20, 120, 30});
    auto* core = castTo<ICoreCheckBox>(box->getCoreWindow().get());
    EXPECT_EQ(dynamicCast<ICoreDropList>(box->getCoreWindow().get()), nullptr);
    auto* native = dynamic_cast<wxCheckBox*>(hwndOf(box.get()));
    ASSERT_NE(native, nullptr);
    // The control is changed behind the core's back: a second setChecked(true) must not touch it.
    core->setChecked(true);
    EXPECT_TRUE(native->GetValue());
    // Makes the control differ from the state the core window remembers. The next setChecked(true)
    // compares with that remembered state, sees no change and leaves the control unticked.
    native->SetValue(false);
    core->setChecked(true);
    EXPECT_FALSE(native->GetValue());
    // Reading asks the control itself and brings the remembered state in line with it. That is why
    // the same setChecked(true) has an effect on the next line but had none two steps earlier.
    EXPECT_FALSE(core->isChecked());
    core->setChecked(true);
    EXPECT_TRUE(native->GetValue());
    EXPECT_TRUE(box->told.empty());

    pumpFor(100);
    click(box.get(), [&] { return !box->told.empty(); });
    // The box was ticked by the program, so one click unticks it: the owner is handed false, once.
    // None of the earlier setChecked() calls may be in the record.
    EXPECT_EQ(box->told, std::vector<bool>{false});
    EXPECT_FALSE(core->isChecked());
    const CSize text = core->getTextExtent(u"check", nullptr, 0, 0);
    EXPECT_EQ(core->computePreferredSize(0).width, text.width + metric(wxSYS_SMALLICON_X, 16) + 4);
    EXPECT_EQ(core->computePreferredSize(2), (CSizeHint{-1, -1, true, true}));

    auto ticked = create<CTestCheckBox>(true);
    ticked->start(wrapped.get(), u"");
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(hwndOf(ticked.get()))->GetValue());
}

TEST_F(ControlsTest, DropListKeepsItsLayoutRectangleAndSelection) {
    auto list = create<CTestDropList>(0, std::vector<String>{u"one", u"two", u"three"}, 1);
    list->start(wrapped.get(), u"");
    auto* core = castTo<ICoreDropList>(list->getCoreWindow().get());
    auto* native = dynamic_cast<wxComboBox*>(hwndOf(list.get()));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetCount(), 3u);
    EXPECT_EQ(native->GetSelection(), 1);
    // The starting selection is reported back to the owner once while the control is being filled,
    // so this first entry is there before anyone has clicked.
    EXPECT_EQ(list->told, std::vector<int32_t>{1});

    const int32_t line = core->getTextExtent(u"", nullptr, 0, 0).height;
    // The height given is that of the closed field, while the native window is made taller by 20
    // text lines for the opened list. With a line of 17 pixels it is 24 + 340 = 364 high.
    // getRect() and getSize() must still answer with the 24 asked for, or each layout pass would
    // make the list grow.
    core->setRect(CRect{10, 20, 150, 24});
    EXPECT_EQ(core->getRect(), (CRect{10, 20, 150, 24}));
    EXPECT_EQ(core->getSize(), (CSize{150, 24}));
    EXPECT_EQ(hwndOf(list.get())->GetSize().y, 24 + 20 * line);

    // A changed selected item keeps its selection; one the owner does not know changes nothing.
    list->items[1]->text = u"zwei";
    EXPECT_EQ(core->itemChanged(list->items[1].get()), 1);
    EXPECT_EQ(native->GetString(1), "zwei");
    EXPECT_EQ(native->GetSelection(), 1);
    EXPECT_EQ(native->GetCount(), 3u);
    auto stranger = create<CTestItem>(u"x");
    EXPECT_EQ(core->itemChanged(stranger.get()), -1);

    // Indexes the control lacks are refused before wx sees them.
    list->told.clear();
    // There are 3 items, so 7 is no index: the selection is cleared and the owner told -1, not 7.
    // A negative index ends the same way.
    core->setSelectedIndex(7);
    EXPECT_EQ(list->told, std::vector<int32_t>{-1});
    core->setSelectedIndex(-3);
    EXPECT_EQ(list->told.back(), -1);
    // Inserting is allowed at 0 up to the count, here 3, and removing at 0 up to one less.
    // Position 9 is neither, and the list stays as it is.
    core->itemInserted(9, stranger.get());
    core->itemRemoved(stranger.get(), 9);
    EXPECT_EQ(native->GetCount(), 3u);
    // An index equal to the count appends.
    core->itemInserted(3, stranger.get());
    EXPECT_EQ(native->GetString(3), "x");
    // The index decides what is removed, not the item passed along: the item here belongs to the
    // last entry, yet the first one goes and "zwei" moves up to 0.
    core->itemRemoved(stranger.get(), 0);
    EXPECT_EQ(native->GetString(0), "zwei");

    // Only the user's edits reach the text-change listeners.
    auto log = create<CListTextLog>();
    core->addTextChangeListener(log.get());
    core->setSelectedIndex(0);
    EXPECT_EQ(log->calls, 0);
    native->SetValue("typed");  // wx sends this as the entry's own change
    EXPECT_EQ(log->calls, 1);
    EXPECT_TRUE(core->removeTextChangeListener(log.get()));

    core->allItemsRemoved();
    EXPECT_EQ(native->GetCount(), 0u);
    // With no items left there is no text to measure, so the minimum consists of the arrow's
    // width, the two edges and 8 pixels of padding.
    EXPECT_EQ(core->computePreferredSize(0).width, metric(wxSYS_VSCROLL_X, 16) + 2 * metric(wxSYS_EDGE_X, 2) + 8);
}

TEST_F(ControlsTest, PlainDropListNeverTellsTextChanges) {
    // Index 5 does not exist in a list of two, so the control starts without a selection and the
    // owner's own index is corrected to -1.
    auto list = create<CTestDropList>(1, std::vector<String>{u"a", u"b"}, 5);
    auto log = create<CListTextLog>();
    list->listeners.add(log.get());
    list->start(wrapped.get(), u"");
    auto* native = dynamic_cast<wxChoice*>(hwndOf(list.get()));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(list->told, std::vector<int32_t>{-1});
    EXPECT_EQ(native->GetSelection(), wxNOT_FOUND);
    auto* core = castTo<ICoreDropList>(list->getCoreWindow().get());
    core->setSelectedIndex(1);
    // Replacing an entry could lose the selection in the native list. The core window has to
    // select it again, and must not report a text change for it.
    list->items[1]->text = u"B";
    core->itemChanged(list->items[1].get());
    EXPECT_EQ(native->GetString(1), "B");
    EXPECT_EQ(native->GetSelection(), 1);
    EXPECT_EQ(log->calls, 0);
}

// The count is the maximum divided by the step, 10 / 0.5 = 20, capped at 32767. A step that is
// zero, negative or not a number gives the finest division, 32767; a maximum that is negative or
// not a number gives 0 positions.
TEST(SliderBarTest, PositionsCountTheStepsAndStayInRange) {
    const struct {
        double maximum, step;
        int32_t count;
    } counts[] = {{10, 0.5, 20}, {10, 0, 32767}, {10, -1, 32767}, {1e12, 0.001, 32767}, {-10, 1, 0}, {NAN, 1, 0}, {10, NAN, 32767}};
    for (const auto& c : counts) EXPECT_EQ(CCoreSliderBar::positionCountOf(c.maximum, c.step), c.count) << c.maximum << " by " << c.step;
    // The position is the value's share of the maximum times the count: 2.5 / 10 * 20 = 5. The
    // last row overflows to infinity in the division and must still end at the count.
    const struct {
        double value, maximum;
        int32_t count, position;
    } positions[] = {{2.5, 10, 20, 5}, {0, 10, 20, 0}, {5, 0, 20, 0}, {50, 10, 20, 20}, {-1, 10, 20, 0}, {NAN, 10, 20, 0}, {1e300, 1e-300, 32767, 32767}};
    for (const auto& p : positions)
        EXPECT_EQ(CCoreSliderBar::positionOf(p.value, p.maximum, p.count), p.position) << p.value << " of " << p.maximum;
    // A spacing of 2 on a range of 10 with 10 positions puts a tick at every 2nd position. Without
    // a usable spacing or maximum the frequency equals the count, which leaves ticks at the ends
    // alone.
    EXPECT_EQ(CCoreSliderBar::tickFrequencyOf(10, 2, 10), 2);
    EXPECT_EQ(CCoreSliderBar::tickFrequencyOf(10, 0, 10), 10);
    EXPECT_EQ(CCoreSliderBar::tickFrequencyOf(0, 2, 10), 10);
}

TEST_F(ControlsTest, SliderStoresTheUsersMoveBeforeTheCallbacks) {
    auto slider = create<CTestSlider>();
    slider->start(wrapped.get(), u"");
    slider->setRect(CRect{10, 10, 200, 40});
    auto* core = castTo<ICoreSliderBar>(slider->getCoreWindow().get());
    auto* native = dynamic_cast<wxSlider*>(hwndOf(slider.get()));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetMax(), 20);
    EXPECT_EQ(native->GetValue(), 5);
    // wxSlider sends no event for SetValue(), so the event of a user's move is built by hand and
    // given to the handler. Position 3 of 20 on a maximum of 10 is 1.5.
    native->SetValue(3);
    wxCommandEvent moved(wxEVT_SLIDER, native->GetId());
    moved.SetEventObject(native);
    moved.SetInt(3);
    native->GetEventHandler()->ProcessEvent(moved);
    EXPECT_DOUBLE_EQ(core->getValue(), 1.5);
    EXPECT_EQ(slider->log, (std::vector<std::string>{"setValue 1.500000", "callback 1.500000"}));

    core->setStep(0);
    EXPECT_EQ(native->GetMax(), 32767);
    // Turning the slider means changing the native control's direction, while its rectangle and
    // preferred size must come through unchanged: width and height are not swapped.
    const CRect before = core->getRect();
    const CSizeHint preferred = core->computePreferredSize(0);
    core->setOrientation(1);
    EXPECT_TRUE(native->HasFlag(wxSL_VERTICAL));
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(native->GetHandle())), GTK_ORIENTATION_VERTICAL);
    EXPECT_EQ(core->getRect(), before);
    EXPECT_EQ(core->computePreferredSize(0), preferred);
    EXPECT_EQ(preferred.height, int32_t(core->getTextExtent(u"", nullptr, 0, 0).height * 1.5));
}

TEST_F(ControlsTest, RadioClickedTwiceHandsTrueTwice) {
    auto radio = create<CTestRadio>(false);
    radio->start(wrapped.get(), u"radio");
    radio->setRect(CRect{20, 20, 120, 30});
    auto* core = castTo<ICoreSelectField>(radio->getCoreWindow().get());
    EXPECT_EQ(dynamicCast<ICoreCheckBox>(radio->getCoreWindow().get()), nullptr);
    auto* native = dynamic_cast<wxRadioButton*>(hwndOf(radio.get()));
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->GetValue());
    pumpFor(100);
    // The two clicks wait for different counts. With the same condition the second wait would end
    // at once, before its click was handled.
    click(radio.get(), [&] { return radio->told.size() >= 1; });
    click(radio.get(), [&] { return radio->told.size() >= 2; });
    // The second click changes nothing in the control, as a radio button is not switched off by
    // clicking it, but the owner must hear of it all the same.
    EXPECT_EQ(radio->told, (std::vector<bool>{true, true}));
    EXPECT_TRUE(native->GetValue());
    // Clearing by the program works on a single radio button too, and the owner is not told: the
    // record stays at two entries.
    core->setSelected(false);
    EXPECT_FALSE(core->isSelected());
    EXPECT_EQ(radio->told.size(), 2u);
    EXPECT_EQ(core->getWindowSizeForContentSize(CSize{50, 10}).width, 50 + metric(wxSYS_SMALLICON_X, 16) + 4);

    auto chosen = create<CTestRadio>(true);
    chosen->start(wrapped.get(), u"");
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(hwndOf(chosen.get()))->GetValue());
    EXPECT_TRUE(chosen->told.empty());
}

TEST_F(ControlsTest, TabViewShowsTabsPlacesItsContentAndIgnoresMissingIndexes) {
    auto view = create<CTestTabView>(std::vector<String>{u"one", u"two", u"three"});
    view->start(wrapped.get(), u"");
    auto* core = castTo<ICoreTabView>(view->getCoreWindow().get());
    auto* native = dynamic_cast<wxNotebook*>(hwndOf(view.get()));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetPageCount(), 3u);
    EXPECT_EQ(native->GetPageText(1), "two");
    auto* tabs = dynamic_cast<CCoreTabView*>(core);
    // No tab was selected by the owner, and the core window says so, whatever page the native
    // notebook shows. Filling the notebook must not reach the owner as a choice either.
    EXPECT_EQ(tabs->currentSelection(), -1);
    EXPECT_TRUE(view->told.empty());

    // The content is a child of the tab view, not of a page, and lies over the page area. So it
    // has to be started after the view, and the view learns of it through getContentWindow() when
    // setRect() places it.
    auto content = create<CTestLabel>(false);
    content->start(view.get(), u"content");
    view->content = content;
    core->setRect(CRect{10, 10, 300, 200});
    // Worked out from the size alone, so it is right at once, even before GTK has laid out the
    // pages.
    const CRect area = tabs->pageAreaFor(CSize{300, 200});
    EXPECT_EQ(content->getCoreWindow()->getRect(), area);
    // The real page gets its place only after events were handled. From then on the content must
    // cover the page exactly, compared in screen coordinates because the two have different
    // parents.
    pumpFor(200);
    const wxRect page = native->GetPage(0)->GetScreenRect();
    const wxRect shown = hwndOf(content.get())->GetScreenRect();
    EXPECT_EQ(CRect(shown.x, shown.y, shown.width, shown.height), CRect(page.x, page.y, page.width, page.height));
    EXPECT_EQ(area.width, page.width);
    EXPECT_EQ(area.height, page.height);
    // The two conversions must undo each other, or a size would drift by some pixels with each
    // round of layout.
    EXPECT_EQ(core->getWindowSizeForClientSize(core->getClientSizeForWindowSize(CSize{300, 200})), (CSize{300, 200}));

    // The user's choice reaches the owner; programmatic changes do not.
    core->setSelection(1);
    EXPECT_EQ(tabs->currentSelection(), 1);
    EXPECT_TRUE(view->told.empty());
    // SetSelection() of a wxNotebook sends the page events, as a click on the tab does, so it
    // takes the user's part here. The core window's own setSelection() must keep those events from
    // the owner.
    native->SetSelection(2);
    ASSERT_EQ(view->told.size(), 1u);
    EXPECT_EQ(view->told[0].first, static_cast<ITab*>(view->tabs[2].get()));
    EXPECT_EQ(view->told[0].second, 2);

    view->tabs[0]->title = u"first";
    core->updateTab(view->tabs[0].get());
    EXPECT_EQ(native->GetPageText(0), "first");
    // 5 and -1 are no tabs of three. Both the native pages and the core window's own count must
    // stay at 3; the two are checked separately because they have to remain in step.
    core->removeTab(5);
    core->removeTab(-1);
    EXPECT_EQ(native->GetPageCount(), 3u);
    EXPECT_EQ(tabs->getTabCount(), 3);
    core->removeTab(0);
    EXPECT_EQ(tabs->getTabCount(), 2);
    core->removeAllTabs();
    EXPECT_EQ(native->GetPageCount(), 0u);
    EXPECT_EQ(tabs->getTabCount(), 0);
    // Lets the view's reference to its child go first. Locals are destroyed in reverse order, so
    // the label's own handle is released next and the parent last.
    view->content.reset();
}

TEST_F(ControlsTest, DateTimePickersReadBackWhatTheyWereGivenAndRefuseNoDates) {
    auto timePicker = create<CTestPicker>(false);
    timePicker->start(wrapped.get());
    auto* timeCore = castTo<ICoreDateTimePicker>(timePicker->getCoreWindow().get());
    ASSERT_NE(dynamic_cast<wxTimePickerCtrl*>(hwndOf(timePicker.get())), nullptr);
    SDateTime time;
    time.hour = 14, time.minute = 30, time.second = 15, time.millisecond = 250;
    // The native control knows whole seconds, so the 250 milliseconds have to be kept beside it by
    // the core window. In time mode the date parts read back as 0.
    timeCore->setDateTime(time);
    SDateTime back = timeCore->getDateTime();
    EXPECT_EQ((std::vector<int32_t>{back.year, back.month, back.day, back.hour, back.minute, back.second, back.millisecond}),
              (std::vector<int32_t>{0, 0, 0, 14, 30, 15, 250}));
    const wxDateTime shown = dynamic_cast<wxTimePickerCtrl*>(hwndOf(timePicker.get()))->GetValue();
    EXPECT_EQ(shown.GetHour(), 14);
    EXPECT_EQ(shown.GetSecond(), 15);
    SDateTime noTime = time;
    // An hour of 25 is refused as a whole: nothing is clamped or carried over into the next day,
    // and the earlier 14:30:15 stays.
    noTime.hour = 25;
    timeCore->setDateTime(noTime);
    EXPECT_EQ(timeCore->getDateTime().hour, 14);

    auto datePicker = create<CTestPicker>(true);
    datePicker->start(wrapped.get());
    auto* dateCore = castTo<ICoreDateTimePicker>(datePicker->getCoreWindow().get());
    SDateTime date;
    // Leap day 2024 is a valid date, and the hour of 9 is dropped: in date mode all time parts
    // read back as 0.
    date.year = 2024, date.month = 2, date.day = 29, date.hour = 9;
    dateCore->setDateTime(date);
    back = dateCore->getDateTime();
    EXPECT_EQ((std::vector<int32_t>{back.year, back.month, back.day, back.hour, back.minute, back.second, back.millisecond}),
              (std::vector<int32_t>{2024, 2, 29, 0, 0, 0, 0}));
    // Each row breaks one rule: month 13, 29 February in a year without it, month 0, day 31 in
    // April, year 0, a negative day. After every one the picker must still hold 2024-02-29; a date
    // that rolled over to 1 March 2023 would show up here.
    const struct {
        int32_t year, month, day;
    } noDates[] = {{2024, 13, 1}, {2023, 2, 29}, {2024, 0, 5}, {2024, 4, 31}, {0, 1, 1}, {2024, 1, -1}};
    for (const auto& d : noDates) {
        SDateTime bad;
        bad.year = d.year, bad.month = d.month, bad.day = d.day;
        dateCore->setDateTime(bad);
        const SDateTime kept = dateCore->getDateTime();
        EXPECT_EQ((std::vector<int32_t>{kept.year, kept.month, kept.day}), (std::vector<int32_t>{2024, 2, 29}))
            << d.year << "-" << d.month << "-" << d.day;
    }
    dateCore->setFormat(u"dd MMM yyyy");
    EXPECT_EQ(dateCore->getDateTime().day, 29);

    // A user's change: listeners newest first with the mode, then the owner's callbacks; the milliseconds
    // belonged to the old time.
    std::vector<std::string>& log = timePicker->log;
    auto older = create<CPickerLog>(log, "older"), newer = create<CPickerLog>(log, "newer");
    timeCore->addDateTimeChangeListener(older.get());
    // The second way to register differs in its name but not in the order of calls: the newest
    // listener comes first, however it was added.
    timeCore->addDateTimeChangeListenerObserved(newer.get());
    auto* native = dynamic_cast<wxTimePickerCtrl*>(hwndOf(timePicker.get()));
    wxDateTime later = wxDateTime::Today();
    later.SetHour(15).SetMinute(5);
    // Setting the value sends no event, so the event follows by hand. The control is changed
    // first, so that reading it or the event gives the same time.
    native->SetValue(later);
    wxDateEvent changed(native, later, wxEVT_TIME_CHANGED);
    native->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(log, (std::vector<std::string>{"newer time 15:5", "older time 15:5", "callback 15:5"}));
    // The 250 milliseconds from setDateTime() must not be glued to a time the user picked, so they
    // are cleared with the change.
    EXPECT_EQ(timeCore->getDateTime().millisecond, 0);
    EXPECT_TRUE(timeCore->removeDateTimeChangeListener(newer.get()));

    const CSize sample = timeCore->getTextExtent(u"WW.00.00.0000", nullptr, 0, 0);
    // The width comes from a fixed sample text, two edges and 24 pixels for the button, not from
    // the value or the mode. Date and time pickers are therefore equally wide.
    EXPECT_EQ(timeCore->computePreferredSize(0).width, sample.width + 2 * metric(wxSYS_EDGE_X, 2) + 24);
    EXPECT_EQ(dateCore->computePreferredSize(0).width, timeCore->computePreferredSize(0).width);
    EXPECT_EQ(dateCore->computePreferredSize(2), (CSizeHint{-1, -1, true, true}));
}

TEST_F(ControlsTest, ScrollPanelMeasuresItsViewportAndClampsEveryMove) {
    const int32_t barHeight = metric(wxSYS_HSCROLL_Y, 16), barWidth = metric(wxSYS_VSCROLL_X, 16);
    auto panel = create<CTestScrollPanel>();
    panel->content = create<CTestPane>(false);
    panel->top = create<CTestPane>(true);
    // The panel is started before its two children, as they need its core window for a parent. The
    // panes themselves are assigned earlier, so the panel can answer for them from the start.
    panel->start(wrapped.get(), u"");
    panel->content->start(panel.get(), u"");
    panel->top->start(panel.get(), u"");
    auto* core = castTo<ICoreScrollPanel>(panel->getCoreWindow().get());
    EXPECT_EQ(dynamicCast<ICoreScrollPanel>(panel->content->getCoreWindow().get()), nullptr);
    castTo<ICoreScrollContentPanel>(panel->content->getCoreWindow().get());
    castTo<ICoreScrollTopPanel>(panel->top->getCoreWindow().get());
    panel->setRect(CRect{0, 0, 200, 200});
    panel->content->setRect(CRect{0, 0, 500, 300});
    // The content of 500 by 300 is larger than 200 by 200 in both directions. Both bars are
    // needed, and each takes its thickness off the other direction.
    EXPECT_EQ(core->getViewportSize(), (CSize{200 - barWidth, 200 - barHeight}));
    panel->content->hint = CSizeHint{500, 300, true, true};
    EXPECT_EQ(core->getViewportSizeFor(CSize{200, 200}), (CSize{200 - barWidth, 200 - barHeight}));
    // Flags that allow no bar measure the viewport without one, though the bar shows by need.
    core->setScrollBars(0);
    EXPECT_EQ(core->getViewportSize(), (CSize{200, 200}));
    EXPECT_EQ(hwndOf(panel.get())->GetScrollRange(wxHORIZONTAL), 500);
    core->setScrollBars(3);

    // A viewport 100 high: page 80, line 30 (0.3 of it).
    panel->setRect(CRect{0, 0, 200, 100 + barHeight});
    core->updateScrollBars();
    auto* scroll = dynamic_cast<CCoreScrollPanel*>(core);
    EXPECT_EQ(scroll->getVerticalPageStep(), 80);
    EXPECT_EQ(scroll->getVerticalLineStep(), 30);
    // At 101 the page would be 80.8 and is cut to 80, not rounded up to 81.
    panel->setRect(CRect{0, 0, 200, 101 + barHeight});
    core->updateScrollBars();
    EXPECT_EQ(scroll->getVerticalPageStep(), 80);
    // 0.0001 of the viewport is far less than a pixel. A line step of 0 would leave the arrows
    // without effect, so the lower limit is 1.
    panel->lineFraction = 0.0001;
    core->updateVerticalLineStep();
    EXPECT_EQ(scroll->getVerticalLineStep(), 1);
    panel->lineFraction = 0.3;
    panel->setRect(CRect{0, 0, 200, 100 + barHeight});
    core->updateScrollBars();

    // Wheel +120 at y 10: the wheel handlers first, then the clamped move to 0.
    panel->position = CPoint{0, 10};
    panel->getMouseWheelHandlers().pushFront([&](IMouseWheelEvent*) { panel->log.push_back("wheel"); });
    // Cleared right before the event, so the log holds just what the wheel causes.
    panel->log.clear();
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(hwndOf(panel.get()));
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    hwndOf(panel.get())->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(panel->log, (std::vector<std::string>{"wheel", "scrollTo 0,0"}));

    // Bar moves: past either end clamped; an end-of-scroll code still hands the position on.
    panel->log.clear();
    // The first argument chooses the horizontal direction. The steps are: a page down from 0 to
    // 80; the thumb far past the end, clamped to 300 - 100 = 200; a line left at x = 0, which
    // stays at 0; and a code that moves nothing but still reports the present position.
    scroll->scrollBy(false, CCoreScrollPanel::kPageForward, 0);
    scroll->scrollBy(false, CCoreScrollPanel::kThumb, 100000);
    scroll->scrollBy(true, CCoreScrollPanel::kLineBack, 0);
    scroll->scrollBy(false, CCoreScrollPanel::kOther, 0);
    const int32_t vMax = 300 - 100;
    EXPECT_EQ(panel->log, (std::vector<std::string>{"scrollTo 0,80", "scrollTo 0," + std::to_string(vMax), "scrollTo 0," + std::to_string(vMax),
                                                    "scrollTo 0," + std::to_string(vMax)}));
    EXPECT_EQ(hwndOf(panel.get())->GetScrollPos(wxVERTICAL), vMax);

    // Shrunk content pulls the position back to the new maximum.
    panel->content->setRect(CRect{0, 0, 500, 150});
    core->updateScrollBars();
    EXPECT_EQ(panel->position.y, 50);
    EXPECT_EQ(core->computePreferredSize(0), (CSizeHint{2 * metric(wxSYS_HSCROLL_ARROW_X, 16) + barWidth,
                                                        barHeight + 2 * metric(wxSYS_VSCROLL_ARROW_Y, 16), true, true}));
    // The panel holds its panes while they have the panel as parent. Dropping them here lets them
    // go before the panel itself.
    panel->content.reset();
    panel->top.reset();
}

TEST_F(ControlsTest, ImageButtonPaintsItsImageAndTextWhereTheyBelongAndClicks) {
    std::vector<std::string> log;
    auto button = create<CTestImageButton>(redSquare(16));
    auto listener = create<CClickLog>(log, "listener");
    button->listeners.add(listener.get());
    button->callbacks.push_back([&](IButton*) { log.push_back("signal"); });
    button->start(wrapped.get(), u"a&b");
    button->setRect(CRect{20, 20, 120, 40});
    auto* core = castTo<ICoreImageButton>(button->getCoreWindow().get());
    auto* painter = dynamic_cast<CCoreImageButton*>(core);
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(core->getText().toStdString(), "a&b");

    // With text: the image at the content's left edge, the text from 2 pixels right of it.
    const CRect content = painter->contentRect(CRect{0, 0, 120, 40});
    P<CDIBDraw> withText = painter->render(CSize{120, 40}, 0);
    EXPECT_EQ(redColumns(*withText), (std::pair<int32_t, int32_t>{content.x, content.x + 15}));
    P<CDIBDraw> plain = create<CDIBDraw>(CSize{120, 40});
    // Image and text are taken away and put back through the core window to get pictures with
    // neither, with just the text and with just the image. The owner's fields are untouched, so
    // the image can be restored from them.
    core->setImage(nullptr);
    core->setText(u"");
    P<CDIBDraw> empty = painter->render(CSize{120, 40}, 0);
    core->setText(u"a&b");
    P<CDIBDraw> textOnly = painter->render(CSize{120, 40}, 0);
    core->setImage(button->image.get());
    // The text's ink: where the picture with text differs from the one without.
    int32_t inkLeft = -1;
    {
        core->setText(u"");
        P<CDIBDraw> imageOnly = painter->render(CSize{120, 40}, 0);
        core->setText(u"a&b");
        // Right of the image, against the button with neither.
        P<IRGBAImage> a = withText->getImage(), b = empty->getImage();
        // Goes through the columns from the image's right edge and stops at the first that differs
        // from the empty button. The break leaves just the inner loop; the condition on inkLeft
        // ends the outer one. Three bytes are compared, so a difference in alpha does not count.
        for (int32_t x = content.x + 16; x < 120 && inkLeft < 0; ++x)
            for (int32_t y = 0; y < 40; ++y)
                if (std::memcmp(a->getFirstRow() + y * a->getStride() + 4 * x, b->getFirstRow() + y * b->getStride() + 4 * x, 3) != 0) {
                    inkLeft = x;
                    break;
                }
        // Without text the image is centred.
        EXPECT_EQ(redColumns(*imageOnly).first, content.x + (content.width - 16) / 2);
    }
    // The text starts 2 pixels after the image. Up to 3 more are allowed because a letter's ink
    // may begin a little right of its own origin, depending on the font.
    EXPECT_GE(inkLeft, content.x + 16 + 2);
    EXPECT_LE(inkLeft, content.x + 16 + 2 + 3);
    EXPECT_EQ(redColumns(*textOnly).first, -1);
    EXPECT_EQ(redColumns(*empty).first, -1);

    // On the screen: the live paint is the headless picture.
    pumpFor(300);
    wxWindow* hwnd = hwndOf(button.get());
    hwnd->Refresh();
    pumpFor(200);
    GdkWindow* top = gtk_widget_get_window(frame->GetHandle());
    const vesk::test::CScreenshot shot = vesk::test::takeScreenshot(GDK_WINDOW_XID(top));
    // Without a screenshot the test ends here as skipped, so the click and size checks further
    // down are left out as well.
    if (shot.width == 0) GTEST_SKIP() << "xwd is not installed";
    int originX = 0, originY = 0;
    gdk_window_get_origin(top, &originX, &originY);
    const wxPoint at = hwnd->GetScreenPosition();
    // Rendered with state 0, the button at rest. The comparison comes before click(), which moves
    // the pointer onto the button and could change its look.
    P<CDIBDraw> expected = painter->render(CSize{120, 40}, 0);
    P<IRGBAImage> picture = expected->getImage();
    int32_t differing = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const uint8_t* p = picture->getFirstRow() + y * picture->getStride() + 4 * x;
            // Puts the blue, green and red bytes together as 0xRRGGBB, the form in which the
            // screenshot gives its pixels.
            const uint32_t want = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            if (shot.at(at.x - originX + x, at.y - originY + y) != want) ++differing;
        }
    EXPECT_EQ(differing, 0);

    click(button.get(), [&] { return log.size() >= 2; });
    EXPECT_EQ(log, (std::vector<std::string>{"listener", "signal"}));
    EXPECT_EQ(core->computePreferredSize(2), (CSizeHint{-1, -1, true, true}));
    const CSize text = core->getTextExtent(u"a&b", nullptr, 0, 0);
    // The 18 are the image's 16 pixels and the gap of 2 before the text. The height is that of the
    // taller of the two.
    EXPECT_EQ(core->computePreferredSize(0).width, core->getWindowSizeForContentSize(CSize{text.width + 18, std::max(text.height, 16)}).width);

    // Without a visual style: the generic drawing, edges of the classic frame.
    painter->setVisualStyle(false);
    EXPECT_EQ(painter->contentRect(CRect{0, 0, 120, 40}).x, metric(wxSYS_EDGE_X, 2) + 1);
    EXPECT_EQ(core->getWindowSizeForContentSize(CSize{10, 10}), (CSize{10 + 2 * metric(wxSYS_EDGE_X, 2) + 8, 10 + 2 * metric(wxSYS_EDGE_Y, 2) + 3}));
    P<CDIBDraw> generic = painter->render(CSize{120, 40}, CCoreImageButton::kPressed);
    EXPECT_NE(redColumns(*generic).first, -1);
}

TEST(DialogNamesTest, ChosenNamesTakeTheDefaultExtensionOnlyWhenSavingWithoutADot) {
    auto save = create<CFileDialog>(IFileDialog::kSave, 0, nullptr, nullptr, u".mp4", nullptr, nullptr);
    // The extension is given with its dot and added just when a name to be saved has none.
    // "clip.v1" contains a dot and counts as complete, although .v1 is no video extension.
    EXPECT_EQ(save->completedName(u"clip").toStdString(), "clip.mp4");
    EXPECT_EQ(save->completedName(u"clip.v1").toStdString(), "clip.v1");
    auto open = create<CFileDialog>(0, 0, nullptr, nullptr, u".mp4", nullptr, nullptr);
    EXPECT_EQ(open->completedName(u"clip").toStdString(), "clip");
    // With no default extension there is nothing to add, and a saved name stays as typed.
    auto none = create<CFileDialog>(IFileDialog::kSave, 0, nullptr, nullptr, String(), nullptr, nullptr);
    EXPECT_EQ(none->getDefaultExtension().toStdString(), "");
    EXPECT_EQ(none->completedName(u"clip").toStdString(), "clip");

    auto video = create<CTestFilter>(u"Videos", std::vector<String>{u"*.mp4", u"*.mov"});
    auto all = create<CTestFilter>(u"All", std::vector<String>{u"*"});
    open->addFilter(all.get());
    // Inserting at 0 puts the videos before the filter added earlier. The wildcard string follows
    // that order, with description and patterns in turn and the patterns of one filter joined by
    // semicolons.
    open->insertFilter(0, video.get());
    EXPECT_EQ(open->wildcard().toStdString(), "Videos|*.mp4;*.mov|All|*");
    EXPECT_EQ(open->getFilter(1).get(), static_cast<IFileDialogFilter*>(all.get()));
    EXPECT_TRUE(open->removeFilter(video.get()));
    // A filter that is no longer there gives false and leaves the others in place.
    EXPECT_FALSE(open->removeFilter(video.get()));
    EXPECT_EQ(open->getFilterCount(), 1);

    // The same wx answer means different results in different button sets: wxID_YES is 2 in set 2,
    // 4 in set 4 and 1 in set 5. That is why resultOf() needs both. An answer that fits no button,
    // such as wxID_NONE, gives 0.
    const struct {
        int32_t buttons;
        int answer;
        int32_t result;
    } answers[] = {{0, wxID_OK, 0},     {1, wxID_CANCEL, 1}, {2, wxID_YES, 2}, {2, wxID_NO, 3},   {3, wxID_CANCEL, 1},
                   {4, wxID_YES, 4},    {4, wxID_NO, 1},     {5, wxID_YES, 1}, {5, wxID_NO, 4},   {5, wxID_CANCEL, 5},
                   {0, wxID_NONE, 0}};
    for (const auto& a : answers) EXPECT_EQ(CMessageBox::resultOf(a.buttons, a.answer), a.result) << a.buttons << " " << a.answer;
}

TEST_F(ControlsTest, FileDialogsRunAsTheDesktopsOwn) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    CTempFolder folder;
    // "clip" has no extension, so the *.mp4 filter hides it, and selecting everything in the first
    // dialog gives three files, not four. The single dialog further down has no filter and can
    // open it.
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "clip"}) folder.touch(name);
    auto system = wrapped->getActiveWindowSystem();
    auto* files = castTo<IFileDialogFactory>(system->getCoreWindowFactory(factory_names::fileDialog()).get());

    // Three files of one folder chosen at once.
    P<IFileDialog> open = files->create(0, IFileDialog::kMultipleSelection, nullptr, nullptr, u".mp4", folder.uri().get(), nullptr);
    auto videos = create<CTestFilter>(u"Videos", std::vector<String>{u"*.mp4"});
    open->addFilter(videos.get());
    open->setParent(wrapped.get());
    // The keys have to be on their way before show() is called, since that call does not return
    // until the dialog is closed.
    driveDialog("Select a file", "ctrl+a Return", 1500);
    ASSERT_TRUE(open->show());
    EXPECT_EQ(pathsOf(open.get()), (std::vector<std::string>{folder.path + "/a.mp4", folder.path + "/b.mp4", folder.path + "/c.mp4"}));
    EXPECT_EQ(pathFromURI(open->getFolder().get(), false).toStdString(), folder.path + "/");
    // With several files chosen, getFile() stands for the first of them.
    EXPECT_EQ(pathFromURI(open->getFile().get(), false).toStdString(), folder.path + "/a.mp4");

    // An open never adds the extension.
    P<IFileDialog> single = files->create(0, 0, nullptr, nullptr, u".mp4", folder.uri().get(), nullptr);
    // ctrl+l opens the field for typing a location. What it holds is removed before the name is
    // typed, so the result does not depend on what GTK put there.
    driveDialog("Select a file", "ctrl+l ctrl+a End BackSpace c l i p Return", 900);
    ASSERT_TRUE(single->show());
    EXPECT_EQ(pathsOf(single.get()), std::vector<std::string>{folder.path + "/clip"});

    // Saving "clip" gives clip.mp4; "clip.v1" stays; flag 1 asks nothing when the file is there. The
    // folder holds no name that GTK would offer to complete (its pop-up takes the keys).
    CTempFolder target;
    target.touch("old.mp4");
    P<IFileDialog> save = files->create(IFileDialog::kSave, IFileDialog::kNoOverwritePrompt, nullptr, nullptr, u".mp4",
                                        target.uri().get(), nullptr);
    // ctrl+a selects the suggested name, the letters replace it, and alt+s presses Save by its
    // shortcut letter.
    driveDialog("Select a file", "ctrl+a c l i p alt+s", 1500);
    ASSERT_TRUE(save->show());
    EXPECT_EQ(pathsOf(save.get()), std::vector<std::string>{target.path + "/clip.mp4"});
    EXPECT_EQ(pathFromURI(save->getFolder().get(), false).toStdString(), target.path + "/");
    driveDialog("Select a file", "ctrl+a c l i p period v 1 alt+s", 1500);
    ASSERT_TRUE(save->show());
    EXPECT_EQ(pathsOf(save.get()), std::vector<std::string>{target.path + "/clip.v1"});
    // The file exists already. If the dialog asked about overwriting, the single alt+s would not
    // be enough to end show() with success.
    save->setFile(uriFromPath(String::fromStdString(target.path + "/old.mp4")).get());
    driveDialog("Select a file", "alt+s", 1500);
    ASSERT_TRUE(save->show());
    EXPECT_EQ(pathsOf(save.get()), std::vector<std::string>{target.path + "/old.mp4"});
    // Cancelled: nothing changes.
    driveDialog("Select a file", "Escape");
    EXPECT_FALSE(save->show());
    EXPECT_EQ(pathsOf(save.get()), std::vector<std::string>{target.path + "/old.mp4"});
}

TEST_F(ControlsTest, FolderDialogPreselectsItsFolderAndMessageBoxesAnswer) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    CTempFolder folder;
    auto system = wrapped->getActiveWindowSystem();
    auto* folders = castTo<IFolderDialogFactory>(system->getCoreWindowFactory(factory_names::folderDialog()).get());
    P<IFolderDialog> chooser = folders->create(u"Pick a folder");
    // The folder is set before the dialog opens, and Return accepts it without any choice, so the
    // result proves that it was preselected.
    chooser->setFolder(folder.uri().get());
    driveDialog("Pick a folder", "Return", 1200);
    ASSERT_TRUE(chooser->show());
    EXPECT_EQ(pathFromURI(chooser->getFolder().get(), false).toStdString(), folder.path + "/");

    auto* boxes = castTo<IMessageBoxFactory>(system->getCoreWindowFactory(factory_names::messageBox()).get());
    driveDialog("Abort box", "Return");
    // Return presses the default button. With button set 5 that is the first one, whose result is
    // 1, the same pairing as wxID_YES in the table of resultOf().
    EXPECT_EQ(boxes->showMessageBox(wrapped.get(), u"Abort box", u"Abort, retry or ignore?", 3, 5), 1);
    driveDialog("OK box", "Return");
    // A message box may be shown without a parent window.
    EXPECT_EQ(boxes->showMessageBox(nullptr, u"OK box", u"Done.", 0, 0), 0);
    P<IMessageBox> box = boxes->create(u"Retry box", u"Again?", 2, 4);
    driveDialog("Retry box", "Return");
    // In set 4 the default button gives 4. The box also keeps the answer, so getResult() can be
    // asked after show() has returned.
    EXPECT_EQ(box->show(), 4);
    EXPECT_EQ(box->getResult(), 4);
}

TEST_F(ControlsTest, TableViewOfManyVirtualRowsSharesIconsAndFitsItsColumns) {
    std::vector<String> texts(10000, String(u"cell"));
    auto column = create<CTestColumn>(u"Name", ITableColumn::kFitContents, 0);
    auto view = create<CTestTableView>(&factory_names::coreTableView, std::vector<P<CTestColumn>>{column}, makeRows(texts));
    P<IIcon> shared = makeIcon(), other = makeIcon();
    // Three rows have an icon but two of them share one object, so the image list must hold 2
    // images, not 3. Row 5000 lies far outside the visible part and is counted too.
    view->rows[0]->icon = shared;
    view->rows[5000]->icon = shared;
    view->rows[7]->icon = other;
    view->start(wrapped.get());
    view->setRect(CRect{0, 0, 300, 200});
    auto* core = castTo<ICoreTableView>(view->getCoreWindow().get());
    EXPECT_EQ(dynamicCast<ICoreCheckTableView>(view->getCoreWindow().get()), nullptr);
    auto* table = dynamic_cast<CCoreTableView*>(core);
    auto* native = dynamic_cast<wxListCtrl*>(hwndOf(view.get()));
    ASSERT_NE(native, nullptr);
    // In virtual mode the list asks for a cell when it needs to draw it and stores no texts, which
    // keeps 10000 rows cheap. The price is that cellText() and cellImage() can be called for any
    // index and must have an answer for each.
    EXPECT_TRUE(native->IsVirtual());
    EXPECT_EQ(native->GetItemCount(), 10000);
    EXPECT_EQ(table->getImageCount(), 2);
    EXPECT_EQ(table->cellText(9999, 0).toStdString(), "cell");
    EXPECT_EQ(table->cellImage(5000, 0), table->cellImage(0, 0));
    // -1 is the answer for a row without an icon.
    EXPECT_EQ(table->cellImage(1, 0), -1);
    EXPECT_EQ(core->indexOfRow(view->rows[5000].get()), 5000);

    // A row whose core data is no row record paints an empty cell; nothing leaves the paint.
    view->rows[3]->data = create<CTestTab>(u"not a record");
    EXPECT_EQ(table->cellImage(3, 0), -1);
    EXPECT_EQ(table->cellText(20000, 0).toStdString(), "");
    native->Refresh();
    // Update() paints at once, while the spoiled row is among the visible ones, so a failure would
    // happen inside this test.
    native->Update();
    pumpFor(100);
}

TEST_F(ControlsTest, FitColumnsStopAtTheirMaximumAndLongTitlesStillWiden) {
    auto column = create<CTestColumn>(u"", ITableColumn::kFitContents, 1);
    auto view = create<CTestTableView>(&factory_names::coreTableView, std::vector<P<CTestColumn>>{column},
                                       makeRows({u"mid", u"a much wider cell text", u"middling"}));
    // Without images a cell's width depends on its text alone, so it can be compared with
    // measureCell(text, false).
    view->images = false;
    view->start(wrapped.get());
    auto* table = dynamic_cast<CCoreTableView*>(castTo<ICoreTableView>(view->getCoreWindow().get()));
    const int32_t narrow = table->measureCell(u"middling", false), wide = table->measureCell(u"a much wider cell text", false);
    ASSERT_LT(narrow, wide);
    auto limits = create<CTestLimits>();
    // The limit lies halfway between the two widths: the widest cell exceeds it and the next one
    // does not, so a result equal to the limit can come from clamping alone.
    limits->maximum = create<CTestLength>((narrow + wide) / 2);
    column->limits = limits;
    EXPECT_EQ(table->computeColumnWidth(0), (narrow + wide) / 2);
    // The limits were attached after the native column had been sized, so it still has the width
    // of its widest cell until columnWidthChanged() is called.
    EXPECT_EQ(dynamic_cast<wxListCtrl*>(hwndOf(view.get()))->GetColumnWidth(0), wide);
    castTo<ICoreTableView>(view->getCoreWindow().get())->columnWidthChanged(column.get());
    EXPECT_EQ(dynamic_cast<wxListCtrl*>(hwndOf(view.get()))->GetColumnWidth(0), (narrow + wide) / 2);
    column->title = u"a title that is wider than every cell of the column";
    // The maximum holds for the cells, not for the header: a title wider than the limit still sets
    // the width.
    EXPECT_EQ(table->computeColumnWidth(0), table->measureHeader(column->title));
    column->title = u"";
    // A minimum above every cell wins even though nothing in the column needs it.
    limits->minimum = create<CTestLength>(wide * 3);
    limits->maximum = nullptr;
    EXPECT_EQ(table->computeColumnWidth(0), wide * 3);

    // Changed, inserted and removed rows count at once.
    limits->minimum = nullptr;
    auto* core = castTo<ICoreTableView>(view->getCoreWindow().get());
    // With the wide text gone, "middling" is the widest cell. The owner's row changes first, then
    // rowChanged() makes the core window measure it again.
    view->rows[1]->text = u"x";
    core->rowChanged(view->rows[1].get());
    EXPECT_EQ(table->computeColumnWidth(0), narrow);
    // On insertion the owner's vector is changed first and the core window told afterwards, so
    // that index 0 already names the new row. All later rows move by one, which indexOfRow() has
    // to follow.
    view->rows.insert(view->rows.begin(), create<CTestRow>(u"a much wider cell text"));
    core->rowInserted(0, view->rows[0].get());
    EXPECT_EQ(table->computeColumnWidth(0), wide);
    EXPECT_EQ(core->indexOfRow(view->rows[3].get()), 3);
    // Removal goes the other way round: the core window is told while the row is still in the
    // vector, then the row is erased. That keeps the pointer passed along valid for the call.
    core->rowRemoved(view->rows[0].get(), 0);
    view->rows.erase(view->rows.begin());
    EXPECT_EQ(table->computeColumnWidth(0), narrow);
    EXPECT_EQ(core->indexOfRow(view->rows[2].get()), 2);
}

TEST_F(ControlsTest, TableRowsMoveAndTellStatesOnlyOfTheUsersChanges) {
    auto column = create<CTestColumn>(u"Name", 0, 0);
    auto view = create<CTestTableView>(&factory_names::coreTableView, std::vector<P<CTestColumn>>{column},
                                       makeRows({u"zero", u"one", u"two", u"three"}));
    auto clicks = create<CRowClickLog>();
    view->listeners.add(clicks.get());
    view->start(wrapped.get());
    view->setRect(CRect{0, 0, 300, 250});
    auto* core = castTo<ICoreTableView>(view->getCoreWindow().get());
    auto* native = dynamic_cast<wxListCtrl*>(hwndOf(view.get()));

    // A change made in the control reaches its row once; the row's echo is not written back.
    native->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_EQ(view->rows[2]->told.size(), 1u);
    EXPECT_EQ(view->rows[2]->told[0], (std::pair<int32_t, int32_t>{ITableRow::kSelected, ITableRow::kSelected}));
    core->rowStateChanged(view->rows[2].get());
    // The row's own change is shown without coming back to it.
    view->rows[3]->state = ITableRow::kSelected;
    core->rowStateChanged(view->rows[3].get());
    EXPECT_TRUE(view->rows[3]->told.empty());
    EXPECT_TRUE(native->GetItemState(3, wxLIST_STATE_SELECTED));

    // The last row never moves down; rows 0 and 1 selected and moved up exchange once.
    native->SetItemState(2, 0, wxLIST_STATE_SELECTED);
    for (auto& row : view->rows) row->told.clear();
    core->moveSelectedRowsDown();
    EXPECT_TRUE(native->GetItemState(3, wxLIST_STATE_SELECTED));
    EXPECT_TRUE(native->GetItemState(2, wxLIST_STATE_SELECTED) == 0);
    // Selects rows 0 and 1 and clears 2 and 3 in one pass. Moving this block up must leave 0 and 1
    // selected; row 2 must not become selected by it.
    for (long i = 0; i < 4; ++i) native->SetItemState(i, i < 2 ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    core->moveSelectedRowsUp();
    EXPECT_TRUE(native->GetItemState(0, wxLIST_STATE_SELECTED));
    EXPECT_TRUE(native->GetItemState(1, wxLIST_STATE_SELECTED));
    EXPECT_FALSE(native->GetItemState(2, wxLIST_STATE_SELECTED));
    // Now row 1 alone is selected, and this time there is room above it, so the selection ends up
    // on row 0 and leaves row 1.
    native->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    core->moveSelectedRowsUp();
    EXPECT_TRUE(native->GetItemState(0, wxLIST_STATE_SELECTED));
    EXPECT_FALSE(native->GetItemState(1, wxLIST_STATE_SELECTED));

    // A double click on a row reaches the listeners; below the rows nobody.
    pumpFor(200);
    wxRect rect;
    // The row's place is asked from the control, because its height depends on font and theme. The
    // pause before it lets the list finish its layout.
    ASSERT_TRUE(native->GetItemRect(1, rect));
    simulator.MouseMove(native->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
    pumpFor(50);
    simulator.MouseDblClick();
    pumpUntil([&] { return !clicks->rows.empty(); }, 1500);
    EXPECT_EQ(clicks->rows, std::vector<ITableRow*>{view->rows[1].get()});
    // Four rows do not reach down to y = 230 in a view 250 high, so this point is on empty ground.
    // Nothing can be waited for here, hence the fixed time.
    simulator.MouseMove(native->ClientToScreen(wxPoint(40, 230)));
    pumpFor(50);
    simulator.MouseDblClick();
    pumpFor(300);
    EXPECT_EQ(clicks->rows.size(), 1u);
    EXPECT_EQ(core->computePreferredSize(2), (CSizeHint{-1, -1, true, true}));
    EXPECT_GT(core->computePreferredSize(1).height, core->computePreferredSize(0).height);
}

TEST_F(ControlsTest, CheckTableTogglesARowReleasedAnywhereOnIt) {
    auto column = create<CTestColumn>(u"Name", 0, 0);
    auto view = create<CTestCheckTableView>(std::vector<P<CTestColumn>>{column}, makeRows({u"zero", u"one", u"two"}));
    // Just one of the two icons is given, and the table must then do without pictures of its own
    // and leave the marks to the native list.
    view->unchecked = makeIcon();
    view->start(wrapped.get());
    view->setRect(CRect{0, 0, 300, 250});
    auto* core = castTo<ICoreCheckTableView>(view->getCoreWindow().get());
    auto* table = dynamic_cast<CCoreCheckTableView*>(core);
    EXPECT_FALSE(table->hasStateImages());
    auto* native = dynamic_cast<wxListCtrl*>(hwndOf(view.get()));
    // The row's state is set without telling the core window. The list still shows it as checked
    // because it asks the row for the mark each time.
    view->rows[2]->state = ITableRow::kChecked;
    EXPECT_TRUE(native->IsItemChecked(2));
    EXPECT_FALSE(native->IsItemChecked(1));
    pumpFor(200);
    wxRect rect;
    ASSERT_TRUE(native->GetItemRect(1, rect));
    // Aims 20 pixels inside the right edge, far from the check mark at the left, since a click
    // anywhere in the row has to toggle it.
    simulator.MouseMove(native->ClientToScreen(wxPoint(rect.x + rect.width - 20, rect.y + rect.height / 2)));
    pumpFor(50);
    simulator.MouseClick();
    pumpUntil([&] { return view->rows[1]->state & ITableRow::kChecked; }, 1500);
    EXPECT_EQ(view->rows[1]->state & ITableRow::kChecked, ITableRow::kChecked);
    // The toggle arrives as a setState() with the mask -1, the whole new state at once. The click
    // may also bring selection changes with other masks, so the record is searched for this pair
    // instead of being compared as a whole.
    const auto toggled = std::find(view->rows[1]->told.begin(), view->rows[1]->told.end(), std::pair<int32_t, int32_t>{ITableRow::kChecked, -1});
    EXPECT_NE(toggled, view->rows[1]->told.end());
    view->rows[0]->told.clear();
    simulator.MouseMove(native->ClientToScreen(wxPoint(40, 230)));
    pumpFor(50);
    simulator.MouseClick();
    pumpFor(300);
    // The mask -1 identifies a toggle, so after the click on empty ground row 1 must still be the
    // one row that has such an entry.
    for (auto& row : view->rows) EXPECT_EQ(std::count_if(row->told.begin(), row->told.end(), [](auto& t) { return t.second == -1; }) > 0, row.get() == view->rows[1].get());
    core->setCheckIcons(makeIcon().get(), makeIcon().get());
    // The second call replaces pictures that are already in use by the list; with both icons
    // present the table now has its own state images.
    core->setCheckIcons(makeIcon().get(), makeIcon().get());
    EXPECT_TRUE(table->hasStateImages());
}

// The display is settled before the tests run, because wx and GTK connect to whatever DISPLAY
// names at that time.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Declared outside the condition so that the server lives as long as main() does, not just for
    // the block that starts it.
    vesk::test::CPrivateDisplay display;
    // Listing the tests draws nothing, so no server is started for it.
    if (::testing::GTEST_FLAG(list_tests) == false) {
        if (!display.start()) {
            fprintf(stderr, "cannot start a private Xvfb; using the display given\n");
        } else {
            // DISPLAY has to point to the private server before the wx environment is set up
            // inside RUN_ALL_TESTS(). XAUTHORITY belongs to the display given from outside and is
            // removed so that its keys are not used for this one.
            setenv("DISPLAY", display.name().c_str(), 1);
            unsetenv("XAUTHORITY");
        }
    }
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_controls_test"));
    // The result is kept, not returned directly, because the exit below needs it after the tests'
    // home folders are cleared away.
    const int result = RUN_ALL_TESTS();
    // The private server ends with us (its death signal). Stopping it first, while the file dialogs'
    // GTK workers still hold the connection, lets one of them end the process with SIGTERM.
    vesk::test::exitRemovingTestHomes(result);
}
