// The window's credits: new credits through the credits wizard (one item at the beginning and one at the
// end at most, see-through credits no longer than the pictures under them), an existing credits item
// edited in place, and the movie picture the wizard shows behind its pages. Also the keys and the wheel the
// window hands on to the track list.
#include <cmath>

#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "med/services/Helpers.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/editor/VideoEditorPanel.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/wizards/CreditsWizard.h"
#include "med/project/CreditsWizardResult.h"

namespace med {

namespace {

constexpr int kBeginning = 0, kEnd = 1;

CSlideshowDivadAvidavFrame::CreditsWizardHook& wizardHook() {
    static CSlideshowDivadAvidavFrame::CreditsWizardHook hook;
    return hook;
}

// The wizard is a top-level window: it goes with Destroy, however the command ends.
struct SWizard {
    CCreditsWizard* wizard;
    ~SWizard() { wizard->Destroy(); }
};

vesk::P<CCreditsWizardResult> resultOf(CDynamicRowListBoxRowItem* item) {
    if (auto* credits = dynamic_cast<CTrackListBoxCreditsItem*>(item)) return credits->getCreditsResult();
    if (auto* twin = dynamic_cast<CTrackListBoxSubtitleCreditsItem*>(item)) return twin->getCreditsResult();
    return nullptr;
}

}  // namespace

void CSlideshowDivadAvidavFrame::setCreditsWizardHook(CreditsWizardHook hook) { wizardHook() = std::move(hook); }

double CSlideshowDivadAvidavFrame::getMovieLength() { return m_trackList ? m_trackList->getEndTime() : 0.0; }

bool CSlideshowDivadAvidavFrame::editCredits() {
    if (!m_trackList) return false;
    const vesk::P<CTrackListBoxCreditsItem> atStart = findCreditsItem(kBeginning), atEnd = findCreditsItem(kEnd);
    const vesk::P<CCreditsWizardResult> startCredits = atStart ? atStart->getCreditsResult() : nullptr;
    const vesk::P<CCreditsWizardResult> endCredits = atEnd ? atEnd->getCreditsResult() : nullptr;
    vesk::P<CCreditsWizardResult> result = createCreditsWizardResult();
    SWizard owner{new CCreditsWizard(this, this)};
    m_creditsWizard = owner.wizard;
    if (wizardHook()) wizardHook()(*owner.wizard);
    const bool finished = owner.wizard->runNew(startCredits, endCredits, result.get());
    m_creditsWizard = nullptr;
    if (!finished) return false;

    // One credits item per place: the new one takes the place of the old.
    vesk::P<CTrackListBoxCreditsItem> replaced;
    if (result->getPosition() == kBeginning) replaced = atStart;
    else if (result->getPosition() == kEnd) replaced = atEnd;
    const vesk::P<CCreditsWizardResult> replacedResult = replaced ? replaced->getCreditsResult() : nullptr;
    const double replacedDuration = replacedResult ? replacedResult->getDuration() : 0.0;
    if (replaced) m_trackList->removeItem(replaced.get());

    if (result->getBackground() == 3) {
        // See-through credits lie over the pictures: no longer than the pictures, less see-through credits at
        // the other place.
        double room = m_trackList->getEndTime();
        const vesk::P<CCreditsWizardResult> other = result->getPosition() == kBeginning ? endCredits
                                                    : result->getPosition() == kEnd   ? startCredits
                                                                                      : nullptr;
        if (other && other->getBackground() == 3) room -= other->getDuration();
        room = std::trunc(room);
        if (std::fabs(room) >= 0.0001) {
            if (result->getDuration() > room) {
                result->setDuration(room);
                wxString message = localizeWx("med.CSlideshowDivadAvidavFrame.creditsitemshortened.message",
                                              "Your credits duration were changed automatically to the maximal "
                                              "possible length of %LENGTH% seconds.");
                message.Replace("%LENGTH%", wxString::Format("%d", int(room)));
                showProgramMessage(this, message,
                                   localizeWx("med.CSlideshowDivadAvidavFrame.creditsitemshortened.title",
                                              "Credits duration changed"),
                                   wxOK | wxICON_INFORMATION);
            }
        } else if (std::fabs(result->getDuration()) < 0.0001) {
            // Nothing is added: the credits that stood there stay.
            if (replacedResult) m_trackList->addCredits(replacedResult, replacedDuration);
            showProgramMessage(this,
                               localizeWx("med.CSlideshowDivadAvidavFrame.creditsitemtooshort.message",
                                          "Your credits can't be added."),
                               localizeWx("med.CSlideshowDivadAvidavFrame.creditsitemtooshort.title",
                                          "Credits can't be added"),
                               wxOK | wxICON_ERROR);
            return false;
        } else {
            // Nothing to lie over: the credits get a background of their own.
            result->setColourBackground(*wxBLACK);
        }
    }
    m_trackList->addCredits(result, result->getDuration());
    return true;
}

bool CSlideshowDivadAvidavFrame::editCreditsItem(CDynamicRowListBoxRowItem* item) {
    if (!m_trackList) return false;
    const vesk::P<CCreditsWizardResult> current = resultOf(item);
    if (!current) return false;
    // The wizard edits a copy: Cancel leaves the item as it was.
    vesk::P<CCreditsWizardResult> copy = copyCreditsWizardResult(*current);
    auto existing = [this](int position) {
        const vesk::P<CTrackListBoxCreditsItem> found = findCreditsItem(position);
        return found && found->getCreditsResult() ? found->getCreditsResult() : createCreditsWizardResult();
    };
    // The place page is not shown while editing: the credits stay where they are.
    const int place = copy->getPosition();
    vesk::P<CCreditsWizardResult> startCredits, endCredits;
    if (copy->getPosition() == kBeginning) {
        startCredits = copy;
        endCredits = existing(kEnd);
    } else if (copy->getPosition() == kEnd) {
        startCredits = existing(kBeginning);
        endCredits = copy;
    }
    SWizard owner{new CCreditsWizard(this, this)};
    if (wizardHook()) wizardHook()(*owner.wizard);
    if (!owner.wizard->runWizard(startCredits, endCredits, copy.get(), true)) return true;
    copy->setPosition(place);
    const CTrackListBox::SMusicState before = musicStateBeforeEdit();
    if (place == kBeginning || place == kEnd) {
        for (const auto& old : m_trackList->getCreditsItemsByPosition(place)) m_trackList->removeItem(old.get());
        m_trackList->addCredits(copy, copy->getDuration());
    } else {
        // Credits at a time stamp keep their item, its time and its twin among the slides.
        auto* credits = dynamic_cast<CTrackListBoxCreditsItem*>(item);
        if (auto* twin = dynamic_cast<CTrackListBoxSubtitleCreditsItem*>(item)) credits = twin->getLinkedCredits();
        if (!credits) return true;
        credits->setCreditsResult(copy);
        // Nothing moved: a layout would give the neighbouring transitions the default length.
        finishEdit(before);
        return true;
    }
    relayoutItems();
    finishEdit(before);
    return true;
}

void CSlideshowDivadAvidavFrame::onKeyDown(wxKeyEvent& event) {
    if (!m_trackList || !m_eventForwarder.forward(event, m_trackList, true)) event.Skip();
}

void CSlideshowDivadAvidavFrame::onMouseWheel(wxMouseEvent& event) {
    if (m_trackList && m_trackList->IsShownOnScreen() &&
        m_trackList->GetScreenRect().Contains(wxGetMousePosition())) {
        m_trackList->onMouseWheel(event);
        return;
    }
    event.Skip();
}

bool CSlideshowEditorFrame::editCredits() {
    const CTrackListBox::SMusicState before = musicStateBeforeEdit();
    if (CSlideshowDivadAvidavFrame::editCredits()) {
        relayoutItems();
        finishEdit(before);
    }
    return true;
}

wxBitmap* CSlideshowEditorFrame::getMoviePicture(double seconds) {
    if (!m_trackList) return nullptr;
    const auto items = m_trackList->getPictureRowItemsAt(seconds);
    return renderItemsPicture(items, seconds, nullptr, m_slideDuration->backgroundOn(),
                              m_slideDuration->automaticColour(), m_slideDuration->castShadows(),
                              m_slideDuration->backgroundColour(), m_slideDuration->staticBackground());
}

void bindCreditsCommands(CSlideshowDivadAvidavFrame& frame) {
    frame.Bind(wxEVT_BUTTON, [&frame](wxCommandEvent&) {
        frame.stopPreview();
        frame.editCredits();
    }, XRCID("CreditsButton"));
    frame.Bind(wxEVT_KEY_DOWN, &CSlideshowDivadAvidavFrame::onKeyDown, &frame);
    frame.Bind(wxEVT_MOUSEWHEEL, &CSlideshowDivadAvidavFrame::onMouseWheel, &frame);
}

}  // namespace med
