/*
 * Lays out and edits the rows of a slideshow's time line and describes them to a writer. Drops,
 * resizes, deletions, moves and pastes first let the base class change the items, then run
 * relayout, which recomputes the picture row from the items' order and lengths. Because the order
 * comes from the start times, code that moves an item only has to give it a start that sorts
 * correctly; the layout sets the final times. Subtitles follow their pictures through anchors,
 * which must be taken before the pictures move and applied afterwards. writeTracklist goes the
 * other way: it merges the rows into one time-ordered list and passes each item to the writer.
 */
#include "med/timeline/SlideshowTrackListBox.h"

#include <algorithm>

#include <wx/menu.h>

#include "graphics/Helpers.h"
#include "graphics/SkinManager.h"
#include "med/services/DivadAvidavApp.h"
#include "med/media/RecordingManager.h"
#include "med/services/Helpers.h"
#include "med/project/KenBurnsParams.h"
#include "med/services/Managers.h"
#include "med/timeline/MoveCommonItemDialog.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/services/SkinManager.h"
#include "med/timeline/SubtitlePosition.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "med/timeline/TracklistBoxCopyPaste.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/project/TracklistWriter.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "med/timeline/TrackListBoxMusicItem.h"

namespace med {

namespace {

// May be null, so each caller tests it and falls back to fixed values when there is no
// application.
CDivadAvidavApp* app() { return vesk::getGlobal<CDivadAvidavApp>().get(); }

// The sort is stable: items with equal starts keep the order in which they were collected.
void sortByFrom(std::vector<CDynamicRowListBox::ItemP>& items) {
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->getFrom() < b->getFrom(); });
}

// For items that must be of the common kind: a wrong type raises a cast error here instead of
// giving a null pointer that fails later.
CTrackListBoxCommonItem& common(CDynamicRowListBoxRowItem& item) {
    auto* result = dynamic_cast<CTrackListBoxCommonItem*>(&item);
    if (!result) vesk::throwCastError(&item, typeid(CTrackListBoxCommonItem));
    return *result;
}

void clearCached(CDynamicRowListBoxRowItem& item) {
    if (auto* c = dynamic_cast<CTrackListBoxCommonItem*>(&item)) c->clearCachedBitmap();
}

}  // namespace

// Both edit ids lead to the same handler; the menu uses a separate id for transitions, but the
// listener gets the same onEdit call.
wxBEGIN_EVENT_TABLE(CSlideshowTrackListBox, CTrackListBox)
    EVT_MENU(kMenuAddId, CSlideshowTrackListBox::onMenuAdd)
    EVT_MENU(kMenuAddBlankId, CSlideshowTrackListBox::onMenuAddBlank)
    EVT_MENU(kMenuEditId, CSlideshowTrackListBox::onMenuEdit)
    EVT_MENU(kMenuEditTransitionId, CSlideshowTrackListBox::onMenuEdit)
    EVT_MENU(kMenuMoveId, CSlideshowTrackListBox::onMenuMove)
wxEND_EVENT_TABLE()

CSlideshowTrackListBox::CSlideshowTrackListBox(wxWindow* parent, ITracklistBoxMenuListener* menuListener,
                                               const vesk::P<CSlideDuration>& slideSettings,
                                               const vesk::P<CMusicManager>& musicList,
                                               std::shared_ptr<IThumbnailSource> source)
    : CTrackListBox(parent, menuListener, std::move(source)),
      m_transitionDuration(app() ? app()->getSettings().singleTransitionDuration : 2.5),
      m_pictureDuration(app() ? app()->getSettings().globalPictureDuration : 1.0),
      m_slideSettings(slideSettings),
      m_musicList(musicList) {
    m_zoom = 25.0;
    setWrapMode(app() ? app()->getSettings().trackListBoxLineWrap : false);
    // Kept as a replaceable function, so the move can run without a real dialog. It returns the
    // chosen position, or -1 when the dialog is not confirmed; onMove treats any negative value as
    // a cancel.
    m_moveDialog = [](wxWindow* parent, int count) {
        CMoveCommonItemDialog dialog(parent, count);
        return dialog.ShowModal() == wxID_OK ? dialog.getPosition() : -1;
    };
}

CSlideshowTrackListBox::~CSlideshowTrackListBox() {
    m_musicList = nullptr;
    m_slideSettings = nullptr;
    m_defaultTransition = nullptr;
}

// ---- layout

void CSlideshowTrackListBox::relayout(const vesk::P<CPluginItem>& defaultTransition, double pictureDuration,
                                      double transitionDuration, bool keepLength, bool skipAnchors, bool force) {
    freeze();
    m_defaultTransition = defaultTransition;
    m_pictureDuration = pictureDuration;
    m_transitionDuration = transitionDuration;
    // The anchors describe where the subtitles lie relative to the pictures, so they have to be
    // computed before layoutPictureRow changes any start. A caller that passes skipAnchors has
    // taken its own beforehand and applies them itself.
    std::vector<vesk::P<CSubtitlePosition>> anchors;
    if (!skipAnchors) anchors = computeSubtitleAnchors();
    // A theme's layer on the first slide's start or the last one's end stays there (the anchors keep it).
    layoutPictureRow(defaultTransition, pictureDuration, transitionDuration, force);
    if (!skipAnchors) applySubtitleAnchors(anchors, keepLength);
    m_slidesLaidOut = getSlidesSpan();
    // Subtitles that followed their pictures may now overlap others, or no longer.
    m_subtitleRow->relayout();
    thaw();
    handleSize();
    // The event is queued, not handled on the spot: the parent reacts after this call has
    // returned, when the rows are in their final state. Without a parent nobody is told.
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent laidOut(wxEVT_NULL, kPictureRowLaidOutId);
        parent->GetEventHandler()->AddPendingEvent(laidOut);
    }
}

// The given durations do not serve for this run only: relayout stores them, and later calls of
// relayoutStored use them again.
void CSlideshowTrackListBox::relayoutWith(double pictureDuration, double transitionDuration, bool keepLength,
                                          bool skipAnchors) {
    relayout(m_defaultTransition, pictureDuration, transitionDuration, keepLength, skipAnchors, false);
}

void CSlideshowTrackListBox::relayoutStored(bool keepLength, bool skipAnchors) {
    relayout(m_defaultTransition, m_pictureDuration, m_transitionDuration, keepLength, skipAnchors, false);
}

// Rebuilds the row from left to right with c as the running time: opening credits, then slides
// with one transition between neighbours, then closing credits. Nothing overlaps except
// transparent credits. With p = 5, t = 2 and three slides that follow the show's length, the
// slides get 0–5, 7–12 and 14–19 and the transitions 5–7 and 12–14. Items that are not
// auto-resizable keep their own length unless force is set.
void CSlideshowTrackListBox::layoutPictureRow(const vesk::P<CPluginItem>& effect, double p, double t, bool force) {
    auto* application = app();
    vesk::CMersenneTwisterRandomNumberGenerator* random =
        application ? application->getRandomGenerator().get() : nullptr;
    const CSlideDuration::Transitions allowed =
        m_slideSettings ? m_slideSettings->randomTransitions() : CSlideDuration::Transitions();
    // Effects are compared by text id, not by pointer, so another object of the same effect counts
    // as allowed. Null entries in the list match nothing.
    auto isAllowed = [&](const CPluginItem& plugin) {
        const wxString& id = plugin.getTextId();
        return std::any_of(allowed.begin(), allowed.end(), [&](const vesk::P<CPluginItem>& a) {
            return a && a->getTextId().length() == id.length() && a->getTextId() == id;
        });
    };
    ItemList transitions, opening, closing, slides;
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i) {
        auto item = m_pictureRow->getItem(i);
        if (auto* transition = dynamic_cast<CTrackListBoxVideoTransitionItem*>(item.get())) {
            // A transition without an effect is given one from the allowed list like any other.
            const bool foreign = !transition->getPlugin() || !isAllowed(*transition->getPlugin());
            if (!allowed.empty() && foreign && !transition->isManual()) {
                // The list is not empty here, so the remainder is defined. With r = 7 and three
                // allowed effects, 7 / 2 = 3 and 3 % 3 = 0 picks the first; without a random
                // generator r is 0, which picks the first as well.
                const uint32_t r = random ? random->nextUInt32() : 0;
                transition->setPlugin(allowed[(r / 2) % allowed.size()]);
            }
            transitions.push_back(item);
        } else if (isCredits(item.get())) {
            // Credits at position 2 lie among the slides and are numbered and timed like them.
            // Credits at a position other than 0, 1 or 2 enter no list and keep their times.
            switch (creditsPosition(item.get())) {
                case 0: opening.push_back(item); break;
                case 1: closing.push_back(item); break;
                case 2: slides.push_back(item); break;
                default: break;
            }
        } else {
            slides.push_back(item);
        }
    }
    // Transitions only make sense between slides, so without slides all of them go. Credits then
    // stay where they are, because the timing below is not reached.
    if (slides.empty()) {
        for (auto& transition : transitions) m_pictureRow->removeItem(transition.get());
        return;
    }
    // The start times decide the new order: an item that was dragged or moved takes its place
    // here, before every start is overwritten below.
    sortByFrom(transitions);
    sortByFrom(slides);
    while (transitions.size() + 1 < slides.size()) transitions.push_back(addRandomTransition(0, allowed));
    // n slides need exactly n - 1 transitions, which the loop below relies on when it uses
    // transitions[i]. Transitions added above come after the sorted ones and so fill the last
    // gaps, whatever start they were created with; surplus ones are taken from the end, the latest
    // first.
    while (transitions.size() + 1 > slides.size()) {
        m_pictureRow->removeItem(transitions.back().get());
        transitions.pop_back();
    }
    double c = 0;
    for (auto& credits : opening) {
        const double length = credits->getDuration();
        credits->setFrom(c);
        const double d = credits->getDuration();
        // Background 3 is the transparent kind, which leaves c alone so that the slides start
        // beneath it. After opaque credits at 0–4, transparent ones of 3 seconds lie at 4–7, and
        // the first slide also starts at 4.
        if (creditsBackground(credits.get()) != 3) {
            c += d;
            credits->setTo(c);
        } else {
            // Transparent credits lie over the slides; after opaque ones they keep their length rather than
            // ending before they start.
            credits->setTo(c > 0 ? c + length : d);
        }
    }
    double end = c;
    for (size_t i = 0; i < slides.size(); ++i) {
        auto& slide = common(*slides[i]);
        // Numbers run from 1 in time order. onMove counts the items whose number is above 0 to
        // tell the dialog how many there are.
        slide.setNumber(int(i) + 1);
        const double d = slide.getDuration();
        slide.setFrom(c);
        if (force || slide.isAutoResizable()) {
            if (std::abs(slide.getDuration() - p) >= 0.0001) slide.clearCachedBitmap();
            c += p;
            // Asked to change every item, the slide follows the show's length again from now on.
            if (force && !isCredits(&slide)) slide.setAutoResizable(true);
        } else {
            c += d;
        }
        slide.setTo(c);
        if (auto* picture = dynamic_cast<CTrackListBoxPictureItem*>(&slide); picture && picture->isInserted())
            picture->setInserted(false);
        // No transition follows the last slide, so c is not advanced past it and end stays at that
        // slide's own end, where the closing credits attach.
        if (i + 1 < slides.size()) {
            auto& transition = dynamic_cast<CTrackListBoxVideoTransitionItem&>(*transitions[i]);
            const double e = transition.getDuration();
            transition.setFrom(c);
            // The length e was read before the start was changed, so a transition with a length of
            // its own keeps it. With c = 5, t = 2 gives 5–7, while a fixed length of 3 gives 5–8
            // and pushes the next slide to 8.
            transition.setTo(force || transition.isAutoResizable() ? c + t : c + e);
            if (force) transition.setAutoResizable(true);
            c += transition.getDuration();
            // A default effect overrides what the random choice above assigned. Transitions marked
            // manual are spared by both steps.
            if (effect && !transition.isManual()) transition.setPlugin(effect);
            transition.clearCachedBitmap();
        }
        end = slide.getTo();
    }
    for (auto& credits : closing) {
        const double d = credits->getDuration();
        // Opaque closing credits follow the show one after the other and lengthen it. Transparent
        // ones lie over its last part: with end = 19 and a length of 4 they cover 15–19, and end
        // stays at 19.
        if (creditsBackground(credits.get()) != 3) {
            credits->setFrom(end);
            end += d;
            credits->setTo(end);
        } else {
            credits->setFrom(end - d);
            credits->setTo(end);
        }
    }
    // Other methods find a slide's transition by index, as the next or previous item, so the row
    // must be in time order again before this returns.
    m_pictureRow->sortItems();
    m_subtitleRow->relayout();
}

// ---- overrides

vesk::P<CTrackListBoxPictureItem> CSlideshowTrackListBox::addPicture(const wxFileName& file, double duration,
                                                                     double start, bool noTransition) {
    auto picture = CTrackListBox::addPicture(file, duration, start, noTransition);
    if (!noTransition) {
        // A negative start means the picture was put at the end, so the end time is read after it
        // was added. The extra 0.001 makes the transition sort after its picture rather than level
        // with it; the next layout replaces this start.
        const double t = start < 0 ? getEndTime() : start;
        addRandomTransition(t + 0.001, m_slideSettings ? m_slideSettings->randomTransitions()
                                                       : CSlideDuration::Transitions());
    }
    return picture;
}

vesk::P<CTrackListBoxBlankItem> CSlideshowTrackListBox::insertBlank(const vesk::P<CEmptyItemData>& data,
                                                                    double duration, double start) {
    auto blank = addBlank(data, duration, start);
    // Uses the start the blank really got, not the parameter, and places the transition just
    // behind it in the sort order.
    addRandomTransition(blank->getFrom() + 0.001, m_slideSettings ? m_slideSettings->randomTransitions()
                                                                 : CSlideDuration::Transitions());
    return blank;
}

CTrackListBox::ItemP CSlideshowTrackListBox::addCredits(const vesk::P<CCreditsWizardResult>& pages, double duration) {
    auto credits = CTrackListBox::addCredits(pages, duration);
    // Opaque credits shift the slides and transparent ones lie over them, so the whole row is
    // timed anew.
    relayoutStored(false, false);
    return credits;
}

void CSlideshowTrackListBox::deleteSelection() {
    CTrackListBox::deleteSelection();
    // The layout closes the gaps left by deleted slides and brings the number of transitions back
    // to one fewer than the slides.
    relayoutStored(false, false);
    Refresh();
}

void CSlideshowTrackListBox::removeItemAt(int row, int index) {
    for (auto& item : m_selection)
        if (auto* music = dynamic_cast<CTrackListBoxMusicItem*>(item.get()); music && m_musicList && music->getMusic())
            m_musicList->removeItem(music->getMusic().get());
    CTrackListBox::removeItemAt(row, index);
    // Only a change of the picture row moves the slides. While the box is frozen the layout is
    // skipped, so a run of removals does not lay out after each one; whoever froze it has to do so
    // at the end. The row must be a valid index into m_rows.
    if (m_rows[size_t(row)].get() == m_pictureRow.get() && !isFrozen()) {
        relayoutStored(false, false);
        Refresh();
    }
}

void CSlideshowTrackListBox::endDrag(bool cancel) {
    // Even with nothing dragged the list box's drag ends: capture, timer and repaint go with it.
    const bool pictureRow = m_drag.rowIndex >= 0 && m_rows[size_t(m_drag.rowIndex)].get() == m_pictureRow.get();
    // Decided before the base class ends the drag, because the drag state is needed to know which
    // row was involved and whether anything was dragged.
    const bool dropped = !m_dragItems.empty() && !cancel && pictureRow;
    std::vector<vesk::P<CSubtitlePosition>> anchors;
    if (dropped) {
        // The anchors must come first: afterwards the transitions may get new starts, and the base
        // call moves the slides, so the old places could no longer be read.
        anchors = computeSubtitleAnchors();
        takeTransitionsAlong();
    }
    CTrackListBox::endDrag(cancel);
    if (dropped) {
        relayoutStored(true, false);
        // Applied after the layout, so that the subtitles go by the places they had before the
        // drop. Their row is then arranged again, since they may have moved onto each other.
        applySubtitleAnchors(anchors, true);
        m_subtitleRow->relayout();
    }
}

std::vector<std::pair<CTrackListBox::ItemP, CTrackListBox::ItemP>> CSlideshowTrackListBox::transitionOwners(
    const ItemList& moving) {
    // Pairs are formed by index, as a slide and the item right after it, which is only right when
    // the row is in time order.
    m_pictureRow->sortItems();
    auto among = [](const ItemList& items, const CDynamicRowListBoxRowItem* item) {
        return std::any_of(items.begin(), items.end(), [item](const ItemP& i) { return i.get() == item; });
    };
    std::vector<std::pair<ItemP, ItemP>> owners;
    const int n = m_pictureRow->getItemCount();
    int last = -1;
    for (int i = 0; i < n; ++i) {
        ItemP slide = m_pictureRow->getItem(i);
        // Credits own no transition, so one that directly follows credits appears in no pair.
        if (isTransition(slide.get()) || isCredits(slide.get())) continue;
        last = i;
        if (i + 1 < n && isTransition(m_pictureRow->getItem(i + 1).get()))
            owners.emplace_back(slide, m_pictureRow->getItem(i + 1));
    }
    // The last slide has none after it: when it moves it takes the one its moving run leaves at the end.
    if (last < 0 || !among(moving, m_pictureRow->getItem(last).get()) ||
        (last + 1 < n && isTransition(m_pictureRow->getItem(last + 1).get())))
        return owners;
    // A transition whose slide moves counts as moving too, even when it was not selected itself.
    auto ownerMoves = [&](const CDynamicRowListBoxRowItem* transition) {
        return std::any_of(owners.begin(), owners.end(), [&](const std::pair<ItemP, ItemP>& o) {
            return o.second.get() == transition && among(moving, o.first.get());
        });
    };
    // Walks back from the last slide over everything that moves with it. In A t1 B t2 C with B and
    // C moving, it passes t2 and B and stops at t1, whose owner A stays. That t1 would be left at
    // the end of the row, so C takes it; moved to the front, the row becomes B t2 C t1 A.
    int i = last - 1;
    while (i >= 0 && (among(moving, m_pictureRow->getItem(i).get()) || ownerMoves(m_pictureRow->getItem(i).get())))
        --i;
    // The walk ran off the start when everything before the last slide moves as well, and then
    // there is no transition to take over.
    if (i < 0 || !isTransition(m_pictureRow->getItem(i).get())) return owners;
    for (auto& owner : owners)
        if (owner.second == m_pictureRow->getItem(i)) owner.first = m_pictureRow->getItem(last);
    return owners;
}

// Puts the transition just behind its slide for the next sort, keeping its length: a slide at 7
// gives a transition of 2 seconds the span 7.0001–9.0001. The length is read before the start
// changes, and the layout later sets the exact times.
void CSlideshowTrackListBox::followOwner(const ItemP& slide, const ItemP& transition) {
    const double length = transition->getDuration();
    transition->setFrom(slide->getFrom() + 0.0001);
    transition->setTo(transition->getFrom() + length);
}

// Adds the transitions of the dragged slides to the dragged items, so the drop moves each pair
// together. It has to run before the base class ends the drag.
void CSlideshowTrackListBox::takeTransitionsAlong() {
    auto dragged = [this](const CDynamicRowListBoxRowItem* item) {
        return std::any_of(m_dragItems.begin(), m_dragItems.end(), [item](const ItemP& d) { return d.get() == item; });
    };
    ItemList along;
    for (const auto& [slide, transition] : transitionOwners(m_dragItems)) {
        // A transition that is already being dragged is passed over, since adding it again would
        // put it in the list twice.
        if (!dragged(slide.get()) || dragged(transition.get())) continue;
        // Laid out in time order: the one the last slide takes from before it comes after it.
        if (transition->getFrom() < slide->getFrom()) followOwner(slide, transition);
        along.push_back(transition);
    }
    m_dragItems.insert(m_dragItems.end(), along.begin(), along.end());
}

void CSlideshowTrackListBox::endResize(bool cancel) {
    // A reference of its own keeps the item usable after the base class has ended the resize, and
    // its row is checked before that too.
    ItemP item = m_resize.item;
    const bool onPictureRow = item && item->getRow() == m_pictureRow.get();
    CTrackListBox::endResize(cancel);
    if (!cancel && onPictureRow) {
        // A length set by hand must survive: left auto-resizable, the item would be put back to
        // the show's length by the layout that follows.
        if (auto* c = dynamic_cast<CTrackListBoxCommonItem*>(item.get())) c->setAutoResizable(false);
        if (isVideoItem(item.get())) clearCached(*item);
        relayoutStored(false, false);
    }
}

void CSlideshowTrackListBox::moveSelectionToNumber(int number) {
    // Every slide keeps its transition, the moved ones too, as in a drop: each comes right after its slide.
    const auto owners = transitionOwners(m_selection);
    // The captions' places are taken before anything moves, as in a drop: taken after the moved slides got
    // their new starts, a caption would stay at its time, over another slide.
    const auto anchors = computeSubtitleAnchors();
    CTrackListBox::moveSelectionToNumber(number);
    // All transitions are placed again, not only those of moved slides, because the move may have
    // given any slide a new start. The sort below then yields slide, transition, slide once more.
    for (const auto& [slide, transition] : owners) followOwner(slide, transition);
    m_pictureRow->sortItems();
    // Skips the layout's own anchors: the slides have already moved, and anchors taken now would
    // tie the captions to the wrong ones. Those taken above are applied instead.
    relayoutStored(true, true);
    applySubtitleAnchors(anchors, true);
    m_subtitleRow->relayout();
    Refresh();
}

void CSlideshowTrackListBox::pasteOnto(const ItemP& item) {
    CTrackListBox::pasteOnto(item);
    relayoutStored(false, false);
}

// The video items seen at time t. Within a transition these are its two neighbours, since both are
// on screen. Both ends of an item count as inside, so at a shared boundary the same slide may be
// listed twice: with a slide at 0–5 and a transition at 5–7, t = 5 finds the slide by itself and
// again as a neighbour.
CTrackListBox::ItemList CSlideshowTrackListBox::getVideoItemsAt(double t) {
    ItemList found;
    const int n = m_pictureRow->getItemCount();
    for (int i = 0; i < n; ++i) {
        auto item = m_pictureRow->getItem(i);
        if (!(item->getFrom() <= t && t <= item->getTo())) continue;
        if (isVideoItem(item.get())) {
            found.push_back(item);
        } else if (isTransition(item.get())) {
            if (i > 0 && isVideoItem(m_pictureRow->getItem(i - 1).get())) found.push_back(m_pictureRow->getItem(i - 1));
            if (i + 1 < n && isVideoItem(m_pictureRow->getItem(i + 1).get())) found.push_back(m_pictureRow->getItem(i + 1));
        }
    }
    return found;
}

CTrackListBox::ItemList CSlideshowTrackListBox::getPictureRowItemsAt(double t) {
    // Blanks are appended behind the video items, so the result is not in time order. With a blank
    // at 0–5, a transition at 5–7 and a picture at 7–12, t = 6 gives the picture first and then
    // the blank.
    ItemList found = getVideoItemsAt(t);
    const int n = m_pictureRow->getItemCount();
    for (int i = 0; i < n; ++i) {
        auto item = m_pictureRow->getItem(i);
        if (!(item->getFrom() <= t && t <= item->getTo())) continue;
        if (isBlank(item.get())) {
            found.push_back(item);
        } else if (isTransition(item.get())) {
            if (i > 0 && isBlank(m_pictureRow->getItem(i - 1).get())) found.push_back(m_pictureRow->getItem(i - 1));
            if (i + 1 < n && isBlank(m_pictureRow->getItem(i + 1).get())) found.push_back(m_pictureRow->getItem(i + 1));
        }
    }
    return found;
}

// ---- context menu

void CSlideshowTrackListBox::fillContextMenu(CDynamicRowListBoxRowItem* item, wxMenu& menu, bool& show) {
    CTrackListBox::fillContextMenu(item, menu, show);
    const int side = scaleForDpi(16);
    // An icon that cannot be loaded must not keep the menu from opening: the entry then appears
    // without a picture.
    auto editorIcon = [&](const char* name) -> wxBitmap {
        try {
            return m_skinManager->loadBitmap(name, false, false, wxSize(side, side))->getBitmap();
        } catch (...) {
            return wxNullBitmap;
        }
    };
    auto graphicIcon = [&](const char* name) -> wxBitmap {
        const auto& skin = vesk::getGlobal<graphics::CSkinManager>();
        wxBitmap* bitmap = skin ? skin->getScaledBitmap(name, side, side, 0) : nullptr;
        return bitmap ? *bitmap : wxNullBitmap;
    };
    auto entry = [&](int id, const char* key, const char* text, const wxBitmap& icon) {
        graphics::appendMenuItem(&menu, id, localizeWx(key, text), icon);
    };
    // Paste is offered only when the copied content suits the item under the mouse.
    auto copyPaste = [&] {
        entry(kCopyItemId, "med.CDivadAvidavTracklistBox.copymenuitem", "Copy", graphicIcon("16x16_Copy.png"));
        if (m_copyBuffer->canPaste(item))
            entry(kPasteItemId, "med.CDivadAvidavTracklistBox.pastemenuitem", "Paste",
                  graphicIcon("16x16_Paste from Clipboard.png"));
    };
    entry(kMenuAddId, "med.CDivadAvidavTracklistBox.addmenuitem", "Add", editorIcon("16x16_video_add.png"));
    entry(kMenuAddBlankId, "id:Add blank item", "Add blank item", editorIcon("16x16_empty_site_add.png"));
    // Holds a reference to the clicked item after this call returns; null when the click hit an
    // empty place, where only the two Add entries are offered.
    m_menuItem = item ? ItemP::share(item) : nullptr;
    if (!item) {
        show = true;
        return;
    }
    auto edit = [&](int id) {
        entry(id, "med.CDivadAvidavTracklistBox.editmenuitem", "Edit", editorIcon("16x16_picture_properties.png"));
    };
    auto move = [&] {
        entry(kMenuMoveId, "med.CDivadAvidavTracklistBox.movemenuitem", "Move", editorIcon("48x48_move_common_item.png"));
    };
    const bool transition = isTransition(item);
    const bool blank = isBlank(item);
    const bool subtitle = isSubtitle(item);
    if (isPicture(item)) {
        menu.AppendSeparator();
        move();
        menu.AppendSeparator();
        edit(kMenuEditId);
    } else if (subtitle) {
        menu.AppendSeparator();
        edit(kMenuEditId);
    } else if (transition) {
        menu.AppendSeparator();
        copyPaste();
        menu.AppendSeparator();
        edit(kMenuEditTransitionId);
    } else if (isCredits(item) || dynamic_cast<CTrackListBoxSubtitleCreditsItem*>(item) || blank) {
        menu.AppendSeparator();
        edit(kMenuEditId);
        if (blank) move();
    }
    // A transition gets no Delete entry: the layout keeps one between every two slides and would
    // create a new one at once.
    if (!transition) {
        menu.AppendSeparator();
        if (offersCopy(item)) {
            copyPaste();
            menu.AppendSeparator();
        }
        entry(1, "med.CDivadAvidavTracklistBox.deletemenuitem", "Delete", graphicIcon("16x16_Remove (Delete).png"));
    }
    show = true;
}

// Uses the point where the menu was opened, because the mouse has moved on to the entry by the
// time this runs.
void CSlideshowTrackListBox::onMenuAdd(wxCommandEvent&) {
    if (m_menuListener) m_menuListener->onAddAtTime(timeAtPoint(m_contextPosition.x, m_contextPosition.y));
}

void CSlideshowTrackListBox::onMenuAddBlank(wxCommandEvent&) {
    if (m_menuListener) m_menuListener->onAddBlankAtTime(timeAtPoint(m_contextPosition.x, m_contextPosition.y));
}

void CSlideshowTrackListBox::onMenuEdit(wxCommandEvent&) {
    if (m_menuListener) m_menuListener->onEdit();
}

void CSlideshowTrackListBox::onMenuMove(wxCommandEvent&) { onMove(); }

void CSlideshowTrackListBox::onMove() {
    // The dialog is told how many numbered items the row holds; numbers come from the layout, so
    // the row should have been laid out before.
    int count = 0;
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i)
        if (auto* c = dynamic_cast<CTrackListBoxCommonItem*>(m_pictureRow->getItem(i).get()); c && c->getNumber() > 0)
            ++count;
    // Only a confirmed dialog moves anything.
    const int position = m_moveDialog ? m_moveDialog(this, count) : -1;
    if (position >= 0) moveSelectionToNumber(position);
}

// ---- the writer

void CSlideshowTrackListBox::writeTracklist(ITracklistWriter* writer) {
    ItemList items;
    CDynamicRowListBoxRowImpl* const rows[] = {m_pictureRow.get(), m_subtitleRow.get(), m_musicRow.get()};
    for (auto* row : rows)
        for (int i = 0; i < row->getItemCount(); ++i) items.push_back(row->getItem(i));
    // The rows were collected as pictures, subtitles, music, and the stable sort keeps that order
    // for equal starts: a picture is described before the subtitle or song that begins with it.
    sortByFrom(items);
    // The two lengths travel along with the loop: the transition before the current item and the
    // one after it. Until the first transition is reached, the next one is found by the search
    // below, and the stored duration stands in if there is none.
    double previousTransition = m_transitionDuration;
    double nextTransition = m_transitionDuration;
    for (auto& item : items)
        if (isTransition(item.get())) {
            nextTransition = item->getDuration();
            break;
        }
    bool first = true;
    bool skipTransition = false;
    auto* application = app();
    const size_t count = items.size();
    for (size_t k = 0; k < count; ++k) {
        CDynamicRowListBoxRowItem* x = items[k].get();
        if (skipTransition) {
            skipTransition = false;
            if (isTransition(x)) continue;
        }
        const double d = x->getDuration();
        // The time a slide is visible, which includes the transitions on both sides, as opposed to
        // its own span. A slide at 7–12 between transitions of 2 and 3 seconds gets s = 7 - 2 = 5
        // and l = 5 + 2 + 3 = 10, so it is seen from 5 to 15. The first slide has nothing added in
        // front; the last item, or one followed by credits, has nothing added behind.
        auto visibleSpan = [&](double& s, double& l) {
            if (first) {
                s = x->getFrom();
                l = d + nextTransition;
                first = false;
            } else if (k + 1 == count || isCredits(items[k + 1].get())) {
                s = x->getFrom() - previousTransition;
                l = d + previousTransition;
            } else {
                s = x->getFrom() - previousTransition;
                l = d + previousTransition + nextTransition;
            }
        };
        if (auto* picture = dynamic_cast<CTrackListBoxPictureItem*>(x)) {
            wxFileName file = picture->getFileName();
            vesk::P<IExtraParams> kb = picture->getKenBurnsParams();
            if (!kb && m_slideSettings) {
                // The item keeps none: the movement is drawn afresh for each description.
                auto made = vesk::create<CKenBurnsParams>(m_slideSettings->kenBurnsKind());
                const int frameWidth = scaleForDpi(256);
                const double aspect = application ? application->getAspectRatioValue() : 16.0 / 9.0;
                const wxSize thumbnail = picture->getThumbnailSize();
                KenBurnsTriple start, end;
                computeKenBurnsRectangles(frameWidth, int(frameWidth / aspect), thumbnail.GetWidth(), thumbnail.GetHeight(),
                                          made->getType(), start, end);
                made->setStart(start.x, start.y, start.z);
                made->setEnd(end.x, end.y, end.z);
                kb = made;
            }
            // Black stands unless the background is switched on; then it is the picture's average
            // colour or the one fixed colour of the settings.
            wxColour colour = *wxBLACK;
            if (m_slideSettings && m_slideSettings->backgroundOn())
                colour = m_slideSettings->automaticColour() ? picture->getAverageColour()
                                                            : m_slideSettings->backgroundColour();
            if (auto* missing = dynamic_cast<CTrackListBoxPictureMissingItem*>(picture)) {
                if (application && application->getMissingPicturesIgnored()) {
                    // With its picture left out, a transition that comes next in the list would
                    // have nothing to lead from, so it is dropped too. The continue also leaves
                    // first as it is, so the next slide written can still count as the first.
                    skipTransition = true;
                    continue;
                }
                file = missing->getMissingFile();
            }
            double s = 0, l = 0;
            visibleSpan(s, l);
            writer->addPicture(file, d, s, l, picture->getRotation(), colour, true,
                               m_slideSettings && m_slideSettings->castShadows(), picture->isAutoResizable(), kb,
                               picture->getCropParams());
        } else if (auto* clip = dynamic_cast<CTrackListBoxVideoClipItem*>(x)) {
            // Left out, a saved project would lose its clips.
            writer->addVideo(clip->getFileName(), clip->getCuts(), x->getFrom(), clip->getStart(), d, 0, true, nullptr);
            // A clip does not use visibleSpan, yet it counts as the first item: a slide after it
            // must include the transition before it.
            first = false;
        } else if (auto* blank = dynamic_cast<CTrackListBoxBlankItem*>(x)) {
            double s = 0, l = 0;
            visibleSpan(s, l);
            writer->addEmptyItem(blank->getItemData(), d, s, l, blank->isAutoResizable());
        } else if (auto* transition = dynamic_cast<CTrackListBoxVideoTransitionItem*>(x)) {
            // A transition without an effect is not written, but its length is still recorded
            // below, because the slides' visible spans depend on it.
            if (transition->getPlugin())
                writer->addTransition(transition->getPlugin(), x->getFrom(), d, transition->isAutoResizable(),
                                      transition->isManual(), 0);
            previousTransition = d;
            // Subtitles and music may lie between, so the search goes on to the next transition
            // wherever it stands in the list.
            for (size_t j = k + 1; j < count; ++j)
                if (isTransition(items[j].get())) {
                    nextTransition = items[j]->getDuration();
                    break;
                }
        } else if (auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(x)) {
            writer->addSubtitle(subtitle->getSpecialUse(), subtitle->getDocument(), x->getFrom(), d,
                                subtitle->getFadeDuration(), m_subtitleRow->indexOfItem(x));
        } else if (auto* credits = dynamic_cast<CTrackListBoxCreditsItem*>(x)) {
            // Only opening and closing credits can switch the music off; others always allow it.
            // The writer takes the opposite meaning, hence the negation in the call.
            bool allowMusic = true;
            const int position = creditsPosition(x);
            if (position == 0 && m_musicList) allowMusic = m_musicList->isMusicOnStartCredits();
            if (position == 1 && m_musicList) allowMusic = m_musicList->isMusicOnEndCredits();
            writer->addCredits(credits->getCreditsResult(), x->getFrom(), d, !allowMusic);
        } else if (auto* effect = dynamic_cast<CTrackListBoxMusicEffectItem*>(x)) {
            writer->addMusicEffect(effect->getFile(), x->getFrom(), d, false, effect->getTextId(),
                                   effect->getDefaultText());
        } else if (auto* recording = dynamic_cast<CTrackListBoxRecordingItem*>(x)) {
            // An unknown recording has no entry to read: it plays at its own level.
            double factor = 1.0;
            if (application && application->getRecordingManager()) {
                const auto& recordings = application->getRecordingManager();
                // Recordings are looked up by file name without the folder. The index is checked
                // against both bounds, so an unknown name leaves the factor at 1.0.
                const int index = recordings->indexOf(recording->getFile().GetFullName());
                if (index >= 0 && index < recordings->getCount())
                    factor = recordings->getAt(index)->getVolumeFactor();
            }
            writer->addRecording(recording->getFile(), x->getFrom(), d, false, factor);
        } else if (auto* music = dynamic_cast<CTrackListBoxMusicItem*>(x)) {
            // An item without music data is still written, at its normal volume of 1.0.
            writer->addMusicItem(music->getFile(), x->getFrom(), d, false,
                                 music->getMusic() ? music->getMusic()->getVolumeFactor() : 1.0);
        }
    }
}

}  // namespace med
