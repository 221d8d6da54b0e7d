// The timeline's editing rules: removal, the drop of dragged items, resizing with its ripple, snapping and
// the subtitle anchors that keep subtitles on their pictures.
#include <algorithm>
#include <cmath>

#include <wx/utils.h>

#include "med/services/DivadAvidavApp.h"
#include "med/timeline/SubtitlePosition.h"
#include "med/timeline/TrackListBox.h"
#include "med/timeline/TrackListBoxButtons.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/media/KMFVideoManager.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "med/timeline/TrackListBoxMusicItem.h"

namespace med {

namespace {

void sortByFrom(std::vector<CDynamicRowListBox::ItemP>& items) {
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->getFrom() < b->getFrom(); });
}

bool contains(const std::vector<CDynamicRowListBox::ItemP>& items, const CDynamicRowListBoxRowItem* item) {
    return std::any_of(items.begin(), items.end(), [&](const auto& x) { return x.get() == item; });
}

double singleTransitionDuration() {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    return app ? app->getSettings().singleTransitionDuration : 2.5;
}

}  // namespace

// ---- removal

void CTrackListBox::removeItemAt(int row, int index) {
    if (row != m_subtitleRowIndex) {
        auto item = m_rows[size_t(row)]->getItem(index);
        if (auto* clip = dynamic_cast<CTrackListBoxVideoClipItem*>(item.get())) m_resolver->remove(clip);
        if (isVideoItem(item.get())) m_hasContent = m_pictureRow->getItemCount() != 1;
    }
    CDynamicRowListBox::removeItemAt(row, index);
    m_itemRemoved = true;
}

void CTrackListBox::removeItem(CDynamicRowListBoxRowItem* item) {
    if (auto* partner = dynamic_cast<CTrackListBoxSubtitleCreditsItem*>(item)) {
        if (auto* credits = partner->getLinkedCredits()) {
            // The partner leaves right after: the credits item must not remove it a second time.
            credits->setRemoving();
            partner->setLinkedCredits(nullptr);
            removeItem(credits);
        }
    }
    CDynamicRowListBox::removeItem(item);
}

void CTrackListBox::deleteSelection() {
    freeze();
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(),
                                     [](const ItemP& item) { return isTransition(item.get()); }),
                      m_selection.end());
    const ItemList copy = m_selection;
    for (auto& item : copy) {
        // Every slide takes its transition, a clip or a blank as a picture does: left behind, the transitions
        // after it would each move one slide on and the last of them would go.
        if (!isVideoItem(item.get()) && !isBlank(item.get())) continue;
        const int i = m_pictureRow->indexOfItem(item.get());
        if (i >= m_pictureRow->getItemCount() || m_pictureRow->getItem(i) != item) continue;
        // Only the transition that follows goes with the picture: the next item may as well be closing or
        // transparent opening credits, which stay.
        if (i + 1 < m_pictureRow->getItemCount() && isTransition(m_pictureRow->getItem(i + 1).get()))
            m_pictureRow->removeItemAt(i + 1);
    }
    CDynamicRowListBox::deleteSelection();
    for (auto& item : copy)
        if (auto* video = dynamic_cast<CTrackListBoxVideoItem*>(item.get())) m_resolver->remove(video);
    m_hasContent = m_pictureRow->getItemCount() > 0;
    thaw();
    computeLines(-1, -1);
}

void CTrackListBox::selectAll() {
    m_selection.clear();
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i) m_selection.push_back(m_pictureRow->getItem(i));
    repaint();
}

// ---- drop

void CTrackListBox::moveGroup(const ItemList& dragged, double g, bool subtitles) {
    const double total = m_pictureRow->getEndTime();
    ItemP m = dragged.front();
    for (auto& item : dragged)
        if (item->getTo() > m->getTo()) m = item;
    if (g + m->getDuration() > total) g = total - m->getDuration();
    const double shift = g - m->getFrom();
    for (auto& item : dragged) {
        if (subtitles ? dynamic_cast<CTrackListBoxSubtitleCreditsItem*>(item.get()) != nullptr : isCredits(item.get()))
            continue;
        const double d = item->getDuration();
        double from = item->getFrom() + shift;
        double to = item->getTo() + shift;
        if (from < 0) {
            from = 0;
            to = d;
        }
        item->setFrom(from);
        item->setTo(to);
    }
}

void CTrackListBox::endDrag(bool cancel) {
    if (!cancel && !m_dragItems.empty()) {
        ItemList dragged = m_dragItems;
        sortByFrom(dragged);
        const int row = m_drag.rowIndex;
        const double t = timeAtPoint(m_mousePosition.x, m_mousePosition.y);
        const double g = snapTime(t, dragged.front()->getFrom(), dragged.front()->getTo(), false);
        if (row >= 0 && m_rows[size_t(row)].get() == m_pictureRow.get()) {
            m_pictureRow->sortItems();
            ItemList order;
            int m = -1;
            for (int i = 0; i < m_pictureRow->getItemCount(); ++i) {
                auto item = m_pictureRow->getItem(i);
                if (!contains(dragged, item.get())) order.push_back(item);
                if (item->getDuration() > 0.001 && item->getFrom() < g) m = int(order.size());
            }
            if (std::abs(g) < 0.001) m = 0;
            if (m < 0)
                order.insert(order.end(), dragged.begin(), dragged.end());
            else
                order.insert(order.begin() + m, dragged.begin(), dragged.end());
            m_pictureRow->clearItems();
            double c = 0;
            for (auto& item : order) {
                if (!isCredits(item.get())) {
                    const double d = item->getDuration();
                    item->setFrom(c);
                    item->setTo(c + d);
                    c += d + 1;
                }
                m_pictureRow->addItem(item);
            }
            m_pictureRow->sortItems();
        } else if (row >= 0 && m_rows[size_t(row)].get() == m_subtitleRow.get()) {
            moveGroup(dragged, g, true);
            m_subtitleRow->relayout();
        } else if (row >= 0 && m_rows[size_t(row)].get() == m_musicRow.get()) {
            moveGroup(dragged, g, false);
            m_musicRow->relayout();
        }
    }
    CDynamicRowListBox::endDrag(cancel);
}

// ---- resize

void CTrackListBox::beginResize() {
    m_subtitleAnchors = computeSubtitleAnchors();
    CDynamicRowListBox::beginResize();
}

void CTrackListBox::updateResize() {
    if (!m_resizing || !m_resize.item) return;
    double minimum = -1, maximum = -1;
    if (m_resizeListener)
        m_resizeListener->getResizeLimits(this, m_resize.rowIndex, m_resize.indexInRow, minimum, maximum);
    auto& item = *m_resize.item;
    const bool rightEdge = !m_resizeLeftEdge;
    double e = snapTime(timeAtPoint(m_mousePosition.x, m_mousePosition.y), 0, -1, rightEdge);
    IDynamicRowListBoxRow* row = m_resize.rowIndex >= 0 ? m_rows[size_t(m_resize.rowIndex)].get() : nullptr;
    auto* music = dynamic_cast<CTrackListBoxMusicItem*>(&item);
    if (!rightEdge) {
        e = std::min(e, item.getTo() - 1);
        e = std::max(e, 0.0);
        if (minimum > 0) e = std::min(e, item.getTo() - minimum);
        if (maximum > 0) e = std::max(e, item.getTo() - maximum);
        if (music) e = std::max(e, item.getTo() - music->getInitialDuration());
        item.setFrom(e);
    } else {
        e = std::max(e, item.getFrom() + 1);
        double limit;
        if (row == m_subtitleRow.get() || row == m_musicRow.get())
            limit = m_pictureRow->getEndTime();
        else if (isCredits(&item) || dynamic_cast<CTrackListBoxSubtitleCreditsItem*>(&item))
            limit = item.getFrom() + 300;
        else
            limit = item.getFrom() + 30;
        // A clip runs as long as its file has pictures left, not past them and not only 30 s of them.
        if (auto* clip = dynamic_cast<CTrackListBoxVideoClipItem*>(&item); clip && clip->playableLength() > 0)
            limit = item.getFrom() + clip->playableLength();
        if (maximum > 0 && limit > 0) limit = std::min(limit, item.getFrom() + maximum);
        e = std::min(e, limit);
        if (minimum > 0) e = std::max(e, item.getFrom() + minimum);
        if (music && music->getMusic()) e = std::min(e, item.getFrom() + music->getMusic()->getDuration());
        const double delta = e - item.getTo();
        item.setTo(e);
        const bool transparentPartner =
            dynamic_cast<CTrackListBoxSubtitleCreditsItem*>(&item) && creditsBackground(&item) == 3;
        if ((row == m_pictureRow.get() || row == m_creditsRow.get()) && !transparentPartner) {
            if (auto* cached = dynamic_cast<CTrackListBoxCommonItem*>(&item)) cached->clearCachedBitmap();
            for (int i = 0; i < m_pictureRow->getItemCount(); ++i) {
                auto other = m_pictureRow->getItem(i);
                if (other.get() == &item || other->getFrom() <= item.getFrom()) continue;
                other->setFrom(other->getFrom() + delta);
                other->setTo(other->getTo() + delta);
            }
            int top = 0, bottom = 0;
            computeLines(lineAtY(0, top), lineAtY(GetClientSize().GetHeight(), bottom));
        }
    }
    if (!isSubtitle(&item)) applySubtitleAnchors(m_subtitleAnchors, false);
    repaint();
}

void CTrackListBox::endResize(bool cancel) {
    ItemP item = m_resize.item;
    const bool subtitle = item && isSubtitle(item.get());
    const bool onSubtitleRow = !cancel && item && item->getRow() == m_subtitleRow.get();
    const bool onMusicRow = !cancel && item && item->getRow() == m_musicRow.get();
    CDynamicRowListBox::endResize(cancel);
    if (cancel) {
        // Everything is back where it was: nothing to trim or to follow. The item's picture was drawn
        // for the size it had while it was resized.
        if (auto* cached = dynamic_cast<CTrackListBoxCommonItem*>(item.get())) cached->clearCachedBitmap();
        m_subtitleAnchors.clear();
        computeLines(-1, -1);
        return;
    }
    if (onSubtitleRow) m_subtitleRow->relayout();
    if (onMusicRow) m_musicRow->relayout();
    const double t = m_pictureRow->getEndTime();
    trimSubtitles(t);
    trimMusic(t);
    limitTransparentCredits();
    if (!subtitle) applySubtitleAnchors(m_subtitleAnchors, false);
    m_subtitleAnchors.clear();
}

// ---- snapping

double CTrackListBox::snapTime(double time, double itemFrom, double itemTo, bool rightEdge) {
    int rowIndex = 0;
    if (m_dragging) rowIndex = m_drag.rowIndex;
    else if (m_resizing) rowIndex = m_resize.rowIndex;
    IDynamicRowListBoxRow* row = rowIndex >= 0 && rowIndex < getRowCount() ? m_rows[size_t(rowIndex)].get() : nullptr;
    auto snapTo = [&](CDynamicRowListBoxRowImpl& target) {
        double best = itemFrom;
        double bestDistance = 1e300;
        double lastEnd = 0;
        CDynamicRowListBoxRowItem* last = nullptr;
        for (int i = 0; i < target.getItemCount(); ++i) {
            auto item = target.getItem(i);
            if (!item->isSelectable() || isCredits(item.get()) || isTransition(item.get())) continue;
            if (item->getTo() > lastEnd) {
                last = item.get();
                lastEnd = item->getTo();
            }
            if (std::abs(item->getFrom() - itemTo) >= 0.0001) {
                const double distance = rightEdge ? item->getFrom() - time : time - item->getFrom();
                if (distance >= 0 && distance < bestDistance) {
                    best = item->getFrom();
                    bestDistance = distance;
                }
            }
        }
        if (last && std::abs(lastEnd - itemTo) >= 0.0001 && time - lastEnd >= 0 && time - lastEnd < bestDistance)
            best = lastEnd;
        return best;
    };
    if (row == m_pictureRow.get() && !m_resizing) return snapTo(*m_pictureRow);
    if (row == m_subtitleRow.get() && wxGetKeyState(WXK_CONTROL)) return snapTo(*m_pictureRow);
    if (row == m_subtitleRow.get() || (row == m_pictureRow.get() && m_resizing)) {
        if (wxGetKeyState(WXK_ALT)) return snapTo(*m_subtitleRow);
        if (wxGetKeyState(WXK_SHIFT)) return m_editMarker;
    }
    if (m_resizing) return std::max(0.0, time);
    const auto inverse = graphics::CMatrixD::inverse(viewMatrix(0));
    const double offset =
        graphics::CMatrixD::transformPoint(inverse, graphics::CPointD{double(m_drag.offset.x), 0}).x;
    return std::max(0.0, time + offset);
}

// ---- moving to a slide number

void CTrackListBox::moveSelectionToNumber(int n) {
    ItemList copy = m_selection;
    sortByFrom(copy);
    CDynamicRowListBoxRowItem* prev = nullptr;
    for (auto& item : copy) {
        auto* s = dynamic_cast<CTrackListBoxCommonItem*>(item.get());
        if (!s) continue;
        const double d = s->getDuration();
        if (prev) {
            s->setFrom(prev->getFrom() + 0.001);
            s->setTo(s->getFrom() + d);
            prev = s;
        } else if (s->getNumber() > 0) {
            const bool forward = n < s->getNumber();
            for (int i = 0; n > 0 && i < m_pictureRow->getItemCount(); ++i) {
                auto* x = dynamic_cast<CTrackListBoxCommonItem*>(m_pictureRow->getItem(i).get());
                if (!x || x->getNumber() != n) continue;
                s->setFrom(x->getFrom());
                s->setTo(s->getFrom() + d);
                // The slide made room for shifts whole: moving only its start would take half a second
                // off a length the user may have set (or add one).
                const double shift = forward ? 0.5 : -0.5;
                const double length = x->getDuration();
                x->setFrom(x->getFrom() + shift);
                x->setTo(x->getFrom() + length);
                break;
            }
            prev = s;
        }
    }
}

// ---- subtitle anchors

// An item that only touches the subtitle's start or end does not carry it: a picture that ends where the
// subtitle starts (or begins where it ends) leaves it to the transition beside. Anchored to that picture's
// edge, the subtitle would go wherever the picture goes (past the show's end when it becomes the last), or
// stretch over a picture inserted beside it.
constexpr double kTouching = 1e-6;
// A theme's layer within this of the slides' first start or last end lies on that edge.
constexpr double kOnEdge = 0.01;

CTrackListBox::ItemP CTrackListBox::startAnchorAt(double t, bool inserted) {
    const auto found = getPicturesAt(t, inserted);
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if ((*it)->getTo() > t + kTouching) return *it;
    if (auto transition = getTransitionAt(t); transition && transition->getTo() > t + kTouching) return transition;
    // Over credits and no slide, a subtitle stays with the credits: anchored to the next slide, it would
    // leave a title page whenever the slides are rearranged.
    for (auto& credits : getCreditsItemsAt(t))
        if (credits->getTo() > t + kTouching) return credits;
    if (!found.empty()) return found.back();
    return getTransitionAt(t);
}

CTrackListBox::ItemP CTrackListBox::endAnchorAt(double t, bool inserted) {
    const auto found = getPicturesAt(t, inserted);
    for (const auto& picture : found)
        if (picture->getFrom() < t - kTouching) return picture;
    if (auto transition = getTransitionAt(t); transition && transition->getFrom() < t - kTouching) return transition;
    for (auto& credits : getCreditsItemsAt(t))
        if (credits->getFrom() < t - kTouching) return credits;
    if (!found.empty()) return found.front();
    return getTransitionAt(t);
}

// Whether a picture just added (not yet laid out) starts inside the subtitle, past its start.
bool CTrackListBox::holdsInsertedPicture(const CDynamicRowListBoxRowItem& subtitle) {
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i) {
        auto* picture = dynamic_cast<CTrackListBoxPictureItem*>(m_pictureRow->getItem(i).get());
        if (picture && picture->isInserted() && picture->getFrom() > subtitle.getFrom() + kTouching &&
            picture->getFrom() < subtitle.getTo() - kTouching)
            return true;
    }
    return false;
}

std::vector<vesk::P<CSubtitlePosition>> CTrackListBox::computeSubtitleAnchors() {
    std::vector<vesk::P<CSubtitlePosition>> anchors;
    const double limit = m_pictureRow->getEndTime();
    const double d = singleTransitionDuration();
    const auto [first, last] = m_slidesLaidOut.value_or(getSlidesSpan());
    for (int i = 0; i < m_subtitleRow->getItemCount(); ++i) {
        ItemP s = m_subtitleRow->getItem(i);
        auto* kind = dynamic_cast<CTrackListBoxSubtitleItem*>(s.get());
        if (!kind) continue;
        const bool flag = kind->getPlacement();
        ItemP a = startAnchorAt(s->getFrom(), flag), b = endAnchorAt(s->getTo(), flag);
        bool start = false, end = false;
        if (kind->getSpecialUse() == 1 && m_pictureRow->getItemCount() > 0) {
            // Held by the slides under its edges, a theme's layer would go where they go: off the front when
            // the first slide moves on, over the credits when it ends with the last one.
            start = s->getFrom() <= first + kOnEdge;
            end = s->getTo() >= last - kOnEdge;
        }
        if (start && end) {
            anchors.push_back(vesk::create<CSubtitlePosition>(s));
        } else if (a && b) {
            anchors.push_back(vesk::create<CSubtitlePosition>(limit, s, a, b));
        } else if (start || end) {
            anchors.push_back(vesk::create<CSubtitlePosition>(s));
        } else if (a) {
            for (int k = 0; k <= d; ++k)
                if (auto found = getPicturesAt(s->getTo() - k, flag); !found.empty()) {
                    b = found.back();
                    anchors.push_back(vesk::create<CSubtitlePosition>(limit, s, a, b, 0, s->getTo() - b->getTo()));
                    break;
                }
        } else if (b) {
            for (int k = 0; k <= d; ++k)
                if (auto found = getPicturesAt(s->getFrom() + k, flag); !found.empty()) {
                    a = found.back();
                    anchors.push_back(
                        vesk::create<CSubtitlePosition>(limit, s, a, b, a->getFrom() - s->getFrom(), 0));
                    break;
                }
        }
        if ((start || end) && !anchors.empty() && anchors.back()->getSubtitle() == s)
            anchors.back()->keepSlidesEdges(start, end);
        if (!flag && !anchors.empty() && anchors.back()->getSubtitle() == s && holdsInsertedPicture(*s))
            anchors.back()->keepLength();
        if (flag) kind->setPlacement(false);
    }
    return anchors;
}

void CTrackListBox::applySubtitleAnchors(const std::vector<vesk::P<CSubtitlePosition>>& anchors, bool keepLength) {
    const auto [first, last] = getSlidesSpan();
    const double end = m_pictureRow->getEndTime();
    for (auto& anchor : anchors) {
        anchor->apply(keepLength);
        auto subtitle = anchor->getSubtitle();
        if (anchor->isOnSlidesStart()) subtitle->setFrom(first);
        if (anchor->isOnSlidesEnd() && last > subtitle->getFrom()) subtitle->setTo(last);
        // One that reached into the transition after its slide would run past the show when that slide is last.
        if (subtitle->getTo() > end && subtitle->getFrom() < end) subtitle->setTo(end);
        if (isCaptionSubtitle(subtitle.get()) && subtitle->getDuration() == 0) m_subtitleRow->removeItem(subtitle.get());
    }
    m_slidesLaidOut = std::make_pair(first, last);
}

// ---- pointer

void CTrackListBox::onMouseMove(wxMouseEvent& event) {
    if (m_zoomButtons->updateHover(event.GetPosition())) {
        SetCursor(wxCursor(wxCURSOR_HAND));
        // The pointer left the item for the buttons over the list: its name box goes.
        if (m_hover.item && !m_dragging && !m_resizing) {
            m_hover = SItemHit();
            repaint();
        }
        return;
    }
    CDynamicRowListBox::onMouseMove(event);
    if (!m_hasContent) SetCursor(wxCursor(wxCURSOR_HAND));
}

void CTrackListBox::onLeftDown(wxMouseEvent& event) {
    if (m_zoomButtons->updateHover(event.GetPosition())) {
        m_zoomButtons->click(event.GetPosition());
        return;
    }
    CDynamicRowListBox::onLeftDown(event);
    if (!m_hasContent && m_emptyClickListener) m_emptyClickListener->onEmptyClick(this);
}

void CTrackListBox::onLeftDoubleClick(wxMouseEvent& event) {
    if (m_zoomButtons->updateHover(event.GetPosition())) {
        m_zoomButtons->click(event.GetPosition());
        return;
    }
    CDynamicRowListBox::onLeftDoubleClick(event);
}

}  // namespace med
