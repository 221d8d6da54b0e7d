// The skinned controls (common): the skin engine paints wx controls from a skin folder through
// painters; the custom controls and the program's own file dialog stand beside it. The skin
// provider is what every painter reads.
//
// The skin folder: "skin.xml" and the images it names, read once into numbered look-ups of colours,
// images, sizes and fonts.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "graphics/Geometry.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"
#include "vesk/gui/SkinProvider.h"

namespace common::skin {

enum SkinColour {
    FormForeground, FormForegroundDisabled, FormBackground, ButtonFont, ButtonFontDisabled, ButtonFontEmboss,
    TabsheetBackground, TabsheetHeaderBackground, TabsheetHeaderBackgroundActive, TabsheetForeground,
    TabsheetText, TabsheetTextActive, TabsheetBorder, ChoiceFont, ChoiceFontDisabled, ListViewBackground,
    ListViewHeaderBackground, ListViewHeaderFont, ListViewHeaderDisabled, ListViewHeaderGripper,
    ScrollbarBackground, ScrollbarButtonBackground, StatusBarBackground, StatusBarForeground, StaticLineTop,
    StaticLineBottom, MenuBackground, MenuForeground, MenuForgroundSelected, MenuDisabled, MenuHover,
    MenuSeperator, EditForeground, EditBackground, ToolbarBackground, HyperLinkTextNormal, HyperLinkTextHover,
    HyperLinkTextVisited, GridForeground, GridBackground, med_ButtonBarGradientStart, med_ButtonBarGradientEnd,
    SkinColourCount
};

enum SkinImage {
    Button_Normal, Button_Hover, Button_Pressed, Button_Disabled, Choice_Normal, Choice_Hover, Choice_Pressed,
    Choice_Disabled, Choice_Arrow, CheckBox_Normal, CheckBox_Hover, CheckBox_Checked, CheckBox_Disabled,
    CheckBox_Checked_Disabled, RadioButton_Normal, RadioButton_Hover, RadioButton_Checked, RadioButton_Disabled,
    RadioButton_Checked_Disabled, ScrollbarButton_Normal, ScrollbarButton_Hover, ScrollbarButton_Pressed,
    ScrollbarButton_Disabled, ScrollbarThumb, ScrollbarThumbHover, ScrollbarThumbDisabled,
    UpDownButton_Background_Normal, UpDownButton_Background_Hover, UpDownButton_Background_Pressed,
    UpDownButton_Background_Disabled, UpDownButton_Normal, UpDownButton_Hover, UpDownButton_Pressed,
    UpDownButton_Disabled, ProgressBar_Background, ProgressBar_Done, ProgressBar_ProgressOverlayRepeat,
    TrackBarTrackLeft, TrackBarTrackComplete, TrackBarThumb, MessageDialog_Error, MessageDialog_Exclamation,
    MessageDialog_Information, MessageDialog_Question,
    SkinImageCount
};

enum SkinSize { ScrollbarWidthHeight, ScrollbarButtonMargin, UpDownButtonMargin, SkinSizeCount };

enum SkinFont { FormDefault, FormHeadline, FormHeadlineDescription, MenuDefault };

// The names skin.xml uses for the ids above; null past the end.
const char* skinColourName(int id);
const char* skinImageName(int id);
const char* skinSizeName(int id);

using SkinImageInfo = vesk::gui::SkinImageInfo;
using SkinFontInfo = vesk::gui::SkinFontInfo;

// Controls that paint their own skin.
class ISkinnableControl {
public:
    virtual ~ISkinnableControl() = default;
    virtual bool hasOwnSkin() = 0;
};

class CBaseSkinProvider : public vesk::CObject, public virtual vesk::gui::IBaseSkinProvider {
public:
    // folder names the directory itself (ends with "/"). Raises the XML document's error for a missing
    // or malformed skin.xml and the colour parser's error for a bad colour.
    explicit CBaseSkinProvider(const vesk::IURI& folder);
    ~CBaseSkinProvider() override;

    uint32_t getColour(int id) override;
    SkinImageInfo getImage(int id) override;
    int getSize(int id) override;
    SkinFontInfo getFont(int id) override;

    vesk::P<vesk::IURI> getFolder() const { return m_folder; }

private:
    void logMissingNames() const;

    vesk::P<vesk::IURI> m_folder;
    std::map<std::string, uint32_t> m_colours;
    std::map<std::string, int32_t> m_sizes;
    std::map<std::string, SkinImageInfo> m_images;
    std::map<std::string, SkinFontInfo> m_fonts;
};

wxColour toWxColour(uint32_t value);
wxFont makeSkinFont(vesk::gui::IBaseSkinProvider& provider, int fontId);
// A picture file at its own size: SVG through our own loader (wx's reading where that one fails), the
// rest through wx. Not valid when nothing reads the file.
wxBitmap loadPictureFile(const wxString& path);
// The bitmap belongs to the caller; it is not valid when the file cannot be read.
std::pair<wxBitmap*, graphics::CScaleMargins> loadSkinImage(vesk::gui::IBaseSkinProvider& provider, int imageId);
// Exactly width × height, 32 bits with alpha, owned by the caller; raises the image manager's error when
// no loader reads the file.
wxBitmap* loadImageAtSize(const vesk::IURI& uri, int width, int height);

}  // namespace common::skin
