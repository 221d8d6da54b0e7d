/*
 * Rebuilds a project from its XML text. load parses and checks the document, then runs one reader
 * per section in a fixed order; they put items on the track list and set the norm, aspect and
 * fonts. Music must follow the tracks, because song lengths are fitted to the end of the pictures.
 * A failure either returns false with m_failureReason set or is thrown as an exception. Settings
 * are merely collected as text, and applyProjectSettings turns them into values afterwards. Much
 * of the reading runs off the GUI thread, so the readers go to it for work on the track list.
 */
#include "med/timeline/SettingsReader.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "freeimage/FreeImageReader.h"
#include "graphics/Resources.h"
#include "graphics/Xml.h"
#include "med/media/RecordingManager.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/GuiThread.h"
#include "med/services/Helpers.h"
#include "med/project/ProjectXml.h"
#include "med/controls/StatusFrame.h"
#include "med/timeline/TrackListBox.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "vesk/Exception.h"
#include "vesk/System.h"
#include "vesk/URI.h"
#include "vesk/win32/MainThreadRunner.h"
#include "vesk/win32/Trace.h"

namespace med {

using namespace projectxml;

namespace {

void trace(const char16_t* text) { vesk::win32::debugOutput(text); }

// Never returns, so callers can use the value they have just checked on the next line.
[[noreturn]] void projectXmlError(const char* text) { throw CError(CError::kProjectXml, text); }

// A time of a project file, in seconds. Beyond the bound a production would never end; a broken file,
// not a show, holds such a time.
double readSeconds(const wxXmlNode* node, const char* name, double defaultValue) {
    // Negative values pass, because many callers give -1 as the default and test for it to find an
    // absent or invalid attribute. Only the upper bound is enforced here, and a value exactly at
    // the bound is accepted.
    const double seconds = readDecimal(node, name, defaultValue);
    if (seconds > CSettingsReader::kMaxSeconds)
        throw vesk::CParseError(
            fromWx(attributePlace(node, wxString::FromAscii(name), readText(node, name)) + ": " +
                   localizeWx("med.CSettingsReader.toolong",
                              "longer than the longest time a project may hold, 24 hours.")));
    return seconds;
}

// The path of a "file" URI naming an existing file; false when the reference names none.
// The local path a file reference names; empty for other schemes and references that do not parse.
wxString localPathOf(const wxString& reference) {
    // Parse failures end here as an empty path, so callers test one condition for every reference
    // that cannot name a local file.
    if (reference.empty()) return wxString();
    try {
        vesk::CURI uri(fromWx(reference));
        if (!uri.isScheme(vesk::String(u"file"))) return wxString();
        return toWx(vesk::getGlobal<vesk::ISystem>()->pathFromURI(&uri, 0));
    } catch (const vesk::CException&) {
        return wxString();
    }
}

// Does not ask whether the file exists: it names files that are missing, for the reports and for
// the placeholders on the time line. An empty or malformed reference gives an empty name.
wxFileName pathOfReference(const wxString& reference) {
    if (reference.empty()) return wxFileName();
    try {
        return fileOfUriText(reference);
    } catch (const vesk::CException&) {
        return wxFileName();
    }
}

// "Line 12: " and the reason, as the user reads it.
wxString atLine(const wxXmlNode* node, const wxString& reason) {
    wxString text = localizeWx("med.projectxml.error.atline", "Line %LINE%: %PROBLEM%.");
    text.Replace("%LINE%", wxString::Format("%d", node ? node->GetLineNumber() : 0));
    text.Replace("%PROBLEM%", reason);
    return text;
}

// A text of a caption or credits page beyond the bound would hold the window for minutes in its layout.
void requireTextsWithinBound(const wxXmlNode* root) {
    // Visits the tree in document order without recursion: down to the first child, else on to the
    // next sibling, else up until an ancestor has one. The stack use therefore does not grow with
    // the depth of the file.
    for (const wxXmlNode* node = root; node;) {
        if (node->GetType() == wxXML_ELEMENT_NODE && node->GetName().IsSameAs("attachment-richtextbuffer", false)) {
            // The text can be split over several child nodes, so their lengths are added up before
            // the bound is tested.
            size_t encoded = 0;
            for (const wxXmlNode* text = node->GetChildren(); text; text = text->GetNext())
                encoded += text->GetContent().length();
            // Four characters of Base64 carry three bytes, so 1,400,000 characters count as
            // 1,050,000 bytes. The size is judged from the encoded length, before anything is
            // decoded. Line breaks in the text count too, which makes the estimate slightly high.
            if (encoded / 4 * 3 > graphics::kMaxRichTextBytes)
                throw vesk::CParseError(fromWx(atLine(
                    node, localizeWx("med.CSettingsReader.texttoolarge",
                                     "the text is larger than the largest text the program reads, 1 MB"))));
        }
        if (node->GetType() == wxXML_ELEMENT_NODE && node->GetChildren()) {
            node = node->GetChildren();
            continue;
        }
        while (node != root && !node->GetNext()) node = node->GetParent();
        // Climbing ended at the root without finding a sibling, so the whole tree has been seen.
        if (node == root) break;
        node = node->GetNext();
    }
}

// A recording is named by a bare file name: anything that could leave its folder names no file there.
bool isPlainBaseName(const wxString& name) {
    // "take1.wav" passes, "../take1.wav" does not. The null character is refused because C file
    // functions would end the path there and open a different name from the one checked.
    return !name.empty() && name != "." && name != ".." && name.find('/') == wxString::npos &&
           name.find(wxUniChar(0)) == wxString::npos;
}


}  // namespace

// The folder lies beside the project file and carries its name without the extension: a project
// "/shows/trip.xml" has its recordings in "/shows/trip/".
wxFileName recordingsFolderOf(const wxFileName& projectFile) {
    wxFileName folder = wxFileName::DirName(projectFile.GetPath());
    folder.AppendDir(projectFile.GetName());
    return folder;
}

CSettingsReader::CSettingsReader(const vesk::P<CSlideDuration>& slideshow, const vesk::P<CMusicManager>& music,
                                 CTrackListBox* trackList, bool showProgress, const vesk::P<CTextEffect>& textEffect,
                                 const wxFileName& projectFile)
    : m_slideshow(slideshow),
      m_music(music),
      m_textEffect(textEffect),
      m_trackList(trackList),
      m_projectFile(projectFile) {}

vesk::P<CSettingsReader> createSettingsReader(const vesk::P<CSlideDuration>& slideshow,
                                              const vesk::P<CMusicManager>& music, CTrackListBox* trackList,
                                              bool showProgress, const vesk::P<CTextEffect>& textEffect,
                                              const wxFileName& projectFile) {
    return vesk::create<CSettingsReader>(slideshow, music, trackList, showProgress, textEffect, projectFile);
}

// load counts nine steps, and without a status window the calls do nothing.
void CSettingsReader::progress(int step) {
    if (m_status) m_status->setProgress(step, 9);
}

// An absent key and an empty value look the same to the caller, and applyProjectSettings takes
// both as a reason to use its default.
wxString CSettingsReader::getSetting(const wxString& key) {
    const auto found = m_settings.find(key);
    return found == m_settings.end() ? wxString() : found->second;
}

// Lists live apart from single values: a key stored with a count is found here and not by
// getSetting.
wxArrayString CSettingsReader::getListSetting(const wxString& key) const {
    const auto found = m_listSettings.find(key);
    return found == m_listSettings.end() ? wxArrayString() : found->second;
}

// Callers must handle both kinds of failure: false with a reason, and the exceptions thrown by the
// section readers. Items added before a failure stay on the track list, since nothing here takes
// them back.
bool CSettingsReader::load() {
    trace(u"## loadState #2\n");
    // The cached paths and picture checks belong to one load; files may have come, gone or changed
    // since the last one.
    m_converted.clear();
    m_failureReason.clear();
    m_partNames.clear();
    m_missingPictures.clear();
    m_unreadablePictures.clear();
    m_unusableClips.clear();
    m_missingSongs.clear();
    m_unreadableSongs.clear();
    wxXmlDocument document;
    progress(1);

    const wxString malformed =
        localizeWx(vesk::String(u"med.CSettingsReader.notwellformed"), vesk::String(u"The file is not well-formed XML."));
    const wxString foreign = localizeWx(vesk::String(u"med.CSettingsReader.notaproject"),
                                        vesk::String(u"The file is not a project of this program."));
    // Deep nesting would exhaust the stack of the tree's own code: refused while the tree is built.
    // The parser's own words go to the user with the refusal.
    std::string said;
    if (!loadXmlDocument(m_text.data(), m_text.size(), kMaxNesting, document, &said)) {
        m_failureReason = malformed;
        if (!said.empty()) m_failureReason += "\n" + wxString::FromUTF8(said);
        return false;
    }
    // The nodes belong to the local document and die with it, so no reader may keep a node pointer
    // after load returns.
    const wxXmlNode* root = document.GetRoot();
    if (!root || root->GetName() != "divadavidav") {
        m_failureReason = foreign;
        return false;
    }
    // A file without a version counts as version 0 and is read as an old project, with the limits
    // that readTracks and applyProjectSettings put on old versions.
    m_version = readInteger(root, "version", 0);
    if (m_version > 3) {
        m_failureReason = localizeWx(vesk::String(u"med.CSettingsReader.newerversion"),
                                     vesk::String(u"The project was saved by a newer version of the program."));
        return false;
    }
    // The file must be of the kind the caller asked for. An absent attribute counts as "false", so
    // such a file loads only where no slideshow is expected. The comparison ignores case.
    if (readText(root, "slideshow", "false").Lower() != (m_expectedSlideshow ? "true" : "false")) {
        m_failureReason = foreign;
        return false;
    }
    // Done before any section is read, so an oversized text is refused while the track list is
    // still untouched.
    requireTextsWithinBound(root);
    m_partNames = partNames(root);

    // The sections are looked up by name, so their order in the file does not matter; the order of
    // the calls below does.
    const wxXmlNode* title = firstChildElement(root, "title");
    const wxXmlNode* display = firstChildElement(root, "display-system");
    const wxXmlNode* tracks = firstChildElement(root, "tracks");
    const wxXmlNode* settings = firstChildElement(root, "settings");
    const wxXmlNode* effects = firstChildElement(root, "effects");
    const wxXmlNode* subtitleFont = firstChildElement(root, "defaultSubtitleFont");
    const wxXmlNode* musicItems = firstChildElement(root, "musicitems");
    const wxXmlNode* subtitles = firstChildElement(root, "subtitles");
    trace(u"## loadState #3\n");
    progress(2);

    // A part every project has tells the user which one is missing.
    const auto missing = [this](const char* name) {
        wxString text = localizeWx("med.CSettingsReader.missingpart",
                                   "The file has no \"%NAME%\" element, which every project holds.");
        text.Replace("%NAME%", name);
        m_failureReason = text;
        return false;
    };
    // These two sections are required. The readers of the others take a null node as nothing to
    // read and return true.
    if (!title) return missing("title");
    if (!display) return missing("display-system");
    if (!readTitle(title)) return false;
    trace(u"## loadState #4\n");
    progress(3);
    if (!readDisplaySystem(display)) return false;
    trace(u"## loadState #5\n");
    progress(4);
    if (!readSettings(settings)) return false;
    trace(u"## loadState #6\n");
    progress(5);
    if (!readEffects(effects)) return false;
    trace(u"## loadState #7\n");
    progress(6);
    if (!readTracks(tracks)) return false;
    trace(u"## loadState #8\n");
    progress(7);
    // Must come after readTracks: the song lengths are cut against the end time of the track list,
    // which the pictures and clips have set by then.
    if (!readMusicItems(musicItems)) return false;
    trace(u"## loadState #9\n");
    progress(8);
    if (!readDefaultSubtitleFont(subtitleFont)) return false;
    trace(u"## loadState #10\n");
    progress(9);
    if (!readSubtitles(subtitles)) return false;
    return true;
}

// The project's own name and the default are both kept, so that applyProjectSettings can tell a
// title the user gave from a default one. The localized default is used only when the attribute is
// absent; one that is present but empty stays empty.
bool CSettingsReader::readTitle(const wxXmlNode* node) {
    if (!node) return false;
    wxString defaultTitle;
    if (!node->GetAttribute("default", &defaultTitle))
        defaultTitle = localizeWx(vesk::String(u"med.CSettingsReader.defaulttitlte"), vesk::String(u"My Movie"));
    m_defaultTitle = defaultTitle;
    m_title = readText(node, "name");
    return true;
}

bool CSettingsReader::readDisplaySystem(const wxXmlNode* node) {
    if (!node) return false;
    // The message quotes the value as the file spells it, not the lowered form used for the
    // comparison.
    const auto unknown = [this, node](const char* name, const wxString& value, const wxString& known) {
        m_failureReason = attributePlace(node, name, value) + ": " + known;
        return false;
    };
    const wxString norm = readText(node, "norm").Lower();
    int normValue;
    if (norm == "pal") normValue = 1;
    else if (norm == "ntsc") normValue = 2;
    else
        return unknown("norm", readText(node, "norm"),
                       localizeWx("med.CSettingsReader.unknownnorm", "the television norm is neither PAL nor NTSC."));
    const wxString aspect = readText(node, "aspect-ratio").Lower();
    int aspectValue;
    if (aspect == "16:9") aspectValue = 1;
    else if (aspect == "4:3") aspectValue = 2;
    else
        return unknown("aspect-ratio", readText(node, "aspect-ratio"),
                       localizeWx("med.CSettingsReader.unknownaspect", "the aspect ratio is neither 16:9 nor 4:3."));
    // The application is changed only after both values are known to be good, so a bad aspect
    // ratio does not leave the norm half applied.
    auto& app = vesk::getGlobal<CDivadAvidavApp>();
    app->setAspectMode(aspectValue);
    app->setVideoNorm(normValue);
    return true;
}

// Splits the settings into single values and lists without interpreting them. An unknown key is
// stored like any other, and a setting without a key ends the load.
bool CSettingsReader::readSettings(const wxXmlNode* node) {
    if (!node) return true;
    for (const wxXmlNode* setting = node->GetChildren(); setting; setting = setting->GetNext()) {
        if (setting->GetType() != wxXML_ELEMENT_NODE || setting->GetName() != "setting") continue;
        const wxString key = readText(setting, "key");
        if (key.empty()) {
            m_failureReason =
                atLine(setting, localizeWx("med.CSettingsReader.settingwithoutkey", "a setting without a key"));
            return false;
        }
        const wxString count = readText(setting, "count");
        // The presence of a count marks a list, but its number is not used: the item elements
        // decide the length. A count of "3" with two items gives two values, and a count of "0"
        // gives an empty list.
        if (!count.empty()) {
            wxArrayString values;
            for (const wxXmlNode* item = setting->GetChildren(); item; item = item->GetNext())
                if (item->GetType() == wxXML_ELEMENT_NODE && item->GetName() == "item")
                    values.push_back(readText(item, "value"));
            // emplace leaves an existing entry alone, so the first of two settings with the same
            // key wins, here and for single values.
            m_listSettings.emplace(key, values);
        } else {
            m_settings.emplace(key, readText(setting, "value"));
        }
    }
    return true;
}

// Writes straight into the shared text effect. An absent attribute sets its default instead of
// keeping the old value, and when there are several setting elements the last one wins.
bool CSettingsReader::readEffects(const wxXmlNode* node) {
    if (!node) return true;
    for (const wxXmlNode* setting = node->GetChildren(); setting; setting = setting->GetNext()) {
        if (setting->GetType() != wxXML_ELEMENT_NODE || setting->GetName() != "setting") continue;
        CTextEffect& effect = *m_textEffect;
        effect.setShown(readBoolean(setting, "showTextEffect", false));
        effect.setDate(readBoolean(setting, "date", false));
        effect.setFileName(readBoolean(setting, "filename", false));
        effect.setDimensions(readBoolean(setting, "dimensions", false));
        const wxString positionName = readText(setting, "textPosition");
        effect.setPosition(CTextEffect::positionFromName(positionName));

        // A description the toolkit cannot read (one written elsewhere) leaves the default font; the
        // attributes below still apply. Fonts are made on the GUI thread.
        const wxString description = readText(setting, "font");
        const int family = readInteger(setting, "fontFamily", 70);
        const int pointSize = readInteger(setting, "pointSize", 12);
        const int style = readInteger(setting, "fontStyle", 90);
        const int weight = readInteger(setting, "fontWeight", 90);
        const bool underlined = readBoolean(setting, "fontUnderlined", false);
        // The lambda holds references to the locals above, and its result is needed at once for
        // setFont.
        effect.setFont(vesk::getGlobal<vesk::win32::CMainThreadRunner>()->run([&] {
            return makeEffectFont(description, family, pointSize, style, weight, underlined);
        }));
        effect.setColour(colourFromText(readText(setting, "textColour")));
    }
    return true;
}

// Starts from the font in the description, or the normal font when that cannot be read, and then
// lays the separate attributes over it. They have to come second, as loading a description
// replaces the whole font.
wxFont CSettingsReader::makeEffectFont(const wxString& description, int family, int pointSize, int style, int weight,
                                       bool underlined) {
    wxFont font;
    if (description.empty() || !font.SetNativeFontInfo(description) || !font.IsOk()) font = *wxNORMAL_FONT;
    // Setting the family names a generic face: only a family that differs replaces the face.
    if (family != int(font.GetFamily()) && family >= wxFONTFAMILY_DEFAULT && family < wxFONTFAMILY_MAX)
        font.SetFamily(wxFontFamily(family));
    // A size of zero or less keeps the size the base font came with.
    if (pointSize > 0) font.SetPointSize(pointSize);
    font.SetStyle(graphics::xml::fontStyleFromXml(style));
    font.SetWeight(graphics::xml::fontWeightFromXml(weight));
    font.SetUnderlined(underlined);
    return font;
}

// Handles the items in document order and hands each to its reader on the GUI thread. An unknown
// kind stops the load, so that a later save cannot silently drop an item this program did not
// understand.
bool CSettingsReader::readTracks(const wxXmlNode* node) {
    if (!node) return true;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        // A transition in a project older than version 2 matches no branch and ends in the error
        // below, with a message of its own.
        const wxString& name = child->GetName();
        // The time line is a window: its items are made on the GUI thread.
        if (name == "video") onGuiThread([&] { readVideoNode(child); });
        else if (name == "picture") onGuiThread([&] { readPicture(child); });
        else if (name == "transition" && m_version >= 2) onGuiThread([&] { readTransition(child); });
        else if (name == "credits") onGuiThread([&] { readCredits(child); });
        else if (name == "emptyitem") onGuiThread([&] { readEmptyItem(child); });
        else {
            // The log keeps the reader's words; the user is told where and why.
            wxString reason = name == "transition"
                                  ? localizeWx("med.CSettingsReader.earlytransition",
                                               "a transition, which a project of version %VERSION% cannot hold")
                                  : localizeWx("med.CSettingsReader.unknownitem",
                                               "an item of the kind \"%NAME%\", which this version of the program "
                                               "does not know");
            reason.Replace("%NAME%", name);
            reason.Replace("%VERSION%", wxString::Format("%d", m_version));
            m_failureReason = atLine(child, reason);
            throw CError(CError::kXmlError,
                         wxString::Format("CSettingsReader::readTracks unknown field \"%s\" in saved file for fileversion %d",
                                          name, m_version));
        }
    }
    return true;
}

// A missing clip file stops the load, unlike a missing picture, which can be replaced by a
// placeholder. The -1 defaults turn an absent start or duration into an error.
void CSettingsReader::readVideoNode(const wxXmlNode* node) {
    const wxString reference = readText(node, "filename");
    wxFileName file;
    if (!existingFile(reference, &file)) throw CError(CError::kFileNotFound, reference);
    const double start = readSeconds(node, "starttime", -1);
    if (start < 0) projectXmlError("CSettingsReader::readVideoNode starttime value invalid\n");
    const double duration = readSeconds(node, "duration", -1);
    if (duration < 0) projectXmlError("CSettingsReader::readVideoNode duration value invalid\n");
    auto clip = m_trackList->addVideoClip(file, start, duration, 0);
    // The track list declined the clip. It is left out and its path noted in m_unusableClips,
    // while the rest of the project loads on.
    if (!clip) {
        if (const auto& app = vesk::getGlobal<CDivadAvidavApp>())
            app->log(wxString::Format("Video clip without a usable length left out: %s", file.GetFullPath()));
        m_unusableClips.push_back(file.GetFullPath());
        return;
    }
    // A clip keeps the length it was cut to; the slideshow's slide duration is no length for it.
    clip->setAutoResizable(readBoolean(node, "autoresizable", false));

    // Cuts that enclose no time, or lie before the clip, say nothing; overlapping ones are one cut.
    Cuts cuts;
    if (const wxXmlNode* list = firstChildElement(node, "cuts")) {
        for (const wxXmlNode* cut = list->GetChildren(); cut; cut = cut->GetNext()) {
            if (cut->GetType() != wxXML_ELEMENT_NODE || cut->GetName() != "cut") continue;
            const double from = readDecimal(cut, "from", 0);
            const double to = readDecimal(cut, "to", 0);
            // Written as a negated comparison so that a NaN on either side is dropped as well.
            if (from < 0 || !(from < to)) continue;
            cuts.emplace_back(from, to);
        }
    }
    // Sorting by start lets one pass join the cuts, since a cut can then overlap only the last one
    // merged. Cuts 5-8, 1-3 and 2-4 become 1-4 and 5-8.
    std::sort(cuts.begin(), cuts.end());
    Cuts merged;
    for (const auto& cut : cuts) {
        // Touching cuts are joined as well: 1-3 and 3-4 become 1-4. The larger end is kept because
        // a cut can lie inside the one before it; 1-9 followed by 2-4 must still end at 9.
        if (!merged.empty() && cut.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, cut.second);
        else
            merged.push_back(cut);
    }
    clip->setCuts(merged);
}

// A picture that is absent or unreadable becomes a placeholder if the application allows
// replacement; otherwise the load stops with the reference in the exception.
void CSettingsReader::readPicture(const wxXmlNode* node) {
    const wxString reference = readText(node, "filename");
    wxFileName file;
    // existingFile has to run first, because readablePicture looks only at the cache entry that
    // this call creates.
    const bool absent = !existingFile(reference, &file);
    // A file that is there but no picture would leave the time line at its first thumbnail, and the
    // next save would drop it for good: it is kept as a missing one is.
    const bool unreadable = !absent && !readablePicture(reference);
    const bool missing = absent || unreadable;
    auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (missing) {
        if (!app->getAutoReplaceMissingPictures()) throw CError(CError::kFileNotFound, reference);
        app->log(wxString::Format(unreadable ? "Not a readable picture: %s" : "Not found following file: %s",
                                  reference));
        (unreadable ? m_unreadablePictures : m_missingPictures).push_back(pathOfReference(reference).GetFullPath());
        // The application is told about missing pictures at the first one; later ones are just
        // logged and listed.
        if (!m_picturesReplaced) {
            m_picturesReplaced = true;
            app->setProjectHasMissingPictures(true);
        }
    }
    // existingFile leaves the name untouched when it fails, so the path comes from the reference
    // itself.
    if (missing) file = pathOfReference(reference);
    const double duration = readSeconds(node, "duration", 30);
    const double rotation = readDecimal(node, "rotation", 0);
    const bool autoresizable = readBoolean(node, "autoresizable", true);
    // The placeholder takes the same settings below as a real picture, so its rotation, length
    // behaviour and Ken Burns movement are not lost with the file.
    auto picture = missing ? m_trackList->addMissingPicture(file, duration, -1, true)
                           : m_trackList->addPicture(file, duration, -1, true);
    if (!picture) return;
    picture->setFromProject(true);
    picture->setRotation(rotation);
    picture->setAutoResizable(autoresizable);
    if (const wxXmlNode* kenBurns = firstChildElement(node, "kenburns")) {
        auto params = vesk::create<CKenBurnsParams>();
        params->readXml(kenBurns);
        picture->setKenBurnsParams(params);
    }
}

// A transition without a name, or one whose plugin is not found, is skipped without a message, and
// the items around it still load.
void CSettingsReader::readTransition(const wxXmlNode* node) {
    const wxString name = readText(node, "name");
    if (name.empty()) return;
    // Read before the plugin is looked up, so a duration beyond the bound is refused even for a
    // transition that would be skipped.
    const double duration = readSeconds(node, "duration", 3);
    const bool autoresizable = readBoolean(node, "autoresizable", true);
    const bool manual = readBoolean(node, "manualtransition", false);
    auto descriptor = transitionWithTextId(*vesk::getGlobal<CDivadAvidavApp>()->getPluginManager(), name);
    if (!descriptor) return;
    auto transition = m_trackList->addTransition(descriptor, duration);
    if (!transition) return;
    transition->setAutoResizable(autoresizable);
    transition->setManual(manual);
}

void CSettingsReader::readCredits(const wxXmlNode* node) {
    const double duration = readSeconds(node, "duration", 3);
    auto credits = vesk::create<CCreditsWizardResult>();
    credits->readXml(node);
    // The credits are parsed before the freeze, so an error in the XML needs no clean-up. From
    // here each way out must thaw once, or the list would stay frozen; hence the catch that thaws
    // and rethrows.
    m_trackList->freeze();
    try {
        m_trackList->addCredits(credits, duration);
    } catch (...) {
        m_trackList->thaw();
        throw;
    }
    m_trackList->thaw();
}

// A colour that cannot be read becomes black, so the slide still has a valid fill.
void CSettingsReader::readEmptyItem(const wxXmlNode* node) {
    wxColour colour = colourFromText(readText(node, "color", "#000000"));
    if (!colour.IsOk()) colour = *wxBLACK;
    const wxString type = readText(node, "type");
    const double duration = readSeconds(node, "duration", 30);
    const bool autoresizable = readBoolean(node, "autoresizable", true);
    auto data = vesk::create<CEmptyItemData>();
    data->setType(CEmptyItemData::typeFromString(type));
    data->setColour(colour);
    auto item = m_trackList->addBlank(data, duration, -1);
    if (item) item->setAutoResizable(autoresizable);
}

// Fills the path and returns true only for a local file that is there now; on false the path is
// left as it was. The conversion of the reference is cached, since one file may be used many
// times, but the existence test is repeated on each call.
bool CSettingsReader::existingFile(const wxString& reference, wxFileName* path) {
    auto found = m_converted.find(reference);
    if (found == m_converted.end()) {
        SConverted converted;
        converted.path = localPathOf(reference);
        if (!converted.path.empty()) converted.file = wxFileName(converted.path);
        found = m_converted.emplace(reference, std::move(converted)).first;
    }
    if (found->second.path.empty() || !wxFileName::FileExists(found->second.path)) return false;
    *path = found->second.file;
    return true;
}

// Answers for references that existingFile has already seen; for others it returns false without
// looking at the disk.
bool CSettingsReader::readablePicture(const wxString& reference) {
    auto found = m_converted.find(reference);
    if (found == m_converted.end() || found->second.path.empty()) return false;
    // The entry holds three states: negative for not checked yet, then 0 or 1. The file is
    // therefore inspected once, however often the project shows it.
    if (found->second.picture < 0) {
        // A picture cut short loses its thumbnail and then its place: it counts as unreadable from the start.
        const std::string path(found->second.path.fn_str());
        found->second.picture = freeimage::isPictureFile(path) && !freeimage::isCutShort(path) ? 1 : 0;
    }
    return found->second.picture == 1;
}

// For media that cannot be replaced by a placeholder. The reference is left in m_missingFile
// before the exception, so the caller can still name the file.
wxFileName CSettingsReader::requireMediaFile(const wxString& reference, bool) {
    wxFileName file;
    if (!existingFile(reference, &file)) {
        m_missingFile = reference;
        throw CError(CError::kFileNotFound, reference);
    }
    return file;
}

// Songs go through three phases: attributes are read here, files are opened by several threads,
// and the results are placed in document order. Sound effects and recordings follow one by one,
// wherever they stand among the songs in the file.
bool CSettingsReader::readMusicItems(const wxXmlNode* node) {
    if (!node) return true;
    std::vector<const wxXmlNode*> music, effects, recordings;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        if (child->GetName() == "music") music.push_back(child);
        else if (child->GetName() == "musicEffect") effects.push_back(child);
        else if (child->GetName() == "recording") recordings.push_back(child);
    }
    auto& app = vesk::getGlobal<CDivadAvidavApp>();
    // One slot for each music element, at the same index. A worker writes only the item and
    // failure of the slot it has drawn, and the vector does not grow while the threads run, so no
    // lock is needed.
    struct Song {
        wxString reference;
        wxFileName file;
        bool missing = false;
        double volume = 0, start = 0, duration = 0;
        vesk::P<CMusicItem> item;
        std::exception_ptr failure;
    };
    std::vector<Song> songs(music.size());
    for (size_t i = 0; i < music.size(); ++i) {
        Song& song = songs[i];
        song.reference = readText(music[i], "filename");
        // A song that is not there stays in the project, as a missing picture does, and is named.
        song.missing = !existingFile(song.reference, &song.file);
        // A placeholder needs a path to name. A reference that gives no local path at all, such as
        // one of another scheme, cannot be kept and stops the load.
        if (song.missing && localPathOf(song.reference).empty()) {
            m_missingFile = song.reference;
            throw CError(CError::kFileNotFound, song.reference);
        }
        if (song.missing) song.file = pathOfReference(song.reference);
        // For the start, -1 means that the song follows the one before it; for the duration it
        // leads to an error in the placing loop.
        song.volume = readDecimal(music[i], "volumeFactor", -1);
        song.start = readSeconds(music[i], "fromPosition", -1);
        song.duration = readSeconds(music[i], "duration", -1);
    }
    // Each song that is there reads its length from its file; several at a time, since a project may
    // hold hundreds.
    std::atomic<size_t> next{0};
    // The atomic counter gives out each index once, so a thread that finishes a short song simply
    // draws the next. Extra threads find the counter past the end and return.
    auto makeSongs = [&] {
        for (size_t i; (i = next++) < songs.size();) {
            Song& song = songs[i];
            if (song.missing) continue;
            try {
                song.item = vesk::create<CMusicItem>(song.file, std::max(song.start, 0.0), song.volume);
            } catch (...) {
                // An exception that left a std::thread would end the program. It is kept with its
                // song and thrown again on the calling thread.
                song.failure = std::current_exception();
            }
        }
    };
    {
        std::vector<std::thread> workers;
        // At most eight threads, and no more than there are songs. hardware_concurrency may return
        // 0 when the number is unknown, which counts as 1. Three songs on sixteen cores give 3.
        const size_t count = std::min<size_t>({8, std::max(1u, std::thread::hardware_concurrency()), songs.size()});
        // Counting starts at 1 because the calling thread works too: a count of 3 starts two
        // workers.
        for (size_t w = 1; w < count; ++w) {
            // A machine out of threads reads the rest here.
            try {
                workers.emplace_back(makeSongs);
            } catch (const std::system_error&) {
                break;
            }
        }
        makeSongs();
        // The workers refer to the songs, the counter and the lambda on this stack, so they must
        // be finished before the results are read. Destroying a thread that was not joined would
        // also end the program.
        for (std::thread& worker : workers) worker.join();
    }
    // Songs end no earlier than the pictures, which they do not move; the time line takes them all in
    // one visit to the GUI thread, so it paints once rather than after each.
    const double length = songs.empty() ? 0 : onGuiThread([&] { return m_trackList->getEndTime(); });
    struct Placed {
        vesk::P<CMusicItem> item;
        double start, duration;
    };
    std::vector<Placed> placed;
    double nextStart = 0;
    double musicTotal = 0;
    for (Song& song : songs) {
        // Failures surface in the order of the file, not in the order in which the threads met
        // them, so the same project reports the same error each time.
        if (song.failure) std::rethrow_exception(song.failure);
        double start = song.start;
        // Songs without a position are laid end to end: after a first song of 60 seconds, the next
        // one starts at 60.001.
        if (start < 0) {
            if (nextStart == 0) app->log("Loads a project from a different FRLM version as FRLM 4.");
            start = nextStart;
        }
        double duration = song.duration;
        if (duration < 0) projectXmlError("CSettingsReader::readMusicItems duration value invalid?\n");
        if (song.missing) {
            app->log(wxString::Format("Not found following file: %s", song.reference));
            m_missingSongs.push_back(song.file.GetFullPath());
        }
        auto item = song.missing ? CMusicItem::missing(song.file, start, song.volume, duration) : song.item;
        if (!song.missing && !item->hasDuration()) {
            // A file that is there but gives no sound would leave the project at the next save: it is
            // kept with the length the project gave it, as a missing song is, and named.
            app->log(wxString::Format("Not a readable song: %s", song.reference));
            m_unreadableSongs.push_back(song.file.GetFullPath());
            item = CMusicItem::missing(song.file, start, song.volume, duration);
        }
        // A song without length is dropped before it is counted, so it takes up no time and does
        // not shift the songs after it.
        if (!(item->getDuration() > 0)) continue;
        item->setFromPosition(start);
        m_music->addMusicItem(item);
        // A song may run to the end of the pictures from where it lies; songs that cross-fade overlap,
        // so the sum of the lengths before it is no measure of where it lies.
        const double room = length - std::min(start, musicTotal);
        if (room >= duration)
            musicTotal += duration;
        else
            duration = room;
        // The extra millisecond keeps the next song from starting at the exact end of this one.
        nextStart += duration + 0.001;
        placed.push_back({item, start, duration});
    }
    if (!placed.empty())
        onGuiThread([&] {
            for (const Placed& p : placed) m_trackList->addMusic(p.item, p.start, p.duration);
        });
    for (const wxXmlNode* element : effects) {
        // Sound effects have no placeholder: a missing file ends the load, as does an absent start
        // or duration.
        const wxFileName file = requireMediaFile(readText(element, "filename"), false);
        const double start = readSeconds(element, "fromposition", -1);
        if (start < 0) projectXmlError("CSettingsReader::readMusicItems fromPosition value invalid\n");
        const double duration = readSeconds(element, "duration", -1);
        if (duration < 0) projectXmlError("CSettingsReader::readMusicItems duration value invalid?\n");
        readBoolean(element, "autoresizable", true);
        const wxString textId = readText(element, "textid");
        const wxString text = readText(element, "originaltext");
        auto item = vesk::create<CMusicItem>(file, start, 1.0);
        onGuiThread([&] { m_trackList->addMusicEffect(item, start, duration, textId, text); });
    }
    for (const wxXmlNode* element : recordings) readRecording(element);
    return true;
}

// A recording may lie beside the project, in the program's own folder, or in both. The item always
// plays from the program's folder, so a take found only beside the project is copied there first.
void CSettingsReader::readRecording(const wxXmlNode* element) {
    const wxString name = readText(element, "filename");
    auto& app = vesk::getGlobal<CDivadAvidavApp>();
    const wxFileName copyFolder = app->getRecordingDir();
    // A project never saved has no folder of its own: its takes are only in the program's folder.
    const wxFileName folder = m_projectFile.GetName().empty() ? copyFolder : recordingsFolderOf(m_projectFile);
    if (!isPlainBaseName(name)) {
        // Named as the file it would be inside the folder; nothing outside the folder is looked at.
        wxString base = name.AfterLast('/');
        if (base == "." || base == "..") base.clear();
        m_missingFile = wxFileName(folder.GetPath(), base).GetFullPath();
        throw CError(CError::kFileNotFound, m_missingFile);
    }
    const wxFileName source(folder.GetPath(), name);
    const wxFileName copy(copyFolder.GetPath(), name);
    // A take made since the last save is not beside the project yet; an undo finds it where it was made.
    if (!source.FileExists() && !copy.FileExists()) {
        m_missingFile = source.GetFullPath();
        throw CError(CError::kFileNotFound, m_missingFile);
    }
    // Creates missing parent folders too and gives access to the owner alone. It has to precede
    // the copy, which needs its target folder.
    if (!copyFolder.DirExists()) wxFileName::Mkdir(copyFolder.GetPath(), 0700, wxPATH_MKDIR_FULL);
    // A copy already in the program's folder is used as it is and never overwritten, even if the
    // one beside the project differs. The toolkit's own log message is silenced because the
    // exception reports the failure.
    if (!copy.FileExists()) {
        wxLogNull quiet;
        if (!wxCopyFile(source.GetFullPath(), copy.GetFullPath(), true))
            throw CError(CError::kFileNotReadable, source.GetFullPath());
    }
    const double volume = readDecimal(element, "volumeFactor", -1);
    const double start = readSeconds(element, "fromposition", -1);
    if (start < 0) projectXmlError("CSettingsReader::readMusicItems fromPosition value invalid\n");
    const double duration = readSeconds(element, "duration", -1);
    if (duration < 0) projectXmlError("CSettingsReader::readMusicItems duration value invalid\n");
    readBoolean(element, "autoresizable", true);
    // The item refers to the copy and is entered twice: with the recording manager, then on the
    // track list, where the start and duration place it.
    auto item = vesk::create<CMusicItem>(copy, start, volume);
    app->getRecordingManager()->addRecording(item);
    onGuiThread([&] { m_trackList->addRecording(item, start, duration); });
}

// Each absent attribute has a default, such as Arial at 12 points. Without the element, the font
// the application already has stays in force.
bool CSettingsReader::readDefaultSubtitleFont(const wxXmlNode* node) {
    if (!node) return true;
    wxRichTextAttr attributes;
    attributes.SetFontFaceName(readText(node, "font", "Arial"));
    attributes.SetFontSize(readInteger(node, "fontSize", 12));
    attributes.SetFontStyle(graphics::xml::fontStyleFromXml(readInteger(node, "fontStyle", 90)));
    attributes.SetFontUnderlined(readBoolean(node, "fontUnderlined", false));
    attributes.SetFontWeight(graphics::xml::fontWeightFromXml(readInteger(node, "fontWeight", 90)));
    const wxColour colour = colourFromText(readText(node, "textColour"));
    // An unreadable colour leaves the text colour unset in the attributes instead of storing an
    // invalid one.
    if (colour.IsOk()) attributes.SetTextColour(colour);
    vesk::getGlobal<CDivadAvidavApp>()->setDefaultSubtitleFont(attributes);
    return true;
}

// Collects the order numbers first and then adds the subtitles on the GUI thread, one visit for
// each.
bool CSettingsReader::readSubtitles(const wxXmlNode* node) {
    if (!node) return true;
    std::vector<const wxXmlNode*> subtitles;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "subtitle") subtitles.push_back(child);
    const int n = int(subtitles.size());
    std::vector<int> order;
    std::set<int> seen;
    bool documentOrder = false;
    for (const wxXmlNode* subtitle : subtitles) {
        const int k = readInteger(subtitle, "order", -1);
        // A single missing, negative or repeated number makes the whole numbering useless, and the
        // subtitles are then read as they stand in the file.
        if (k < 0 || !seen.insert(k).second) documentOrder = true;
        order.push_back(k);
    }
    if (documentOrder)
        for (int i = 0; i < n; ++i) order[size_t(i)] = i;
    auto factory = vesk::create<CCreateRichTextBufferFactory>();
    for (int i = 0; i < n; ++i) {
        // The number serves as an index into the document: numbers 2, 0, 1 read the third, the
        // first and then the second subtitle.
        const int k = order[size_t(i)];
        // Distinct numbers can still lie past the end; the test keeps the index below within the
        // vector.
        if (k < 0 || k >= n) continue;
        onGuiThread([&] { readSubtitle(subtitles[size_t(k)], factory); });
    }
    return true;
}

// Must run on the GUI thread, as it adds to the track list directly; readSubtitles takes care of
// that. A subtitle without document data is skipped, but only after its times have been checked.
void CSettingsReader::readSubtitle(const wxXmlNode* node, const vesk::P<CCreateRichTextBufferFactory>& factory) {
    const double start = readSeconds(node, "fromposition", -1);
    if (start < 0) projectXmlError("CSettingsReader::readSubtitles fromPosition value invalid\n");
    const double duration = readSeconds(node, "duration", -1);
    if (duration < 0) projectXmlError("CSettingsReader::readSubtitles duration value invalid\n");
    const double fade = readSeconds(node, "fadeduration", -1);
    const int specialUse = readInteger(node, "specialuse", 0);
    // Special use 2 marks a picture caption, and the flag is also passed to the track list when
    // the item is added.
    const bool credits = specialUse == 2;
    wxXmlNode* data = firstChildElement(node, "documentdata");
    if (!data) return;

    auto document = vesk::create<graphics::CGraphicDocument>();
    auto store = vesk::create<graphics::CBase64Resources>();
    store->setReferenceExistingFiles(true);
    store->setRichTextBufferFactory(factory);
    document->readXml(data, store.get());

    // A document with one element is added as that element. Every other count, zero included, goes
    // through addSubtitleElements as a group.
    if (document->getCount() == 1) {
        auto element = document->getElement(0);
        if (credits) {
            // The two style bits are cleared before the element is handed over, so the item is
            // created with them already off.
            element->setStyleBit20(false);
            element->setStyleBit10(false);
            auto item = m_trackList->addSubtitle(element, start, duration, true);
            // The cast also covers a null item: dynamic_cast of a null pointer gives null, and the
            // settings are then skipped.
            if (auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(item.get())) {
                // Captions take a fixed fade of half a second, and the value in the file is
                // ignored for them.
                subtitle->setFadeDuration(0.5);
                subtitle->setSpecialUse(2);
                // A picture caption, as the caption builder makes it: it follows its picture only.
                subtitle->setResizable(false);
                subtitle->setDraggable(false);
                subtitle->setVisible(false);
            }
        } else {
            auto item = m_trackList->addSubtitle(element, start, duration, false);
            if (auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(item.get())) {
                // Passed on even when it is the -1 that stands for an absent attribute.
                subtitle->setFadeDuration(fade);
                subtitle->setSpecialUse(specialUse);
            }
        }
        return;
    }
    std::vector<vesk::P<graphics::CGraphicElement>> elements;
    for (int i = 0; i < document->getCount(); ++i) elements.push_back(document->getElement(i));
    auto item = m_trackList->addSubtitleElements(elements, start, duration, credits);
    if (auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(item.get())) {
        subtitle->setFadeDuration(fade);
        subtitle->setSpecialUse(specialUse);
    }
}

namespace {

// Exact and sensitive to case: "True" counts as false. Callers that accept other spellings lower
// the text first.
bool isTrue(const wxString& text) { return text == "true"; }

// The leading decimal number of a text, 0 when it begins with none.
double leadingDecimal(const wxString& text) {
    // Tolerates text after the number: "3.5 s" gives 3.5, while "about 3" gives 0. Optional parts
    // are a sign in front and a single decimal point; exponents are not read, so "1e3" gives 1.
    const std::string s = text.utf8_string();
    size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) number += s[i++];
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') number += s[i++], digits = true;
    if (i < s.size() && s[i] == '.') {
        number += s[i++];
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') number += s[i++], digits = true;
    }
    // A sign or a point alone is no number, and is caught here before it reaches the parser.
    if (!digits) return 0;
    try {
        return parseDecimal(wxString::FromUTF8(number));
    } catch (const vesk::CException&) {
        return 0;
    }
}

// Stricter than leadingDecimal: the text goes to the parser whole, and one that it refuses gives
// the fallback instead of its leading number.
double decimalOr(const wxString& text, double fallback) {
    if (text.empty()) return fallback;
    try {
        return parseDecimal(text);
    } catch (const vesk::CException&) {
        return fallback;
    }
}

}  // namespace

// To be called after a successful load, when the reader holds the settings. Values that the
// project does not name get the defaults below in most cases, and a few are left as the objects
// have them.
void applyProjectSettings(CSettingsReader& reader, CSlideDuration& slideshow, CMusicManager& music) {
    auto& plugins = vesk::getGlobal<CDivadAvidavApp>()->getPluginManager();
    // Both are reset first, so nothing from an earlier project survives when the new one names no
    // transition or an unknown one.
    slideshow.setRandomTransitions({});
    slideshow.setSelectedTransition(nullptr);
    const wxString selected = reader.getSetting("transition");
    if (!selected.empty()) {
        slideshow.setSelectedTransition(transitionWithTextId(*plugins, selected));
    } else {
        // The random list is read only when no transition is selected, and names without a
        // matching plugin are left out of it.
        CSlideDuration::Transitions random;
        for (const wxString& name : reader.getListSetting("randomplugins"))
            if (auto transition = transitionWithTextId(*plugins, name)) random.push_back(transition);
        slideshow.setRandomTransitions(random);
    }

    // Zero stands for an absent setting, a text without a number and a real 0 alike, and all three
    // become 5 seconds. A text such as "7 s" still gives 7.
    const double picture = leadingDecimal(reader.getSetting("pictureduration"));
    slideshow.setPictureDuration(picture == 0 ? 5 : picture);
    slideshow.setTransitionDuration(decimalOr(reader.getSetting("transitionduration"), 2.5));
    slideshow.setAutoLength(isTrue(reader.getSetting("autolengthenabled")));
    // The proportion matters to the automatic length alone; with that off, the value already in
    // the object is kept.
    if (slideshow.autoLength())
        slideshow.setTransitionProportion(decimalOr(reader.getSetting("transitionproportion"), 0.5));

    // The version decides which background settings count: below 2 the background is off whatever
    // the file says, from 2 on it is read, and from 3 on the static background is read as well.
    if (reader.getVersion() < 2) {
        slideshow.setBackgroundOn(false);
    } else {
        slideshow.setBackgroundOn(isTrue(reader.getSetting("background.enabled")));
        if (slideshow.backgroundOn()) {
            slideshow.setCastShadows(isTrue(reader.getSetting("background.castshadows")));
            slideshow.setAutomaticColour(isTrue(reader.getSetting("background.automaticcolor")));
            // A fixed colour is read only when the automatic one is off, and an unreadable one
            // becomes black.
            if (!slideshow.automaticColour()) {
                const wxColour colour = colourFromText(reader.getSetting("background.color"));
                slideshow.setBackgroundColour(colour.IsOk() ? colour : *wxBLACK);
            }
            if (reader.getVersion() >= 3)
                slideshow.setStaticBackground(isTrue(reader.getSetting("background.usestaticbackground")));
        }
    }

    // The default applies to an absent or empty setting only. A value that is there but is not
    // "true", such as "yes", turns the flag off even where the default is on.
    auto flag = [&](const char* key, bool whenEmpty) {
        const wxString value = reader.getSetting(key);
        return value.empty() ? whenEmpty : isTrue(value);
    };
    music.setMusicAllowedOnStartCredits(flag("credits.music.musicallowedonstartcredits", true));
    music.setMusicAllowedOnEndCredits(flag("credits.music.musicallowedonendcredits", true));
    music.setMusicFadeInOut(flag("music.fadeInOut", true));
    music.setCrossfade(flag("music.crossfade", false));

    // The flag records where the title came from, so an untouched default can be told from the
    // same words typed by the user.
    if (reader.getTitle().empty()) {
        slideshow.setTitle(reader.getDefaultTitle());
        slideshow.setTitleIsDefault(true);
    } else {
        slideshow.setTitle(reader.getTitle());
        slideshow.setTitleIsDefault(false);
    }

    slideshow.setGlobalFadeInOut(reader.getSetting("globalfadeinout").Lower() == "true");
    slideshow.setKenBurns(reader.getSetting("kenburnseffect").Lower() == "true");
    // This key has a double n, unlike "kenburnseffect" above; it must match the spelling in the
    // project files. Without it the kind already set is kept.
    const wxString kind = reader.getSetting("kennburnseffecttype");
    if (!kind.empty()) slideshow.setKenBurnsKind(kenBurnsKindFromName(kind));
}

}  // namespace med
