// The disc-menu element kinds: the movie image (a movie's picture or preview inside a skin) and the
// action button (a skinned button with a menu action and an element painted inside it).
#pragma once

#include "authed/data/Menu.h"
#include "authed/data/Movie.h"
#include "graphics/AnimationImage.h"
#include "graphics/SkinButton.h"
#include "moviedisc/menu/InfileCreator.h"

namespace authed::data {

// Draws bitmap into rect by scale mode: 0 fit inside on black, 1 fit the height on black, 2 fill and cut.
void drawScaledPicture(graphics::TEffectGraphicsContext* gc, const wxBitmap& bitmap, const graphics::CRectD& rect,
                       int scaleMode);

// Owns no picture itself: everything shown comes from the movie, either its preview or its large
// thumbnail. The image acts as its skin's text source and custom layer painter, which is how the
// picture gets inside the skin.
class CGraphicMovieImage : public graphics::animation::CGraphicAnimationImage,
                           public virtual graphics::moviedisc::IElement,
                           public virtual graphics::skin::ITextSource,
                           public virtual graphics::skin::ICustomLayerPainter {
public:
    CGraphicMovieImage();
    explicit CGraphicMovieImage(const vesk::P<CMovie>& movie);

    void setMovie(const vesk::P<CMovie>& movie);
    vesk::P<CMovie> getMovie() const { return m_movie; }
    void setChapter(int chapter);
    int getChapter() const { return m_chapter; }
    void setScaleMode(int mode);
    int getScaleMode() const { return m_scaleMode; }
    // Leaves the preview alone, since that depends on the movie and not on the skin around it.
    void setSkin(const vesk::P<graphics::skin::CSkin>& skin) { m_skin = skin; }
    vesk::P<graphics::skin::CSkin> getSkin() const { return m_skin; }
    // The movie's preview at the size (the movie's own size for 0, else 600); null without a movie.
    vesk::P<graphics::animation::IAnimation> createAnimation(int width, int height);

    void paint(const graphics::CPaintContext& context) override;
    // Emptiness depends on the movie alone; a skin without a movie still counts as empty.
    bool isEmpty() const override { return !m_movie; }
    wxString getHint() const override;
    vesk::P<graphics::CGraphicElement> clone() const override;
    void assignFrom(const graphics::CGraphicElement& other) override;
    wxString getTypeName() const override { return "movie-image"; }
    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    // Ignored, because the animation is always derived from the movie and cannot be set from
    // outside.
    void setAnimation(const vesk::P<graphics::animation::IAnimation>&) override {}
    // Writes nothing: writeXml stores the movie itself, and the preview can be made from it again.
    void writeAnimationXml(wxXmlNode*, graphics::IResourceOutputStore*) override {}
    void paintAnimation(graphics::TEffectGraphicsContext* gc, const graphics::CRectD& rect) override;
    vesk::P<graphics::animation::IAnimation> getAnimation() override;
    // Tells whether a preview exists now and does not build one, so it stays false for a new image
    // until one has been created, for example through getAnimation.
    bool hasAnimation() override { return bool(m_preview); }

    wxString getText(const wxString&) override { return wxString(); }
    bool paint(graphics::skin::CLayer* layer, const graphics::CPaintContext& context, graphics::TEffectGraphicsContext* gc,
               const graphics::CRectD& rect, graphics::skin::ITextSource* textSource,
               graphics::skin::IAnimationSource* animationSource) override;

private:
    vesk::P<CMovie> m_movie;
    // Written to XML only when above 0.
    int m_chapter = 0;
    vesk::P<graphics::skin::CSkin> m_skin;
    vesk::P<graphics::skin::CStatePainter> m_painter;
    // 0, 1 or 2 as drawScaledPicture takes them; saved as text, not as the number.
    int m_scaleMode = 0;
    // Cache built from the movie. Code that changes the movie, chapter or scale mode must reset it
    // to null, or the old preview goes on being painted.
    vesk::P<graphics::animation::IAnimation> m_preview;
};

// The skin gives the button its look and the button paints its element into the skin's custom
// layer. Animation calls are passed on to that element, so the button animates exactly when its
// element does.
class CGraphicActionButton : public graphics::skin::CGraphicSkinButton,
                             public virtual graphics::animation::IAnimationElement,
                             public virtual graphics::moviedisc::IElement,
                             public virtual graphics::skin::ICustomLayerPainter {
public:
    // How deep action buttons may hold action buttons when read.
    static constexpr int kMaxNesting = 16;

    CGraphicActionButton();
    explicit CGraphicActionButton(const vesk::P<graphics::skin::CSkin>& skin);

    // Not null: both constructors create the action, and assigning or reading changes its contents
    // rather than replacing it. Callers edit the button's own action through this pointer.
    vesk::P<CAction> getAction() const { return m_action; }
    void setElement(const vesk::P<graphics::CGraphicElement>& element);
    vesk::P<graphics::CGraphicElement> getElement() const { return m_element; }

    // The geometry setters are overridden so that the inner element follows; code that changes the
    // rectangle some other way has to call fitElement.
    void setCenter(double x, double y) override;
    void setSize(double width, double height) override;
    void paint(const graphics::CPaintContext& context) override;
    wxString getHint() const override;
    vesk::P<graphics::CGraphicElement> clone() const override;
    void assignFrom(const graphics::CGraphicElement& other) override;
    wxString getTypeName() const override { return "authed-state-button-action"; }
    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override;

    void stopAnimation() override;
    void startAnimation() override;
    bool isAnimationPlaying() override;
    bool hasAnimation() override;
    bool getStyleFlag4() override { return isStyleBit04Set(); }
    vesk::P<graphics::animation::IAnimation> getAnimation() override;

    bool paint(graphics::skin::CLayer* layer, const graphics::CPaintContext& context, graphics::TEffectGraphicsContext* gc,
               const graphics::CRectD& rect, graphics::skin::ITextSource* textSource,
               graphics::skin::IAnimationSource* animationSource) override;

private:
    graphics::animation::IAnimationElement* embeddedAnimation() const;
    void fitElement();

    vesk::P<CAction> m_action;
    // May be null. Its centre and size are overwritten with the button's, so a position set on it
    // directly does not last. assignFrom shares it between buttons, clone does not.
    vesk::P<graphics::CGraphicElement> m_element;
    vesk::P<graphics::skin::CStatePainter> m_painter;
};

// Creates the element kinds by the names their getTypeName returns, so a name changed there has to
// be changed in create as well.
class CGraphicElementFactory : public vesk::CObject, public virtual graphics::IGraphicElementFactory {
public:
    vesk::P<graphics::CGraphicElement> create(const wxString& typeName) override;
};

}  // namespace authed::data
