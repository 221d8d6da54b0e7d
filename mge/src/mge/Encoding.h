// The encoding area (mge): graph builders per output, the encoders chosen by codec, and the encoder
// slave process.
//
// The encoding pipeline: a factory makes a graph builder per output, the builder an encoder, and the
// encoder runs with a work listener that keeps the caller's interface alive and says when to stop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "moviedisc/kmfstatus/Image.h"
#include "quillmere/MovieDisc.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace mge {

// Declared ahead because the listener below names the encoder, while the encoder's own encode
// method takes the listener.
class IEncoder;

// The protected, non-virtual destructor stops code from deleting a listener through this
// interface. Whoever created the listener owns it and must keep it alive for as long as an encoder
// may call it.
class IGraphWorkListener {
public:
    virtual void onWork(IEncoder* encoder) = 0;
    virtual bool isAborted() = 0;

protected:
    ~IGraphWorkListener() = default;
};

// Returns plain C strings. In CError two of them point into the error's own members, so copy the
// text if it must outlive the caught object.
class IError {
public:
    virtual ~IError() = default;
    virtual const char* getErrorString() const = 0;
    virtual const char* getAdditionalErrorString() const = 0;
    virtual const char* getKmfLog() const = 0;
    virtual int getErrorCode() const = 0;
};

// The text fields are borrowed pointers. Copying this struct, or a vector of them, copies the
// pointers and not the text, so the caller must keep the strings alive while createEncoder runs.
struct VideoEncoderInfo {
    int32_t width = 0, height = 0;
    int32_t bitrate = 0, minbitrate = 0, maxbitrate = 0;
    int32_t vbvbufsize = 0;
    int32_t numofbframes = 0;
    int32_t gopsize = 0;
    int32_t bitratetolerance = 0;
    // The rate is a fraction so that uneven rates stay exact: 25/1 by default, while 30000/1001
    // gives about 29.97 frames per second.
    int32_t framerate_num = 25, framerate_den = 1;
    int32_t qmin = 0, qmax = 0;
    const char* infile = nullptr;
    const char* baseuri = nullptr;
    // CGraphBuilder passes on one listener per encoder: this one if a video source is made,
    // otherwise the audio one.
    vesk::P<moviedisc::kmfstatus::IProcessListener> listener;
    const char* filterbaseuri = nullptr;
    const char* animationbaseuri = nullptr;
    const char* themebaseuri = nullptr;
    const char* alternativethemebaseuri = nullptr;
    const char* shaderuri = nullptr;
    const char* tempuri = nullptr;
    // The ratio of a pixel's width to its height; the default 1/1 means square pixels.
    int32_t pixelaspect_num = 1, pixelaspect_den = 1;
};

struct AudioEncoderInfo {
    int32_t bitrate = 0, samplerate = 0, channelcount = 0, pcmframesperpacket = 0;
    const char* infile = nullptr;
    const char* baseuri = nullptr;
    vesk::P<moviedisc::kmfstatus::IProcessListener> listener;
    bool normalizeaudio = false;
};

class IEncoder : public virtual vesk::IBase {
public:
    virtual bool encode(IGraphWorkListener* listener) = 0;
};

// Set the metadata file before calling createEncoder, because CGraphBuilder reads it while it
// assembles the encoder. The two remove methods act on what earlier createEncoder calls recorded.
class IGraphBuilder : public virtual vesk::IBase {
public:
    virtual void setMetadataFile(const vesk::P<vesk::IURI>& uri) = 0;
    virtual void setLogFile(const vesk::P<vesk::IURI>& uri) = 0;
    virtual vesk::P<IEncoder> createEncoder(std::vector<VideoEncoderInfo> video, std::vector<AudioEncoderInfo> audio,
                                            moviedisc::IContext* context) = 0;
    virtual void removeTemporaryFolders() = 0;
    virtual void removeOutputFiles() = 0;
    virtual bool isTwoPassEncoding() = 0;
    // CGraphBuilder accepts only 0 and throws a CError for other values.
    virtual void setEncoderType(int type) = 0;
};

class IGraphBuilderFactory : public virtual vesk::IBase {
public:
    virtual vesk::P<IGraphBuilder> createWmvGraphBuilder(bool useSlave, const vesk::P<vesk::IURI>& output,
                                                         bool twoPass) = 0;
    virtual vesk::P<IGraphBuilder> createGraphBuilderForFormat(bool useSlave, const vesk::P<vesk::IURI>& output,
                                                               const char* formatName,
                                                               const vesk::P<vesk::IURI>& tempFolder, bool twoPass) = 0;
    virtual vesk::P<IGraphBuilder> createM2tsLpcmGraphBuilder(bool useSlave, const vesk::P<vesk::IURI>& output,
                                                              const vesk::P<vesk::IURI>& tempFolder, bool twoPass) = 0;
    virtual vesk::P<IGraphBuilder> createH264LpcmGraphBuilder(bool useSlave, const vesk::P<vesk::IURI>& output,
                                                              const vesk::P<vesk::IURI>& tempFolder, bool twoPass) = 0;
    // The extensions may be given with or without leading dots; CGraphBuilderFactory strips them.
    // An empty extension means that stream is left out.
    virtual vesk::P<IGraphBuilder> createElementaryStreamGraphBuilder(bool useSlave, const vesk::P<vesk::IURI>& output,
                                                                      const vesk::String& videoExt,
                                                                      const vesk::String& audioExt,
                                                                      const vesk::P<vesk::IURI>& tempFolder,
                                                                      bool twoPass, bool bluray) = 0;
    virtual void setFocusWindow(void* window) = 0;
};

}  // namespace mge

namespace mge::moviedisc_kmf2 {

// Thrown by value, caught as mge::IError.
class CError : public IError {
public:
    CError(int code, const char* message);
    CError(int code, const vesk::String& message);
    const char* getErrorString() const override;
    // Gives the message passed to the constructor, whereas getErrorString gives only the fixed
    // name that belongs to the code.
    const char* getAdditionalErrorString() const override { return m_message.c_str(); }
    const char* getKmfLog() const override { return m_kmfLog.c_str(); }
    int getErrorCode() const override { return m_code; }

private:
    int m_code;
    std::string m_message;
    std::string m_kmfLog;
};

}  // namespace mge::moviedisc_kmf2
