/*
 * Tests the global objects handed out by getGlobal: one creation under concurrent first calls, a
 * new attempt after a creator has thrown, and refusal of a creator that asks for its own object.
 * Release order, the first-call race and requests after exit are observed in a separate helper
 * process through the text it prints. The static counters last as long as the process, so the
 * expected counts hold for the first run of each test in it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/String.h"

using namespace vesk;

namespace {

struct CountingService : CObject {
    static inline int created = 0;
    CountingService() { ++created; }
};

struct FlakyService : CObject {
    static inline int attempts = 0;
};

struct SelfRequesting : CObject {};

void createCounting(P<CountingService>& out) { out = adopt(new CountingService()); }

void createFlaky(P<FlakyService>& out) {
    if (++FlakyService::attempts == 1) throw CError(String(u"first attempt fails"));
    out = adopt(new FlakyService());
}

// Declared ahead because the registration below needs the name, while the body calls getGlobal for
// the type being registered and therefore comes after it.
void createSelfRequesting(P<SelfRequesting>& out);

std::string runChild(const char* mode) {
    const char* dir = std::getenv("VESK_TEST_HELPERS");
    std::string cmd = std::string(dir ? dir : ".") + "/vesk_helper_registry_child " + mode;
    // When popen fails the pointer is null, pclose is not called and the result stays empty, so
    // the caller's comparison fails. Otherwise pclose waits for the child on return.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 256> buf{};
    while (pipe && fgets(buf.data(), int(buf.size()), pipe.get())) out += buf.data();
    return out;
}

}  // namespace

VESK_DEFINE_GLOBAL(CountingService, createCounting)
VESK_DEFINE_GLOBAL(FlakyService, createFlaky)
VESK_DEFINE_GLOBAL(SelfRequesting, createSelfRequesting)

namespace {
void createSelfRequesting(P<SelfRequesting>& out) {
    getGlobal<SelfRequesting>();
    out = adopt(new SelfRequesting());
}
}  // namespace

TEST(GlobalRegistry, SameObjectEveryTimeAndCreatorRunsOnce) {
    std::vector<std::thread> threads;
    std::vector<CountingService*> seen(8);
    // Each thread writes only its own element, so the vector needs no lock; it is read after all
    // threads are joined.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = getGlobal<CountingService>().get(); });
    for (auto& t : threads) t.join();
    for (auto* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(&getGlobal<CountingService>(), &getGlobal<CountingService>());
    EXPECT_EQ(CountingService::created, 1);
}

TEST(GlobalRegistry, FailingCreatorIsTriedAgain) {
    EXPECT_THROW(getGlobal<FlakyService>(), CError);
    EXPECT_TRUE(getGlobal<FlakyService>());
    EXPECT_EQ(FlakyService::attempts, 2);
}

TEST(GlobalRegistry, CreatorRequestingItsOwnServiceIsRefused) {
    EXPECT_THROW(getGlobal<SelfRequesting>(), CError);
}

TEST(GlobalRegistry, ReleasesInReverseOrderOfRegistration) {
    // third first, then second (requested by first's creator), then first.
    EXPECT_EQ(runChild("order"), "release first\nrelease second\nrelease third\n");
}

TEST(GlobalRegistry, ConcurrentFirstCallersShareOneRegistry) {
    EXPECT_EQ(runChild("race"), "registries 1 null 0\n");
}

TEST(GlobalRegistry, LateRequestAfterExitIsRefusedNotHung) {
    EXPECT_EQ(runChild("late"), "release third\nlate request refused\n");
}
