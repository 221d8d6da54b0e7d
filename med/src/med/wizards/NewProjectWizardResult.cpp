/*
 * Turns the wizard's decisions into a track list: timed pictures with movements, transitions and
 * captions, then music and narrations. writeVideoTrack settles the durations, draws the random
 * choices from the stored seed and notes on the pictures when they start; writeAudioTrack reads
 * those starts for the narrations. Captions become small graphic documents, taken from the theme
 * when it offers one and built plainly otherwise. Both writers work on the ITracklistWriter
 * interface; some project settings are added when the writer is a CXmlWriter.
 */
#include "med/wizards/NewProjectWizardResult.h"

#include <wx/richtext/richtextbuffer.h>

#include "graphics/PhotoLoading.h"
#include "graphics/Resources.h"
#include "graphics/Shape.h"
#include "graphics/TextElement.h"
#include "med/media/NewProjectWizardItemResolver.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/timeline/XmlWriter.h"
#include "med/timeline/RenderingHelpers.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// The conditional binds more weakly than the "or", so a missing application counts as 16:9 just
// like aspect mode 1; other modes give 4:3. Fitted movements and the height of the caption box
// both rest on this ratio.
double displayAspect() {
    const auto app = findWizardApplication();
    return !app || app->getAspectMode() == 1 ? 16.0 / 9.0 : 4.0 / 3.0;
}

// A template's movement moved onto the picture's own shape; as it is while the picture's size is unknown.
vesk::P<CKenBurnsParams> fittedMovement(const vesk::P<CKenBurnsParams>& movement, const CNewProjectWizardItem& item) {
    // Null and movements of a type other than custom go back untouched; a custom one has its start
    // and end fitted below.
    if (!movement || movement->getType() != kbet_custom) return movement;
    const wxBitmap* thumbnail = item.getThumbnail();
    // A valid thumbnail gives the size without opening the picture file; the file is read when
    // there is none.
    wxSize size = thumbnail && thumbnail->IsOk() ? thumbnail->GetSize() : wxSize();
    if (size.x <= 0 || size.y <= 0) {
        size = freeimage::getImageSize(item.getFile());
        if (int(std::lround(item.getRotation() / 90)) % 2 != 0) size = wxSize(size.y, size.x);
    }
    if (size.x <= 0 || size.y <= 0) return movement;
    KenBurnsTriple start{movement->getStartX(), movement->getStartY(), movement->getStartZ()};
    KenBurnsTriple end{movement->getEndX(), movement->getEndY(), movement->getEndZ()};
    fitKenBurnsIntoPicture(displayAspect(), size.x, size.y, start, end);
    // The result goes into a new object, because the movement passed in is shared with the pool
    // and may be drawn again for a picture of another shape.
    auto fitted = vesk::create<CKenBurnsParams>(kbet_custom);
    fitted->setStart(start.x, start.y, start.z);
    fitted->setEnd(end.x, end.y, end.z);
    return fitted;
}

void logProblem(const wxString& text) {
    if (const auto app = findWizardApplication()) app->logError(text);
    else fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
}

// Elements are cloned one by one, so the removals and caption changes in makeCaptionDocument leave
// the theme's own document as it was. The content box is not carried over; the caller sets it.
vesk::P<graphics::CGraphicDocument> cloneDocument(const graphics::CGraphicDocument& source) {
    auto copy = vesk::adopt(new graphics::CGraphicDocument());
    for (int i = 0; i < source.getCount(); ++i)
        if (auto element = source.getElement(i)) copy->addElement(element->clone());
    return copy;
}

// The caption goes into the first run of the last paragraph, keeping the theme's look.
void putCaption(graphics::CGraphicText& text, const wxString& caption) {
    wxRichTextBuffer* buffer = text.getRichTextBuffer();
    if (!buffer || buffer->GetChildCount() == 0) {
        text.setText(caption, false);
        return;
    }
    // The theme's look survives only if the last child is a paragraph whose first child is a plain
    // text run. In the other cases setText puts the caption in without that run's style.
    auto* paragraph = wxDynamicCast(buffer->GetChild(buffer->GetChildCount() - 1), wxRichTextParagraph);
    auto* run = paragraph && paragraph->GetChildCount() > 0
                    ? wxDynamicCast(paragraph->GetChild(0), wxRichTextPlainText)
                    : nullptr;
    if (!run) {
        text.setText(caption, false);
        return;
    }
    run->SetText(caption);
    // The run was changed directly, past the text element, so the buffer's layout has to be
    // invalidated and the element marked dirty here; otherwise a stale layout could be kept.
    buffer->Invalidate(wxRICHTEXT_ALL);
    text.markDirty();
}

}  // namespace

// The seed is kept rather than a running generator: writeVideoTrack starts a new generator from it
// on each call, so the preview and the project get the same choices until the seed is changed.
CNewProjectWizardResult::CNewProjectWizardResult() {
    const auto app = findWizardApplication();
    if (app && app->getRandomGenerator()) m_randomSeed = app->getRandomGenerator()->nextUInt32();
    else m_randomSeed = vesk::CMersenneTwisterRandomNumberGenerator().nextUInt32();
}

// Equals the position writeAudioTrack reaches after the last piece, since both skip null entries
// and add up the same durations.
double CNewProjectWizardResult::getMusicLength() const {
    double total = 0;
    for (const auto& item : m_musicItems)
        if (item) total += item->getDuration();
    return total;
}

double CNewProjectWizardResult::getFixedLength() const {
    static constexpr double kLengths[] = {30, 45, 60, 90, 120, 300, 600, 900};
    // Choice 3 gives 90 s, for example. Choice 8 lies outside the table and stands for the custom
    // length; negative or larger values give 0.
    if (m_fixedLengthChoice >= 0 && m_fixedLengthChoice < 8) return kLengths[m_fixedLengthChoice];
    return m_fixedLengthChoice == 8 ? m_customLength : 0;
}

// A fixed transition wins and takes no number from the generator, so fixing it also shifts which
// movements the same seed yields. From a pool of 5, a draw of 12 picks index 2. An empty pool
// gives null, which also keeps the modulo from dividing by zero.
vesk::P<CPluginItem> CNewProjectWizardResult::pickTransition(vesk::CMersenneTwisterRandomNumberGenerator& random) const {
    if (m_fixedTransition) return m_fixedTransition;
    if (m_transitionPool.empty()) return nullptr;
    return m_transitionPool[random.nextUInt32() % m_transitionPool.size()];
}

// Follows the same rules as pickTransition. Null means a still picture: writeVideoTrack passes
// bool(movement) to the writer as its flag.
vesk::P<CKenBurnsParams> CNewProjectWizardResult::pickKenBurns(vesk::CMersenneTwisterRandomNumberGenerator& random) const {
    if (m_fixedKenBurns) return m_fixedKenBurns;
    if (m_kenBurnsPool.empty()) return nullptr;
    return m_kenBurnsPool[random.nextUInt32() % m_kenBurnsPool.size()];
}

vesk::P<graphics::CGraphicDocument> CNewProjectWizardResult::makePlainCaption(const wxString& caption, double w,
                                                                             double h) const {
    auto document = vesk::adopt(new graphics::CGraphicDocument());
    document->setContentBox(graphics::CRectD(0, 0, w, h));
    // For a box of 160 by 90 this is a band at x 40, y 60, 80 wide and 18 high: centred across, in
    // the lower third.
    const graphics::CRectD box(0.25 * w, h / 1.5, 0.5 * w, h / 5);
    auto shape = vesk::adopt(
        new graphics::CGraphicShape(box, *wxTRANSPARENT_PEN, wxBrush(wxColour(0, 0, 0, 100), wxBRUSHSTYLE_SOLID)));
    shape->setShapeType(graphics::CGraphicShape::ROUNDED_RECTANGLE);
    shape->setCornerRadius(5.0);
    document->addElement(shape);

    auto text = vesk::adopt(new graphics::CGraphicText());
    text->setSize(box.width, box.height);
    const auto centre = box.getCenter();
    text->setCenter(centre.x, centre.y);
    text->setText(wxString(), false);
    wxRichTextBuffer* buffer = text->getRichTextBuffer();
    buffer->Clear();
    wxRichTextAttr look;
    look.SetTextColour(*wxWHITE);
    look.SetFontSize(16);
    look.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    buffer->AddParagraph(caption);
    // The style comes after the paragraph because its range is taken from the buffer's content,
    // and an empty buffer would have nothing to style.
    buffer->SetStyle(wxRichTextRange(0, buffer->GetOwnRange().GetEnd()), look);
    text->markDirty();
    document->addElement(text);
    return document;
}

vesk::P<graphics::CGraphicDocument> CNewProjectWizardResult::makeCaptionDocument(const wxString& caption) const {
    // The width is fixed at 160, so the height is 90 for 16:9 and 120 for 4:3.
    const double w = 160, h = 160 / displayAspect();
    if (!m_theme) return makePlainCaption(caption, w, h);
    // Acquire and release form a pair around the use of the theme's documents. The clone is made
    // before the release, so nothing returned from here depends on the theme keeping them loaded.
    m_theme->acquireDocuments();
    auto format = m_theme->getFormat(1);
    vesk::P<graphics::CGraphicDocument> source =
        format->isLoaded() && format->hasDocument() ? format->getDocument() : nullptr;
    vesk::P<graphics::CGraphicDocument> document = source ? cloneDocument(*source) : nullptr;
    m_theme->releaseDocuments();
    if (!document) {
        // A damaged download: the caption still shows, plainly.
        logProblem("theme without its caption document; the plain caption is used");
        return makePlainCaption(caption, w, h);
    }
    document->setContentBox(graphics::CRectD(0, 0, w, h));
    // Runs from the back, since removing an element moves the later ones down. Elements without
    // the subtitle tag go; tagged ones that are not text stay unchanged, and every tagged text
    // receives the caption.
    for (int i = document->getCount() - 1; i >= 0; --i) {
        auto element = document->getElement(i);
        if (!element) continue;
        if (!element->hasTag(kSubtitleTag)) {
            document->removeElement(element);
            continue;
        }
        if (auto* text = dynamic_cast<graphics::CGraphicText*>(element.get())) putCaption(*text, caption);
    }
    return document;
}

void CNewProjectWizardResult::writeVideoTrack(ITracklistWriter& writer) {
    // A fresh generator from the stored seed makes repeated calls draw the same sequence. Inside
    // the loop the transition is drawn before the movement; swapping the two would change the
    // result for a given seed.
    vesk::CMersenneTwisterRandomNumberGenerator random(m_randomSeed);
    int pictures = 0;
    for (const auto& item : m_pictureItems)
        if (item && !item->isPlaceholder()) ++pictures;
    // Modes 2 and 3 derive both durations from a total length, the music's or the fixed one, and
    // overwrite whatever was set before. Other modes keep the durations given through the setters.
    if (m_slideshowMode == 2 || m_slideshowMode == 3) {
        const double total = m_slideshowMode == 2 ? getMusicLength() : getFixedLength();
        const auto durations = recommendSlideDurations(100, pictures, total, m_transitionMode != 0);
        m_pictureDuration = durations.picture;
        m_transitionDuration = durations.transition;
    }
    // The member is cleared too, so getTransitionDuration reports 0 afterwards.
    if (m_transitionMode == 0) m_transitionDuration = 0;
    const double picture = m_pictureDuration, transition = m_transitionDuration;
    const double slot = picture + transition;

    // Settings, aspect and norm belong to the project text, so another kind of writer gets just
    // the tracks.
    if (auto* project = dynamic_cast<CXmlWriter*>(&writer)) {
        project->writeSetting("pictureduration", wxutil::doubleToString(picture));
        project->writeSetting("transitionduration", wxutil::doubleToString(transition));
        if (const auto app = findWizardApplication()) {
            project->setDisplayAspect(app->getAspectMode());
            project->setDisplayNorm(app->getVideoNorm());
        }
    }

    const size_t count = m_pictureItems.size();
    for (size_t i = 0; i < count; ++i) {
        const auto& item = m_pictureItems[i];
        if (!item || item->isPlaceholder()) continue;
        const auto effect = pickTransition(random);
        const auto movement = fittedMovement(pickKenBurns(random), *item);
        const double start = double(i) * slot;
        item->setStartTime(start);
        // Each picture is on screen during the transition before it and the one after it. With 5 s
        // pictures and 2 s transitions a slot is 7 s: the second picture starts at 7, is laid from
        // 5 and lasts 9, up to 14. The third is laid from 12, so both are there for the transition
        // from 12 to 14. The first and the last entry have one such overlap and last 7 s.
        double from = start - transition, length = picture + 2 * transition;
        if (i == 0) from = start, length = picture + transition;
        else if (i + 1 == count) length = picture + transition;
        writer.addPicture(item->getFile(), picture, from, length, item->getRotation(), *wxBLACK, bool(movement),
                          false, true, movement, nullptr);
        writer.addTransition(effect, start - transition, transition, true, false, 0);
        if (!item->getCaption().empty())
            writer.addSubtitle(0, makeCaptionDocument(item->getCaption()), start, picture, 0, 0);
    }
}

// Music pieces follow each other without gaps, so after one of 180 s the next starts at 180; they
// are not cut to the slideshow's length here. A narration begins with its picture, at the start
// time writeVideoTrack stored.
void CNewProjectWizardResult::writeAudioTrack(ITracklistWriter& writer) {
    double position = 0;
    for (const auto& music : m_musicItems) {
        if (!music) continue;
        writer.addMusic(music->getFileName(), position, music->getDuration(), music->getVolumeFactor());
        position += music->getDuration();
    }
    for (const auto& item : m_pictureItems) {
        if (!item || !item->getNarration()) continue;
        const auto narration = item->getNarration();
        writer.addRecording(narration->getFileName(), item->getStartTime(), narration->getDuration(), false,
                            narration->getVolumeFactor());
    }
}

}  // namespace med
