#include "graphics/Animation.h"

#include <tbb/task_group.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "graphics/Xml.h"
#include "graphics/ZipResources.h"

// oneTBB is not built for ThreadSanitizer, which then cannot see that a task_group's task starts after
// the GUI thread made it: a TSan build is told so.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace graphics::animation {

namespace {

#if defined(__SANITIZE_THREAD__)
// One address for every task: a task cannot read its own captures before it has taken over.
char g_taskHandOver;
#endif

inline void handOver() {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(&g_taskHandOver);
#endif
}

inline void takeOver() {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(&g_taskHandOver);
#endif
}

std::function<uint32_t()>& tickSource() {
    static std::function<uint32_t()> source;
    return source;
}

int64_t packSize(const wxSize& size) { return (int64_t(size.x) << 32) | uint32_t(size.y); }

// All decimal digits of the name, in order; saturates instead of overflowing.
int64_t frameNumber(const wxString& name) {
    int64_t n = 0;
    for (const wxUniChar c : name)
        if (c >= '0' && c <= '9') n = n > (INT64_MAX - 9) / 10 ? INT64_MAX : n * 10 + (c - '0');
    return n;
}

// Children of the node that are elements: what a stored "count" can at most mean.
int elementChildren(const wxXmlNode* node) {
    int n = 0;
    for (const wxXmlNode* c = node ? node->GetChildren() : nullptr; c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE) ++n;
    return n;
}

std::vector<vesk::P<IAnimation>>& kinds() {
    static std::vector<vesk::P<IAnimation>> registry;
    return registry;
}

}  // namespace

uint32_t getTickCount() {
    if (tickSource()) return tickSource()();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void setTickSource(std::function<uint32_t()> source) { tickSource() = std::move(source); }

struct CAnimation::CTasks {
    tbb::task_group group;
};

CAnimation::CAnimation(int delay)
    : m_delay(delay),
      m_frameSize(std::make_shared<std::atomic<int64_t>>(packSize(wxSize(-1, -1)))),
      m_tasks(std::make_unique<CTasks>()) {}

CAnimation::~CAnimation() {
    dropPending();
    m_scaledFrames.clear();
    m_frames.clear();
    m_ownedFrames.clear();
}

void CAnimation::dropPending() {
    // Running tasks finish before their frames may change.
    m_tasks->group.wait();
    takeOver();
    m_pendingFrames.clear();
}

bool CAnimation::next() {
    if (m_currentIndex + 1 >= int(m_frames.size())) return false;
    ++m_currentIndex;
    return true;
}

int CAnimation::getDelay() {
    if (m_delay > 0) return m_delay;
    // Without frames there is nothing to share a second between.
    return m_frames.empty() ? 1000 : 1000 / int(m_frames.size());
}

void CAnimation::clear() {
    dropPending();
    m_scaledFrames.clear();
    m_frames.clear();
    m_ownedFrames.clear();
    m_currentIndex = 0;
}

int CAnimation::getWidth() { return m_frames.empty() || !m_frames[0] ? -1 : m_frames[0]->GetWidth(); }

int CAnimation::getHeight() { return m_frames.empty() || !m_frames[0] ? -1 : m_frames[0]->GetHeight(); }

void CAnimation::addFrame(wxBitmap* bitmap, bool takeOwnership) {
    dropPending();
    m_frames.push_back(bitmap);
    if (takeOwnership) m_ownedFrames.emplace_back(bitmap);
    m_frameSize->store(packSize(wxSize(-1, -1)));
    m_scaledFrames.clear();
}

void CAnimation::setFrameSize(const wxSize& size) {
    if (packSize(size) == m_frameSize->load()) return;
    m_frameSize->store(packSize(size));
    dropPending();
    m_scaledFrames.clear();
    m_scaledFrames.resize(m_frames.size());
    for (wxBitmap* frame : m_frames) {
        // wx reference counts are not atomic: the task holds the only reference to its pixels and lets
        // it go before it answers, and its answer shares them with nothing. Bitmaps stay on the GUI
        // thread.
        auto image = frame && frame->IsOk() ? std::make_unique<wxImage>(frame->ConvertToImage().Copy()) : nullptr;
        auto task = std::make_shared<std::packaged_task<std::unique_ptr<wxImage>()>>(
            [image = std::move(image), size, current = m_frameSize]() mutable -> std::unique_ptr<wxImage> {
                const std::unique_ptr<wxImage> source = std::move(image);
                // Sizes come from documents: beyond the cap the stored frame is drawn stretched instead.
                if (current->load() != packSize(size) || !source || !source->IsOk() || size.x <= 0 ||
                    size.y <= 0 || int64_t(size.x) * size.y > kMaxScaledPixels)
                    return nullptr;
                // At the frame's own size the answer is the source itself: it is alone once the source
                // has gone at the return.
                return std::make_unique<wxImage>(source->Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
            });
        m_pendingFrames.push_back(task->get_future());
        handOver();
        m_tasks->group.run([task] {
            takeOver();
            (*task)();
            handOver();
        });
        ++m_tasksStarted;
    }
}

wxBitmap* CAnimation::frameAt(int index) {
    if (index < 0 || index >= int(m_frames.size())) return nullptr;
    // Before any size was announced, the stored frame itself.
    if (size_t(index) >= m_pendingFrames.size() || size_t(index) >= m_scaledFrames.size()) return m_frames[index];
    std::unique_ptr<wxBitmap>& slot = m_scaledFrames[index];
    if (!slot) {
        // Raises std::future_error "no state" for a result already taken.
        const std::unique_ptr<wxImage> image = m_pendingFrames[index].get();
        slot = std::make_unique<wxBitmap>(image && image->IsOk() ? wxBitmap(*image, 32) : wxBitmap());
    }
    // A frame that was not scaled (an outdated or oversized request) is shown as stored.
    return slot->IsOk() ? slot.get() : m_frames[index];
}

void CAnimation::paint(TEffectGraphicsContext* gc, const CRectD& rect) {
    if (m_frames.empty() || !gc) return;
    gc->PushState();
    gc->setInterpolation(-1);
    setFrameSize(wxSize(truncToInt(rect.width), truncToInt(rect.height)));
    wxBitmap* bitmap = m_playing ? getCurrentFrame() : getFirstFrame();
    if (bitmap && bitmap->IsOk()) gc->DrawBitmap(*bitmap, rect.x, rect.y, rect.width, rect.height);
    gc->PopState();
}

vesk::P<IAnimation> CAnimation::newInstance() { return vesk::create<CAnimation>(-1); }

bool CAnimation::loadPackage(const wxFileName& fileName, int maxWidth, int maxHeight) {
    clear();
    wxLogNull quiet;
    wxFileInputStream file(fileName.GetFullPath());
    if (!file.IsOk()) return false;
    wxZipInputStream zip(file, wxConvUTF8);
    auto catalogue = vesk::create<CZipCatalogue>(zip);
    int delay = 0;
    std::vector<std::pair<int64_t, const wxZipEntry*>> candidates;
    for (int i = 0, n = catalogue->getEntryCount(); i < n; ++i) {
        const wxZipEntry& entry = catalogue->getEntry(i);
        if (entry.GetName(wxPATH_NATIVE) == "animation.xml") {
            const std::vector<unsigned char>* bytes = catalogue->readEntry("animation.xml");
            if (!bytes) continue;
            wxXmlDocument document;
            wxMemoryInputStream in(bytes->data(), bytes->size());
            if (document.Load(in, "UTF-8") && document.GetRoot()) xml::readInt(document.GetRoot(), "delay", &delay);
        } else {
            candidates.emplace_back(frameNumber(entry.GetName(wxPATH_NATIVE)), &entry);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [number, entry] : candidates) {
        if (!catalogue->openEntry(*entry)) continue;
        wxBitmap* bitmap = catalogue->loadImage(entry->GetName(wxPATH_NATIVE), wxSize(maxWidth, maxHeight));
        if (!bitmap) continue;
        m_frames.push_back(bitmap);
        m_ownedFrames.emplace_back(bitmap);
        m_frameSize->store(packSize(wxSize(-1, -1)));
    }
    if (delay > 0) m_delay = delay;
    return !m_frames.empty();
}

void CAnimation::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    xml::writeInt(node, "count", int(m_frames.size()));
    xml::writeInt(node, "delay", m_delay);
    xml::writeBool(node, "loop", m_loop);
    if (!store) return;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        if (!m_frames[i]) continue;
        // Frames go as JPEG, or JNG with transparency, whatever the store keeps otherwise.
        const bool lossless = store->isLossless();
        store->setLossless(false);
        store->storeBitmap(node, wxString::Format("frame%d", int(i)), *m_frames[i], wxFileName());
        store->setLossless(lossless);
    }
}

void CAnimation::readXml(wxXmlNode* node, IResourceInputStore* store) {
    int count = 0;
    xml::readInt(node, "count", &count);
    xml::readInt(node, "delay", &m_delay);
    xml::readBool(node, "loop", &m_loop);
    // A stored count means no more frames than the node has children.
    count = std::min(count, elementChildren(node));
    for (int i = 0; i < count; ++i) {
        wxFileName file;
        wxBitmap* bitmap = store ? store->loadBitmap(node, wxString::Format("frame%d", i), &file) : nullptr;
        // A frame that does not load keeps its place: later frames keep their indexes.
        if (!bitmap) bitmap = new wxBitmap();
        m_frames.push_back(bitmap);
        m_ownedFrames.emplace_back(bitmap);
    }
    m_frameSize->store(packSize(wxSize(-1, -1)));
    dropPending();
    m_scaledFrames.clear();
}

void registerAnimationKind(const vesk::P<IAnimation>& prototype) {
    if (prototype) kinds().push_back(prototype);
}

vesk::P<IAnimation> createAnimationByKind(const wxString& kindName) {
    for (const auto& prototype : kinds())
        if (prototype->getKindName() == kindName) return prototype->newInstance();
    return nullptr;
}

int CAnimationPainter::getRemaining(IAnimation* animation) {
    const int delay = animation ? animation->getDelay() : 0;
    if (m_lastChange == 0) return delay;
    const int64_t elapsed = int64_t(uint32_t(getTickCount() - m_lastChange));
    return elapsed < delay ? int(delay - elapsed) : 1;
}

void CAnimationPainter::paint(IAnimation* animation, bool loop, wxDC& dc, const CPointD& position) {
    if (!animation) return;
    const auto draw = [&] {
        if (wxBitmap* frame = animation->getCurrentFrame(); frame && frame->IsOk())
            dc.DrawBitmap(*frame, truncToInt(position.x), truncToInt(position.y), false);
    };
    if (animation == m_current.get()) {
        if (getRemaining(animation) > 1) {
            draw();
            return;
        }
        if (!animation->next() && loop) animation->rewind();
    } else {
        m_current = vesk::P<IAnimation>::share(animation);
    }
    m_lastChange = getTickCount();
    if (m_lastChange == 0) m_lastChange = 1;
    draw();
}

}  // namespace graphics::animation
