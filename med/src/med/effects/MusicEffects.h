// The shipped sound effects: one small descriptor file per sound in the program's "musiceffects" folder,
// and the list that shows the sounds of one category.
#pragma once

#include <functional>
#include <vector>

#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "vesk/Object.h"

namespace med {

class CMusicEffect : public vesk::CObject {
public:
    // The sound's length, negative when unknown; the disc engine's when none is set.
    using DurationSource = std::function<double(const wxFileName&)>;
    static void setDurationSource(DurationSource source);
    // "memct_all" 0 … "memct_outdoor" 8; any other text 0.
    static int categoryOf(const wxString& text);

    // Sound files are found in this folder; the application's "musiceffects" folder when not set.
    explicit CMusicEffect(const wxFileName& folder = wxFileName());
    // False when the file is no XML with a root; nothing is raised.
    bool load(const wxFileName& descriptor);
    vesk::P<CMusicEffect> reload() const;

    wxString getDisplayText() const;
    wxFileName getDescriptor() const { return m_descriptor; }
    wxFileName getSoundFile() const { return m_soundFile; }
    wxString getText() const { return m_text; }
    wxString getTextId() const { return m_textId; }
    int getCategory() const { return m_category; }
    double getVolumeFactor() const { return m_volumeFactor; }
    // Examined once it is known; a file without information is asked again next time.
    double getDuration();

private:
    wxFileName m_folder;
    wxFileName m_descriptor;
    wxFileName m_soundFile;
    wxString m_text, m_textId;
    int32_t m_category = 0;
    double m_duration = -1;
    double m_volumeFactor = 1;
};

class CMusicEffectManager : public vesk::CObject {
public:
    explicit CMusicEffectManager(const wxFileName& folder) : m_folder(folder) {}
    explicit CMusicEffectManager(const wxString& folder) : m_folder(wxFileName::DirName(folder)) {}
    wxString getFolder() const { return m_folder.GetFullPath(); }
    void load();
    const std::vector<vesk::P<CMusicEffect>>& getEffects() const { return m_effects; }

private:
    wxFileName m_folder;
    std::vector<vesk::P<CMusicEffect>> m_effects;
};

class CMusicEffectList : public wxListView {
public:
    CMusicEffectList(wxWindow* parent, wxWindowID id, vesk::P<CMusicEffectManager> manager);
    void fill(int category);
    vesk::P<CMusicEffect> getItem(long row) const { return m_shown.at(size_t(row)); }
    long getShownCount() const { return long(m_shown.size()); }

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override { return 0; }

private:
    vesk::P<CMusicEffectManager> m_manager;
    std::vector<vesk::P<CMusicEffect>> m_shown;
    wxImageList m_images;
};

}  // namespace med
