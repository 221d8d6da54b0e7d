/*
 * Binds the disc engine at run time: the handler loads the library, hands it the codec masks and
 * then looks up an exported function by name for each engine call. Engine objects are raw pointers
 * released by hand. Display information stays wrapped until its owner goes, while media
 * information and errors are copied into wx types and released at once. For a media file the path
 * runs from a filled request through the engine's XML and preview picture to the licence check,
 * which may still turn the result into null.
 */
#include "med/services/MovieDiscHandler.h"

#include <algorithm>
#include <vector>

#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "med/services/Helpers.h"
#include "med/services/ServiceContext.h"
#include "quillmere/MovieDisc.h"
#include "vesk/System.h"
#include "vesk/URI.h"

namespace med {

// The wrapper owns the engine object it was given. The release runs engine code, so the engine
// library must still be loaded when the last reference to the wrapper goes.
CMovieDiscHandlerDisplaySystemInfo::~CMovieDiscHandlerDisplaySystemInfo() {
    if (m_info) m_info->release();
    m_info = nullptr;
}

int CMovieDiscHandlerDisplaySystemInfo::getWidth() const { return m_info->getWidth(); }
double CMovieDiscHandlerDisplaySystemInfo::getAspectRatio() const { return m_info->getAspectRatio(); }
// The inverse of the engine's frame rate: 25 frames per second give 0.04 seconds.
double CMovieDiscHandlerDisplaySystemInfo::getSecondsPerFrame() const { return 1.0 / m_info->getFrameRate(); }

namespace {

// A null node simply has no children, so lookups can be chained on elements that may be missing.
// Text and comment nodes between the elements are passed over, and deeper levels are not searched.
const wxXmlNode* firstChild(const wxXmlNode* node, const char* name) {
    for (const wxXmlNode* child = node ? node->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) return child;
    return nullptr;
}

// A missing element or attribute reads as 0, which lets the constructor read optional parts
// without checks.
long integerOf(const wxXmlNode* node, const char* name) {
    long value = 0;
    if (node) node->GetAttribute(name).ToLong(&value);
    return value;
}

// ToCDouble expects a decimal point whatever the user's locale, so 29.97 reads the same on a
// system that writes 29,97.
double decimalOf(const wxXmlNode* node, const char* name) {
    double value = 0;
    if (node) node->GetAttribute(name).ToCDouble(&value);
    return value;
}

wxString textOf(const wxXmlNode* node, const char* name) { return node ? node->GetAttribute(name) : wxString(); }

}  // namespace

CMovieDiscHandlerMovieInfo::CMovieDiscHandlerMovieInfo(const wxString& xml, int previewWidth, int previewHeight) {
    wxXmlDocument document;
    const wxXmlNode* root = nullptr;
    if (!xml.empty()) {
        // A damaged text is an expected case here, so wx must not report the parse error to the
        // user.
        wxLogNull quiet;
        wxStringInputStream in(xml);
        // Another root element leaves root null; the lookups below then find nothing and, apart
        // from the size, the fields end up as 0, false or empty.
        if (document.Load(in, "UTF-8") && document.GetRoot() && document.GetRoot()->GetName() == "media-info")
            root = document.GetRoot();
    }
    const wxXmlNode* video = firstChild(root, "video");
    const wxXmlNode* audio = firstChild(root, "audio");
    const wxXmlNode* videoDecode = firstChild(root, "decodeinfo-video");
    const wxXmlNode* audioDecode = firstChild(root, "decodeinfo-audio");
    m_width = int(integerOf(video, "width"));
    m_height = int(integerOf(video, "height"));
    // Width and height fall back separately, and just for 0. A negative size is kept and makes
    // setPreview() give an empty image.
    if (m_width == 0) m_width = previewWidth;
    if (m_height == 0) m_height = previewHeight;
    m_decodedWidth = int(integerOf(videoDecode, "width"));
    m_decodedHeight = int(integerOf(videoDecode, "height"));
    m_audioDuration = decimalOf(audio, "duration");
    m_videoDuration = decimalOf(video, "duration");
    m_frameRate = decimalOf(video, "framerate");
    m_videoFree = integerOf(videoDecode, "licensefree") != 0;
    m_audioFree = integerOf(audioDecode, "licensefree") != 0;
    m_seek = integerOf(videoDecode, "seek-supported") != 0;
    // When there is an audio decoder its answer replaces the video decoder's, so a file with sound
    // counts as seekable only if the audio side says so.
    if (audioDecode) m_seek = integerOf(audioDecode, "seek-supported") != 0;
    m_videoDecoder = textOf(videoDecode, "decoder");
    m_videoModule = textOf(videoDecode, "dll");
    m_audioDecoder = textOf(audioDecode, "decoder");
    m_audioModule = textOf(audioDecode, "dll");
    m_aspect = textOf(videoDecode, "aspect-ratio");
    // The flag is looked for in this decoder's metadata alone. It accepts two spellings of true: a
    // non-zero number, or the word in any letter case.
    if (m_audioDecoder == "customds.decoder")
        if (const wxXmlNode* metadata = firstChild(audioDecode, "metadata"))
            for (const wxXmlNode* item = metadata->GetChildren(); item; item = item->GetNext())
                if (item->GetType() == wxXML_ELEMENT_NODE && item->GetName() == "bool" &&
                    item->GetAttribute("key") == "dmoused")
                    m_dmoUsed = integerOf(item, "value") != 0 || item->GetAttribute("value").CmpNoCase("true") == 0;
    // Must follow the size fields, which set the size of the image. The black preview made here
    // stands if the engine has no picture.
    setPreview(nullptr, m_width, m_height);
}

void CMovieDiscHandlerMovieInfo::setPreview(const uint8_t* bgrx, int width, int height) {
    constexpr int kLargest = 16384;
    const int w = m_width, h = m_height;
    // The information's own size is checked first, because it decides the allocation. Outside 1 to
    // 16384 the preview becomes an empty wxImage without pixels, not a black one.
    if (w <= 0 || h <= 0 || w > kLargest || h > kLargest) {
        m_preview = wxImage();
        return;
    }
    m_preview = wxImage(w, h, true);
    // The engine's picture may be smaller or larger than the information says: never read past it.
    if (!bgrx || width <= 0 || height <= 0 || width > kLargest || height > kLargest) return;
    const int columns = std::min(w, width), rows = std::min(h, height);
    unsigned char* data = m_preview.GetData();
    for (int y = 0; y < rows; ++y) {
        // Each side steps by its own row length, since the widths may differ: with a picture 320
        // wide and a preview 200 wide, row 2 starts at byte 2560 in the source and at byte 1200 in
        // the target.
        const uint8_t* source = bgrx + int64_t(y) * int64_t(width) * 4;
        unsigned char* rgb = data + (int64_t(y) * int64_t(w)) * 3;
        // wxImage keeps three bytes per pixel as R, G, B, so 10, 20, 30, 0 from the engine is
        // stored as 30, 20, 10 and the fourth byte is dropped.
        for (int x = 0; x < columns; ++x, rgb += 3, source += 4) rgb[0] = source[2], rgb[1] = source[1], rgb[2] = source[0];
    }
}

namespace {

// A module name with a slash is taken as a path. Otherwise the name is resolved against the
// program's own location, so quillmere becomes libquillmere.so beside the executable, whatever the
// working directory.
wxString libraryPath(const wxString& module) {
    if (module.Find('/') != wxNOT_FOUND) return module;
    vesk::CURI file(fromWx("lib" + module + ".so"));
    vesk::P<vesk::IURI> uri = vesk::create<vesk::CURI>(vesk::getGlobal<vesk::ISystem>()->getExecutableURI().get(),
                                                       static_cast<const vesk::IURI*>(&file));
    return toWx(vesk::pathFromURI(uri.get(), false));
}

}  // namespace

CMovieDiscHandler::CMovieDiscHandler(uint64_t decoderMask, uint64_t encoderMask, const wxString& module)
    : m_decoderMask(decoderMask), m_encoderMask(encoderMask) {
    const wxString path = libraryPath(module);
    m_library = vesk::getGlobal<vesk::IDynamicLibraryLoader>()->loadLibrary(fromWx(path));
    // Throwing here means that no handler comes into being without a loaded engine.
    if (!m_library || !m_library->isLoaded())
        throw CError(CError::kPluginLoad, wxString::Format("Could not load %s", path.empty() ? module : path));
    // The mask setters are optional exports.
    if (void* setter = m_library->getSymbol(vesk::String("MovieDisc_SetAllowedEncoderCodecs")))
        reinterpret_cast<MovieDisc_SetAllowedEncoderCodecs_t>(setter)(encoderMask);
    // Looked up directly and not through require(), which would throw for an engine that lacks the
    // export.
    if (void* setter = m_library->getSymbol(vesk::String("MovieDisc_SetAllowedDecoderCodecs")))
        reinterpret_cast<MovieDisc_SetAllowedDecoderCodecs_t>(setter)(decoderMask);
}

CMovieDiscHandler::~CMovieDiscHandler() { m_library.reset(); }

// Runs anew for each call made through entry(), so an export the engine lacks is noticed when it
// is needed and not at loading. entry() casts the result unchecked: the function type named there
// must match the export.
void* CMovieDiscHandler::require(const char* name) const {
    void* symbol = m_library ? m_library->getSymbol(vesk::String(name)) : nullptr;
    if (!symbol)
        throw CError(CError::kPluginLoad, wxString::Format("Could not find function in dll: Functionname: %s", name));
    return symbol;
}

bool CMovieDiscHandler::checkGraphicsAdapter() {
    return entry<MovieDisc_checkGraphicsAdapter_t>("MovieDisc_checkGraphicsAdapter")();
}

void CMovieDiscHandler::setGraphicsAdapter(int adapter) {
    entry<MovieDisc_setGraphicsAdapter_t>("MovieDisc_setGraphicsAdapter")(adapter);
}

void CMovieDiscHandler::setFocusWindow(void* window) {
    entry<MovieDisc_setFocusWindow_t>("MovieDisc_setFocusWindow")(window);
}

// The text is copied into a wxString at once, because the engine's own text is good only until its
// next call. Null gives an empty string.
wxString CMovieDiscHandler::getGraphicsInfo() {
    const char* text = entry<MovieDisc_getGraphicsInfo_t>("MovieDisc_getGraphicsInfo")();
    return text ? wxString::FromUTF8(text) : wxString();
}

wxString CMovieDiscHandler::getDecodeInfoStoreXMLDebugInfo() {
    const char* text =
        entry<MovieDisc_getDecodeInfoStoreXMLDebugInfo_t>("MovieDisc_getDecodeInfoStoreXMLDebugInfo")(0);
    return text ? wxString::FromUTF8(text) : wxString();
}

// The list is emptied before the kind is checked, so an unknown kind leaves no stale entries. The
// rows of the table are indexed by kind and must keep their order.
void CMovieDiscHandler::getSupportedExtensions(int kind, wxArrayString& extensions) {
    static const std::vector<const char*> lists[] = {
        // OGG Vorbis too: the media framework decodes it as it does the others.
        {".mp3", ".wma", ".wav", ".tvlaudio", ".ogg"},
        {".wmv", ".avi", ".mpeg", ".mpg", ".vob", ".asf"},
        {".bmp", ".ico", ".jpg", ".jif", ".jpeg", ".jpe", ".png", ".tga", ".tif", ".tiff", ".gif", ".psd"},
    };
    extensions.Clear();
    if (kind < 0 || kind >= int(std::size(lists))) return;
    for (const char* extension : lists[kind]) extensions.Add(extension);
}

vesk::P<CMovieDiscHandlerDisplaySystemInfo> CMovieDiscHandler::queryDisplayInfo() const {
    const auto context = serviceContext();
    moviedisc::IDisplayInfo* info = entry<MovieDisc_queryDisplayInfo_t>("MovieDisc_queryDisplayInfo")(
        0, context->getTvNorm(), context->getAspectMode());
    // This branch does not fall through: throwMovieDiscError() never returns, so the wrapper below
    // gets a non-null object.
    if (!info) {
        // The engine's texts live only until its next call: copied before the object goes.
        moviedisc::IError* error = entry<MovieDisc_getLastError_t>("MovieDisc_getLastError")();
        const int32_t code = error ? error->getCode() : CError::kUnknown;
        const wxString text = error && error->getString() ? wxString::FromUTF8(error->getString()) : wxString();
        if (error) error->release();
        throwMovieDiscError(code, text);
    }
    return vesk::create<CMovieDiscHandlerDisplaySystemInfo>(info);
}

// The flags are bits and combine: 3 demands that both decoders are free, 0 lets everything but
// null through. Information without a decoder element counts as not free, so flag 2 also turns
// away a file with no audio decoder.
vesk::P<CMovieDiscHandlerMovieInfo> CMovieDiscHandler::acceptable(const vesk::P<CMovieDiscHandlerMovieInfo>& info,
                                                                  int flags) {
    if (!info) return nullptr;
    if ((flags & 1) && !info->isVideoDecoderLicenseFree()) return nullptr;
    if ((flags & 2) && !info->isAudioDecoderLicenseFree()) return nullptr;
    return info;
}

// Unlike queryDisplayInfo(), this gives null and no exception when the engine returns nothing; a
// missing export still throws.
vesk::P<CMovieDiscHandlerMovieInfo> CMovieDiscHandler::readMediaInfoEx(const char* utf8Uri, int previewWidth,
                                                                       int previewHeight, double time, int flags,
                                                                       moviedisc::IDecoderProgress* progress) const {
    moviedisc::MediaInfoRequest request{};
    request.size = int32_t(sizeof(request));
    request.uri = utf8Uri;
    request.previewWidth = previewWidth;
    request.previewHeight = previewHeight;
    request.flags = flags;
    request.time = time;
    request.progress = progress;
    moviedisc::IMediaInfo* engineInfo = entry<MovieDisc_readMediaInfoEx_t>("MovieDisc_readMediaInfoEx")(&request);
    if (!engineInfo) return nullptr;
    const char* xml = engineInfo->getXML();
    auto info = vesk::create<CMovieDiscHandlerMovieInfo>(wxString::FromUTF8(xml ? xml : ""), previewWidth, previewHeight);
    int32_t width = 0, height = 0;
    if (const uint8_t* preview = engineInfo->getPreviewBitmap(&width, &height); preview && width > 0 && height > 0)
        info->setPreview(preview, width, height);
    // Released only after the XML and the picture are copied, since both pointers were obtained
    // from this object.
    engineInfo->release();
    // The flags went to the engine too; here they are checked against the parsed fields.
    return acceptable(info, flags);
}

double CMovieDiscHandler::NormalizeAnalyze(const char* utf8Uri) const {
    return entry<MovieDisc_NormalizeAnalyze_t>("MovieDisc_NormalizeAnalyze")(utf8Uri, 0, 0);
}

}  // namespace med
