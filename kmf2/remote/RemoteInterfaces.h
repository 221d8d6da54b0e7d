/*
 * Declares the three interfaces that both ends of the pipe implement or call, and binds their
 * operations to call classes. A call class is first named inside its interface and defined further
 * down by KMF2_REMOTE_CALL, once the interface is complete and its member pointers can be taken.
 * The program's clients send these classes, while the add functions enter them into an endpoint to
 * run on a target. A plug-in call that creates a source or format yields an object of one of the
 * two server interfaces.
 */
#pragma once
// What a plug-in slave serves over its pipe: the plug-in, then the source or format the plug-in made.
#include "kmf2/remote/RemoteCall.h"

namespace kmf2::common {

// tryCreateMuxer has no call class here, so it cannot be sent through this interface.
class IKMFPluginRemote : public virtual IKMFPlugin {
public:
    // The slave's log since the last call, as the XML text of the framework log.
    virtual vesk::String getLog() = 0;

    // C++ demands this declaration before the macro can define the nested class outside. A new
    // operation needs the method, a line here and a KMF2_REMOTE_CALL line. Void operations end in
    // Proc, those with a result in Function.
    class getLogFunction;
    class getPluginNameFunction;
    class getValidTypesFunction;
    class getValidExtensionsFunction;
    class tryCreateSourceFunction;
    class tryCreateFormatFunction;
};

// Video and audio come from one object, with ISerializable added so that it can be the object
// result of tryCreateSource. Virtual inheritance keeps a single copy of a base that is reached by
// several virtual paths.
class ISourceServer : public virtual IVideoSource, public virtual IAudioSource, public virtual vesk::ISerializable {
public:
    // Declared here, so its call class has ISourceServer as Owner, whereas open is inherited and
    // has a base as Owner.
    virtual vesk::String getLog() = 0;
    // From now on decoded pictures go into the slots of the program's memory file number fd; false when
    // the slave cannot write there, and the pictures keep crossing the pipe whole.
    virtual bool shareFrames(int32_t fd, int64_t inode, int32_t slots) = 0;

    class openProc;
    class closeProc;
    class isOpenedFunction;
    class isEOFFunction;
    class isLicenceFreeFunction;
    class getDurationFunction;
    class getStartTimeFunction;
    class setStartTimeProc;
    class skipToTimeProc;
    class getBufferStatusFunction;
    class getURIFunction;
    class getPluginNameFunction;
    class getLogFunction;
    class setMaxSizeProc;
    class getWidthFunction;
    class getHeightFunction;
    class getPixelAspectNumFunction;
    class getPixelAspectDenFunction;
    class getFrameDurationFunction;
    class getFrameRateNumFunction;
    class getFrameRateDenFunction;
    class getNextPictureFunction;
    class peekNextPictureTimestampFunction;
    class getAudioStreamInfosFunction;
    class setAudioStreamProc;
    class getSampleRateFunction;
    class getChannelCountFunction;
    class getBytesPerSampleFunction;
    class getChannelConfigurationFunction;
    class getNextAudioChunkFunction;
    class shareFramesFunction;
};

// The data runs the other way than for a source: pictures and audio chunks are parameters here,
// not results.
class IFormatServer : public virtual IVideoFormat, public virtual IAudioFormat, public virtual vesk::ISerializable {
public:
    virtual vesk::String getLog() = 0;

    class openProc;
    class closeProc;
    class isOpenedFunction;
    class isLicenceFreeFunction;
    class getURIFunction;
    class getPluginNameFunction;
    class getLogFunction;
    class getEstimatedSizeBytesFunction;
    class getVideoParameterFunction;
    class getWantedImageTypeFunction;
    class writeFrameProc;
    class getSampleRateFunction;
    class getChannelCountFunction;
    class getBytesPerSampleFunction;
    class setAudioQualityProc;
    class setAudioBitRateProc;
    class writeAudioChunkProc;
};

// The remote name is the text of the method, here "getLog", so renaming a method renames its
// procedure and both ends must be built alike.
KMF2_REMOTE_CALL(IKMFPluginRemote, getLogFunction, getLog);
KMF2_REMOTE_CALL(IKMFPluginRemote, getPluginNameFunction, getPluginName);
KMF2_REMOTE_CALL(IKMFPluginRemote, getValidTypesFunction, getValidTypes);
KMF2_REMOTE_CALL(IKMFPluginRemote, getValidExtensionsFunction, getValidExtensions, u"nTypes");
// The four names go by position: uri becomes a CRemoteVarURI, nTypes a CRemoteVarInteger,
// bDontCloseAfterTesting a CRemoteVarBool and pParams a record variable. The result is cast to
// ISourceServer before it is sent.
KMF2_REMOTE_CALL(IKMFPluginRemote, tryCreateSourceFunction, tryCreateSource, u"uri", u"nTypes",
                 u"bDontCloseAfterTesting", u"pParams");
KMF2_REMOTE_CALL(IKMFPluginRemote, tryCreateFormatFunction, tryCreateFormat, u"uri", u"nTypes",
                 u"bDontCloseAfterTesting", u"pParams");

// No names follow, which gives the constructor an empty list; that is right only for a method
// without arguments.
KMF2_REMOTE_CALL(ISourceServer, openProc, open);
KMF2_REMOTE_CALL(ISourceServer, closeProc, close);
KMF2_REMOTE_CALL(ISourceServer, isOpenedFunction, isOpened);
KMF2_REMOTE_CALL(ISourceServer, isEOFFunction, isEOF);
KMF2_REMOTE_CALL(ISourceServer, isLicenceFreeFunction, isLicenceFree);
KMF2_REMOTE_CALL(ISourceServer, getDurationFunction, getDuration);
KMF2_REMOTE_CALL(ISourceServer, getStartTimeFunction, getStartTime);
KMF2_REMOTE_CALL(ISourceServer, setStartTimeProc, setStartTime, u"fStartTime");
KMF2_REMOTE_CALL(ISourceServer, skipToTimeProc, skipToTime, u"fTimestamp");
KMF2_REMOTE_CALL(ISourceServer, getBufferStatusFunction, getBufferStatus);
KMF2_REMOTE_CALL(ISourceServer, getURIFunction, getURI);
KMF2_REMOTE_CALL(ISourceServer, getPluginNameFunction, getPluginName);
KMF2_REMOTE_CALL(ISourceServer, getLogFunction, getLog);
// setMaxSize(1280, 720) sends nWidth 1280 and nHeight 720. Swapping the strings would only swap
// the labels, as the values follow the method's order.
KMF2_REMOTE_CALL(ISourceServer, setMaxSizeProc, setMaxSize, u"nWidth", u"nHeight");
KMF2_REMOTE_CALL(ISourceServer, getWidthFunction, getWidth);
KMF2_REMOTE_CALL(ISourceServer, getHeightFunction, getHeight);
KMF2_REMOTE_CALL(ISourceServer, getPixelAspectNumFunction, getPixelAspectNum);
KMF2_REMOTE_CALL(ISourceServer, getPixelAspectDenFunction, getPixelAspectDen);
KMF2_REMOTE_CALL(ISourceServer, getFrameDurationFunction, getFrameDuration);
KMF2_REMOTE_CALL(ISourceServer, getFrameRateNumFunction, getFrameRateNum);
KMF2_REMOTE_CALL(ISourceServer, getFrameRateDenFunction, getFrameRateDen);
// An object result: the calling side can give it a seed through sendWithSeed, so that the picture
// is read into an object it has made.
KMF2_REMOTE_CALL(ISourceServer, getNextPictureFunction, getNextPicture);
KMF2_REMOTE_CALL(ISourceServer, peekNextPictureTimestampFunction, peekNextPictureTimestamp);
KMF2_REMOTE_CALL(ISourceServer, getAudioStreamInfosFunction, getAudioStreamInfos);
KMF2_REMOTE_CALL(ISourceServer, setAudioStreamProc, setAudioStream, u"nAudioIndex");
KMF2_REMOTE_CALL(ISourceServer, getSampleRateFunction, getSampleRate);
KMF2_REMOTE_CALL(ISourceServer, getChannelCountFunction, getChannelCount);
KMF2_REMOTE_CALL(ISourceServer, getBytesPerSampleFunction, getBytesPerSample);
KMF2_REMOTE_CALL(ISourceServer, getChannelConfigurationFunction, getChannelConfiguration);
KMF2_REMOTE_CALL(ISourceServer, getNextAudioChunkFunction, getNextAudioChunk);
// Only the number of the descriptor crosses, as a plain integer; the call does not hand over the
// descriptor itself.
KMF2_REMOTE_CALL(ISourceServer, shareFramesFunction, shareFrames, u"nFd", u"nInode", u"nSlots");

KMF2_REMOTE_CALL(IFormatServer, openProc, open);
KMF2_REMOTE_CALL(IFormatServer, closeProc, close);
KMF2_REMOTE_CALL(IFormatServer, isOpenedFunction, isOpened);
KMF2_REMOTE_CALL(IFormatServer, isLicenceFreeFunction, isLicenceFree);
KMF2_REMOTE_CALL(IFormatServer, getURIFunction, getURI);
KMF2_REMOTE_CALL(IFormatServer, getPluginNameFunction, getPluginName);
KMF2_REMOTE_CALL(IFormatServer, getLogFunction, getLog);
KMF2_REMOTE_CALL(IFormatServer, getEstimatedSizeBytesFunction, getEstimatedSizeBytes, u"fDuration");
// The caller gets a copy of the record, so changing it does not change the slave's. A null from
// the target arrives as zeros.
KMF2_REMOTE_CALL(IFormatServer, getVideoParameterFunction, getVideoParameter);
KMF2_REMOTE_CALL(IFormatServer, getWantedImageTypeFunction, getWantedImageType);
KMF2_REMOTE_CALL(IFormatServer, writeFrameProc, writeFrame, u"pPicture");
KMF2_REMOTE_CALL(IFormatServer, getSampleRateFunction, getSampleRate);
KMF2_REMOTE_CALL(IFormatServer, getChannelCountFunction, getChannelCount);
KMF2_REMOTE_CALL(IFormatServer, getBytesPerSampleFunction, getBytesPerSample);
KMF2_REMOTE_CALL(IFormatServer, setAudioQualityProc, setAudioQuality, u"fQuality");
// All three are int32_t, so the compiler cannot notice a changed order; keep nominal, minimum,
// maximum.
KMF2_REMOTE_CALL(IFormatServer, setAudioBitRateProc, setAudioBitRate, u"nNominal", u"nMin", u"nMax");
KMF2_REMOTE_CALL(IFormatServer, writeAudioChunkProc, writeAudioChunk, u"pAudioChunk");

// The serving side: enters every procedure of the interface into the endpoint, run on the target. The
// memory manager makes the pictures and audio chunks that arrive.
void addPluginProcedures(vesk::CRemoteStreamClient* endpoint, IKMFPluginRemote* target);
// getLog and getPluginName have the same remote names in all three interfaces, so an endpoint that
// kept the plug-in's procedures beside a source's would hold two of each.
void removePluginProcedures(vesk::CRemoteStreamClient* endpoint);
// Needs no memory manager, since the parameters of a source are plain numbers and no picture or
// chunk arrives.
void addSourceProcedures(vesk::CRemoteStreamClient* endpoint, ISourceServer* target);
void addFormatProcedures(vesk::CRemoteStreamClient* endpoint, IFormatServer* target, vesk::IMemoryManager* memory);

}  // namespace kmf2::common
