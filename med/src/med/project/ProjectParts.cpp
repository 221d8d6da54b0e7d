/*
 * Supplies parts the project uses around the timeline: text effect defaults, crop parameters for
 * the filter, music items with their list, and the rich text buffers of subtitles. The largest
 * share is finding a song's length and volume. A CMusicItem gets its length at once, but on the
 * GUI thread it leaves a volume analysis to CVolumeAnalysisQueue, whose worker sends the result
 * back through the application's event loop. The sources of both values can be replaced; they are
 * shared by all items and guarded by one lock.
 */
#include "med/project/ProjectParts.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <wx/app.h>
#include <wx/thread.h>

#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/Managers.h"
#include "med/project/ProjectXml.h"
#include "med/services/MovieDiscHandler.h"
#include "med/project/TracklistWriter.h"
#include "wxutil/Utils.h"
#include "moviedisc/infilexml/Filters.h"

namespace med {

using namespace projectxml;

// ---- managers the application holds

vesk::P<CPluginItem> transitionWithTextId(const CPluginManager& plugins, const wxString& name) {
    for (int i = 0; i < plugins.getTransitionCount(); ++i)
        if (auto transition = plugins.getTransition(i); transition->getTextId() == name) return transition;
    return nullptr;
}

namespace {

// The index is the position number, row by row from the top left: 5 is row 1, column 2,
// "tp_centerRight". The last entry, 8, also stands in for unknown names and numbers.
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

void CTextEffect::reset() {
    m_show = m_date = m_fileName = m_dimensions = false;
    m_changed = false;
    m_colour = *wxBLACK;
    m_font = defaultFont();
}

int CTextEffect::positionFromName(const wxString& name) {
    for (int i = 0; i < 9; ++i)
        if (name == kTextPositionNames[i]) return i;
    return 8;
}

wxString CTextEffect::positionToName(int position) {
    return kTextPositionNames[position >= 0 && position <= 7 ? position : 8];
}

// ---- parameter sets

namespace {

// These names must stay the same as those readXml and writeXml use for the stored clip, in the
// order x, y, width, height.
const char* const kCropNames[4] = {"clipX", "clipY", "clipWidth", "clipHeight"};

}  // namespace

void CPictureCropParams::addToFilter(moviedisc::infilexml::CFilter* filter) {
    const double values[4] = {m_x, m_y, m_w, m_h};
    for (int i = 0; i < 4; ++i) filter->addFloatParameter(fromWx(kCropNames[i]), values[i]);
}

// ---- music

namespace {

// Guards both functions below, the volume analysis as well as the duration source.
std::mutex g_durationSourceLock;
CMusicItem::DurationSource g_durationSource;
CMusicItem::VolumeAnalysis g_volumeAnalysis;

double engineDuration(const wxFileName& file) {
    // Without an application or a disc engine the length is 0, which hasDuration() reports as
    // unknown.
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app || !app->getMovieDiscHandler()) return 0;
    const wxString uri = wxutil::pathToURI(file.GetFullPath());
    return musicDurationOf(app->getMovieDiscHandler()->readMediaInfoEx(uri.utf8_str().data(), 0, 0, 0, 2, nullptr));
}

// Held by value: on the analysis worker the program may be ending meanwhile.
double engineVolume(const wxFileName& file) {
    const vesk::P<CDivadAvidavApp> app = vesk::getGlobal<CDivadAvidavApp>();
    const vesk::P<CMovieDiscHandler> engine = app ? app->getMovieDiscHandler() : nullptr;
    if (!engine) return 0;
    const wxString uri = wxutil::pathToURI(file.GetFullPath());
    return engine->NormalizeAnalyze(uri.utf8_str().data());
}

}  // namespace

// One worker for the analyses asked on the GUI thread, one file after another; the GUI thread hands each
// result to its item. Analyses still waiting at the program's end are dropped.
class CVolumeAnalysisQueue {
public:
    static CVolumeAnalysisQueue& instance() {
        static CVolumeAnalysisQueue queue;
        return queue;
    }
    ~CVolumeAnalysisQueue() {
        {
            // The stop flag changes under the lock, so the worker cannot miss it between testing
            // its condition and going to sleep.
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
            m_waiting.clear();
        }
        m_changed.notify_all();
        // Joined after the lock is released, since the worker needs the lock to see the flag. An
        // analysis already running is waited for.
        if (m_worker.joinable()) m_worker.join();
    }
    void add(vesk::P<CMusicItem> item, wxFileName file, CMusicItem::VolumeAnalysis analysis) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_waiting.push_back({std::move(item), std::move(file), std::move(analysis)});
        // The thread starts with the first job, so a program that asks for no analysis has no
        // worker. The new thread waits for the lock held here.
        if (!m_worker.joinable()) m_worker = std::thread([this] { run(); });
        m_changed.notify_all();
    }

private:
    struct SJob {
        // The job holds its own reference, so the item is still there when the result arrives,
        // even if the music list has dropped it.
        vesk::P<CMusicItem> item;
        wxFileName file;
        CMusicItem::VolumeAnalysis analysis;
    };
    void run() {
        for (;;) {
            SJob job;
            {
                // The lock covers only taking the job. Held during the analysis, it would block
                // the GUI thread in add() for as long as a song takes to read.
                std::unique_lock<std::mutex> lock(m_lock);
                m_changed.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
                if (m_stop) return;
                job = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
            // An exception leaves 0, which takeAnalysedVolume treats as a failed analysis. If it
            // left the thread function, it would end the program.
            double analysed = 0;
            try {
                analysed = job.analysis(job.file);
            } catch (...) {
            }
            std::lock_guard<std::mutex> lock(m_lock);
            // The flag is tested again because the end of the program may have begun during the
            // analysis; the result is dropped then.
            if (m_stop || !wxTheApp) return;
            // The item is changed on the GUI thread and not here, so its volume fields need no
            // lock.
            wxTheApp->CallAfter([item = std::move(job.item), analysed] { item->takeAnalysedVolume(analysed); });
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<SJob> m_waiting;
    std::thread m_worker;
    bool m_stop = false;
};

double musicDurationOf(const vesk::P<CMovieDiscHandlerMovieInfo>& info) {
    if (!info) return 0;
    // The flag is only ever set here: a later file with a good decoder does not clear it.
    if (info->isDmoUsed())
        if (const auto& app = vesk::getGlobal<CDivadAvidavApp>()) app->setPoorAudioDecoder(true);
    return info->getDuration();
}

// An empty function brings back the disc engine. Items that already exist keep the length they
// were given.
void CMusicItem::setDurationSource(DurationSource source) {
    std::lock_guard<std::mutex> lock(g_durationSourceLock);
    g_durationSource = std::move(source);
}

void CMusicItem::setVolumeAnalysis(VolumeAnalysis analysis) {
    std::lock_guard<std::mutex> lock(g_durationSourceLock);
    g_volumeAnalysis = std::move(analysis);
}

CMusicItem::CMusicItem(const wxFileName& file, double start, double volumeFactor)
    : m_file(file), m_displayName(file.GetName()), m_location(wxutil::pathToURI(file.GetFullPath())), m_start(start),
      m_volume(volumeFactor), m_duration(0) {
    // Copied under the lock and called outside it, so a slow source does not hold up other threads
    // and may itself call the setters.
    DurationSource source;
    VolumeAnalysis analysis;
    {
        std::lock_guard<std::mutex> lock(g_durationSourceLock);
        source = g_durationSource;
        analysis = g_volumeAnalysis;
    }
    m_duration = source ? source(file) : engineDuration(file);
    // A NaN fails both comparisons and so asks for the analysis, just as -1 or 3 does.
    if (volumeFactor >= 0 && volumeFactor <= 2) return;
    if (!analysis) analysis = engineVolume;
    // The queue returns its result through wxTheApp, so without an application object, or on
    // another thread, the analysis runs right here and the constructor waits for it.
    if (wxThread::IsMain() && wxTheApp) {
        // A song is read whole: the window goes on meanwhile.
        m_volumePending = true;
        CVolumeAnalysisQueue::instance().add(vesk::P<CMusicItem>::share(this), file, std::move(analysis));
        return;
    }
    takeAnalysedVolume(analysis(file));
}

void CMusicItem::takeAnalysedVolume(double analysed) {
    m_volumePending = false;
    // The engine answers 0 for a file it could not analyse (a song not in place): the factor stays unknown,
    // to be analysed when the project is read again, and the song plays at its own level meanwhile.
    if (!(analysed > 0)) {
        // A given 5 becomes 2, while -1 stays -1 and makes the constructor ask again when it is
        // passed in later.
        if (m_volume > 2) m_volume = 2;
        return;
    }
    m_volume = analysed > 2 ? 2 : analysed;
}

vesk::P<CMusicItem> CMusicItem::clone() const {
    // The private constructor examines nothing, so copying a song does not read its file again. A
    // pending analysis still reports to the source item, and the copy keeps the factor held now.
    vesk::P<CMusicItem> copy(vesk::adopt(new CMusicItem()));
    copy->m_file = m_file;
    copy->m_displayName = m_displayName;
    copy->m_location = m_location;
    copy->m_start = m_start;
    copy->m_volume = m_volume;
    copy->m_duration = m_duration;
    return copy;
}

vesk::P<CMusicItem> CMusicItem::missing(const wxFileName& file, double start, double volumeFactor, double duration) {
    vesk::P<CMusicItem> item(vesk::adopt(new CMusicItem()));
    item->m_file = file;
    item->m_displayName = file.GetName();
    item->m_location = wxutil::pathToURI(file.GetFullPath());
    item->m_start = start;
    // Taken as given, even outside 0 to 2, because there is no file to analyse.
    item->m_volume = volumeFactor;
    item->m_duration = duration;
    return item;
}

bool CMusicManager::removeItem(const CMusicItem* item) {
    if (!item) return false;
    // Runs from the back and compares addresses: with A, B, A in the list, removing A leaves A, B.
    // The test comes before the decrement, so the unsigned index ends cleanly at 0.
    for (size_t i = m_items.size(); i-- > 0;)
        if (m_items[i].get() == item) {
            m_items.erase(m_items.begin() + long(i));
            return true;
        }
    return false;
}

void CMusicManager::writeTo(ITracklistWriter& writer) const {
    for (const auto& item : m_items)
        writer.addMusic(item->getFile(), item->getFromPosition(), item->getDuration(), item->getVolumeFactor());
    // The flags follow after the last song, so a writer has the whole list when they arrive.
    writer.setFlags(m_onStartCredits, m_onEndCredits, m_fadeInOut, m_crossfade);
}

void CMusicManager::logItems() const {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app) return;
    app->log("MusicManager items:");
    for (const auto& item : m_items)
        app->log(wxString::Format("%s [%2.2f s]", item->getLocation(), item->getDuration()));
}

double CMusicManager::getTotalDuration() const {
    double total = 0;
    // A plain sum of lengths: start positions and the crossfade do not enter, so songs of 180 and
    // 200 seconds give 380.
    for (const auto& item : m_items) total += item->getDuration();
    return total;
}

// ---- subtitle texts

wxRichTextBuffer* CCreateRichTextBufferFactory::createBuffer(const wxRichTextBuffer* source) {
    // A copy keeps the source's own style.
    if (source) return new wxRichTextBuffer(*source);
    // The buffer is returned as a plain pointer and not kept here, so deleting it is up to the
    // caller.
    auto* buffer = new wxRichTextBuffer;
    buffer->SetBasicStyle(getBasicStyle());
    return buffer;
}

wxRichTextAttr CCreateRichTextBufferFactory::getBasicStyle() {
    // The graphics' normal paragraph style, in the application's subtitle font.
    wxRichTextAttr style = graphics::getDefaultRichTextBufferFactory()->getBasicStyle();
    // Applied second, so the attributes set in the subtitle font win and the others keep the
    // graphics' paragraph style.
    style.Apply(vesk::getGlobal<CDivadAvidavApp>()->getDefaultSubtitleFont());
    return style;
}

void CCreateRichTextBufferFactory::storeBasicStyle(const wxRichTextAttr& style) {
    // The style is kept in the application and not in the factory, so another instance of this
    // factory starts from it too.
    vesk::getGlobal<CDivadAvidavApp>()->setDefaultSubtitleFont(style);
}

}  // namespace med
