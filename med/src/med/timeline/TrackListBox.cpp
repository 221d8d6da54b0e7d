/*
 * Builds a movie's time line as a stack of rows and serves the item factories, time queries,
 * markers, copy and paste and thumbnail notices that work on it. A factory creates an item for one
 * row, works out its start and end, and adds it there. The picture row is the time base: its end
 * is the end of the whole list, and updateLayout hands it to the ruler before laying out.
 * Thumbnail results come back as events through ProcessEvent, which also swaps or removes pictures
 * that could not be opened. Kinds are told apart by dynamic_cast, so a derived item also counts as
 * its base.
 */
#include "med/timeline/TrackListBox.h"

#include <algorithm>
#include <cmath>

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/PluginItem.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/media/KMFVideoManager.h"
#include "med/services/Managers.h"
#include "med/services/MovieDiscHandler.h"
#include "med/services/SkinManager.h"
#include "med/timeline/SubtitlePosition.h"
#include "med/timeline/TrackListBoxButtons.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxTimelineRow.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"
#include "med/timeline/TracklistBoxCopyPaste.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "med/timeline/TrackListBoxMusicItem.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// For rows that need nothing but a fixed height; the pictures and the credits use it.
vesk::P<CDynamicRowListBoxRowImpl> standardRow(int height) {
    auto row = vesk::create<CDynamicRowListBoxRowImpl>();
    row->setHeight(height);
    return row;
}

// Gives null when the item is of another kind, so a caller can cast and test in a single if while
// walking a mixed row.
template <class T>
vesk::P<T> as(const vesk::P<CDynamicRowListBoxRowItem>& item) {
    return vesk::P<T>::share(dynamic_cast<T*>(item.get()));
}

// Both ends count. Where one item lies at 0 to 5 and the next at 5 to 10, the time 5 is on both,
// so a query may return two neighbours, and one that stops at the first match depends on the row's
// order.
bool at(CDynamicRowListBoxRowItem& item, double t) { return item.getFrom() <= t && t <= item.getTo(); }

}  // namespace

// Binds the context menu's Copy and Paste to the handlers that act on m_menuItem, not on the
// selection.
wxBEGIN_EVENT_TABLE(CTrackListBox, CDynamicRowListBox)
    EVT_MENU(kCopyItemId, CTrackListBox::onCopy)
    EVT_MENU(kPasteItemId, CTrackListBox::onPaste)
wxEND_EVENT_TABLE()

CTrackListBox::CTrackListBox(wxWindow* parent, ITracklistBoxMenuListener* menuListener,
                             std::shared_ptr<IThumbnailSource> source)
    : CDynamicRowListBox(parent, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "CDynamicRowListBox"),
      m_menuListener(menuListener),
      m_hintColour(*wxRED),
      m_skinManager(vesk::getGlobal<CSkinManager>()) {
    // The skin manager is used from here on without a test, so it must be registered as a global
    // before a time line is created.
    m_copyBuffer = vesk::create<CTracklistBoxCopyPaste>();
    m_editMarkerBitmap = m_skinManager->getBitmap("timeline_marking_edit.png");
    m_playMarkerBitmap = m_skinManager->getBitmap("timeline_marking_play.png");
    m_resolver = vesk::create<CTrackListBoxVideoItemResolver>(this, std::move(source));
    SetMinSize(wxSize(-1, scaleForDpi(180)));
    m_mousePosition = wxDefaultPosition;
    // The zone is as wide as the arrow bitmap, so another skin's arrows change it too.
    m_autoScrollZone = m_skinManager->loadBitmap("strip_arrows_left.png")->getBitmap().GetWidth();

    // The order of the addRow calls is the order of the rows and fixes their indexes; the spacers
    // are rows as well and count.
    m_timelineRow = vesk::create<CTrackListBoxTimelineRow>(this);
    m_pictureRow = standardRow(scaleForDpi(65));
    m_creditsRow = standardRow(scaleForDpi(18));
    m_subtitleRow = vesk::create<CTrackListBoxSubtitleRow>();
    m_musicRow = vesk::create<CTrackListBoxMusicEffectRow>();
    addRow(m_timelineRow);
    // The spacers at the top and bottom take their height from the strip bitmaps plus a fixed
    // margin: a bitmap 12 pixels high gives 17 here, and 22 at the bottom.
    addRow(vesk::create<CDynamicRowListBoxRowSpacer>(
        m_skinManager->loadBitmap("strip_movie_top.png")->getBitmap().GetHeight() + 5));
    addRow(m_pictureRow);
    addRow(vesk::create<CDynamicRowListBoxRowSpacer>(5));
    addRow(m_creditsRow);
    // Read before the row is added, so the count is the index the row is about to get: after
    // ruler, spacer, pictures, spacer and credits it is 5. A row put in above must go in before
    // this line.
    m_subtitleRowIndex = getRowCount();
    addRow(m_subtitleRow);
    addRow(m_musicRow);
    addRow(vesk::create<CDynamicRowListBoxRowSpacer>(
        m_skinManager->loadBitmap("strip_movie_bottom.png")->getBitmap().GetHeight() + 10));

    // The buttons send their commands to the parent window, not to this list, so the zoom ids have
    // to be handled there.
    m_zoomButtons = vesk::create<CTrackListBoxButtonControls>(this);
    wxEvtHandler* zoomTarget = parent;
    m_zoomButtons->addButton(vesk::create<CTrackListBoxButton>(
        zoomTarget, kZoomInId, m_skinManager->getBitmap("Zoom_in_normal.png")->getBitmap(),
        m_skinManager->getBitmap("Zoom_in_hover.png")->getBitmap()));
    m_zoomButtons->addButton(vesk::create<CTrackListBoxButton>(
        zoomTarget, kZoomOutId, m_skinManager->getBitmap("Zoom_out_normal.png")->getBitmap(),
        m_skinManager->getBitmap("Zoom_out_hover.png")->getBitmap()));

    // The same two steps as updateLayout, with the base version called by name: the ruler must
    // know the duration before the rows are laid out.
    m_timelineRow->setDuration(m_pictureRow->getEndTime());
    CDynamicRowListBox::updateLayout();
    setWrapMode(false);
}

// The body runs before the members and the base window are destroyed, so the resolver is stopped
// while the rows and their items still exist.
CTrackListBox::~CTrackListBox() {
    m_resolver->clear();
    m_resolver->shutdown();
    m_subtitleAnchors.clear();
}

// Compares addresses only and never looks into the row it is given. ProcessEvent relies on this to
// learn whether a picture's row belongs to this list; -1 means that it does not.
int CTrackListBox::rowIndexOf(IDynamicRowListBoxRow* row) const {
    for (int i = 0; i < getRowCount(); ++i)
        if (m_rows[size_t(i)].get() == row) return i;
    return -1;
}

// ---- kinds

bool CTrackListBox::isCredits(CDynamicRowListBoxRowItem* item) {
    return dynamic_cast<CTrackListBoxCreditsItem*>(item) != nullptr;
}
bool CTrackListBox::isTransition(CDynamicRowListBoxRowItem* item) {
    return dynamic_cast<CTrackListBoxVideoTransitionItem*>(item) != nullptr;
}
bool CTrackListBox::isVideoItem(CDynamicRowListBoxRowItem* item) {
    return dynamic_cast<CTrackListBoxVideoItem*>(item) != nullptr;
}
bool CTrackListBox::isPicture(CDynamicRowListBoxRowItem* item) {
    return dynamic_cast<CTrackListBoxPictureItem*>(item) != nullptr;
}
bool CTrackListBox::isBlank(CDynamicRowListBoxRowItem* item) {
    return dynamic_cast<CTrackListBoxBlankItem*>(item) != nullptr;
}
bool CTrackListBox::isSubtitle(CDynamicRowListBoxRowItem* item) {
    return dynamic_cast<CTrackListBoxSubtitleItem*>(item) != nullptr;
}
// Takes the credits item on the picture row as well as its partner on the credits row. An item of
// another kind, or credits without pages, gives -1.
int CTrackListBox::creditsPosition(CDynamicRowListBoxRowItem* item) {
    if (auto* credits = dynamic_cast<CTrackListBoxCreditsItem*>(item))
        if (auto pages = credits->getCreditsResult()) return pages->getPosition();
    if (auto* credits = dynamic_cast<CTrackListBoxSubtitleCreditsItem*>(item))
        if (auto pages = credits->getCreditsResult()) return pages->getPosition();
    return -1;
}
// Works like creditsPosition, with -1 again for no credits or no pages; getPictureTime compares
// both values.
int CTrackListBox::creditsBackground(CDynamicRowListBoxRowItem* item) {
    if (auto* credits = dynamic_cast<CTrackListBoxCreditsItem*>(item))
        if (auto pages = credits->getCreditsResult()) return pages->getBackground();
    if (auto* credits = dynamic_cast<CTrackListBoxSubtitleCreditsItem*>(item))
        if (auto pages = credits->getCreditsResult()) return pages->getBackground();
    return -1;
}

// ---- factories

vesk::P<CTrackListBoxBlankItem> CTrackListBox::addBlank(const vesk::P<CEmptyItemData>& data, double duration,
                                                        double start) {
    // A start of 0 or more is moved on by 0.001, so a blank asked for at 5 runs from 5.001 and
    // begins just after an item that ends at 5. A negative start appends it at the end of the row.
    const double from = start >= 0 ? start + 0.001 : m_pictureRow->getEndTime();
    auto item = vesk::create<CTrackListBoxBlankItem>(this, m_pictureRow.get(), data, from, from + duration);
    m_pictureRow->addItem(item);
    repaint();
    m_hasContent = true;
    return item;
}

vesk::P<CTrackListBoxPictureItem> CTrackListBox::addPicture(const wxFileName& file, double duration, double start,
                                                            bool) {
    const double end = m_pictureRow->getEndTime();
    // A negative start appends. The item is marked as inserted only for a start above 0 and not
    // past the old end: with an end of 20, a start of 12 is inserted, while 0, 25 and -1 are not.
    // The end is read before addItem, which may move it. The unnamed last argument has no effect
    // here.
    const double from = start >= 0 ? start : end;
    auto item = vesk::create<CTrackListBoxPictureItem>(this, m_pictureRow.get(), file, from, from + duration,
                                                       start > 0 && start <= end);
    m_pictureRow->addItem(item);
    item->requestThumbnailWhenShown();
    m_hasContent = true;
    return item;
}

// Only pictures that report a request of their own are counted, so the result can be smaller than
// the number of pictures. Dummies for missing files are pictures too and are asked as well.
// Without a picture row the answer is 0.
int CTrackListBox::requestWaitingThumbnails() {
    int asked = 0;
    for (int i = 0; m_pictureRow && i < m_pictureRow->getItemCount(); ++i)
        if (auto* picture = dynamic_cast<CTrackListBoxPictureItem*>(m_pictureRow->getItem(i).get()))
            asked += picture->requestWaitingThumbnail() ? 1 : 0;
    return asked;
}

vesk::P<CTrackListBoxPictureItem> CTrackListBox::addMissingPicture(const wxFileName& file, double duration,
                                                                   double start, bool) {
    const double end = m_pictureRow->getEndTime();
    // Start, end and the inserted mark follow the rules of addPicture, so a project with missing
    // files keeps the same times; only the class of the item differs.
    const double from = start >= 0 ? start : end;
    auto item = vesk::create<CTrackListBoxPictureMissingItem>(this, m_pictureRow.get(), file, from, from + duration,
                                                              start > 0 && start <= end);
    m_pictureRow->addItem(item);
    item->requestThumbnailWhenShown();
    m_hasContent = true;
    return item;
}

CTrackListBox::ItemP CTrackListBox::addCredits(const vesk::P<CCreditsWizardResult>& pages, double duration) {
    // Credits are two items that know each other: the pages lie on the picture row, and a partner
    // of the same length on the credits row. The partner is created first because the credits take
    // it in their constructor; the link back can be set only afterwards. Both start at 0, not at
    // the end of the row as addTransition does.
    auto partner = vesk::create<CTrackListBoxSubtitleCreditsItem>(this, m_creditsRow.get(), 0, duration);
    auto credits = vesk::create<CTrackListBoxCreditsItem>(this, m_pictureRow.get(), partner, pages, 0, duration);
    partner->setLinkedCredits(credits.get());
    m_creditsRow->addItem(partner);
    m_creditsRow->sortItems();
    m_pictureRow->addItem(credits);
    return credits;
}

vesk::P<CTrackListBoxVideoTransitionItem> CTrackListBox::addTransition(const vesk::P<CPluginItem>& transition,
                                                                       double duration) {
    // Goes behind the last item of the row, so a caller building a sequence adds the slide before
    // the transition first.
    const double from = m_pictureRow->getEndTime();
    auto item = vesk::create<CTrackListBoxVideoTransitionItem>(this, m_pictureRow.get(), from, from + duration);
    item->setPlugin(transition);
    m_pictureRow->addItem(item);
    return item;
}

vesk::P<CTrackListBoxVideoTransitionItem> CTrackListBox::addRandomTransition(
    double start, const std::vector<vesk::P<CPluginItem>>& allowed) {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    // The transition lasts 1 from the given start, whatever its neighbours are.
    auto item = vesk::create<CTrackListBoxVideoTransitionItem>(this, m_pictureRow.get(), start, start + 1);
    const auto& random = app ? app->getRandomGenerator() : nullptr;
    // Without a generator r stays 0, and the first candidate is taken.
    const uint32_t r = random ? random->nextUInt32() : 0;
    if (!allowed.empty()) {
        // The allowed list goes before the catalogue. With r = 9 and three entries, 9 / 2 is 4 and
        // 4 % 3 picks index 1. The test for an empty list also keeps the modulo from dividing by
        // zero.
        item->setPlugin(allowed[(r / 2) % allowed.size()]);
    } else if (app && app->getPluginManager()) {
        // The catalogue lists filters beside the transitions (the credits among them): only a transition will do.
        const auto& plugins = app->getPluginManager();
        std::vector<vesk::P<CPluginItem>> transitions;
        for (int i = 0; i < plugins->getTransitionCount(); ++i)
            if (auto entry = plugins->getTransition(i); entry && dynamic_cast<CAnimationItem*>(entry.get()))
                transitions.push_back(entry);
        // When the catalogue holds no transition, the item is still added, but without a plugin.
        if (!transitions.empty()) item->setPlugin(transitions[(r / 2) % transitions.size()]);
    }
    m_pictureRow->addItem(item);
    return item;
}

vesk::P<CTrackListBoxVideoClipItem> CTrackListBox::addVideoClip(const wxFileName& file, double startPosition,
                                                                double maximumDuration, int informationFlag) {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    // Null is returned, and the row left as it was, when there is no application or disc handler,
    // or when the file can't be read or has no length.
    if (!app || !app->getMovieDiscHandler()) return nullptr;
    const wxString uri = wxutil::pathToURI(file.GetFullPath());
    auto info = app->getMovieDiscHandler()->readMediaInfoEx(uri.utf8_str(), 64, 64, 0.0, 1 | informationFlag, nullptr);
    // Written as a negated comparison so that a duration that is not a number is refused along
    // with zero and negative ones.
    if (!info || !(info->getDuration() > 0)) return nullptr;
    // A maximum of 0 or less means no limit. A file of 25 with a maximum of 10 gives a length of
    // 10; with a maximum of 40 it stays 25.
    const double length =
        maximumDuration > 0 ? std::min(maximumDuration, info->getDuration()) : info->getDuration();
    const double from = m_pictureRow->getEndTime();
    auto item = vesk::create<CTrackListBoxVideoClipItem>(this, m_pictureRow.get(), file, from, from + length);
    if (startPosition > 0) item->setStart(startPosition);
    m_pictureRow->addItem(item);
    updateLayout();
    repaint();
    m_hasContent = true;
    return item;
}

// Expects the height of the music row from before the item was added. The freeze and thaw run only
// when that height changed; the thaw then sets m_hasContent anew from the picture row.
void CTrackListBox::afterMusicAdded(int heightBefore) {
    repaint();
    m_hasContent = true;
    if (m_musicRow->getHeight() != heightBefore) {
        freeze();
        thaw();
    }
}

// Shared by songs, effects and recordings. The height must be read before addItem, since
// afterMusicAdded compares it with the new one.
CTrackListBox::ItemP CTrackListBox::addMusicRowItem(const vesk::P<CTrackListBoxMusicItem>& item) {
    const int height = m_musicRow->getHeight();
    m_musicRow->addItem(item);
    afterMusicAdded(height);
    return item;
}

CTrackListBox::ItemP CTrackListBox::addMusic(const vesk::P<CMusicItem>& music, double start, double duration) {
    return addMusicRowItem(
        vesk::create<CTrackListBoxMusicItem>(this, music, m_musicRow.get(), start, start + duration));
}

CTrackListBox::ItemP CTrackListBox::addMusicEffect(const vesk::P<CMusicItem>& music, double start, double duration,
                                                   const wxString& textId, const wxString& text) {
    return addMusicRowItem(vesk::create<CTrackListBoxMusicEffectItem>(this, music, m_musicRow.get(), start,
                                                                      start + duration, textId, text));
}

CTrackListBox::ItemP CTrackListBox::addRecording(const vesk::P<CMusicItem>& music, double start, double duration) {
    return addMusicRowItem(
        vesk::create<CTrackListBoxRecordingItem>(this, music, m_musicRow.get(), start, start + duration));
}

CTrackListBox::ItemP CTrackListBox::addSubtitleElements(const std::vector<vesk::P<graphics::CGraphicElement>>& elements,
                                                        double start, double duration, bool placement) {
    auto document = vesk::create<graphics::CGraphicDocument>();
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    const double aspect = projectAspectRatio();
    (void)app;
    // The drawing area is always 160 wide and takes its height from the project's shape: an aspect
    // of 16:9 gives 90. An aspect of 0 or less falls back to a square, which avoids the division
    // by zero.
    document->setContentBox(graphics::CRectD{0, 0, 160, 160 / (aspect > 0 ? aspect : 1)});
    for (auto& element : elements) document->addElement(element);
    const int height = m_subtitleRow->getHeight();
    // The end is held to the end of the picture row: with slides up to 10, a subtitle from 8 with
    // a duration of 5 ends at 10. The slides must therefore be on the time line before their
    // subtitles are added.
    auto item = vesk::create<CTrackListBoxSubtitleItem>(this, m_subtitleRow.get(), document, start,
                                                        std::min(start + duration, getEndTime()), placement);
    m_subtitleRow->addItem(item);
    m_hasContent = true;
    repaint();
    if (elements.size() != 1 && m_subtitleRow->getHeight() != height) {
        freeze();
        thaw();
    }
    return item;
}

CTrackListBox::ItemP CTrackListBox::addSubtitle(const vesk::P<graphics::CGraphicElement>& element, double start,
                                                double duration, bool placement) {
    return addSubtitleElements({element}, start, duration, placement);
}

// Takes a subtitle that already exists and keeps its times; unlike addSubtitleElements it does not
// cut them to the end of the slides.
void CTrackListBox::insertSubtitle(const ItemP& subtitle) {
    m_subtitleRow->addItem(subtitle);
    m_hasContent = true;
    repaint();
}

void CTrackListBox::removeSubtitle(CDynamicRowListBoxRowItem* subtitle) {
    m_subtitleRow->removeItem(subtitle);
    repaint();
}

void CTrackListBox::moveSubtitleToFront(CDynamicRowListBoxRowItem* subtitle) { m_subtitleRow->moveItemToFront(subtitle); }

void CTrackListBox::moveSubtitleToBack(CDynamicRowListBoxRowItem* subtitle) { m_subtitleRow->moveItemToBack(subtitle); }

// ---- queries

std::vector<vesk::P<CTrackListBoxVideoItem>> CTrackListBox::findVideoItemsByFile(const wxString& fullPath) {
    // The search ends at the first match, so the list holds one item at most, even when the file
    // is used several times. The paths must agree exactly, including upper and lower case.
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i)
        if (auto video = as<CTrackListBoxVideoItem>(m_pictureRow->getItem(i))) {
            const wxString path = video->getFileName().GetFullPath();
            if (path.length() == fullPath.length() && path == fullPath) return {video};
        }
    return {};
}

// Inserted pictures and the ordinary ones are asked for separately; a caller that wants both calls
// twice.
std::vector<vesk::P<CTrackListBoxPictureItem>> CTrackListBox::getPicturesAt(double t, bool inserted) {
    std::vector<vesk::P<CTrackListBoxPictureItem>> found;
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i)
        if (auto picture = as<CTrackListBoxPictureItem>(m_pictureRow->getItem(i)))
            if (at(*picture, t) && picture->isInserted() == inserted) found.push_back(picture);
    return found;
}

double CTrackListBox::getInsertPosition(double t) {
    // A slide wins where it meets a transition; credits count only where neither is (transparent ones lie
    // over the slides).
    double transition = -1, credits = -1;
    // The first item at t that is neither transition nor credits decides at once, blanks included,
    // and its end is returned. With a slide at 0 to 5 and a transition at 5 to 6, the time 5.5
    // gives 5, the transition's start, and 5 gives the slide's end. Nothing at t gives -1, which
    // the factories take as the end of the row.
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i) {
        auto item = m_pictureRow->getItem(i);
        if (!at(*item, t)) continue;
        if (dynamic_cast<CTrackListBoxVideoTransitionItem*>(item.get())) {
            if (transition < 0) transition = item->getFrom();
        } else if (dynamic_cast<CTrackListBoxCreditsItem*>(item.get())) {
            if (credits < 0) credits = item->getTo();
        } else {
            return item->getTo();
        }
    }
    return transition >= 0 ? transition : credits;
}

CTrackListBox::ItemList CTrackListBox::getVideoItemsAt(double t) {
    ItemList found;
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i)
        if (auto item = m_pictureRow->getItem(i); isVideoItem(item.get()) && at(*item, t)) found.push_back(item);
    return found;
}

CTrackListBox::ItemList CTrackListBox::getPictureRowItemsAt(double t) {
    // The blanks are appended after the video items, so the result is not in order of time.
    ItemList found = getVideoItemsAt(t);
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i)
        if (auto item = m_pictureRow->getItem(i); isBlank(item.get()) && at(*item, t)) found.push_back(item);
    return found;
}

vesk::P<CTrackListBoxVideoTransitionItem> CTrackListBox::getTransitionAt(double t) {
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i)
        if (auto transition = as<CTrackListBoxVideoTransitionItem>(m_pictureRow->getItem(i)))
            if (at(*transition, t)) return transition;
    return nullptr;
}

// Looks only at the picture row, so the partners on the credits row are never returned.
CTrackListBox::ItemList CTrackListBox::getCreditsItemsAt(double t) {
    ItemList found;
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i)
        if (auto item = m_pictureRow->getItem(i); isCredits(item.get()) && at(*item, t)) found.push_back(item);
    return found;
}

CTrackListBox::ItemList CTrackListBox::getCreditsItemsByPosition(int position) {
    ItemList found;
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i)
        if (auto item = m_pictureRow->getItem(i); isCredits(item.get()) && creditsPosition(item.get()) == position)
            found.push_back(item);
    return found;
}

CTrackListBox::ItemList CTrackListBox::getSubtitlesAt(double t) {
    ItemList found;
    for (int i = 0; i < m_subtitleRow->getItemCount(); ++i)
        if (auto item = m_subtitleRow->getItem(i); isSubtitle(item.get()) && at(*item, t)) found.push_back(item);
    return found;
}

// Dummies for missing files derive from the picture class and are counted here too;
// countMissingPictures tells how many of them there are.
int CTrackListBox::countPictures() {
    int n = 0;
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i) n += isPicture(m_pictureRow->getItem(i).get());
    return n;
}

int CTrackListBox::countMissingPictures() {
    int n = 0;
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i)
        n += dynamic_cast<CTrackListBoxPictureMissingItem*>(m_pictureRow->getItem(i).get()) != nullptr;
    return n;
}

int CTrackListBox::countVideoClips() {
    int n = 0;
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i)
        n += dynamic_cast<CTrackListBoxVideoClipItem*>(m_pictureRow->getItem(i).get()) != nullptr;
    return n;
}

// The latest end of the items other than credits, less the length of those credits that take time
// of their own. With slides up to 30 and one such page of 5 the result is 25. Credits without
// pages report -1 for both values and are therefore subtracted too.
double CTrackListBox::getPictureTime() {
    double maxEnd = 0;
    double creditsTime = 0;
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i) {
        auto item = m_pictureRow->getItem(i);
        if (!isCredits(item.get())) {
            maxEnd = std::max(maxEnd, item->getTo());
        } else if (creditsPosition(item.get()) != 1 && creditsBackground(item.get()) != 3) {
            creditsTime += item->getDuration();
        }
    }
    return maxEnd - creditsTime;
}

std::pair<double, double> CTrackListBox::getSlidesSpan() {
    double start = 0, end = 0;
    bool any = false;
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i) {
        auto item = m_pictureRow->getItem(i);
        if (isCredits(item.get())) continue;
        // The first item found sets both ends instead of being compared with the initial 0;
        // otherwise slides from 4 to 20 would give a start of 0.
        start = any ? std::min(start, item->getFrom()) : item->getFrom();
        end = any ? std::max(end, item->getTo()) : item->getTo();
        any = true;
    }
    if (!any) return {0.0, m_pictureRow->getEndTime()};
    return {start, end};
}

// An unknown kind gives -1, the same value as a marker that was never set.
double CTrackListBox::getMarker(int kind) const {
    switch (kind) {
        case 0: return m_playMarker;
        case 1: return m_editMarker;
        case 2: return m_selectMarker;
        default: return -1;
    }
}

// Gives no positions while the marker is unset (negative) or the list has no content, so a caller
// need not test for either.
std::vector<graphics::CPointD> CTrackListBox::getEditMarkerPositions() {
    if (m_editMarker >= 0 && m_hasContent) return timePositions(m_editMarker);
    return {};
}

// ---- setters

void CTrackListBox::setMarker(int kind, double time) {
    if (kind == 0) m_playMarker = time;
    if (kind == 1) m_editMarker = time;
    if (kind == 2) m_selectMarker = time;
    repaint();
}

void CTrackListBox::setHintText(const wxString& text) {
    m_hintText = text;
    repaint();
}

void CTrackListBox::setHintColour(const wxColour& colour) {
    m_hintColour = colour;
    repaint();
}

void CTrackListBox::clearAll() {
    m_hasContent = false;
    // The span belongs to the old slides; kept, it would be compared with those of the next
    // project.
    m_slidesLaidOut.reset();
    // Nothing of the items that go may stay selected or held: a later drag would put them back.
    m_selection.clear();
    m_selectionRow = -1;
    // A gesture still held (undo reads the project anew under the pointer) ends without its drop: let go
    // later, it would put items of the old time line into the new one.
    if (m_dragging) endDrag(true);
    if (m_resizing) endResize(true);
    // These hits and the context item hold on to their items, so they are let go before the rows
    // are emptied.
    m_hover = m_pressed = SItemHit();
    m_contextItem = nullptr;
    m_creditsRow->clearItems();
    m_resolver->clear();
    m_pictureRow->clearItems();
    m_subtitleRow->clearItems();
    m_musicRow->clearItems();
    computeLines(-1, -1);
    updateLayout();
    repaint();
    // Comes last, so that a mark set during the clearing does not make the emptied list look like
    // one the user deleted from.
    m_itemRemoved = false;
}

// ---- copy and paste

void CTrackListBox::copyItem(const ItemP& item) { m_copyBuffer->setItem(item); }

// Does nothing when the buffer can't be pasted onto this item, so callers need no test of their
// own.
void CTrackListBox::pasteOnto(const ItemP& item) {
    if (m_copyBuffer->canPaste(item.get())) m_copyBuffer->paste(item.get());
}

// Null gives false. Pictures, video clips, credits and transitions pass; the effects and
// recordings on the music row are refused through their base class.
bool CTrackListBox::offersCopy(CDynamicRowListBoxRowItem* item) {
    return item && !isBlank(item) && !isSubtitle(item) && !dynamic_cast<CTrackListBoxMusicItem*>(item);
}

// Gives null for an empty selection and for one of several items, since the buffer takes a single
// item.
CTrackListBox::ItemP CTrackListBox::copyableSelection() const {
    return m_selection.size() == 1 && offersCopy(m_selection.front().get()) ? m_selection.front() : nullptr;
}

// One item that accepts the buffer is enough; pasteOntoSelection then skips the others.
bool CTrackListBox::canPasteOntoSelection() const {
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [this](const ItemP& item) { return m_copyBuffer->canPaste(item.get()); });
}

bool CTrackListBox::pasteOntoSelection() {
    bool pasted = false;
    // pasteOnto may lay the list out again: the selection is walked as it stood.
    for (const ItemP& item : std::vector<ItemP>(m_selection)) {
        if (!m_copyBuffer->canPaste(item.get())) continue;
        pasteOnto(item);
        pasted = true;
    }
    if (pasted) repaint();
    return pasted;
}

void CTrackListBox::onCopy(wxCommandEvent&) {
    if (m_menuItem) copyItem(m_menuItem);
}

void CTrackListBox::onPaste(wxCommandEvent&) {
    if (m_menuItem) pasteOnto(m_menuItem);
}

// ---- list box overrides

bool CTrackListBox::ProcessEvent(wxEvent& event) {
    // Both notices carry the null event type and are known by their id, so they are caught before
    // the base class sees them. The cast then confirms the class; an event with the id but of
    // another class changes no item.
    if (event.GetEventType() == wxEVT_NULL && event.GetId() == kThumbnailsDeliveredId) {
        if (auto* delivered = dynamic_cast<CTrackListBoxItemResolverCommandEvent*>(&event))
            if (auto item = delivered->getItem()) item->setThumbnails(*delivered);
        // Runs even when the event no longer has an item to give the thumbnails to.
        m_resolver->drainReleases();
        event.Skip();
        return true;
    }
    if (event.GetEventType() == wxEVT_NULL && event.GetId() == kPictureMissingId) {
        if (auto* notice = dynamic_cast<CPictureMissingEvent*>(&event))
            if (auto picture = notice->getPicture()) {
                // The notice may come after the picture left its row (deleted, cleared): then nothing goes.
                bool inRow = false;
                // The row is looked up in this list before its items are searched: a picture may
                // still name a row without lying on it.
                if (IDynamicRowListBoxRow* row = picture->getRow(); row && rowIndexOf(row) >= 0)
                    for (int i = 0; i < row->getItemCount() && !inRow; ++i) inRow = row->getItem(i) == picture;
                // A photo of the project is kept as a dummy: removed, the next save would drop it for good.
                if (inRow && picture->isFromProject() && picture->getRow() == m_pictureRow.get() &&
                    !dynamic_cast<CTrackListBoxPictureMissingItem*>(picture.get())) {
                    // A picture that is kept is reported by its full path and with true, one that
                    // is dropped by its bare file name.
                    m_resolver->addFailedFileName(picture->getFileName().GetFullPath(), true);
                    replaceByDummy(picture);
                } else {
                    m_resolver->addFailedFileName(picture->getFileName().GetFullName());
                    // Calls the base version by name, which goes past this class's own removeItem.
                    if (inRow) CDynamicRowListBox::removeItem(picture.get());
                }
                // Nobody refuses a file silently: the window's menu command names the files.
                if (wxWindow* parent = GetParent()) {
                    wxCommandEvent told(wxEVT_MENU, kPicturesDroppedId);
                    told.SetEventObject(this);
                    // Posted, not sent: the parent handles it later from the event queue, when the
                    // row is already in its new state.
                    wxPostEvent(parent, told);
                }
            }
        return true;
    }
    return CDynamicRowListBox::ProcessEvent(event);
}

void CTrackListBox::replaceByDummy(const vesk::P<CTrackListBoxPictureItem>& picture) {
    auto dummy = vesk::create<CTrackListBoxPictureMissingItem>(this, picture->getRow(), picture->getFileName(),
                                                               picture->getFrom(), picture->getTo(),
                                                               picture->isInserted());
    // The settings are carried over before the dummy takes the picture's place, so the row never
    // holds one with default values.
    dummy->setRotation(picture->getRotation());
    dummy->setAutoResizable(picture->isAutoResizable());
    dummy->setKenBurnsParams(picture->getKenBurnsParams());
    dummy->setCropParams(picture->getCropParams());
    dummy->setNumber(picture->getNumber());
    // References to the old picture are settled before it leaves the row. The selection moves on
    // to the dummy, while hover, press and context item are dropped; left alone, they would lead a
    // later click or drag to an item that lies on no row.
    for (auto& selected : m_selection)
        if (selected.get() == picture.get()) selected = dummy;
    for (SItemHit* hit : {&m_hover, &m_pressed})
        if (hit->item.get() == picture.get()) *hit = SItemHit();
    if (m_contextItem.get() == picture.get()) m_contextItem = nullptr;
    m_pictureRow->replaceItem(picture.get(), dummy);
    dummy->requestThumbnailWhenShown();
    // The save asks, as after an open with dummies, whether they keep their photos' paths.
    if (const auto& app = vesk::getGlobal<CDivadAvidavApp>()) app->setProjectHasMissingPictures(true);
    repaint();
}

void CTrackListBox::updateLayout() {
    // The ruler needs the new end before the base class lays out the rows, or it would be drawn
    // for the old duration.
    m_timelineRow->setDuration(m_pictureRow->getEndTime());
    CDynamicRowListBox::updateLayout();
}

void CTrackListBox::thaw() {
    CDynamicRowListBox::thaw();
    // Set only once no freeze is left open, and from the picture row alone: music or subtitles
    // without any slide do not count as content here.
    if (!isFrozen()) m_hasContent = m_pictureRow->getItemCount() > 0;
}

// Only the picture row decides the end; music or subtitles that run past it do not make the time
// line longer.
double CTrackListBox::getEndTime() { return m_pictureRow->getEndTime(); }

void CTrackListBox::getLineRange(double from, double to, double& lineFrom, double& lineTo) {
    m_pictureRow->getLineRange(from, to, lineFrom, lineTo);
}

// The three tests want exactly one item, so an empty list gives false and items[0] is read only
// when it exists. A dummy passes as a single picture.
bool CTrackListBox::isSinglePicture(const ItemList& items) { return items.size() == 1 && isPicture(items[0].get()); }
bool CTrackListBox::isSingleSubtitle(const ItemList& items) { return items.size() == 1 && isSubtitle(items[0].get()); }
bool CTrackListBox::isSingleVideoClip(const ItemList& items) {
    return items.size() == 1 && dynamic_cast<CTrackListBoxVideoClipItem*>(items[0].get()) != nullptr;
}

}  // namespace med
