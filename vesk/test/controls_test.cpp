// The native controls of the factories on real wx controls inside a wrapped frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "vesk/gui/Button.h"
#include "vesk/gui/TextControls.h"
#include "vesk/gui/win32/CoreButton.h"
#include "vesk/gui/win32/CoreProgressBar.h"
#include "vesk/gui/win32/CoreTextControls.h"
#include "vesk/gui/win32/WindowSystem.h"
#include "vesk/gui/win32/WrappedWindow.h"
#include "vesk/win32/MessageWindow.h"
#include "private_display.h"
#include "pump_support.h"
#include "wx_test_support.h"

using namespace vesk;
using namespace vesk::gui;
using namespace vesk::gui::win32;

namespace {
const int g_backend = setenv("GDK_BACKEND", "x11", 1);

bool pumpUntil(const std::function<bool()>& done, int milliseconds = 3000) {
    return vesk::test::pumpEvents(done, milliseconds, /*processIdle=*/false);
}
void pumpFor(int milliseconds) { pumpUntil([] { return false; }, milliseconds); }

// The small owners the controls need: a generic window that asks one factory for its core window.
template <class Factory>
class CTestOwner : public CWindow {
public:
    CTestOwner(const String& (*typeName)(), IValueList* options) : CWindow(nullptr, nullptr), m_typeName(typeName), m_options(P<IValueList>::share(options)) {}
    ~CTestOwner() override { dispose(); }
    void start(IWindow* parent, const String& text) { initialize(text, parent, nullptr, nullptr); }

protected:
    void makeCoreWindow() override {
        P<IBase> factory = getActiveWindowSystem()->getCoreWindowFactory(m_typeName());
        setCore(castTo<Factory>(factory.get())->create(this, m_options.get(), !m_options));
    }

private:
    const String& (*m_typeName)();
    P<IValueList> m_options;
};

class CTestButton : public CTestOwner<ICoreButtonFactory>, public virtual IButton {
public:
    CTestButton() : CTestOwner(&factory_names::coreButton, nullptr) {}
    TFrailArray<IButtonListener> listeners;
    std::vector<std::function<void(IButton*)>> callbacks;
    P<IFrailEnum> getButtonListeners() override { return listeners.getEnum(); }
    std::vector<std::function<void(IButton*)>> getClickCallbacks() override { return callbacks; }
};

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

class CTestEdit : public CWindow, public virtual IEditField {
public:
    CTestEdit(bool area, IValueList* options) : CWindow(nullptr, nullptr), m_area(area), m_options(P<IValueList>::share(options)) {}
    ~CTestEdit() override { dispose(); }
    void start(IWindow* parent, const String& text) { initialize(text, parent, nullptr, nullptr); }
    TFrailArray<IEditFieldTextChangeListener> listeners;
    bool isReadOnly() override { return false; }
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

class CTestProgress : public CTestOwner<ICoreProgressBarFactory>, public virtual IProgressBar {
public:
    CTestProgress() : CTestOwner(&factory_names::coreProgressBar, nullptr) {}
    double getThickness() override { return 1.5; }
    double getValue() override { return 50; }
    double getMaximum() override { return 100; }
};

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

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "vesk", wxPoint(10, 20), wxSize(400, 300));
        frame->Show();
        ASSERT_TRUE(pumpUntil([&] { return frame->IsShownOnScreen(); }));
        wrapped = makeWrappedWindow(frame);
    }
    void TearDown() override {
        wrapped.reset();
        frame->Destroy();
        pumpFor(50);
    }
    static wxWindow* hwndOf(IWindow* window) { return castTo<IWin32CoreWindow>(window->getCoreWindow().get())->getHWND(); }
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

TEST(ControlFactoriesTest, EachTypeNameCastsToItsRowOnly) {
    auto system = create<CWindowSystem>();
    system->registerCoreWindowFactories();
    using Check = bool (*)(IBase*);
    struct Row {
        const String& (*name)();
        Check isIt;
    };
#define VESK_ROW(name, Interface) {&factory_names::name, [](IBase* f) { return dynamicCast<Interface>(f) != nullptr; }}
    const std::vector<Row> rows = {
        VESK_ROW(coreButton, ICoreButtonFactory),
        VESK_ROW(coreTextField, ICoreTextFieldFactory), VESK_ROW(coreTextArea, ICoreTextAreaFactory),
        VESK_ROW(coreEditField, ICoreEditFieldFactory), VESK_ROW(coreEditArea, ICoreEditAreaFactory),
        VESK_ROW(coreProgressBar, ICoreProgressBarFactory),
    };
#undef VESK_ROW
    for (size_t i = 0; i < rows.size(); ++i) {
        P<IBase> factory = system->getCoreWindowFactory(rows[i].name());
        for (size_t j = 0; j < rows.size(); ++j)
            EXPECT_EQ(rows[j].isIt(factory.get()), i == j) << rows[i].name().toStdString() << " as row " << j;
    }
}

TEST_F(ControlsTest, ButtonTextsKeepTheirAmpersandsAndClicksReachListenersNewestFirst) {
    std::vector<std::string> log;
    auto button = create<CTestButton>();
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
    EXPECT_EQ(native->GetLabelText(), "a&b");
    EXPECT_EQ(core->getText().toStdString(), "a&b");
    core->setText(u"a&&b");
    EXPECT_EQ(core->getText().toStdString(), "a&&b");
    EXPECT_EQ(native->GetLabelText(), "a&&b");

    pumpFor(100);
    click(button.get(), [&] { return log.size() >= 4; });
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

TEST_F(ControlsTest, EditFieldsConvertLineEndsAndOnlyPasswordFieldsTakeTheCharacter) {
    auto area = create<CTestEdit>(true, nullptr);
    area->start(wrapped.get(), u"a\r\nb");
    auto* core = castTo<ICoreEditArea>(area->getCoreWindow().get());
    EXPECT_EQ(core->getText().toStdString(), "a\nb");
    core->setText(u"a\nb");
    EXPECT_EQ(core->getText().toStdString(), "a\nb");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(hwndOf(area.get()))->GetValue(), "a\nb");

    auto plain = create<CTestEdit>(false, nullptr);
    plain->start(wrapped.get(), u"");
    auto* plainCore = castTo<ICoreEditField>(plain->getCoreWindow().get());
    EXPECT_EQ(dynamicCast<ICoreEditArea>(plain->getCoreWindow().get()), nullptr);
    GtkEntry* plainEntry = GTK_ENTRY(hwndOf(plain.get())->GetHandle());
    const gunichar before = gtk_entry_get_invisible_char(plainEntry);
    plainCore->setPasswordCharacter(u'#');
    EXPECT_EQ(gtk_entry_get_invisible_char(plainEntry), before);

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
    EXPECT_EQ(log->calls, 1);
    const CSizeHint least = plainCore->computePreferredSize(0);
    EXPECT_EQ(least.width, plainCore->getWindowSizeForContentSize(measureTextExtent(u"MMM", nullptr)).width);
    plainCore->setText(u"a rather longer text than three letters");
    EXPECT_GT(plainCore->computePreferredSize(1).width, least.width);
    EXPECT_EQ(plainCore->computePreferredSize(0).width, least.width);
}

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
    core->setMaximum(0);
    EXPECT_EQ(gauge->GetValue(), 0);
    EXPECT_EQ(core->computePreferredSize(0).height, int32_t(measureTextExtent(u"", nullptr).height * 1.5));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vesk::test::CPrivateDisplay display;
    if (::testing::GTEST_FLAG(list_tests) == false) {
        if (!display.start()) {
            fprintf(stderr, "cannot start a private Xvfb; using the display given\n");
        } else {
            setenv("DISPLAY", display.name().c_str(), 1);
            unsetenv("XAUTHORITY");
        }
    }
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_controls_test"));
    return RUN_ALL_TESTS();
}
