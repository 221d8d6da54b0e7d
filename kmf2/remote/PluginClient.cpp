/*
 * Carries plug-in, source and format calls over a pair of streams. On the calling side each method
 * sends a call object and brings back its result, and the objects that the plug-in creates are
 * themselves clients on the same streams. On the serving side the add functions register the same
 * call types with an endpoint, bound to the target that does the work. Pictures and sound travel
 * inside carrier objects, and the bytes of pictures can go through shared memory once both sides
 * have agreed on it.
 */
#include "kmf2/remote/PluginClient.h"

#include "kmf2/common/PluginModule.h"

#include <algorithm>

namespace kmf2::common {

using remote::send;
using remote::sendWithSeed;

namespace {

// Each seed is a new object handed over here.
vesk::P<vesk::ISerializable> seedOf(vesk::ISerializable* created) { return vesk::adopt(created); }

// With a null manager the client is left with the one it has.
void useMemory(vesk::CRemoteStreamClient* client, vesk::IMemoryManager* memory) {
    if (memory) client->setMemoryManager(vesk::P<vesk::IMemoryManager>::share(memory));
}

}  // namespace

// ---- plug-in

CKMFPluginClient::CKMFPluginClient(const vesk::P<vesk::IInStream>& in, const vesk::P<vesk::IOutStream>& out,
                                   vesk::IMemoryManager* memory)
    : vesk::CRemoteStreamClient(in, out), m_memory(vesk::P<vesk::IMemoryManager>::share(memory)) {
    // The manager is kept twice: m_memory is passed on to the source and format clients made
    // below, while this call gives it to the stream client underneath.
    useMemory(this, memory);
}

vesk::String CKMFPluginClient::getLog() { return send<getLogFunction>(this, this); }
vesk::String CKMFPluginClient::getPluginName() { return send<getPluginNameFunction>(this, this); }
int32_t CKMFPluginClient::getValidTypes() { return send<getValidTypesFunction>(this, this); }

// The result type is an interface and cannot be created from itself, so an empty concrete object
// goes along as the seed for the answer to be read into.
vesk::P<IPluginExtensions> CKMFPluginClient::getValidExtensions(int32_t types) {
    return sendWithSeed<getValidExtensionsFunction>(this, this, seedOf(new CPluginExtensions()), types);
}

// The seed is a client on this plug-in's own streams. Calls on the source therefore share the
// connection with calls on the plug-in.
vesk::P<ISource> CKMFPluginClient::tryCreateSource(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                                   const SSourceParams* params) {
    return sendWithSeed<tryCreateSourceFunction>(this, this,
                                                 seedOf(new CSourceClient(getInStream(), getOutStream(), m_memory.get())),
                                                 uri, types, dontCloseAfterTesting, params);
}

// Works like tryCreateSource: the format client that comes back talks over the same two streams.
vesk::P<IFormat> CKMFPluginClient::tryCreateFormat(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                                   const SFormatParams* params) {
    return sendWithSeed<tryCreateFormatFunction>(this, this,
                                                 seedOf(new CFormatClient(getInStream(), getOutStream(), m_memory.get())),
                                                 uri, types, dontCloseAfterTesting, params);
}

// ---- source

CSourceClient::CSourceClient(const vesk::P<vesk::IInStream>& in, const vesk::P<vesk::IOutStream>& out,
                             vesk::IMemoryManager* memory)
    : vesk::CRemoteStreamClient(in, out), m_memory(vesk::P<vesk::IMemoryManager>::share(memory)) {
    useMemory(this, memory);
}

// This and the plain getters below keep no copy on this side, so each one costs a round trip, and
// a broken connection shows up in whichever is called next.
bool CSourceClient::isOpened() { return send<isOpenedFunction>(this, this); }
void CSourceClient::open() { send<openProc>(this, this); }
void CSourceClient::close() { send<closeProc>(this, this); }
void CSourceClient::skipToTime(double timestamp) { send<skipToTimeProc>(this, this, timestamp); }
double CSourceClient::getDuration() { return send<getDurationFunction>(this, this); }
int32_t CSourceClient::getBufferStatus() { return send<getBufferStatusFunction>(this, this); }
bool CSourceClient::isEOF() { return send<isEOFFunction>(this, this); }
void CSourceClient::setStartTime(double startTime) { send<setStartTimeProc>(this, this, startTime); }
double CSourceClient::getStartTime() { return send<getStartTimeFunction>(this, this); }
vesk::P<vesk::IURI> CSourceClient::getURI() { return send<getURIFunction>(this, this); }
bool CSourceClient::isLicenceFree() { return send<isLicenceFreeFunction>(this, this); }
vesk::String CSourceClient::getPluginName() { return send<getPluginNameFunction>(this, this); }
void CSourceClient::setMaxSize(int32_t width, int32_t height) { send<setMaxSizeProc>(this, this, width, height); }
int32_t CSourceClient::getWidth() { return send<getWidthFunction>(this, this); }
int32_t CSourceClient::getHeight() { return send<getHeightFunction>(this, this); }
double CSourceClient::peekNextPictureTimestamp() { return send<peekNextPictureTimestampFunction>(this, this); }

// Fetches the next picture and, when it would not fit the present slots, arranges shared memory
// for those that follow. The offer comes after the first picture because only then is a size
// known; that picture has already arrived, so a failed offer does not lose it.
vesk::P<IKMFPicture> CSourceClient::getNextPicture() {
    // A carrier with slots can resolve a place in the program's memory, so it is used as soon as
    // an offer was accepted.
    vesk::P<IKMFPicture> carrier = sendWithSeed<getNextPictureFunction>(
        this, this,
        seedOf(m_slots ? new CKMFPictureRemote(m_memory.get(), m_slots) : new CKMFPictureRemote(nullptr, m_memory.get())));
    // No carrier means that the source had no picture to give.
    if (!carrier) return nullptr;
    // The carrier's own size and plane methods return zeros and nulls, so the caller has to get
    // the picture inside.
    vesk::P<IKMFPicture> picture = vesk::castTo<IKMFPictureRemote>(carrier)->getPicture();
    // size stays 0 when offers are switched off, when the picture is not a CPictureBase or when it
    // has no data, and the block below is then skipped.
    auto* base = m_offerSlots ? vesk::dynamicCast<CPictureBase>(picture.get()) : nullptr;
    const int64_t size = base && base->getData() ? base->getData()->getSize() : 0;
    // Slots are offered at first and again when a picture outgrows them: with slots of 3000000
    // bytes a picture of 3000000 still fits, while one of 3000001 leads to a new offer.
    if (size > 0 && (!m_slots || size > m_slots->slotBytes())) {
        // Room for the widest layout; the pages a smaller picture leaves unused are never made.
        const int64_t widest = pictureLayoutSize(kPictureRGB, picture->getWidth(), picture->getHeight());
        std::string why;
        bool shared = false;
        try {
            // The larger of the two sizes is taken, so that a picture bigger than the computed
            // layout fits as well.
            shared = shareDecodedFrames(std::max(size, widest), &why);
        } catch (const vesk::CException& error) {
            // The picture is here; a broken pipe shows on the next call.
            why = error.getText().toStdString();
        }
        if (!shared) {
            // Stops further offers, or each later picture would repeat the attempt and the report.
            // From here on the seed is a carrier without slots.
            m_offerSlots = false;
            m_slots.reset();
            // The callback is optional; it receives the reason from shareDecodedFrames or from the
            // exception.
            if (m_refused) m_refused(why);
        }
    }
    return picture;
}

int32_t CSourceClient::getPixelAspectNum() { return send<getPixelAspectNumFunction>(this, this); }
int32_t CSourceClient::getPixelAspectDen() { return send<getPixelAspectDenFunction>(this, this); }
double CSourceClient::getFrameDuration() { return send<getFrameDurationFunction>(this, this); }
int32_t CSourceClient::getFrameRateNum() { return send<getFrameRateNumFunction>(this, this); }
int32_t CSourceClient::getFrameRateDen() { return send<getFrameRateDenFunction>(this, this); }

vesk::P<IAudioStreamInfos> CSourceClient::getAudioStreamInfos() {
    return sendWithSeed<getAudioStreamInfosFunction>(this, this, seedOf(new CAudioStreamInfos()));
}

void CSourceClient::setAudioStream(int32_t audioIndex) { send<setAudioStreamProc>(this, this, audioIndex); }

// Reads into an empty audio carrier and then builds a plain chunk from its time and data, so the
// caller never holds the carrier. A carrier without a chunk or without data gives null, just like
// no carrier at all.
vesk::P<audio::IAudioChunk> CSourceClient::getNextAudioChunk() {
    vesk::P<audio::IAudioChunk> carrier = sendWithSeed<getNextAudioChunkFunction>(
        this, this, seedOf(new audio::CAudioChunkRemote(m_memory.get(), nullptr)));
    if (!carrier) return nullptr;
    vesk::P<audio::IAudioChunk> inner = vesk::castTo<audio::CAudioChunkRemote>(carrier)->getInner();
    if (!inner || !inner->getData()) return nullptr;
    return vesk::create<audio::CAudioChunk>(inner->getTimestamp(), inner->getData().get());
}

int32_t CSourceClient::getSampleRate() { return send<getSampleRateFunction>(this, this); }
int32_t CSourceClient::getChannelCount() { return send<getChannelCountFunction>(this, this); }
int32_t CSourceClient::getBytesPerSample() { return send<getBytesPerSampleFunction>(this, this); }
int32_t CSourceClient::getChannelConfiguration() { return send<getChannelConfigurationFunction>(this, this); }
vesk::String CSourceClient::getLog() { return send<getLogFunction>(this, this); }

// The descriptor crosses the pipe as a plain number beside the inode and the slot count. The
// answer tells whether the other side could use the memory.
bool CSourceClient::shareFrames(int32_t fd, int64_t inode, int32_t slots) {
    return send<shareFramesFunction>(this, this, fd, inode, slots);
}

// Creates the slots, offers them and keeps them only when they are accepted. It answers false with
// a reason in why for slots that cannot be made or are refused; an exception from the call itself
// passes through, and getNextPicture deals with it.
bool CSourceClient::shareDecodedFrames(int64_t slotBytes, std::string* why) {
    vesk::P<CDecodedFrameSlots> slots;
    try {
        slots = vesk::create<CDecodedFrameSlots>(slotBytes);
    } catch (const CKMFError& error) {
        // why may be null when the caller does not need the reason.
        if (why) *why = error.getText().toStdString();
        return false;
    }
    // The slots stay in a local until the answer is in, so a refusal frees the new memory on
    // return and leaves m_slots as it was.
    if (!shareFrames(slots->fd(), int64_t(slots->inode()), slots->slots())) {
        if (why) *why = "the slave cannot write into the program's memory file (see the slave's log)";
        return false;
    }
    // Assigned last: getNextPicture chooses its carrier by m_slots, and a carrier must not refer
    // to slots that the other side has not accepted.
    m_slots = slots;
    return true;
}

// ---- format

CFormatClient::CFormatClient(const vesk::P<vesk::IInStream>& in, const vesk::P<vesk::IOutStream>& out,
                             vesk::IMemoryManager* memory)
    : vesk::CRemoteStreamClient(in, out),
      m_memory(vesk::P<vesk::IMemoryManager>::share(memory)),
      m_videoParameter(remote::StructKind<SFormatParams>::zeros()) {
    // As in the other clients, the stream client gets the manager here while m_memory serves the
    // carriers built in writeFrame and writeAudioChunk.
    useMemory(this, memory);
}

bool CFormatClient::isOpened() { return send<isOpenedFunction>(this, this); }
void CFormatClient::open() { send<openProc>(this, this); }
void CFormatClient::close() { send<closeProc>(this, this); }
vesk::P<vesk::IURI> CFormatClient::getURI() { return send<getURIFunction>(this, this); }
bool CFormatClient::isLicenceFree() { return send<isLicenceFreeFunction>(this, this); }
vesk::String CFormatClient::getPluginName() { return send<getPluginNameFunction>(this, this); }
int64_t CFormatClient::getEstimatedSizeBytes(double duration) {
    return send<getEstimatedSizeBytesFunction>(this, this, duration);
}

// Returns a pointer to this client's own copy. It stays valid as long as the client does, but the
// next call overwrites the record, and changes made through the pointer are not sent to the other
// side.
SFormatParams* CFormatClient::getVideoParameter() {
    // The received record lives in the call: copy it before the call goes.
    vesk::P<getVideoParameterFunction> call = vesk::create<getVideoParameterFunction>(this);
    m_videoParameter = *call->invoke(this);
    return &m_videoParameter;
}

// Sends a picture, through the ring when frames are shared and otherwise with its bytes in the
// stream. A null picture still gets a carrier, and serializing that raises CKMFError.
void CFormatClient::writeFrame(const vesk::P<IKMFPicture>& picture) {
    if (m_shareFrames && picture) {
        auto* base = vesk::dynamicCast<CPictureBase>(picture.get());
        const int64_t size = base && base->getData() ? base->getData()->getSize() : 0;
        // The ring is made for the first picture with data and replaced only by a larger one: a
        // ring of 2000000 bytes serves a picture of 1500000 and gives way to a new ring at
        // 3000000.
        if (size > 0 && (!m_ring || m_ring->slotBytes() < size)) m_ring = std::make_unique<CSharedFrameRing>(size, m_peerAlive);
    }
    // The carrier writes the type code that the reading side needs to choose a picture class. A
    // null ring makes it send the plain form.
    vesk::P<IKMFPicture> carrier(
        vesk::adopt(new CKMFPictureRemote(picture.get(), m_memory.get(), m_shareFrames ? m_ring.get() : nullptr)));
    send<writeFrameProc>(this, this, carrier);
}

int32_t CFormatClient::getWantedImageType() { return send<getWantedImageTypeFunction>(this, this); }
int32_t CFormatClient::getSampleRate() { return send<getSampleRateFunction>(this, this); }
int32_t CFormatClient::getChannelCount() { return send<getChannelCountFunction>(this, this); }
int32_t CFormatClient::getBytesPerSample() { return send<getBytesPerSampleFunction>(this, this); }
void CFormatClient::setAudioQuality(double quality) { send<setAudioQualityProc>(this, this, quality); }
void CFormatClient::setAudioBitRate(int32_t nominal, int32_t minimum, int32_t maximum) {
    send<setAudioBitRateProc>(this, this, nominal, minimum, maximum);
}

// The carrier takes the chunk to send, where getNextAudioChunk passes null because its carrier is
// there to be filled.
void CFormatClient::writeAudioChunk(const vesk::P<audio::IAudioChunk>& chunk) {
    vesk::P<audio::IAudioChunk> carrier(vesk::adopt(new audio::CAudioChunkRemote(m_memory.get(), chunk.get())));
    send<writeAudioChunkProc>(this, this, carrier);
}

vesk::String CFormatClient::getLog() { return send<getLogFunction>(this, this); }

// ---- the serving side

namespace {

// Registers one call type bound to target. The endpoint receives an owning pointer, so callers
// have nothing to release.
template <class Call, class Target>
void add(vesk::CRemoteStreamClient* endpoint, Target* target) {
    endpoint->addProcedure(vesk::adopt<vesk::CRemoteProc>(new Call(target)));
}

// For calls whose first parameter is an interface: the seed is the concrete object into which the
// incoming argument is read. This function takes over the seed, so it must be a fresh object that
// nobody else owns.
template <class Call, class Target>
void addWithSeed(vesk::CRemoteStreamClient* endpoint, Target* target, vesk::ISerializable* seed) {
    vesk::P<Call> call(vesk::adopt(new Call(target)));
    // The word template is needed because call has a dependent type; without it the compiler would
    // read the angle bracket as a comparison.
    call->template setParameterSeed<0>(vesk::adopt(seed));
    endpoint->addProcedure(call);
}

}  // namespace

// Registers the calls that CKMFPluginClient sends. A new client method needs its line here too,
// and its name in removePluginProcedures.
void addPluginProcedures(vesk::CRemoteStreamClient* endpoint, IKMFPluginRemote* target) {
    using I = IKMFPluginRemote;
    add<I::getLogFunction>(endpoint, target);
    add<I::getPluginNameFunction>(endpoint, target);
    add<I::getValidTypesFunction>(endpoint, target);
    add<I::getValidExtensionsFunction>(endpoint, target);
    add<I::tryCreateSourceFunction>(endpoint, target);
    add<I::tryCreateFormatFunction>(endpoint, target);
}

// Undoes addPluginProcedures by name. The names are plain strings that the compiler does not
// compare with the call types, so a renamed call has to be changed here by hand.
void removePluginProcedures(vesk::CRemoteStreamClient* endpoint) {
    for (const char16_t* name :
         {u"getLog", u"getPluginName", u"getValidTypes", u"getValidExtensions", u"tryCreateSource", u"tryCreateFormat"})
        endpoint->removeProcedure(vesk::String(name));
}

// One set covers pictures and sound, as CSourceClient is a single class for both; the target has
// to offer all of these calls.
void addSourceProcedures(vesk::CRemoteStreamClient* endpoint, ISourceServer* target) {
    using I = ISourceServer;
    add<I::openProc>(endpoint, target);
    add<I::closeProc>(endpoint, target);
    add<I::isOpenedFunction>(endpoint, target);
    add<I::isEOFFunction>(endpoint, target);
    add<I::isLicenceFreeFunction>(endpoint, target);
    add<I::getDurationFunction>(endpoint, target);
    add<I::getStartTimeFunction>(endpoint, target);
    add<I::setStartTimeProc>(endpoint, target);
    add<I::skipToTimeProc>(endpoint, target);
    add<I::getBufferStatusFunction>(endpoint, target);
    add<I::getURIFunction>(endpoint, target);
    add<I::getPluginNameFunction>(endpoint, target);
    add<I::getLogFunction>(endpoint, target);
    add<I::setMaxSizeProc>(endpoint, target);
    add<I::getWidthFunction>(endpoint, target);
    add<I::getHeightFunction>(endpoint, target);
    add<I::getPixelAspectNumFunction>(endpoint, target);
    add<I::getPixelAspectDenFunction>(endpoint, target);
    add<I::getFrameDurationFunction>(endpoint, target);
    add<I::getFrameRateNumFunction>(endpoint, target);
    add<I::getFrameRateDenFunction>(endpoint, target);
    // No seed is needed on this side: the picture is a result that gets written here, and the
    // client supplies the object that it is read into.
    add<I::getNextPictureFunction>(endpoint, target);
    add<I::peekNextPictureTimestampFunction>(endpoint, target);
    add<I::getAudioStreamInfosFunction>(endpoint, target);
    add<I::setAudioStreamProc>(endpoint, target);
    add<I::getSampleRateFunction>(endpoint, target);
    add<I::getChannelCountFunction>(endpoint, target);
    add<I::getBytesPerSampleFunction>(endpoint, target);
    add<I::getChannelConfigurationFunction>(endpoint, target);
    add<I::getNextAudioChunkFunction>(endpoint, target);
    // Answers the offer from shareDecodedFrames; until it has been accepted the client reads
    // pictures without slots.
    add<I::shareFramesFunction>(endpoint, target);
}

// Takes a memory manager, unlike the source set, because two of its calls receive pictures or
// sound and need memory to put them in.
void addFormatProcedures(vesk::CRemoteStreamClient* endpoint, IFormatServer* target, vesk::IMemoryManager* memory) {
    using I = IFormatServer;
    add<I::openProc>(endpoint, target);
    add<I::closeProc>(endpoint, target);
    add<I::isOpenedFunction>(endpoint, target);
    add<I::isLicenceFreeFunction>(endpoint, target);
    add<I::getURIFunction>(endpoint, target);
    add<I::getPluginNameFunction>(endpoint, target);
    add<I::getLogFunction>(endpoint, target);
    add<I::getEstimatedSizeBytesFunction>(endpoint, target);
    add<I::getVideoParameterFunction>(endpoint, target);
    add<I::getWantedImageTypeFunction>(endpoint, target);
    // The empty carrier is the seed that deserialize fills, whether the frame comes as bytes or as
    // a place in the ring.
    addWithSeed<I::writeFrameProc>(endpoint, target, new CKMFPictureRemote(nullptr, memory));
    add<I::getSampleRateFunction>(endpoint, target);
    add<I::getChannelCountFunction>(endpoint, target);
    add<I::getBytesPerSampleFunction>(endpoint, target);
    add<I::setAudioQualityProc>(endpoint, target);
    add<I::setAudioBitRateProc>(endpoint, target);
    // Here too the null chunk marks a carrier for receiving, and the memory manager goes with it.
    addWithSeed<I::writeAudioChunkProc>(endpoint, target, new audio::CAudioChunkRemote(memory, nullptr));
}

}  // namespace kmf2::common
