// The produce wizard's two icon lists: the output formats of the chosen mode, and the quality profiles
// of the selected format that suit the project's picture aspect.
#pragma once

#include <map>
#include <vector>

#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include "med/services/MediaFormats.h"

namespace med {

class CEncodeFormatProfileList;

class CEncodeFormatList : public wxListView {
public:
    // The formats of the application's catalogue, or of the one given.
    explicit CEncodeFormatList(wxWindow* parent, wxWindowID id = -1,
                               const vesk::P<profile::IMediaFormats>& formats = nullptr);
    ~CEncodeFormatList() override;

    void setMode(int mode);
    int getMode() const { return m_mode; }
    bool isDvd() const { return m_dvd; }
    bool isBluray() const { return m_bluray; }
    vesk::P<profile::IMediaFormat> getCurrentFormat() const;
    int getCurrentIndex() const { return m_current; }
    void setProfileList(CEncodeFormatProfileList* list);
    // The formats of a mode, in catalogue order.
    const std::vector<vesk::P<profile::IMediaFormat>>& formatsOf(int mode) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void refill();
    void onSelection(wxListEvent& event);

    std::map<int, std::vector<vesk::P<profile::IMediaFormat>>> m_formats;
    int m_mode = 0;
    int m_current = -1;
    bool m_dvd = false, m_bluray = false;
    wxImageList m_images;
    int m_spacing = 0;
    CEncodeFormatProfileList* m_profiles = nullptr;
};

class CEncodeFormatProfileList : public wxListView {
public:
    enum { kRefillTimer = 6795 };
    explicit CEncodeFormatProfileList(wxWindow* parent, wxWindowID id = -1);
    ~CEncodeFormatProfileList() override;

    // Refills 100 ms after the last change, so quick changes of the format refill once.
    void setFormat(const vesk::P<profile::IMediaFormat>& format);
    vesk::P<profile::IProfile> getSelectedProfile() const;
    const std::vector<vesk::P<profile::IProfile>>& getShownProfiles() const { return m_shown; }
    wxTimer& getRefillTimer() { return m_timer; }
    int getRefillCount() const { return m_refills; }
    // Whether the profile is offered for a format of that subtype in a project of that aspect mode.
    static bool passes(profile::IProfile* profile, int subtype, int aspectMode);

protected:
    wxSize DoGetBestSize() const override;

private:
    void refill();

    vesk::P<profile::IMediaFormat> m_format;
    std::vector<vesk::P<profile::IProfile>> m_shown;
    wxImageList m_images;
    int m_spacing = 0;
    wxTimer m_timer;
    int m_refills = 0;
};

}  // namespace med
