// Extension lists and audio stream lists, also in their serialised forms.
#include <gtest/gtest.h>

#include "kmf2/common/PluginModule.h"
#include "kmf2/test/support.h"

using namespace kmf2::common;
using kmf2::test::readerOver;
using kmf2::test::SMemoryOut;

namespace {

std::vector<std::string> entries(IPluginExtensions* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->getExtensionCount(); ++i) out.push_back(list->getExtension(i).toStdString());
    return out;
}

}  // namespace

TEST(PluginExtensions, AddingLowerCasesAndDropsDuplicates) {
    vesk::P<CPluginExtensions> list = vesk::create<CPluginExtensions>();
    EXPECT_TRUE(list->addExtension(vesk::String(u"MOV")));
    EXPECT_FALSE(list->addExtension(vesk::String(u"mov")));
    EXPECT_TRUE(list->addExtension(vesk::String(u"Mp4")));
    EXPECT_EQ(entries(list.get()), (std::vector<std::string>{"mov", "mp4"}));
    EXPECT_TRUE(list->getExtension(2).isNull());
    EXPECT_TRUE(list->getExtension(-1).isNull());

    SMemoryOut out;
    list->serialize(out.out.get());
    vesk::P<CPluginExtensions> read = vesk::create<CPluginExtensions>();
    read->addExtension(vesk::String(u"avi"));
    ASSERT_TRUE(read->deserialize(readerOver(out.bytes()).get()));
    EXPECT_EQ(entries(read.get()), (std::vector<std::string>{"avi", "mov", "mp4"}));

    // Read as written: no lower-casing, no duplicate check.
    SMemoryOut raw;
    raw.out->writeInt32(2);
    raw.out->writeString(vesk::String(u"AVI"));
    raw.out->writeString(vesk::String(u"avi"));
    ASSERT_TRUE(read->deserialize(readerOver(raw.bytes()).get()));
    EXPECT_EQ(entries(read.get()), (std::vector<std::string>{"avi", "mov", "mp4", "AVI", "avi"}));

    for (int32_t count : {-1, CPluginExtensions::kMaxReadCount + 1, 3, 1000}) {
        SCOPED_TRACE(count);
        SMemoryOut bad;
        bad.out->writeInt32(count);
        bad.out->writeString(vesk::String(u"x"));
        vesk::P<CPluginExtensions> target = vesk::create<CPluginExtensions>();
        EXPECT_THROW(target->deserialize(readerOver(bad.bytes()).get()), vesk::CException);
        EXPECT_EQ(target->getExtensionCount(), 0) << "a failed read adds nothing";
    }
}

TEST(AudioStreamInfos, RoundTripAndRange) {
    vesk::P<CAudioStreamInfos> infos = vesk::create<CAudioStreamInfos>();
    infos->addStream({0, vesk::String(u"ac3"), 48000, 6});
    infos->addStream({1, vesk::String(u"aac"), 44100, 2});
    SMemoryOut out;
    infos->serialize(out.out.get());
    vesk::P<CAudioStreamInfos> read = vesk::create<CAudioStreamInfos>();
    ASSERT_TRUE(read->deserialize(readerOver(out.bytes()).get()));
    ASSERT_EQ(read->getStreamCount(), 2);
    const SAudioStreamInfo second = read->getStreamInfo(1);
    EXPECT_EQ(second.nIndex, 1);
    EXPECT_EQ(second.codec.toStdString(), "aac");
    EXPECT_EQ(second.nSampleRate, 44100);
    EXPECT_EQ(second.nChannels, 2);
    EXPECT_THROW(read->getStreamInfo(2), CKMFError);
    const auto cut = out.bytes();
    EXPECT_THROW(read->deserialize(readerOver(std::vector<uint8_t>(cut.begin(), cut.end() - 3)).get()), vesk::CException);
    EXPECT_EQ(read->getStreamCount(), 2) << "a failed read keeps the old list";
}
