/*
 * Builds the movie description of a menu page by stacking video tracks in layer order beside one
 * silent audio track. The factory first sorts the page's elements into layers; still layers then
 * become authoring filters and movie layers the tracks the factory supplies, with merge filters
 * after movies. m_infile and m_counter carry the state between the helpers, so these work only
 * while create runs.
 */
#include "moviedisc/menu/InfileCreator.h"

#include <wx/sstream.h>
#include <wx/xml/xml.h>

namespace graphics::moviedisc {

namespace mi = ::moviedisc::infilexml;

CInfileCreator::CInfileCreator(const vesk::P<CGraphicDocument>& page, const vesk::P<IInfileFactory>& factory)
    : m_page(page), m_factory(factory), m_layers(vesk::create<CGraphicLayers>()) {}

vesk::P<mi::CInfile> CInfileCreator::create(double duration, const CPointD& targetSize) {
    const CRectD box = m_page->getContentBox();
    for (int i = 0; i < m_page->getCount(); ++i) m_factory->sortElement(this, m_layers.get(), m_page->getElement(i), box);
    m_target = targetSize;
    m_infile = vesk::create<mi::CInfile>();
    m_infile->getVideoTracklist()->setListId(vesk::String(u"video"));
    m_infile->getVideoTracklist()->setDuration(duration);
    m_infile->getAudioTracklist()->setListId(vesk::String(u"audio"));
    m_infile->getAudioTracklist()->setDuration(duration);
    // The silence is track 0 of the audio list; m_counter numbers the video tracks alone.
    auto silence = vesk::create<mi::CTrack>(0, 0.0, duration);
    silence->setItem(vesk::create<mi::CSilentAudio>(duration));
    m_infile->getAudioTracklist()->addTrack(silence);
    m_counter = 0;
    bool previousMovie = false;
    for (int i = 0; i < m_layers->getCount(); ++i) {
        const vesk::P<CGraphicLayer> layer = m_layers->getLayer(i);
        if (layer->getKind() == 0) {
            addAuthoringFilter(layer, duration);
            previousMovie = false;
        } else if (layer->getKind() == 1) {
            // A merge goes in before the next movie and after a final one, once two tracks exist.
            // Still, movie, movie with one track each gives filter 0, movie 1, merge 2, movie 3,
            // merge 4.
            if (m_counter > 1 && previousMovie) addMergeFilter(duration);
            addMovieElement(layer, duration);
            previousMovie = true;
        }
    }
    if (m_counter > 1 && previousMovie) addMergeFilter(duration);
    vesk::P<mi::CInfile> made = m_infile;
    m_infile = nullptr;
    return made;
}

void CInfileCreator::append(const vesk::P<mi::CTrackItem>& item, double duration) {
    auto track = vesk::create<mi::CTrack>(m_counter, 0.0, duration);
    track->setItem(item);
    m_infile->getVideoTracklist()->addTrack(track);
    ++m_counter;
}

void CInfileCreator::addAuthoringFilter(const vesk::P<CGraphicLayer>& layer, double duration) {
    auto document = vesk::create<CGraphicDocument>();
    document->setContentBox(m_page->getContentBox());
    for (const auto& element : layer->getElements()) document->addElement(element);
    vesk::P<IResourceOutputStore> store = m_store;
    // A store that was set serves every still layer; otherwise each layer gets its own.
    if (!store) {
        // Pictures whose file is still there travel by name, the others embedded.
        auto own = vesk::create<CBase64Resources>();
        own->setReferenceExistingFiles(true);
        store = own;
    }
    wxXmlDocument xml;
    // SetRoot hands the node to the document, which frees it.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "graphicdocument");
    xml.SetRoot(root);
    document->writeXml(root, store.get());
    wxStringOutputStream text;
    xml.Save(text);
    const std::string bytes = text.GetString().utf8_string();
    auto filter = vesk::create<mi::CAuthoringFilter>(duration);
    filter->setSkinPath(vesk::String());
    filter->setPluginData(vesk::String::fromStdString(encodeBase64(bytes.data(), bytes.size())));
    // The bottom track has nothing beneath it that could show through.
    filter->setNoAlpha(m_counter == 0);
    append(filter, duration);
    m_factory->authoringFilterMade(filter.get(), store.get());
}

void CInfileCreator::addMovieElement(const vesk::P<CGraphicLayer>& layer, double duration) {
    // Nothing is appended for an empty layer or when its front element is no IElement; further
    // elements are not looked at.
    if (layer->getElements().empty()) return;
    const vesk::P<CGraphicElement> element = layer->getElements().front();
    if (!dynamic_cast<IElement*>(element.get())) return;
    const CRectD box = m_page->getContentBox();
    CMatrixStack placement;
    placement.push(CMatrixD::translationFromPoint(box.getPoint(0)));
    // A content box 400 wide shown at 800 pixels scales x by 2.
    placement.push(CMatrixD::scaling(m_target.x / box.width, m_target.y / box.height));
    auto effect = vesk::create<mi::CEffect>();
    m_factory->fillMovieElement(this, m_page.get(), effect.get(), element, placement, duration, m_target);
    if (m_counter == 0) {
        // A movie that covers the frame needs nothing under it.
        bool covers = false;
        if (effect->getTrackCount() > 0) {
            const vesk::P<mi::CTrack> first = effect->getTrack(0);
            // A size of 1 or more, or of zero or less, counts as the whole frame. A width of 0.5
            // therefore puts black at index 0 and the movie at 1.
            const auto whole = [](double v) { return v <= 0 || v >= 1; };
            covers = first->getX() <= 0 && first->getY() <= 0 && whole(first->getWidth()) && whole(first->getHeight());
        }
        if (!covers) append(vesk::create<mi::CBlackFrameFilter>(duration), duration);
    }
    for (int32_t i = 0; i < effect->getTrackCount(); ++i) {
        const vesk::P<mi::CTrack> track = effect->getTrack(i);
        // The supplied tracks are renumbered to follow those already in the list.
        track->setIndex(m_counter);
        m_infile->getVideoTracklist()->addTrack(track);
        ++m_counter;
    }
}

void CInfileCreator::addMergeFilter(double duration) { append(vesk::create<mi::CMergeFilter>(duration), duration); }

}  // namespace graphics::moviedisc
