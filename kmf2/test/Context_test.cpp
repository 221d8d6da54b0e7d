// The audio media context, its serialised form, and audio chunks.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "kmf2/common/AudioChunk.h"
#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/test/support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/kmf2_Context_test.XXXXXX");

using namespace kmf2;
using kmf2::test::readerOver;
using kmf2::test::SMemoryOut;

namespace {

// The returned pointer owns the URI. Callers that write uri(...).get() inside a call rely on the
// temporary living until the end of that full expression, so the raw pointer must not be stored
// past it.
vesk::P<vesk::IURI> uri(const char* text) { return vesk::create<vesk::CURI>(vesk::String(text)); }

// Members are initialised in declaration order, so the old locale's name is copied into saved
// before active switches the locale. Swapping the two fields would save the German name and
// restore that instead. The destructor also runs when a test returns early through ASSERT or
// GTEST_SKIP.
struct GermanLocale {
    std::string saved = std::setlocale(LC_ALL, nullptr);
    // setlocale returns null and changes nothing when the locale is not installed, so active then
    // stays false and the caller can skip.
    bool active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    ~GermanLocale() { std::setlocale(LC_ALL, saved.c_str()); }
};

// The three switches are set opposite to their defaults (A off, B on, C off), so a deserialize
// that did nothing could not pass expectFilled.
vesk::P<audio::CKMFContextAudio> filledContext() {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    context->setSwitchA(true);
    context->setSwitchB(false);
    context->setSwitchC(true);
    // The value needs more than 32 bits and its bytes all differ, so a truncated or byte-swapped
    // copy shows up in the comparison.
    context->setFlags(int64_t(0x123456789ABCDEF0));
    context->addPluginModule(vesk::String(u"kmf2_l3codec"));
    context->addPluginModule(vesk::String(u"kmf2_wav"));
    // Two settings share the number 1 and differ by URI, so a lookup has to use both parts of the
    // key.
    context->setSetting(1, uri("file:///m/a.mp4").get(), vesk::String(u"kmf2_ffmpeg"));
    context->setSetting(1, uri("file:///m/b%20c.mov").get(), vesk::String(u"kmf2_dsgraph"));
    context->setSetting(24, uri("file:///m/out.avi").get(), vesk::String(u"kmf2_x264"));
    return context;
}

// The lookups build new URI objects, so settings must be found by content and not by object
// identity. The module list is left to the caller, because deserialize appends to whatever the
// context already held.
void expectFilled(audio::CKMFContextAudio* context) {
    EXPECT_TRUE(context->getSwitchA());
    EXPECT_FALSE(context->getSwitchB());
    EXPECT_TRUE(context->getSwitchC());
    EXPECT_EQ(context->getFlags(), int64_t(0x123456789ABCDEF0));
    EXPECT_EQ(context->getSetting(1, uri("file:///m/a.mp4").get()), vesk::String("kmf2_ffmpeg"));
    EXPECT_EQ(context->getSetting(1, uri("file:///m/b%20c.mov").get()), vesk::String("kmf2_dsgraph"));
    EXPECT_EQ(context->getSetting(24, uri("file:///m/out.avi").get()), vesk::String("kmf2_x264"));
}

}  // namespace

TEST(Context, AFreshContextHasTheDesignedDefaults) {
    vesk::P<audio::IKMFContextAudio> context = audio::createContextAudio();
    EXPECT_TRUE(context->getSwitchB());
    EXPECT_FALSE(context->getSwitchA());
    EXPECT_FALSE(context->getSwitchC());
    EXPECT_EQ(context->getFlags(), 0);
    EXPECT_EQ(context->getPluginModuleCount(), 0);
    EXPECT_TRUE(context->getPluginModule(0).isNull());
    EXPECT_TRUE(context->getSetting(1, uri("file:///a.mp4").get()).isNull());
    EXPECT_TRUE(context->getURISuffix().isEmpty());
    EXPECT_FALSE(context->getAttachment());
    ASSERT_TRUE(context->getMemoryManager());
    ASSERT_TRUE(context->getLogManager());
    EXPECT_EQ(context->getLogManager()->getLevel(), 2);
    ASSERT_TRUE(context->getBaseDirectories());
    EXPECT_TRUE(context->getBaseDirectories()->getTempDirectory());

    // Adding the same name twice keeps both entries: the list does not remove duplicates, and the
    // count becomes 2.
    context->addPluginModule(vesk::String(u"a"));
    context->addPluginModule(vesk::String(u"a"));
    EXPECT_EQ(context->getPluginModuleCount(), 2);
    EXPECT_EQ(context->getPluginModule(1), vesk::String("a"));
    // With two entries the valid indexes are 0 and 1. One step outside on either side gives a null
    // string and no exception.
    EXPECT_TRUE(context->getPluginModule(2).isNull());
    EXPECT_TRUE(context->getPluginModule(-1).isNull());
    context->clearPluginModules();
    EXPECT_EQ(context->getPluginModuleCount(), 0);
}

TEST(Context, FlagsAndSuffixes) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    // hasFlags asks whether all the given bits are set, so an empty mask of 0 holds even for a
    // context without flags.
    EXPECT_TRUE(context->hasFlags(0));
    EXPECT_FALSE(context->hasFlags(4));
    // This literal is unsigned, so it widens to 4294967295 with the upper 32 bits clear. That
    // covers bit 4 but not the mask -1, which needs all 64 bits.
    context->setFlags(0xFFFFFFFF);
    EXPECT_TRUE(context->hasFlags(4));
    EXPECT_FALSE(context->hasFlags(-1)) << "-1 widens to all 64 bits";
    context->setFlags(-1);
    EXPECT_TRUE(context->hasFlags(-1));

    // One row: the suffix set on the context, the URI to examine, and the extension that
    // stripURISuffix must return, dot included.
    struct Case {
        const char* suffix;
        const char* uri;
        const char* expected;
    };
    // The suffix is removed if present, then the extension of the last path segment is returned
    // with its escapes decoded and its case kept. With ".part", "a%20b.m%32ts.part" becomes "a
    // b.m2ts" and gives ".m2ts". "a.b/clip.part" gives nothing, because the dot left over belongs
    // to the folder.
    for (const Case& c : {Case{"", "file:///m/clip.MP4", ".MP4"}, Case{"", "file:///m/noext", ""},
                          Case{"", "file:///m/a%20b.m%32ts", ".m2ts"}, Case{"_tmp", "file:///m/a.mp4_tmp", ".mp4"},
                          Case{"_tmp", "file:///m/a.mp4", ".mp4"}, Case{".part", "file:///m/a.mp4.part", ".mp4"},
                          Case{".part", "file:///m/a%20b.m%32ts.part", ".m2ts"}, Case{".part", "file:///m/noext.part", ""},
                          Case{".part", "file:///m/a.b/clip.part", ""}, Case{".part", "file:///m/.part", ""},
                          Case{"_tmp", "file:///m/a.MP4_tmp", ".MP4"}}) {
        SCOPED_TRACE(c.uri);
        context->setURISuffix(vesk::String(c.suffix));
        EXPECT_EQ(context->stripURISuffix(uri(c.uri).get()).toStdString(), c.expected);
    }
}

TEST(Context, TheSerialisedFormRoundTripsAlsoUnderAGermanLocale) {
    for (bool german : {false, true}) {
        SCOPED_TRACE(german ? "de_DE" : "C");
        // The constructor selects the German locale in both passes, which is why the C pass has to
        // set its own locale right after it. Being declared inside the loop, the object restores
        // the old locale after each pass.
        GermanLocale locale;
        if (!german) std::setlocale(LC_ALL, "C");
        else if (!locale.active) GTEST_SKIP() << "de_DE.UTF-8 is not installed (setup.sh installs it)";
        vesk::P<audio::CKMFContextAudio> original = filledContext();
        SMemoryOut out;
        original->serialize(out.out.get());
        const auto bytes = out.bytes();
        // The form starts with switch B, then switch A, one byte each; the flags follow at offset
        // 2 with their lowest byte, 0xF0, first.
        EXPECT_EQ(bytes[0], 0);   // switch B
        EXPECT_EQ(bytes[1], 1);   // switch A
        EXPECT_EQ(bytes[2], 0xF0);  // flags, little-endian

        vesk::P<audio::CKMFContextAudio> copy = audio::makeContextAudio();
        // One module is present beforehand to show that reading appends: 1 existing and 2 read
        // make 3, with the existing one still first.
        copy->addPluginModule(vesk::String(u"already"));
        ASSERT_TRUE(copy->deserialize(readerOver(bytes).get()));
        expectFilled(copy.get());
        ASSERT_EQ(copy->getPluginModuleCount(), 3);
        EXPECT_EQ(copy->getPluginModule(0), vesk::String("already"));
        EXPECT_EQ(copy->getPluginModule(1), vesk::String("kmf2_l3codec"));
        EXPECT_EQ(copy->getPluginModule(2), vesk::String("kmf2_wav"));

        // A cut form raises and leaves the context as it was.
        for (size_t cut : {size_t(1), size_t(12), bytes.size() - 1}) {
            // Even the one-byte cut contains switch B as 0. B still being true afterwards shows
            // that values are not applied while they are read, but after the whole form has
            // arrived.
            vesk::P<audio::CKMFContextAudio> partial = audio::makeContextAudio();
            std::vector<uint8_t> head(bytes.begin(), bytes.begin() + long(cut));
            EXPECT_THROW(partial->deserialize(readerOver(head).get()), vesk::CException);
            EXPECT_TRUE(partial->getSwitchB());
            EXPECT_EQ(partial->getPluginModuleCount(), 0);
            EXPECT_TRUE(partial->getSetting(1, uri("file:///m/a.mp4").get()).isNull());
        }
    }
}

TEST(AudioChunk, ThePipeFormCarriesPresenceTimeSizeAndBytes) {
    vesk::P<vesk::IMemoryManager> memory = vesk::makeMemoryManager();
    {
        vesk::P<audio::CAudioChunkRemote> empty = vesk::create<audio::CAudioChunkRemote>(memory.get(), nullptr);
        SMemoryOut out;
        empty->serialize(out.out.get());
        // A chunk without an inner one is a single 0 byte. Reading it back succeeds and leaves the
        // inner chunk null; absence is not an error.
        EXPECT_EQ(out.bytes(), std::vector<uint8_t>{0});
        vesk::P<audio::CAudioChunkRemote> read = vesk::create<audio::CAudioChunkRemote>(memory.get(), nullptr);
        EXPECT_TRUE(read->deserialize(readerOver(out.bytes()).get()));
        EXPECT_FALSE(read->getInner());
    }
    // The form is written by hand in the order deserialize reads it: presence, time, size, then
    // the samples. Serialising the result again must give the same bytes.
    SMemoryOut form;
    form.out->writeBool(true);
    form.out->writeDouble(1.5);
    form.out->writeInt32(4);
    const uint8_t samples[4] = {1, 2, 3, 4};
    form.out->write(samples, 4);
    vesk::P<audio::CAudioChunkRemote> chunk = vesk::create<audio::CAudioChunkRemote>(memory.get(), nullptr);
    ASSERT_TRUE(chunk->deserialize(readerOver(form.bytes()).get()));
    EXPECT_DOUBLE_EQ(chunk->getTimestamp(), 1.5);
    ASSERT_EQ(chunk->getSampleSize(), 4);
    EXPECT_EQ(std::vector<uint8_t>(chunk->getSampleData(), chunk->getSampleData() + 4), std::vector<uint8_t>({1, 2, 3, 4}));
    SMemoryOut again;
    chunk->serialize(again.out.get());
    EXPECT_EQ(again.bytes(), form.bytes());

    // Hostile sizes raise before anything is allocated, and leave no inner chunk behind.
    for (int32_t size : {-1, audio::CAudioChunkRemote::kMaxSampleSize + 1, 5, 1 << 26}) {
        // -1 is negative and kMaxSampleSize + 1 is just over the limit, while 5 is a plausible
        // size that claims one byte more than the 4 that follow.
        SCOPED_TRACE(size);
        SMemoryOut bad;
        bad.out->writeBool(true);
        bad.out->writeDouble(0.0);
        bad.out->writeInt32(size);
        bad.out->write(samples, 4);
        EXPECT_THROW(chunk->deserialize(readerOver(bad.bytes()).get()), vesk::CException);
        // On the first pass the chunk still holds the good inner chunk read above, so this also
        // shows that a failed read drops the old content.
        EXPECT_FALSE(chunk->getInner());
    }

    vesk::P<vesk::IMemoryBlock> block = memory->getBlock(6);
    // Six bytes are copied without a terminating zero, so the comparison below has to give the
    // string its length.
    std::memcpy(block->getData(), "abcdef", 6);
    vesk::P<audio::CAudioChunk> plain = vesk::create<audio::CAudioChunk>(2.25, block.get());
    SMemoryOut plainForm;
    plain->serialize(plainForm.out.get());
    vesk::P<audio::CAudioChunk> back = vesk::create<audio::CAudioChunk>(0.0, nullptr);
    ASSERT_TRUE(back->deserialize(readerOver(plainForm.bytes()).get()));
    EXPECT_DOUBLE_EQ(back->getTimestamp(), 2.25);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->getSampleData()), 6), "abcdef");
}
