// The window's answers to its editing canvas: new elements and the subtitle items that hold them (kept in
// step through undo and redo), the two selections, the item editor, the hint over the canvas, the cut
// search, the zoom steps and the canvas keys.
#include <algorithm>
#include <cmath>
#include <memory>

#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "graphics/SkinManager.h"
#include "med/dialogs/EditGraphicElementDialog.h"
#include "med/dialogs/EditEmptyItemDialog.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/effects/Theme.h"
#include "med/effects/ThemeManager.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"
#include "wxutil/DCHelper.h"

namespace med {

using graphics::components::COperation;
using graphics::components::COperationElement;

namespace {

// The canvas's operations are mirrored here on the subtitle items of the track list.
// applyCanvasOperation creates, removes and reorders items, and m_operationItems keeps for an
// operation which element belonged to which item, so that undo and redo link the same pairs again.
// Selection runs both ways: CItemSelectionFollower takes a choice on the time line to the canvas,
// and onCanvasSelectionChanged carries one on the canvas back. searchCut sets m_canvasHint,
// paintCanvasOverlay draws it and onCutSearchFinished clears it. bindCanvasCommands needs the
// track list to exist already, or the follower is not attached.
vesk::P<CTrackListBoxSubtitleItem> asSubtitle(const CDynamicRowListBox::ItemP& item) {
    auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(item.get());
    if (!subtitle) return nullptr;
    return vesk::P<CTrackListBoxSubtitleItem>::share(subtitle);
}

// Looks for the very same object, not an equal one. A null row counts as empty.
bool inRow(IDynamicRowListBoxRow* row, CDynamicRowListBoxRowItem* item) {
    for (int i = 0; row && i < row->getItemCount(); ++i)
        if (row->getItem(i).get() == item) return true;
    return false;
}

// The dialogs of texts and shapes share the program's 16 custom colours.
void lendCustomColours(CDivadAvidavApp& app) {
    const auto& skin = vesk::getGlobal<graphics::CSkinManager>();
    if (!skin) return;
    wxColourData data = skin->getColourData();
    // wxColourData has 16 places for custom colours. If the program holds fewer, the remaining
    // places keep what the skin manager had.
    for (int i = 0; i < 16 && i < int(app.getCustomColours().size()); ++i) data.SetCustomColour(i, app.getCustomColour(i));
    skin->setColourData(data);
}

// Counterpart of lendCustomColours, to be called after the dialog so that colours changed there
// return to the program.
void takeBackCustomColours(CDivadAvidavApp& app) {
    const auto& skin = vesk::getGlobal<graphics::CSkinManager>();
    if (!skin) return;
    app.setCustomColours(skin->getColourData());
}

// An item chosen on the time line is shown on the canvas, and a subtitle item is chosen there too.
class CItemSelectionFollower : public IDynamicRowItemChangeListener {
public:
    explicit CItemSelectionFollower(CSlideshowDivadAvidavFrame& frame) : m_frame(frame) {}
    void onItemSelected(CDynamicRowListBox*, CDynamicRowListBoxRowItem* item) override {
        // A notification without an item leaves the canvas and its selection as they are.
        if (!item) return;
        // The item is shown first, then chosen: onItemSelected picks an element on the canvas,
        // which should by then stand at that item.
        m_frame.showChosenItem(CDynamicRowListBox::ItemP::share(item));
        m_frame.onItemSelected(CDynamicRowListBox::ItemP::share(item));
    }
    // Delete pressed in the track list itself never reaches the frame's keys.
    void onItemRemoved(CDynamicRowListBox*, CDynamicRowListBoxRowItem*) override { m_frame.markModified(); }

private:
    // A plain reference, so the follower must not be used after the window is gone.
    CSlideshowDivadAvidavFrame& m_frame;
};

}  // namespace

// ---- the canvas's notifications

void CSlideshowDivadAvidavFrame::paintCanvasOverlay(graphics::components::IView* view,
                                                    const graphics::CPaintContext& context) {
    if (!context.dc || !view) return;
    wxDC& dc = *context.dc;
    if (!m_canvasHint.empty()) {
        wxFont font = *wxNORMAL_FONT;
        // The skin's font is taken if there is a skin and its font is valid, else the system's
        // normal font. The size is set to 20 points for both.
        if (const auto& skin = vesk::getGlobal<CSkinManager>())
            if (const wxFont own = skin->getFont(0); own.IsOk()) font = own;
        font.SetPointSize(20);
        std::unique_ptr<wxBitmap> hint(wxutil::createHaloTextBitmap(font, 150, m_canvasHint));
        if (hint && hint->IsOk()) {
            // The hint is centred in the visible area, not on the picture: in an area 800 wide
            // starting at 0, a bitmap 200 wide is drawn at x = 300.
            const graphics::CRectD area = view->getClientArea();
            dc.DrawBitmap(*hint, int(area.x + (area.width - hint->GetWidth()) / 2),
                          int(area.y + (area.height - hint->GetHeight()) / 2), true);
        }
    }
    // The content box is in document coordinates, so the paint matrix is applied to it before
    // anything is drawn. Without content on the time line no zones are shown.
    if (m_app && m_app->getSettings().displaySafeZone && m_trackList && m_trackList->hasContent() &&
        view->getDocument())
        paintSafeZones(dc, graphics::CMatrixD::transformRect(context.matrix, view->getDocument()->getContentBox()));
}

void CSlideshowDivadAvidavFrame::paintSafeZones(wxDC& dc, const graphics::CRectD& outer) {
    // What a television may cut off: red outside 90 %, yellow outside 80 % of the picture.
    auto scaled = [&outer](double factor) {
        // Shrinks around the centre. An outer box of 1000 x 500 at 0,0 gives 900 x 450 at 50,25
        // for 0.9 and 800 x 400 at 100,50 for 0.8.
        const double w = outer.width * factor, h = outer.height * factor;
        return graphics::CRectD(outer.x + (outer.width - w) / 2, outer.y + (outer.height - h) / 2, w, h);
    };
    const graphics::CRectD action = scaled(0.9), title = scaled(0.8);
    // The bands are half transparent (alpha 100 of 255), so they are drawn through a graphics
    // context. If none can be made for this kind of DC, the zones are left out.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    if (!gc) return;
    // Without this each rectangle would get an outline, visible where the four parts of a band
    // meet.
    gc->SetPen(*wxTRANSPARENT_PEN);
    // Fills the frame between e and g with four rectangles that do not overlap: top and bottom
    // over the full width, left and right just as high as g. An overlap would show as a darker
    // corner, since the colours are transparent.
    auto band = [&gc](const graphics::CRectD& e, const graphics::CRectD& g, const wxColour& colour) {
        gc->SetBrush(wxBrush(colour));
        gc->DrawRectangle(e.x, e.y, e.width, g.y - e.y);
        gc->DrawRectangle(e.x, g.y + g.height, e.width, e.y + e.height - (g.y + g.height));
        gc->DrawRectangle(e.x, g.y, g.x - e.x, g.height);
        gc->DrawRectangle(g.x + g.width, g.y, e.x + e.width - (g.x + g.width), g.height);
    };
    band(outer, action, wxColour(255, 0, 0, 100));
    // Begins at the inner edge of the red band, so the two colours do not mix and the inner 80 %
    // stay clear.
    band(action, title, wxColour(255, 255, 0, 100));
}

// The base window offers no operation of its own: handled is set to false and the result is null.
vesk::P<COperation> CSlideshowDivadAvidavFrame::createNewElementOperation(graphics::CGraphicElement*, bool& handled) {
    handled = false;
    return nullptr;
}

void CSlideshowDivadAvidavFrame::extendCanvasContextMenu(wxMenu* menu) {
    if (!menu) return;
    // The id is the one bindCanvasCommands ties to onChangeDisplayDuration. The menu owns the
    // entry once it is appended.
    auto* entry = new wxMenuItem(menu, kCanvasCommandId,
                                 localizeWx("med.CSlideshowDivadAvidavFrame.editelementmenu", "Change display duration"));
    if (const auto& skin = vesk::getGlobal<CSkinManager>()) {
        try {
            const int side = scaleForDpi(16);
            entry->SetBitmap(skin->loadBitmap("16x16_picture_properties.png", false, false, wxSize(side, side))
                                 ->getBitmap());
        } catch (...) {
            // The entry works without its icon.
        }
    }
    menu->Append(entry);
    menu->AppendSeparator();
}

// Entry without a theme. A CThemeOperationStack still brings its own in the version below.
bool CSlideshowDivadAvidavFrame::applyCanvasOperation(COperation* operation, bool undo, bool redo) {
    return applyCanvasOperation(operation, undo, redo, nullptr);
}

bool CSlideshowDivadAvidavFrame::applyCanvasOperation(COperation* operation, bool undo, bool redo,
                                                      const vesk::P<theme::CTheme>& theme) {
    if (!operation || !m_trackList) return true;
    switch (operation->getType()) {
        case COperation::kStack: {
            auto* stack = static_cast<graphics::components::COperationStack*>(operation);
            // The theme is handed down through nested stacks: a plain stack passes on the one it
            // was given, a CThemeOperationStack puts its own in its place for its parts.
            vesk::P<theme::CTheme> own = theme;
            if (auto* themed = dynamic_cast<CThemeOperationStack*>(operation)) own = themed->getTheme();
            for (int i = 0; i < stack->getOperationCount(); ++i)
                applyCanvasOperation(stack->getOperation(i).get(), undo, redo, own);
            break;
        }
        case COperation::kNewElement: {
            auto* elements = dynamic_cast<COperationElement*>(operation);
            if (!elements) break;
            markModified();
            if (undo || redo) {
                // Undo and redo work from the record made when the operation was first applied. An
                // operation without a record changes no item.
                const auto recorded = m_operationItems.find(operation);
                if (recorded == m_operationItems.end()) break;
                for (const auto& [element, owner] : recorded->second) {
                    auto item = asSubtitle(owner);
                    if (!item) continue;
                    if (undo) {
                        item->unlinkElement(element);
                        // The item leaves the row with its last element. The record still holds
                        // it, so redo can put the same item back with its times and fade.
                        if (item->getElementCount() == 0) m_trackList->removeSubtitle(item.get());
                    } else {
                        item->linkElement(element);
                        // The elements of one operation share an item. With three elements the
                        // first redo step inserts it and the other two find it in the row; without
                        // the test it would be inserted three times.
                        if (!inRow(m_trackList->getSubtitleRow().get(), item.get())) m_trackList->insertSubtitle(item);
                    }
                }
            } else {
                double duration = m_app->getSettings().globalElementDuration;
                // A setting of 0 stands for the default length of 10 seconds.
                if (duration == 0) duration = 10;
                double fade = m_app->getSettings().globalFadeInOutDuration;
                bool themed = false;
                std::vector<vesk::P<graphics::CGraphicElement>> added;
                for (int i = 0; i < elements->getElementCount(); ++i) {
                    added.push_back(elements->getElement(i));
                    // One tagged element is enough to treat the whole group as a theme's.
                    themed = themed || added.back()->hasTag("med.theme");
                }
                // New elements begin at the canvas's current position, or at 0 without a canvas.
                double at = m_canvas ? m_canvas->getPosition() : 0.0;
                if (themed && theme) {
                    // A theme dresses all the slides, whatever length its package names; the credits keep
                    // their own look.
                    const auto [first, last] = m_trackList->getSlidesSpan();
                    // Slides from 5 to 65 give a start of 5 and a length of 60. The theme's own
                    // duration counts just when the slides span no time.
                    at = first;
                    duration = last > first ? last - first : theme->getDuration();
                    fade = theme->getFadeDuration();
                }
                auto item = m_trackList->addSubtitleElements(added, at, duration, false);
                if (auto subtitle = asSubtitle(item)) {
                    // Keeps the item within the movie: added at 25 for 10 seconds to a movie of
                    // 30, it ends at 30 and not at 35.
                    if (subtitle->getTo() > m_trackList->getEndTime()) subtitle->setTo(m_trackList->getEndTime());
                    subtitle->setFadeDuration(fade);
                    if (themed) subtitle->setSpecialUse(1);
                    // Keyed by the operation's address. Clearing it drops pairs left under the
                    // same key, which undo would otherwise link as well.
                    auto& record = m_operationItems[operation];
                    record.clear();
                    for (const auto& element : added) {
                        subtitle->linkElement(element);
                        record.emplace_back(element, item);
                    }
                }
            }
            m_trackList->Refresh();
            break;
        }
        case COperation::kDeleteElement: {
            auto* elements = dynamic_cast<COperationElement*>(operation);
            if (!elements) break;
            markModified();
            // Undo of a deletion is the redo of a creation: link each element to its recorded
            // item, then insert the item unless it already stands in the row.
            if (undo) {
                const auto recorded = m_operationItems.find(operation);
                if (recorded == m_operationItems.end()) break;
                for (const auto& [element, owner] : recorded->second) {
                    auto item = asSubtitle(owner);
                    if (!item) continue;
                    item->linkElement(element);
                    if (!inRow(m_trackList->getSubtitleRow().get(), item.get())) m_trackList->insertSubtitle(item);
                }
            } else {
                auto& record = m_operationItems[operation];
                // The record is written when the deletion is first applied and kept through redo,
                // so that a later undo finds the same pairs.
                if (!redo) record.clear();
                for (int i = 0; i < elements->getElementCount(); ++i) {
                    const auto element = elements->getElement(i);
                    // The owner must be looked up before unlinking, which ends the tie between
                    // element and item. Elements without a subtitle item are passed over.
                    auto item = CTrackListBoxSubtitleItem::ownerOf(element.get());
                    if (!item) continue;
                    // Recorded before the item can be removed below, so the record keeps hold of
                    // it for undo.
                    if (!redo) record.emplace_back(element, item);
                    item->unlinkElement(element);
                    if (item->getElementCount() == 0) m_trackList->removeSubtitle(item.get());
                }
            }
            m_trackList->Refresh();
            break;
        }
        case COperation::kFrontBack: {
            auto* elements = dynamic_cast<graphics::components::COperationFrontBack*>(operation);
            if (!elements) break;
            // Undo turns the direction round: "to front" undone moves to the back, "to back"
            // undone moves to the front. Redo has undo == false and so repeats the first
            // direction.
            const bool toFront = elements->isToFront() != undo;
            for (int i = 0; i < elements->getElementCount(); ++i)
                if (auto item = CTrackListBoxSubtitleItem::ownerOf(elements->getElement(i).get())) {
                    if (toFront) m_trackList->moveSubtitleToFront(item.get());
                    else m_trackList->moveSubtitleToBack(item.get());
                }
            break;
        }
        default: break;
    }
    return true;
}

void CSlideshowDivadAvidavFrame::onCanvasElementsReplaced(COperation* operation, bool undo, bool) {
    // Null for operations other than the conversion of texts to circles. Those are marked as
    // changes below and go no further.
    auto* convert = dynamic_cast<graphics::components::COperationConvertToTextCircle*>(operation);
    // Every operation on the canvas changed an element of the project (a text, a move): a change the
    // project keeps and the time line's undo records.
    if (dynamic_cast<COperationElement*>(operation) || dynamic_cast<graphics::components::COperationStack*>(operation))
        markModified();
    if (!convert || convert->getElementCount() == 0) return;
    // The first text's owner serves for the whole conversion, so all its elements are relinked to
    // this one item.
    auto item = CTrackListBoxSubtitleItem::ownerOf(convert->getElement(0).get());
    if (!item) {
        // The circles took their texts' owner with them.
        for (const auto& [old, circle] : convert->getReplacements())
            if ((item = CTrackListBoxSubtitleItem::ownerOf(circle.get()))) break;
    }
    if (!item) return;
    for (int i = 0; i < convert->getElementCount(); ++i) {
        const auto old = convert->getElement(i);
        const auto found = convert->getReplacements().find(old.get());
        // A text for which no circle was made keeps its link.
        if (found == convert->getReplacements().end()) continue;
        const vesk::P<graphics::CGraphicElement> circle(found->second);
        // Text and circle change places in the item: undo puts the text back, while the first run
        // and redo put the circle in.
        if (undo) {
            item->unlinkElement(circle);
            item->linkElement(old);
        } else {
            item->unlinkElement(old);
            item->linkElement(circle);
        }
    }
    markModified();
}

void CSlideshowDivadAvidavFrame::onCanvasSelectionChanged() {
    if (!m_trackList || !m_canvas) return;
    // Old marks go first, since highlightSelectedItems sets marks for the current canvas selection
    // and earlier ones would remain beside them.
    m_trackList->clearSubtitleEditingMarks();
    m_trackList->clearMusicEditingMarks();
    m_canvas->highlightSelectedItems();
    m_trackList->Refresh();
}

void CSlideshowDivadAvidavFrame::onItemSelected(const CDynamicRowListBox::ItemP& item) {
    auto subtitle = asSubtitle(item);
    // An item that is no subtitle leaves the canvas selection and the marks alone.
    if (!subtitle || !m_trackList || !m_canvas) return;
    m_trackList->clearSubtitleEditingMarks();
    // Cleared before the new choice, so that just the first element of this item is selected and
    // highlighted.
    m_canvas->clearSelection();
    m_canvas->selectFirstElementOf(subtitle);
    m_canvas->highlightSelectedItems();
    m_trackList->Refresh();
}

// ---- commands

void CSlideshowDivadAvidavFrame::addCanvasElement(int commandId) {
    stopPreview();
    // Without content on the time line there is nothing to lay an element over, so the command
    // does nothing beyond stopping the preview.
    if (!m_canvas || !m_trackList || !m_trackList->hasContent()) return;
    if (commandId == kNewImageId) {
        m_canvas->addNewImage();
        // Images leave here because the custom colours concern texts and shapes alone.
        return;
    }
    lendCustomColours(*m_app);
    if (commandId == kNewTextId) m_canvas->addNewText();
    else m_canvas->addNewShape();
    // Must follow the call that adds the element, or colours picked during it would not reach the
    // program.
    takeBackCustomColours(*m_app);
}

void CSlideshowDivadAvidavFrame::onChangeDisplayDuration() {
    if (!m_canvas || !m_trackList) return;
    // Holds each item once, though several selected elements may belong to it: three elements, two
    // of them in one item, give two items.
    std::vector<CDynamicRowListBox::ItemP> items;
    for (int i = 0; i < m_canvas->getSelectionCount(); ++i)
        if (auto item = m_canvas->getSelectedSubtitleItem(i))
            if (std::find(items.begin(), items.end(), CDynamicRowListBox::ItemP(item)) == items.end())
                items.push_back(item);
    // With no subtitle item selected on the canvas, the time line's own selection stays and is
    // what editSelectedItem works on.
    if (!items.empty()) m_trackList->setSelection(items);
    editSelectedItem();
}

void CSlideshowDivadAvidavFrame::onZoomStep(int commandId) {
    // Without steps the limit below would set the index to -1.
    if (m_zoomSteps.empty()) return;
    // The steps are the seconds the time line shows: zooming in ("+") shows fewer.
    if (commandId == kZoomOutId) {
        // At either end the index is put back and the view left alone: with five steps and index
        // 4, zooming out counts to 5, returns to 4 and stops. Any id other than kZoomOutId zooms
        // in.
        if (++m_zoomIndex >= int(m_zoomSteps.size())) {
            m_zoomIndex = int(m_zoomSteps.size()) - 1;
            return;
        }
    } else if (--m_zoomIndex < 0) {
        m_zoomIndex = 0;
        return;
    }
    setVisibleSpan(zoomSpan(m_zoomIndex));
}

void CSlideshowDivadAvidavFrame::searchCut(bool forward) {
    if (!m_canvas) return;
    // Autosave rests during the search. onCutSearchFinished starts it again, so each search must
    // end there.
    stopAutosaveTimer();
    m_canvasHint = forward ? localizeWx("med.CSlideshowDivadAvidavFrame.searchnextcut", "searching for next cut")
                           : localizeWx("med.CSlideshowDivadAvidavFrame.searchprevcut", "searching for previous cut");
    m_canvas->Refresh();
    // The hint is painted by paintCanvasOverlay, so the view has to be redrawn for it to appear,
    // and again after it is cleared.
    if (m_canvas->getView()) m_canvas->getView()->Refresh(false);
    if (forward) m_canvas->findNextCut();
    else m_canvas->findPreviousCut();
    // A search that could not start tells nothing; the window must not stay waiting.
    if (!m_canvas->isSearching()) onCutSearchFinished();
}

void CSlideshowDivadAvidavFrame::onCutSearchFinished() {
    // Marker 1 goes to where the canvas stands when the search ends, also when the search could
    // not start.
    if (m_trackList && m_canvas) m_trackList->setMarker(1, m_canvas->getPosition());
    m_canvasHint.clear();
    if (m_canvas && m_canvas->getView()) m_canvas->getView()->Refresh(false);
    // The timer is started from the main thread alone, as wxWidgets requires.
    if (wxThread::IsMain()) startAutosaveTimer();
}

void bindCanvasCommands(CSlideshowDivadAvidavFrame& frame) {
    using F = CSlideshowDivadAvidavFrame;
    // One handler serves the whole range of ids from kNewTextId to kNewShapeId, and
    // addCanvasElement tells them apart. A new id put between them would land there too and be
    // taken for a shape.
    frame.Bind(wxEVT_BUTTON, [&frame](wxCommandEvent& event) { frame.addCanvasElement(event.GetId()); },
               F::kNewTextId, F::kNewShapeId);
    frame.Bind(wxEVT_BUTTON, [&frame](wxCommandEvent&) { frame.searchCut(false); }, F::kPreviousCutId);
    frame.Bind(wxEVT_BUTTON, [&frame](wxCommandEvent&) { frame.searchCut(true); }, F::kNextCutId);
    frame.Bind(wxEVT_MENU, [&frame](wxCommandEvent& event) { frame.onZoomStep(event.GetId()); }, F::kZoomInId,
               F::kZoomOutId);
    // The follower lives as long as the window's binding, which goes after the track list.
    auto follower = std::make_shared<CItemSelectionFollower>(frame);
    // The list gets a bare pointer and does not keep the follower alive.
    if (CTrackListBox* list = frame.getTrackList()) list->setItemChangeListener(follower.get());
    // The handler does not use follower, but its captured copy keeps the object alive after this
    // function returns. Dropping the capture would leave the list with a dangling listener.
    frame.Bind(wxEVT_MENU, [&frame, follower](wxCommandEvent&) { frame.onChangeDisplayDuration(); },
               F::kCanvasCommandId);
}

}  // namespace med
