// Encoding through the encoder slave: the same packets as in process, the callbacks, abort, a killed or
// crashing slave, and what stays behind.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "mge/Slave.h"
#include "vesk/System.h"
#include "test_support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/mge_Slave_test.XXXXXX");

namespace mge::test {
namespace {

std::string programFolder() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

struct SSlaveEnvironment {
    SSlaveEnvironment() {
        ::setenv("MGE_SLV_TEST_SOURCES", (programFolder() + "/libmge_test_sources.so").c_str(), 1);
    }
};

vesk::P<CGraphBuilderFactory> factory(const char* mask = "0x8") {
    static SSlaveEnvironment environment;
    return vesk::create<CGraphBuilderFactory>(nullptr, maskEngine(mask).get(), vesk::create<CTestSources>());
}

std::string framemd5(const std::string& path) {
    std::string out = commandOutput("ffmpeg -v error -i '" + path + "' -map 0:v -c copy -f framemd5 -");
    std::string lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines += line + "\n";
    return lines;
}

// Gone or only a zombie waiting for a parent that is not ours.
bool processGone(int pid) {
    if (pid <= 0) return false;
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

struct SRun {
    vesk::P<CRecordingListener> video = vesk::create<CRecordingListener>();
    vesk::P<CRecordingListener> audio = vesk::create<CRecordingListener>();
    CWorkCounter work;
    bool result = false;
};

void encode(bool slave, const std::string& output, const char* slide, SRun& run, int32_t width, int32_t height,
            const std::function<void(IGraphBuilder*)>& after = nullptr, int32_t vbv = 1835008) {
    STempFolder temp;
    vesk::P<IGraphBuilder> builder = factory()->createGraphBuilderForFormat(
        slave, vesk::uriFromPath(vesk::String::fromStdString(output)), "mux.matroska.h264.mp3", temp.uri(), false);
    VideoEncoderInfo v = videoInfo(slide, width, height);
    v.vbvbufsize = vbv;
    v.listener = run.video;
    AudioEncoderInfo a = audioInfo("tone:48000:2:2");
    a.listener = run.audio;
    vesk::P<IEncoder> encoder = builder->createEncoder({v}, {a}, nullptr);
    run.result = encoder->encode(&run.work);
    if (after) after(builder.get());
    builder->removeTemporaryFolders();
}

TEST(Slave, SamePacketsAsInProcess) {
    STempFolder folder;
    SRun local, boxed;
    // x264's frame threads make VBV rate control depend on timing: the comparison runs without VBV.
    encode(false, (folder.path / "local.mkv").string(), "slide:1920:1080:2", local, 1920, 1080, nullptr, 0);
    encode(true, (folder.path / "slave.mkv").string(), "slide:1920:1080:2", boxed, 1920, 1080, nullptr, 0);
    ASSERT_TRUE(local.result);
    ASSERT_TRUE(boxed.result);
    const std::string a = framemd5((folder.path / "local.mkv").string());
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, framemd5((folder.path / "slave.mkv").string()));
    // Positions rise to the total, previews come, ticks reach the work listener.
    ASSERT_FALSE(boxed.video->positions.empty());
    EXPECT_DOUBLE_EQ(boxed.video->positions.back(), 2.0);
    for (size_t i = 1; i + 1 < boxed.video->positions.size(); ++i)
        EXPECT_LE(boxed.video->positions[i - 1], boxed.video->positions[i]);
    ASSERT_FALSE(boxed.video->images.empty());
    EXPECT_EQ(boxed.video->images.front(), std::make_pair(1920, 1080));
    EXPECT_GT(boxed.work.ticks, 0);
    EXPECT_TRUE(boxed.audio->positions.empty());
}

TEST(Slave, AbortLeavesNothing) {
    STempFolder folder;
    SRun run;
    run.video->abortAt = 0.5;
    encode(true, (folder.path / "out.mkv").string(), "slide:320:180:4", run, 320, 180,
           [](IGraphBuilder* builder) { builder->removeOutputFiles(); });
    EXPECT_FALSE(run.result);
    // The slave finishes its own clean-up once its pipe is gone.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

TEST(Slave, KilledSlaveIsAnError) {
    STempFolder folder, temp;
    vesk::P<IGraphBuilder> builder = factory()->createGraphBuilderForFormat(
        true, folder.uri("out.mkv"), "mux.matroska.h264.mp3", temp.uri(), false);
    auto* boxed = vesk::dynamicCast<slv::CBoxedGraphBuilder>(builder.get());
    ASSERT_TRUE(boxed);
    const int pid = boxed->getManager()->getSlavePid();
    const std::string crashLog = vesk::pathFromURI(boxed->getManager()->getCrashLog().get(), false).toStdString();
    const std::string socket = vesk::win32::pipeSocketPath(boxed->getManager()->getPipeName());
    EXPECT_TRUE(std::filesystem::exists(crashLog));
    struct CKiller : CRecordingListener {
        int pid;
        void onPosition(int kind, double seconds) override {
            CRecordingListener::onPosition(kind, seconds);
            if (seconds > 0.5 && pid > 0) {
                ::kill(pid, SIGKILL);
                pid = 0;
            }
        }
    };
    vesk::P<CKiller> killer = vesk::create<CKiller>();
    killer->pid = pid;
    VideoEncoderInfo v = videoInfo("slide:320:180:4", 320, 180);
    v.listener = killer;
    vesk::P<IEncoder> encoder = builder->createEncoder({v}, {audioInfo("tone:48000:2:4")}, nullptr);
    try {
        encoder->encode(nullptr);
        FAIL() << "no error";
    } catch (const slv::CSlvError& error) {
        const std::string text = error.getText().toStdString();
        EXPECT_EQ(text.rfind("Error in mge_slv:\n\n", 0), 0u) << text;
        EXPECT_NE(text.find("signal 9"), std::string::npos) << text;
    }
    encoder.reset();
    builder.reset();
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);  // reaped: no zombie
    EXPECT_FALSE(std::filesystem::exists(crashLog));
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(Slave, CrashTextFollowsThePrefix) {
    STempFolder folder, temp;
    vesk::P<IGraphBuilder> builder = factory()->createGraphBuilderForFormat(
        true, folder.uri("out.mkv"), "mux.matroska.h264.mp3", temp.uri(), false);
    try {
        builder->createEncoder({videoInfo("crash")}, {audioInfo("tone:48000:2:1")}, nullptr);
        FAIL() << "no error";
    } catch (const slv::CSlvError& error) {
        EXPECT_EQ(error.getText().toStdString(), "Error in mge_slv:\n\nmge_slv_kmf2 crashed with signal 11\n");
    }
}

TEST(Slave, ErrorsOfTheSlaveSide) {
    STempFolder folder;
    vesk::P<IGraphBuilder> builder =
        factory()->createGraphBuilderForFormat(true, folder.uri("out.mkv"), "mux.matroska.h264.mp3", folder.uri(), true);
    EXPECT_TRUE(builder->isTwoPassEncoding());
    builder->setEncoderType(0);
    builder->removeTemporaryFolders();
    try {
        builder->setEncoderType(1);
        FAIL() << "no error";
    } catch (const slv::CSlvError& error) {
        EXPECT_EQ(error.getText().toStdString(),
                  "Error in mge_slv:\n\nCouldNotBuildGraph: Invalid KMF2 encoder type: ET_SWIFTSHADER");
    }
    // Gone slave: no connection, nothing sent.
    builder->removeOutputFiles();
    EXPECT_THROW(builder->isTwoPassEncoding(), slv::CSlvError);
}

TEST(Slave, EndsWhenTheProgramIsGone) {
    // The slaves the gone program's slave started come to this process, to be waited for below.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t program = ::fork();
    if (program == 0) {
        // A program that starts a slave and dies without a word.
        int pid = -1;
        try {
            STempFolder folder;
            vesk::P<IGraphBuilder> builder = factory()->createGraphBuilderForFormat(
                true, folder.uri("out.mkv"), "mux.matroska.h264.mp3", folder.uri(), false);
            pid = vesk::dynamicCast<slv::CBoxedGraphBuilder>(builder.get())->getManager()->getSlavePid();
            builder->addRef();  // never released
        } catch (...) {
        }
        if (::write(fds[1], &pid, sizeof pid) != sizeof pid) std::_Exit(1);
        std::_Exit(0);
    }
    ::close(fds[1]);
    int pid = -1;
    ASSERT_EQ(::read(fds[0], &pid, sizeof pid), ssize_t(sizeof pid));
    ::close(fds[0]);
    ::waitpid(program, nullptr, 0);
    ASSERT_GT(pid, 0);
    // The slave notices at once; the bound only keeps a broken build from hanging the suite.
    for (int i = 0; i < 500 && !processGone(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(processGone(pid));
    // The format slaves it had started ahead end too, before this test's home goes.
    bool orphansLeft = true;
    for (int i = 0; i < 500 && orphansLeft; ++i) {
        pid_t reaped;
        while ((reaped = ::waitpid(-1, nullptr, WNOHANG)) > 0) {
        }
        orphansLeft = !(reaped < 0 && errno == ECHILD);
        if (orphansLeft) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_FALSE(orphansLeft);
}

// The encoder slaves this process started that still run.
int runningSlaves() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream file(entry.path() / "stat");
        std::string line;
        if (!std::getline(file, line)) continue;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 >= line.size()) continue;
        char state = 0;
        int parent = 0;
        if (line.substr(open + 1, close - open - 1) == "mge_slv_kmf2" &&
            std::sscanf(line.c_str() + close + 2, "%c %d", &state, &parent) == 2 && parent == ::getpid() && state != 'Z')
            ++count;
    }
    return count;
}

// A slave started ahead runs before it is asked for; the builder for the same program and mask talks to it, and
// a head start for anything else is ended when a builder is asked for, which starts its own.
TEST(Slave, HeadStart) {
    static SSlaveEnvironment environment;
    const std::string program = programFolder() + "/mge_slv_kmf2";
    struct SCase {
        const char* what;
        std::string program;
        uint64_t mask;
        bool startsAhead;
    };
    const SCase cases[] = {
        {"the same program and mask", program, 0x8, true},
        {"another mask", program, 0x10, true},
        {"a program that is not there", "/nonexistent/mge_slv_kmf2", 0x8, false},
    };
    for (const SCase& c : cases) {
        STempFolder folder;
        ASSERT_EQ(runningSlaves(), 0) << c.what;
        slv::CSlaveHeadStart headStart(c.program, c.mask);
        // The bound only keeps a broken build from hanging the suite.
        for (int i = 0; i < 500 && c.startsAhead && runningSlaves() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(runningSlaves(), c.startsAhead ? 1 : 0) << c.what;
        vesk::P<IGraphBuilder> builder = factory()->createGraphBuilderForFormat(
            true, folder.uri("out.mkv"), "mux.matroska.h264.mp3", folder.uri(), false);
        EXPECT_EQ(runningSlaves(), 1) << c.what;
        EXPECT_FALSE(builder->isTwoPassEncoding()) << c.what;
        builder.reset();
        EXPECT_EQ(runningSlaves(), 0) << c.what;
    }
}

// A disk of its own for this process (a private mount namespace), `bytes` large, over `folder`.
bool mountSmallDisk(const std::string& folder, size_t bytes) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        auto put = [](const char* file, const std::string& text) {
            std::ofstream(file) << text;
        };
        put("/proc/self/setgroups", "deny");
        put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
        put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + std::to_string(bytes);
    return ::mount("none", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// A full disk is named, whether it filled during the run (the slave's report says so) or was full from
// the start, when the slave cannot write its report either.
TEST(Slave, AFullDiskIsNamed) {
    for (bool fullFromTheStart : {false, true}) {
        SCOPED_TRACE(fullFromTheStart ? "full from the start" : "fills during the run");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            std::string said = "no error";
            const std::string disk =
                vesk::pathFromURI(vesk::getGlobal<vesk::ISystem>()->getTempFolder().get(), false).toStdString();
            if (!mountSmallDisk(disk, 256 * 1024)) std::_Exit(77);
            if (fullFromTheStart) {
                const int fill = ::open((disk + "/fill").c_str(), O_WRONLY | O_CREAT, 0600);
                static const char block[4096] = {};
                while (::write(fill, block, sizeof block) > 0) {
                }
                ::close(fill);
            }
            try {
                const std::string output = disk + "/out.mkv";
                vesk::P<IGraphBuilder> builder = factory()->createGraphBuilderForFormat(
                    true, vesk::uriFromPath(vesk::String::fromStdString(output)), "mux.matroska.h264.mp3",
                    vesk::uriFromPath(vesk::String::fromStdString(disk + "/")), false);
                vesk::P<IEncoder> encoder = builder->createEncoder(
                    {videoInfo("slide:320:180:30", 320, 180)}, {audioInfo("tone:48000:2:30")}, nullptr);
                encoder->encode(nullptr);
            } catch (const slv::CSlvError& error) {
                said = error.getText().toStdString();
            } catch (...) {
                said = "another error";
            }
            if (::write(fds[1], said.data(), said.size()) < 0) std::_Exit(1);
            std::_Exit(0);
        }
        ::close(fds[1]);
        std::string said;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private disk can be mounted here";
        EXPECT_EQ(said.rfind("Error in mge_slv:\n\n", 0), 0u) << said;
        EXPECT_NE(said.find(std::strerror(ENOSPC)), std::string::npos) << said;
    }
}

TEST(Slave, MissingExecutable) {
    vesk::P<slv::CProcessManager> manager =
        vesk::create<slv::CProcessManager>(vesk::uriFromPath(vesk::String(u"/nonexistent/mge_slv_kmf2")), 0, 0);
    try {
        manager->connect();
        FAIL() << "no error";
    } catch (const slv::CSlvError& error) {
        EXPECT_EQ(error.getText().toStdString(), "file:///nonexistent/mge_slv_kmf2 is missing");
    }
    EXPECT_EQ(manager->getSlavePid(), -1);
    try {
        slv::CAckPacket ack;
        manager->sendPacket(&ack);
        FAIL();
    } catch (const slv::CSlvError& error) {
        EXPECT_EQ(error.getText().toStdString(), "Can't send packet, because there is no slave process running");
    }
}

}  // namespace
}  // namespace mge::test
