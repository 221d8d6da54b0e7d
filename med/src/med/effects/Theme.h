// Title themes: ".medtheme" zip packages holding "theme.xml" and its images, one graphic document per
// picture format (4:3, 16:9) with preview pictures, a fade duration and a category. Lists open packages
// in browse mode (settings, tags, thumbnails); the documents are read only while a theme is acquired.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include "graphics/GraphicContainer.h"
#include "graphics/Resources.h"
#include "vesk/Object.h"

namespace med::theme {

int getCategoryCount();
wxString getCategoryDisplayName(int category);
// The tag that elements of that part of a theme carry; empty for the whole theme and unknown ones.
wxString getCategoryTag(int category);

class CThemeFormat : public vesk::CObject {
public:
    static constexpr int kSlots = 3;

    CThemeFormat();
    ~CThemeFormat() override;

    virtual wxString getAspectName() const = 0;
    virtual graphics::CRectD getDocumentRect() const = 0;
    // The element of this format under "formats".
    virtual wxString getElementName() const = 0;

    // A new empty document whose content box is getDocumentRect.
    void resetDocument();
    // Makes an empty document first when there is none.
    vesk::P<graphics::CGraphicDocument> getDocument();
    bool hasDocument() const { return bool(m_document); }
    void dropDocument() { m_document = nullptr; }

    // Owned by the format; null for an empty slot or an index outside 0 .. 2.
    const wxBitmap* getThumbnail(int index) const;
    const wxBitmap* getTransparentThumbnail(int index) const;
    void setThumbnail(int index, const wxBitmap& bitmap);
    void setTransparentThumbnail(int index, const wxBitmap& bitmap);

    bool hasTag(const wxString& name) const;
    const std::vector<wxString>& getTags() const { return m_tags; }
    bool isLoaded() const { return m_loaded; }

    void readDocument(wxXmlNode* formats, graphics::IResourceInputStore* store);
    void readThumbnails(wxXmlNode* formats, graphics::IResourceInputStore* store);
    void write(wxXmlNode* formats, graphics::IResourceOutputStore* store);

private:
    using Slots = std::array<std::unique_ptr<wxBitmap>, kSlots>;
    static void readSlots(wxXmlNode* parent, graphics::IResourceInputStore* store, Slots& slots);

    bool m_loaded = false;
    Slots m_thumbnails;
    Slots m_transparentThumbnails;
    vesk::P<graphics::CGraphicDocument> m_document;
    std::vector<wxString> m_tags;
};

class CThemeFormat_43 : public CThemeFormat {
public:
    wxString getAspectName() const override { return "4:3"; }
    graphics::CRectD getDocumentRect() const override { return graphics::CRectD(0, 0, 160, 120); }
    wxString getElementName() const override { return "format_43"; }
};

class CThemeFormat_169 : public CThemeFormat {
public:
    wxString getAspectName() const override { return "16:9"; }
    graphics::CRectD getDocumentRect() const override { return graphics::CRectD(0, 0, 160, 90); }
    wxString getElementName() const override { return "format_169"; }
};

class CTheme : public vesk::CObject {
public:
    static constexpr int kFormats = 2;
    // Bytes of a ".displayname" side file that are read.
    static constexpr size_t kMaxDisplayNameBytes = 500;

    CTheme();
    ~CTheme() override;

    // Remembers the file and reads it in browse mode.
    bool open(const wxFileName& file);
    // Silent: a missing, broken or foreign package leaves the theme as it was.
    void readPackage(bool browse);
    // Writes a sibling, syncs it and renames it over the file: false when that fails, and a package that
    // was there stays as it was.
    bool write(const wxFileName& file);

    // The first acquire reads the documents; the last release gives them back.
    // Not "release": that name is the reference count's.
    void acquireDocuments();
    void releaseDocuments();
    int getLoadCount() const { return m_loadCount; }

    // The same file, read in browse mode.
    vesk::P<CTheme> clone() const;

    wxString getDisplayName() const;
    wxString getName() const { return m_file.GetName(); }
    const wxFileName& getFile() const { return m_file; }

    int getFormatCount() const { return kFormats; }
    // 0 the 4:3 format, 1 the 16:9 one; null for other indexes.
    vesk::P<CThemeFormat> getFormat(int index) const;

    double getDuration() const { return m_duration; }
    double getFadeDuration() const { return m_fadeDuration; }
    void setFadeDuration(double seconds) { m_fadeDuration = seconds; }
    int getCategory() const { return m_category; }
    void setCategory(int category) { m_category = category; }
    bool isDownloaded() const { return m_downloaded; }
    void setDownloaded(bool downloaded) { m_downloaded = downloaded; }

    // "%f" with a "." whatever the C locale's separator.
    static wxString formatDouble(double value);

private:
    bool writeTo(int fd);

    wxFileName m_file;
    std::vector<vesk::P<CThemeFormat>> m_formats;
    int m_category = 0;
    int m_loadCount = 0;
    double m_duration = 30;
    double m_fadeDuration = 1;
    bool m_downloaded = false;
};

}  // namespace med::theme
