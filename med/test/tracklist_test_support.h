// What the timeline's tests share: the skin pictures the track list loads, and small fakes of the credits
// kinds that are not built yet.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "med/TrackListBox.h"
#include "med/TrackListBoxItems.h"
#include "standin/TimelineKinds.h"

namespace med::test {

// Plain pictures of the sizes the shipped skin has, each in a colour of its own.
inline void writeTrackListSkin(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::map<std::string, wxSize> sizes = {
        {"timeline_marking_edit.png", {9, 12}},     {"timeline_marking_play.png", {9, 12}},
        {"timeline_marking_select.png", {40, 18}},  {"timelinerow_background.png", {10, 24}},
        {"strip_movie_top.png", {10, 8}},           {"strip_movie_bottom.png", {10, 8}},
        {"strip_movie_marking_top.png", {12, 10}},  {"strip_movie_marking_bottom.png", {12, 10}},
        {"strip_arrows_left.png", {16, 16}},        {"strip_arrows_right.png", {16, 16}},
        {"strip_arrows_top.png", {16, 16}},         {"strip_arrows_bottom.png", {16, 16}},
        {"Zoom_in_normal.png", {24, 24}},           {"Zoom_in_hover.png", {24, 24}},
        {"Zoom_out_normal.png", {24, 24}},          {"Zoom_out_hover.png", {24, 24}},
        {"16x16_video_add.png", {16, 16}},          {"16x16_empty_site_add.png", {16, 16}},
        {"48x48_move_common_item.png", {48, 48}},   {"16x16_picture_properties.png", {16, 16}},
    };
    int shade = 40;
    for (auto& [name, size] : sizes) {
        const auto path = folder / name;
        if (std::filesystem::exists(path)) continue;
        wxImage image(size);
        image.SetRGB(wxRect(size), (unsigned char)shade, 90, (unsigned char)(250 - shade));
        shade = (shade + 17) % 200;
        image.SaveFile(path.string(), wxBITMAP_TYPE_PNG);
    }
    // The lane strips' grey face: opaque inside, its corners see-through.
    const auto strip = folder / "subtitle.png";
    if (!std::filesystem::exists(strip)) {
        wxImage image(64, 32);
        image.SetRGB(wxRect(0, 0, 64, 32), 200, 200, 200);
        image.InitAlpha();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) image.SetAlpha(x, y, (x < 4 || x > 59) && (y < 4 || y > 27) ? 0 : 255);
        image.SaveFile(strip.string(), wxBITMAP_TYPE_PNG);
    }
}

class CFakeCredits : public CTrackListBoxCommonItem, public virtual standin::ICreditsKind {
public:
    CFakeCredits(IDynamicRowListBoxRow* row, vesk::P<CCreditsWizardResult> pages, double from, double to)
        : CTrackListBoxCommonItem(row, from, to), m_pages(std::move(pages)) {}
    vesk::P<CCreditsWizardResult> getCreditsResult() override { return m_pages; }
    void setRemoving(bool on) override { removing = on; }
    bool canAssign(CDynamicRowListBoxRowItem*) override { return false; }
    bool removing = false;

private:
    vesk::P<CCreditsWizardResult> m_pages;
};

class CFakeSubtitleCredits : public CTrackListBoxCommonItem, public virtual standin::ISubtitleCreditsKind {
public:
    CFakeSubtitleCredits(IDynamicRowListBoxRow* row, double from, double to) : CTrackListBoxCommonItem(row, from, to) {}
    vesk::P<CCreditsWizardResult> getCreditsResult() override {
        auto* credits = dynamic_cast<standin::ICreditsKind*>(m_linked);
        return credits ? credits->getCreditsResult() : nullptr;
    }
    CDynamicRowListBoxRowItem* getLinkedCredits() override { return m_linked; }
    void setLinkedCredits(CDynamicRowListBoxRowItem* credits) override { m_linked = credits; }
    bool canAssign(CDynamicRowListBoxRowItem*) override { return false; }

private:
    CDynamicRowListBoxRowItem* m_linked = nullptr;
};

class CFakeKindMaker : public standin::IKindMaker {
public:
    vesk::P<CDynamicRowListBoxRowItem> makeSubtitleCredits(CTrackListBox*, IDynamicRowListBoxRow* row, double from,
                                                           double to) override {
        return vesk::create<CFakeSubtitleCredits>(row, from, to);
    }
    vesk::P<CDynamicRowListBoxRowItem> makeCredits(CTrackListBox*, IDynamicRowListBoxRow* row,
                                                   const vesk::P<CCreditsWizardResult>& pages, double from, double to,
                                                   CDynamicRowListBoxRowItem*) override {
        return vesk::create<CFakeCredits>(row, pages, from, to);
    }
};

inline vesk::P<CCreditsWizardResult> creditsPages(int position, int background) {
    auto pages = vesk::create<CCreditsWizardResult>();
    pages->setPosition(position);
    switch (background) {
        case 0: pages->setImageBackground(wxFileName()); break;
        case 1: pages->setColourBackground(*wxBLACK); break;
        case 2: pages->setGradientBackground(*wxBLACK, wxFileName()); break;
        default: pages->setTransparentBackground(); break;
    }
    return pages;
}

}  // namespace med::test
