// The skinned button element of disc menus, skin packages and their registry, the relative element
// locator and the base of transition controllers.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "graphics/GraphicContainer.h"
#include "graphics/SimpleElements.h"
#include "graphics/Skin.h"
#include "graphics/TransitionController.h"

namespace graphics::skin {

class CGraphicSkinButton : public CGraphicStateButton, public virtual ITextSource, public virtual IAnimationSource {
public:
    CGraphicSkinButton();
    explicit CGraphicSkinButton(const vesk::P<CSkin>& skin);
    ~CGraphicSkinButton() override;

    void paint(const CPaintContext& context) override;
    vesk::P<CGraphicElement> clone() const override;
    void assignFrom(const CGraphicElement& other) override;
    wxString getTypeName() const override { return "skin-button"; }
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

    virtual vesk::P<CState> getCurrentState(int drawingMode);
    virtual void setStateName(const wxString& name) { m_stateName = name; }

    wxString getText(const wxString& propertyName) override { return getLabel(); }
    wxBitmap* getBitmap(const wxString& propertyName) override { return m_attachment.get(); }

    void setSkin(const vesk::P<CSkin>& skin) { m_skin = skin; }
    vesk::P<CSkin> getSkin() const { return m_skin; }
    void setAttachmentBitmap(const wxBitmap& bitmap);
    const wxString& getStateName() const { return m_stateName; }
    CStatePainter* getPainter() const { return m_painter.get(); }

private:
    vesk::P<CSkin> m_skin;
    vesk::P<CStatePainter> m_painter;
    wxString m_stateName;
    std::unique_ptr<wxBitmap> m_attachment;
};

vesk::P<CGraphicSkinButton> makeSkinButton(const vesk::P<CSkin>& skin);

class CGraphicElementSkinFactory : public vesk::CObject, public virtual IGraphicElementFactory {
public:
    vesk::P<CGraphicElement> create(const wxString& typeName) override;
};

class CPackage : public vesk::CObject {
public:
    virtual void writeSkins(wxXmlNode* root, IResourceOutputStore* store);
    virtual void readSkins(wxXmlNode* root, IResourceInputStore* store);
    // A file without a readable "package.xml" leaves the package as it was; nothing is reported.
    virtual void load(const wxFileName& file);
    // Written beside the target and renamed over it: a failed save keeps the old file and raises
    // vesk::CError.
    virtual void save(const wxFileName& file);
    virtual void clear() { m_skins.clear(); }

    int getSkinCount() const { return int(m_skins.size()); }
    vesk::P<CSkin> getSkin(int index) const { return m_skins.at(size_t(index)); }
    void addSkin(const vesk::P<CSkin>& skin) { m_skins.push_back(skin); }
    // Ignoring case; with mustExist a missing skin raises vesk::CError.
    vesk::P<CSkin> findSkin(const wxString& id, bool mustExist = false) const;

private:
    std::vector<vesk::P<CSkin>> m_skins;
};

class CPackages : public vesk::CObject {
public:
    // Raises wxutil::CWXError for an id already registered; then nothing of the package is registered.
    void addPackage(const vesk::P<CPackage>& package);
    // Raises vesk::CError when no package has the skin.
    vesk::P<CSkin> findSkin(const wxString& id) const;
    int getPackageCount() const { return int(m_packages.size()); }

private:
    std::vector<vesk::P<CPackage>> m_packages;
    std::map<wxString, bool> m_ids;
};

}  // namespace graphics::skin

namespace graphics {

class CGraphicElementRelativeLocator : public vesk::CObject {
public:
    explicit CGraphicElementRelativeLocator(const vesk::P<CGraphicContainer>& document);

    vesk::P<CGraphicElement> getLeft(CGraphicElement* element) const { return find(m_left, element); }
    vesk::P<CGraphicElement> getRight(CGraphicElement* element) const { return find(m_right, element); }
    vesk::P<CGraphicElement> getUp(CGraphicElement* element) const { return find(m_up, element); }
    vesk::P<CGraphicElement> getDown(CGraphicElement* element) const { return find(m_down, element); }

private:
    using Map = std::map<CGraphicElement*, vesk::P<CGraphicElement>>;
    static vesk::P<CGraphicElement> find(const Map& map, CGraphicElement* element);
    void search(const vesk::P<CGraphicElement>& element, double dx, double dy, Map& map);

    vesk::P<CGraphicContainer> m_document;
    std::vector<vesk::P<CGraphicElement>> m_elements;
    Map m_left, m_right, m_up, m_down;
};

}  // namespace graphics
