/*
 * Turns an output URI and a format into an encoder, either in this process or through the slave
 * program. The factory prepares one KMF2 context with plugin modules picked by the codec mask, and
 * its create methods all go through build, which makes a CGraphBuilder or sends named parameters
 * to a slave. createEncoder then works in a fixed order: hold a fresh temporary folder, fill the
 * settings, open the sources, probe the formats and only then make the encoder. Temporary folders
 * carry a file lock while in use, which is how the cleanup of abandoned folders tells live ones
 * from leftovers.
 */
#include "mge/GraphBuilder.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "kmf2/common/LogManager.h"
#include "kmf2/slave/PluginHandler.h"
#include "mge/Slave.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "vesk/System.h"

namespace mge::moviedisc_kmf2 {

// Uses the steady clock, so differences between two ticks are unaffected by changes to the system
// time. A single value has no calendar meaning.
uint64_t tickMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Creates the folder under a hidden name, locks it and only then renames it to its final name. A
// folder visible as tvl_..._tmpencode is therefore already locked, and
// removeAbandonedEncodeFolders cannot delete it in the gap between creation and locking.
CHeldEncodeFolder::CHeldEncodeFolder(const vesk::IURI* base) {
    static std::mt19937 random{std::random_device{}()};
    int lastError = 0;
    std::string folder;
    // Only name clashes lead to another attempt. Other errors, such as a missing permission, would
    // recur with a new name and end the loop.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", unsigned(random()));
        // Named as the base's own unique folders are: resolved against it.
        vesk::P<vesk::IURI> uri = vesk::create<vesk::CURI>(vesk::String(), vesk::String::fromStdString(
                                                               std::string("tvl_") + hex + "_tmpencode/"),
                                                           vesk::String(), vesk::String(), vesk::String(),
                                                           vesk::String(), vesk::String());
        uri->resolve(base);
        // Trailing slashes must go before parent_path is taken: for /tmp/tvl_0000002a_tmpencode/
        // it would return the folder itself instead of /tmp.
        std::string path = vesk::pathBytesFromURI(uri.get());
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        folder = std::filesystem::path(path).parent_path().string();
        // The working name lies in the same parent folder, so the rename stays within one
        // directory. Its leading dot keeps it from matching the tvl_ prefix that the cleanup looks
        // for.
        const std::string making = folder + "/.tvl_" + hex + "_making";
        if (::mkdir(making.c_str(), 0700) != 0) {
            lastError = errno;
            if (errno == EEXIST) continue;
            break;
        }
        // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
        // descriptor and keep the folder locked after this process has let go.
        const int fd = ::open(making.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        // RENAME_NOREPLACE makes a taken name fail with EEXIST. A plain rename would silently
        // replace an existing empty folder.
        if (fd >= 0 && ::flock(fd, LOCK_SH) == 0 &&
            ::renameat2(AT_FDCWD, making.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
            // The open descriptor is the lock, so it is stored for the lifetime of this object.
            m_fd = fd;
            m_uri = uri;
            return;
        }
        // Saved at once, because the close and rmdir calls that follow may overwrite errno.
        lastError = errno;
        if (fd >= 0) ::close(fd);
        ::rmdir(making.c_str());
        if (lastError != EEXIST) break;
    }
    throw CError(1, vesk::String("moviedisc could not create the encode folder in ") +
                        vesk::String::fromStdString(folder + ": " + std::strerror(lastError)));
}

CHeldEncodeFolder::~CHeldEncodeFolder() {
    // Closing gives up the lock but leaves the folder on disk;
    // CGraphBuilder::removeTemporaryFolders does the deleting.
    if (m_fd >= 0) ::close(m_fd);
}

// Deletes encode folders that no process holds and returns how many went. A folder that cannot be
// opened for listing counts as zero removed.
int removeAbandonedEncodeFolders(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return 0;
    // The names are gathered first, so nothing is deleted while the directory is still being read.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        const std::string suffix = "_tmpencode";
        // There must be at least one character between prefix and suffix, that is, 15 or more in
        // total. The 22 characters of tvl_0000002a_tmpencode match, while tvl__tmpencode with 14
        // does not.
        if (name.rfind("tvl_", 0) == 0 && name.size() > 4 + suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    ::closedir(listing);
    int removed = 0;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        // Never through a link; a folder some process holds is in use.
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        // Covers entries that are links or plain files, or that have vanished since the listing.
        if (fd < 0) continue;
        // The exclusive lock is refused while a CHeldEncodeFolder has its shared one. The system
        // drops locks when a process ends, so folders left by a crash can be taken. LOCK_NB skips
        // a busy folder instead of waiting for it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            // With an error code argument remove_all doesn't throw but returns the largest value
            // on failure, so a folder that was only partly deleted isn't counted.
            if (std::filesystem::remove_all(path, ignored) != static_cast<std::uintmax_t>(-1)) ++removed;
        }
        ::close(fd);
    }
    return removed;
}

// Compares names without regard to case and throws for a null or unknown name. An empty extension
// in the row means no such stream: MUX.MPEG2.RAW gives m2v for video and no audio.
SFormatRow mapFormatName(const char* formatName) {
    struct SRow {
        const char* names[3];
        SFormatRow row;
    };
    // Name slots left out of a row are null, which is why the lookup tests each name before
    // comparing it.
    static const SRow rows[] = {
        {{"mux.avi"}, {"h263", "mp3", false}},
        {{"mux.mpeg1", "mpeg1.video", "mpeg1.audio.mp2"}, {"mpg", "mp2", false}},
        {{"mpeg1.audio.mp3"}, {"mpg", "mp3", false}},
        {{"mux.mpeg2", "mpeg2.video"}, {"m2v", "mp2", false}},
        {{"mux.mpeg2.raw"}, {"m2v", "", false}},
        {{"mux.mp2.raw"}, {"", "mp2", false}},
        {{"mux.mpeg2.ac3"}, {"m2v", "ac3", false}},
        {{"mux.matroska.h264.mp3"}, {"264", "mp3", false}},
        {{"mux.m2ts.mpeg2.lpcm"}, {"ts", "wav", true}},
        {{"mux.m2ts.h264.lpcm"}, {"264", "wav", false}},
        {{"mpeg4.video.asp"}, {"h263", "mp3", false}},
        {{"h264.video.flv"}, {"264", "mp3", false}},
        {{"wmv.video.wmv2"}, {"wmv", "wma", false}},
        {{"mpeg4.audio.aac"}, {"h263", "m4a", false}},
    };
    if (formatName)
        for (const SRow& row : rows)
            for (const char* name : row.names)
                if (name && strcasecmp(name, formatName) == 0) return row.row;
    throw CError(1, "moviedisc cannot map KMF format name to KMF2 output format");
}

// Lists the plugin modules in the order in which the factory adds them. Some are listed whatever
// the mask says: mask 0 gives m2ts, wav, ffmpeg and dsgraph. With mask 0x9 and both probes
// returning 0, the list is l3codec, m2ts, wmf, x264, wav, ffmpeg, dsgraph, each with the kmf2_
// prefix.
std::vector<std::string> chooseCodecModules(uint64_t mask, const ProbeFunction& probe) {
    std::vector<std::string> modules;
    // Only the lower 32 bits take part in the choice of modules.
    const uint32_t low = uint32_t(mask);
    if (low & 0x8) modules.push_back("kmf2_l3codec");
    modules.push_back("kmf2_m2ts");
    if (low & 0x28) modules.push_back("kmf2_wmf");
    // The bit is tested first, so the library isn't loaded for a codec that isn't allowed. A
    // library that is absent probes as 0 and is left out.
    if ((low & 0x1) && probe("kmf2_x264cuda", "kmf2_hasNVEncSupport") > 0) modules.push_back("kmf2_x264cuda");
    if ((low & 0x3) && probe("kmf2_intel_media", "kmf2_hasIntelMediaHwSupport") > 0)
        modules.push_back("kmf2_intel_media");
    if (low & 0x1) modules.push_back("kmf2_x264");
    if (low & 0x100) modules.push_back("kmf2_vorbis");
    modules.push_back("kmf2_wav");
    if (low & 0x80) modules.push_back("kmf2_flac");
    if (low & 0x20000) modules.push_back("kmf2_ape");
    if (low & 0x10) modules.push_back("kmf2_dolby");
    modules.push_back("kmf2_ffmpeg");
    modules.push_back("kmf2_dsgraph");
    return modules;
}

namespace {

// The result ends in a slash so callers can append a file name directly. If the executable's
// location is unknown it is ./, the current directory.
std::string programFolder() {
    vesk::P<vesk::IURI> executable = vesk::getGlobal<vesk::ISystem>()->getExecutableURI();
    vesk::P<vesk::IURI> folder = executable ? executable->getParentURI() : nullptr;
    std::string path = folder ? vesk::pathBytesFromURI(folder.get()) : std::string(".");
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// A null URI becomes empty text, so a slave parameter can still be sent for it.
vesk::String uriText(const vesk::IURI* uri) { return uri ? uri->toString() : vesk::String(""); }

}  // namespace

std::string encoderSlaveProgram() { return programFolder() + "mge_slv_kmf2"; }

namespace {

// Accepts a URI that is written as a directory or one that the system finds to be a folder; null
// is neither.
bool isFolderURI(const vesk::IURI* uri) {
    if (!uri) return false;
    return uri->isDirectory() || vesk::getGlobal<vesk::ISystem>()->isFolder(uri);
}

}  // namespace

// Loads the library from the program's folder, calls the export and unloads it again. A missing
// library and a missing export both give 0, the same as an answer of no support.
int probeLibrary(const char* library, const char* exportName) {
    const std::string path = programFolder() + "lib" + library + ".so";
    // RTLD_NOW resolves all functions up front, so a library with missing dependencies fails here
    // and yields 0 instead of ending the process during the call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return 0;
    int result = 0;
    if (auto function = reinterpret_cast<int (*)()>(::dlsym(handle, exportName))) result = function();
    ::dlclose(handle);
    return result;
}

vesk::String withoutLeadingDots(const vesk::String& extension) {
    std::string text = extension.isNull() ? std::string() : extension.toStdString();
    // Only dots at the front are dropped: ..tar.gz becomes tar.gz. Text made up of dots alone, or
    // a null string, becomes empty.
    size_t i = 0;
    while (i < text.size() && text[i] == '.') ++i;
    return vesk::String::fromStdString(text.substr(i));
}

// ---------------------------------------------------------------------------------------------------

CGraphBuilderFactory::CGraphBuilderFactory(vesk::P<vesk::IBase> engine,
                                           moviedisc::handler::CMovieDiscHandler* handlerObject,
                                           vesk::P<ISourceProvider> sources, const uint64_t* mask)
    : m_engine(std::move(engine)), m_handler(vesk::P<moviedisc::handler::CMovieDiscHandler>::share(handlerObject)),
      m_sources(std::move(sources)) {
    // The pointer is tested, not the value, so an explicit mask of 0 is respected and doesn't fall
    // back to the handler's mask.
    m_mask = mask ? *mask : handler()->getAllowedEncoderCodecs();
    m_context = kmf2::video::createContextVideo(nullptr);
    // Every builder from this factory shares this context, and with it the modules added here.
    for (const std::string& module : chooseCodecModules(m_mask, probeLibrary))
        m_context->addPluginModule(vesk::String::fromStdString(module));
    m_context->setLogManager(vesk::create<kmf2::common::CKmfToVeskLogManager>().get());
    m_context->setSwitchA(true);
    m_context->setSwitchB(true);
    m_context->setSwitchC(false);
    m_context->setFlags(int64_t(m_mask));
    m_context->setVideoSwitchA(true);
    // If a mask was passed in, handler() hasn't been called yet and m_handler may still be null;
    // the engine provider then looks the handler up when it first needs it.
    if (!m_sources) m_sources = createEngineSourceProvider(m_handler.get());
}

moviedisc::handler::CMovieDiscHandler* CGraphBuilderFactory::handler() {
    if (!m_handler) m_handler = vesk::getGlobal<moviedisc::handler::CMovieDiscHandler>();
    return m_handler.get();
}

vesk::P<IGraphBuilder> CGraphBuilderFactory::makeBuilder(const vesk::P<vesk::IURI>& output,
                                                         const std::string& videoExt, const std::string& audioExt,
                                                         const vesk::P<vesk::IURI>& tempFolder, bool twoPass,
                                                         bool bluray) {
    return vesk::create<CGraphBuilder>(m_context, m_engine, m_pluginsBoxed, output, videoExt, audioExt, tempFolder,
                                       twoPass, bluray, handler(), m_sources);
}

// The function number tells the slave which kind of builder to make and decides which parameters
// go along. Function 2 sends only the output and the two-pass flag, 3 adds the format name and
// temporary folder, and 5 adds both extensions, the temporary folder and the Blu-ray flag.
vesk::P<IGraphBuilder> CGraphBuilderFactory::build(bool useSlave, int function, const vesk::P<vesk::IURI>& output,
                                                   const char* formatName, const std::string& videoExt,
                                                   const std::string& audioExt,
                                                   const vesk::P<vesk::IURI>& tempFolder, bool twoPass, bool bluray) {
    if (!useSlave) return makeBuilder(output, videoExt, audioExt, tempFolder, twoPass, bluray);
    std::vector<std::pair<std::string, std::string>> parameters;
    auto add = [&](const char* name, const std::string& value) { parameters.emplace_back(name, value); };
    add("outputfileuri", uriText(output.get()).toStdString());
    if (function == 3) add("kmfformatname", formatName ? formatName : "");
    if (function == 5) {
        add("videoExt", videoExt);
        add("audioExt", audioExt);
    }
    if (function != 2) add("temppathuri", uriText(tempFolder.get()).toStdString());
    add("twopassencoding", twoPass ? "1" : "0");
    if (function == 5) add("isbluray", bluray ? "1" : "0");
    return slv::createSlaveGraphBuilder(encoderSlaveProgram(), handler()->getAllowedEncoderCodecs(),
                                        function, parameters);
}

vesk::P<IGraphBuilder> CGraphBuilderFactory::createWmvGraphBuilder(bool useSlave, const vesk::P<vesk::IURI>& output,
                                                                   bool twoPass) {
    // This call has no folder argument, so the system's temporary folder is used for a builder in
    // this process; build doesn't send it to a slave.
    return build(useSlave, 2, output, nullptr, "wmv", "wmaffmpeg", vesk::getGlobal<vesk::ISystem>()->getTempFolder(),
                 twoPass, false);
}

vesk::P<IGraphBuilder> CGraphBuilderFactory::createGraphBuilderForFormat(bool useSlave,
                                                                         const vesk::P<vesk::IURI>& output,
                                                                         const char* formatName,
                                                                         const vesk::P<vesk::IURI>& tempFolder,
                                                                         bool twoPass) {
    // In slave mode the name is sent on unmapped, so an unknown format name raises no mapping
    // error here.
    if (useSlave) return build(true, 3, output, formatName, "", "", tempFolder, twoPass, false);
    const SFormatRow row = mapFormatName(formatName);
    return build(false, 3, output, formatName, row.videoExt, row.audioExt, tempFolder, twoPass, row.bluray);
}

vesk::P<IGraphBuilder> CGraphBuilderFactory::createM2tsLpcmGraphBuilder(bool useSlave,
                                                                        const vesk::P<vesk::IURI>& output,
                                                                        const vesk::P<vesk::IURI>& tempFolder,
                                                                        bool twoPass) {
    // With the Blu-ray flag and the ts extension, makeSettings writes its two extra values at
    // offsets 44 and 48. The 264 variant below passes the same flag but is excluded there by its
    // extension.
    return build(useSlave, 5, output, nullptr, "ts", "wav", tempFolder, twoPass, true);
}

vesk::P<IGraphBuilder> CGraphBuilderFactory::createH264LpcmGraphBuilder(bool useSlave,
                                                                        const vesk::P<vesk::IURI>& output,
                                                                        const vesk::P<vesk::IURI>& tempFolder,
                                                                        bool twoPass) {
    return build(useSlave, 5, output, nullptr, "264", "wav", tempFolder, twoPass, true);
}

vesk::P<IGraphBuilder> CGraphBuilderFactory::createElementaryStreamGraphBuilder(
    bool useSlave, const vesk::P<vesk::IURI>& output, const vesk::String& videoExt, const vesk::String& audioExt,
    const vesk::P<vesk::IURI>& tempFolder, bool twoPass, bool bluray) {
    // The dots must go because makeSettings compares the bare text 264, and probeFormats puts its
    // own dot in front of the extension.
    return build(useSlave, 5, output, nullptr, withoutLeadingDots(videoExt).toStdString(),
                 withoutLeadingDots(audioExt).toStdString(), tempFolder, twoPass, bluray);
}

void CGraphBuilderFactory::setFocusWindow(void* window) { handler()->setFocusWindow(window); }

vesk::P<IGraphBuilderFactory> createGraphBuilderFactory(vesk::P<vesk::IBase>, vesk::P<vesk::IBase> engine) {
    return vesk::create<CGraphBuilderFactory>(std::move(engine));
}

// ---------------------------------------------------------------------------------------------------

CGraphBuilder::CGraphBuilder(vesk::P<kmf2::video::IKMFContextVideo> context, vesk::P<vesk::IBase> engine,
                             bool pluginsBoxed, vesk::P<vesk::IURI> output, std::string videoExt, std::string audioExt,
                             vesk::P<vesk::IURI> tempFolder, bool twoPass, bool bluray,
                             moviedisc::handler::CMovieDiscHandler* handler, vesk::P<ISourceProvider> sources)
    : m_context(std::move(context)), m_engine(std::move(engine)), m_videoExt(std::move(videoExt)),
      m_audioExt(std::move(audioExt)), m_pluginsBoxed(pluginsBoxed), m_output(std::move(output)),
      m_tempFolder(std::move(tempFolder)), m_twoPass(twoPass), m_bluray(bluray),
      m_handler(vesk::P<moviedisc::handler::CMovieDiscHandler>::share(handler)), m_sources(std::move(sources)) {}

// Writes 32-bit values at fixed byte offsets into the settings, so the offsets must agree with the
// layout of SFormatParams. A null argument leaves that stream's values at zero.
kmf2::common::SFormatParams CGraphBuilder::makeSettings(const VideoEncoderInfo* video,
                                                        const AudioEncoderInfo* audio) const {
    kmf2::common::SFormatParams settings;
    // Clears everything first, so that offsets not written below, such as 52 to 95, read as zero.
    std::memset(static_cast<void*>(&settings), 0, sizeof settings);
    auto put = [&](int offset, int32_t value) {
        std::memcpy(reinterpret_cast<uint8_t*>(&settings) + offset, &value, sizeof value);
    };
    put(0, 120);
    if (video) {
        put(4, video->width);
        put(8, video->height);
        put(12, video->gopsize);
        put(16, video->numofbframes);
        put(20, video->bitrate);
        put(24, video->vbvbufsize);
        // The frame rate goes in with the denominator first, unlike the pixel aspect after it: 25
        // frames per second is stored as 1 at offset 28 and 25 at offset 32.
        put(28, video->framerate_den);
        put(32, video->framerate_num);
        put(36, video->pixelaspect_num);
        put(40, video->pixelaspect_den);
        if (m_bluray && m_videoExt != "264" && m_videoExt != "h264") {
            put(44, 4);
            put(48, 6);
        }
    }
    if (audio) {
        put(96, audio->samplerate);
        put(100, audio->channelcount);
        put(104, 2);
        put(108, audio->bitrate);
    }
    return settings;
}

// Uses only the first entry of each list. A missing context or output gives null, while a source
// or format that can't be made throws a CError with code 1.
vesk::P<IEncoder> CGraphBuilder::createEncoder(std::vector<VideoEncoderInfo> video, std::vector<AudioEncoderInfo> audio,
                                               moviedisc::IContext* context) {
    if (!m_context || !m_output) return nullptr;
    m_heldFolders.push_back(std::make_unique<CHeldEncodeFolder>(m_tempFolder.get()));
    vesk::P<vesk::IURI> folder = m_heldFolders.back()->getURI();
    // Recorded before the steps that may throw, so removeTemporaryFolders also clears up after a
    // failed call.
    m_tempFolders.push_back(folder);
    // These point into the by-value vectors and end with this call, so the setup receives copies
    // of the values and no pointer to the info.
    const VideoEncoderInfo* videoInfo = video.empty() ? nullptr : &video.front();
    const AudioEncoderInfo* audioInfo = audio.empty() ? nullptr : &audio.front();
    const kmf2::common::SFormatParams settings = makeSettings(videoInfo, audioInfo);

    CKmf2Encoder::SSetup setup;
    // A stream needs both its info and an extension. With mux.mp2.raw the video extension is
    // empty, so no video source is opened even if video info was passed.
    if (videoInfo && !m_videoExt.empty()) {
        setup.video = m_sources ? m_sources->createVideoSource(*videoInfo, context) : nullptr;
        if (!setup.video) throw CError(1, "moviedisc cant create an animation extractor (video)");
        setup.listener = videoInfo->listener;
    }
    if (audioInfo && !m_audioExt.empty()) {
        setup.audio = m_sources ? m_sources->createAudioSource(*audioInfo, context) : nullptr;
        if (!setup.audio) throw CError(1, "moviedisc cant create an animation extractor (audio)");
        // The encoder has room for one listener, and the video one takes precedence.
        if (!setup.video) setup.listener = audioInfo->listener;
    }
    // Trying the formats now reports an unsupported one to the caller here, before an encoder
    // exists.
    if (!probeFormats(m_context.get(), settings, bool(setup.video), bool(setup.audio), m_output.get(), m_videoExt,
                      m_audioExt, folder.get()))
        throw CError(1, "moviedisc could not create KMF2 encoder");
    // Listed only after the probe has passed, so a failed call adds nothing for removeOutputFiles
    // to delete.
    m_files.push_back(m_output);
    // A metadata URI that names a folder is not listed, because removeOutputFiles would delete the
    // whole tree.
    if (m_metadata && !m_metadata->isEmpty() && !isFolderURI(m_metadata.get())) m_files.push_back(m_metadata);

    setup.context = m_context;
    setup.pluginsBoxed = m_pluginsBoxed;
    setup.settings = settings;
    setup.output = m_output;
    setup.tempFolder = folder;
    setup.metadata = m_metadata;
    setup.videoExt = setup.video ? m_videoExt : std::string();
    setup.audioExt = setup.audio ? m_audioExt : std::string();
    setup.twoPass = m_twoPass;
    setup.normalize = audioInfo && audioInfo->normalizeaudio;
    return vesk::create<CKmf2Encoder>(std::move(setup));
}

// A failed deletion is swallowed so that the remaining folders still get their turn. The list is
// emptied either way, so a second call doesn't try again.
void CGraphBuilder::removeTemporaryFolders() {
    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    for (const auto& uri : m_tempFolders) {
        try {
            if (isFolderURI(uri.get())) system->deleteFolderTree(uri.get());
            else if (system->fileExists(uri.get())) system->deleteFile(uri.get());
        } catch (...) {
        }
    }
    m_tempFolders.clear();
    // The locks are released after the deletion, so another process running the cleanup doesn't
    // work on the same folders at the same time.
    m_heldFolders.clear();
}

// Works like removeTemporaryFolders and likewise forgets its list, so files are deleted at most
// once for each createEncoder call that listed them.
void CGraphBuilder::removeOutputFiles() {
    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    for (const auto& uri : m_files) {
        try {
            if (isFolderURI(uri.get())) system->deleteFolderTree(uri.get());
            else if (system->fileExists(uri.get())) system->deleteFile(uri.get());
        } catch (...) {
        }
    }
    m_files.clear();
}

void CGraphBuilder::setEncoderType(int type) {
    if (type != 0) throw CError(1, "Invalid KMF2 encoder type: ET_SWIFTSHADER");
    // The accepted type selects graphics adapter 0 on the handler, which other users of that
    // handler share.
    if (m_handler) m_handler->setGraphicsAdapter(0);
}

// A trial run that asks a plugin handler for each wanted format and keeps only the yes or no. It
// needs at least one stream, and exceptions from the plugins count as no.
bool probeFormats(kmf2::video::IKMFContextVideo* context, const kmf2::common::SFormatParams& settings,
                  bool hasVideo, bool hasAudio, const vesk::IURI* output, const std::string& videoExt,
                  const std::string& audioExt, const vesk::IURI* tempFolder) {
    if (!context || !output || !tempFolder || (!hasVideo && !hasAudio)) return false;
    try {
        vesk::P<kmf2::common::IPluginHandler> handler = kmf2::common::CPluginHandler::create(context, false);
        // Every wanted stream must have its format: a graph that could only make one of them fails here.
        bool made = true;
        // Builds names such as video0.264 inside the held temporary folder, so the trial never
        // names the real output.
        auto inFolder = [&](const std::string& name) {
            return vesk::uriFromPath(vesk::pathFromURI(tempFolder, false) + vesk::String(u"/") +
                                     vesk::String::fromStdString(name));
        };
        // An empty extension skips the trial for that stream without failing it. Once one format
        // has failed, the other is not tried.
        if (hasVideo && !videoExt.empty())
            made = made && bool(handler->createVideoFormat(inFolder("video0." + videoExt).get(), &settings));
        if (hasAudio && !audioExt.empty())
            made = made && bool(handler->createAudioFormat(inFolder("audio0." + audioExt).get(), &settings));
        return made;
    } catch (...) {
        return false;
    }
}

}  // namespace mge::moviedisc_kmf2
