// What the timeline's tests share: the skin pictures the track list loads, and small fakes of the credits,
// subtitle and music kinds that are not built yet.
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
}

class CFakeSubtitle : public CTrackListBoxCommonItem, public virtual standin::ISubtitleKind {
public:
    CFakeSubtitle(IDynamicRowListBoxRow* row, double from, double to, vesk::P<graphics::CGraphicDocument> document = {},
                  bool placement = false)
        : CTrackListBoxCommonItem(row, from, to), m_document(std::move(document)), m_placement(placement) {}
    int getSpecialUse() override { return specialUse; }
    void setSpecialUse(int use) override { specialUse = use; }
    bool getPlacement() override { return m_placement; }
    void setPlacement(bool on) override { m_placement = on; }
    vesk::P<graphics::CGraphicDocument> getDocument() override { return m_document; }
    double getFadeDuration() override { return fade; }
    void setFadeDuration(double seconds) override { fade = seconds; }
    void setEditing(bool on) override { editing = on; }
    bool canAssign(CDynamicRowListBoxRowItem*) override { return false; }

    int specialUse = 0;
    double fade = 0;
    bool editing = true;

private:
    vesk::P<graphics::CGraphicDocument> m_document;
    bool m_placement;
};

class CFakeMusic : public CTrackListBoxCommonItem, public virtual standin::IMusicKind {
public:
    CFakeMusic(IDynamicRowListBoxRow* row, Kind kind, vesk::P<CMusicItem> music, double from, double to,
               wxString textId = {}, wxString text = {})
        : CTrackListBoxCommonItem(row, from, to),
          m_kind(kind),
          m_music(std::move(music)),
          m_initial(to - from),
          m_file(m_music ? m_music->getFileName() : wxFileName()),
          m_textId(std::move(textId)),
          m_text(std::move(text)) {}
    Kind getMusicKind() override { return m_kind; }
    vesk::P<CMusicItem> getMusic() override { return m_music; }
    double getInitialDuration() override { return m_initial; }
    wxFileName getFileName() override { return m_file; }
    void setFileName(const wxFileName& file) override { m_file = file; }
    wxString getTextId() override { return m_textId; }
    wxString getDefaultText() override { return m_text; }
    void setEditing(bool on) override { editing = on; }
    bool canAssign(CDynamicRowListBoxRowItem*) override { return false; }
    bool editing = true;

private:
    Kind m_kind;
    vesk::P<CMusicItem> m_music;
    double m_initial;
    wxFileName m_file;
    wxString m_textId;
    wxString m_text;
};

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
    vesk::P<CDynamicRowListBoxRowItem> makeSubtitle(CTrackListBox*, IDynamicRowListBoxRow* row,
                                                    const vesk::P<graphics::CGraphicDocument>& document, double from,
                                                    double to, bool placement) override {
        return vesk::create<CFakeSubtitle>(row, from, to, document, placement);
    }
    vesk::P<CDynamicRowListBoxRowItem> makeMusic(CTrackListBox*, IDynamicRowListBoxRow* row,
                                                 standin::IMusicKind::Kind kind, const vesk::P<CMusicItem>& music,
                                                 double from, double to, const wxString& textId,
                                                 const wxString& text) override {
        return vesk::create<CFakeMusic>(row, kind, music, from, to, textId, text);
    }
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
