// The video context without a driver: its values, its library cache and its serialised form.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "kmf2/common/KMFError.h"
#include "kmf2/video/KMFContextVideo.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/MemoryStream.h"
#include "vesk/Pathes.h"
#include "../../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/kmf2_KMFContextVideo_test.XXXXXX");

namespace {

using kmf2::video::CKMFContextVideo;

vesk::P<vesk::IURI> uri(const char* text) { return vesk::create<vesk::CURI>(vesk::String(text)); }

// Switches the whole process to the German locale while it lives and puts the former one back on
// destruction. The members initialise in declaration order, so saved must stay above active or it
// would record the German name.
struct GermanLocale {
    // Copied into a string because a later setlocale call may overwrite the buffer the returned
    // pointer refers to.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    bool active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // Harmless when the German locale was not installed: the failed setlocale changed nothing, so
    // this sets the locale already in force.
    ~GermanLocale() { std::setlocale(LC_ALL, saved.c_str()); }
};

TEST(KMFContextVideo, FreshContextWithoutDriver) {
    vesk::P<CKMFContextVideo> context = kmf2::video::makeContextVideo(nullptr);
    EXPECT_EQ(context->getFlags(), 0);
    EXPECT_FALSE(context->getVideoSwitchA());
    EXPECT_FALSE(context->getVideoSwitchB());
    EXPECT_FALSE(context->getVideoSwitchC());
    EXPECT_FALSE(context->getVideoSwitchD());
    EXPECT_FALSE(context->getSwitchA());
    EXPECT_TRUE(context->getSwitchB());
    EXPECT_FALSE(context->getSwitchC());
    EXPECT_EQ(context->getMaxTextureSize(), 4096);
    EXPECT_EQ(context->getVideoValue(), 0.0);
    EXPECT_EQ(context->getVideoLevel(), 255);
    // With a null driver these three come back empty, while the memory manager, log manager and
    // base directories below still exist.
    EXPECT_FALSE(context->getTextureManager());
    EXPECT_FALSE(context->getRenderTextureStack());
    EXPECT_FALSE(context->getPixelShaderManager());
    // The URI object is present even when nothing was set; only its text is empty.
    ASSERT_TRUE(context->getResourceURI());
    EXPECT_EQ(context->getResourceURI()->toString().toStdString(), "");
    EXPECT_TRUE(context->getMemoryManager());
    EXPECT_TRUE(context->getLogManager());
    EXPECT_TRUE(context->getBaseDirectories());
    EXPECT_EQ(context->getPluginModuleCount(), 0);
    EXPECT_EQ(context->getURISuffix().toStdString(), "");
    EXPECT_FALSE(context->getAttachment());

    // The media context's operations work the same without a driver.
    context->setFlags(0x30);
    // The argument is a mask: 0x30 holds bits 0x10 and 0x20, so 0x10 is found and 0x40 is not.
    EXPECT_TRUE(context->hasFlags(0x10));
    EXPECT_FALSE(context->hasFlags(0x40));
    context->addPluginModule("kmf2_ffmpeg");
    EXPECT_EQ(context->getPluginModule(0).toStdString(), "kmf2_ffmpeg");
    context->setSetting(3, uri("file:///a/b.avi").get(), "x");
    EXPECT_EQ(context->getSetting(3, uri("file:///a/b.avi").get()).toStdString(), "x");
    vesk::P<kmf2::video::IKMFContextVideo> created = kmf2::video::createContextVideo(nullptr);
    EXPECT_TRUE(created);
}

TEST(KMFContextVideo, RenderSizeFallsBackToTheTextureSize) {
    vesk::P<CKMFContextVideo> context = kmf2::video::makeContextVideo(nullptr);
    EXPECT_EQ(context->getRenderSize(), std::make_pair(4096, 4096));
    context->setRenderSize(1280, 720);
    EXPECT_EQ(context->getRenderSize(), std::make_pair(1280, 720));
    // One zero side discards both: 1280 by 0 gives 4096 by 4096, not 1280 by 4096.
    context->setRenderSize(1280, 0);
    EXPECT_EQ(context->getRenderSize(), std::make_pair(4096, 4096));
    // The fallback follows the configured limit rather than a fixed 4096, so a zero width now
    // gives 2048 on both sides.
    context->setMaxTextureSize(2048);
    context->setRenderSize(0, 720);
    EXPECT_EQ(context->getRenderSize(), std::make_pair(2048, 2048));
}

TEST(KMFContextVideo, LoadsEachLibraryOnce) {
    vesk::P<CKMFContextVideo> context = kmf2::video::makeContextVideo(nullptr);
    vesk::P<vesk::IURI> library = vesk::uriFromPath(KMF2_VIDEO_TEST_LIBRARY);
    vesk::P<vesk::IDynamicLibrary> first = context->loadLibrary(library.get());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isLoaded());
    // A second URI object with the same path must yield the same library object, so the cache has
    // to match on what the URI says and not on its address.
    EXPECT_EQ(context->loadLibrary(vesk::uriFromPath(KMF2_VIDEO_TEST_LIBRARY).get()).get(), first.get());

    vesk::P<vesk::IURI> missing = vesk::uriFromPath("/nonexistent/libnothing.so");
    // Caught by hand because the message is checked too; an exception of another type leaves the
    // block and fails the test.
    try {
        context->loadLibrary(missing.get());
        FAIL() << "a missing library loaded";
    } catch (const kmf2::common::CKMFError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "CKMFContextirr::video::loadLibrary could not link dll: " + missing->toString().toStdString());
    }
    // The failure is not cached.
    EXPECT_THROW(context->loadLibrary(missing.get()), kmf2::common::CKMFError);
}

// Writes the context's form to memory and reads it into a fresh context, which is returned for
// comparison. The checks are EXPECT, as gtest's ASSERT macros need a function returning void.
vesk::P<CKMFContextVideo> roundTrip(CKMFContextVideo& context) {
    auto memory = vesk::create<vesk::CMemoryIOStream>();
    context.serialize(vesk::create<vesk::CDataOutStream>(memory).get());
    // A trailing value shows that reading stops at the form's end.
    vesk::create<vesk::CDataOutStream>(memory)->writeInt32(0x5A5A5A5A);
    // Writing left the position behind the trailing value; without the rewind there would be
    // nothing to read.
    memory->seek(0);
    vesk::P<CKMFContextVideo> copy = kmf2::video::makeContextVideo(nullptr);
    auto in = vesk::create<vesk::CDataInStream>(memory);
    EXPECT_TRUE(copy->deserialize(in.get()));
    // Matches only if deserialize consumed exactly the bytes serialize wrote; a byte too few or
    // too many shifts this read.
    EXPECT_EQ(in->readInt32(), 0x5A5A5A5A);
    return copy;
}

TEST(KMFContextVideo, SerialisedFormRoundTrips) {
    // The second pass runs under a decimal comma: any locale-dependent number text would turn 2.5
    // into 2,5 and lose the fraction on the way.
    for (bool german : {false, true}) {
        SCOPED_TRACE(german);
        GermanLocale* locale = german ? new GermanLocale : nullptr;
        // Without the German locale the second pass would only repeat the first, so it is skipped.
        if (locale && !locale->active) {
            delete locale;
            continue;
        }
        vesk::P<CKMFContextVideo> context = kmf2::video::makeContextVideo(nullptr);
        context->setVideoSwitchA(true);
        context->setVideoSwitchC(true);
        context->setVideoValue(2.5);
        context->setMaxTextureSize(2048);
        context->setVideoLevel(7);
        context->setSwitchA(true);
        // Set to false because a fresh context starts with true here; a value left out of the form
        // would show up in the copy.
        context->setSwitchB(false);
        context->setSwitchC(true);
        // Bit 40 lies beyond 32 bits: a form that stored the flags in an int32 would bring back
        // just 5.
        context->setFlags(int64_t(1) << 40 | 5);
        context->setResourceURI(uri("file:///res/skin.zip").get());
        // Changed through the getter, so the context must hand out its own directories object for
        // this to reach the form.
        context->getBaseDirectories()->setThirdDirectory(uri("file:///third/").get());
        context->addPluginModule("kmf2_zuzeva");
        context->setSetting(2, uri("file:///a.mp4").get(), "eins");

        vesk::P<CKMFContextVideo> copy = roundTrip(*context);
        EXPECT_TRUE(copy->getVideoSwitchA());
        EXPECT_FALSE(copy->getVideoSwitchB());
        EXPECT_TRUE(copy->getVideoSwitchC());
        EXPECT_FALSE(copy->getVideoSwitchD());
        EXPECT_EQ(copy->getVideoValue(), 2.5);
        EXPECT_EQ(copy->getMaxTextureSize(), 2048);
        EXPECT_EQ(copy->getVideoLevel(), 7);
        EXPECT_TRUE(copy->getSwitchA());
        EXPECT_FALSE(copy->getSwitchB());
        EXPECT_TRUE(copy->getSwitchC());
        EXPECT_EQ(copy->getFlags(), int64_t(1) << 40 | 5);
        EXPECT_EQ(copy->getResourceURI()->toString().toStdString(), "file:///res/skin.zip");
        ASSERT_TRUE(copy->getBaseDirectories()->getThirdDirectory());
        EXPECT_EQ(copy->getBaseDirectories()->getThirdDirectory()->toString().toStdString(), "file:///third/");
        EXPECT_EQ(copy->getPluginModuleCount(), 1);
        EXPECT_EQ(copy->getPluginModule(0).toStdString(), "kmf2_zuzeva");
        EXPECT_EQ(copy->getSetting(2, uri("file:///a.mp4").get()).toStdString(), "eins");
        // Restores the locale before the loop ends; in the first pass the pointer is null and
        // delete does nothing.
        delete locale;
    }
}

TEST(KMFContextVideo, ShortFormChangesNothing) {
    vesk::P<CKMFContextVideo> context = kmf2::video::makeContextVideo(nullptr);
    // Differs from the 0.0 of a fresh context, so a value applied before the read failed would be
    // visible in the target.
    context->setVideoValue(1.5);
    auto memory = vesk::create<vesk::CMemoryIOStream>();
    context->serialize(vesk::create<vesk::CDataOutStream>(memory).get());
    // Writing began at position 0, so the position now equals the length of the form.
    const int64_t size = memory->getPosition();
    auto cut = vesk::create<vesk::CMemoryIOStream>();
    // Drops just the last two bytes, so nearly everything can be read before the shortage is
    // noticed.
    cut->write(memory->getBlock()->getData(), int32_t(size - 2));
    cut->seek(0);
    vesk::P<CKMFContextVideo> target = kmf2::video::makeContextVideo(nullptr);
    EXPECT_ANY_THROW(target->deserialize(vesk::create<vesk::CDataInStream>(cut).get()));
    // Reading is all or nothing: the target keeps its old value even though the failure comes at
    // the end of the form.
    EXPECT_EQ(target->getVideoValue(), 0.0);
}

}  // namespace
