// The engine's entry points, loaded the way the bindings load them.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <thread>

#include "quillmere/MovieDisc.h"

namespace {

void* engine() {
    static void* handle = [] {
        char exe[4096] = {};
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        std::string dir = n > 0 ? std::string(exe, size_t(n)) : std::string();
        dir = dir.substr(0, dir.rfind('/'));
        return dlopen((dir + "/libquillmere.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }();
    return handle;
}

template <class F>
F entry(const char* name) {
    return reinterpret_cast<F>(dlsym(engine(), name));
}

std::string lastErrorWhat() {
    moviedisc::IError* error = entry<MovieDisc_getLastError_t>("MovieDisc_getLastError")();
    std::string what = error && error->getWhat() ? error->getWhat() : "<null>";
    if (error) error->release();
    return what;
}

}  // namespace

TEST(EntryPointsTest, AllTwentyOneAreExported) {
    ASSERT_NE(engine(), nullptr) << dlerror();
    const char* names[] = {
        "MovieDisc_SetAllowedDecoderCodecs", "MovieDisc_SetAllowedEncoderCodecs", "MovieDisc_GetAllowedEncoderCodecs",
        "MovieDisc_createContext", "MovieDisc_createMessage", "MovieDisc_getAnimationExtractor",
        "MovieDisc_getAudioExtractor", "MovieDisc_getAnimationDataExtractor", "MovieDisc_getAudioDataExtractor",
        "MovieDisc_encode", "MovieDisc_getTempSpaceBytesNeeded", "MovieDisc_readMediaInfoEx",
        "MovieDisc_queryDisplayInfo", "MovieDisc_NormalizeAnalyze", "MovieDisc_checkGraphicsAdapter",
        "MovieDisc_setGraphicsAdapter", "MovieDisc_getCurrentGraphicsAdapter", "MovieDisc_getGraphicsInfo",
        "MovieDisc_getDecodeInfoStoreXMLDebugInfo", "MovieDisc_setFocusWindow", "MovieDisc_getLastError",
    };
    for (const char* name : names) EXPECT_NE(dlsym(engine(), name), nullptr) << name;
}

TEST(EntryPointsTest, FailuresAreNullWithTheCallersOwnLastError) {
    ASSERT_NE(engine(), nullptr);
    const double durations[] = {60.0};
    // Null and zero answers name the failing entry point; bad or missing arguments never crash.
    EXPECT_EQ(entry<MovieDisc_getTempSpaceBytesNeeded_t>("MovieDisc_getTempSpaceBytesNeeded")(false, durations, 1, 0), 0);
    EXPECT_EQ(lastErrorWhat(), "MovieDisc_getTempSpaceBytesNeeded");
    EXPECT_EQ(entry<MovieDisc_getAnimationExtractor_t>("MovieDisc_getAnimationExtractor")(0, nullptr, nullptr, 1, 0,
                                                                                          nullptr),
              nullptr);
    EXPECT_EQ(lastErrorWhat(), "MovieDisc_getAnimationExtractor");
    EXPECT_EQ(entry<MovieDisc_readMediaInfoEx_t>("MovieDisc_readMediaInfoEx")(nullptr), nullptr);
    EXPECT_EQ(entry<MovieDisc_encode_t>("MovieDisc_encode")(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                             nullptr, 0, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(entry<MovieDisc_createContext_t>("MovieDisc_createContext")(0, 9), nullptr);
    EXPECT_EQ(lastErrorWhat(), "MovieDisc_createContext");

    // Another thread's failure does not reach this one.
    std::string other;
    std::thread([&] {
        entry<MovieDisc_queryDisplayInfo_t>("MovieDisc_queryDisplayInfo")(0, 3, 1);
        other = lastErrorWhat();
    }).join();
    EXPECT_EQ(other, "MovieDisc_queryDisplayInfo");
    EXPECT_EQ(lastErrorWhat(), "MovieDisc_createContext");
}

TEST(EntryPointsTest, DisplaySystemsAndAdapter) {
    ASSERT_NE(engine(), nullptr);
    const struct {
        int norm, aspect, width;
        double rate, ratio;
    } cases[] = {
        {1, 1, 1024, 25.0, 16.0 / 9.0},
        {1, 2, 768, 25.0, 4.0 / 3.0},
        {2, 1, 854, 30000.0 / 1001.0, 16.0 / 9.0},
        {2, 2, 640, 30000.0 / 1001.0, 4.0 / 3.0},
    };
    auto query = entry<MovieDisc_queryDisplayInfo_t>("MovieDisc_queryDisplayInfo");
    for (const auto& c : cases) {
        moviedisc::IDisplayInfo* info = query(0, c.norm, c.aspect);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getWidth(), c.width);
        EXPECT_NEAR(info->getFrameRate(), c.rate, 1e-9);
        EXPECT_NEAR(info->getAspectRatio(), c.ratio, 1e-9);
        info->release();
    }
    entry<MovieDisc_setGraphicsAdapter_t>("MovieDisc_setGraphicsAdapter")(0);
    EXPECT_TRUE(entry<MovieDisc_checkGraphicsAdapter_t>("MovieDisc_checkGraphicsAdapter")());
    EXPECT_EQ(entry<MovieDisc_getCurrentGraphicsAdapter_t>("MovieDisc_getCurrentGraphicsAdapter")(), 0);
    EXPECT_NE(std::string(entry<MovieDisc_getGraphicsInfo_t>("MovieDisc_getGraphicsInfo")()).find("renderer=cpu"),
              std::string::npos);

    entry<MovieDisc_SetAllowedEncoderCodecs_t>("MovieDisc_SetAllowedEncoderCodecs")(0x4E368);
    EXPECT_EQ(entry<MovieDisc_GetAllowedEncoderCodecs_t>("MovieDisc_GetAllowedEncoderCodecs")() & 0x4E368, 0x4E368u);
}

TEST(EntryPointsTest, ContextKeepsBothHalvesAndQuotesItsText) {
    ASSERT_NE(engine(), nullptr);
    moviedisc::IContext* context = entry<MovieDisc_createContext_t>("MovieDisc_createContext")(0, 2);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->registerInfile("m\"1", "<infile a=\"]]>\"/>"));
    EXPECT_TRUE(context->registerInfile("m\"1", "<infile/>"));
    EXPECT_FALSE(context->registerInfile(nullptr, "x"));
    context->setFileMovie(true);
    EXPECT_STREQ(context->getText(),
                 "<moviedisc-context flags=\"2\" filemovie=\"1\">"
                 "<infile id=\"m&quot;1\"><![CDATA[<infile a=\"]]]]><![CDATA[>\"/>]]></infile>"
                 "<infile id=\"m&quot;1\"><![CDATA[<infile/>]]></infile></moviedisc-context>");
    context->release();
}
