// Ken Burns templates: named stored movements, the template file ("kenburns_effects.xml", built-in in
// the skin folder and the user's own in the per-user data folder), and the tile list that shows the
// built-in templates followed by the user's.
#pragma once

#include <memory>
#include <vector>

#include <wx/filename.h>
#include <wx/imaglist.h>

#include "common/components/wx/TrackingToolTip.h"
#include "med/project/KenBurnsParams.h"
#include "med/controls/TileGrid.h"
#include "vesk/Object.h"
#include "vesk/String.h"

class wxXmlNode;

namespace med {

class CKenBurnsEffectListLoaderItem : public vesk::CObject {
public:
    CKenBurnsEffectListLoaderItem() : m_params(vesk::create<CKenBurnsParams>()) {}

    // Raises the foundation's parse error for a value that is not a number.
    void read(const wxXmlNode* effect);
    void write(wxXmlNode* effect) const;

    const vesk::String& getTextId() const { return m_textId; }
    const vesk::String& getText() const { return m_text; }
    const vesk::String& getImg() const { return m_img; }
    vesk::P<CKenBurnsParams> getParams() const { return m_params; }
    void setText(const vesk::String& text) { m_text = text; }

private:
    vesk::String m_textId;
    vesk::String m_text;
    vesk::String m_img;
    vesk::P<CKenBurnsParams> m_params;
};

class CKenBurnsEffectListLoader : public vesk::CObject {
public:
    // A file that does not load gives an empty list. A value that is not a number ends the reading: the
    // templates before the broken one stay.
    void load(const wxFileName& file);
    // Writes a temporary sibling and renames it over the file, so a failed save leaves the old file;
    // false when either step failed.
    bool save(const wxFileName& file) const;

    int getCount() const { return int(m_items.size()); }
    vesk::P<CKenBurnsEffectListLoaderItem> getItem(int index) const { return m_items.at(size_t(index)); }
    void add(const vesk::P<CKenBurnsEffectListLoaderItem>& item) { m_items.push_back(item); }
    void removeAt(int index);

private:
    std::vector<vesk::P<CKenBurnsEffectListLoaderItem>> m_items;
};

class CKenBurnsEffectList : public CTileGrid {
public:
    // The user's templates come from userFile, or from the per-user data folder when it is not given.
    CKenBurnsEffectList(wxWindow* parent, wxWindowID id, const wxFileName& userFile = wxFileName());
    // Saves the user's templates when they changed, or when the file does not exist yet.
    ~CKenBurnsEffectList() override;

    // The template's name, drawn under its picture.
    wxString OnGetItemText(long row) const override { return getToolTipText(row); }
    int OnGetItemImage(long row) const override;

    int getCount() const;
    bool isUserTemplate(int row) const { return row >= builtInCount(); }
    vesk::P<CKenBurnsParams> getParams(int row) const;
    void addTemplate(const wxString& name, const CKenBurnsParams& params);
    void removeTemplate(int row);

    // The tooltip's text for a row (empty for -1).
    wxString getToolTipText(long row) const;
    const vesk::P<common::components::wx::CTrackingToolTip>& getToolTip() const { return m_toolTip; }
    const wxFileName& getUserFile() const { return m_userFile; }
    bool hasUserChanges() const { return m_userChanged; }

private:
    int builtInCount() const { return m_builtIn ? m_builtIn->getCount() : 0; }
    void refreshRows();
    // Cells wide and tall enough for every name in two lines under its picture.
    void fitTilesToNames();
    void nameSelection();
    void onMotion(wxMouseEvent& event);

    vesk::P<common::components::wx::CTrackingToolTip> m_toolTip;
    std::unique_ptr<wxImageList> m_images;
    vesk::P<CKenBurnsEffectListLoader> m_builtIn;
    vesk::P<CKenBurnsEffectListLoader> m_user;
    // The image of each row, -1 where a template has none.
    std::vector<int> m_rowImages;
    wxFileName m_userFile;
    bool m_userChanged = false;
};

}  // namespace med
