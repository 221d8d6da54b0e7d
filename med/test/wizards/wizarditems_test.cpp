// The new-project wizard's pictures and their thumbnail worker: order, dropping, stopping, the cache,
// damaged pictures and a worker that cannot start.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include <wx/image.h>

#include "wxutil/EditorError.h"
#include "med/media/NewProjectWizardItem.h"
#include "med/media/NewProjectWizardItemResolver.h"
#include "med_test_support.h"

namespace {

std::filesystem::path g_root;

// Collects the posted events in arrival order.
class CSink : public wxEvtHandler {
public:
    // Takes every event ahead of the handler tables. A thumbnail event is known by its class and
    // the idle event by its id. The item receives its picture here, so getThumbnail changes only
    // once the sink has been drained.
    bool ProcessEvent(wxEvent& event) override {
        if (auto* thumb = dynamic_cast<med::CNewProjectWizardItemResolverCommandEvent*>(&event)) {
            thumb->getItem()->takeThumbnail(*thumb);
            delivered.push_back(thumb->getItem()->getFile().GetName());
            failed.push_back(thumb->isFailed());
        } else if (event.GetId() == med::kWizardThumbnailIdleEventId) {
            ++idle;
        }
        return true;
    }
    // wx hands out one pending event per call.
    void drain() {
        while (m_pendingEvents && !m_pendingEvents->IsEmpty()) ProcessPendingEvents();
    }
    // Both lists grow together: failed[i] belongs to delivered[i]. The names are stored without
    // their extension.
    std::vector<wxString> delivered;
    std::vector<bool> failed;
    int idle = 0;
};

// A decoder that counts its calls and can hold the worker inside a decode until released.
struct SGate {
    // Guards the fields below, which the worker and the test both touch while a decode is running.
    std::mutex lock;
    std::condition_variable changed;
    // The test arms holding, the worker answers with reached and then sleeps until the test sets
    // released.
    bool holding = false, reached = false, released = false;
    int decodes = 0;
    wxString throwFor;
};

// Wires a resolver to the gated decoder and the recording sink, so a test can stop the worker at a
// known point and then check what was delivered.
class WizardItems : public ::testing::Test {
protected:
    void SetUp() override {
        med::SWizardThumbnailSource source;
        source.startDelayMs = 0;
        source.width = 256;
        source.aspect = 16.0 / 9.0;
        source.cache = vesk::create<med::CBitmapPreviewCache>();
        // The decoder captures a copy of the shared pointer and not the fixture, so the gate lives
        // as long as any copy of the source does.
        auto gate = m_gate;
        source.decode = [gate](const wxFileName& file, double, int width, double) {
            std::unique_lock lock(gate->lock);
            ++gate->decodes;
            if (gate->holding) {
                gate->reached = true;
                gate->changed.notify_all();
                // Waiting gives up the lock, so the test can enter, look at the gate and release
                // it.
                gate->changed.wait(lock, [&] { return gate->released; });
                // One hold catches one decode; later decodes run straight through until hold is
                // called again.
                gate->holding = false;
            }
            if (file.GetName() == gate->throwFor) throw std::runtime_error("bad picture");
            // The given aspect is ignored: the picture is always 16:9, for example 256 by 256 * 9
            // / 16 = 144.
            return std::make_pair(wxImage(width, width * 9 / 16, true), wxDateTime(1, wxDateTime::Jan, 2020));
        };
        resolver = vesk::create<med::CNewProjectWizardItemResolver>(&sink, source);
        resolver->setIdleHandler(&sink);
    }
    // The gate opens first, because waitForWorker would never return with the worker still held in
    // a decode. Draining comes before the items and the resolver are let go, as pending events
    // still refer to items.
    void TearDown() override {
        release();
        resolver->clear();
        resolver->waitForWorker();
        sink.drain();
        items.clear();
        resolver = nullptr;
    }
    // The files need not exist, since the fake decoder looks only at the name. The fixture keeps a
    // reference to each item as well as the caller.
    vesk::P<med::CNewProjectWizardItem> item(const wxString& name) {
        items.push_back(vesk::create<med::CNewProjectWizardItem>(resolver, wxFileName("/pictures", name + ".jpg"),
                                                                 false));
        return items.back();
    }
    // Must run before the request whose decode is to be caught. Clearing released as well makes
    // the gate usable again.
    void hold() {
        std::lock_guard lock(m_gate->lock);
        m_gate->holding = true;
        m_gate->reached = m_gate->released = false;
    }
    void waitInDecode() {
        std::unique_lock lock(m_gate->lock);
        // The predicate covers a worker that got there before the wait began. The time limit turns
        // a worker that never decodes into a failure instead of a hang.
        ASSERT_TRUE(m_gate->changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_gate->reached; }));
    }
    void release() {
        std::lock_guard lock(m_gate->lock);
        m_gate->released = true;
        m_gate->changed.notify_all();
    }
    int decodes() {
        std::lock_guard lock(m_gate->lock);
        return m_gate->decodes;
    }
    // The worker has to end first, so that all its events are already pending when the sink is
    // drained.
    void finish() {
        resolver->waitForWorker();
        sink.drain();
    }

    std::shared_ptr<SGate> m_gate = std::make_shared<SGate>();
    CSink sink;
    vesk::P<med::CNewProjectWizardItemResolver> resolver;
    std::vector<vesk::P<med::CNewProjectWizardItem>> items;
};

// With the worker stopped, the requests A, B, C, B just build the queue C, B, A: new entries go to
// the front, and the repeated B is neither moved nor doubled.
TEST_F(WizardItems, NewestRequestsRenderFirstAndARepeatKeepsItsPlace) {
    resolver->stop();
    auto a = item("A"), b = item("B"), c = item("C");
    a->requestThumbnail();
    b->requestThumbnail();
    c->requestThumbnail();
    b->requestThumbnail();
    EXPECT_EQ(resolver->queuedItems(), (std::vector<med::CNewProjectWizardItem*>{c.get(), b.get(), a.get()}));
    EXPECT_FALSE(resolver->isWorkerRunning());
    resolver->start();
    finish();
    EXPECT_EQ(sink.delivered, (std::vector<wxString>{"C", "B", "A"}));
    // The worker reports idle once per run, after the queue is empty, and not once per picture.
    EXPECT_EQ(sink.idle, 1);
    ASSERT_NE(a->getThumbnail(), nullptr);
    EXPECT_EQ(a->getThumbnail()->GetWidth(), 256);
    EXPECT_FALSE(a->isThumbnailFailed());
}

TEST_F(WizardItems, PrioritisingMovesAnEntryRightBehindTheHead) {
    resolver->stop();
    auto a = item("A"), b = item("B"), c = item("C"), d = item("D");
    for (auto* it : {a.get(), b.get(), c.get(), d.get()}) it->requestThumbnail();
    // The queue is D, C, B, A before this call. A moves to second place, giving D, A, C, B, and
    // the head is not displaced. Prioritising the head itself leaves it in front.
    resolver->prioritise(a.get());
    EXPECT_EQ(resolver->queuedItems(),
              (std::vector<med::CNewProjectWizardItem*>{d.get(), a.get(), c.get(), b.get()}));
    resolver->prioritise(d.get());
    EXPECT_EQ(resolver->queuedItems().front(), d.get());
}

TEST_F(WizardItems, ARequestDuringRenderingDropsThatResultAndRendersAgain) {
    hold();
    auto a = item("A");
    a->requestThumbnail();
    waitInDecode();
    // This request arrives while A is being decoded. The result under way counts as outdated, so
    // one thumbnail is delivered and not two.
    a->requestThumbnail();
    release();
    finish();
    EXPECT_EQ(sink.delivered, (std::vector<wxString>{"A"}));
    // The second rendering came from the cache the first one filled.
    EXPECT_EQ(decodes(), 1);
    EXPECT_TRUE(resolver->queuedItems().empty());
}

TEST_F(WizardItems, StopWithWorkLeftGoesIdleAndStartResumes) {
    hold();
    auto a = item("A"), b = item("B");
    a->requestThumbnail();
    waitInDecode();
    b->requestThumbnail();
    // Stop lets the decode under way finish and be delivered, but B is not begun. It stays queued
    // for the next start.
    resolver->stop();
    release();
    finish();
    EXPECT_EQ(sink.delivered, (std::vector<wxString>{"A"}));
    EXPECT_EQ(sink.idle, 1);
    EXPECT_EQ(resolver->queuedItems(), (std::vector<med::CNewProjectWizardItem*>{b.get()}));
    resolver->start();
    finish();
    EXPECT_EQ(sink.delivered, (std::vector<wxString>{"A", "B"}));
    // Each of the two worker runs ended with its own idle event.
    EXPECT_EQ(sink.idle, 2);
}

TEST_F(WizardItems, TheSamePictureAtTheSameRotationIsDecodedOnce) {
    auto a = item("A");
    a->requestThumbnail();
    finish();
    // A new item for the same file: the cache goes by picture and rotation, not by item. The
    // turned one differs in rotation and needs the second decode.
    auto again = item("A");
    again->requestThumbnail();
    finish();
    auto turned = item("A");
    turned->setRotation(1.5);
    turned->requestThumbnail();
    finish();
    EXPECT_EQ(sink.delivered.size(), 3u);
    EXPECT_EQ(decodes(), 2);
}

TEST_F(WizardItems, APictureThatRaisesIsMarkedFailedAndTheNextFollows) {
    m_gate->throwFor = "B";
    resolver->stop();
    auto a = item("A"), b = item("B");
    a->requestThumbnail();
    // B is requested last and so rendered first. That puts the failure ahead of A and shows that
    // the worker survives it.
    b->requestThumbnail();
    resolver->start();
    finish();
    EXPECT_EQ(sink.delivered, (std::vector<wxString>{"B", "A"}));
    EXPECT_EQ(sink.failed, (std::vector<bool>{true, false}));
    EXPECT_TRUE(b->isThumbnailFailed());
    ASSERT_NE(b->getThumbnail(), nullptr);
    // The blank picture is a square of the thumbnail width, unlike the 256 by 144 of a decoded
    // one.
    EXPECT_EQ(b->getThumbnail()->GetSize(), wxSize(256, 256));
    EXPECT_FALSE(a->isThumbnailFailed());
}

TEST_F(WizardItems, ClearingDuringADecodePostsNothing) {
    hold();
    auto a = item("A"), b = item("B");
    a->requestThumbnail();
    waitInDecode();
    b->requestThumbnail();
    // Cleared while A is held in its decode: A's result must be thrown away and B must never be
    // started, hence the single decode.
    resolver->clear();
    release();
    finish();
    EXPECT_TRUE(sink.delivered.empty());
    EXPECT_TRUE(resolver->queuedItems().empty());
    EXPECT_EQ(decodes(), 1);
}

TEST_F(WizardItems, AnItemGoneWhileQueuedLeavesTheQueue) {
    resolver->stop();
    auto a = item("A");
    a->requestThumbnail();
    // Both references outside the queue have to go, the fixture's and the local one.
    items.clear();
    a = nullptr;
    // The queue keeps its own reference until cleared: the item lives on until then.
    EXPECT_EQ(resolver->queuedItems().size(), 1u);
    resolver->clear();
    EXPECT_TRUE(resolver->queuedItems().empty());
}

TEST_F(WizardItems, AWorkerThatCannotStartIsLoggedAndTheItemStaysUsable) {
    // Fails the way std::thread does when the system has no threads left.
    resolver->setThreadStarter([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    auto a = item("A");
    try {
        // A direct request passes the error on to its caller, while requestThumbnail below
        // swallows it and leaves the item without a picture.
        resolver->request(a.get());
        FAIL() << "no error";
    } catch (const med::CError& error) {
        EXPECT_EQ(error.getCode(), 2);
        EXPECT_STREQ(error.getString(), "Could not start CNewProjectWizardItemListenerThread");
    }
    EXPECT_NO_THROW(a->requestThumbnail());
    EXPECT_EQ(a->getThumbnail(), nullptr);
    EXPECT_FALSE(resolver->isWorkerRunning());
    resolver->setThreadStarter([](std::function<void()> body) { return std::thread(std::move(body)); });
    // A stayed queued through both failed attempts, so start alone is enough and it is delivered
    // once.
    resolver->start();
    finish();
    EXPECT_EQ(sink.delivered, (std::vector<wxString>{"A"}));
}

TEST_F(WizardItems, ACopyKeepsEveryValueAndItsOwnThumbnail) {
    auto a = item("A");
    a->setCaption("Beach");
    a->setRotation(3.14);
    a->setNumber(4);
    a->setQuarterTurns(-1);
    a->setStartTime(12.5);
    a->requestThumbnail();
    finish();
    auto copy = a->clone();
    EXPECT_EQ(copy->getCaption(), "Beach");
    EXPECT_DOUBLE_EQ(copy->getRotation(), 3.14);
    EXPECT_EQ(copy->getNumber(), 4);
    // Quarter turns are kept in the range 0 to 3, so -1 comes back as 3.
    EXPECT_EQ(copy->getQuarterTurns(), 3);
    EXPECT_DOUBLE_EQ(copy->getStartTime(), 12.5);
    ASSERT_NE(copy->getThumbnail(), nullptr);
    // The copy owns a separate bitmap of the same size, so replacing one thumbnail leaves the
    // other alone.
    EXPECT_NE(copy->getThumbnail(), a->getThumbnail());
    EXPECT_EQ(copy->getThumbnail()->GetSize(), a->getThumbnail()->GetSize());
    EXPECT_EQ(vesk::dynamicCast<med::CNewProjectWizardItem>(vesk::create<med::CBitmapPreviewCache>()), nullptr);
}

// The program's own decode path: the photo reader refuses a damaged JPEG.
TEST(WizardItemsReader, ACorruptJpegGivesTheBlankThumbnailAndTheFailedFlag) {
    const auto file = g_root / "corrupt.jpg";
    {
        std::ofstream out(file, std::ios::binary);
        out << "\xff\xd8\xff\xe0" << std::string(200, '\x13');
    }
    // Declared before the resolver that posts to it, so it is destroyed after it.
    CSink sink;
    auto source = med::makeApplicationWizardThumbnailSource();
    source.startDelayMs = 0;
    auto resolver = vesk::create<med::CNewProjectWizardItemResolver>(&sink, source);
    auto picture = vesk::create<med::CNewProjectWizardItem>(resolver, wxFileName(file.string()), false);
    picture->requestThumbnail();
    resolver->waitForWorker();
    sink.drain();
    ASSERT_EQ(sink.failed, (std::vector<bool>{true}));
    EXPECT_TRUE(picture->isThumbnailFailed());
    ASSERT_NE(picture->getThumbnail(), nullptr);
    EXPECT_EQ(picture->getThumbnail()->GetSize(), wxSize(source.width, source.width));
    picture = nullptr;
    resolver = nullptr;
}

// The thumbnail decode fits the picture into the frame, small pictures grown, colours kept, PNG flattened.
TEST(WizardItemsReader, TheDecodeFitsThePictureIntoTheFrame) {
    // This program's main registers no image formats itself, and SaveFile needs a handler for each
    // type. wx takes ownership of the handlers.
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxPNGHandler);
    // The frame is the width by width / aspect, and the tighter side decides. For 256 at 16:9 it
    // is 256 by 144: 1200 by 800 is bound by the height and becomes 216 by 144, while 100 by 50 is
    // bound by the width and grows to 256 by 128. At 4:3 the frame is 192 high, so 400 by 800
    // becomes 96 by 192.
    struct {
        const char* name;
        wxSize size;
        wxBitmapType type;
        int width;
        double aspect;
        wxSize expected;
        bool alpha;
    } const cases[] = {
        {"wide.jpg", {1200, 800}, wxBITMAP_TYPE_JPEG, 256, 16.0 / 9.0, {216, 144}, true},
        {"tall.png", {400, 800}, wxBITMAP_TYPE_PNG, 256, 4.0 / 3.0, {96, 192}, false},
        {"small.jpg", {100, 50}, wxBITMAP_TYPE_JPEG, 256, 16.0 / 9.0, {256, 128}, true},
    };
    for (const auto& c : cases) {
        const auto file = g_root / c.name;
        wxImage red(c.size.x, c.size.y);
        red.SetRGB(wxRect(c.size), 220, 30, 30);
        ASSERT_TRUE(red.SaveFile(file.string(), c.type)) << c.name;
        const auto [image, date] = med::decodeWizardThumbnail(wxFileName(file.string()), 0.0, c.width, c.aspect);
        ASSERT_TRUE(image.IsOk()) << c.name;
        EXPECT_EQ(image.GetSize(), c.expected) << c.name;
        EXPECT_EQ(image.HasAlpha(), c.alpha) << c.name;
        // The middle pixel lies away from the edges, and the tolerance of 8 allows for the loss in
        // JPEG.
        const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
        EXPECT_NEAR(image.GetRed(x, y), 220, 8) << c.name;
        EXPECT_NEAR(image.GetBlue(x, y), 30, 8) << c.name;
    }
    for (const char* unreadable : {"missing.jpg", "empty.jpg"}) {
        // A file that is missing and one that is empty both have to give an invalid image, without
        // an exception.
        if (std::string(unreadable) == "empty.jpg") std::ofstream(g_root / unreadable) << "";
        EXPECT_FALSE(med::decodeWizardThumbnail(wxFileName((g_root / unreadable).string()), 0, 256, 16.0 / 9.0).first.IsOk())
            << unreadable;
    }
    // An aspect of 0 describes no frame, so even a readable picture gives an invalid image.
    EXPECT_FALSE(med::decodeWizardThumbnail(wxFileName((g_root / "wide.jpg").string()), 0, 256, 0).first.IsOk());
}

// A real 24-megapixel photo through the program's reader, cleared while the worker is inside its decode.
TEST(WizardItemsReader, ClearingDuringA24MegapixelDecodePostsNothing) {
    const auto file = g_root / "large.jpg";
    {
        wxImage big(6000, 4000);
        unsigned char* rgb = big.GetData();
        // The value changes with the position, so the picture is not one flat colour. Index 2048,
        // for example, gives 14336 ^ 1, which is cut to the byte 1.
        for (size_t i = 0; i < size_t(6000) * 4000 * 3; ++i) rgb[i] = static_cast<unsigned char>((i * 7) ^ (i >> 11));
        wxImage::AddHandler(new wxJPEGHandler);
        ASSERT_TRUE(big.SaveFile(file.string(), wxBITMAP_TYPE_JPEG));
    }
    struct SEntered {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false, cleared = false;
        wxSize decoded;
    };
    auto state = std::make_shared<SEntered>();
    CSink sink;
    auto source = med::makeApplicationWizardThumbnailSource();
    source.startDelayMs = 0;
    // The real decoder is copied out before the member is replaced; the wrapper calls this copy.
    auto real = source.decode;
    source.decode = [real, state](const wxFileName& picture, double rotation, int width, double aspect) {
        {
            std::lock_guard lock(state->lock);
            state->entered = true;
        }
        state->changed.notify_all();
        auto result = real(picture, rotation, width, aspect);
        // The result is ready only after the page cleared the queue.
        std::unique_lock lock(state->lock);
        // Holds the finished result back until the queue has been cleared, so the test does not
        // depend on how fast the decode is.
        state->changed.wait(lock, [&] { return state->cleared; });
        state->decoded = result.first.GetSize();
        return result;
    };
    auto resolver = vesk::create<med::CNewProjectWizardItemResolver>(&sink, source);
    auto picture = vesk::create<med::CNewProjectWizardItem>(resolver, wxFileName(file.string()), false);
    picture->requestThumbnail();
    {
        std::unique_lock lock(state->lock);
        ASSERT_TRUE(state->changed.wait_for(lock, std::chrono::seconds(60), [&] { return state->entered; }));
    }
    // The queue is cleared before the flag is set, so the worker cannot hand over its result too
    // early.
    resolver->clear();
    {
        std::lock_guard lock(state->lock);
        state->cleared = true;
    }
    state->changed.notify_all();
    resolver->waitForWorker();
    sink.drain();
    EXPECT_TRUE(sink.delivered.empty());
    EXPECT_TRUE(resolver->queuedItems().empty());
    EXPECT_EQ(picture->getThumbnail(), nullptr);
    // The reader made the thumbnail-sized picture: 3:2 fitted into the 16:9 frame.
    const int frameHeight = (int(source.width / source.aspect) + 1) & ~1;
    // Read without the lock, which is fine because the worker that wrote it has ended.
    EXPECT_EQ(state->decoded, wxSize(int(std::lround(frameHeight * 1.5)), frameHeight));
    picture = nullptr;
    resolver = nullptr;
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_wizarditems_test", g_root); }
