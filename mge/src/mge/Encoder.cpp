/*
 * Encodes one movie from a picture source and a sound source. Each stream is written by its own
 * format into a temporary folder; with both present the two files are then muxed into the output,
 * while a single one is moved there. Pictures are converted on the calling thread with helpers for
 * large ones, and beside them the sound runs on a thread of its own. The calling thread alone
 * reports progress and asks about aborts. Formats must be closed before muxing, and the temporary
 * folder is deleted last.
 */
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <thread>

#include "kmf2/audio/AudioNormalizer.h"
#include "kmf2/audio/SampleRateConverter.h"
#include "kmf2/common/ColourConversion.h"
#include "kmf2/slave/PluginHandler.h"
#include "mge/GraphBuilder.h"
#include "vesk/System.h"

namespace mge::moviedisc_kmf2 {

namespace {

vesk::String uriText(const vesk::IURI* uri) { return uri ? uri->toString() : vesk::String(""); }

// Reads a 32-bit field at a byte offset into the settings. The offsets used in encode depend on
// the layout of SFormatParams, so a change to that struct has to be followed there.
int32_t word(const kmf2::common::SFormatParams& settings, int offset) {
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&settings) + offset, sizeof value);
    return value;
}

vesk::P<vesk::IURI> inFolder(const vesk::IURI* folder, const std::string& name) {
    return vesk::uriFromPath(vesk::pathFromURI(folder, false) + vesk::String(u"/") + vesk::String::fromStdString(name));
}

// The suffix is added to the whole name and replaces nothing: "movie.mpg" becomes
// "movie.mpg.metadata".
vesk::P<vesk::IURI> withSuffix(const vesk::IURI* uri, const char* suffix) {
    return vesk::uriFromPath(vesk::pathFromURI(uri, false) + vesk::String(suffix));
}

// Null is not a folder. The URI's own flag is asked first, and the file system when that says no.
bool isFolderURI(const vesk::IURI* uri) {
    return uri && (uri->isDirectory() || vesk::getGlobal<vesk::ISystem>()->isFolder(uri));
}

// Moves a result into place. A missing or empty result is a failure, not a silent success.
void moveResult(const vesk::IURI* source, const vesk::IURI* target) {
    // Without two proper file names there is nothing to move, and this returns quietly before
    // looking for data.
    if (!source || !target || source->isEmpty() || target->isEmpty() || isFolderURI(source) || isFolderURI(target))
        return;
    // Source and target that differ at most in letter case count as the same file, which already
    // lies in place.
    if (strcasecmp(source->toString().toStdString().c_str(), target->toString().toStdString().c_str()) == 0) return;
    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    struct stat info {};
    const std::string path = vesk::pathBytesFromURI(source);
    if (::stat(path.c_str(), &info) != 0 || info.st_size == 0)
        throw CError(1, vesk::String::fromStdString("moviedisc produced no data for " + target->toString().toStdString()));
    system->moveFile(source, target, true);
}

// Bilinear resampling in 16.16 fixed point, 32-bit pixels.
void scaleFrame(const uint8_t* source, int32_t sourceStride, int32_t sourceWidth, int32_t sourceHeight,
                uint8_t* target, int32_t width, int32_t height) {
    // Steps are source pixels per target pixel with 16 fraction bits. Halving a width gives a step
    // of 2.0, and target pixel 0 then samples at 0 + 1.0 - 0.5 = 0.5, the even mix of source
    // pixels 0 and 1.
    const int64_t stepX = (int64_t(sourceWidth) << 16) / width, stepY = (int64_t(sourceHeight) << 16) / height;
    for (int32_t y = 0; y < height; ++y) {
        // Half a step minus half a pixel lines up the pixel centres. When enlarging, the first
        // position is negative and is held at 0: doubling gives 0.25 - 0.5 = -0.25.
        int64_t fy = std::max<int64_t>(0, y * stepY + stepY / 2 - 0x8000);
        int32_t y0 = int32_t(fy >> 16);
        // On the last row there is no row below to mix with. Setting the position to exactly y0
        // makes the weight 0, so nothing past the end is read. The columns are treated the same
        // way.
        if (y0 >= sourceHeight - 1) {
            y0 = sourceHeight - 1;
            fy = int64_t(y0) << 16;
        }
        const int32_t y1 = std::min(y0 + 1, sourceHeight - 1);
        const uint32_t wy = uint32_t(fy & 0xFFFF);
        const uint8_t* row0 = source + int64_t(y0) * sourceStride;
        const uint8_t* row1 = source + int64_t(y1) * sourceStride;
        // Target rows are packed without padding, unlike the source, which has a stride of its
        // own.
        uint8_t* out = target + int64_t(y) * width * 4;
        for (int32_t x = 0; x < width; ++x) {
            int64_t fx = std::max<int64_t>(0, x * stepX + stepX / 2 - 0x8000);
            int32_t x0 = int32_t(fx >> 16);
            if (x0 >= sourceWidth - 1) {
                x0 = sourceWidth - 1;
                fx = int64_t(x0) << 16;
            }
            const int32_t x1 = std::min(x0 + 1, sourceWidth - 1);
            const uint32_t wx = uint32_t(fx & 0xFFFF);
            for (int c = 0; c < 4; ++c) {
                const uint64_t top = uint64_t(row0[x0 * 4 + c]) * (0x10000 - wx) + uint64_t(row0[x1 * 4 + c]) * wx;
                const uint64_t bottom = uint64_t(row1[x0 * 4 + c]) * (0x10000 - wx) + uint64_t(row1[x1 * 4 + c]) * wx;
                // The weights in each direction add up to 0x10000, so the sum carries 32 fraction
                // bits and needs 64-bit arithmetic. Adding 1 << 31 rounds to nearest, and a full
                // 255 still comes out as 255.
                out[x * 4 + c] = uint8_t((top * (0x10000 - wy) + bottom * wy + (uint64_t(1) << 31)) >> 32);
            }
        }
    }
}

// Threads of one picture's conversion.
constexpr int kConversionThreads = 4;

}  // namespace

// Returns false for an empty size, a stride shorter than a row, or when a band's conversion fails.
// The planes must be packed. With nv12 set, chroma1 takes the interleaved chroma and chroma2 is
// not touched, so it may be null.
bool convertToYuvInBands(int32_t width, int32_t height, const uint8_t* rgb, int32_t rgbStride, uint8_t* luma,
                         uint8_t* chroma1, uint8_t* chroma2, bool nv12, int threads) {
    if (width < 1 || height < 1 || rgbStride < width * 4) return false;
    // The kernels read packed rows; a padded picture goes through one packed copy.
    std::vector<uint8_t> packed;
    if (rgbStride != width * 4) {
        packed.resize(size_t(width) * 4 * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(packed.data() + size_t(y) * width * 4, rgb + int64_t(y) * rgbStride, size_t(width) * 4);
        rgb = packed.data();
    }
    // Bands start on even rows, so every band's chroma rows are its own; small pictures take one band.
    const int32_t pairs = (height + 1) / 2;
    // The planar kernel fills an odd last column's chroma past its row, into the start of the next row,
    // which that row then writes again: such a picture is converted in one piece.
    const bool spills = !nv12 && width % 2 != 0;
    // A band needs at least 32 row pairs, so 64 rows. At height 480 there are 240 pairs, enough
    // for 7 bands, and 4 threads limit that to 4. At height 100 there are 50 pairs and one band. A
    // thread count of 0 still gives one.
    const int bands = spills ? 1 : std::clamp(std::min(threads, int(pairs / 32)), 1, 8);
    // The first row is even for each band, so first / 2 is exactly its chroma row. A chroma row
    // takes width bytes in NV12, where both values are interleaved, and width / 2 in each of the
    // planar planes.
    auto convert = [&](int32_t first, int32_t rows) {
        const uint8_t* in = rgb + int64_t(first) * width * 4;
        uint8_t* y = luma + int64_t(first) * width;
        if (nv12) return kmf2::common::rgbToNv12(width, rows, in, y, chroma1 + int64_t(first / 2) * width);
        const int64_t chromaRow = int64_t(first / 2) * (width / 2);
        // The planar kernel takes the U plane before the V plane, while chroma1 is V, the plane
        // that comes first in YV12. Hence the swapped order.
        return kmf2::common::rgbToYuv420Planar(width, rows, in, y, chroma2 + chromaRow, chroma1 + chromaRow);
    };
    if (bands == 1) return convert(0, height);
    std::vector<std::thread> workers;
    // Char and not bool: vector<bool> packs its elements into shared bits, and workers setting
    // neighbouring ones would race.
    std::vector<char> results(size_t(bands), 0);
    // Rounded up, so the last band takes what is left. At height 270 there are 135 pairs in 4
    // bands, 34 pairs each: three bands of 68 rows and a last one of 66.
    const int32_t pairsPerBand = (pairs + bands - 1) / bands;
    for (int b = 0; b + 1 < bands; ++b) {
        const int32_t first = b * pairsPerBand * 2;
        const int32_t rows = std::min(height, first + pairsPerBand * 2) - first;
        // The loop's values are captured by copy because they change with the next round. The rest
        // is captured by reference and outlives the workers, which are joined before the return.
        if (rows > 0) workers.emplace_back([&, b, first, rows] { results[size_t(b)] = convert(first, rows); });
        else results[size_t(b)] = 1;
    }
    // The last band goes on this thread. An odd last row's V chroma reaches into the U plane's start,
    // which the first band writes: then it waits for the others, as one conversion writes it last.
    const int32_t lastFirst = (bands - 1) * pairsPerBand * 2;
    const bool spillsIntoU = !nv12 && height % 2 != 0;
    if (spillsIntoU)
        for (std::thread& worker : workers) worker.join();
    if (lastFirst < height) results.back() = convert(lastFirst, height - lastFirst);
    else results.back() = 1;
    // Each worker is joined exactly once, either above or here, and in both cases before the
    // results are read.
    if (!spillsIntoU)
        for (std::thread& worker : workers) worker.join();
    return std::all_of(results.begin(), results.end(), [](char r) { return r != 0; });
}

CKmf2Encoder::CKmf2Encoder(SSetup setup) : m_setup(std::move(setup)) {}

// Taller pictures are shown less often: height 700 gives every 250 ms, 701 to 1000 every second,
// and above that every 4 seconds.
int CKmf2Encoder::previewIntervalMs(int32_t height) { return height < 701 ? 250 : height < 1001 ? 1000 : 4000; }

// True means stop. The listener is told of the work first and then asked, so an abort made inside
// onWork takes effect at once. Without a listener nothing aborts here.
bool CKmf2Encoder::reportWork(IGraphWorkListener* listener) {
    if (!listener) return false;
    listener->onWork(this);
    return listener->isAborted();
}

// Returns true when the result is in place and false when the run was refused or aborted; failures
// are thrown. An object encodes once, and a second call returns false.
bool CKmf2Encoder::encode(IGraphWorkListener* work) {
    SSetup& s = m_setup;
    moviedisc::kmfstatus::IProcessListener* listener = s.listener.get();
    if (!s.context || (s.videoExt.empty() && s.audioExt.empty()) || m_ran) return false;
    m_ran = true;
    if (listener) {
        listener->onPosition(0, 0.0);
        if (listener->isAborted()) return false;
    }
    // An empty extension switches its stream off even if a source is set. An extension without a
    // source leaves that stream out as well, and it is an error when neither remains.
    IFrameSource* video = s.videoExt.empty() ? nullptr : s.video.get();
    IChunkSource* audio = s.audioExt.empty() ? nullptr : s.audio.get();
    if (!video && !audio)
        throw CError(1, vesk::String("moviedisc could not create video and audio extractor for target: ") +
                            uriText(s.output.get()));

    vesk::P<kmf2::common::IPluginHandler> handler = kmf2::common::CPluginHandler::create(s.context.get(), s.pluginsBoxed);
    vesk::P<kmf2::common::IPluginHandler> muxHandler;
    if (video && audio) muxHandler = kmf2::common::CPluginHandler::create(s.context.get(), false);

    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    // The setup may name a file instead of a folder, in which case its parent folder is used.
    vesk::P<vesk::IURI> base = s.tempFolder;
    if (!isFolderURI(base.get())) base = base->getParentURI();
    const CHeldEncodeFolder held(base.get());
    vesk::P<vesk::IURI> work_folder = held.getURI();
    vesk::P<vesk::IURI> videoFile = inFolder(work_folder.get(), "video0." + s.videoExt);
    vesk::P<vesk::IURI> audioFile = inFolder(work_folder.get(), "audio0." + s.audioExt);
    vesk::P<vesk::IMemoryManager> memory = s.context->getMemoryManager();

    const int32_t width = word(s.settings, 4), height = word(s.settings, 8);
    const int32_t rate = word(s.settings, 96), channels = word(s.settings, 100), bytesPerSample = word(s.settings, 104);

    std::unique_ptr<audionormalizer::CNormalizerTool> normalizer;
    vesk::P<kmf2::samplerateconverter::CSampleRateConverter> converter;
    if (audio) {
        if (s.normalize) {
            normalizer = std::make_unique<audionormalizer::CNormalizerTool>(89.0);
            // A normalizer that does not start is dropped, and the sound is then encoded at its
            // own loudness instead of failing the movie.
            if (!normalizer->start(audio->getChannelCount(), audio->getSampleRate(), 2, memory.get())) normalizer.reset();
        }
        // The resampler is made just when rate or channel count differ. Both sides get the same
        // sample width, so that is not converted.
        if (audio->getChannelCount() != channels || audio->getSampleRate() != rate)
            converter = vesk::create<kmf2::samplerateconverter::CSampleRateConverter>(
                audio->getSampleRate(), audio->getChannelCount(), bytesPerSample, rate, channels, bytesPerSample,
                memory.get());
    }

    vesk::P<kmf2::common::IMuxer> muxer;
    // The muxer is made before any encoding, so failing to get one for the output shows at once
    // and not after the long part.
    if (video && audio) {
        kmf2::common::SMuxerParams muxParams;
        muxer = vesk::dynamicCast<kmf2::common::IMuxer>(muxHandler->createMuxer(s.output.get(), &muxParams));
        if (!muxer) throw CError(1, vesk::String("moviedisc cant create muxer for ") + uriText(s.output.get()));
    }
    vesk::P<kmf2::common::IVideoFormat> videoFormat;
    vesk::P<kmf2::common::IAudioFormat> audioFormat;
    if (video) videoFormat = handler->createVideoFormat(videoFile.get(), &s.settings);
    if (audio) audioFormat = handler->createAudioFormat(audioFile.get(), &s.settings);
    if ((video && !videoFormat) || (audio && !audioFormat))
        throw CError(1, vesk::String("moviedisc could not create video and audio format. videoURI: ") +
                            uriText(videoFile.get()) + vesk::String("  audioURI: ") + uriText(audioFile.get()));

    // The formats' slaves start side by side, and the first frames render meanwhile in the layout the file
    // formats take; a format that wants another layout has them rendered again below.
    const bool sameSize = video && video->getWidth() == width && video->getHeight() == height;
    // chooseLayout changes the source, so the order of the conditions matters: it is not called
    // for a source whose pictures still need scaling.
    const bool guessedLayout = sameSize && videoFormat && video->chooseLayout(kmf2::common::kPictureYV12);
    std::future<void> soundStarted;
    // isLicenceFree is called for what it sets off, the start of the format, and its answer is
    // ignored. It runs beside getWantedImageType below, which does the same for the pictures.
    if (audioFormat) soundStarted = std::async(std::launch::async, [&audioFormat] { audioFormat->isLicenceFree(); });
    const double total = video ? video->getDuration() : audio->getDuration();
    const int32_t wantedType = videoFormat ? videoFormat->getWantedImageType() : 1;
    // Waits for the sound format's start and rethrows an exception from it here, before anything
    // else uses the format.
    if (soundStarted.valid()) soundStarted.get();
    // With both streams, encoding gets 0.75 of the progress and muxing the last tenth. For a total
    // of 100 with one-pass normalizing, the analysis covers 0 to 10, encoding 10 to 75 and muxing
    // 90 to 100.
    double share = (video && audio) ? 0.75 : 1.0;
    double offset = 0.0;
    // Turns sound time into picture time for the progress: with 60 seconds of pictures and 30 of
    // sound, position 15 is shown as 30. The tiny addend keeps a sound of zero length from
    // dividing by zero.
    const double ratio = (video && audio) ? (video->getDuration() + 1e-10) / (audio->getDuration() + 1e-10) : 1.0;
    const uint64_t previewMs = uint64_t(previewIntervalMs(height));
    bool aborted = reportWork(work);

    // Loudness analysis.
    double gain = 89.0;
    if (!aborted && normalizer) {
        if (!s.twoPass) share -= 0.1;
        uint64_t lastCheck = tickMs();
        double lastReported = -1.0, position = 0.0;
        // The gain depends on the whole sound, so this loop reads the source to its end before
        // anything is encoded. Progress and aborts are looked at no more than once in 50 ms.
        while (!aborted && audio->hasMoreChunks()) {
            if (listener && tickMs() - lastCheck > 50) {
                lastCheck = tickMs();
                const double value = position * ratio * (s.twoPass ? 1.0 : 0.1);
                if (value > lastReported) {
                    listener->onPosition(0, value);
                    lastReported = value;
                }
                aborted = listener->isAborted();
            }
            vesk::P<kmf2::audio::IAudioChunk> chunk = audio->getNextChunk();
            position = audio->getTimestamp();
            if (chunk) normalizer->analyse(chunk->getSampleData(), chunk->getSampleSize());
        }
        gain = normalizer->finish();
        // The analysis has used up the source. Without going back to the start, the encoding below
        // would find no sound left.
        audio->rewind();
        offset = 0.1 * total;
    }
    // Simulated first pass.
    if (!aborted && s.twoPass && !normalizer && listener) {
        const double step = std::max(total / 15.0, 1e-10);
        for (double value = step;; value += step) {
            if (value >= total) {
                listener->onPosition(0, total);
                break;
            }
            listener->onPosition(0, value);
            if (s.firstPassSleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.firstPassSleepMs));
            if (listener->isAborted()) {
                aborted = true;
                break;
            }
        }
    }
    if (!aborted) aborted = reportWork(work);

    double lastReported = -1.0, lastPictureTime = 0.0, lastChunkTime = 0.0;
    // The first round is due at once, so the real run's positions start from 0 however fast it goes.
    uint64_t lastCheck = 0, lastPreview = 0;
    // Makes the first picture give a preview whatever the interval; later ones wait for it.
    bool havePreview = false;
    // A stream that is absent counts as done from the start, so the loop below waits just for
    // those that exist.
    bool videoDone = !video, audioDone = !audio;
    // Positions that do not grow are dropped, so the progress never runs backwards. The listener
    // is not checked here; callers do that.
    auto report = [&](double value) {
        if (value > lastReported) {
            listener->onPosition(0, value);
            lastReported = value;
        }
    };
    // A source that makes its frames in the encoder's layout ahead of time leaves this loop only the hand-over.
    const bool readyPictures = video && (wantedType == kmf2::common::kPictureYV12 || wantedType == kmf2::common::kPictureNV12) &&
                               sameSize && video->chooseLayout(wantedType);
    // Neither wanted layout could be had, so the source goes back to RGB, the layout that the
    // lockNextFrame path below reads.
    if (guessedLayout && !readyPictures) video->chooseLayout(kmf2::common::kPictureRGB);
    // One chunk of sound through the gain and the resampler into its format; false after the last one.
    auto soundStep = [&]() -> bool {
        vesk::P<kmf2::audio::IAudioChunk> chunk = audio->getNextChunk();
        // The timestamp belongs to the chunk just fetched, so it is read before the source is
        // asked for more.
        const double timestamp = audio->getTimestamp();
        vesk::P<kmf2::audio::IAudioChunk> out;
        if (chunk) {
            // The gain changes the samples in place and comes before the resampler, because the
            // normalizer was started with the source's rate and channel count.
            if (normalizer) normalizer->apply(chunk->getSampleData(), chunk->getSampleSize(), gain);
            if (converter) {
                out = converter->convert(chunk->getSampleData(), chunk->getSampleSize(), -1);
            } else {
                // Without a resampler the samples are copied into a block of their own, so the
                // format is not handed the source's buffer.
                vesk::P<vesk::IMemoryBlock> block = memory->getBlock(chunk->getSampleSize());
                std::memcpy(block->getData(), chunk->getSampleData(), size_t(chunk->getSampleSize()));
                out = vesk::create<kmf2::audio::CAudioChunk>(timestamp, block.get());
            }
        }
        // A null chunk ends the sound too, even if the source claims to have more.
        const bool more = chunk && audio->hasMoreChunks();
        if (out) {
            // When the sound has its own thread this is written there, but it is read just in the
            // branch for sound without pictures, which runs on the calling thread. Reading it
            // beside pictures would be a race.
            lastChunkTime = out->getTimestamp();
            audioFormat->writeAudioChunk(out);
        }
        // The resampler's last frames end the sound.
        if (!more && converter)
            while (vesk::P<kmf2::audio::IAudioChunk> tail = converter->flush()) audioFormat->writeAudioChunk(tail);
        return more;
    };
    // Beside pictures the sound is encoded on its own thread: its format is an object (and when boxed a
    // slave) of its own. Only the picture loop reports progress and asks about aborts.
    std::atomic<bool> stopSound{false}, soundFailed{false};
    // Not atomic: the sound thread sets it before soundFailed, and the calling thread reads it
    // after joining.
    std::exception_ptr soundError;
    std::thread soundThread;
    // If the picture loop throws, this stops and joins the sound thread; destroying a joinable
    // std::thread ends the program. It is declared after the thread, the flag and all that
    // soundStep uses, so it is destroyed before them.
    struct SJoin {
        std::thread& thread;
        std::atomic<bool>& stop;
        ~SJoin() {
            stop = true;
            if (thread.joinable()) thread.join();
        }
    } joinSound{soundThread, stopSound};
    if (!aborted && video && audio) {
        // Keeps the loop below from waiting for the sound or fetching chunks itself. The join
        // after the loop does the waiting.
        audioDone = true;
        soundThread = std::thread([&] {
            try {
                while (!stopSound && soundStep()) {
                }
            } catch (...) {
                // An exception that leaves a thread's function ends the program, so it is kept
                // here and rethrown on the calling thread. The flag makes the picture loop give up
                // early.
                soundError = std::current_exception();
                soundFailed = true;
            }
        });
    }
    while (!aborted && !soundFailed && (!videoDone || !audioDone)) {
        bool due = false;
        if (listener && tickMs() - lastCheck > 50) {
            lastCheck = tickMs();
            due = true;
            if (listener->isAborted()) {
                aborted = true;
                break;
            }
        }
        // The source's pictures already have the encoder's size and layout and are written as they
        // are. The one conversion here is back to RGB for a preview.
        if (!videoDone && readyPictures) {
            if (due && listener) report(share * lastPictureTime + offset);
            vesk::P<kmf2::common::IKMFPicture> picture = video->nextPicture();
            if (!picture) {
                videoDone = true;
            } else {
                if ((aborted = reportWork(work))) break;
                if (listener && (!havePreview || tickMs() - lastPreview > previewMs)) {
                    havePreview = true;
                    lastPreview = tickMs();
                    vesk::P<kmf2::common::IKMFPicture> rgb = picture->toRGBPicture();
                    auto* base = vesk::dynamicCast<kmf2::common::CPictureBase>(rgb.get());
                    if (base && base->getData()) {
                        vesk::P<moviedisc::kmfstatus::CRGBImage> image = vesk::create<moviedisc::kmfstatus::CRGBImage>(
                            width, height, base->getData()->getData(), width * 4);
                        listener->onImage(image.get());
                    }
                }
                if (!video->hasMoreFrames()) videoDone = true;
                lastPictureTime = picture->getTimestamp();
                videoFormat->writeFrame(picture);
                if ((aborted = reportWork(work))) break;
            }
        } else if (!videoDone) {
            if (due && listener) report(share * lastPictureTime + offset);
            const uint8_t* pixels = nullptr;
            int32_t stride = 0;
            // The pixels belong to the source until releaseFrame. Each way out before that, the
            // abort and the unknown format included, has to release the frame first, and nothing
            // below the release may touch them.
            if (!video->lockNextFrame(&pixels, &stride)) {
                videoDone = true;
            } else {
                if ((aborted = reportWork(work))) {
                    video->releaseFrame();
                    break;
                }
                const int32_t frameWidth = video->getWidth(), frameHeight = video->getHeight();
                if (listener && (!havePreview || tickMs() - lastPreview > previewMs)) {
                    havePreview = true;
                    lastPreview = tickMs();
                    vesk::P<moviedisc::kmfstatus::CRGBImage> image = vesk::create<moviedisc::kmfstatus::CRGBImage>(
                        frameWidth, frameHeight, const_cast<uint8_t*>(pixels), stride);
                    listener->onImage(image.get());
                }
                const bool yuv = wantedType == kmf2::common::kPictureYV12 || wantedType == kmf2::common::kPictureNV12;
                if (!yuv && wantedType != kmf2::common::kPictureRGB) {
                    video->releaseFrame();
                    throw CError(4, vesk::String::fromStdString("moviedisc cant convert rgb image to wanted format (" +
                                                                std::to_string(wantedType) + ")"));
                }
                // A picture of the encoder's size is converted straight from the rendered rows; only a scaled
                // one, or one the encoder takes as RGB, needs a picture of its own first.
                const bool scaled = frameWidth != width || frameHeight != height;
                vesk::P<vesk::IMemoryBlock> block;
                if (scaled || !yuv) {
                    block = memory->getBlock(width * height * 4);
                    if (scaled) {
                        scaleFrame(pixels, stride, frameWidth, frameHeight, block->getData(), width, height);
                    } else {
                        // Row by row, because the source's stride may be wider than a packed row.
                        for (int32_t y = 0; y < height; ++y)
                            std::memcpy(block->getData() + int64_t(y) * width * 4, pixels + int64_t(y) * stride,
                                        size_t(width) * 4);
                    }
                }
                vesk::P<kmf2::common::IKMFPicture> picture;
                const double timestamp = video->getTimestamp();
                if (yuv) {
                    // One block holds all planes. At 720 by 480 it has 518400 bytes: luma takes
                    // the first 345600, the first chroma plane starts there and the second at
                    // 432000. NV12 uses the same space for its single interleaved plane.
                    vesk::P<vesk::IMemoryBlock> planes = memory->getBlock(width * height * 3 / 2);
                    uint8_t* luma = planes->getData();
                    const int64_t quarter = int64_t(width / 2) * (height / 2);
                    const bool nv12 = wantedType == kmf2::common::kPictureNV12;
                    // YV12 keeps Cr before Cb.
                    const uint8_t* rows = block ? block->getData() : pixels;
                    const int32_t rowBytes = block ? width * 4 : stride;
                    convertToYuvInBands(width, height, rows, rowBytes, luma, luma + int64_t(width) * height,
                                        nv12 ? nullptr : luma + int64_t(width) * height + quarter, nv12,
                                        kConversionThreads);
                    if (nv12)
                        picture = vesk::create<kmf2::common::CNV12Picture>(memory.get(), timestamp, planes.get(),
                                                                           width, height, false);
                    else
                        picture = vesk::create<kmf2::common::CYV12Picture>(memory.get(), timestamp, planes.get(),
                                                                           width, height, false);
                }
                video->releaseFrame();
                if (!video->hasMoreFrames()) videoDone = true;
                if ((aborted = reportWork(work))) break;
                // The RGB picture is built from the block, a copy, and can therefore be made after
                // the frame was released.
                if (!yuv)
                    picture = vesk::create<kmf2::common::CRGBPicture>(memory.get(), timestamp, block.get(), width,
                                                                      height, false);
                if ((aborted = reportWork(work))) break;
                lastPictureTime = picture->getTimestamp();
                videoFormat->writeFrame(picture);
                if ((aborted = reportWork(work))) break;
            }
        }
        // Sound without pictures is encoded here, one chunk a round, so that progress and aborts
        // are handled between chunks.
        if (!audioDone && !video) {
            if (due && listener) report(share * lastChunkTime + offset);
            audioDone = !soundStep();
            if ((aborted = reportWork(work))) break;
        }
    }
    if (soundThread.joinable()) {
        // Just an abort cuts the sound short. When the pictures end first, the join waits until
        // the remaining sound is written.
        if (aborted) stopSound = true;
        soundThread.join();
        // Rethrown before the formats are closed and muxed, so a broken sound file does not end up
        // in a movie.
        if (soundError) std::rethrow_exception(soundError);
    }

    // Finishing a format completes its file; with boxed plug-ins releasing it also waits for its slave to
    // end. A format that cannot finish is an error, and nothing is muxed from it.
    if (videoFormat) videoFormat->close();
    if (audioFormat) audioFormat->close();
    videoFormat.reset();
    audioFormat.reset();

    bool unwritten = false;
    if (!aborted) {
        if (video && audio) {
            // The muxer's own progress is mapped onto the last tenth of the total and reported at
            // most every 50 ms.
            vesk::P<CMuxerProgressListener> progress = vesk::create<CMuxerProgressListener>(s.listener, total, 0.1, 50);
            muxer->addInput(videoFile.get());
            muxer->addInput(audioFile.get());
            // Tests stand for a disk that fills up while the movie is written.
            const char* fullDisk = std::getenv("MGE_TEST_FULL_DISK");
            const bool finished = muxer->run(progress.get()) && !(fullDisk && *fullDisk == '1');
            // The muxer also stops when the progress listener asks it to, so the listener is asked
            // again to tell a user's abort from a failed write. Just the latter becomes an error
            // below.
            const bool userAborted = listener && listener->isAborted();
            if (!finished || userAborted) aborted = true;
            unwritten = !finished && !userAborted;
            vesk::P<vesk::IURI> written = withSuffix(s.output.get(), ".metadata");
            if (aborted || !s.metadata || isFolderURI(s.metadata.get())) {
                // Metadata that nobody asked for, or that belongs to an aborted run, is moved
                // beside the temporary video file and goes away with that folder.
                if (system->fileExists(written.get())) system->moveFile(written.get(), withSuffix(videoFile.get(), ".metadata").get(), true);
            } else {
                moveResult(written.get(), s.metadata.get());
            }
            // Removes the partial movie, whether the user stopped the muxer or the writing failed.
            if (!finished) system->deleteFile(s.output.get());
        } else if (video) {
            moveResult(videoFile.get(), s.output.get());
        } else {
            moveResult(audioFile.get(), s.output.get());
        }
        if (listener && !aborted) listener->onPosition(0, total);
    }

    memory->purge();
    // By now the result is in place, so a folder that cannot be deleted is reported on stderr and
    // does not change the outcome.
    try {
        system->deleteFolderTree(work_folder.get());
    } catch (const vesk::CException& error) {
        std::fprintf(stderr, "%s\n", error.getText().toStdString().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "unkonwn error while delete temp folder\n");
    }
    // A muxer that could not finish is a failure the user is told of, not an abort.
    if (unwritten)
        throw CError(1, "the movie file could not be written (is the disk full?)");
    // An aborted run made no file.
    return !aborted;
}

CMuxerProgressListener::CMuxerProgressListener(vesk::P<moviedisc::kmfstatus::IProcessListener> listener, double total,
                                               double share, int intervalMs)
    : m_listener(std::move(listener)), m_share(share), m_offset(total * (1.0 - share)),
      m_intervalMs(intervalMs) {}

// True tells the muxer to go on. A call within the interval returns true without asking the
// listener, so an abort is noticed at the next report. An m_last of 0 means nothing was reported
// yet, which lets the first call through at once.
bool CMuxerProgressListener::progress(double position) {
    if (!m_listener) return true;
    const uint64_t now = tickMs();
    if (m_last != 0 && now - m_last <= uint64_t(m_intervalMs)) return true;
    m_last = now;
    m_listener->onPosition(0, position * m_share + m_offset);
    return !m_listener->isAborted();
}

}  // namespace mge::moviedisc_kmf2
