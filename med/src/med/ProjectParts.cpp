/*
 * Implements the parts a project is made of: caption settings, narration recordings, crop values,
 * credits, music and subtitle text styles. Credits travel to and from project XML, with names in
 * tables whose index is the stored number. A music item finds its duration and, if asked, its
 * volume while it is constructed, through replaceable functions or the media engine; the music
 * manager later hands these values to a tracklist writer. Engine access and subtitle styles go
 * through the global application.
 */
#include "med/ProjectParts.h"

#include <mutex>

#include "med/DivadAvidavApp.h"
#include "med/Error.h"
#include "med/Helpers.h"
#include "med/Managers.h"
#include "med/ProjectXml.h"
#include "med/MovieDiscHandler.h"
#include "med/TracklistWriter.h"
#include "wxutil/Utils.h"
#include "moviedisc/infilexml/Filters.h"

namespace med {

using namespace projectxml;

// ---- managers the application holds

vesk::P<CPluginItem> transitionWithTextId(const CPluginManager& plugins, const wxString& name) {
    // The first transition with this text ID wins; null means that none has it.
    for (int i = 0; i < plugins.getTransitionCount(); ++i)
        if (auto transition = plugins.getTransition(i); transition->getTextId() == name) return transition;
    return nullptr;
}

namespace {

// The index is the position number, row by row, so tp_center is 4. Both conversions below use this
// table, so reordering it changes what saved names mean.
const char* const kTextPositionNames[9] = {"tp_topLeft",    "tp_topCenter",   "tp_topRight",
                                           "tp_centerLeft", "tp_center",      "tp_centerRight",
                                           "tp_bottomLeft", "tp_bottomCenter", "tp_bottomRight"};

}  // namespace

CTextEffect::CTextEffect() { reset(); }

// GTK cannot read the designed native description: swiss family, 12 pt, normal ("Arial" is Liberation Sans
// through the repository's fontconfig alias).
wxFont CTextEffect::defaultFont() {
    return wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false);
}

// Clears the changed flag too, so a reset does not count as a change. The position keeps its
// value.
void CTextEffect::reset() {
    m_show = m_date = m_fileName = m_dimensions = false;
    m_changed = false;
    m_colour = *wxBLACK;
    m_font = defaultFont();
}

// Unknown or empty names give 8, bottom right.
int CTextEffect::positionFromName(const wxString& name) {
    for (int i = 0; i < 9; ++i)
        if (name == kTextPositionNames[i]) return i;
    return 8;
}

wxString CTextEffect::positionToName(int position) {
    // Numbers outside the table, such as -1 or 12, become the name of position 8.
    return kTextPositionNames[position >= 0 && position <= 7 ? position : 8];
}

// Compares name and extension without the folder, so of two equally named files in different
// folders the first listed is found; -1 means none.
int CRecordingManager::indexOf(const wxString& fullName) const {
    for (size_t i = 0; i < m_recordings.size(); ++i)
        if (m_recordings[i]->getFileName().GetFullName() == fullName) return int(i);
    return -1;
}

// Compares the whole path, unlike indexOf, so equally named files from different folders can both
// be listed.
void CRecordingManager::addRecording(const vesk::P<CMusicItem>& recording) {
    for (const auto& listed : m_recordings)
        if (listed->getFileName() == recording->getFileName()) return;
    m_recordings.push_back(recording);
}

// ---- parameter sets

namespace {

const char* const kCropNames[4] = {"clipX", "clipY", "clipWidth", "clipHeight"};

}  // namespace

// Names and values are paired by index, so both arrays must keep the same order.
void CPictureCropParams::addToFilter(moviedisc::infilexml::CFilter* filter) {
    const double values[4] = {m_x, m_y, m_w, m_h};
    for (int i = 0; i < 4; ++i) filter->addFloatParameter(fromWx(kCropNames[i]), values[i]);
}

// ---- credits

namespace {

// The index is the background number that writeXml and readXml exchange; the conditions on 0, 1
// and 2 there depend on this order.
const char* const kBackgroundNames[4] = {"bt_image", "bt_singlecolor", "bt_gradient", "bt_transparent"};

// Throws only if the attribute is absent; an empty value is passed on.
wxString required(const wxXmlNode* element, const char* name) {
    wxString value;
    if (!element->GetAttribute(name, &value))
        throw CError(CError::kProjectXml, wxString::Format("CCreditsWizardResult::readXml missing \"%s\"", name));
    return value;
}

}  // namespace

// The documents are cloned instead of shared, so editing the copy's documents leaves the source's
// alone.
CCreditsWizardResult::CCreditsWizardResult(const CCreditsWizardResult& other)
    : vesk::CObject(),
      m_type(other.m_type),
      m_direction(other.m_direction),
      m_position(other.m_position),
      m_background(other.m_background),
      m_colour(other.m_colour),
      m_image(other.m_image),
      m_fadeInOut(other.m_fadeInOut),
      m_duration(other.m_duration) {
    for (const auto& document : other.m_documents) m_documents.push_back(document->clone());
}

// Numbers outside 0..3 are written as a single colour, which is also what readXml assumes for
// unknown names.
wxString CCreditsWizardResult::backgroundTypeName(int type) {
    return type >= 0 && type < 4 ? kBackgroundNames[type] : kBackgroundNames[1];
}

// Values outside the known ones are written as the default: scrolling, bottom to top, at the
// beginning.
void CCreditsWizardResult::writeXml(wxXmlNode* element) const {
    setAttribute(element, "type", m_type == 1 ? "ct_fading" : "ct_scrolling");
    setAttribute(element, "background", backgroundTypeName(m_background));
    setAttribute(element, "direction", m_direction == 1 ? "cd_topToBottom" : "cd_bottomToTop");
    static const char* const positions[3] = {"cp_begin", "cp_end", "cp_timestamp"};
    setAttribute(element, "position", positions[m_position >= 0 && m_position < 3 ? m_position : 0]);
    setAttribute(element, "duration", decimalText(m_duration));
    setAttribute(element, "fadeinout", booleanText(m_fadeInOut));
    // The image is written only for picture backgrounds, where readXml insists on it; the colour
    // only for the single colour and the gradient.
    if (m_background == 0) setAttribute(element, "imageuri", fileUriText(m_image));
    if (m_background == 1 || m_background == 2) setAttribute(element, "color", htmlColourText(m_colour));
    wxXmlNode* documents = appendElement(element, "documents");
    for (const auto& document : m_documents) {
        wxXmlNode* node = appendElement(documents, "document");
        // Each document gets a fresh resource store, and readXml does the same, so no document
        // depends on another's resources.
        auto store = vesk::create<graphics::CBase64Resources>();
        document->writeXml(node, store.get());
    }
}

// The four attributes and the documents element are checked before any member changes. The image
// URI is required only for a picture background and is checked after type, position, background
// and direction have been set.
void CCreditsWizardResult::readXml(const wxXmlNode* element) {
    const wxString type = required(element, "type");
    const wxString position = required(element, "position");
    const wxString background = required(element, "background");
    const wxString direction = required(element, "direction");
    const wxXmlNode* documents = firstChildElement(element, "documents");
    if (!documents)
        throw CError(CError::kProjectXml, "CCreditsWizardResult::readXml missing \"documents\"");
    m_type = type == "ct_fading" ? 1 : 0;
    m_position = position == "cp_end" ? 1 : position == "cp_timestamp" ? 2 : 0;
    m_background = 1;
    for (int i = 0; i < 4; ++i)
        if (background == kBackgroundNames[i]) m_background = i;
    m_direction = direction == "cd_topToBottom" ? 1 : 0;
    if (m_background == 0) m_image = fileOfUriText(required(element, "imageuri"));
    // Duration, fading and colour are optional: 3, true and black stand in for them.
    m_duration = readDecimal(element, "duration", 3);
    m_fadeInOut = readBoolean(element, "fadeinout", true);
    const wxColour colour = colourFromText(readText(element, "color", "#000000"));
    m_colour = colour.IsOk() ? colour : *wxBLACK;
    // Reading replaces the documents held so far instead of adding to them.
    m_documents.clear();
    for (wxXmlNode* child = documents->GetChildren(); child; child = child->GetNext()) {
        // Whitespace between elements arrives as text nodes and is skipped, as are elements with
        // other names.
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "document") continue;
        auto document = vesk::create<graphics::CGraphicDocument>();
        auto store = vesk::create<graphics::CBase64Resources>();
        document->readXml(child, store.get());
        m_documents.push_back(document);
    }
}

// ---- music

namespace {

// Guards both functions below, not only the duration source.
std::mutex g_durationSourceLock;
CMusicItem::DurationSource g_durationSource;
CMusicItem::VolumeAnalysis g_volumeAnalysis;

// Gives 0 without an application or engine handler, or if the engine cannot read the file. Flags
// of 0 switch the licence filter off, so a restricted decoder does not hide the duration.
double engineDuration(const wxFileName& file) {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app || !app->getMovieDiscHandler()) return 0;
    const wxString uri = wxutil::pathToURI(file.GetFullPath());
    // The temporary UTF-8 buffer lives until the end of this statement, which covers the whole
    // engine call.
    auto info = app->getMovieDiscHandler()->readMediaInfoEx(uri.utf8_str().data(), 0, 0, 0, 0, nullptr);
    return info ? info->getDuration() : 0;
}


}  // namespace

// Affects items constructed from now on; existing ones keep their duration. An empty function
// brings back the engine.
void CMusicItem::setDurationSource(DurationSource source) {
    std::lock_guard<std::mutex> lock(g_durationSourceLock);
    g_durationSource = std::move(source);
}

void CMusicItem::setVolumeAnalysis(VolumeAnalysis analysis) {
    std::lock_guard<std::mutex> lock(g_durationSourceLock);
    g_volumeAnalysis = std::move(analysis);
}

// Measuring happens here, so constructing an item can take as long as reading its file.
CMusicItem::CMusicItem(const wxFileName& file, double start, double volumeFactor)
    : m_file(file), m_displayName(file.GetName()), m_location(wxutil::pathToURI(file.GetFullPath())), m_start(start),
      m_volume(volumeFactor), m_duration(0) {
    DurationSource source;
    VolumeAnalysis analysis;
    {
        // The functions are copied under the lock and called after it is released. A slow analysis
        // thus blocks nobody, and a function that itself creates a music item does not deadlock.
        std::lock_guard<std::mutex> lock(g_durationSourceLock);
        source = g_durationSource;
        analysis = g_volumeAnalysis;
    }
    m_duration = source ? source(file) : engineDuration(file);
    // Project files keep an automatic factor as it was written until the program's analysis is wired in.
    if (analysis && !(volumeFactor >= 0 && volumeFactor <= 2)) {
        // Reached for factors outside 0..2, such as -1, and for NaN, which fails both comparisons;
        // 1.5 is kept without analysis.
        const double analysed = analysis(file);
        // Only the upper end is limited: an analysed 3.2 becomes 2.
        m_volume = analysed > 2 ? 2 : analysed;
    }
}

// Starts from the default constructor and copies the fields, so the file is neither measured nor
// analysed again.
vesk::P<CMusicItem> CMusicItem::clone() const {
    vesk::P<CMusicItem> copy(new CMusicItem());
    copy->m_file = m_file;
    copy->m_displayName = m_displayName;
    copy->m_location = m_location;
    copy->m_start = m_start;
    copy->m_volume = m_volume;
    copy->m_duration = m_duration;
    return copy;
}

// Finds the item by identity, not by file, so another item of the same file stays. The search runs
// from the end and removes one entry; null or an unlisted item gives false.
bool CMusicManager::removeItem(const CMusicItem* item) {
    if (!item) return false;
    for (size_t i = m_items.size(); i-- > 0;)
        if (m_items[i].get() == item) {
            m_items.erase(m_items.begin() + long(i));
            return true;
        }
    return false;
}

// Items are passed in list order, followed once by the settings that apply to the music as a
// whole.
void CMusicManager::writeTo(ITracklistWriter& writer) const {
    for (const auto& item : m_items)
        writer.addMusic(item->getFile(), item->getFromPosition(), item->getDuration(), item->getVolumeFactor());
    writer.setFlags(m_onStartCredits, m_onEndCredits, m_fadeInOut, m_crossfade);
}

void CMusicManager::logItems() const {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app) return;
    app->log("MusicManager items:");
    for (const auto& item : m_items)
        app->log(wxString::Format("%s [%2.2f s]", item->getLocation(), item->getDuration()));
}

// A plain sum of the durations: crossfades and start positions are not subtracted, and an empty
// list gives 0.
double CMusicManager::getTotalDuration() const {
    double total = 0;
    for (const auto& item : m_items) total += item->getDuration();
    return total;
}

// ---- subtitle texts

wxRichTextBuffer* CCreateRichTextBufferFactory::createBuffer(const wxRichTextBuffer* source) {
    // A copy keeps the source's own style.
    if (source) return new wxRichTextBuffer(*source);
    // The caller owns the new buffer in either case; only one made without a source takes the
    // basic style.
    auto* buffer = new wxRichTextBuffer;
    buffer->SetBasicStyle(getBasicStyle());
    return buffer;
}

wxRichTextAttr CCreateRichTextBufferFactory::getBasicStyle() {
    // The graphics' normal paragraph style, in the application's subtitle font.
    wxRichTextAttr style = graphics::getDefaultRichTextBufferFactory()->getBasicStyle();
    // Lays the attributes set in the subtitle font over the graphics' style and leaves the others
    // as they were. The application must exist.
    style.Apply(vesk::getGlobal<CDivadAvidavApp>()->getDefaultSubtitleFont());
    return style;
}

// The counterpart of getBasicStyle: the style goes to the application, where that method looks up
// the subtitle font.
void CCreateRichTextBufferFactory::storeBasicStyle(const wxRichTextAttr& style) {
    vesk::getGlobal<CDivadAvidavApp>()->setDefaultSubtitleFont(style);
}

}  // namespace med
