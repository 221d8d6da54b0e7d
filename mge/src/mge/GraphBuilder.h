// The in-process side of the encoding pipeline: the factory, its builder and the encoder.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "kmf2/common/Muxer.h"
#include "kmf2/common/Plugin.h"
#include "kmf2/video/KMFContextVideo.h"
#include "mge/Sources.h"

namespace moviedisc::handler {
class CMovieDiscHandler;
}

namespace mge::moviedisc_kmf2 {

// The encoder slave's program, beside ours.
std::string encoderSlaveProgram();

// One row of the format-name table.
struct SFormatRow {
    std::string videoExt;
    std::string audioExt;
    bool bluray = false;
};
// Raises CError 1 "moviedisc cannot map KMF format name to KMF2 output format" for an unknown name.
SFormatRow mapFormatName(const char* formatName);

// The codec modules for an encoder codec mask, in loading order. probe answers a hardware probe
// ("kmf2_x264cuda", "kmf2_hasNVEncSupport"); a library that is not there answers 0.
using ProbeFunction = std::function<int(const char* library, const char* exportName)>;
std::vector<std::string> chooseCodecModules(uint64_t mask, const ProbeFunction& probe);
// Loads lib<library>.so from the program folder by full path, calls the export, releases the library.
int probeLibrary(const char* library, const char* exportName);

// Leading dots removed.
vesk::String withoutLeadingDots(const vesk::String& extension);

// Milliseconds of a steady clock.
uint64_t tickMs();

// An encoding's work folder "tvl_<hex>_tmpencode" in base, held by this process (a shared flock on the
// folder) for the object's life, so that a start-up sweep tells the folders of killed productions from those
// of running ones. The folder is locked before it takes its name: it is never seen unheld.
class CHeldEncodeFolder {
public:
    explicit CHeldEncodeFolder(const vesk::IURI* base);
    ~CHeldEncodeFolder();
    CHeldEncodeFolder(const CHeldEncodeFolder&) = delete;
    CHeldEncodeFolder& operator=(const CHeldEncodeFolder&) = delete;
    const vesk::P<vesk::IURI>& getURI() const { return m_uri; }

private:
    vesk::P<vesk::IURI> m_uri;
    int m_fd = -1;
};

// Removes the encode folders in folder that no running process holds; the number removed.
int removeAbandonedEncodeFolders(const std::string& folder);

class CGraphBuilderFactory : public vesk::CObject, public virtual IGraphBuilderFactory {
public:
    // handler null: the global disc engine binding. sources null: the engine's data extractors.
    // mask, when given, is used instead of the engine's (the slave receives it from the program).
    CGraphBuilderFactory(vesk::P<vesk::IBase> engine, moviedisc::handler::CMovieDiscHandler* handler = nullptr,
                         vesk::P<ISourceProvider> sources = nullptr, const uint64_t* mask = nullptr);

    vesk::P<IGraphBuilder> createWmvGraphBuilder(bool useSlave, const vesk::P<vesk::IURI>& output,
                                                 bool twoPass) override;
    vesk::P<IGraphBuilder> createGraphBuilderForFormat(bool useSlave, const vesk::P<vesk::IURI>& output,
                                                       const char* formatName, const vesk::P<vesk::IURI>& tempFolder,
                                                       bool twoPass) override;
    vesk::P<IGraphBuilder> createM2tsLpcmGraphBuilder(bool useSlave, const vesk::P<vesk::IURI>& output,
                                                      const vesk::P<vesk::IURI>& tempFolder, bool twoPass) override;
    vesk::P<IGraphBuilder> createH264LpcmGraphBuilder(bool useSlave, const vesk::P<vesk::IURI>& output,
                                                      const vesk::P<vesk::IURI>& tempFolder, bool twoPass) override;
    vesk::P<IGraphBuilder> createElementaryStreamGraphBuilder(bool useSlave, const vesk::P<vesk::IURI>& output,
                                                              const vesk::String& videoExt,
                                                              const vesk::String& audioExt,
                                                              const vesk::P<vesk::IURI>& tempFolder, bool twoPass,
                                                              bool bluray) override;
    void setFocusWindow(void* window) override;

    vesk::P<kmf2::video::IKMFContextVideo> getContext() const { return m_context; }
    uint64_t getMask() const { return m_mask; }

    // The slave's own factory makes its builders in process, with the slave's own executable folder.
    vesk::P<IGraphBuilder> makeBuilder(const vesk::P<vesk::IURI>& output, const std::string& videoExt,
                                       const std::string& audioExt, const vesk::P<vesk::IURI>& tempFolder,
                                       bool twoPass, bool bluray);

private:
    moviedisc::handler::CMovieDiscHandler* handler();
    vesk::P<IGraphBuilder> build(bool useSlave, int function, const vesk::P<vesk::IURI>& output,
                                 const char* formatName, const std::string& videoExt, const std::string& audioExt,
                                 const vesk::P<vesk::IURI>& tempFolder, bool twoPass, bool bluray);

    vesk::P<kmf2::video::IKMFContextVideo> m_context;
    vesk::P<vesk::IBase> m_engine;
    bool m_pluginsBoxed = true;
    vesk::P<moviedisc::handler::CMovieDiscHandler> m_handler;
    vesk::P<ISourceProvider> m_sources;
    uint64_t m_mask = ~uint64_t(0);
};

vesk::P<IGraphBuilderFactory> createGraphBuilderFactory(vesk::P<vesk::IBase> ignored, vesk::P<vesk::IBase> engine);

class CGraphBuilder : public virtual IGraphBuilder, public vesk::CObject {
public:
    CGraphBuilder(vesk::P<kmf2::video::IKMFContextVideo> context, vesk::P<vesk::IBase> engine, bool pluginsBoxed,
                  vesk::P<vesk::IURI> output, std::string videoExt, std::string audioExt, vesk::P<vesk::IURI> tempFolder,
                  bool twoPass, bool bluray, moviedisc::handler::CMovieDiscHandler* handler,
                  vesk::P<ISourceProvider> sources);

    void setMetadataFile(const vesk::P<vesk::IURI>& uri) override { m_metadata = uri; }
    void setLogFile(const vesk::P<vesk::IURI>&) override {}
    vesk::P<IEncoder> createEncoder(std::vector<VideoEncoderInfo> video, std::vector<AudioEncoderInfo> audio,
                                    moviedisc::IContext* context) override;
    void removeTemporaryFolders() override;
    void removeOutputFiles() override;
    bool isTwoPassEncoding() override { return m_twoPass; }
    void setEncoderType(int type) override;

    // The 120-byte record the codec modules receive.
    kmf2::common::SFormatParams makeSettings(const VideoEncoderInfo* video, const AudioEncoderInfo* audio) const;

private:
    vesk::P<kmf2::video::IKMFContextVideo> m_context;
    vesk::P<vesk::IBase> m_engine;
    std::string m_videoExt, m_audioExt;
    bool m_pluginsBoxed;
    vesk::P<vesk::IURI> m_output, m_tempFolder, m_metadata;
    bool m_twoPass, m_bluray;
    std::vector<vesk::P<vesk::IURI>> m_tempFolders, m_files;
    std::vector<std::unique_ptr<CHeldEncodeFolder>> m_heldFolders;
    vesk::P<moviedisc::handler::CMovieDiscHandler> m_handler;
    vesk::P<ISourceProvider> m_sources;
};

// Whether the video or the audio format can be made for the extensions in that folder.
bool probeFormats(kmf2::video::IKMFContextVideo* context, const kmf2::common::SFormatParams& settings,
                  bool hasVideo, bool hasAudio, const vesk::IURI* output, const std::string& videoExt,
                  const std::string& audioExt, const vesk::IURI* tempFolder);

// 32-bit rows (rgbStride bytes apart) to NV12 (chroma1 the interleaved plane) or YV12 (chroma1 the V
// plane, chroma2 the U plane), in bands of an even number of rows on up to that many threads: the same
// bytes as one conversion of the whole picture. False when the kernel refuses the size.
bool convertToYuvInBands(int32_t width, int32_t height, const uint8_t* rgb, int32_t rgbStride, uint8_t* luma,
                         uint8_t* chroma1, uint8_t* chroma2, bool nv12, int threads);

class CKmf2Encoder : public virtual IEncoder, public vesk::CObject {
public:
    struct SSetup {
        vesk::P<kmf2::video::IKMFContextVideo> context;
        bool pluginsBoxed = true;
        kmf2::common::SFormatParams settings;
        vesk::P<moviedisc::kmfstatus::IProcessListener> listener;
        vesk::P<IFrameSource> video;
        vesk::P<IChunkSource> audio;
        vesk::P<vesk::IURI> output, tempFolder, metadata;
        std::string videoExt, audioExt;
        bool twoPass = false, normalize = false;
        // Milliseconds of the simulated first pass between reports (tests make it 0).
        int firstPassSleepMs = 100;
    };
    explicit CKmf2Encoder(SSetup setup);

    bool encode(IGraphWorkListener* listener) override;

    // The preview interval for a picture height.
    static int previewIntervalMs(int32_t height);

private:
    bool reportWork(IGraphWorkListener* listener);
    SSetup m_setup;
    bool m_ran = false;
};

class CMuxerProgressListener : public vesk::CObject, public virtual kmf2::common::IMuxerProgressListener {
public:
    CMuxerProgressListener(vesk::P<moviedisc::kmfstatus::IProcessListener> listener, double total, double share,
                           int intervalMs);
    bool progress(double position) override;

private:
    vesk::P<moviedisc::kmfstatus::IProcessListener> m_listener;
    double m_share, m_offset;
    int m_intervalMs;
    uint64_t m_last = 0;
};

}  // namespace mge::moviedisc_kmf2
