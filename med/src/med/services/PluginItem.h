// Transitions and filters: their parameters, the descriptor files beside the program and the one
// catalogue that keeps them with the special effects the program needs.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "med/services/ExtraParams.h"
#include "vesk/Object.h"

class wxXmlNode;

namespace med {

class CPluginParams : public vesk::CObject {
public:
    CPluginParams();

    // Parses a "param" element of the named descriptor and fills the effect values.
    void read(const wxString& pluginName, const wxXmlNode& element);
    // Appends the comma-separated integers; raises kind 7 for a piece that is none.
    void setValidValues(const wxString& text);
    // Raises kind 6 without a valid value.
    int32_t getSelectedValue() const;
    const std::vector<int32_t>& getValidValues() const { return m_validValues; }
    int32_t getDefault() const { return m_default; }
    const wxString& getKind() const { return m_kind; }

    static vesk::P<CExtraParamsValue> makeFloatValue(const wxString& name, double value);
    static vesk::P<CExtraParamsValue> makeIntegerValue(const wxString& name, int32_t value);
    static vesk::P<CExtraParamsValue> makeTextValue(const wxString& name, const wxString& value);

    vesk::P<CExtraParamsImpl> getEffectValues() const { return m_effectValues; }

private:
    void fillEffectValues();
    bool isValid(int32_t value) const;

    wxString m_kind;
    vesk::P<CExtraParamsImpl> m_effectValues;
    int32_t m_default = INT_MAX;
    std::vector<int32_t> m_validValues;
    wxString m_pluginName;
};

class CPluginItem : public vesk::CObject {
public:
    CPluginItem() = default;
    ~CPluginItem() override;
    CPluginItem(const CPluginItem&) = delete;
    CPluginItem& operator=(const CPluginItem&) = delete;

    // True when the record may enter the catalogue.
    virtual bool load(const wxString& path) = 0;

    bool isValid() const { return !m_source.empty(); }
    wxFileName getSourceFile() const { return m_sourceFile; }
    // Every value of every parameter, in order.
    vesk::P<IExtraParams> getParams() const;
    const std::vector<vesk::P<CPluginParams>>& getParameters() const { return m_parameters; }

    wxBitmap* getIcon() const { return m_icon; }
    wxBitmap* getFadedIcon() const { return m_fadedIcon; }
    wxBitmap* getLargeIcon() const { return m_largeIcon; }
    wxBitmap* getMenuIcon() const { return m_menuIcon; }
    const wxString& getDisplayName() const { return m_displayName; }
    const wxString& getTextId() const { return m_textId; }
    const wxString& getCategoryText() const { return m_categoryText; }
    const wxString& getSource() const { return m_source; }
    const wxString& getFolder() const { return m_folder; }
    double getDefaultDuration() const { return m_defaultDuration; }
    int32_t getSpecialUse() const { return m_specialUse; }
    int32_t getUseOnly() const { return m_useOnly; }
    bool isHidden() const { return m_hidden; }

protected:
    // What transitions and filters read alike; false when the file is unusable.
    bool loadDescriptor(const wxString& path, const wxString& root, bool transition);

private:
    void loadIcons(const wxXmlNode& root, bool transition);

    wxString m_folder;
    wxString m_textId;
    wxString m_displayName;
    wxString m_source;
    wxString m_categoryText;
    double m_defaultDuration = 4.0;
    int32_t m_specialUse = 0;
    int32_t m_useOnly = 0;
    bool m_hidden = true;
    std::vector<vesk::P<CPluginParams>> m_parameters;
    wxFileName m_sourceFile;
    wxBitmap* m_icon = nullptr;
    wxBitmap* m_fadedIcon = nullptr;
    wxBitmap* m_largeIcon = nullptr;
    wxBitmap* m_menuIcon = nullptr;
};

class CAnimationItem : public CPluginItem {
public:
    bool load(const wxString& path) override;
};

class CFilterItem : public CPluginItem {
public:
    bool load(const wxString& path) override;
};

class CPluginManager : public vesk::CObject {
public:
    // The program's "animations" and "filter" folders.
    CPluginManager(const wxFileName& animationsFolder, const wxFileName& filterFolder)
        : m_animationsFolder(animationsFolder), m_filterFolder(filterFolder) {}

    // True when every special slot holds a valid item and the list is not empty.
    bool load();
    int getTransitionCount() const { return int(m_view.size()); }
    vesk::P<CPluginItem> getTransition(int index) const { return m_view[size_t(index)]; }
    wxString getTransitionName(int index) const;
    // -2 for the special transition of kind 1, -1 when nothing matches.
    int findTransition(const wxString& name) const;
    int getCategoryCount() const { return int(m_categories.size()); }
    wxString getCategoryName(int index) const;
    void showAllItems() { m_view = m_items; }
    void filterByCategory(const wxString& category);
    vesk::P<CPluginItem> getBlankItemFilter() const { return m_filter106; }
    // The item of a reserved special use (transitions 1-3, filters 100-106); null for any other.
    vesk::P<CPluginItem> getSpecialItem(int specialUse) const {
        switch (specialUse) {
            case 1: return m_transition1;
            case 2: return m_transition2;
            case 3: return m_transition3;
            case 100: return m_filter100;
            case 101: return m_filter101;
            case 102: return m_filter102;
            case 103: return m_filter103;
            case 105: return m_filter105;
            case 106: return m_filter106;
            default: return nullptr;
        }
    }
    bool isLoaded() const { return m_loaded; }

private:
    void loadTransitions();
    void loadFilters();
    void sortAndCollect();
    // Every accepted descriptor of the folder and its subfolders, in listing order.
    template <class Item>
    void scan(const wxFileName& folder, const wxString& pattern, const wxString& unreadable,
              const wxString& unlistable, const std::function<void(const vesk::P<CPluginItem>&)>& place);

    bool m_loaded = false;
    std::vector<vesk::P<CPluginItem>> m_items;
    vesk::P<CPluginItem> m_transition2, m_transition3, m_transition1;
    vesk::P<CPluginItem> m_filter100, m_filter101, m_filter102, m_filter103, m_filter105, m_filter106;
    std::vector<wxString> m_categories;
    std::vector<vesk::P<CPluginItem>> m_view;
    wxFileName m_animationsFolder, m_filterFolder;
};

}  // namespace med
