// Picture captions: hidden subtitles built from the caption effect's facts about each picture.
#include <wx/app.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/tokenzr.h>

#include "wxutil/StatusDialog.h"
#include "graphics/PhotoLoading.h"
#include "graphics/TextElement.h"
#include "med/services/Helpers.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/services/Managers.h"
#include "med/timeline/TrackListBox.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "vesk/Signal.h"

namespace med {

namespace {

// Falls back to the modification time where no creation time is known. The result is an invalid
// date if the file's times cannot be read, so callers must test it before formatting.
wxDateTime fileCreationTime(const wxFileName& file) {
    wxDateTime access, modification, creation;
    if (!file.GetTimes(&access, &modification, &creation)) return wxDateTime();
    return creation.IsValid() ? creation : modification;
}

}  // namespace

// Each fact that is switched on replaces its placeholder in the effect's text and adds one line of
// height, while the longest value sets the width. The finished element becomes a subtitle over
// exactly the picture's time span. Returns null if no subtitle could be added.
CTrackListBox::ItemP CTrackListBox::buildCaption(const CTextEffect& effect, CTrackListBoxPictureItem& picture,
                                                 bool placement) {
    wxString text = effect.getText();
    // Integer arithmetic: a 12 point font gives 12 / 2 - 1 = 5 units per line, and so does 13
    // point.
    const int lineHeight = effect.getFont().GetPointSize() / 2 - 1;
    size_t longest = 0;
    int height = 0;
    if (effect.isFileName()) {
        // The movie shows the name as a dialog does: a replacement character for a byte that is not UTF-8.
        const wxString name = shownFileName(picture.getFileName().GetName());
        longest = name.length();
        text.Replace("%FILENAME%", name);
        height += lineHeight;
    }
    if (effect.isDate()) {
        const wxDateTime date = picture.getImageDate();
        // The picture's own date comes first, then the file's date. With neither, the placeholder
        // is replaced by nothing but its line still counts in the height.
        const wxString d = date.IsValid() ? date.Format("%c") : fileCreationTime(picture.getFileName()).IsValid()
                                                                    ? fileCreationTime(picture.getFileName()).FormatDate()
                                                                    : wxString();
        longest = std::max(longest, d.length());
        text.Replace("%DATE%", d);
        height += lineHeight;
    }
    if (effect.isDimensions()) {
        const wxSize size = freeimage::getImageSize(picture.getFileName());
        const wxString s = wxString::Format("%d x %d", size.GetWidth(), size.GetHeight());
        longest = std::max(longest, s.length());
        text.Replace("%DIMENSIONS%", s);
        height += lineHeight;
    }
    auto element = vesk::create<graphics::CGraphicText>();
    element->addTag("med.TrackListBox.AddTextEffect");
    // Width is estimated at 6 units per character, so a longest value of 20 characters gives 120.
    const double w = double(longest) * 6;
    const double h = height;
    element->setSize(w, h);
    const double aspect = projectAspectRatio();
    const double areaW = 160;
    // The area is 160 units wide and its height follows the project: 16:9 gives 90. An aspect
    // ratio of zero or less is taken as 1, which avoids the division by zero.
    const double areaH = 160 / (aspect > 0 ? aspect : 1);
    const int position = effect.getPosition();
    const int column = position >= 0 && position <= 8 ? position % 3 : 2;
    const int line = position >= 0 && position <= 8 ? position / 3 : 2;
    // With w = 120 the left, centre and right columns start at 2, 19 and 38.
    const double x = column == 0 ? 2 : column == 1 ? (areaW - w - 2) * 0.5 : areaW - w - 2;
    const double y = line == 0 ? 2 : line == 1 ? (areaH - h - 1) * 0.5 : areaH - h - 1;
    element->setPosition(x, y);
    const wxTextAttrAlignment alignment = column == 0   ? wxTEXT_ALIGNMENT_LEFT
                                          : column == 1 ? wxTEXT_ALIGNMENT_CENTRE
                                                        : wxTEXT_ALIGNMENT_RIGHT;
    wxRichTextBuffer buffer;
    buffer.BeginAlignment(alignment);
    buffer.BeginTextColour(effect.getColour());
    buffer.BeginFont(effect.getFont());
    const size_t before = buffer.GetChildCount();
    // Semicolons separate paragraphs. The split comes after the placeholders are filled, so it
    // works on the final text.
    wxStringTokenizer pieces(text, ";");
    while (pieces.HasMoreTokens()) {
        wxString piece = pieces.GetNextToken();
        piece.Replace(";", "");
        buffer.AddParagraph(piece);
    }
    // A new buffer starts with one empty paragraph; the caption holds only its own.
    if (before == 1 && buffer.GetChildCount() > 1) {
        buffer.RemoveChild(buffer.GetChild(0), true);
        buffer.Invalidate(wxRICHTEXT_ALL);
    }
    buffer.EndFont();
    buffer.EndTextColour();
    buffer.EndAlignment();
    element->createRichTextBuffer(&buffer);
    element->setStyleBit20(false);
    element->setStyleBit10(false);
    auto item = addSubtitle(element, picture.getFrom(), picture.getTo() - picture.getFrom(), placement);
    if (!item) return nullptr;
    if (auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(item.get())) {
        subtitle->setFadeDuration(0.5);
        subtitle->setSpecialUse(2);
    }
    // The caption's place and length come from its picture, so it cannot be dragged or resized by
    // itself.
    item->setResizable(false);
    item->setDraggable(false);
    item->setVisible(false);
    return item;
}

void CTrackListBox::refreshCaptions(wxWindow* parent, CTextEffect& effect) {
    if (!effect.isShown()) {
        removeCaptions();
        return;
    }
    common::dialog::wx::CStatusDialog dialog(parent, true, true);
    dialog.setText(localizeWx("med.CTrackListBox.refreshImageInformation", "Refreshing image information..."));
    dialog.start(m_pictureRow->getItemCount());
    dialog.setValue(0);
    dialog.Show();
    // Every path from here on must reach thaw below, which is why cancelling leaves the loop with
    // break and not with return.
    freeze();
    const auto abort = dialog.getAbortSignal();
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i) {
        if (abort && abort->isSet()) {
            // No half-built set stays: every caption goes and the effect is back at its defaults.
            removeCaptions();
            effect.reset();
            break;
        }
        dialog.setValue(i);
        // Other items can share this row, such as credits; the cast passes over them.
        if (auto* picture = dynamic_cast<CTrackListBoxPictureItem*>(m_pictureRow->getItem(i).get()))
            buildCaption(effect, *picture, false);
        // Handlers of queued events run here, between two pictures, so the loop reads the item
        // count afresh on each pass.
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
    }
    thaw();
    dialog.Show(false);
}

}  // namespace med
