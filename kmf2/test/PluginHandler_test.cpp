// The plug-in handler over counting test modules, and over the real modules of the program folder.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/slave/PluginHandler.h"
#include "kmf2/test/counting_module.h"
#include "kmf2/test/support.h"
#include "vesk/System.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/kmf2_PluginHandler_test.XXXXXX");

using namespace kmf2;
using kmf2::common::SSourceParams;

namespace {

std::string programFolder() {
    vesk::P<vesk::IURI> exe = vesk::getGlobal<vesk::ISystem>()->getExecutableURI();
    std::string path = vesk::pathFromURI(exe.get(), false).toStdString();
    return path.substr(0, path.rfind('/') + 1);
}

std::string modulePath(const std::string& name) { return programFolder() + "lib" + name + ".so"; }

// A loaded counting module's control block, held open while the test looks at it.
class CModuleControl {
public:
    explicit CModuleControl(const std::string& name)
        : m_handle(::dlopen(modulePath(name).c_str(), RTLD_NOW | RTLD_NOLOAD)) {}
    ~CModuleControl() {
        if (m_handle) ::dlclose(m_handle);
    }
    test::SCountingControl* operator->() const {
        auto get = reinterpret_cast<test::SCountingControl* (*)()>(::dlsym(m_handle, "kmf2_testControl"));
        return get ? get() : nullptr;
    }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    void* m_handle;
};

struct Handler {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<common::CPluginHandler> handler;
    std::optional<CModuleControl> a, b;

    Handler() {
        context->addPluginModule(vesk::String(u"kmf2_test_count_a"));
        context->addPluginModule(vesk::String(u"kmf2_test_count_b"));
        handler = vesk::create<common::CPluginHandler>(context.get(), false);
        a.emplace("kmf2_test_count_a");
        b.emplace("kmf2_test_count_b");
    }
};

vesk::P<vesk::IURI> fileURI(const char* path) { return vesk::uriFromPath(vesk::String(path)); }

// The id a counting source answers, or -1.
int sourceId(const vesk::P<common::ISource>& source) { return source ? source->getBufferStatus() : -1; }

}  // namespace

TEST(PluginHandler, LoadsTheNamedModulesInOrder) {
    Handler h;
    ASSERT_TRUE(*h.a && *h.b);
    ASSERT_EQ(h.handler->getPluginCount(), 2);
    EXPECT_EQ(h.handler->getPlugin(0)->getPluginName(), vesk::String("count_a"));
    EXPECT_EQ(h.handler->getPlugin(1)->getPluginName(), vesk::String("count_b"));
    EXPECT_FALSE(h.handler->getPlugin(-1));
    EXPECT_FALSE(h.handler->getPlugin(2));
    EXPECT_TRUE(test::logEntries(h.context->getLogManager().get()).empty());
}

TEST(PluginHandler, SourceRequestsFollowTheDesignedOrder) {
    struct Case {
        const char* name;
        const char* path;
        int32_t mask;
        SSourceParams record;
        int behaviourA, behaviourB;
        bool probe = false, testOpen = true;
        const char* remembered = nullptr;
        // Which module made the result (0 a, 1 b, -1 none), and what the modules saw.
        int madeBy;
        std::function<void(Handler&, const vesk::P<common::ISource>&)> check = nullptr;
    };
    const SSourceParams video{};
    SSourceParams keep{};
    keep.bKeepOpened = 1;
    const Case cases[] = {
        {"video request with zero audio fields is accepted", "/c/a.mp4", 1, video, 1, 1, false, true, nullptr, 0,
         [](Handler& h, auto& source) {
             EXPECT_FALSE(source->isOpened()) << "test-opened and closed again";
             EXPECT_EQ(h.a.value()->count("source"), 1);
             EXPECT_EQ(h.b.value()->count("source"), 0);
         }},
        {"extensions compare lower-cased", "/c/MVI_0001.MOV", 1, video, 1, 1, false, true, nullptr, 0},
        {"an unlisted extension asks no plug-in", "/c/a.xyz", 1, video, 1, 1, false, true, nullptr, -1,
         [](Handler& h, auto&) {
             EXPECT_EQ(h.a.value()->count("source") + h.b.value()->count("source"), 0);
             EXPECT_EQ(h.a.value()->count("extensions"), 1);
         }},
        {"the remembered plug-in is asked first", "/c/a.mp4", 1, video, 1, 1, false, true, "count_b", 1,
         [](Handler& h, auto&) { EXPECT_EQ(h.a.value()->count("source"), 0); }},
        {"without test-open the remembered plug-in's source comes unopened", "/c/a.mp4", 1, video, 1, 1, false, false,
         "count_b", 1, [](Handler& h, auto&) { EXPECT_EQ(h.b.value()->opens, 0); }},
        {"a remembered plug-in also serves an unlisted extension", "/c/a.xyz", 1, video, 1, 1, false, true, "count_a",
         0},
        {"a remembered plug-in that fails is passed over silently", "/c/a.mp4", 1, video, 3, 1, false, true,
         "count_a", 1, [](Handler& h, auto&) {
             const auto entries = test::logEntries(h.context->getLogManager().get());
             ASSERT_EQ(entries.size(), 1u) << "only the extension pass logs";
         }},
        {"probing asks for 44100/2/2 and returns the caller's source", "/c/a.mp4", 1, video, 1, 1, true, true,
         nullptr, 0,
         [](Handler& h, auto& source) {
             const auto& calls = h.a.value()->calls;
             std::vector<test::SCountingCall> made;
             for (const auto& call : calls)
                 if (call.operation == "source") made.push_back(call);
             ASSERT_EQ(made.size(), 2u);
             EXPECT_EQ(made[0].types, 3);
             EXPECT_EQ(made[0].source.nSampleRate, 44100);
             EXPECT_EQ(made[0].source.nChannels, 2);
             EXPECT_EQ(made[0].source.nBytesPerSample, 2);
             EXPECT_EQ(made[1].types, 1);
             EXPECT_EQ(made[1].source.nSampleRate, 0);
             EXPECT_EQ(sourceId(source), made[1].sourceId);
         }},
        {"a record with nSize 8 reads zeros past it", "/c/a.mp4", 1, [] {
             SSourceParams r{};
             r.nSize = 8;
             r.bKeepOpened = 1;
             r.nSampleRate = 48000;
             return r;
         }(), 1, 1, false, true, nullptr, 0,
         [](Handler& h, auto& source) {
             const auto& call = h.a.value()->calls.back();
             EXPECT_EQ(call.source.nSize, 32);
             EXPECT_EQ(call.source.bKeepOpened, 1);
             EXPECT_EQ(call.source.nSampleRate, 0);
             EXPECT_TRUE(call.dontClose);
             EXPECT_TRUE(source->isOpened()) << "kept open";
         }},
        {"a plug-in that raises is logged at level 2 and the next is asked", "/c/a.mp4", 1, video, 3, 1, false, true,
         nullptr, 1,
         [](Handler& h, auto&) {
             const auto entries = test::logEntries(h.context->getLogManager().get());
             ASSERT_EQ(entries.size(), 1u);
             EXPECT_EQ(entries[0].level, "info");
             EXPECT_EQ(entries[0].text,
                       "tried to open file:///c/a.mp4 with plugin count_a.\nOpening failed: CKMFError - counting module refuses");
         }},
        {"an unknown error is logged as such", "/c/a.mp4", 1, video, 4, 1, false, true, nullptr, 1,
         [](Handler& h, auto&) {
             const auto entries = test::logEntries(h.context->getLogManager().get());
             ASSERT_EQ(entries.size(), 1u);
             EXPECT_EQ(entries[0].text, "tried to open file:///c/a.mp4 with plugin count_a.\nOpening failed: unknown exception");
         }},
        {"a source that does not open passes on, and the plug-in is still remembered", "/c/a.mp4", 1, video, 2, 1,
         false, true, nullptr, 1,
         [](Handler& h, auto&) {
             EXPECT_EQ(h.context->getSetting(1, fileURI("/c/a.mp4").get()), vesk::String("count_b"));
         }},
        {"null answers pass on; nothing gives null", "/c/a.mp4", 1, keep, 0, 0, false, true, nullptr, -1},
        {"an audio request is accepted with all three audio fields", "/c/a.mp4", 2, [] {
             SSourceParams r{};
             r.nSampleRate = 44100, r.nChannels = 2, r.nBytesPerSample = 2;
             return r;
         }(), 1, 1, false, true, nullptr, 0,
         [](Handler& h, auto&) { EXPECT_EQ(h.context->getSetting(2, fileURI("/c/a.mp4").get()), vesk::String("count_a")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handler h;
        h.a.value()->sourceBehaviour = c.behaviourA;
        h.b.value()->sourceBehaviour = c.behaviourB;
        h.handler->setProbeAsAudioVideo(c.probe);
        h.handler->setTestOpenSources(c.testOpen);
        vesk::P<vesk::IURI> uri = fileURI(c.path);
        if (c.remembered) h.context->setSetting(c.mask, uri.get(), vesk::String(c.remembered));
        vesk::P<common::ISource> source = h.handler->tryCreateSource(uri.get(), c.mask, &c.record);
        if (c.madeBy < 0) {
            EXPECT_FALSE(source);
        } else {
            ASSERT_TRUE(source);
            EXPECT_EQ(source->getPluginName(), vesk::String(c.madeBy == 0 ? "count_a" : "count_b"));
        }
        if (c.check) c.check(h, source);
    }
}

TEST(PluginHandler, AnAudioRequestWithAZeroFieldRaisesBeforeAnyPlugInRuns) {
    for (int zero = 0; zero < 3; ++zero) {
        Handler h;
        h.a.value()->calls.clear();
        SSourceParams record{};
        record.nSampleRate = zero == 0 ? 0 : 44100;
        record.nChannels = zero == 1 ? 0 : 2;
        record.nBytesPerSample = zero == 2 ? 0 : 2;
        try {
            h.handler->createAudioSource(fileURI("/c/a.mp4").get(), &record);
            ADD_FAILURE() << "no error";
        } catch (const common::CKMFError& e) {
            EXPECT_EQ(e.getText(), vesk::String("not all sourceparameter fields are valid for creating an audio source"));
        }
        EXPECT_TRUE(h.a.value()->calls.empty());
    }
}

TEST(PluginHandler, ExtensionListsAndFormats) {
    Handler h;
    h.a.value()->extensions = {"MOV", "mp4"};
    h.b.value()->extensions = {"mp4", "Avi"};
    vesk::P<common::IPluginExtensions> pictures = h.handler->getValidExtensions(5);
    std::vector<std::string> got;
    for (int i = 0; i < pictures->getExtensionCount(); ++i) got.push_back(pictures->getExtension(i).toStdString());
    EXPECT_EQ(got, (std::vector<std::string>{"bmp", "jpg", "png", "tiff"}));
    EXPECT_TRUE(h.a.value()->calls.empty()) << "pictures ask no module";

    vesk::P<common::IPluginExtensions> all = h.handler->getValidExtensions(3);
    got.clear();
    for (int i = 0; i < all->getExtensionCount(); ++i) got.push_back(all->getExtension(i).toStdString());
    EXPECT_EQ(got, (std::vector<std::string>{"mov", "mp4", "avi"}));
    EXPECT_TRUE(all->getExtension(3).isNull());
    EXPECT_TRUE(all->getExtension(-1).isNull());

    // Formats: the local module is probed with "close after testing", then asked for the real one.
    h.b.value()->formats = true;
    vesk::P<common::IFormat> format = h.handler->createFormat(fileURI("/c/out.avi").get(), nullptr);
    ASSERT_TRUE(format);
    std::vector<bool> dontClose;
    for (const auto& call : h.b.value()->calls)
        if (call.operation == "format") dontClose.push_back(call.dontClose);
    EXPECT_EQ(dontClose, (std::vector<bool>{false, true}));
    EXPECT_EQ(h.context->getSetting(24, fileURI("/c/out.avi").get()), vesk::String("count_b"));
    EXPECT_FALSE(h.handler->createMuxer(fileURI("/c/out.avi").get(), nullptr));
    EXPECT_THROW(h.handler->createVideoFormat(fileURI("/c/out.avi").get(), nullptr), vesk::CCastError)
        << "the counting format is no video format";
}

TEST(PluginHandler, ModulesThatGiveNoPlugInAreLoggedAndUnloaded) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    for (const char16_t* name : {u"kmf2_test_nocreate", u"kmf2_test_nullplugin", u"../bin/kmf2_test_count_a",
                                 u"kmf2_test_count_a"})
        context->addPluginModule(vesk::String(name));
    vesk::P<common::CPluginHandler> handler = vesk::create<common::CPluginHandler>(context.get(), false);
    EXPECT_EQ(handler->getPluginCount(), 1);
    const auto entries = test::logEntries(context->getLogManager().get());
    ASSERT_EQ(entries.size(), 3u);
    const std::string folder = "file://" + programFolder();
    EXPECT_EQ(entries[0].level, "error");
    EXPECT_EQ(entries[0].text, "Error while loading DLL: CKMFError - could not load link create function for: " +
                                   folder + "libkmf2_test_nocreate.so");
    EXPECT_EQ(entries[1].text, "Error while loading DLL: CKMFError - could not load link create plugin object for: " +
                                   folder + "libkmf2_test_nullplugin.so");
    EXPECT_EQ(entries[2].text, "Error while loading DLL: CKMFError - could not load plugin: ../bin/kmf2_test_count_a");
    for (const char* name : {"kmf2_test_nocreate", "kmf2_test_nullplugin"})
        EXPECT_EQ(::dlopen(modulePath(name).c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << name << " is still loaded";

    // The handler lets the module go with its last plug-in.
    handler.reset();
    EXPECT_EQ(::dlopen(modulePath("kmf2_test_count_a").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(PluginHandler, AContextNamingNoModulesLoadsTheDefaultThree) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<common::IPluginHandler> handler = common::CPluginHandler::create(context.get(), false);
    const auto entries = test::logEntries(context->getLogManager().get());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, "error");
    EXPECT_EQ(entries[0].text, "Error while loading DLL: CKMFError - could not load plugin: file://" + programFolder() +
                                   "libkmf2_dsgraph.so");
    ASSERT_EQ(handler->getPluginCount(), 2);
    EXPECT_EQ(handler->getPlugin(0)->getPluginName(), vesk::String("kmf2_ffmpeg"));
    EXPECT_EQ(handler->getPlugin(1)->getPluginName(), vesk::String("kmf2_zuzeva"));
    // Boxed, the same modules stand behind plug-ins that run in slaves.
    vesk::P<common::IPluginHandler> boxed = common::CPluginHandler::create(context.get(), true);
    EXPECT_TRUE(boxed->isBoxed());
    ASSERT_EQ(boxed->getPluginCount(), 2);
    EXPECT_EQ(boxed->getPlugin(0)->getPluginName(), vesk::String("kmf2_ffmpeg"));
}
