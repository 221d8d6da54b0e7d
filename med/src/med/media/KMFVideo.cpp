/*
 * Reads pictures from a video clip by running a KMF graph that ends in a dump node, whose
 * callbacks hand packets to take(). getBitmap() returns one picture and getBitmapRange() the
 * pictures of a time span; both open the graph on demand, position it and run rounds until take()
 * has what they need. Times are in seconds from the clip's first frame, which prime() finds when
 * the clip is first opened. m_lock covers the graph and this state, and the methods ending in
 * Locked expect it to be held. Reading on from the previous request is preferred to a seek, which
 * may need a new graph.
 */
#include "med/media/KMFVideo.h"

#include <algorithm>

#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/ErrorLogfileHandler.h"
#include "med/services/Helpers.h"
#include "med/media/KMFVideoFrames.h"
#include "tvl_kmf/kmf.h"
#include "vesk/Pathes.h"

namespace med {

namespace {

// The error kind graph failures raise; it has no name of its own.
constexpr int32_t kGraphErrorKind = 9;
// Rounds a single-picture request waits for a picture before it gives up.
constexpr int kMaxRounds = 10001;

std::string utf8(const wxString& text) {
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

// A path that has no URI gives an empty string, not an error.
std::string fileUriText(const wxFileName& file) {
    vesk::P<vesk::IURI> uri = vesk::pathToURI(fromWx(file.GetFullPath()));
    return uri ? utf8(toWx(uri->toUTF8String())) : std::string();
}

vesk::P<CMovieDiscHandlerDisplaySystemInfo> appDisplayInfo() {
    return vesk::getGlobal<CDivadAvidavApp>()->getMovieDiscHandler()->queryDisplayInfo();
}

vesk::P<CMovieDiscHandlerMovieInfo> appMovieInfo(const wxFileName& file) {
    const std::string uri = fileUriText(file);
    // Flag 1: a licence-free video decoder; no time, no preview.
    return vesk::getGlobal<CDivadAvidavApp>()->getMovieDiscHandler()->readMediaInfoEx(uri.c_str(), 0, 0, 0, 1,
                                                                                       nullptr);
}

// Releases what the framework handed out when the scope ends.
template <typename T>
struct SRef {
    // Holds one reference and accepts null. Copying is disabled because two holders would release
    // the same reference twice.
    T* object;
    explicit SRef(T* o) : object(o) {}
    ~SRef() {
        if (object) kmf_release(object);
    }
    SRef(const SRef&) = delete;
    SRef& operator=(const SRef&) = delete;
    operator T*() const { return object; }
};

}  // namespace

CKMFVideoBase::CKMFVideoBase(const wxFileName& file, int sizeClass)
    : CKMFVideoBase(file, sizeClass, appMovieInfo(file), appDisplayInfo()) {}

// Takes the clip and display information ready-made, and either may be null. m_displayInfo must be
// set before the frame size is computed in the body, since displayWidth() and displayAspect() read
// it.
CKMFVideoBase::CKMFVideoBase(const wxFileName& file, int sizeClass, vesk::P<CMovieDiscHandlerMovieInfo> movieInfo,
                             vesk::P<CMovieDiscHandlerDisplaySystemInfo> displayInfo)
    : m_file(file), m_movieInfo(std::move(movieInfo)), m_displayInfo(std::move(displayInfo)) {
    m_frameSize = kmfFrameSize(sizeClass, displayWidth(), displayAspect());
}

int CKMFVideoBase::displayWidth() const { return m_displayInfo ? m_displayInfo->getWidth() : 720; }

// A ratio of 0 or less counts as unknown and becomes 16:9, so callers can divide by the result.
double CKMFVideoBase::displayAspect() const {
    const double aspect = m_displayInfo ? m_displayInfo->getAspectRatio() : 0;
    return aspect > 0 ? aspect : 16.0 / 9;
}

void CKMFVideoBase::clearFrameList() { m_frames.reset(); }

CKMFVideo::CKMFVideo(IKMFVideoKeeper* manager, const wxFileName& file, int sizeClass)
    : CKMFVideoBase(file, sizeClass), m_manager(manager) {
    fillModules();
}

CKMFVideo::CKMFVideo(IKMFVideoKeeper* manager, const wxFileName& file, int sizeClass,
                     vesk::P<CMovieDiscHandlerMovieInfo> movieInfo,
                     vesk::P<CMovieDiscHandlerDisplaySystemInfo> displayInfo)
    : CKMFVideoBase(file, sizeClass, std::move(movieInfo), std::move(displayInfo)), m_manager(manager) {
    fillModules();
}

CKMFVideo::~CKMFVideo() {
    // Out of the manager first, so its cleanup thread never closes a source being torn down.
    if (m_manager) m_manager->removeVideo(this);
    close();
    clearFrameList();
}

// The ffmpeg module is needed with any decoder, because wireGraph() takes the resizer and the
// image converters from it. A decoder with a module of its own adds that one.
void CKMFVideo::fillModules() {
    m_modules.push_back("tvl_ffmpeg05.dll");
    if (m_movieInfo && !m_movieInfo->getVideoDecoderDll().empty()) m_modules.push_back(m_movieInfo->getVideoDecoderDll());
}

void CKMFVideo::open() {
    // The manager is told before m_lock is taken. Its cleanup thread closes sources through
    // close(), which needs this lock, so calling the manager with the lock held could make the two
    // wait for each other.
    if (m_manager) m_manager->touchVideo(this);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    openLocked();
}

void CKMFVideo::close() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    closeLocked();
}

void CKMFVideo::seek(double time) {
    if (m_manager) m_manager->touchVideo(this);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    openLocked();
    seekLocked(time);
}

// Does nothing on an open graph. Otherwise it ends with a wired graph whose first frame time is
// known, or throws with nothing left open.
void CKMFVideo::openLocked() {
    if (m_opened) return;
    // A clip that gave no picture once gives none again: no new graph for every request.
    if (m_unreadable) throw CError(CError::kFileNotReadable, unreadableText());
    // Whatever was made before a failure goes again, so the next request starts afresh.
    auto fail = [this](const wxString& text) {
        closeLocked();
        throw CError(kGraphErrorKind, text);
    };
    // Nothing needs closing yet, so this throws without fail().
    if (kmf_create(&m_context) != 0 || !m_context) {
        m_context = nullptr;
        throw CError(kGraphErrorKind, "CKMFVideo: cannot create KMFContext object");
    }
    for (const wxString& module : m_modules) kmf_loadPluginModule(m_context, utf8(module).c_str());
    m_graph = kmf_newGraph(m_context, 1);
    if (!m_graph) fail("CKMFVideo: cannot create KMFGraph object");

    KMFTable* params = kmf_newTable(m_context);
    if (!params) fail("CKMFVideo: cannot create KMFTable object");
    kmf_tableSetString(params, "uri", fileUriText(m_file).c_str());
    kmf_tableSetDouble(params, "wantvideo", 1);
    kmf_tableSetDouble(params, "wantaudio", 0);
    // The dump and read nodes must be in the graph before wireGraph(), which looks both up by
    // name.
    if (!addDumpNode()) {
        kmf_release(params);
        fail("CKMFVideo: cannot create KMFTable object");
    }
    KMFNode* read = kmf_graphAddNewStaticCommandNode(m_graph, "read", params, "command:read", 0);
    kmf_release(params);
    if (!read) fail("CKMFVideo: cannot add new command node for input parameters");
    // Drops just this method's reference; wireGraph() finds the node again through the graph.
    kmf_release(read);

    // Without clip information the decoder name is empty, wireGraph() refuses it and the open
    // fails.
    const wxString decoder = m_movieInfo ? m_movieInfo->getVideoDecoder() : wxString();
    m_decoderIsFfmpeg = decoder.Contains("ffmpeg");
    if (!wireGraph(decoder)) fail(wxString::Format("CKMFVideo: could not build KMF Graph with decoder: %s", decoder));

    m_opened = true;
    ++m_graphsBuilt;
    // m_firstTime survives closeLocked(), so a graph rebuilt for a seek skips this.
    if (m_firstTime < 0) prime();
}

// Also cleans up a half-built graph, as null pointers are skipped. Retained packets go before the
// context that made them. m_firstTime, m_lastFrameTime and m_unreadable are kept, because they
// describe the clip or the last request rather than the graph.
void CKMFVideo::closeLocked() {
    dropOverflow();
    if (m_graph) kmf_release(m_graph);
    if (m_context) kmf_destroy(m_context);
    m_graph = nullptr;
    m_context = nullptr;
    // The last picture stays: the cleanup thread may close a source whose caller still reads it.
    m_decoderNode = 0;
    m_rateNode = 0;
    m_opened = false;
    m_goesOn = false;
}

// Describes the pictures the graph must deliver: 32 bits per pixel with red at bit 16, green at 8
// and blue at 0, so (1, 2, 3) is 0x010203, in the size m_frameSize and at 25 frames a second.
bool CKMFVideo::addDumpNode() {
    KMFTable* description = kmf_newTable(m_context);
    if (!description) return false;
    kmf_tableSetString(description, "portclass", "data");
    kmf_tableSetString(description, "mediatype", "video");
    kmf_tableSetString(description, "format", "rgb.interleaved");
    kmf_tableSetInt(description, "bitsperpixel", 32);
    kmf_tableSetInt(description, "rgb.bits.r", 8);
    kmf_tableSetInt(description, "rgb.bits.g", 8);
    kmf_tableSetInt(description, "rgb.bits.b", 8);
    kmf_tableSetInt(description, "rgb.offset.r", 16);
    kmf_tableSetInt(description, "rgb.offset.g", 8);
    kmf_tableSetInt(description, "rgb.offset.b", 0);
    kmf_tableSetInt(description, "width", m_frameSize.GetWidth());
    kmf_tableSetInt(description, "height", m_frameSize.GetHeight());
    kmf_tableSetFract(description, "framerate", 0, 25, 1);

    KMFNode* dump = kmf_graphAddNewNode(m_graph, "dump");
    KMFPort* in = dump ? kmf_nodeAddNewPort(dump, KMF_PORT_INPUT, "dump.videoin") : nullptr;
    // The node carries this object, because the C callbacks below have no other way to reach it.
    if (dump) kmf_nodeSetUserData(dump, this);
    if (in) {
        kmf_portSetDescription(in, kmf_asValue(description));
        kmf_portSetMinConnections(in, 0);
        kmf_portSetMaxConnections(in, -1);
        kmf_portSetOnConnectFunc(in, &CKMFVideo::onDumpConnect);
    }
    kmf_release(description);
    if (in) kmf_release(in);
    if (dump) kmf_release(dump);
    return dump && in;
}

int CKMFVideo::onDumpConnect(KMFPort* port, KMFPortConnector* connector) {
    SRef<KMFNode> node(kmf_portGetNode(port));
    SRef<KMFList> queue(kmf_portConnectorGetQueue(connector));
    // One waiting packet at most, so frames do not pile up in front of the dump node.
    kmf_listSetMaxEntryCount(queue, 1);
    kmf_portConnectorSetWorkFunc(connector, &CKMFVideo::onDumpWork);
    // Passes the object on from the node to the connection, where onDumpWork() picks it up.
    kmf_portConnectorSetUserData(connector, node ? kmf_nodeGetUserData(node) : nullptr);
    return 1;
}

int CKMFVideo::onDumpWork(KMFPortConnector* connector) {
    if (auto* video = static_cast<CKMFVideo*>(kmf_portConnectorGetUserData(connector))) video->receive(connector);
    return 1;
}

// Builds the chain decoder, image converter, frame rate converter, resizer, image converter, dump,
// and connects it from the dump backwards. It returns false at the first missing node, port or
// connection; the caller's fail() then discards the partial graph.
bool CKMFVideo::wireGraph(const wxString& decoderClass) {
    if (decoderClass.empty()) return false;
    const std::string d = utf8(decoderClass);
    m_decoderNode = kmf_graphDirectCreateNodeInBox(m_graph, d.c_str(), 0);
    if (!m_decoderNode) return false;
    const int64_t readNode = kmf_graphFindNode(m_graph, "command:read");
    const int64_t dumpNode = kmf_graphFindNode(m_graph, "dump");
    auto connect = [this](int64_t from, const std::string& fromPort, int64_t to, const std::string& toPort) {
        SRef<KMFPort> a(from ? kmf_graphFindNodePort(m_graph, from, fromPort.c_str()) : nullptr);
        SRef<KMFPort> b(to ? kmf_graphFindNodePort(m_graph, to, toPort.c_str()) : nullptr);
        return a && b && kmf_graphCreateConnection(m_graph, a, b);
    };
    if (!connect(m_decoderNode, d + ".commandin", readNode, "command:read")) return false;
    {
        SRef<KMFPort> video(kmf_graphFindNodePort(m_graph, m_decoderNode, (d + ".video.0").c_str()));
        // A decoder without a video port ends here, before the converters are created.
        if (!video) return false;
    }
    const int64_t resizer = kmf_graphDirectCreateNode(m_graph, "ffmpeg05.imageresizer", 0);
    m_rateNode = kmf_graphDirectCreateNode(m_graph, "framerateconvert", 0);
    const int64_t outConverter = kmf_graphDirectCreateNode(m_graph, "ffmpeg05.imageconverter", 0);
    const int64_t inConverter = kmf_graphDirectCreateNode(m_graph, "ffmpeg05.imageconverter", 0);
    return resizer && m_rateNode && outConverter && inConverter &&
           connect(outConverter, "ffmpeg05.imageconvert.out", dumpNode, "dump.videoin") &&
           connect(resizer, "ffmpeg05.imageresize.out", outConverter, "ffmpeg05.imageconvert.in") &&
           connect(m_rateNode, "framerateconvert.out", resizer, "ffmpeg05.imageresize.in") &&
           connect(inConverter, "ffmpeg05.imageconvert.out", m_rateNode, "framerateconvert.in") &&
           connect(m_decoderNode, d + ".video.0", inConverter, "ffmpeg05.imageconvert.in");
}

void CKMFVideo::runRound() {
    // m_roundFailureLogged is cleared at the start of getBitmap() and getBitmapRange(), so a
    // request of thousands of failing rounds writes one log entry.
    if (kmf_graphWork(m_graph) || m_roundFailureLogged) return;
    // A failed round only reports the framework's log, once a request; the run goes on.
    m_roundFailureLogged = true;
    wxString message = "CKMFVideo: a graph round failed";
    if (KMFValue* log = kmf_getLog(m_context, kmf_getLastError(m_context))) {
        if (KMFString* text = kmf_logGetText(log)) {
            if (const char* value = kmf_stringGetValue(text)) message += ": " + wxString::FromUTF8(value);
            kmf_release(text);
        }
        kmf_release(log);
    }
    ErrorLogfileHandler::logMedError(CError(CError::kKmfError, message));
}

// False lets the nodes work again before a run; true ends the run early once the wanted frames are
// there.
void CKMFVideo::setAllFinished(bool finished) {
    for (KMFNode* node = kmf_graphGetFirstNode(m_graph); node; node = kmf_nodeGetNext(node))
        kmf_nodeSetFinishedForNow(node, finished ? 1 : 0);
}

// Runs the graph until take() has seen one frame and stored its time in m_firstTime. While
// m_priming is set no picture is made, so that frame serves as the time origin alone.
void CKMFVideo::prime() {
    m_priming = true;
    setAllFinished(false);
    // A stream that never delivers a frame must not hold the request for ever.
    for (int round = 0; round < kMaxRounds && !kmf_graphGetFinishedForNow(m_graph) && !m_endOfStream; ++round) {
        runRound();
        if (m_firstTime >= 0) break;
    }
    setAllFinished(true);
    m_priming = false;
    if (m_firstTime >= 0) {
        m_goesOn = true;
        return;
    }
    // Its end, the graph's or the bound came first: the clip cannot be shown, and what the graph holds goes.
    m_endOfStream = false;
    // Kept beyond closeLocked(), so later requests fail in openLocked() without building a graph.
    m_unreadable = true;
    closeLocked();
    throw CError(CError::kFileNotReadable, unreadableText());
}

wxString CKMFVideo::unreadableText() const {
    return "CKMFVideo: the clip gives no picture: " + m_file.GetFullPath();
}

// Aims a second early and leaves it to take() to drop the frames before time, as a seek need not
// land on the exact frame.
void CKMFVideo::seekLocked(double time) {
    dropOverflow();
    m_endOfStream = false;
    // Our decoder cannot go back within its stream, others only far enough ahead: a fresh graph.
    if (m_decoderIsFfmpeg || (m_lastFrameTime > 0 && m_lastFrameTime > time - 1)) {
        closeLocked();
        openLocked();
    }
    // Frames from before the command may still stand in the graph: none goes on from here.
    m_goesOn = false;
    m_targetTime = time;
    KMFTable* command = kmf_newTable(m_context);
    if (!command) return;
    kmf_tableSetString(command, "command", "skiptotime");
    // Back to the stream's own clock: with the first frame at 0.2, a seek to 5 asks for 4.2. A
    // seek to 0.5 would give -0.3 and is raised to 0.
    kmf_tableSetDouble(command, "presentationtime", std::max(0.0, time - 1 + m_firstTime));
    kmf_graphDoNodeCommand(m_graph, m_decoderNode, command);
    kmf_graphDoNodeCommand(m_graph, m_rateNode, command);
    kmf_release(command);
}

// Picks the cheaper way to a single picture. With the last frame at 3 s, requests after 3 and up
// to 4 read on, while 2.9 or 4.5 seek.
void CKMFVideo::aimLocked(double time) {
    // Decoding on from the frames still to come costs at most a second of them, a seek at least that
    // (from the key frame before time - 1) and a fresh graph besides; the frames are the same.
    if (m_opened && m_goesOn && time > m_lastFrameTime && time <= m_lastFrameTime + 1) {
        m_endOfStream = false;
        m_targetTime = time;
        return;
    }
    seekLocked(time);
}

wxImage CKMFVideo::endOfStreamImage() const {
    return kmfBlackImage(displayWidth(), int(displayWidth() / displayAspect()));
}

void CKMFVideo::receive(KMFPortConnector* connector) {
    SRef<KMFList> queue(kmf_portConnectorGetQueue(connector));
    SRef<KMFPort> port(kmf_portConnectorGetPort(connector));
    SRef<KMFNode> node(port ? kmf_portGetNode(port) : nullptr);
    // Empties the queue and releases each packet after take(), so take() must retain a packet it
    // wants to keep.
    while (KMFValue* value = kmf_listRemoveFirst(queue)) {
        SRef<KMFValue> packetRef(value);
        take(value);
    }
}

// Sorts one packet by the current request: end of stream, past the range, before the target, or a
// picture to deliver. The order of the tests matters, because m_lastFrameTime and the kept tail
// must also follow frames that are then dropped.
void CKMFVideo::take(KMFValue* value) {
    const KMFTable* packet = kmf_asTable(value);
    if (!packet) return;
    if (kmf_tableGetInt(packet, "endofstream", 0)) {
        // At the end a single-picture request gets a black picture; the frames already collected
        // for a range are not touched.
        m_current = endOfStreamImage();
        m_endOfStream = true;
        m_resumable = false;
        return;
    }
    const void* data = nullptr;
    size_t size = 0;
    if (!kmf_tableGetData(packet, "data", &data, &size, 0)) return;
    const double t = kmf_tableGetDouble(packet, "presentationtime", -1);
    // The first frame sets the origin: if it is stamped 1.4, a later one stamped 2.0 counts as
    // 0.6.
    if (m_firstTime < 0) m_firstTime = t;
    const double r = t - m_firstTime;
    m_lastFrameTime = r;
    // The frame belongs to a later range. It is retained rather than decoded again, and
    // m_overflowTime notes the earliest such frame.
    if (m_collecting && !m_priming && r > m_rangeEnd) {
        m_stop = true;
        if (m_resumable) {
            if (m_overflow.empty()) m_overflowTime = r;
            kmf_retain(value);
            m_overflow.push_back(value);
        }
        return;
    }
    // Remembers the last frame consumed and the time of the one before. If a range to 1.00
    // consumed 0.96 and 1.00 and then met 1.04, m_tail is 1.00, m_beforeTail 0.96 and
    // m_overflowTime 1.04, so a range from 1.00 can go on without a seek, but one from 0.96
    // cannot.
    if (m_collecting && !m_priming && m_resumable) {
        if (m_tail) {
            m_beforeTail = kmf_tableGetDouble(kmf_asTable(m_tail), "presentationtime", -1) - m_firstTime;
            kmf_release(m_tail);
        }
        kmf_retain(value);
        m_tail = value;
    }
    // Frames before the target are decoded but cost no conversion to an image.
    if (m_priming || (m_targetTime >= 0 && m_targetTime > r)) return;
    SKMFFramePacket frame;
    frame.data = static_cast<const uint8_t*>(data);
    frame.size = size;
    frame.width = kmf_tableGetInt(packet, "width", 0);
    frame.height = kmf_tableGetInt(packet, "height", 0);
    frame.lineDelta = kmf_tableGetInt(packet, "linedelta", 0);
    frame.pixelAspect = kmf_tableGetDouble(packet, "pixelaspectratio", 1);
    std::optional<wxImage> image = kmfFrameImage(frame, displayWidth(), displayAspect());
    if (!image) return;
    if (!m_collecting) {
        m_current = std::move(*image);
        return;
    }
    CVideoBitmapEntry entry{r, std::move(*image)};
    bool keep = true, stop = false;
    // The listener sees the picture before it is stored and may refuse it. Without a listener it
    // is kept.
    if (m_listener) keep = m_listener->onFrame(entry, stop);
    if (keep) {
        if (!m_frames) m_frames.emplace();
        m_frames->push_back(std::move(entry));
    }
    if (stop) {
        // The listener ended the range early: what follows was not read in order.
        m_stop = true;
        m_resumable = false;
    }
}

// Gives back every packet take() retained and rules out resuming. It may run with nothing held.
void CKMFVideo::dropOverflow() {
    for (KMFValue* value : m_overflow) kmf_release(value);
    m_overflow.clear();
    m_overflowTime = -1;
    if (m_tail) kmf_release(m_tail);
    m_tail = nullptr;
    m_beforeTail = -1;
    m_resumable = false;
}

// The returned pointer refers to m_current and holds until a later request replaces the picture.
// Null means the graph finished without delivering one; an unreadable clip throws instead.
const wxImage* CKMFVideo::getBitmap(double time) {
    if (m_manager) m_manager->touchVideo(this);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_roundFailureLogged = false;
    m_endOfStream = false;
    openLocked();
    m_current.reset();
    setAllFinished(false);
    m_collecting = false;
    aimLocked(time);
    if (!kmf_graphGetFinishedForNow(m_graph)) {
        for (int round = 0;; ++round) {
            runRound();
            if (m_current || m_endOfStream) {
                setAllFinished(true);
                break;
            }
            if (kmf_graphGetFinishedForNow(m_graph)) break;
            // The bound ends a stream that never reaches the target, with a black 100 x 100
            // picture in place of a frame.
            if (round + 1 >= kMaxRounds) {
                m_current = kmfBlackImage(100, 100);
                break;
            }
        }
    }
    // Only a picture the stream gave leaves the graph where the next request may go on.
    m_goesOn = m_opened && m_current && !m_endOfStream && m_lastFrameTime >= time;
    if (m_endOfStream && !m_current) m_current = endOfStreamImage();
    return m_current ? &*m_current : nullptr;
}

// Collects the frames from from to to, both included. The list is a member and lasts until the
// next range request or clearFrameList(). Null means no frame was kept, which is also the result
// when the listener refuses them all.
const std::vector<CVideoBitmapEntry>* CKMFVideo::getBitmapRange(double from, double to,
                                                                IBitmapRangeListener* listener) {
    if (m_manager) m_manager->touchVideo(this);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_roundFailureLogged = false;
    m_endOfStream = false;
    openLocked();
    // A range reads past its last frame, so a following getBitmap() has to seek.
    m_goesOn = false;
    clearFrameList();
    setAllFinished(false);
    // A range that starts after all but the last frame the previous one consumed, and no later than the
    // first it read too far, goes on from there: the frames are the same a seek would give.
    const bool resume = m_opened && m_resumable && !m_overflow.empty() && from > m_beforeTail &&
                        from <= m_overflowTime && from <= to;
    // The retained references move into replay. m_tail and m_overflow are emptied so that
    // dropOverflow() does not release them as well.
    std::vector<KMFValue*> replay;
    if (resume) {
        if (m_tail) replay.push_back(m_tail);
        replay.insert(replay.end(), m_overflow.begin(), m_overflow.end());
        m_tail = nullptr;
        m_overflow.clear();
    }
    dropOverflow();
    m_rangeEnd = to;
    m_collecting = true;
    m_listener = listener;
    m_stop = false;
    if (resume) {
        // The graph already stands behind the replayed packets, so moving the target is enough.
        m_targetTime = from;
    } else {
        seekLocked(from);
    }
    // Set after seekLocked(), whose dropOverflow() clears it.
    m_resumable = true;
    for (KMFValue* value : replay) {
        // Past this range's end they wait again for the next one.
        if (!m_stop || m_resumable) take(value);
        // Ends the reference replay took over; take() has retained the packet again if it is still
        // needed.
        kmf_release(value);
    }
    // The replayed packets alone may have covered the range, and then no round is run.
    if (m_stop) setAllFinished(true);
    while (!m_stop && !kmf_graphGetFinishedForNow(m_graph)) {
        runRound();
        if (m_endOfStream || m_stop) {
            setAllFinished(true);
            break;
        }
    }
    // The stream or graph ended inside the range, so there is nothing to resume from.
    if (!m_stop) dropOverflow();
    m_collecting = false;
    m_listener = nullptr;
    return m_frames && !m_frames->empty() ? &*m_frames : nullptr;
}

}  // namespace med
