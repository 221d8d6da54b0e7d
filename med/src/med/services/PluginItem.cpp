/*
 * Turns XML descriptors of transitions and filters into items with names, icons and effect
 * parameters, and keeps them in a sorted list with a view that can be narrowed to one category.
 * The manager's load() scans the transition folder and then the filter folder. loadDescriptor()
 * reads a file with its icons and parameters, and an accepted item goes to a fixed slot or to the
 * shared list by its special-use number. The list is sorted after each scan and copied to the
 * view, which lookups by index work on. A broken descriptor is logged and skipped, while an
 * unreadable folder ends the load with an exception.
 */
#include "med/services/PluginItem.h"

#include <wx/dir.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "med/services/ErrorLogfileHandler.h"
#include "med/services/Helpers.h"
#include "vesk/Exception.h"
#include "wxutil/EditorError.h"

namespace med {

namespace {

// Comma-separated pieces; an empty piece between commas counts, a trailing comma adds none.
std::vector<wxString> splitPieces(const wxString& text) {
    // The text 1,,3, gives three pieces: 1, an empty one and 3. setValidValues() rejects the empty
    // piece, so a doubled comma is an error there while a trailing one is harmless.
    std::vector<wxString> pieces;
    if (text.empty()) return pieces;
    wxString rest = text;
    while (true) {
        const int comma = rest.Find(',');
        if (comma == wxNOT_FOUND) {
            if (!rest.empty()) pieces.push_back(rest);
            break;
        }
        pieces.push_back(rest.Left(size_t(comma)));
        rest = rest.Mid(size_t(comma) + 1);
    }
    return pieces;
}

// Strict conversion: the whole text must be a decimal number. The range check matters where long
// has 64 bits, since the cast would cut 4294967297 down to 1. On failure value is left untouched.
bool toInteger(const wxString& text, int32_t& value) {
    long parsed = 0;
    if (text.empty() || !text.ToLong(&parsed, 10) || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = int32_t(parsed);
    return true;
}

// The lenient counterpart of toInteger(): an absent or non-numeric attribute gives 0 and 12abc
// gives 12, with no error raised.
int32_t atoiOf(const wxString& text) { return int32_t(std::atoi(text.utf8_str())); }

// The sort key of display names: UTF-16 code units, so characters beyond U+FFFF (surrogates) sort
// before U+E000..U+FFFF.
std::u16string utf16Of(const wxString& text) {
    std::u16string out;
    for (wxUniChar c : text) {
        const uint32_t cp = c.GetValue();
        if (cp >= 0x10000) {
            // A character above U+FFFF becomes two units: U+1F600 minus 0x10000 is 0xF600, whose
            // upper bits give 0xD83D and whose lower ten bits give 0xDE00.
            out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

const wxXmlNode* child(const wxXmlNode& parent, const wxString& name) {
    for (const wxXmlNode* node = parent.GetChildren(); node; node = node->GetNext())
        if (node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name) return node;
    return nullptr;
}

// The fallback covers a missing element as well as a missing attribute; an attribute that is
// present but empty stays empty.
wxString textOf(const wxXmlNode* node, const wxString& name, const wxString& fallback = wxString()) {
    return node ? node->GetAttribute(name, fallback) : fallback;
}

struct SFloatRow {
    int value;
    double a, b;
};

// The row of v, else the last row (the "other" values).
template <size_t N>
const SFloatRow& rowFor(const SFloatRow (&rows)[N], int32_t v) {
    // The loop stops before the last row, whose value field is not compared. With the turn table,
    // 3 finds its own row and 7 ends at the last one, giving 1 and 0.
    for (size_t i = 0; i + 1 < N; ++i)
        if (rows[i].value == v) return rows[i];
    return rows[N - 1];
}

}  // namespace

CPluginParams::CPluginParams() : m_effectValues(vesk::create<CExtraParamsImpl>()) {}

bool CPluginParams::isValid(int32_t value) const {
    return std::find(m_validValues.begin(), m_validValues.end(), value) != m_validValues.end();
}

// Adds to the values already there, so a list extends a range read before it. A piece that is no
// integer throws, which stops the whole descriptor from loading.
void CPluginParams::setValidValues(const wxString& text) {
    for (const wxString& piece : splitPieces(text)) {
        int32_t value = 0;
        if (!toInteger(piece, value))
            throw CError(CError::kXmlError,
                         wxString::Format("CPluginParams::setValidValues Animation %s Parameterstring could not be "
                                          "converted: %s",
                                          m_pluginName, text));
        m_validValues.push_back(value);
    }
    if (!isValid(m_default)) m_default = INT_MAX;
}

// INT_MAX marks the lack of a valid default, so the number 2147483647 itself cannot be selected.
// Since the check sits here, a kind that fillEffectValues() does not know passes with an invalid
// default.
int32_t CPluginParams::getSelectedValue() const {
    if (m_default == INT_MAX)
        throw CError(CError::kAnimationError,
                     wxString::Format("CPluginParams::getSelectedValue Animation %s invalid Default Parameter: %d",
                                      m_pluginName, m_default));
    return m_default;
}

vesk::P<CExtraParamsValue> CPluginParams::makeFloatValue(const wxString& name, double value) {
    return vesk::create<CExtraParamsFloatValue>(name, value);
}

vesk::P<CExtraParamsValue> CPluginParams::makeIntegerValue(const wxString& name, int32_t value) {
    return vesk::create<CExtraParamsIntegerValue>(name, value);
}

vesk::P<CExtraParamsValue> CPluginParams::makeTextValue(const wxString& name, const wxString& value) {
    return vesk::create<CExtraParamsStringValue>(name, value);
}

// The order matters: range and list fill the valid values, the default is then judged against
// them, and fillEffectValues() needs both kind and default. A range of 1,4 with the values 7
// allows 1, 2, 3, 4 and 7.
void CPluginParams::read(const wxString& pluginName, const wxXmlNode& element) {
    m_pluginName = pluginName;
    // The kind is later compared exactly as it stands, so blanks around the text make it an
    // unknown kind.
    m_kind = element.GetNodeContent();
    const std::vector<wxString> range = splitPieces(element.GetAttribute("range", wxString()));
    int32_t a = 0, b = 0;
    // A range that is not two ascending integers is passed over without an error, unlike a bad
    // list of values. The 64-bit counter lets the loop end when b is the largest 32-bit number,
    // which an int32_t could not step past.
    if (range.size() == 2 && toInteger(range[0], a) && toInteger(range[1], b) && a < b)
        for (int64_t v = a; v <= b; ++v) m_validValues.push_back(int32_t(v));
    setValidValues(element.GetAttribute("values", wxString()));
    // A missing default reads as 0, so it is accepted just where 0 is among the valid values.
    const int32_t value = atoiOf(element.GetAttribute("default", wxString()));
    m_default = isValid(value) ? value : INT_MAX;
    fillEffectValues();
}

// Translates the one selected number into named values, depending on the kind. An unknown kind
// leaves the container empty; a known one throws through getSelectedValue() if the default is
// invalid.
void CPluginParams::fillEffectValues() {
    m_effectValues = vesk::create<CExtraParamsImpl>();
    auto floats = [&](const char* first, const char* second, const SFloatRow& row) {
        m_effectValues->add(makeFloatValue(first, row.a));
        if (second) m_effectValues->add(makeFloatValue(second, row.b));
    };
    if (m_kind == "fivepoints") {
        // A default of 4 gives OffsetX 1 and OffsetY 0. The last row, 0.5 and 0.5, takes the
        // values outside 1 to 4.
        static const SFloatRow rows[] = {{1, 0, 1}, {2, 1, 1}, {3, 0, 0}, {4, 1, 0}, {0, 0.5, 0.5}};
        floats("OffsetX", "OffsetY", rowFor(rows, getSelectedValue()));
    } else if (m_kind == "turn") {
        static const SFloatRow rows[] = {{1, 1, 1}, {2, -1, 0}, {3, -1, 1}, {0, 1, 0}};
        floats("factor_clockwise", "factor_horizontal", rowFor(rows, getSelectedValue()));
    } else if (m_kind == "move") {
        static const SFloatRow rows[] = {{1, 0, -1}, {2, -1, -1}, {3, 1, 0}, {4, -1, 0}, {5, 1, 1},
                                         {6, 0, 1},  {7, -1, 1},  {8, 0, 0}, {0, 1, -1}};
        floats("factorX", "factorY", rowFor(rows, getSelectedValue()));
    } else if (m_kind == "clock") {
        static const SFloatRow rows[] = {{1, -1, 0}, {0, 1, 0}};
        // The null second name makes floats() skip column b, so this kind has a single value.
        floats("factor_clockwise", nullptr, rowFor(rows, getSelectedValue()));
    } else if (m_kind == "count") {
        m_effectValues->add(makeIntegerValue("countofitems", getSelectedValue()));
    } else if (m_kind == "size") {
        m_effectValues->add(makeIntegerValue("size", getSelectedValue()));
    } else if (m_kind == "forward") {
        m_effectValues->add(makeIntegerValue("forward", getSelectedValue()));
    } else if (m_kind == "fadein") {
        // Passed on as the word true or false, not as a number.
        m_effectValues->add(makeTextValue("fadein", getSelectedValue() != 0 ? "true" : "false"));
    } else if (m_kind == "curtains") {
        static const SFloatRow rows[] = {{1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {0, 0, 0}};
        floats("invertFactor", "directionFactor", rowFor(rows, getSelectedValue()));
    }
}

// The item owns the bitmaps that loadIcons() creates with new.
CPluginItem::~CPluginItem() {
    delete m_icon;
    delete m_fadedIcon;
    delete m_largeIcon;
    delete m_menuIcon;
}

// Builds a new container on each call by merging the parameters' values in descriptor order, so
// adding to the result leaves the item's own parameters alone.
vesk::P<IExtraParams> CPluginItem::getParams() const {
    auto params = vesk::create<CExtraParamsImpl>();
    for (const auto& parameter : m_parameters) params->addAll(*parameter->getEffectValues());
    return params;
}

// A missing or unreadable picture is no error: the icon made from it is just not set, and wx's own
// messages are silenced. Picture names are looked up in the descriptor's folder, so m_folder must
// be set before.
void CPluginItem::loadIcons(const wxXmlNode& root, bool transition) {
    wxLogNull quiet;
    auto existing = [&](const wxXmlNode* node, wxImage& image) {
        const wxString src = textOf(node, "src");
        if (src.empty()) return false;
        wxFileName file(m_folder, src);
        return file.FileExists() && image.LoadFile(file.GetFullPath()) && image.IsOk();
    };
    wxImage image;
    if (const wxXmlNode* icon = child(root, "icon"); icon && existing(icon, image)) {
        if (transition) {
            const int large = scaleForDpi(128);
            // Made before image is shrunk below, so the large icon comes from the full picture and
            // not from the small one blown up.
            wxImage big = image;
            if (big.GetWidth() != large || big.GetHeight() != large) big.Rescale(large, large, wxIMAGE_QUALITY_HIGH);
            m_largeIcon = new wxBitmap(big);
        }
        const int small = scaleForDpi(32);
        image.Rescale(small, small, wxIMAGE_QUALITY_HIGH);
        m_icon = new wxBitmap(image);
        // Copy() gives separate pixel data, because the loop below writes straight through the
        // alpha pointer. A picture without alpha needs a channel first, or there would be nothing
        // to cap.
        wxImage faded = image.Copy();
        if (!faded.HasAlpha()) faded.InitAlpha();
        const unsigned char cap = transition ? 180 : 120;
        unsigned char* alpha = faded.GetAlpha();
        // Caps the opacity and does not scale it: for a filter 255 becomes 120, while a pixel
        // already at 60 stays at 60.
        for (int i = 0, n = faded.GetWidth() * faded.GetHeight(); i < n; ++i) alpha[i] = std::min(alpha[i], cap);
        m_fadedIcon = new wxBitmap(faded);
    }
    if (const wxXmlNode* menu = child(root, "icon-menu")) {
        wxImage menuImage;
        if (existing(menu, menuImage)) {
            const int size = scaleForDpi(24);
            menuImage.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
            m_menuIcon = new wxBitmap(menuImage);
        }
    } else {
        // The blank placeholder is for descriptors with no icon-menu element at all.
        m_menuIcon = new wxBitmap(24, 24);
    }
}

// Returns false for a file that cannot be parsed or has another root name; bad parameters throw
// instead. The load() methods of the two item types add their own conditions to the result.
bool CPluginItem::loadDescriptor(const wxString& path, const wxString& rootName, bool transition) {
    wxFileName file(path);
    m_folder = file.GetPath(wxPATH_GET_VOLUME);
    // This name stays when the descriptor gives no text, even if it has a text id.
    m_displayName = "No Transition Name";
    m_source.clear();
    wxXmlDocument document;
    {
        wxLogNull quiet;
        if (!document.Load(path, "UTF-8")) return false;
    }
    const wxXmlNode* root = document.GetRoot();
    if (!root || root->GetName() != rootName) return false;
    if (const wxXmlNode* name = child(*root, "name")) {
        m_specialUse = atoiOf(textOf(name, "specialuse"));
        m_useOnly = atoiOf(textOf(name, "useonly"));
        m_textId = textOf(name, "textid");
        wxString duration;
        // An absent attribute means 4.0, but one that is present and empty means 0.
        if (!name->GetAttribute("defaultduration", &duration))
            m_defaultDuration = 4.0;
        else
            m_defaultDuration = duration.empty() ? 0.0 : vesk::String::toDouble(fromWx(duration));
        const wxString text = textOf(name, "text");
        if (!m_textId.empty() && !text.empty())
            m_displayName = localizeWx(fromWx(m_textId), fromWx(text));
        else if (m_textId.empty() && !text.empty())
            m_displayName = text;
        const wxString category = textOf(name, "category");
        if (transition && !category.empty())
            m_categoryText = localizeWx(fromWx("med.transitions.category." + category), fromWx(category));
    }
    if (const wxXmlNode* source = child(*root, transition ? "sequence" : "filter")) m_source = textOf(source, "src");
    loadIcons(*root, transition);
    if (const wxXmlNode* params = child(*root, "params")) {
        // Hiding is the default: a params element without a hide attribute hides the item, and its
        // parameters are then not read.
        m_hidden = textOf(params, "hide", "true").CmpNoCase("true") == 0;
        if (!m_hidden)
            for (const wxXmlNode* node = params->GetChildren(); node; node = node->GetNext()) {
                if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "param") continue;
                auto parameter = vesk::create<CPluginParams>();
                // The display name goes into the parameters' error texts, so it has to be settled
                // before this loop.
                parameter->read(m_displayName, *node);
                m_parameters.push_back(parameter);
            }
    }
    m_sourceFile = wxFileName(m_folder, m_source);
    return true;
}

// On false, scan() drops the item without a log entry, whether it is hidden or its XML could not
// be read.
bool CAnimationItem::load(const wxString& path) {
    return loadDescriptor(path, "transitionfile", true) && isValid() && !isHidden();
}

// Special use 100 is let in even when hidden or invalid, provided the descriptor itself was read.
// CPluginManager::load() still asks that item for isValid() afterwards.
bool CFilterItem::load(const wxString& path) {
    return loadDescriptor(path, "filterfile", false) && ((isValid() && !isHidden()) || getSpecialUse() == 100);
}

wxString CPluginManager::getTransitionName(int index) const {
    if (index < 0 || index >= getTransitionCount()) return wxString();
    return m_view[size_t(index)]->getDisplayName();
}

// The result -2 stands for the first special transition, which is held outside the list, and -1
// for no match. Other results index the current view, so they go stale after filterByCategory() or
// load(). Letter case is ignored, text ids match too, and the first hit wins.
int CPluginManager::findTransition(const wxString& name) const {
    if (m_transition1 && m_transition1->getDisplayName().CmpNoCase(name) == 0) return -2;
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->getDisplayName().CmpNoCase(name) == 0 || m_view[i]->getTextId().CmpNoCase(name) == 0)
            return int(i);
    return -1;
}

wxString CPluginManager::getCategoryName(int index) const {
    if (index < 0 || index >= getCategoryCount()) return wxString();
    return m_categories[size_t(index)];
}

// Starts from the complete list and not from the current view, so a new category replaces the one
// before. The localized category text must match exactly, letter case included.
void CPluginManager::filterByCategory(const wxString& category) {
    if (category.empty()) {
        showAllItems();
        return;
    }
    m_view.clear();
    for (const auto& item : m_items)
        if (item->getCategoryText() == category) m_view.push_back(item);
}

// Both scans append to m_items, so it is cleared once before them and must not be cleared in
// between.
bool CPluginManager::load() {
    m_items.clear();
    m_view.clear();
    m_categories.clear();
    loadTransitions();
    loadFilters();
    const vesk::P<CPluginItem>* slots[] = {&m_transition1, &m_transition2, &m_transition3, &m_filter100, &m_filter101,
                                           &m_filter102,   &m_filter103,   &m_filter105,   &m_filter106};
    // All nine slots must hold a valid item. m_loaded records just that; the return value also
    // asks for at least one ordinary item, so it can be false while m_loaded is true.
    m_loaded = std::all_of(std::begin(slots), std::end(slots), [](const auto* slot) { return *slot && (*slot)->isValid(); });
    return m_loaded && !m_items.empty();
}

namespace {

void logSkipped(const wxString& file) {
    ErrorLogfileHandler::logStdException(std::runtime_error(("descriptor skipped: " + file).utf8_string()));
}

}  // namespace

template <class Item>
void CPluginManager::scan(const wxFileName& folder, const wxString& pattern, const wxString& unreadable,
                          const wxString& unlistable, const std::function<void(const vesk::P<CPluginItem>&)>& place) {
    // A missing or unreadable folder throws outside the try block below, so the exception leaves
    // load() and a folder still to come is not scanned. Both message texts need one %s for the
    // path.
    const wxString path = folder.GetFullPath();
    if (!wxFileName::DirExists(path) || !wxFileName::IsDirReadable(path))
        throw CError(CError::kFileNotReadable, wxString::Format(unreadable, path));
    wxArrayString files;
    {
        wxLogNull quiet;
        wxDir dir(path);
        if (!dir.IsOpened()) throw CError(CError::kFileNotReadable, wxString::Format(unlistable, path));
        // wxDIR_DIRS makes the search go down into subfolders, and hidden files are found as well.
        wxDir::GetAllFiles(path, &files, pattern, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    }
    for (const wxString& file : files) {
        auto item = vesk::create<Item>();
        // A broken descriptor costs only itself: logged, the scan goes on.
        try {
            if (item->load(file)) place(item);
        } catch (const IError& error) {
            ErrorLogfileHandler::logMedError(error);
            logSkipped(file);
        } catch (const vesk::CException& error) {
            ErrorLogfileHandler::logVeskError(error);
            logSkipped(file);
        }
    }
}

// Special uses 1 to 3 go to their slots and stay out of the list. If two descriptors carry the
// same number, the one found later takes the slot.
void CPluginManager::loadTransitions() {
    scan<CAnimationItem>(m_animationsFolder, "transition*.xml", "transition directory not readable: \"%s\"",
                         "could not open transitions directory \"%s\"", [&](const vesk::P<CPluginItem>& item) {
                             switch (item->getSpecialUse()) {
                                 case 1: m_transition1 = item; break;
                                 case 2: m_transition2 = item; break;
                                 case 3: m_transition3 = item; break;
                                 default: m_items.push_back(item);
                             }
                         });
    sortAndCollect();
}

// The transitions are already in m_items when the ordinary filters join them, so the sort at the
// end covers both kinds.
void CPluginManager::loadFilters() {
    scan<CFilterItem>(m_filterFolder, "filter*.xml", "plugin directory not readable \"%s\"",
                      "plugin directory not readable \"%s\"", [&](const vesk::P<CPluginItem>& item) {
                          switch (item->getSpecialUse()) {
                              case 100: m_filter100 = item; break;
                              case 101: m_filter101 = item; break;
                              case 102: m_filter102 = item; break;
                              case 103: m_filter103 = item; break;
                              case 105: m_filter105 = item; break;
                              case 106: m_filter106 = item; break;
                              default: m_items.push_back(item);
                          }
                      });
    sortAndCollect();
}

// Also resets the view to all items, which drops a category filter. std::sort is not stable, so
// items with equal display names have no fixed order among themselves.
void CPluginManager::sortAndCollect() {
    std::sort(m_items.begin(), m_items.end(), [](const auto& a, const auto& b) {
        return utf16Of(a->getDisplayName()) < utf16Of(b->getDisplayName());
    });
    m_view = m_items;
    // Categories are listed by their first item and not alphabetically: if Arc belongs to B and
    // Box to A, the order is B, A. The call after the filter scan keeps the earlier entries and
    // appends new ones behind them.
    for (const auto& item : m_items)
        if (std::find(m_categories.begin(), m_categories.end(), item->getCategoryText()) == m_categories.end())
            m_categories.push_back(item->getCategoryText());
}

}  // namespace med
