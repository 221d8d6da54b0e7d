// Writes the seed corpus of the readers' fuzz target: one input per reader, made by the writers.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/common/AudioChunk.h"
#include "kmf2/common/PluginModule.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/MemoryStream.h"

namespace {

// Puts the two header bytes in front of the serialised object, the layout the readers' fuzz target
// expects: it takes the selector from byte 0, the parameter from byte 1 and the body from byte 2
// on.
void writeSeed(const std::filesystem::path& folder, const std::string& name, uint8_t selector, uint8_t parameter,
               vesk::ISerializable* object) {
    vesk::P<vesk::CMemoryIOStream> memory = vesk::create<vesk::CMemoryIOStream>();
    vesk::P<vesk::CDataOutStream> out = vesk::create<vesk::CDataOutStream>(vesk::P<vesk::IOutStream>(memory));
    object->serialize(out.get());
    std::ofstream file(folder / name, std::ios::binary);
    file.put(char(selector)).put(char(parameter));
    vesk::P<vesk::IMemoryBlock> block = memory->getBlock();
    file.write(reinterpret_cast<const char*>(block->getData()), block->getSize());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    vesk::P<vesk::IMemoryManager> memory = vesk::makeMemoryManager();
    for (int type = 1; type <= 4; ++type) {
        const int64_t size = kmf2::common::pictureLayoutSize(type, 10, 6);
        vesk::P<vesk::IMemoryBlock> block = memory->getBlock(int32_t(size));
        // Gives neighbouring bytes different values; the cast wraps at 256, so index 19 holds 247
        // and index 20 holds 4.
        for (int64_t i = 0; i < size; ++i) block->getData()[i] = uint8_t(i * 13);
        vesk::P<kmf2::common::IKMFPictureInt> picture = kmf2::common::makeEmptyPicture(type, memory.get());
        // The branches make four unrelated classes, so each is wrapped in the same interface
        // pointer to give the conditional one type. The class has to match the type number,
        // because the reader picks its empty picture by that number alone.
        picture = type == 1   ? vesk::P<kmf2::common::IKMFPictureInt>(vesk::create<kmf2::common::CRGBPicture>(memory.get(), 1.0, block.get(), 10, 6, false))
                  : type == 2 ? vesk::P<kmf2::common::IKMFPictureInt>(vesk::create<kmf2::common::CYUY2Picture>(memory.get(), 1.0, block.get(), 10, 6, true))
                  : type == 3 ? vesk::P<kmf2::common::IKMFPictureInt>(vesk::create<kmf2::common::CNV12Picture>(memory.get(), 1.0, block.get(), 10, 6, false))
                              : vesk::P<kmf2::common::IKMFPictureInt>(vesk::create<kmf2::common::CYV12Picture>(memory.get(), 1.0, block.get(), 10, 6, false));
        // The target computes 1 + parameter % 4, hence type - 1: type 3 is stored as 2 and read
        // back as 3.
        writeSeed(folder, "picture" + std::to_string(type), 0, uint8_t(type - 1), picture.get());
    }
    vesk::P<vesk::IMemoryBlock> samples = memory->getBlock(16);
    samples->fill(7);
    vesk::P<kmf2::audio::CAudioChunk> chunk = vesk::create<kmf2::audio::CAudioChunk>(0.25, samples.get());
    writeSeed(folder, "chunk", 1, 0, chunk.get());
    // Built from the chunk above, so seeds 1 and 2 carry the same samples in the two chunk forms.
    vesk::P<kmf2::audio::CAudioChunkRemote> remote = vesk::create<kmf2::audio::CAudioChunkRemote>(memory.get(), chunk.get());
    writeSeed(folder, "chunk_remote", 2, 0, remote.get());
    vesk::P<kmf2::audio::CKMFContextAudio> context = kmf2::audio::makeContextAudio();
    context->addPluginModule(vesk::String(u"kmf2_ffmpeg"));
    // -1 sets every bit of the flags, and the module and the setting are added so that the
    // context's lists are not empty in the seed.
    context->setFlags(-1);
    context->setSetting(1, vesk::uriFromPath(vesk::String(u"/m/a.mp4")).get(), vesk::String(u"kmf2_ffmpeg"));
    writeSeed(folder, "context", 3, 0, context.get());
    vesk::P<kmf2::common::CPluginExtensions> list = vesk::create<kmf2::common::CPluginExtensions>();
    for (const char16_t* extension : {u"mp4", u"mov", u"mkv"}) list->addExtension(vesk::String(extension));
    writeSeed(folder, "extensions", 4, 0, list.get());
    vesk::P<kmf2::common::CAudioStreamInfos> infos = vesk::create<kmf2::common::CAudioStreamInfos>();
    infos->addStream({0, vesk::String(u"ac3"), 48000, 6});
    writeSeed(folder, "streams", 5, 0, infos.get());
    vesk::P<kmf2::common::ILogManager> log = kmf2::common::makeLogManager();
    log->log(0, vesk::String(u"Error while loading DLL: CKMFError - could not load plugin: x"));
    log->logXmlText(2, vesk::String(u"<a x=\"1\"><b>t &amp; u</b></a>"));
    // Written without writeSeed because the last reader takes plain text and not a serialised
    // object. Selector 6 reaches the target's default branch (6 % 7 = 6), and 2 is the level it
    // hands to logXmlText (2 % 4 = 2). The text is the log's own XML, so the seed starts from
    // markup that the log itself produces.
    std::ofstream xml(folder / "logtext", std::ios::binary);
    xml.put(char(6)).put(char(2)) << log->getXml().toStdString();
    return 0;
}
