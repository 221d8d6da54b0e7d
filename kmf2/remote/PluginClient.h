#pragma once
// The program's side of a plug-in slave: each operation is one remote call over the slave's pipe.
#include "kmf2/remote/PictureRemote.h"
#include "kmf2/remote/RemoteInterfaces.h"

namespace kmf2::common {

class CKMFPluginClient : public vesk::CRemoteStreamClient, public virtual IKMFPluginRemote {
public:
    CKMFPluginClient(const vesk::P<vesk::IInStream>& in, const vesk::P<vesk::IOutStream>& out,
                     vesk::IMemoryManager* memory);

    vesk::String getLog() override;
    vesk::String getPluginName() override;
    int32_t getValidTypes() override;
    vesk::P<IPluginExtensions> getValidExtensions(int32_t types) override;
    // Null when the slave made none.
    vesk::P<ISource> tryCreateSource(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                     const SSourceParams* params) override;
    vesk::P<IFormat> tryCreateFormat(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                     const SFormatParams* params) override;
    // Not served by a slave.
    vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI*, const SMuxerParams*) override { return nullptr; }

private:
    vesk::P<vesk::IMemoryManager> m_memory;
};

class CSourceClient : public vesk::CRemoteStreamClient, public virtual ISourceServer {
public:
    CSourceClient(const vesk::P<vesk::IInStream>& in, const vesk::P<vesk::IOutStream>& out,
                  vesk::IMemoryManager* memory);

    bool isOpened() override;
    void open() override;
    void close() override;
    void skipToTime(double timestamp) override;
    double getDuration() override;
    int32_t getBufferStatus() override;
    bool isEOF() override;
    void setStartTime(double startTime) override;
    double getStartTime() override;
    vesk::P<vesk::IURI> getURI() override;
    bool isLicenceFree() override;
    vesk::String getPluginName() override;

    void setMaxSize(int32_t width, int32_t height) override;
    int32_t getWidth() override;
    int32_t getHeight() override;
    double peekNextPictureTimestamp() override;
    vesk::P<IKMFPicture> getNextPicture() override;
    int32_t getPixelAspectNum() override;
    int32_t getPixelAspectDen() override;
    double getFrameDuration() override;
    int32_t getFrameRateNum() override;
    int32_t getFrameRateDen() override;

    vesk::P<IAudioStreamInfos> getAudioStreamInfos() override;
    void setAudioStream(int32_t audioIndex) override;
    vesk::P<audio::IAudioChunk> getNextAudioChunk() override;
    int32_t getSampleRate() override;
    int32_t getChannelCount() override;
    int32_t getBytesPerSample() override;
    int32_t getChannelConfiguration() override;

    vesk::String getLog() override;
    bool shareFrames(int32_t fd, int64_t inode, int32_t slots) override;

    // Makes slots of slotBytes for the decoded pictures and offers them to the slave; the peer must be a slave
    // that checked us. False, with the reason in why, when either side cannot have them.
    bool shareDecodedFrames(int64_t slotBytes, std::string* why);
    // From the first picture on, which gives their size, pictures come through slots offered as above (again,
    // larger, when a picture outgrows them); refused tells once why they cannot.
    void offerSharedFrames(std::function<void(const std::string&)> refused) {
        m_offerSlots = true;
        m_refused = std::move(refused);
    }
    bool sharesFrames() const { return bool(m_slots); }
    // How many of the slots pictures hold now, for tests and diagnostics.
    int framesHeld() const { return m_slots ? m_slots->taken() : 0; }

    // Only whether a source exists crosses the pipe.
    void serialize(vesk::IDataOutStream*) override {}
    bool deserialize(vesk::IDataInStream*) override { return true; }

private:
    vesk::P<vesk::IMemoryManager> m_memory;
    vesk::P<CDecodedFrameSlots> m_slots;
    bool m_offerSlots = false;
    std::function<void(const std::string&)> m_refused;
};

class CFormatClient : public vesk::CRemoteStreamClient, public virtual IFormatServer {
public:
    CFormatClient(const vesk::P<vesk::IInStream>& in, const vesk::P<vesk::IOutStream>& out,
                  vesk::IMemoryManager* memory);

    bool isOpened() override;
    void open() override;
    void close() override;
    vesk::P<vesk::IURI> getURI() override;
    bool isLicenceFree() override;
    vesk::String getPluginName() override;
    int64_t getEstimatedSizeBytes(double duration) override;

    // The received record, valid until the next call of this.
    SFormatParams* getVideoParameter() override;
    void writeFrame(const vesk::P<IKMFPicture>& picture) override;
    int32_t getWantedImageType() override;

    int32_t getSampleRate() override;
    int32_t getChannelCount() override;
    int32_t getBytesPerSample() override;
    void setAudioQuality(double quality) override;
    void setAudioBitRate(int32_t nominal, int32_t minimum, int32_t maximum) override;
    void writeAudioChunk(const vesk::P<audio::IAudioChunk>& chunk) override;

    vesk::String getLog() override;

    void serialize(vesk::IDataOutStream*) override {}
    bool deserialize(vesk::IDataInStream*) override { return true; }

    // Frames go through a ring of shared slots from now on; the peer must be a slave that checked us, and
    // peerAlive tells a wait for a slot when that slave is gone.
    void shareFrames(std::function<bool()> peerAlive) {
        m_shareFrames = true;
        m_peerAlive = std::move(peerAlive);
    }

private:
    vesk::P<vesk::IMemoryManager> m_memory;
    SFormatParams m_videoParameter;
    bool m_shareFrames = false;
    std::unique_ptr<CSharedFrameRing> m_ring;
    std::function<bool()> m_peerAlive;
};

}  // namespace kmf2::common
