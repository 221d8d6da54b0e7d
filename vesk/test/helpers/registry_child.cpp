// Child process for the registry tests: each mode runs in a fresh process.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/String.h"

using namespace vesk;

namespace {

class CNamed : public CObject {
public:
    explicit CNamed(const char* name) : m_name(name) {}
    ~CNamed() override { std::printf("release %s\n", m_name); }

private:
    const char* m_name;
};
class CFirst : public CNamed { using CNamed::CNamed; };
class CSecond : public CNamed { using CNamed::CNamed; };
class CThird : public CNamed { using CNamed::CNamed; };

void createSecond(P<CSecond>& out) { out = adopt(new CSecond("second")); }
void createThird(P<CThird>& out) { out = adopt(new CThird("third")); }
}  // namespace

VESK_DECLARE_GLOBAL(CSecond)
VESK_DEFINE_GLOBAL(CSecond, createSecond)
VESK_DEFINE_GLOBAL(CThird, createThird)

namespace {
// Its creator requests another service, which must be registered (and released) around it.
void createFirst(P<CFirst>& out) {
    getGlobal<CSecond>();
    out = adopt(new CFirst("first"));
}
}  // namespace
VESK_DEFINE_GLOBAL(CFirst, createFirst)

namespace {
void lateRequest() {
    try {
        getGlobal<CThird>();
        std::printf("late request answered\n");
    } catch (const CGlobalRegistryDestroyedError&) {
        std::printf("late request refused\n");
    }
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    const char* mode = argc > 1 ? argv[1] : "";
    if (!std::strcmp(mode, "order")) {
        getGlobal<CThird>();
        getGlobal<CFirst>();
        return 0;
    }
    if (!std::strcmp(mode, "race")) {
        // The very first requests come from many threads at once.
        std::vector<std::thread> threads;
        std::vector<CGlobalObjFactory*> seen(16);
        for (int i = 0; i < 16; ++i)
            threads.emplace_back([&, i] { seen[i] = getGlobalObjFactory().registry.get(); });
        for (auto& t : threads) t.join();
        std::set<CGlobalObjFactory*> distinct(seen.begin(), seen.end());
        std::printf("registries %zu null %d\n", distinct.size(), int(distinct.count(nullptr)));
        return 0;
    }
    if (!std::strcmp(mode, "late")) {
        // Registered before the registry exists, so it runs after the registry is gone.
        std::atexit(lateRequest);
        getGlobal<CThird>();
        return 0;
    }
    return 2;
}
