/*
 * Encodes the movies and menu backgrounds of a disc into one .m2ts stream each, with a metadata
 * file beside it, up to four at a time. The constructor fixes the bitrates and the total cost,
 * encode spreads the infiles over worker threads, and encodeOne fills the encoder records for one
 * infile and runs its graph. The tasks share the engine context, the progress listener and the map
 * of produced files, which is filled under a lock. The listener must be set before encode starts,
 * since the tasks read it without locking.
 */
#include "brm/filesystem/bluray/VideoEncoder.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include "brm/filesystem/bluray/BitrateCalculator.h"
#include "mge/GraphBuilder.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "vesk/System.h"

namespace brm::filesystem::bluray {

namespace xml = moviedisc::infilexml::xml;

namespace {

std::string pathOf(const vesk::IURI* uri) {
    return uri ? vesk::pathBytesFromURI(uri) : std::string();
}

// The video's duration counts when it is above zero; otherwise the audio's is taken, with negative
// values raised to 0. An infile without a description gives 0 and so adds nothing to the total
// cost.
double durationOf(const discmenuxml::CInfile& infile) {
    vesk::P<moviedisc::infilexml::CInfile> description = infile.getInfile();
    if (!description) return 0;
    if (auto video = description->getVideoTracklist(); video && video->getDuration() > 0) return video->getDuration();
    if (auto audio = description->getAudioTracklist()) return std::max(0.0, audio->getDuration());
    return 0;
}

// Encoders and the renderer under them take nice +5 on the scheduler's workers.
void lowerWorkerPriority(std::thread::id caller) {
    // Kept per thread, not per task: a worker that encodes several infiles would otherwise drop by
    // another 5 with each one. The calling thread also runs tasks but is left out, because an
    // unprivileged thread usually cannot raise its priority again.
    thread_local bool lowered = false;
    if (lowered || std::this_thread::get_id() == caller) return;
    lowered = true;
    const pid_t tid = pid_t(::syscall(SYS_gettid));
    // getpriority may return -1 as a real nice value, so errno, cleared first, is the only sign of
    // failure.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, id_t(tid));
    if (errno == 0) ::setpriority(PRIO_PROCESS, id_t(tid), std::min(19, current + 5));
}

}  // namespace

// Counts the processors this thread may run on, which can be fewer than the machine has when its
// affinity is limited. hardware_concurrency may return 0, so the fallback is raised to 1 as well.
int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Finds the first candidate smaller than the infile in width or in height and takes the one before
// it, so that the picture is not scaled down while a larger size is on offer. With a 1920 wide
// display, 1000x600 is below neither limit of the small size and no large candidate is smaller, so
// index 2 steps back to 1280x720; 1920x1080 stops at index 1 and gets 1920x1080. An unknown size
// takes the largest candidate.
SResolution chooseResolution(bool ntsc, int32_t displayWidth, int32_t width, int32_t height) {
    std::vector<SResolution> candidates;
    if (displayWidth >= 1440) candidates.push_back({1920, 1080});
    candidates.push_back({1280, 720});
    candidates.push_back({720, ntsc ? 480 : 576});
    if (width == 0 || height == 0) return candidates.front();
    const SResolution last = candidates.back();
    if (width < last.width && height < last.height) return last;
    const size_t lastIndex = candidates.size() - 1;
    size_t byWidth = lastIndex, byHeight = lastIndex;
    for (size_t i = 0; i < lastIndex; ++i)
        if (candidates[i].width < width) {
            byWidth = i;
            break;
        }
    for (size_t i = 0; i < lastIndex; ++i)
        if (candidates[i].height < height) {
            byHeight = i;
            break;
        }
    const size_t index = std::min(byWidth, byHeight);
    return candidates[index > 0 ? index - 1 : 0];
}

// Expects a height from chooseResolution called with the same ntsc value. The small size runs at
// 25 or 30000/1001 (about 29.97) frames a second, the larger ones at 24 or 24000/1001 (about
// 23.976).
void chooseFrameRate(bool ntsc, int32_t height, int32_t& num, int32_t& den) {
    if (!ntsc) {
        num = height == 576 ? 25 : 24;
        den = 1;
    } else {
        num = height == 480 ? 30000 : 24000;
        den = 1001;
    }
}

CVideoEncoder::CVideoEncoder(bool useSlave, vesk::P<discmenuxml::CDisplaySettings> display, uint64_t freeSpace,
                             vesk::P<discmenuxml::CInfiles> infiles, const vesk::IURI* filterFolder,
                             const vesk::IURI* animationsFolder, const vesk::IURI* themesFolder,
                             const vesk::IURI* downloadedThemesFolder, FactoryMaker factories,
                             moviedisc::handler::CMovieDiscHandler* engine)
    : m_infiles(std::move(infiles)), m_useSlave(useSlave), m_display(std::move(display)),
      m_filterPath(pathOf(filterFolder)), m_animationsPath(pathOf(animationsFolder)), m_themesPath(pathOf(themesFolder)),
      m_downloadedThemesPath(pathOf(downloadedThemesFolder)), m_hasDownloadedThemes(downloadedThemesFolder != nullptr),
      m_factories(std::move(factories)), m_engine(engine) {
    std::vector<int32_t> widths, heights;
    std::vector<double> durations;
    for (int32_t i = 0; m_infiles && i < m_infiles->getCount(); ++i) {
        vesk::P<discmenuxml::CInfile> infile = m_infiles->get(i);
        if (!infile->isMovieOrBackground()) {
            // The index keeps one entry per infile, so list positions still fit: movie, image,
            // movie gives 0, -1, 1 and a count of 2. Bitrates and the three arrays below are
            // numbered by the encodable index instead.
            m_encodableIndex.push_back(-1);
            continue;
        }
        m_encodableIndex.push_back(m_encodableCount++);
        m_totalCost += costOf(*infile);
        widths.push_back(infile->getVideoWidth());
        heights.push_back(infile->getVideoHeight());
        durations.push_back(durationOf(*infile));
    }
    const bool pal = m_display && m_display->getDisplayFormat() == discmenuxml::kDisplayPal;
    vesk::P<CBitrateCalculator> budget = CBitrateCalculator::create(
        freeSpace, pal, m_display ? m_display->getWidth() : 0, m_display ? m_display->getHeight() : 0,
        m_encodableCount, widths.data(), heights.data(), durations.data());
    for (int32_t k = 0; k < m_encodableCount; ++k) m_bitrates.push_back(int32_t(budget->getVideoBitrate(k)));
}

bool CVideoEncoder::isNtsc() const { return m_display && m_display->getDisplayFormat() != discmenuxml::kDisplayPal; }

// Estimates the work for one infile as its duration times a factor that grows with the output
// width and doubles its base for edited movies and backgrounds. 60 seconds of edited movie at 1920
// cost 60 * 3 = 180; a plain movie of the same length at 720 costs 60 * 2/3 = 40.
double CVideoEncoder::costOf(const discmenuxml::CInfile& infile) const {
    double factor = 1.0;
    if (infile.getSubtype() == discmenuxml::kSubtypeEditedMovie || infile.getSubtype() == discmenuxml::kSubtypeBackground)
        factor = 2.0;
    const int32_t width = chooseResolution(isNtsc(), m_display ? m_display->getWidth() : 0, infile.getVideoWidth(),
                                           infile.getVideoHeight())
                              .width;
    if (width > 1400) factor += 1;
    else if (width < 800) factor -= 1.0 / 3;
    return durationOf(infile) * factor;
}

void CVideoEncoder::setListener(const vesk::P<IDiscCreatorListener>& listener) {
    m_listener = listener;
    m_progress = vesk::create<CVideoEncoderConcurrentGraphListener>(listener);
}

bool CVideoEncoder::aborted() const { return m_listener && m_listener->isAborted(); }

void CVideoEncoder::encode(const vesk::IURI* tempFolder, const vesk::IURI*, const vesk::IURI*, const vesk::IURI*,
                           std::map<std::string, std::string>* producedFiles) {
    try {
        moviedisc::handler::CMovieDiscHandler* engine =
            m_engine ? m_engine : vesk::getGlobal<moviedisc::handler::CMovieDiscHandler>().get();
        vesk::P<moviedisc::IContext> context = engine->createContext(0);
        const int32_t count = m_infiles ? m_infiles->getCount() : 0;
        m_peak = 0;
        // A single infile is encoded on the calling thread, which keeps its normal priority.
        if (count == 1) {
            encodeOne(0, context.get(), tempFolder, producedFiles);
        } else if (count > 1) {
            const int processors = usableProcessors();
            oneapi::tbb::task_arena arena(std::min(processors, 4));
            const std::thread::id caller = std::this_thread::get_id();
            arena.execute([&] {
                // The 1 is the step between indexes, not a grain size. execute returns after the
                // whole loop has ended, so the captured references stay valid. When a task throws,
                // TBB cancels work not yet begun and rethrows the exception on the calling thread,
                // where the handlers below receive it.
                oneapi::tbb::parallel_for(0, count, 1, [&](int32_t i) {
                    lowerWorkerPriority(caller);
                    encodeOne(i, context.get(), tempFolder, producedFiles);
                });
            });
        }
    } catch (const moviedisc::handler::CMovieDiscError& e) {
        if (moviedisc::IError* engineError = e.getEngineError()) {
            auto text = [](const char* t) { return vesk::String(t ? t : ""); };
            throw CError(vesk::String("String: ") + text(engineError->getString()) + vesk::String("\nWhat: ") +
                             text(engineError->getWhat()) + vesk::String("\nXml:\n") + text(engineError->getXML()),
                         text(engineError->getXML()));
        }
        throw;
    } catch (const mge::IError& e) {
        // After an abort the graph's failure is only the abort's echo.
        if (!m_listener || m_listener->isAborted()) return;
        auto text = [](const char* t) { return vesk::String(t ? t : ""); };
        throw CError(vesk::String("ErrorString: ") + text(e.getErrorString()) + vesk::String("\n") +
                         text(e.getAdditionalErrorString()) + vesk::String("\n\nKmflog:\n") + text(e.getKmfLog()),
                     vesk::String("mge error"));
    } catch (const CError&) {
        // Errors that already carry a text pass unchanged; without these two handlers the last one
        // would replace them with "unknown".
        throw;
    } catch (const vesk::CError&) {
        throw;
    } catch (...) {
        throw CError(vesk::String("unknown"), vesk::String("unknown exception"));
    }
}

void CVideoEncoder::encodeOne(int32_t listIndex, moviedisc::IContext* context, const vesk::IURI* tempFolder,
                              std::map<std::string, std::string>* producedFiles) {
    const int32_t k = m_encodableIndex[size_t(listIndex)];
    if (k < 0) return;
    vesk::P<discmenuxml::CInfile> infile = m_infiles->get(listIndex);
    const vesk::String id = infile->getId();
    if (m_listener) {
        // Infiles still waiting when the user aborts end here, before any status is sent or
        // encoder is built.
        if (m_listener->isAborted()) return;
        m_listener->onStreamStatusA(id, 3, k, nullptr);
    }
    // Counts the infiles being encoded at this moment; the destructor takes this one off again on
    // every way out, exceptions included.
    struct SRunning {
        explicit SRunning(CVideoEncoder& e) : encoder(e) {
            const int now = ++encoder.m_running;
            int peak = encoder.m_peak;
            // A failed exchange loads the current peak into the local value, so the loop ends as
            // soon as this task has stored its count or another one has stored a count at least as
            // high.
            while (now > peak && !encoder.m_peak.compare_exchange_weak(peak, now)) {
            }
        }
        ~SRunning() { --encoder.m_running; }
        CVideoEncoder& encoder;
    } running(*this);

    const bool normalize = infile->getNormalizeAudio();
    const double duration = durationOf(*infile);
    const double cost = costOf(*infile);
    const double total = m_totalCost > 0 ? m_totalCost : 0;
    // With nothing to weigh every infile counts the same.
    const double share = normalize ? 0.1 : 0;
    // The weights add up to 1 because m_totalCost was summed with the same costOf. Costs of 180
    // and 40 give about 0.82 and 0.18. Normalizing moves a tenth of an infile's weight to its
    // audio item: 0.5 becomes 0.45 for video and 0.05 for audio.
    const double weight = total > 0 ? cost / total : 1.0 / std::max(1, m_encodableCount);
    // The items get a plain pointer to this object, so the local reference has to last until the
    // encoding has ended.
    vesk::P<CVideoEncoderConcurrentGraphListener> progress =
        m_progress ? m_progress : vesk::create<CVideoEncoderConcurrentGraphListener>(nullptr);
    auto videoItem = vesk::create<CVideoEncoderConcurrentGraphListenerItem>(progress.get(), id, k, duration, false, share);
    progress->addItem(videoItem, weight * (1 - share));
    vesk::P<CVideoEncoderConcurrentGraphListenerItem> audioItem;
    if (normalize) {
        audioItem = vesk::create<CVideoEncoderConcurrentGraphListenerItem>(progress.get(), id, k, duration, true, 0.1);
        progress->addItem(audioItem, weight * 0.1);
    }

    // Texts the records point to live in this task's own frame: no other task can move them.
    const std::string audioText = xml::codePageBytes(infile->getAudioText());
    const std::string videoText = xml::codePageBytes(infile->getVideoText());
    const SResolution size = chooseResolution(isNtsc(), m_display ? m_display->getWidth() : 0, infile->getVideoWidth(),
                                              infile->getVideoHeight());
    const int32_t b = m_bitrates[size_t(k)];

    mge::AudioEncoderInfo audio;
    audio.bitrate = 192;
    audio.samplerate = 48000;
    audio.channelcount = 2;
    // 240 frames at 48000 a second make packets of 5 ms, 200 a second.
    audio.pcmframesperpacket = 240;
    audio.infile = audioText.c_str();
    audio.baseuri = "C:/";
    if (audioItem) audio.listener = audioItem;
    audio.normalizeaudio = normalize;

    mge::VideoEncoderInfo video;
    video.width = size.width;
    video.height = size.height;
    // Three quarters of the budgeted bitrate: 20000000 gives 15000000, and the tolerance below is
    // a quarter of that, 3750000. Dividing first keeps the product within 32 bits and drops a
    // remainder of up to 3.
    video.bitrate = video.maxbitrate = (b / 4) * 3;
    video.minbitrate = 0;
    video.vbvbufsize = 6000000;
    video.numofbframes = 2;
    video.gopsize = 24;
    video.bitratetolerance = ((b / 4) * 3) / 4;
    chooseFrameRate(isNtsc(), size.height, video.framerate_num, video.framerate_den);
    video.infile = videoText.c_str();
    video.baseuri = "C:/";
    video.listener = videoItem;
    // These pointers lead into members filled by the constructor, so the paths must not change
    // while tasks run.
    video.filterbaseuri = m_filterPath.c_str();
    video.animationbaseuri = m_animationsPath.c_str();
    video.themebaseuri = m_themesPath.c_str();
    video.alternativethemebaseuri = m_hasDownloadedThemes ? m_downloadedThemesPath.c_str() : nullptr;
    const bool square = size.width == 1280 || size.width == 1920;
    video.pixelaspect_num = square ? 1 : 4;
    video.pixelaspect_den = square ? 1 : 3;

    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    std::string folder = pathOf(tempFolder);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The id alone tells the files of parallel tasks apart, so ids must be unique within the disc.
    // The slashes were cut above: "/tmp/work/" and id "a" give "/tmp/work/a.m2ts".
    const std::string stream = folder + "/" + id.toStdString() + ".m2ts";
    const std::string metadata = folder + "/" + id.toStdString() + "-metadata.xml";
    vesk::P<vesk::IURI> streamUri = system->uriFromPath(vesk::String::fromStdString(stream));
    vesk::P<vesk::IURI> metadataUri = system->uriFromPath(vesk::String::fromStdString(metadata));

    // The factory is asked for inside the task, so each infile builds its graph through its own
    // call.
    vesk::P<mge::IGraphBuilderFactory> factory =
        m_factories ? m_factories() : mge::moviedisc_kmf2::createGraphBuilderFactory(nullptr, nullptr);
    factory->setFocusWindow(nullptr);
    vesk::P<mge::IGraphBuilder> builder =
        factory->createM2tsLpcmGraphBuilder(m_useSlave, streamUri, vesk::P<vesk::IURI>::share(const_cast<vesk::IURI*>(tempFolder)), false);
    moviedisc::handler::CMovieDiscHandler* engine =
        m_engine ? m_engine : vesk::getGlobal<moviedisc::handler::CMovieDiscHandler>().get();
    builder->setEncoderType(engine->getCurrentGraphicsAdapter() != 0 ? 1 : 0);
    builder->setMetadataFile(metadataUri);
    vesk::P<mge::IEncoder> encoder = builder->createEncoder({video}, {audio}, context);
    // A missing encoder and a failed run are reported alike, with the infile's id.
    if (!encoder || !encoder->encode(videoItem.get())) throw CEncodeError(id);

    if (!m_listener || !m_listener->isAborted()) {
        if (m_listener) m_listener->onMessage(id, k, 0);
        // Tasks finish at the same time on different threads, and inserting into a std::map is not
        // thread-safe. The listener is called outside the lock, so it must cope with calls from
        // several threads.
        std::lock_guard<std::mutex> lock(m_filesLock);
        if (producedFiles) {
            (*producedFiles)[id.toStdString()] = stream;
            (*producedFiles)[id.toStdString() + "-meta"] = metadata;
        }
    }
    // The abort is checked again because it may have come since the last test. An aborted infile
    // has had its first status but gets no closing one.
    if (m_listener && !m_listener->isAborted()) m_listener->onStreamStatusB(id, 3, k, nullptr);
}

}  // namespace brm::filesystem::bluray
