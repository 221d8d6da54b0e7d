// The adapter survey against the X display of the tests (Xvfb with Mesa's llvmpipe), without a
// display, and on a display without GLX.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kmf2/video/DeviceInfo.h"

namespace {

using kmf2::video::CDeviceInfo;

// Sets DISPLAY for one scope (unset for null) and puts the old value back.
class CDisplayScope {
public:
    // Changes the environment of the whole process, so the scope has to be open before the survey
    // under test connects to the display.
    explicit CDisplayScope(const char* display) {
        // The old value is copied into a string at once, because the pointer from getenv may go
        // stale when setenv changes the variable. m_had tells a variable that was unset from one
        // set to empty text.
        if (const char* old = std::getenv("DISPLAY")) m_old = old, m_had = true;
        if (display) setenv("DISPLAY", display, 1);
        else unsetenv("DISPLAY");
    }
    ~CDisplayScope() {
        if (m_had) setenv("DISPLAY", m_old.c_str(), 1);
        else unsetenv("DISPLAY");
    }

private:
    std::string m_old;
    bool m_had = false;
};

// An Xvfb of our own without the GLX extension; number() is empty when Xvfb could not start.
class CXvfbWithoutGlx {
public:
    // Starts the server as a child process and learns its display number through a pipe. With
    // -displayfd Xvfb picks a free number itself and writes it to the given descriptor once it is
    // ready, so the constructor returns with a usable display or with an empty number.
    CXvfbWithoutGlx() {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            // The write end stays open across exec, as pipe() does not mark it close-on-exec, so
            // its number can be passed on the command line.
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-extension", "GLX", "-nolisten", "tcp", "-screen", "0",
                   "320x240x24", static_cast<char*>(nullptr));
            // Reached only when exec fails. _exit ends the child without running the exit handlers
            // it inherited from the test program.
            _exit(127);
        }
        // The parent must close its copy of the write end. Otherwise the read below would wait for
        // ever if the child ended without writing, as the pipe would never report its end.
        close(fds[1]);
        char text[16] = {};
        const ssize_t got = m_pid > 0 ? read(fds[0], text, sizeof text - 1) : -1;
        close(fds[0]);
        // Strips the closing newline: the 3 bytes "99\n" become ":99". An end of file (0) or an
        // error (-1) leaves the number empty.
        if (got > 0) m_number = ":" + std::string(text, size_t(got - (text[got - 1] == '\n' ? 1 : 0)));
    }
    ~CXvfbWithoutGlx() {
        // The test for a positive id matters, since kill(-1) would signal every process the user
        // may signal. waitpid then reaps the child so no zombie remains.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& number() const { return m_number; }

private:
    pid_t m_pid = -1;
    std::string m_number;
};

// Collects the name and value of the direct param children in document order, which lets the tests
// pick entries by index. Both attributes must be present, as a std::string cannot be built from
// null.
std::vector<std::pair<std::string, std::string>> params(const TiXmlElement* parent) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const TiXmlElement* p = parent->FirstChildElement("param"); p; p = p->NextSiblingElement("param"))
        out.emplace_back(p->Attribute("name"), p->Attribute("value"));
    return out;
}

// Keeps only the names, so one comparison shows a missing, an extra or a misplaced parameter.
std::vector<std::string> names(const std::vector<std::pair<std::string, std::string>>& list) {
    std::vector<std::string> out;
    for (const auto& entry : list) out.push_back(entry.first);
    return out;
}

// Checks the state after a survey that found nothing: queries answer 0 or false for indexes below,
// at and beyond the start of the empty list, and the report holds a single childless element with
// an error text.
void expectNoAdapter(CDeviceInfo& info) {
    EXPECT_TRUE(info.adapters().empty());
    EXPECT_FALSE(info.isDeviceFound());
    for (int adapter : {-1, 0, 5}) {
        SCOPED_TRACE(adapter);
        EXPECT_FALSE(info.isDeviceFound(adapter));
        EXPECT_EQ(info.getPixelShaderVersion(adapter), 0.0);
        EXPECT_EQ(info.getVertexShaderVersion(adapter), 0.0);
        EXPECT_EQ(info.getMaxTextureWidth(adapter), 0);
        EXPECT_EQ(info.getMaxTextureHeight(adapter), 0);
    }
    EXPECT_EQ(info.getMaxTextureWidth(), 0);
    EXPECT_EQ(info.getPixelShaderVersion(), 0.0);
    TiXmlDocument document;
    document.Parse(info.getGraphicInfo().toStdString().c_str());
    ASSERT_FALSE(document.Error());
    const TiXmlElement* root = document.RootElement();
    ASSERT_STREQ(root->Value(), "graphicinfo");
    const TiXmlElement* only = root->FirstChildElement();
    ASSERT_NE(only, nullptr);
    EXPECT_STREQ(only->Value(), "dx9info");
    EXPECT_STREQ(only->Attribute("error"), "can't create IDirect3D9Ex device");
    EXPECT_EQ(only->FirstChild(), nullptr);
    EXPECT_EQ(only->NextSiblingElement(), nullptr);
}

TEST(DeviceInfo, SurveyFindsTheRendererOfTheDisplay) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the tests run under xvfb-run)";
    vesk::P<CDeviceInfo> info = vesk::create<CDeviceInfo>();
    info->survey();
    // An assertion, not an expectation, because the checks below rely on adapter 0 being there.
    ASSERT_EQ(info->adapters().size(), 1u);
    EXPECT_TRUE(info->isDeviceFound(0));
    EXPECT_TRUE(info->isDeviceFound());
    EXPECT_GE(info->getPixelShaderVersion(), 2.0);
    EXPECT_GE(info->getVertexShaderVersion(), 2.0);
    EXPECT_GE(info->getMaxTextureWidth(), 4096);
    EXPECT_GE(info->getMaxTextureHeight(), 4096);
    EXPECT_FALSE(info->isDeviceFound(1));

    TiXmlDocument document;
    const std::string text = info->getGraphicInfo().toStdString();
    document.Parse(text.c_str());
    ASSERT_FALSE(document.Error()) << text;
    const TiXmlElement* root = document.RootElement();
    ASSERT_STREQ(root->Value(), "graphicinfo");
    const TiXmlElement* adapter = root->FirstChildElement("adapter");
    ASSERT_NE(adapter, nullptr);
    EXPECT_STREQ(adapter->Attribute("index"), "0");
    const TiXmlElement* vendor = adapter->FirstChildElement();
    ASSERT_NE(vendor, nullptr);
    EXPECT_STREQ(vendor->Value(), "vendor");
    EXPECT_NE(std::string(vendor->Attribute("info")), "");
    const auto survey = params(adapter);
    EXPECT_EQ(names(survey), (std::vector<std::string>{"d3ddevicefound", "pixelshaderversion", "vertexshaderversion",
                                                      "maxtexturewidth", "maxtextureheight",
                                                      "nonsquaretexturesallowed", "nonpoweroftwotextures"}));
    EXPECT_EQ(survey[0].second, "true");
    // Four characters means one digit, a point and two decimals, as in "2.00".
    EXPECT_EQ(survey[1].second.size(), 4u) << survey[1].second;
    EXPECT_EQ(survey[3].second, std::to_string(info->getMaxTextureWidth()));

    const TiXmlElement* identification = adapter->NextSiblingElement();
    ASSERT_NE(identification, nullptr);
    EXPECT_STREQ(identification->Value(), "dx9info");
    EXPECT_EQ(identification->NextSiblingElement(), nullptr);
    const TiXmlElement* card = identification->FirstChildElement("adapter");
    ASSERT_NE(card, nullptr);
    EXPECT_STREQ(card->Attribute("index"), "0");
    // The checks below use positions in this list: 3 is the description, 5 the driver version, 10
    // the device identifier and 11 the WHQL level.
    const auto ids = params(card);
    EXPECT_EQ(names(ids), (std::vector<std::string>{"dllproductversion", "dllversion", "driver", "description",
                                                   "devicename", "driverversion", "vendorid", "deviceid", "subsysid",
                                                   "revision", "deviceidentifier", "whqllevel"}));
    EXPECT_NE(ids[3].second, "unknown");  // GL_RENDERER
    // The major number sits at bit 48 and the next at bit 32, so any version with a non-zero major
    // exceeds 32 bits. A value cut down to its low half would fail here.
    EXPECT_GT(std::stoull(ids[5].second), 0xFFFFFFFFull) << "the packed version keeps its high words";
    EXPECT_EQ(ids[10].second.size(), 38u);
    EXPECT_EQ(ids[11].second, "0");

    // A second survey rebuilds the same records.
    info->survey();
    // Still 1 and not 2: the survey replaces the list instead of adding to it.
    EXPECT_EQ(info->adapters().size(), 1u);
    EXPECT_EQ(info->getGraphicInfo().toStdString(), text);
}

TEST(DeviceInfo, NoDisplayLeavesNoRecord) {
    CDisplayScope scope(nullptr);
    vesk::P<CDeviceInfo> info = vesk::create<CDeviceInfo>();
    info->survey();
    expectNoAdapter(*info);
}

TEST(DeviceInfo, DisplayWithoutGlxLeavesNoRecord) {
    CXvfbWithoutGlx server;
    if (server.number().empty()) GTEST_SKIP() << "Xvfb could not be started";
    // Declared after the server and so destroyed before it: DISPLAY has its old value again by the
    // time the server is stopped.
    CDisplayScope scope(server.number().c_str());
    vesk::P<CDeviceInfo> info = vesk::create<CDeviceInfo>();
    info->survey();
    expectNoAdapter(*info);
}

TEST(DeviceInfo, AnswersPerAdapterAndForThePreferredOne) {
    struct Case {
        std::vector<std::string> vendors;
        int preferred;
    };
    // Expected choices: adapter 0 for an empty list or when no vendor stands out, otherwise the
    // first whose text names nvidia or amd. In the last case index 1 wins over index 2, so order
    // decides between two candidates.
    const Case cases[] = {
        {{}, 0}, {{"Mesa"}, 0}, {{"Mesa", "NVIDIA nvidia GeForce"}, 1}, {{"Intel", "ATI amd Radeon", "nvidia"}, 1}};
    for (const Case& c : cases) {
        vesk::P<CDeviceInfo> info = vesk::create<CDeviceInfo>();
        for (const std::string& vendor : c.vendors) {
            CDeviceInfo::SAdapter record;
            record.vendor = vesk::String::fromStdString(vendor);
            info->adapters().push_back(record);
        }
        EXPECT_EQ(info->getPreferredAdapter(), c.preferred) << c.vendors.size();
    }

    // Records are filled in by hand from here on, so these checks need no display.
    vesk::P<CDeviceInfo> info = vesk::create<CDeviceInfo>();
    CDeviceInfo::SAdapter small;
    small.vendor = "Intel";
    small.pixelShaderVersion = 2.0;
    small.vertexShaderVersion = 3.0;
    small.maxTextureWidth = small.maxTextureHeight = 2048;
    CDeviceInfo::SAdapter big;
    big.vendor = "Mesa";
    big.maxTextureHeight = 8192;
    info->adapters() = {small, big};
    EXPECT_EQ(info->getPreferredAdapter(), 0);
    EXPECT_EQ(info->getMaxTextureHeight(1), 8192);
    // The call without an index follows the preferred adapter, here 0 with 2048, and not the
    // largest value in the list, 8192.
    EXPECT_EQ(info->getMaxTextureHeight(), 2048);
    EXPECT_EQ(info->getVertexShaderVersion(), 3.0);
    // Index 2 is one past the last record and gives 0 instead of failing.
    EXPECT_EQ(info->getMaxTextureWidth(2), 0);
    const std::string text = info->getGraphicInfo().toStdString();
    EXPECT_NE(text.find("<param name=\"pixelshaderversion\" value=\"2.00\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<param name=\"vertexshaderversion\" value=\"3.00\" />"), std::string::npos);
    // Also pins the indentation of the report: 4 spaces for an adapter and 8 for its children.
    EXPECT_NE(text.find("\n    <adapter index=\"1\">\n        <vendor info=\"Mesa\" />"), std::string::npos) << text;
    // Not surveyed: no identification element.
    EXPECT_EQ(text.find("dx9info"), std::string::npos);
}

TEST(DeviceInfo, PacksTheDriverVersionOfTheGlVersion) {
    // Each part takes 16 bits from the top down. "535.54.03" gives 535 at bit 48, 54 at bit 32 and
    // 3 at bit 16. The driver's own version wins over the GL version in front of it, a lone "3.1"
    // is used as it stands, a fifth part is dropped, and text without numbers gives 0.
    const std::pair<const char*, uint64_t> cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", (22ull << 48) | (3ull << 32) | (6ull << 16)},
        {"4.6.0 NVIDIA 535.54.03", (535ull << 48) | (54ull << 32) | (3ull << 16)},
        {"3.1", (3ull << 48) | (1ull << 32)},
        {"1.2.3.4.5", (1ull << 48) | (2ull << 32) | (3ull << 16) | 4},
        {"", 0},
        {"no numbers", 0},
    };
    for (const auto& [text, packed] : cases) EXPECT_EQ(kmf2::video::packDriverVersion(text), packed) << text;
}

TEST(DeviceInfo, IsAGlobalService) {
    vesk::P<kmf2::video::IDeviceInfo> first = vesk::getGlobal<kmf2::video::IDeviceInfo>();
    ASSERT_TRUE(first);
    // The first reference is still held during this comparison, so equal addresses can only mean
    // the same object and not a new one at a reused address.
    EXPECT_EQ(first.get(), vesk::getGlobal<kmf2::video::IDeviceInfo>().get());
}

}  // namespace
