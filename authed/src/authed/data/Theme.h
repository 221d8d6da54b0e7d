// A disc menu theme: a zip whose "theme.xml" gives the artwork, the page layouts per aspect ratio and
// use, a thumbnail, a name and a category; its button skins come from skin packages in or beside it.
#pragma once

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <memory>
#include <vector>

#include "authed/data/MovieKinds.h"
#include "graphics/SkinButton.h"
#include "graphics/ZipResources.h"

namespace authed::data {

class CTheme : public vesk::CObject {
public:
    // Embedded skin packages are read up to this many bytes each.
    static constexpr size_t kMaxPackageBytes = size_t(64) << 20;

    // Reads pictures from the theme zip and takes skins from the theme's packages by "skin-id".
    class CMyZipCatalogue : public graphics::CZipCatalogue {
    public:
        CMyZipCatalogue(wxZipInputStream& zip, const vesk::P<graphics::skin::CPackages>& packages);
        vesk::P<graphics::IReusableResource> getReusable(wxXmlNode* node, const wxString& type,
                                                         const vesk::P<graphics::IReusableResource>& candidate) override;

    private:
        vesk::P<graphics::skin::CPackages> m_packages;
    };

    CTheme();

    // True when "theme.xml" was found and read; raises when the skins cannot be found.
    bool load(const wxFileName& file, bool headerOnly);
    void readXml(wxXmlNode* root, graphics::IResourceInputStore* store, bool headerOnly);
    // Usage 3 (chapter) is the submenu's format.
    vesk::P<CThemeFormat> getFormat(int aspectRatio, int usage) const;
    wxString getThemeName() const { return m_fileName.GetName(); }
    int getCategory() const { return m_category; }
    vesk::P<graphics::CGraphicDocument> getDocument() const { return m_document; }
    const wxBitmap* getThumbnail() const { return m_thumbnail.get(); }
    const wxString& getDisplayName() const { return m_displayName; }
    vesk::P<graphics::skin::CPackages> getPackages() const { return m_packages; }
    const wxFileName& getFileName() const { return m_fileName; }
    bool isHeaderOnly() const { return m_headerOnly; }
    // A registry used instead of looking for packages.
    void setSharedPackages(const vesk::P<graphics::skin::CPackages>& packages) { m_sharedPackages = packages; }

private:
    void loadSiblingSkinPackage(const wxFileName& file, graphics::skin::CPackages& packages);
    // The ".grskn" entries of the zip as packages; false when there is none.
    bool loadEmbeddedPackages(wxZipInputStream& zip, graphics::skin::CPackages& packages);

    wxFileName m_fileName;
    vesk::P<graphics::skin::CPackages> m_packages;
    bool m_headerOnly = false;
    std::unique_ptr<wxBitmap> m_thumbnail;
    vesk::P<graphics::CGraphicDocument> m_document;
    std::vector<vesk::P<CThemeFormat>> m_formats;
    wxString m_displayName;
    int m_category = 0;
    vesk::P<graphics::skin::CPackages> m_sharedPackages;
};

}  // namespace authed::data
