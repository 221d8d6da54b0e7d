// What the program and the slave read from the pipe and from files: packets, images, encoder infos and
// the metadata file. MGE_FUZZ_READER picks one reader per program; 0 takes the first byte as the choice.
#include <cstdint>
#include <string>

#include "ffmpeg05_meta/Ffmpeg05Metadata.h"
#include "mge/Slave.h"
#include "moviedisc/kmfstatus/Image.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/MemoryStream.h"

#ifndef MGE_FUZZ_READER
#define MGE_FUZZ_READER 0
#endif

namespace {

// Wraps the input bytes as a memory block, a stream over it and a data reader, the form in which
// the packet and image readers take their input.
vesk::P<vesk::CDataInStream> over(const uint8_t* data, size_t size) {
    vesk::P<vesk::IMemoryBlock> block(vesk::adopt(new vesk::CMemoryBlock(int32_t(size), data)));
    return vesk::create<vesk::CDataInStream>(vesk::adopt<vesk::IInStream>(new vesk::CMemoryIOStream(block)));
}

// Reads packets one after another until a read throws, which is the normal end for short or
// malformed input. The cap of 64 bounds the work for one input, and toString also walks the fields
// of what was read.
void packets(const uint8_t* data, size_t size) {
    vesk::P<vesk::CDataInStream> in = over(data, size);
    for (int i = 0; i < 64; ++i) {
        try {
            vesk::P<mge::slv::IDataPacket> packet = mge::slv::readPacket(in.get());
            packet->toString();
        } catch (const vesk::CException&) {
            return;
        }
    }
}

void images(const uint8_t* data, size_t size, bool yuv) {
    vesk::P<vesk::CDataInStream> in = over(data, size);
    vesk::P<moviedisc::kmfstatus::IImage> image;
    if (yuv) image = vesk::create<moviedisc::kmfstatus::CYUV420Image>();
    else image = vesk::create<moviedisc::kmfstatus::CRGBImage>();
    try {
        // The second read starts where the first stopped and fills an image that already holds
        // data, so reuse of the object is exercised too.
        image->read(in.get());
        image->read(in.get());
    } catch (const vesk::CException&) {
    }
}

// Each parser has its own try, so text the video parser rejects still reaches the audio parser,
// with whatever store and ids the first one left.
void infos(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    mge::slv::SInfoTexts store;
    std::vector<int32_t> ids;
    try {
        mge::slv::parseVideoInfos(text, store, ids);
    } catch (const vesk::CException&) {
    }
    try {
        mge::slv::parseAudioInfos(text, store, ids);
    } catch (const vesk::CException&) {
    }
}

// Metadata that parses is printed and parsed again, which runs the printer and feeds the parser
// its own output.
void metadata(const uint8_t* data, size_t size) {
    ffmpeg05_meta::CFfmpeg05Metadata meta;
    if (meta.parse(std::string(reinterpret_cast<const char*>(data), size))) {
        ffmpeg05_meta::CFfmpeg05Metadata again;
        again.parse(meta.print());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int reader = MGE_FUZZ_READER;
    if (reader == 0) {
        if (size == 0) return 0;
        // The first byte picks the reader and is then dropped from the input. A byte of 7 gives 1
        // + 7 % 5 = 3, the YUV image. Empty input has no such byte and returns above, while a
        // fixed reader is given empty input too.
        reader = 1 + data[0] % 5;
        ++data;
        --size;
    }
    switch (reader) {
        case 1: packets(data, size); break;
        case 2: images(data, size, false); break;
        case 3: images(data, size, true); break;
        case 4: infos(data, size); break;
        case 5: metadata(data, size); break;
    }
    return 0;
}
