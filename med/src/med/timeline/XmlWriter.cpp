/*
 * Builds a project's XML tree in memory and returns it as text. The constructor lays out a root
 * with empty sections; the add and write methods then fill these sections, and getXml adds the
 * display system, an optional render description and the title before printing. Items keep the
 * order of the calls, and many draw an index from one shared counter, so call order is part of the
 * result. writeProjectSettings has to run before writeProjectItems, because the latter ends by
 * printing the document. The text leaves through getXml only; nothing here writes to disk.
 */
#include "med/timeline/XmlWriter.h"

#include <algorithm>

#include <wx/mstream.h>

#include "graphics/Xml.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/project/ProjectXml.h"
#include "moviedisc/infilexml/Filters.h"
#include "med/services/GuiThread.h"
#include "med/timeline/TrackListBox.h"
#include "vesk/Exception.h"

namespace med {

using namespace projectxml;

// The six sections are created at once and in this order, so they exist in the result even when
// nothing is added to them. The member pointers only borrow the nodes: the document owns the root
// and, through it, the sections, so they must not be deleted or outlive m_document.
CXmlWriter::CXmlWriter(bool slideshow, int version) : m_version(version) {
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("divadavidav"));
    root->AddAttribute("slideshow", booleanText(slideshow));
    root->AddAttribute("version", integerText(version));
    m_document.SetRoot(root);
    m_document.SetFileEncoding("utf-8");
    m_tracks = appendElement(root, "tracks");
    m_settings = appendElement(root, "settings");
    m_effects = appendElement(root, "effects");
    m_defaultSubtitleFont = appendElement(root, "defaultSubtitleFont");
    m_musicItems = appendElement(root, "musicitems");
    m_subtitles = appendElement(root, "subtitles");
}

CXmlWriter::~CXmlWriter() = default;

// Parameter sets know only how to add themselves to a renderer filter. So a scratch filter
// collects them, is printed as XML and parsed again, and the element children of its root are
// copied under the parent. Attributes of that root are not carried over.
void CXmlWriter::copyParameters(IExtraParams* params, wxXmlNode* parent) {
    auto filter = vesk::create<moviedisc::infilexml::CFilter>();
    params->addToFilter(filter.get());
    const std::string text = moviedisc::infilexml::toXmlText(filter.get(), vesk::String(u"infile")).toStdString();
    // The stream reads straight from the string's buffer without copying it, so text has to stay
    // alive and unchanged until Load is done.
    wxMemoryInputStream stream(text.data(), text.size());
    wxXmlDocument parsed;
    // When the text cannot be parsed, the parent simply stays without parameters; the caller gets
    // no signal.
    if (!parsed.Load(stream, "UTF-8") || !parsed.GetRoot()) return;
    for (wxXmlNode* child = parsed.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        // The copy is deep and unlinked, so the parent can own it while the parsed document frees
        // its own nodes at the end of the function.
        auto* copy = new wxXmlNode(*child);
        // Decimal parameters take the project file's "%f" form.
        wxString value;
        if (copy->GetName() == "float" && copy->GetAttribute("value", &value)) {
            // A value that does not parse as a decimal keeps the text it came with, and the
            // remaining parameters are still copied.
            try {
                setAttribute(copy, "value", decimalText(parseDecimal(value)));
            } catch (const vesk::CException&) {
            }
        }
        parent->AddChild(copy);
    }
}

// Takes over the child and links it at the end of the list. The remembered last node is right only
// while every addition to that list goes through here: a child appended by other means after the
// first call would end up behind later items.
void CXmlWriter::appendItem(wxXmlNode* list, wxXmlNode* child) {
    // A list not seen before gets a null entry, and the reference lets the assignments below
    // update the map directly.
    wxXmlNode*& last = m_lastItems[list];
    // Runs until the list has a remembered child, and finds the end of a list that already has
    // children; for an empty one last stays null and AddChild is used.
    if (!last)
        for (wxXmlNode* node = list->GetChildren(); node; node = node->GetNext()) last = node;
    if (last) list->InsertChildAfter(child, last);
    else list->AddChild(child);
    last = child;
}

// The element is already in the tree when it is returned, so callers fill it in but must not
// delete it.
wxXmlNode* CXmlWriter::appendItem(wxXmlNode* list, const wxString& name) {
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    appendItem(list, element);
    return element;
}

// The clip's place on the time line, its audio fade and its sound flag are not stored. What
// remains is the file, the part of the source used, the cuts and the clip parameters.
void CXmlWriter::addVideo(const wxFileName& file, const Cuts& cuts, double, double sourceStart, double duration,
                          double, bool, const vesk::P<IExtraParams>& clipParams) {
    auto* video = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("video"));
    setAttribute(video, "filename", fileUriText(file));
    // One counter serves videos, pictures, transitions, credits, blank slides, music and
    // recordings: a clip, a song and a picture written in turn get 0, 1 and 2. Subtitles and music
    // effects take no number.
    setAttribute(video, "index", integerText(nextIndex()));
    // The position inside the source file, not on the time line: a clip placed at 20 s that plays
    // from second 5 gets 5 here.
    setAttribute(video, "starttime", decimalText(sourceStart));
    setAttribute(video, "duration", decimalText(duration));
    // Cuts are written as given, neither sorted nor merged, and a clip without cuts gets no "cuts"
    // element.
    if (!cuts.empty()) {
        wxXmlNode* list = appendElement(video, "cuts");
        for (const auto& cut : cuts) {
            wxXmlNode* node = appendElement(list, "cut");
            setAttribute(node, "from", decimalText(cut.first));
            setAttribute(node, "to", decimalText(cut.second));
        }
    }
    if (clipParams) copyParameters(clipParams.get(), video);
    appendItem(m_tracks, video);
}

void CXmlWriter::addPicture(const wxFileName& file, double duration, double, double, double rotation, const wxColour&,
                            bool kenBurns, bool, bool autoresizable, const vesk::P<IExtraParams>& kenBurnsParams,
                            const vesk::P<IExtraParams>& cropParams) {
    auto* picture = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("picture"));
    setAttribute(picture, "filename", fileUriText(file));
    setAttribute(picture, "duration", decimalText(duration));
    setAttribute(picture, "index", integerText(nextIndex()));
    setAttribute(picture, "rotation", decimalText(rotation));
    setAttribute(picture, "autoresizable", booleanText(autoresizable));
    // With Ken Burns on, only a custom movement is stored, inside its own "kenburns" element; any
    // other kind leaves no trace on the picture. With it off, a parameter set that is still passed
    // goes directly under the picture.
    if (kenBurns) {
        auto* custom = vesk::dynamicCast<CKenBurnsParams>(kenBurnsParams);
        if (custom && custom->getType() == kbet_custom)
            copyParameters(custom, appendElement(picture, "kenburns"));
    } else if (kenBurnsParams) {
        copyParameters(kenBurnsParams.get(), picture);
    }
    if (cropParams) copyParameters(cropParams.get(), appendElement(picture, "crop"));
    appendItem(m_tracks, picture);
}

// The start and the track index are not stored; a transition's place follows from its position
// among the items in "tracks".
void CXmlWriter::addTransition(const vesk::P<CPluginItem>& transition, double, double duration, bool autoresizable,
                               bool manualTransition, int) {
    // Files before version 2 have no transitions; the running number stays where it is.
    if (m_version < 2) return;
    // The number is drawn only past the version check. For picture, transition, picture, version 3
    // gives 0, 1, 2, while version 1 gives the two pictures 0 and 1.
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("transition"));
    // A null transition is still written, with an empty name, so its duration and flags are kept.
    setAttribute(node, "name", transition ? transition->getTextId() : wxString());
    setAttribute(node, "duration", decimalText(duration));
    setAttribute(node, "index", integerText(nextIndex()));
    setAttribute(node, "autoresizable", booleanText(autoresizable));
    setAttribute(node, "manualtransition", booleanText(manualTransition));
    appendItem(m_tracks, node);
}

void CXmlWriter::addMusic(const wxFileName& file, double fromPosition, double duration, double volumeFactor) {
    auto* music = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("music"));
    setAttribute(music, "filename", fileUriText(file));
    setAttribute(music, "fromPosition", decimalText(fromPosition));
    setAttribute(music, "duration", decimalText(duration));
    setAttribute(music, "index", integerText(nextIndex()));
    setAttribute(music, "volumeFactor", decimalText(volumeFactor));
    appendItem(m_musicItems, music);
}

void CXmlWriter::addSubtitle(int specialUse, const vesk::P<graphics::CGraphicDocument>& document, double fromPosition,
                             double duration, double fadeDuration, int order) {
    wxXmlNode* subtitle = appendItem(m_subtitles, "subtitle");
    setAttribute(subtitle, "fromposition", decimalText(fromPosition));
    // Only negative lengths are replaced: -0.5 is logged and written as 1, while 0 stays 0. The
    // fade length is written as passed in either case.
    if (duration < 0) {
        vesk::getGlobal<CDivadAvidavApp>()->log("Subtitle duration is back to normal(1.0s)\n");
        duration = 1;
    }
    setAttribute(subtitle, "duration", decimalText(duration));
    setAttribute(subtitle, "fadeduration", decimalText(fadeDuration));
    setAttribute(subtitle, "specialuse", integerText(specialUse));
    setAttribute(subtitle, "order", integerText(order));
    wxXmlNode* data = appendElement(subtitle, "documentdata");
    auto store = vesk::create<graphics::CBase64Resources>();
    store->setReferenceExistingFiles(true);
    if (document) document->writeXml(data, store.get());
}

// Start and duration are dropped. Without a credits result the element still appears, holding just
// its index and the music flag.
void CXmlWriter::addCredits(const vesk::P<CCreditsWizardResult>& credits, double, double, bool noMusic) {
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("credits"));
    setAttribute(node, "index", integerText(nextIndex()));
    setAttribute(node, "noMusic", booleanText(noMusic));
    if (credits) credits->writeXml(node);
    appendItem(m_tracks, node);
}

void CXmlWriter::addEmptyItem(const vesk::P<CEmptyItemData>& data, double duration, double, double,
                              bool autoresizable) {
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("emptyitem"));
    setAttribute(node, "duration", decimalText(duration));
    // Missing slide data gives an empty type and black, so the slide keeps its place and length.
    setAttribute(node, "type", data ? CEmptyItemData::typeToString(data->getType()) : wxString());
    setAttribute(node, "color", htmlColourText(data ? data->getColour() : *wxBLACK));
    setAttribute(node, "index", integerText(nextIndex()));
    setAttribute(node, "autoresizable", booleanText(autoresizable));
    appendItem(m_tracks, node);
}

// Goes into the same list as music and recordings but takes no index, so adding an effect does not
// shift the numbers of later items.
void CXmlWriter::addMusicEffect(const wxFileName& file, double fromPosition, double duration, bool autoresizable,
                                const wxString& textId, const wxString& defaultText) {
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("musicEffect"));
    setAttribute(node, "filename", fileUriText(file));
    setAttribute(node, "fromposition", decimalText(fromPosition));
    setAttribute(node, "duration", decimalText(duration));
    setAttribute(node, "textid", textId);
    setAttribute(node, "originaltext", defaultText);
    setAttribute(node, "autoresizable", booleanText(autoresizable));
    appendItem(m_musicItems, node);
}

void CXmlWriter::addRecording(const wxFileName& file, double fromPosition, double duration, bool autoresizable,
                              double volumeFactor) {
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("recording"));
    // Only the name and extension are kept, without the folder, unlike the other media items,
    // which store a file URI.
    setAttribute(node, "filename", file.GetFullName());
    // A start before zero is moved to 0 without shortening the recording: -2 with a duration of 5
    // becomes 0 with a duration of 5.
    setAttribute(node, "fromposition", decimalText(fromPosition < 0 ? 0 : fromPosition));
    setAttribute(node, "duration", decimalText(duration));
    setAttribute(node, "index", integerText(nextIndex()));
    setAttribute(node, "volumeFactor", decimalText(volumeFactor));
    setAttribute(node, "autoresizable", booleanText(autoresizable));
    appendItem(m_musicItems, node);
}

// Ends up as an ordinary "music" element; the autoresizable flag is not stored.
void CXmlWriter::addMusicItem(const wxFileName& file, double fromPosition, double duration, bool,
                              double volumeFactor) {
    addMusic(file, fromPosition, duration, volumeFactor);
}

// Keys are not checked for duplicates: writing the same key twice leaves two "setting" elements.
void CXmlWriter::writeSetting(const wxString& key, const wxString& value) {
    wxXmlNode* setting = appendItem(m_settings, "setting");
    setting->AddAttribute("key", key);
    setting->AddAttribute("value", value);
}

// The values become "item" children in order, with their number in "count"; an empty array gives a
// count of 0 and no items.
void CXmlWriter::writeListSetting(const wxString& key, const wxArrayString& values) {
    wxXmlNode* setting = appendItem(m_settings, "setting");
    setting->AddAttribute("key", key);
    setAttribute(setting, "count", integerText(int(values.size())));
    for (const wxString& value : values) appendElement(setting, "item")->AddAttribute("value", value);
}

void CXmlWriter::writeTextEffect(const CTextEffect& effect) {
    wxXmlNode* setting = appendItem(m_effects, "setting");
    setAttribute(setting, "showTextEffect", booleanText(effect.isShown()));
    setAttribute(setting, "date", booleanText(effect.isDate()));
    // A flag for showing the file name in the caption, not a name itself.
    setAttribute(setting, "filename", booleanText(effect.isFileName()));
    setAttribute(setting, "dimensions", booleanText(effect.isDimensions()));
    setAttribute(setting, "textPosition", CTextEffect::positionToName(effect.getPosition()));
    setAttribute(setting, "textColour", cssColourText(effect.getColour()));
    // An invalid font would have no usable properties to read below, so the normal font stands in
    // for it.
    const wxFont font = effect.getFont().IsOk() ? effect.getFont() : *wxNORMAL_FONT;
    setAttribute(setting, "font", font.GetNativeFontInfoDesc());
    setAttribute(setting, "fontFamily", integerText(int(font.GetFamily())));
    setAttribute(setting, "fontStyle", integerText(graphics::xml::fontStyleToXml(font.GetStyle())));
    setAttribute(setting, "fontWeight", integerText(graphics::xml::fontWeightToXml(font.GetWeight())));
    setAttribute(setting, "fontUnderlined", booleanText(font.GetUnderlined()));
    setAttribute(setting, "pointSize", integerText(font.GetPointSize()));
}

void CXmlWriter::writeDefaultSubtitleFont() {
    const wxRichTextAttr attributes = vesk::getGlobal<CDivadAvidavApp>()->getDefaultSubtitleFont();
    // The attributes go on the section element itself, not on a "setting" child as for the caption
    // effect.
    wxXmlNode* node = m_defaultSubtitleFont;
    setAttribute(node, "textColour", cssColourText(attributes.GetTextColour()));
    setAttribute(node, "font", attributes.GetFontFaceName());
    setAttribute(node, "fontStyle", integerText(graphics::xml::fontStyleToXml(attributes.GetFontStyle())));
    setAttribute(node, "fontWeight", integerText(graphics::xml::fontWeightToXml(attributes.GetFontWeight())));
    setAttribute(node, "fontUnderlined", booleanText(attributes.GetFontUnderlined()));
    setAttribute(node, "fontSize", integerText(attributes.GetFontSize()));
}

// Frees any description attached earlier. Null is accepted and leaves the project without a
// "moviedisc-xml" element.
void CXmlWriter::setInfileNode(wxXmlNode* node) { m_infile.reset(node); }

// Changes the tree as well as printing it: a second call would append another display system and
// title, and the render description would already have been handed over.
wxString CXmlWriter::getXml() {
    wxXmlNode* root = m_document.GetRoot();
    wxXmlNode* display = appendElement(root, "display-system");
    display->AddAttribute("norm", m_norm == 1 ? "pal" : "ntsc");
    display->AddAttribute("aspect-ratio", m_aspect == 1 ? "16:9" : "4:3");
    // AddChild makes the tree the owner, so the pointer has to be released here, or the node would
    // be freed twice.
    if (m_infile) appendElement(root, "moviedisc-xml")->AddChild(m_infile.release());
    wxXmlNode* title = appendElement(root, "title");
    title->AddAttribute("default", wxString());
    title->AddAttribute("name", m_title);

    // A character XML cannot hold would make the saved project unreadable.
    dropUnwritableCharacters(root);
    std::string bytes;
    xmlDocumentBytes(m_document, 1, bytes);
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

// Conditional settings are left out rather than written with a placeholder: the transition
// proportion needs automatic length, the background keys need the background switched on, and its
// colour is written only when it is not chosen automatically.
void writeProjectSettings(CXmlWriter& writer, const CSlideDuration& slideshow, const CMusicManager& music,
                          const CTextEffect& textEffect, double pictureDuration, double transitionDuration) {
    writer.writeSetting("pictureduration", decimalText(pictureDuration));
    writer.writeSetting("transitionduration", decimalText(transitionDuration));
    writer.writeSetting("autolengthenabled", booleanText(slideshow.autoLength()));
    if (slideshow.autoLength()) writer.writeSetting("transitionproportion", decimalText(slideshow.transitionProportion()));
    if (slideshow.backgroundOn()) {
        writer.writeSetting("background.enabled", "true");
        writer.writeSetting("background.castshadows", booleanText(slideshow.castShadows()));
        writer.writeSetting("background.automaticcolor", booleanText(slideshow.automaticColour()));
        if (!slideshow.automaticColour())
            writer.writeSetting("background.color", htmlColourText(slideshow.backgroundColour()));
        writer.writeSetting("background.usestaticbackground", booleanText(slideshow.staticBackground()));
    }
    writer.writeSetting("credits.music.musicallowedonstartcredits", booleanText(music.getMusicAllowedOnStartCredits()));
    writer.writeSetting("credits.music.musicallowedonendcredits", booleanText(music.getMusicAllowedOnEndCredits()));
    writer.writeSetting("music.fadeInOut", booleanText(music.getMusicFadeInOut()));
    writer.writeSetting("music.crossfade", booleanText(music.getCrossfade()));
    if (music.getCount() > 0) {
        // Three parallel lists: entry i of each describes the same song, so all of them must be
        // filled in the same loop without skipping any. With no songs, none of the music list
        // keys, nor the repetitions, is written.
        wxArrayString files, volumes, durations;
        for (int i = 0; i < music.getCount(); ++i) {
            const auto entry = music.getItem(i);
            files.push_back(fileUriText(entry->getFileName()));
            volumes.push_back(decimalText(entry->getVolumeFactor()));
            durations.push_back(decimalText(entry->getDuration()));
        }
        writer.writeListSetting(kMusicListFilesKey, files);
        writer.writeListSetting(kMusicListVolumesKey, volumes);
        writer.writeListSetting(kMusicListDurationsKey, durations);
        // At least one repetition is stored, so a count of 0 is written as 1.
        writer.writeSetting(kMusicRepetitionsKey,
                            wxString::Format("%d", std::max(1, slideshow.musicRepetitionCount())));
    }

    writer.writeTextEffect(textEffect);
    writer.writeDefaultSubtitleFont();

    auto& app = vesk::getGlobal<CDivadAvidavApp>();
    // These three only set members that getXml reads later, so they have to be set before the
    // document is printed.
    writer.setTitle(slideshow.title());
    writer.setDisplayAspect(app->getAspectMode());
    writer.setDisplayNorm(app->getVideoNorm());

    writer.writeSetting("globalfadeinout", booleanText(slideshow.globalFadeInOut()));
    writer.writeSetting("kenburnseffect", booleanText(slideshow.kenBurns()));
    writer.writeSetting("kennburnseffecttype", kenBurnsKindName(slideshow.kenBurnsKind()));
    // Either "transition" or "randomplugins" is written, never both; without a selected transition
    // the list is written even if it is empty.
    if (auto selected = slideshow.selectedTransition()) {
        writer.writeSetting("transition", selected->getTextId());
    } else {
        wxArrayString names;
        for (const auto& transition : slideshow.randomTransitions()) names.push_back(transition->getTextId());
        writer.writeListSetting("randomplugins", names);
    }
}

wxString writeProjectItems(CTrackListBox& trackList, CXmlWriter& projectWriter, ITracklistWriter* renderWriter) {
    // Called by the save thread; the time line is a window.
    onGuiThread([&] { trackList.writeTracklist(&projectWriter); });
    if (renderWriter) {
        onGuiThread([&] { trackList.writeTracklist(renderWriter); });
        // Finishing the description runs on the calling thread, after the items are in. The
        // project writer then owns the node, which must be attached before getXml embeds it.
        projectWriter.setInfileNode(renderWriter->finishInfileXml());
    }
    return projectWriter.getXml();
}

}  // namespace med
