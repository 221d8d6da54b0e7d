/*
 * Wraps the media engine's C interface in objects of the editor. The handler passes requests to
 * the engine, copies what it needs from the returned object and releases that object, except for
 * display information, which a wrapper keeps until it is destroyed. Media information arrives as
 * XML plus an optional preview bitmap; the movie info parses the first in its constructor and
 * receives the second through setPreview. A licence filter then decides whether the caller gets
 * the result or null.
 */
#include "med/MovieDiscHandler.h"

#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "med/DivadAvidavApp.h"
#include "quillmere/MovieDisc.h"

extern "C" {
void MovieDisc_SetAllowedDecoderCodecs(uint64_t mask);
void MovieDisc_SetAllowedEncoderCodecs(uint64_t mask);
moviedisc::IMediaInfo* MovieDisc_readMediaInfoEx(const moviedisc::MediaInfoRequest* request);
moviedisc::IDisplayInfo* MovieDisc_queryDisplayInfo(int32_t reserved, int32_t norm, int32_t aspect);
double MovieDisc_NormalizeAnalyze(const char* utf8Uri, int32_t a, int32_t b);
moviedisc::IError* MovieDisc_getLastError();
}

namespace med {

// The wrapper owns the engine object it was given, so this is the one release that belongs to it.
CMovieDiscHandlerDisplaySystemInfo::~CMovieDiscHandlerDisplaySystemInfo() {
    if (m_info) m_info->release();
    m_info = nullptr;
}

int CMovieDiscHandlerDisplaySystemInfo::getWidth() const { return m_info->getWidth(); }
double CMovieDiscHandlerDisplaySystemInfo::getAspectRatio() const { return m_info->getAspectRatio(); }
// The inverse of the frame rate: 25 frames per second give 0.04 seconds.
double CMovieDiscHandlerDisplaySystemInfo::getSecondsPerFrame() const { return 1.0 / m_info->getFrameRate(); }

namespace {

// Accepts a null node and returns null for it, so lookups can be chained without checking whether
// the parent element exists.
const wxXmlNode* firstChild(const wxXmlNode* node, const char* name) {
    for (const wxXmlNode* child = node ? node->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) return child;
    return nullptr;
}

// A null node or a missing attribute gives 0.
long integerOf(const wxXmlNode* node, const char* name) {
    long value = 0;
    if (node) node->GetAttribute(name).ToLong(&value);
    return value;
}

// Parses with the C locale, so "12.5" is read the same where the user's locale writes a decimal
// comma.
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
        // Keeps wx from reporting malformed XML to the user; the root then stays null and every
        // value below falls back to 0, false or empty text.
        wxLogNull quiet;
        wxStringInputStream in(xml);
        if (document.Load(in, "UTF-8") && document.GetRoot() && document.GetRoot()->GetName() == "media-info")
            root = document.GetRoot();
    }
    const wxXmlNode* video = firstChild(root, "video");
    const wxXmlNode* audio = firstChild(root, "audio");
    const wxXmlNode* videoDecode = firstChild(root, "decodeinfo-video");
    const wxXmlNode* audioDecode = firstChild(root, "decodeinfo-audio");
    m_width = int(integerOf(video, "width"));
    m_height = int(integerOf(video, "height"));
    // Media information without a video size takes the requested preview size instead, each side
    // on its own.
    if (m_width == 0) m_width = previewWidth;
    if (m_height == 0) m_height = previewHeight;
    m_decodedWidth = int(integerOf(videoDecode, "width"));
    m_decodedHeight = int(integerOf(videoDecode, "height"));
    m_audioDuration = decimalOf(audio, "duration");
    m_videoDuration = decimalOf(video, "duration");
    // A missing element or attribute counts as not licence-free.
    m_videoFree = integerOf(videoDecode, "licensefree") != 0;
    m_audioFree = integerOf(audioDecode, "licensefree") != 0;
    m_seek = integerOf(videoDecode, "seek-supported") != 0;
    // The audio decoder's answer replaces the video decoder's when there is one: video 1 and audio
    // 0 give false. Files without audio keep the video value.
    if (audioDecode) m_seek = integerOf(audioDecode, "seek-supported") != 0;
    m_videoDecoder = textOf(videoDecode, "decoder");
    m_videoModule = textOf(videoDecode, "dll");
    m_audioDecoder = textOf(audioDecode, "decoder");
    m_audioModule = textOf(audioDecode, "dll");
    m_aspect = textOf(videoDecode, "aspect-ratio");
    // Only this decoder's metadata is searched for the flag. The value may be a number or the word
    // "true", which integerOf alone would read as 0.
    if (m_audioDecoder == "customds.decoder")
        if (const wxXmlNode* metadata = firstChild(audioDecode, "metadata"))
            for (const wxXmlNode* item = metadata->GetChildren(); item; item = item->GetNext())
                if (item->GetType() == wxXML_ELEMENT_NODE && item->GetName() == "bool" &&
                    item->GetAttribute("key") == "dmoused")
                    m_dmoUsed = integerOf(item, "value") != 0 || item->GetAttribute("value").CmpNoCase("true") == 0;
    // Starts with a black image of the movie's size, or an invalid one if a side is not positive;
    // readMediaInfoEx replaces it when the engine delivers a picture.
    setPreview(nullptr, m_width, m_height);
}

// The buffer must hold width × height × 4 bytes without padding between rows; it is copied, so it
// may go afterwards.
void CMovieDiscHandlerMovieInfo::setPreview(const uint8_t* bgrx, int width, int height) {
    if (width <= 0 || height <= 0) {
        m_preview = wxImage();
        return;
    }
    m_preview = wxImage(width, height, true);
    if (!bgrx) return;
    unsigned char* rgb = m_preview.GetData();
    // Swaps blue and red and drops the fourth byte: 10, 20, 30, x becomes 30, 20, 10.
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i, rgb += 3, bgrx += 4)
        rgb[0] = bgrx[2], rgb[1] = bgrx[1], rgb[2] = bgrx[0];
}

CMovieDiscHandler::CMovieDiscHandler(uint64_t decoderMask, uint64_t encoderMask)
    : m_decoderMask(decoderMask), m_encoderMask(encoderMask) {
    MovieDisc_SetAllowedEncoderCodecs(encoderMask);
    MovieDisc_SetAllowedDecoderCodecs(decoderMask);
}

// Needs the global application for the TV norm and aspect mode; an engine failure leaves as an
// exception, not as null.
vesk::P<CMovieDiscHandlerDisplaySystemInfo> CMovieDiscHandler::queryDisplayInfo() const {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    moviedisc::IDisplayInfo* info = MovieDisc_queryDisplayInfo(0, app->getTvNorm(), app->getAspectMode());
    if (!info) {
        // The engine's texts live only until its next call: copied before the object goes.
        moviedisc::IError* error = MovieDisc_getLastError();
        const int32_t code = error ? error->getCode() : CError::kUnknown;
        const wxString text = error && error->getString() ? wxString::FromUTF8(error->getString()) : wxString();
        if (error) error->release();
        throwMovieDiscError(code, text);
    }
    // The wrapper takes over the engine object, so it is not released here.
    return vesk::create<CMovieDiscHandlerDisplaySystemInfo>(info);
}

vesk::P<CMovieDiscHandlerMovieInfo> CMovieDiscHandler::acceptable(const vesk::P<CMovieDiscHandlerMovieInfo>& info,
                                                                  int flags) {
    if (!info) return nullptr;
    // Bit 1 demands a licence-free video decoder and bit 2 an audio one; 3 demands both and 0 lets
    // every result through.
    if ((flags & 1) && !info->isVideoDecoderLicenseFree()) return nullptr;
    if ((flags & 2) && !info->isAudioDecoderLicenseFree()) return nullptr;
    return info;
}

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
    // The request only points to the URI and the progress object, so both must stay valid during
    // this call.
    moviedisc::IMediaInfo* engineInfo = MovieDisc_readMediaInfoEx(&request);
    if (!engineInfo) return nullptr;
    const char* xml = engineInfo->getXML();
    // The XML is turned into a wxString and the preview copied before the engine object that
    // supplied them is released.
    auto info = vesk::create<CMovieDiscHandlerMovieInfo>(wxString::FromUTF8(xml ? xml : ""), previewWidth, previewHeight);
    int32_t width = 0, height = 0;
    if (const uint8_t* preview = engineInfo->getPreviewBitmap(&width, &height); preview && width > 0 && height > 0)
        info->setPreview(preview, width, height);
    engineInfo->release();
    return acceptable(info, flags);
}

double CMovieDiscHandler::NormalizeAnalyze(const char* utf8Uri) const { return MovieDisc_NormalizeAnalyze(utf8Uri, 0, 0); }

}  // namespace med
