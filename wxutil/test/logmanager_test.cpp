// The program log opens with the system report, read from a system service put in place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vesk/Array.h"
#include "vesk/FileSystem.h"
#include "vesk/Rectangle.h"
#include "vesk/System.h"
#include "vesk/Version.h"
#include "vesk/win32/HardwareInfo.h"
#include "vesk/win32/System.h"
#include "vesk/win32/SystemInformation.h"
#include "wxutil/LogManager.h"
#include "wxutil_test_support.h"

using namespace vesk;
namespace fs = std::filesystem;

namespace {

// A file information with nothing in it: empty strings, no version, no times. CFakeSystem hands it
// out for the executable, and the report test expects the product name, product version and
// version entries to read MISSING! as a result.
class CNoVersion : public CObject, public virtual IFileInformation {
public:
    String getCompanyName() override { return String::makeEmpty(); }
    String getLegalNotice() override { return String::makeEmpty(); }
    String getLegalTrademarks() override { return String::makeEmpty(); }
    String getBuildFileName() override { return String::makeEmpty(); }
    String getProductName() override { return String::makeEmpty(); }
    String getProductVersion() override { return String::makeEmpty(); }
    String getFileDescription() override { return String::makeEmpty(); }
    String getInternalName() override { return String::makeEmpty(); }
    bool hasFileVersion() override { return false; }
    P<CVersion> getFileVersion() override { return nullptr; }
    int64_t getFileSize() override { return 0; }
    P<IFileTimes> getFileTimes() override { return nullptr; }
};

// A 1920 by 1080 display whose horizontal position is the only number that differs between
// instances. The report test reads that position back as '1920x0' for the second display, and the
// last argument of the setting as '96 dpi'.
class CFakeDisplay : public CObject, public virtual IDisplayInformation {
public:
    CFakeDisplay(const char* name, int32_t x) : m_name(name), m_setting(create<win32::CDisplaySetting>(1920, 1080, x, 0, 60, 24, 96)) {}
    String getName() const override { return String(m_name); }
    CRect getCurrentRect() const override { return CRect(); }
    P<IDisplaySetting> getCurrentSetting() const override { return m_setting; }
    P<IArray> getSettings() const override { return createArray(); }

private:
    // Held as a bare pointer, so the text must outlive the display; the string literals passed by
    // CFakeSystem do.
    const char* m_name;
    P<IDisplaySetting> m_setting;
};

// Answers each query with a value-initialised leaf, so nothing about the processor of the machine
// running the test gets into the report.
win32::SCpuidLeaf noCpuid(uint32_t, uint32_t) { return {}; }

// Replaces the parts of the system service the report test checks with fixed values, so the
// expected lines hold on any machine.
class CFakeSystem : public win32::CSystem {
public:
    P<IURI> getExecutableURI() override { return uriFromPath(String("/opt/frameloom/bin/frameloom")); }
    P<IFileInformation> getFileInformation(const IURI*) override { return create<CNoVersion>(); }
    P<IURI> getCurrentDirectory() override { return uriFromPath(String("/home/ann/")); }
    // The order of adding sets the number in the log: "left" becomes display.0 and "right", at x
    // 1920, becomes display.1.
    P<IArray> getDisplayInformation() override {
        P<IArray> displays = createArray();
        displays->add(create<CFakeDisplay>("left", 0).get());
        displays->add(create<CFakeDisplay>("right", 1920).get());
        return displays;
    }
    void getMemoryStatus(CMemoryStatus& out) override {
        // 3221225472 bytes divided by 1048576 is exactly 3072, the '3072 MB' the report test
        // expects, so no rounding is involved.
        out.availablePhysical = 3221225472ull;
        out.totalPhysical = 8ull << 30;
        out.availableVirtual = 1ull << 40;
        out.totalVirtual = 1ull << 47;
    }
    P<IProcessorInformation> getProcessorInformation() override {
        // The processor count is passed separately from the leaves, which is how the report can
        // show 4 logical processors although noCpuid yields nothing.
        return create<win32::CProcessorInformation>(&noCpuid, 4u);
    }
};

class CFakeProcesses : public win32::CSystemInformation {
public:
    P<IArray> getProcesses() override {
        P<IArray> all = createArray();
        // Three linked processes, init over shell over frameloom, and two special cases: 7 names
        // itself as its parent, and 40 names a parent, 999, that is not in the list.
        const struct {
            uint32_t id, parent;
            const char* name;
        } table[] = {{1, 0, "init"}, {20, 1, "shell"}, {30, 20, "frameloom"}, {7, 7, "self"}, {40, 999, "orphan"}};
        for (const auto& p : table) all->add(create<win32::CProcessInformation>(p.id, p.parent, String(p.name)).get());
        return all;
    }
    // Only the list is made up here; choosing the roots is left to selectRootProcesses, so the
    // tree test exercises that choice too. Each call builds new process objects.
    P<IArray> getRootProcesses() override {
        P<IArray> all = getProcesses();
        return selectRootProcesses(all.get());
    }
};

// Reads a log back without the time and level in front of each line, since the time changes from
// run to run. Only the first "] " counts, so a later one in the text stays. A file that can't be
// opened gives an empty vector.
std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // "hh:mm:ss [INFO] component: text"
        size_t at = line.find("] ");
        lines.push_back(at == std::string::npos ? line : line.substr(at + 2));
    }
    return lines;
}

// Gives the index of the first equal line, or lines.size() when there is none, so callers test for
// presence with "less than size".
size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    return lines.size();
}

// Gives each test its own temporary folder and swaps the two global services for the fakes. The
// swap has to come before a log manager is created, because the report is written from whatever
// services are in place.
class LogReport : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp needs the six X at the end and replaces them in the buffer itself, so the
        // pattern is a modifiable string that afterwards holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "wxutil_log_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        savedSystem = getGlobal<ISystem>();
        savedInformation = getGlobal<ISystemInformation>();
        getGlobal<ISystem>() = create<CFakeSystem>();
        getGlobal<ISystemInformation>() = create<CFakeProcesses>();
    }
    void TearDown() override {
        getGlobal<ISystem>() = savedSystem;
        getGlobal<ISystemInformation>() = savedInformation;
        fs::remove_all(folder);
    }
    std::string folder;
    // These two keep the original services referenced while the fakes stand in the globals, so
    // that TearDown can put them back.
    P<ISystem> savedSystem;
    P<ISystemInformation> savedInformation;
};

}  // namespace

TEST_F(LogReport, StartsWithTheSystemReport) {
    const std::string path = folder + "/med.log";
    {
        // The manager lives only in this block, so the local reference to it is gone before the
        // file is read. Its second argument appears as the component in front of the report's
        // lines.
        auto manager = create<wxutil::CLogManager>(wxString(path), "Frameloom 1.0", "unused");
        EXPECT_EQ(manager->getLogFilePath().utf8_string(), path);
        manager->logInfo("med", "hello");
        manager->logError("med", "bad");
    }
    std::vector<std::string> lines = linesOf(path);
    // Fatal on failure, because the next checks index into the vector.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Frameloom 1.0: --------------------");
    EXPECT_EQ(lines[1], "Frameloom 1.0: Main executable info");
    // These lines are looked up anywhere in the log, so neither their order nor what stands
    // between them is fixed.
    const char* expected[] = {
        "Frameloom 1.0: executable.name            = '/opt/frameloom/bin/frameloom'",
        "Frameloom 1.0: executable.product.name    = MISSING!",
        "Frameloom 1.0: executable.product.version = MISSING!",
        "Frameloom 1.0: executable.working-folder  = '/home/ann/'",
        "Frameloom 1.0: executable.version         = MISSING!",
        "Frameloom 1.0: display.1.position      = '1920x0'",
        "Frameloom 1.0: display.0.dots-per-inch = '96 dpi'",
        "Frameloom 1.0: memory.physical.available = '3072 MB'",
        "Frameloom 1.0: cpu.logical-processors = '4'",
        "med: hello",
        "med: bad",
    };
    for (const char* line : expected) EXPECT_LT(indexOf(lines, line), lines.size()) << line;
    size_t displayEntries = 0;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test;
    // the comparison adds 1 or 0.
    for (const std::string& line : lines) displayEntries += line.rfind("Frameloom 1.0: display.", 0) == 0;
    EXPECT_EQ(displayEntries, 10u);
}

TEST_F(LogReport, ProcessTreeIndentsChildrenAndNeverAProcessUnderItself) {
    const std::string path = folder + "/med.log";
    {
        auto manager = create<wxutil::CLogManager>(wxString(path), "c", "");
        manager->dumpProcessList();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before logFile opens it. The last line has no newline.
        std::ofstream(folder + "/extra.txt") << "line one\nline two";
        manager->logFile("Extra", wxFileName(wxString(folder + "/extra.txt")));
    }
    std::vector<std::string> lines = linesOf(path);
    size_t at = indexOf(lines, "c: Process list");
    // Covers the indexes up to at + 5 used below. It also catches a missing heading, since at is
    // then lines.size().
    ASSERT_LT(at + 6, lines.size());
    // Ids are padded to eight digits and each level adds two spaces: frameloom is two levels below
    // init, so its name stands four spaces further right.
    EXPECT_EQ(lines[at + 2], "c: 00000001 init");
    EXPECT_EQ(lines[at + 3], "c: 00000020   shell");
    EXPECT_EQ(lines[at + 4], "c: 00000030     frameloom");
    // Its own parent makes "self" no top-level process, and it is nobody's child, itself included.
    EXPECT_EQ(lines[at + 5], "c: 00000040 orphan");
    for (const std::string& line : lines) EXPECT_EQ(line.find("self"), std::string::npos) << line;
    EXPECT_LT(indexOf(lines, "Extra file: extra.txt"), lines.size());
    EXPECT_LT(indexOf(lines, "Extra: line one"), lines.size());
}

WXUTIL_TEST_MAIN("wxutil_logmanager_test")
