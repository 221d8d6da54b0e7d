#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/URI.h"
#include "vesk/gui/WindowEvents.h"

using vesk::IBase;
using vesk::IEvent;
using vesk::P;
using vesk::String;
using namespace vesk::gui;

namespace {

struct CSourceObject : vesk::CObject {};

P<vesk::IURI> uri(const char* path) { return vesk::uriFromPath(String::fromStdString(path)); }

std::vector<std::string> paths(const P<vesk::IEnum>& e) {
    std::vector<std::string> out;
    while (e->hasMore()) out.push_back(vesk::pathFromURI(vesk::castTo<vesk::IURI>(e->next().get()), false).toStdString());
    return out;
}

// One maker per event class, so every class is checked for its source handling.
using Maker = P<IEvent> (*)(IBase* source);
const std::pair<const char*, Maker> kMakers[] = {
    {"key", [](IBase* s) -> P<IEvent> { return vesk::create<CKeyEvent>(s, 0, 'a'); }},
    {"button", [](IBase* s) -> P<IEvent> { return vesk::create<CMouseButtonEvent>(s, 0, 0, CPoint{1, 2}); }},
    {"cross", [](IBase* s) -> P<IEvent> { return vesk::create<CMouseCrossEvent>(s, 1); }},
    {"move", [](IBase* s) -> P<IEvent> { return vesk::create<CMouseMoveEvent>(s, CPoint{1, 2}); }},
    {"file drop", [](IBase* s) -> P<IEvent> { return vesk::create<CFileDropEvent>(s, CPoint{1, 2}); }},
    {"wheel", [](IBase* s) -> P<IEvent> { return vesk::create<CMouseWheelEvent>(s, 1.0, 0, CPoint{1, 2}); }},
    {"drag", [](IBase* s) -> P<IEvent> { return vesk::create<CMouseDragEvent>(s, CPoint{}, CPoint{}, 0); }},
    {"drop target",
     [](IBase* s) -> P<IEvent> { return vesk::create<CDragDropTargetEvent>(s, nullptr, CPoint{}, 0); }},
};

TEST(WindowEvents, EveryEventHoldsItsSourceCounted) {
    for (const auto& [name, make] : kMakers) {
        SCOPED_TRACE(name);
        EXPECT_EQ(make(nullptr)->getSource(), nullptr);
        auto source = vesk::create<CSourceObject>();
        {
            P<IEvent> event = make(source.get());
            EXPECT_EQ(source->getRefCount(), 2);
            EXPECT_EQ(event->getSource().get(), static_cast<IBase*>(source.get()));
        }
        EXPECT_EQ(source->getRefCount(), 1);
    }
}

TEST(WindowEvents, KeyAndCrossEventsCarryTheirCodes) {
    struct Case {
        int32_t released, keyCode;
    };
    for (const Case& c : {Case{0, 'q'}, Case{1, -1}, Case{0, -54}, Case{1, 9}}) {
        P<IKeyEvent> e = vesk::create<CKeyEvent>(nullptr, c.released, c.keyCode);
        EXPECT_EQ(e->isReleased(), c.released);
        EXPECT_EQ(e->getKeyCode(), c.keyCode);
    }
    EXPECT_EQ(vesk::create<CMouseCrossEvent>(nullptr, 0)->hasLeft(), 0);
    EXPECT_EQ(vesk::create<CMouseCrossEvent>(nullptr, 1)->hasLeft(), 1);
}

TEST(WindowEvents, ButtonEventsCarryActionButtonAndPoint) {
    struct Case {
        int32_t action, button;
        CPoint at;
    };
    const Case cases[] = {
        {kMousePressed, kMouseButtonLeft, {0, 0}},       {kMouseReleased, kMouseButtonRight, {5, -3}},
        {kMouseClicked, kMouseButtonMiddle, {100, 200}}, {kMouseDoubleClicked, kMouseButtonExtra1, {1, 1}},
        {kMousePressed, kMouseButtonExtra2, {-7, 9}},
    };
    EXPECT_EQ(kMouseButtonExtra2, 4);
    EXPECT_EQ(kMouseDoubleClicked, 3);
    for (const Case& c : cases) {
        P<IMouseButtonEvent> e = vesk::create<CMouseButtonEvent>(nullptr, c.action, c.button, c.at);
        EXPECT_EQ(e->getAction(), c.action);
        EXPECT_EQ(e->getButton(), c.button);
        EXPECT_EQ(e->getPosition(), c.at);
    }
}

TEST(WindowEvents, WheelRotationIsInNotches) {
    struct Case {
        int32_t delta;
        double rotation;
    };
    for (const Case& c : {Case{120, 1.0}, Case{-240, -2.0}, Case{60, 0.5}, Case{0, 0.0}, Case{-30, -0.25}}) {
        SCOPED_TRACE(c.delta);
        P<IMouseWheelEvent> e =
            vesk::create<CMouseWheelEvent>(nullptr, CMouseWheelEvent::rotationFromDelta(c.delta), 0, CPoint{3, 4});
        EXPECT_DOUBLE_EQ(e->getRotation(), c.rotation);
        EXPECT_EQ(e->getValue(), 0);
        EXPECT_EQ(e->getPosition(), (CPoint{3, 4}));
    }
    EXPECT_EQ(vesk::create<CMouseWheelEvent>(nullptr, 1.0, 7, CPoint{})->getValue(), 7);
}

TEST(WindowEvents, MoveAndDragEventsCarryTheirPoints) {
    EXPECT_EQ(vesk::create<CMouseMoveEvent>(nullptr, CPoint{-1, 640})->getPosition(), (CPoint{-1, 640}));
    P<IMouseDragEvent> drag = vesk::create<CMouseDragEvent>(nullptr, CPoint{10, 20}, CPoint{15, 28}, kMouseButtonRight);
    EXPECT_EQ(drag->getStartPosition(), (CPoint{10, 20}));
    EXPECT_EQ(drag->getPosition(), (CPoint{15, 28}));
    EXPECT_EQ(drag->getButton(), kMouseButtonRight);
}

TEST(WindowEvents, FileDropEventsListTheirFilesInOrder) {
    auto empty = vesk::create<CFileDropEvent>(nullptr, CPoint{-1, -1});
    EXPECT_EQ(empty->getPosition(), (CPoint{-1, -1}));
    EXPECT_FALSE(empty->getFiles()->hasMore());
    empty->addFile(uri("/tmp/b.jpg").get());
    empty->addFile(uri("/tmp/a b.png").get());
    EXPECT_EQ(paths(empty->getFiles()), (std::vector<std::string>{"/tmp/b.jpg", "/tmp/a b.png"}));
    EXPECT_THROW(empty->addFile(nullptr), vesk::CInvalidArgError);

    // A given array is copied: later changes to it leave the event alone.
    auto files = vesk::create<vesk::CArray>();
    files->add(uri("/x/1.jpg").get());
    files->add(uri("/x/2.jpg").get());
    auto copied = vesk::create<CFileDropEvent>(nullptr, CPoint{4, 5}, files.get());
    files->clear();
    files->add(uri("/x/3.jpg").get());
    copied->addFile(uri("/x/4.jpg").get());
    EXPECT_EQ(paths(copied->getFiles()), (std::vector<std::string>{"/x/1.jpg", "/x/2.jpg", "/x/4.jpg"}));
    EXPECT_EQ(files->getCount(), 1);
}

TEST(WindowEvents, DropTargetEventsHoldTheirDataAndMove) {
    auto data = vesk::create<CSourceObject>();
    auto source = vesk::create<CSourceObject>();
    {
        auto e = vesk::create<CDragDropTargetEvent>(source.get(), data.get(), CPoint{1, 2}, 5);
        EXPECT_EQ(data->getRefCount(), 2);
        EXPECT_EQ(e->getData().get(), static_cast<IBase*>(data.get()));
        EXPECT_EQ(e->getValue(), 5);
        e->setPosition({30, 40});
        EXPECT_EQ(e->getPosition(), (CPoint{30, 40}));
    }
    EXPECT_EQ(data->getRefCount(), 1);
    EXPECT_EQ(source->getRefCount(), 1);
}

// Records every call under its name.
class CRecorder : public vesk::CObject,
                  public virtual IMouseButtonListener,
                  public virtual IMouseDragListener {
public:
    CRecorder(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    vesk::TFrailArray<IMouseButtonListener>* removeFrom = nullptr;
    IMouseButtonListener* toRemove = nullptr;

    void onMouseButton(IMouseButtonEvent* e) override {
        m_log->push_back(m_name + " button" + std::to_string(e->getAction()) + " refs " + std::to_string(getRefCount()));
        if (removeFrom) removeFrom->remove(toRemove);
    }
    void onDragStarted(IMouseDragEvent*) override { m_log->push_back(m_name + " started"); }
    void onDragMoved(IMouseDragEvent*) override { m_log->push_back(m_name + " moved"); }
    void onDragEnded(IMouseDragEvent*, bool cancelled) override {
        m_log->push_back(m_name + (cancelled ? " cancelled" : " ended"));
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

TEST(WindowEvents, ListenersHearEventsNewestFirstHeldWhileTheyRun) {
    std::vector<std::string> log;
    auto a = vesk::create<CRecorder>("a", &log), b = vesk::create<CRecorder>("b", &log),
         c = vesk::create<CRecorder>("c", &log);
    vesk::TFrailArray<IMouseButtonListener> list;
    list.add(a.get());
    list.addFrail(b.get());
    list.add(c.get());
    auto press = vesk::create<CMouseButtonEvent>(nullptr, kMousePressed, kMouseButtonLeft, CPoint{});
    fireToListeners(list, &IMouseButtonListener::onMouseButton, static_cast<IMouseButtonEvent*>(press.get()));
    // Ours, the list's and the walk's reference, whether the entry counts or observes.
    EXPECT_EQ(log, (std::vector<std::string>{"c button0 refs 3", "b button0 refs 2", "a button0 refs 3"}));

    // A listener taking an older one out during the walk: the older one is not called any more.
    log.clear();
    c->removeFrom = &list;
    c->toRemove = b.get();
    fireToListeners(list, &IMouseButtonListener::onMouseButton, static_cast<IMouseButtonEvent*>(press.get()));
    EXPECT_EQ(log, (std::vector<std::string>{"c button0 refs 3", "a button0 refs 3"}));
}

TEST(WindowEvents, DragListenersHearTheCancelFlag) {
    std::vector<std::string> log;
    auto a = vesk::create<CRecorder>("a", &log), b = vesk::create<CRecorder>("b", &log);
    vesk::TFrailArray<IMouseDragListener> list;
    list.add(a.get());
    list.add(b.get());
    auto drag = vesk::create<CMouseDragEvent>(nullptr, CPoint{1, 1}, CPoint{9, 9}, kMouseButtonLeft);
    IMouseDragEvent* e = drag.get();
    fireToListeners(list, &IMouseDragListener::onDragStarted, e);
    fireToListeners(list, &IMouseDragListener::onDragEnded, e, true);
    fireToListeners(list, &IMouseDragListener::onDragEnded, e, false);
    EXPECT_EQ(log, (std::vector<std::string>{"b started", "a started", "b cancelled", "a cancelled", "b ended",
                                             "a ended"}));
}

}  // namespace
