// Menu pages as movie descriptions: still layers become authoring filters carrying the page XML,
// movie layers the tracks a content producer supplies, stacked and merged in order.
#pragma once

#include "graphics/GraphicContainer.h"
#include "graphics/Resources.h"
#include "graphics/SimpleElements.h"
#include "moviedisc/infilexml/Filters.h"
#include "moviedisc/infilexml/Infile.h"
#include "moviedisc/infilexml/TrackItems.h"

namespace graphics::moviedisc {

// Marks the disc-menu elements (movie images, action buttons) a producer recognises.
class IElement : public virtual vesk::IBase {};

class IInfileCreator : public virtual vesk::IBase {
public:
    // The page shown for duration seconds at the target size (pixels).
    virtual vesk::P<::moviedisc::infilexml::CInfile> create(double duration, const CPointD& targetSize) = 0;
    virtual void setResourceStore(const vesk::P<IResourceOutputStore>& store) = 0;
};

class IInfileFactory : public virtual vesk::IBase {
public:
    // Puts the element into a layer (kind 0 still, 1 movie).
    virtual void sortElement(IInfileCreator* creator, CGraphicLayers* layers, const vesk::P<CGraphicElement>& element,
                             const CRectD& contentBox) = 0;
    // Fills the effect with the tracks that show the movie element; the placement maps page units to
    // target pixels.
    virtual void fillMovieElement(IInfileCreator* creator, CGraphicDocument* page, ::moviedisc::infilexml::CEffect* effect,
                                  const vesk::P<CGraphicElement>& element, const CMatrixStack& placement,
                                  double duration, const CPointD& targetSize) = 0;
    virtual void authoringFilterMade(::moviedisc::infilexml::CAuthoringFilter* filter, IResourceOutputStore* store) = 0;
};

class CInfileCreator : public vesk::CObject, public virtual IInfileCreator {
public:
    CInfileCreator(const vesk::P<CGraphicDocument>& page, const vesk::P<IInfileFactory>& factory);

    vesk::P<::moviedisc::infilexml::CInfile> create(double duration, const CPointD& targetSize) override;
    void setResourceStore(const vesk::P<IResourceOutputStore>& store) override { m_store = store; }

    vesk::P<CGraphicLayers> getLayers() const { return m_layers; }

private:
    void addAuthoringFilter(const vesk::P<CGraphicLayer>& layer, double duration);
    void addMovieElement(const vesk::P<CGraphicLayer>& layer, double duration);
    void addMergeFilter(double duration);
    void append(const vesk::P<::moviedisc::infilexml::CTrackItem>& item, double duration);

    vesk::P<CGraphicDocument> m_page;
    vesk::P<IInfileFactory> m_factory;
    vesk::P<CGraphicLayers> m_layers;
    vesk::P<IResourceOutputStore> m_store;
    CPointD m_target;
    // While creating: the description made and the index of the next video track.
    vesk::P<::moviedisc::infilexml::CInfile> m_infile;
    int32_t m_counter = 0;
};

}  // namespace graphics::moviedisc
