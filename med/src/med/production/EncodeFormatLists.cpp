/*
 * Fills the two icon lists of the produce wizard and keeps the second in step with the first. The
 * format list sorts the catalogue by subtype once, in its constructor, and shows the formats whose
 * subtype equals the current mode. Each selection event hands the current format to the linked
 * profile list, which waits on a one-shot timer before it refills itself with the profiles that
 * pass the aspect test. Both lists preselect the entry saved in the application's settings, or
 * else the first one.
 */
#include "med/production/EncodeFormatLists.h"

#include <algorithm>

#include <wx/dcclient.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"

namespace med {

namespace {

// No alignment flag: wx's own list reads "top aligned" as one column of icons, whatever the width; without
// it the icons fill the list's height and go on in the next column, so a page shows them all side by side.
constexpr long kListStyle = wxLC_ICON | wxLC_SINGLE_SEL | wxVSCROLL;

// A missing application gives null instead of an exception, and the callers then go on with
// defaults.
vesk::P<CDivadAvidavApp> application() {
    try {
        return vesk::getGlobal<CDivadAvidavApp>();
    } catch (...) {
        return nullptr;
    }
}

vesk::P<CSkinManager> skin() {
    try {
        return vesk::getGlobal<CSkinManager>();
    } catch (...) {
        return nullptr;
    }
}

int iconSide() { return scaleForDpi(70); }

// The named skin picture at the icon size; the dummy picture, else a blank one, when it is missing.
wxBitmap iconBitmap(const std::string& name) {
    const int side = iconSide();
    if (auto look = skin()) {
        for (const wxString& candidate : {wxString::FromUTF8(name), wxString("PictureDummy.png")}) {
            if (candidate.empty()) continue;
            try {
                auto entry = look->loadBitmap(candidate, false, false, wxSize(side, side));
                if (entry && entry->getBitmap().IsOk()) {
                    wxImage image = entry->getBitmap().ConvertToImage();
                    // An image list holds pictures of one size only, so a skin picture that comes
                    // back in another size is scaled to fit.
                    if (image.GetWidth() != side || image.GetHeight() != side)
                        image.Rescale(side, side, wxIMAGE_QUALITY_HIGH);
                    return wxBitmap(image);
                }
            } catch (const std::exception&) {
            }
        }
    }
    wxImage blank(side, side);
    blank.SetRGB(wxRect(0, 0, side, side), 240, 240, 240);
    return wxBitmap(blank);
}

void setUpList(wxListView& list, wxImageList& images, int& spacing) {
    images.Create(iconSide(), iconSide(), true);
    list.SetImageList(&images, wxIMAGE_LIST_NORMAL);
    if (auto look = skin()) {
        try {
            list.SetFont(look->getFont(8));
        } catch (const std::exception&) {
        }
    }
    wxClientDC dc(&list);
    dc.SetFont(list.GetFont());
    const wxSize x = dc.GetTextExtent("X");
    // Room for the icon with a margin or for ten letters, whichever is wider. With no scaling and
    // an X of 8 by 13, the width is max(102, 86) = 102, the height 8 + 70 + 26 = 104 and the
    // spacing 104.
    const int width = std::max(scaleForDpi(32) + iconSide(), scaleForDpi(6) + 10 * x.x);
    const int height = scaleForDpi(8) + iconSide() + 2 * x.y;
    spacing = std::max(width, height);
}

wxSize bestSizeOf(const wxSize& best, int spacing) {
    // Asks for a width of at least two icon cells: a spacing of 104 without scaling gives 25 + 208
    // = 233.
    return wxSize(std::max(best.x, scaleForDpi(25) + 2 * spacing), best.y);
}

wxString localizedText(const std::string& id, const std::string& text) {
    return localizeWx(vesk::String::fromStdString(id), vesk::String::fromStdString(text));
}

wxString savedSetting(bool format) {
    auto app = application();
    if (!app) return wxString();
    return format ? app->getSettings().lastSelectedFormat : app->getSettings().lastSelectedProfile;
}

}  // namespace

CEncodeFormatList::CEncodeFormatList(wxWindow* parent, wxWindowID id, const vesk::P<profile::IMediaFormats>& given)
    : wxListView(parent, id, wxDefaultPosition, wxDefaultSize, kListStyle) {
    setUpList(*this, m_images, m_spacing);
    vesk::P<profile::IMediaFormats> formats = given;
    if (!formats)
        if (auto app = application()) formats = app->getMediaFormats();
    // Indexing creates an empty entry for each of the modes 0 to 4. Mode 0, the initial one, stays
    // empty because only the subtypes 1 to 4 are filed below.
    for (int mode = 0; mode <= 4; ++mode) m_formats[mode];
    if (formats)
        for (int i = 0; i < formats->getFormatCount(); ++i)
            if (auto format = formats->getFormat(i)) {
                const int subtype = format->getSubtype();
                if (subtype >= 1 && subtype <= 4) m_formats[subtype].push_back(format);
            }
    Bind(wxEVT_LIST_ITEM_SELECTED, &CEncodeFormatList::onSelection, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &CEncodeFormatList::onSelection, this);
    refill();
}

// The image list is a member and is destroyed before the wxListView base, so the control has to
// let go of it first.
CEncodeFormatList::~CEncodeFormatList() { SetImageList(nullptr, wxIMAGE_LIST_NORMAL); }

const std::vector<vesk::P<profile::IMediaFormat>>& CEncodeFormatList::formatsOf(int mode) const {
    static const std::vector<vesk::P<profile::IMediaFormat>> none;
    // Uses find, since indexing would insert an entry; an unknown mode yields the shared empty
    // list, so the returned reference stays valid.
    auto found = m_formats.find(mode);
    return found == m_formats.end() ? none : found->second;
}

void CEncodeFormatList::setMode(int mode) {
    m_mode = mode;
    refill();
}

vesk::P<profile::IMediaFormat> CEncodeFormatList::getCurrentFormat() const {
    const auto& formats = formatsOf(m_mode);
    // m_current can be -1 or left from a longer mode, so it is checked against the mode shown now.
    if (m_current < 0 || m_current >= int(formats.size())) return nullptr;
    return formats[size_t(m_current)];
}

// The profile list is not owned. It gets the current format at once and again on each selection
// event; null ends the link.
void CEncodeFormatList::setProfileList(CEncodeFormatProfileList* list) {
    m_profiles = list;
    if (m_profiles) m_profiles->setFormat(getCurrentFormat());
}

void CEncodeFormatList::refill() {
    DeleteAllItems();
    m_images.RemoveAll();
    const wxString saved = savedSetting(true);
    const auto& formats = formatsOf(m_mode);
    int chosen = 0;
    for (size_t i = 0; i < formats.size(); ++i) {
        const auto& format = formats[i];
        m_images.Add(iconBitmap(format->getIcon()));
        InsertItem(long(i), localizedText(format->getTextId(), format->getText()), int(i));
        // Without a saved id, or when the mode has no such format, the first entry stays chosen.
        if (!saved.empty() && wxString::FromUTF8(format->getTextId()) == saved) chosen = int(i);
    }
    if (!formats.empty()) {
        // Set directly, so getCurrentFormat is right without waiting for the selection event.
        m_current = chosen;
        Select(chosen);
        Focus(chosen);
    }
}

void CEncodeFormatList::onSelection(wxListEvent&) {
    const long first = GetFirstSelected();
    // Selected and deselected events both come here. When nothing is selected for the moment, the
    // last index is kept.
    if (first >= 0) m_current = int(first);
    m_dvd = m_bluray = false;
    // The disc flags are set only for subtype 3: type 4 sets m_dvd and type 6 sets m_bluray. In
    // other cases both end up false.
    if (auto format = getCurrentFormat(); format && format->getSubtype() == 3) {
        m_dvd = format->getType() == 4;
        m_bluray = format->getType() == 6;
    }
    if (m_profiles) m_profiles->setFormat(getCurrentFormat());
}

wxSize CEncodeFormatList::DoGetBestSize() const { return bestSizeOf(wxListView::DoGetBestSize(), m_spacing); }

CEncodeFormatProfileList::CEncodeFormatProfileList(wxWindow* parent, wxWindowID id)
    : wxListView(parent, id, wxDefaultPosition, wxDefaultSize, kListStyle), m_timer(this, kRefillTimer) {
    setUpList(*this, m_images, m_spacing);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { refill(); }, kRefillTimer);
}

CEncodeFormatProfileList::~CEncodeFormatProfileList() {
    // Stopped first, so no refill can run on a list that is being taken down.
    m_timer.Stop();
    SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
}

void CEncodeFormatProfileList::setFormat(const vesk::P<profile::IMediaFormat>& format) {
    // Starting again restarts the wait. A deselection followed by a selection thus leads to one
    // refill; until it runs, m_shown and the rows still belong to the former format.
    m_timer.StartOnce(100);
    m_format = format;
}

// Subtype 3 takes any profile. Otherwise aspect mode 1 accepts a profile with qualities in either
// ladder, mode 2 needs some for 4:3, and any other mode accepts none. A profile with only 16:9
// qualities therefore passes in mode 1 and fails in mode 2.
bool CEncodeFormatProfileList::passes(profile::IProfile* profile, int subtype, int aspectMode) {
    if (!profile) return false;
    if (subtype == 3) return true;
    auto has = [&](bool wide) {
        for (int i = 0; i < profile->getVideoCount(); ++i)
            if (auto video = profile->getVideo(i)) {
                auto ladder = wide ? video->getAspect169() : video->getAspect43();
                if (ladder && ladder->getQualityCount() > 0) return true;
            }
        return false;
    };
    if (aspectMode == 1) return has(true) || has(false);
    if (aspectMode == 2) return has(false);
    return false;
}

void CEncodeFormatProfileList::refill() {
    m_timer.Stop();
    ++m_refills;
    // Holds back repainting while the rows change; each way out, the early return included, has to
    // call Thaw.
    Freeze();
    DeleteAllItems();
    m_images.RemoveAll();
    m_shown.clear();
    if (!m_format) {
        Thaw();
        return;
    }
    const wxString saved = savedSetting(false);
    auto app = application();
    // Without an application, aspect mode 1 applies, which accepts both ladders.
    const int aspect = app ? app->getAspectMode() : 1;
    int chosen = 0;
    for (int i = 0; i < m_format->getProfileCount(); ++i) {
        auto profile = m_format->getProfile(i);
        if (!passes(profile.get(), m_format->getSubtype(), aspect)) continue;
        // Counts shown rows, not catalogue positions: if profile 0 is left out and profile 2 is
        // the saved one, chosen becomes 1.
        if (!saved.empty() && wxString::FromUTF8(profile->getTextId()) == saved) chosen = int(m_shown.size());
        m_images.Add(iconBitmap(profile->getIcon()));
        InsertItem(long(m_shown.size()), localizedText(profile->getTextId(), profile->getText()), int(m_shown.size()));
        // Row, picture and m_shown index stay equal because all three are added together;
        // getSelectedProfile relies on that.
        m_shown.push_back(profile);
    }
    Thaw();
    if (!m_shown.empty()) {
        Select(chosen);
        Focus(chosen);
    }
}

vesk::P<profile::IProfile> CEncodeFormatProfileList::getSelectedProfile() const {
    const long first = GetFirstSelected();
    if (first < 0 || first >= long(m_shown.size())) return nullptr;
    return m_shown[size_t(first)];
}

wxSize CEncodeFormatProfileList::DoGetBestSize() const { return bestSizeOf(wxListView::DoGetBestSize(), m_spacing); }

}  // namespace med
