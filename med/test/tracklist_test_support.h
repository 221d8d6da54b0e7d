// What the timeline's tests share: the skin pictures the track list loads, and credits of each kind.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "med/timeline/TrackListBox.h"
#include "med/project/CreditsWizardResult.h"
#include "med/timeline/TrackListBoxItems.h"

namespace med::test {

// Plain pictures of the sizes the shipped skin has, each in a colour of its own.
inline void writeTrackListSkin(const std::filesystem::path& folder) {
    // Missing parent folders are made too, and a folder that is already there is no error, so the
    // helper can run again on the same folder.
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
    // The map is walked in name order and the shade moves on by 17 for a picture written: the
    // first gets red 40 and blue 210, the next 57 and 193. The remainder keeps shade below 200, so
    // 250 - shade stays between 51 and 250 and both casts fit a byte.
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
        // SetAlpha needs an alpha channel, which a new wxImage lacks. The loop then clears four
        // corners of 4 x 4 pixels: (3, 3) and (60, 28) become see-through, while (4, 0) stays
        // opaque.
        image.InitAlpha();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) image.SetAlpha(x, y, (x < 4 || x > 59) && (y < 4 || y > 27) ? 0 : 255);
        image.SaveFile(strip.string(), wxBITMAP_TYPE_PNG);
    }
}

// Any background other than 0, 1 or 2 gives transparent credits. The result holds no pages of its
// own, and the image and gradient kinds carry an empty file name.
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
