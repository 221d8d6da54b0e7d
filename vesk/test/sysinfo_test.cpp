// Monitors, work area, processes and the screen check, on the Xvfb screen (1280x1024) and on made-up
// monitor layouts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/win32/SystemInformation.h"
#include "wx_test_support.h"

using namespace vesk;
using namespace vesk::win32;

namespace {

const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_sysinfo_test"));

using Monitors = std::vector<CSystemInformation::SMonitor>;

// Answers given monitor layouts, one per read; an empty layout is a failed enumeration.
class CFakeMonitors : public CSystemInformation {
public:
    explicit CFakeMonitors(std::vector<Monitors> reads) : m_reads(std::move(reads)) {}
    int reads = 0;

protected:
    Monitors readMonitors() override {
        Monitors m = m_reads.at(size_t(reads < int(m_reads.size()) ? reads : int(m_reads.size()) - 1));
        ++reads;
        return m;
    }

private:
    std::vector<Monitors> m_reads;
};

const IProcessInformation* process(IArray* list, int32_t i) {
    return dynamic_cast<const IProcessInformation*>(list->get(i));
}

}  // namespace

TEST(SystemInformation, XvfbScreen) {
    CSystemInformation info;
    ASSERT_EQ(info.getMonitorCount(), 1);
    int32_t left = -1, top = -1, width = 0, height = 0;
    info.getMonitorRect(0, left, top, width, height);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    EXPECT_EQ(info.getMonitorBitsPerPixel(0), 24);
    EXPECT_EQ(info.getMonitorDpi(0), 96);
    EXPECT_EQ(info.getDpi(), 96);
    info.getWorkArea(left, top, width, height);
    // No panels on Xvfb: the work area is the whole screen.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    EXPECT_THROW(info.getMonitorDpi(1), CInvalidArgError);
    EXPECT_THROW(info.getMonitorBitsPerPixel(-1), CInvalidArgError);

    P<ISystemInformation> global = getGlobal<ISystemInformation>();
    ASSERT_TRUE(global);
    EXPECT_EQ(global->getDpi(), 96);
}

TEST(SystemInformation, FailedEnumerationRaisesAndIsTriedAgain) {
    CFakeMonitors info({{}, {{0, 0, 800, 600, 32, 120}}});
    try {
        info.getMonitorCount();
        FAIL() << "no error";
    } catch (const CError& e) {
        EXPECT_EQ(e.getText(), String(u"Error while fetching monitor information"));
    }
    EXPECT_EQ(info.getMonitorCount(), 1);
    EXPECT_EQ(info.getMonitorDpi(0), 120);
    EXPECT_EQ(info.getMonitorCount(), 1);
    EXPECT_EQ(info.reads, 2);  // read once it worked, then kept
}

TEST(SystemInformation, PrimaryMonitorHoldsTheOrigin) {
    struct Case {
        const char* what;
        Monitors monitors;
        int32_t primary;
    };
    const Case cases[] = {
        {"monitor 0 left of the primary", {{-1920, 0, 1920, 1080, 32, 144}, {0, 0, 1280, 1024, 24, 96}}, 1},
        {"origin on the last pixel's edge", {{1, 0, 100, 100, 32, 100}, {-100, -100, 101, 101, 32, 110}}, 1},
        {"no monitor holds the origin", {{10, 10, 100, 100, 32, 100}, {200, 0, 100, 100, 32, 110}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CSystemInformation::findPrimaryMonitor(c.monitors), c.primary);
        CFakeMonitors info({c.monitors});
        EXPECT_EQ(info.getDpi(), c.monitors[size_t(c.primary)].dpi);
    }
}

TEST(SystemInformation, OwnProcessIsListedWithItsName) {
    CSystemInformation info;
    P<IArray> all = info.getProcesses();
    const IProcessInformation* self = nullptr;
    bool initListed = false;
    for (int32_t i = 0; i < all->getCount(); ++i) {
        const IProcessInformation* p = process(all.get(), i);
        ASSERT_NE(p, nullptr);
        if (p->getProcessId() == uint32_t(::getpid())) self = p;
        if (p->getProcessId() == 1) initListed = true;
    }
    ASSERT_NE(self, nullptr);
    // Longer than the kernel's 15-byte process names.
    EXPECT_EQ(self->getName(), String(u"vesk_sysinfo_test"));
    EXPECT_EQ(self->getParentProcessId(), uint32_t(::getppid()));
    EXPECT_TRUE(initListed);

    P<IArray> roots = info.getRootProcesses();
    bool initIsRoot = false, selfIsRoot = false;
    for (int32_t i = 0; i < roots->getCount(); ++i) {
        if (process(roots.get(), i)->getProcessId() == 1) initIsRoot = true;
        if (process(roots.get(), i)->getProcessId() == uint32_t(::getpid())) selfIsRoot = true;
    }
    EXPECT_TRUE(initIsRoot);
    EXPECT_FALSE(selfIsRoot);
}

TEST(SystemInformation, RootProcessesOfAList) {
    P<IArray> list = createArray(10);
    const uint32_t entries[][2] = {{0, 0}, {4, 0}, {100, 4}, {200, 999}, {300, 200}, {400, 400}};
    for (auto& e : entries) list->add(create<CProcessInformation>(e[0], e[1], String(u"p")).get());
    P<IArray> roots = CSystemInformation::selectRootProcesses(list.get());
    std::vector<uint32_t> ids;
    for (int32_t i = 0; i < roots->getCount(); ++i) ids.push_back(process(roots.get(), i)->getProcessId());
    // The idle process and the one whose parent has ended; a process that is its own parent has one.
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 200}));
    EXPECT_EQ(CSystemInformation::selectRootProcesses(nullptr)->getCount(), 0);
}

TEST(SystemInformation, ProcessEntriesOfProc) {
    struct Case {
        const char* what;
        const char* stat;
        const char* comm;
        const char* exe;
        const char* argv0;
        bool ok;
        uint32_t pid, parent;
        const char* name;
    };
    const Case cases[] = {
        {"plain", "42 (bash) S 7 42 42 0", "bash\n", "", "", true, 42, 7, "bash"},
        {"blanks and parentheses in the name", "9 (a) b (c)) R 1 9", "a) b (c)\n", "", "", true, 9, 1, "a) b (c)"},
        {"cut name, whole executable", "5 (vesk_sysinfo_t) S 3", "vesk_sysinfo_te\n", "/b/vesk_sysinfo_test", "", true,
         5, 3, "vesk_sysinfo_test"},
        {"cut name, deleted executable", "5 (long_program_n) S 3", "long_program_na\n", "/x/long_program_name (deleted)",
         "", true, 5, 3, "long_program_name"},
        {"cut name, unreadable executable", "5 (long_program_n) S 3", "long_program_na\n", "", "./long_program_name",
         true, 5, 3, "long_program_name"},
        {"cut name, unrelated executable", "5 (worker_thread_) S 3", "worker_thread_n\n", "/usr/bin/python3", "python3",
         true, 5, 3, "worker_thread_n"},
        {"no comm file", "8 (kworker/0:1) I 2", "", "", "", true, 8, 2, "kworker/0:1"},
        {"no parent field", "8 (x)", "x\n", "", "", false, 0, 0, ""},
        {"empty stat", "", "", "", "", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t pid = 0, parent = 0;
        std::string name;
        EXPECT_EQ(CSystemInformation::parseProcess(c.stat, c.comm, c.exe, c.argv0, pid, parent, name), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(pid, c.pid);
        EXPECT_EQ(parent, c.parent);
        EXPECT_EQ(name, c.name);
    }
}

TEST(SystemInformation, ScreenCheckOnTheXvfbScreen) {
    CSystemInformation info;
    struct Case {
        int32_t w, h;
        bool ok;
    };
    const Case cases[] = {
        {0, 0, true}, {-5, -5, true}, {1024, 768, true}, {1280, 1024, true}, {1281, 0, false},
        {0, 1025, false}, {-1, 1024, true}, {1280, -1, true}, {1366, 768, false}, {1280, 1025, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(info.checkScreenResolution(c.w, c.h, String(u"App"), false, nullptr), c.ok) << c.w << "x" << c.h;
    // Nothing to check: true and no message, even when asked to show one.
    EXPECT_TRUE(info.checkScreenResolution(0, 0, String(u"App"), true, nullptr));
}

TEST(SystemInformation, ScreenCheckScalesTheMinimumsByTheDpi) {
    struct Case {
        int32_t w, h, dpi, monitorW, monitorH;
        bool ok;
    };
    const Case cases[] = {
        {1024, 768, 96, 1366, 768, true},
        {1280, 800, 96, 1366, 768, false},
        // At 150 % the program needs 1536 x 1152 pixels.
        {1024, 768, 144, 1366, 768, false},
        {1024, 768, 144, 1920, 1200, true},
        {0, 720, 144, 1920, 1080, true},
        {0, 721, 144, 1920, 1080, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSystemInformation::meetsMinimum(c.w, c.h, c.dpi, c.monitorW, c.monitorH), c.ok)
            << c.w << "x" << c.h << " at " << c.dpi;
    }
    EXPECT_EQ(CSystemInformation::requiredPixels(720, 144), 1080);
    EXPECT_EQ(CSystemInformation::requiredPixels(1000, 120), 1250);
    EXPECT_EQ(CSystemInformation::requiredPixels(101, 97), 102);  // 102.05 truncated
    EXPECT_EQ(CSystemInformation::requiredPixels(-1, 144), 0);
}

TEST(SystemInformation, ScreenCheckMessages) {
    struct Case {
        int32_t w, h, dpi;
        const char16_t* text;
    };
    const Case cases[] = {
        {1280, 800, 96,
         u"App is designed for a minimum screen resolution of 1280 x 800 at a scaling of 96 DPI. To avoid graphical "
         u"problems please switch to a higher resolution."},
        {-1, 700, 96,
         u"App is designed for a minimum vertical screen resolution of 700 pixels at a scaling of 96 DPI. To avoid "
         u"graphical problems please switch to a higher resolution."},
        {1024, -1, 144,
         u"App is designed for a minimum horizontal screen resolution of 1536 pixels at a scaling of 144 DPI. To "
         u"avoid graphical problems please switch to a higher resolution."},
        {0, 720, 144,
         u"App is designed for a minimum screen resolution of 0 x 1080 at a scaling of 144 DPI. To avoid graphical "
         u"problems please switch to a higher resolution."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSystemInformation::screenResolutionMessage(c.w, c.h, c.dpi, String(u"App")), String(c.text));
    EXPECT_EQ(CSystemInformation::screenResolutionCaption(), String(u"Screen resolution not supported"));
}
