// Drag and drop: the drag operation, the drop target's calls and the choice of the drop effect, on a
// private X server.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>

#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/gui/win32/CoreWindow.h"
#include "vesk/gui/win32/DragDrop.h"
#include "vesk/gui/win32/WindowSystem.h"
#include "vesk/win32/DataObject.h"
#include "private_display.h"
#include "pump_support.h"
#include "wx_test_support.h"

using namespace vesk;
using namespace vesk::gui;
using namespace vesk::gui::win32;

namespace {
const int g_backend = setenv("GDK_BACKEND", "x11", 1);
std::string g_display;

bool pumpUntil(const std::function<bool()>& done, int milliseconds = 3000) {
    return vesk::test::pumpEvents(done, milliseconds, /*processIdle=*/true);
}
void pumpFor(int milliseconds) { pumpUntil([] { return false; }, milliseconds); }

class DragDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!getGlobal<IWindowSystem>()) GTEST_SKIP() << "no window system";
    }
};
}  // namespace

// ---- drag and drop

namespace {
class CDragData : public CObject, public virtual IMultiFormatData {
public:
    explicit CDragData(const std::vector<std::string>& uris) {
        P<CConstArray> list = create<CConstArray>();
        for (const std::string& u : uris) list->add(String::fromStdString(u).ptr().get());
        m_uris = list;
    }
    String getContentType() override { return String(u"multipleURIs"); }
    bool hasFormat(const String& format) override { return format == String(u"stringEnum"); }
    P<IConstEnum> getFormats() override {
        P<CConstArray> names = create<CConstArray>();
        names->add(String(u"stringEnum").ptr().get());
        return names->getConstEnum();
    }
    P<IBase> getData(const String& format) override {
        return hasFormat(format) ? P<IBase>(m_uris->getConstEnum()) : nullptr;
    }

private:
    P<CConstArray> m_uris;
};

std::vector<std::string> urisOf(IBase* data) {
    std::vector<std::string> out;
    auto* multi = dynamicCast<IMultiFormatData>(data);
    if (!multi || multi->getContentType() != String(u"multipleURIs")) return out;
    P<IBase> held = multi->getData(String(u"stringEnum"));
    auto* e = dynamicCast<IConstEnum>(held.get());
    while (e && e->hasMore()) {
        PC<IBase> item = e->nextConst();
        if (auto* text = dynamicCast<IString>(const_cast<IBase*>(item.get()))) out.push_back(String(text).toStdString());
    }
    return out;
}

class CDropLog : public CObject, public virtual IDropTargetListener {
public:
    int32_t accepted = kDropEffectCopy | kDropEffectMove;
    std::vector<std::string> calls;
    std::vector<int32_t> effects;
    std::vector<std::vector<std::string>> drops;
    int32_t getAcceptedEffects(IDragDropTargetEvent*) override { return accepted; }
    void onDragEnter(IDragDropTargetEvent* e) override { note("enter", e); }
    void onDragOver(IDragDropTargetEvent* e) override { note("over", e); }
    void onDragLeave(IDragDropTargetEvent* e) override { note("leave", e); }
    void onDrop(IDragDropTargetEvent* e) override {
        note("drop", e);
        drops.push_back(urisOf(e->getData().get()));
    }
    int count(const std::string& what) const { return int(std::count(calls.begin(), calls.end(), what)); }

private:
    void note(const char* what, IDragDropTargetEvent* e) {
        if (calls.empty() || calls.back() != what) calls.push_back(what);
        effects.push_back(e->getValue());
    }
};

class CFinishLog : public CObject, public virtual IDragDropListener {
public:
    int feedback = 0;
    std::vector<int32_t> finished;
    void onDragDropFeedback(IDragDropOperation*) override { ++feedback; }
    void onDragDropFinished(IDragDropOperation* op) override { finished.push_back(op->getEffect()); }
};

}  // namespace

TEST(DropEffectTest, KeysSourceAndTargetChooseTheEffect) {
    struct Case {
        bool control, shift;
        int32_t source, accepted, effect;
    } const cases[] = {
        {false, false, 7, 3, kDropEffectMove}, {true, false, 7, 3, kDropEffectCopy},
        {true, true, 7, 3, kDropEffectCopy},   {true, true, 7, 7, kDropEffectLink},
        {false, false, 7, 4, kDropEffectLink}, {false, false, 1, 2, kDropEffectNone},
        {false, true, 7, 5, kDropEffectCopy},  {true, false, 2, 3, kDropEffectMove},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseDropEffect(c.control, c.shift, c.source, c.accepted), c.effect)
            << c.control << c.shift << " " << c.source << " " << c.accepted;
    EXPECT_EQ(singleEffect(3), 0);
    EXPECT_EQ(singleEffect(4), 4);
}

TEST_F(DragDropTest, AnOperationRunsOnceAndTellsItsEnd) {
    auto data = create<CDragData>(std::vector<std::string>{"file:///tmp/a.jpg"});
    P<IDragDropOperation> operation = getGlobal<IWindowSystem>()->createDragDropOperation(data.get(), 0, 3);
    EXPECT_EQ(operation->getAllowedEffects(), 3);
    EXPECT_EQ(operation->getData().get(), static_cast<IMultiFormatData*>(data.get()));
    EXPECT_THROW(getGlobal<IWindowSystem>()->createDragDropOperation(create<CObject>().get(), 0, 1), CCastError);
    auto older = create<CFinishLog>(), newer = create<CFinishLog>();
    operation->addDragDropListener(older.get());
    operation->addDragDropListenerCounted(newer.get());
    operation->setAssociatedObject(older.get());
    EXPECT_EQ(operation->getAssociatedObject().get(), static_cast<IBase*>(static_cast<IDragDropListener*>(older.get())));
    // No button is held: the toolkit drags nothing, and the drag ends at once with no effect.
    operation->start();
    EXPECT_TRUE(operation->isStarted());
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(operation->getEffect(), 0);
    EXPECT_EQ(older->finished, (std::vector<int32_t>{0}));
    EXPECT_EQ(newer->finished, (std::vector<int32_t>{0}));
    try {
        operation->start();
        ADD_FAILURE() << "a second start ran";
    } catch (const CError& e) {
        EXPECT_EQ(e.getText().toStdString(), "The drag & drop operation has already begun.");
    }
    EXPECT_EQ(older->finished.size(), 1u);
    // Feedback with no listeners keeps the effect and calls nothing.
    auto* own = castTo<CDragDropOperation>(operation.get());
    operation->removeDragDropListener(older.get());
    operation->removeDragDropListener(newer.get());
    own->giveFeedback(kDropEffectCopy);
    EXPECT_EQ(operation->getEffect(), kDropEffectCopy);
    own->giveFeedback(kDropEffectCopy | kDropEffectMove);
    EXPECT_EQ(operation->getEffect(), 0);
    EXPECT_EQ(older->feedback + newer->feedback, 0);
}

TEST_F(DragDropTest, DropTargetTellsItsListenerAndKeepsTheLeaveBeforeADrop) {
    auto window = create<CObject>();
    auto log = create<CDropLog>();
    CDropTarget target(window.get(), nullptr, log.get(), false);
    // Without an entered drag there is nothing to answer.
    EXPECT_EQ(target.OnDragOver(1, 1, wxDragCopy), wxDragNone);
    EXPECT_FALSE(target.OnDrop(1, 1));
    EXPECT_TRUE(log->calls.empty());
    // The toolkit says leave right before it drops: that leave is not told.
    EXPECT_EQ(target.OnEnter(5, 6, wxDragCopy), wxDragCopy);
    EXPECT_EQ(target.OnDragOver(7, 8, wxDragCopy), wxDragCopy);
    target.OnLeave();
    EXPECT_TRUE(target.OnDrop(7, 8));
    pumpFor(50);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"enter", "over"}));
    // A leave with no drop after it is told.
    target.OnEnter(5, 6, wxDragCopy);
    target.OnLeave();
    pumpFor(50);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"enter", "over", "enter", "leave"}));
    EXPECT_FALSE(target.OnDrop(1, 1));
    // A listener that takes nothing the source offers gets none.
    log->accepted = kDropEffectLink;
    EXPECT_EQ(target.OnEnter(5, 6, wxDragCopy), wxDragNone);
    EXPECT_EQ(log->effects.back(), 0);
    target.OnLeave();
    pumpFor(50);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vesk::test::CPrivateDisplay display;
    if (::testing::GTEST_FLAG(list_tests) == false) {
        if (display.start()) {
            setenv("DISPLAY", display.name().c_str(), 1);
            unsetenv("XAUTHORITY");
        } else {
            fprintf(stderr, "cannot start a private Xvfb; using the display given\n");
        }
        const char* shown = getenv("DISPLAY");
        g_display = shown ? shown : "";
    }
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_dragdrop_test"));
    return RUN_ALL_TESTS();
}
