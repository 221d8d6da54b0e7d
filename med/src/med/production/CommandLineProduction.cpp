/*
 * Turns command-line arguments into a production request, tests the output against its folder,
 * write protection, free space and the files the movie is made from, and reads and splits a render
 * description. The check functions answer with an empty string for no objection and otherwise with
 * the sentence to show. The input lists are filled from project or description XML and then
 * searched by the output checks and the report on missing files. For descriptions,
 * readDescriptionFile bounds the bytes and splitDescription bounds the nesting before it builds a
 * tree, then yields one document for the pictures and one for the sound.
 */
#include "med/production/CommandLineProduction.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fcntl.h>
#include <initializer_list>
#include <random>
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <tinyxml.h>
#include <wx/filename.h>

#include "med/services/DivadAvidavApp.h"
#include "med/timeline/SettingsReader.h"
#include "med/services/Helpers.h"
#include "med/production/FileProduction.h"
#include "med/project/ProjectXml.h"
#include "med/project/TracklistWriter.h"
#include "vesk/URI.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/SvgLoader.h"
#include "vesk/gui/win32/WxFileNames.h"
#include "wxutil/Utils.h"

namespace med {

wxString produceUsage() {
    return "usage: frameloom -produce OUT (-open PROJECT | -description FILE) [-profile KEY] [-quality Q]";
}

bool wantsCommandLineHelp(const std::vector<wxString>& args) {
    // Starts at 1 because the first argument is the program's name. A help flag counts wherever it
    // stands, even in the place of another option's value.
    for (size_t i = 1; i < args.size(); ++i) {
        const wxString flag = args[i].Lower();
        if (flag == "--help" || flag == "-help" || flag == "-h" || flag == "-?") return true;
    }
    return false;
}

wxString commandLineHelp(profile::IMediaFormats* formats) {
    wxString text;
    text << "usage: frameloom [-open PROJECT]\n"
         << "       frameloom -produce OUT (-open PROJECT | -description FILE) [-profile KEY] [-quality Q]\n"
         << "       frameloom --help\n"
         << "\n"
         << "  -open PROJECT       open the project file (.flmprj) in the editor at start\n"
         << "  -produce OUT        make the video file OUT without windows and end; the progress shows on a\n"
         << "                      terminal\n"
         << "  -description FILE   with -produce: a render description instead of a project\n"
         << "  -profile KEY        with -produce: the file profile (default: the first HD MP4 profile)\n"
         << "  -quality Q          with -produce: the quality from 0 to 1 (default 0.5)\n"
         << "  --help              print this and end\n";
    vesk::P<profile::IProfile> fallback;
    vesk::P<profile::IMediaFormat> fallbackFormat;
    // An empty key asks for the default profile, so the list below marks the same one that a
    // production without -profile takes. With no formats both stay null and the list of keys is
    // left out.
    findFileProfile(formats, wxString(), fallback, fallbackFormat);
    wxString keys;
    for (int f = 0; formats && f < formats->getFormatCount(); ++f) {
        vesk::P<profile::IMediaFormat> format = formats->getFormat(f);
        // The same formats that findFileProfile passes over, so the keys printed here are ones it
        // accepts.
        if (!format || format->getSubtype() == 3) continue;
        for (int p = 0; p < format->getProfileCount(); ++p) {
            vesk::P<profile::IProfile> each = format->getProfile(p);
            if (!each || each->getTextId().empty()) continue;
            keys << "  " << wxString::FromUTF8(each->getTextId()) << " (." << wxString::FromUTF8(each->getExtension())
                 << ")" << (each == fallback ? " default" : "") << "\n";
        }
    }
    if (!keys.empty()) text << "\nprofile keys:\n" << keys;
    text << "\nexit codes of -produce: 0 made, 1 failed, 2 bad request\n";
    return text;
}

wxString progressLine(const wxString& output, double seconds, double duration, int pass, bool twoPass) {
    // A time that is not finite is replaced before the clamp, which could not order a NaN. The
    // upper bound keeps the percentage at 100 or less: 30 s of 120 s show as 25%, and 130 s as
    // 100%. A duration of 0 or less shows 0%.
    const double shown = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, std::max(duration, 0.0));
    const int percent = duration > 0 ? int(shown / duration * 100) : 0;
    wxString line = wxString::Format("producing %s: %d%% (%.1f of %.1f s)", wxFileName(output).GetFullName(), percent,
                                     shown, std::max(duration, 0.0));
    if (twoPass) line << wxString::Format(", pass %d of 2", pass);
    return line;
}

wxString commandLineText(const char* key, const char* english, const wxString& value) {
    wxString text = localizeWx(vesk::String(key), vesk::String(english));
    text.Replace("%VALUE%", value);
    return text;
}

SProduceRequest parseProduceRequest(const std::vector<wxString>& args) {
    SProduceRequest request;
    for (const wxString& arg : args)
        if (arg.Lower() == "-produce") request.present = true;
    // Without -produce the other arguments are not judged at all, so an ordinary start of the
    // editor gets no error from here. The flag is looked for first because it may stand after the
    // others.
    if (!request.present) return request;
    auto fail = [&request](const wxString& why) {
        // The first error stays; parsing goes on after most of them, and later complaints must not
        // replace it.
        if (request.error.empty()) request.error = why;
    };
    bool profileGiven = false, qualityGiven = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const wxString flag = args[i].Lower();
        wxString* slot = nullptr;
        // The slot is where the option's value goes. -quality has none, as its value is a number,
        // and is dealt with before the slot is used.
        if (flag == "-produce") slot = &request.output;
        else if (flag == "-open") slot = &request.project;
        else if (flag == "-description") slot = &request.description;
        else if (flag == "-profile") slot = &request.profileKey;
        else if (flag == "-quality") slot = nullptr;
        else {
            fail(commandLineText("med.produce.cli.unknownargument", "unknown argument \"%VALUE%\"", args[i]));
            continue;
        }
        // An empty value counts as a missing one. The twice test below relies on this: a filled
        // slot proves an earlier value.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            fail(commandLineText("med.produce.cli.needsvalue", "%VALUE% needs a value", args[i]));
            break;
        }
        // Steps over the value, so it is not read as a flag even when it begins with a dash. From
        // here on args[i - 1] is the flag.
        const wxString value = args[++i];
        if (flag == "-quality") {
            // Written as a negated range so that a NaN, which fails both comparisons, is refused
            // too. The -1 stays when the text is no number.
            double q = -1;
            // Always a dot, whatever the user's language.
            if (qualityGiven || !value.ToCDouble(&q) || !(q >= 0.0 && q <= 1.0))
                fail(commandLineText("med.produce.cli.quality", "-quality takes one number from 0 to 1, not \"%VALUE%\"",
                                     value));
            request.quality = q;
            qualityGiven = true;
            continue;
        }
        const bool twice = flag == "-profile" ? profileGiven : !slot->empty();
        if (twice) fail(commandLineText("med.produce.cli.twice", "%VALUE% is given twice", args[i - 1]));
        if (flag == "-profile") profileGiven = true;
        *slot = value;
    }
    // Equal means both empty or both given; exactly one input is wanted.
    if (request.project.empty() == request.description.empty())
        fail(commandLineText("med.produce.cli.eitherinput", "give either -open PROJECT or -description FILE"));
    // A script names its files from where it runs.
    for (wxString* name : {&request.output, &request.project, &request.description})
        if (!name->empty() && !wxFileName(*name).IsAbsolute()) {
            wxFileName absolute(*name);
            absolute.MakeAbsolute();
            *name = absolute.GetFullPath();
        }
    return request;
}

namespace {

double durationOf(const TiXmlElement* list) {
    // Stays 0 when the attribute is absent or no number, so a list without a length counts as
    // having none.
    double value = 0;
    if (list) list->QueryDoubleAttribute("duration", &value);
    return value;
}

// Whether a sound list has a track of any length: the encoder makes no sound stream from one without.
bool soundsAtAll(const TiXmlElement* list) {
    for (const TiXmlElement* track = list ? list->FirstChildElement("track") : nullptr; track;
         track = track->NextSiblingElement("track"))
        if (durationOf(track) > 0) return true;
    return false;
}

// The root without its lists of those names, and with the added element at its end when there is one.
wxString printWithout(const TiXmlElement& root, std::initializer_list<const char*> dropped,
                      const TiXmlElement* added = nullptr) {
    // A deep copy: splitDescription prints the same root more than once with different lists
    // dropped, so the original must stay whole.
    TiXmlElement copy(root);
    // Looks the name up again after each removal, since RemoveChild deletes the node; this way
    // several lists of one name all go.
    for (const char* name : dropped)
        while (TiXmlElement* list = copy.FirstChildElement(name)) copy.RemoveChild(list);
    if (added) copy.InsertEndChild(*added);
    TiXmlPrinter printer;
    // Stream printing adds no indentation or line breaks of its own.
    printer.SetStreamPrinting();
    copy.Accept(&printer);
    return wxString::FromUTF8(printer.CStr());
}

}  // namespace

bool canCreateFileBeside(const wxFileName& target) {
    // Finds out by creating a file, because permission bits alone do not tell about a read-only or
    // full file system.
    static std::mt19937 random{std::random_device{}()};
    const std::string folder = fileNameBytes(target.GetPath());
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "/.tvl_%08x.tmp", unsigned(random()));
        const std::string path = folder + name;
        // O_EXCL refuses a name that exists, so the unlink below removes the file made here and
        // never one that was there before.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
            return true;
        }
        // A taken name is worth another random one, up to 16 tries; any other error would come
        // back for every name.
        if (errno != EEXIST) return false;
    }
    return false;
}

wxString checkProduceTarget(const wxString& output) {
    wxFileName file;
    // The order matters: the name is made absolute before its folder is asked for, and the folder
    // must exist before a file is tried in it. An empty answer means the target can be used.
    if (!wxutil::sanitizeFilePath(output, file) || !file.IsOk() || file.GetFullName().empty())
        return commandLineText("med.produce.cli.badname", "the output is no valid file name: %VALUE%", output);
    file.MakeAbsolute();
    if (wxFileName::DirExists(file.GetFullPath()))
        return commandLineText("med.produce.cli.outputfolder", "the output is a folder: %VALUE%", file.GetFullPath());
    if (!wxFileName::DirExists(file.GetPath()))
        return commandLineText("med.produce.cli.nofolder", "the output's folder does not exist: %VALUE%", file.GetPath());
    if (!canCreateFileBeside(file))
        return commandLineText("med.produce.cli.nonewfile", "the output's folder takes no new file: %VALUE%",
                               file.GetPath());
    if (isWriteProtected(file.GetFullPath()))
        return commandLineText("med.produce.cli.writeprotected", "the output is write-protected; you may not replace it: %VALUE%",
                               file.GetFullPath());
    return wxString();
}

bool isWriteProtected(const wxString& path) {
    const std::string bytes = fileNameBytes(path);
    struct stat st {};
    // The replacement renames over the name: a file the user may not write would go all the same.
    return ::lstat(bytes.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(bytes.c_str(), W_OK) != 0;
}

// A quarter on top of the estimate: 400 MB ask for 500 MB. The division drops the remainder, so 7
// bytes ask for 8.
uint64_t neededFreeSpace(uint64_t estimatedSize) { return estimatedSize + estimatedSize / 4; }

uint64_t freeSpaceOf(const wxString& folder) {
    struct statvfs info {};
    // A folder that cannot be asked reports the largest number, so that unknown space does not
    // stop a production.
    if (::statvfs(fileNameBytes(folder).c_str(), &info) != 0) return UINT64_MAX;
    // f_bavail counts the blocks open to ordinary users, without those reserved for root, in units
    // of f_frsize.
    return uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
}

wxString checkFreeSpace(const wxString& output, uint64_t needed, const FreeSpaceReader& freeSpace) {
    // Made absolute first, so that a bare file name still yields a folder to ask about.
    const wxString folder = wxFileName(wxFileName(output).GetAbsolutePath()).GetPath();
    // Without a reader the space counts as unlimited and the check passes.
    const uint64_t free = freeSpace ? freeSpace(folder) : UINT64_MAX;
    if (free >= needed) return wxString();
    const double mb = 1024.0 * 1024.0;
    wxString text = commandLineText("med.produce.cli.freespace",
                                    "not enough free space in %VALUE%: about %NEEDED% MB are needed, %FREE% MB are free",
                                    folder);
    text.Replace("%NEEDED%", wxString::Format("%.1f", double(needed) / mb));
    text.Replace("%FREE%", wxString::Format("%.1f", double(free) / mb));
    return text;
}

namespace {

void addInput(const std::string& element, const wxString& path, SProductionInputs& inputs) {
    // The element's name decides the list, and whatever is neither a clip nor a sound lands among
    // the pictures. A new sound element has to be named here, or its file is reported as a
    // picture.
    if (element == "video" || element == "movie") inputs.clips.push_back(path);
    else if (element == "audio" || element == "music" || element == "musicEffect" || element == "recording")
        inputs.sounds.push_back(path);
    else inputs.pictures.push_back(path);
}

// The file a value names, read as the disc engine reads it: a "file://" address of a local path (escapes
// decoded, bytes kept) or an absolute path; empty for anything else.
std::string namedPath(const char* value) {
    const std::string text = value ? value : "";
    // Absolute paths are taken as they stand, with no decoding of escapes; relative names and
    // other schemes give an empty string, which the callers pass over.
    if (!text.empty() && text[0] == '/') return text;
    if (text.rfind("file://", 0) != 0) return std::string();
    try {
        const vesk::CURI uri(vesk::String::fromStdString(text));
        // An address that cannot be parsed throws and is then treated like a value that names no
        // file.
        return vesk::pathBytesFromURI(&uri);
    } catch (const vesk::CException&) {
        return std::string();
    }
}

// Every file the text names: a project's items by their "filename"; a description wherever the engine takes a
// file (sources, parameter values and texts).
void collectFiles(const wxString& text, bool project, SProductionInputs& inputs) {
    TiXmlDocument document;
    document.Parse(text.utf8_str().data(), nullptr, TIXML_ENCODING_UTF8);
    // A text that gives no root adds nothing to the lists.
    const TiXmlElement* root = document.RootElement();
    // In the document's order, without recursion.
    std::vector<const TiXmlElement*> pending;
    if (root) pending.push_back(root);
    while (!pending.empty()) {
        const TiXmlElement* element = pending.back();
        pending.pop_back();
        // A parameter names the file for the element that holds it.
        const TiXmlNode* owner = element->Parent();
        // In a description, a named child stands for a setting of its parent: an element with a
        // name attribute inside an "audio" element is filed as "audio", so its path lands among
        // the sounds. The root has the document as parent, which is no element, and keeps its own
        // name.
        const bool parameter = !project && element->Attribute("name") && owner && owner->ToElement();
        const std::string kind = parameter ? owner->Value() : element->Value();
        const char* none = nullptr;
        // A project is asked for "filename" alone. A description is asked for "src", "value",
        // "uri" and, for a parameter, its text; one element can therefore add several files. An
        // absent attribute is null and gives an empty path.
        for (const char* value : {project ? element->Attribute("filename") : element->Attribute("src"),
                                  project ? none : element->Attribute("value"), project ? none : element->Attribute("uri"),
                                  parameter ? element->GetText() : none})
            if (const std::string path = namedPath(value); !path.empty())
                addInput(kind, vesk::gui::win32::fileNameText(path), inputs);
        // Children are pushed in order and that stretch is then turned round, so the first child
        // is popped first: A, B, C lie as C, B, A with A on top. A's own children come before B.
        const size_t end = pending.size();
        for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
            pending.push_back(child);
        std::reverse(pending.begin() + long(end), pending.end());
    }
}

}  // namespace

void addDescriptionInputs(const wxString& text, SProductionInputs& inputs) { collectFiles(text, false, inputs); }

void addProjectTextInputs(const wxString& text, SProductionInputs& inputs) { collectFiles(text, true, inputs); }

namespace {

// The first input, in the order the refusals name them, that the test finds.
template <class Test>
SInputOfOutput firstInput(const SProductionInputs& inputs, Test test) {
    // The project and the description are tested even when their names are empty, so a test must
    // refuse an empty path itself.
    if (test(inputs.project)) return {SInputOfOutput::kProject, inputs.project};
    if (test(inputs.description)) return {SInputOfOutput::kDescription, inputs.description};
    const struct {
        // References, so the lists are not copied; the table lives no longer than this call.
        const std::vector<wxString>& files;
        SInputOfOutput::Kind kind;
    } kinds[] = {{inputs.clips, SInputOfOutput::kClip},
                 {inputs.sounds, SInputOfOutput::kSound},
                 {inputs.pictures, SInputOfOutput::kPicture}};
    for (const auto& kind : kinds)
        for (const wxString& file : kind.files)
            if (test(file)) return {kind.kind, file};
    return {};
}

// The path with every link followed; empty when it is not there.
std::string realPathOf(const wxString& path) {
    if (path.empty()) return std::string();
    // With a null buffer realpath allocates the result, which is copied and then freed here.
    char* real = ::realpath(fileNameBytes(path).c_str(), nullptr);
    if (!real) return std::string();
    std::string result(real);
    std::free(real);
    return result;
}

}  // namespace

SInputOfOutput inputOfOutput(const wxString& output, const SProductionInputs& inputs) {
    struct stat target {};
    // An output that is not there yet is no input.
    if (::stat(fileNameBytes(output).c_str(), &target) != 0) return {};
    // Device and inode together identify a file, so an input is recognised through symbolic links,
    // hard links and other spellings of its path. An input that cannot be found matches nothing.
    return firstInput(inputs, [&target](const wxString& path) {
        struct stat other {};
        return !path.empty() && ::stat(fileNameBytes(path).c_str(), &other) == 0 && other.st_dev == target.st_dev &&
               other.st_ino == target.st_ino;
    });
}

SInputOfOutput inputInsideFolder(const wxString& folder, const SProductionInputs& inputs) {
    const std::string root = realPathOf(folder);
    // A folder that is not there yet holds nothing.
    if (root.empty()) return {};
    // The closing slash keeps neighbours apart: "/a/b/" does not match "/a/bc/x". The root folder
    // already ends in one and gets no second. The folder itself does not count as inside it.
    const std::string prefix = root == "/" ? root : root + "/";
    return firstInput(inputs, [&prefix](const wxString& path) {
        const std::string real = realPathOf(path);
        // Both sides have their links followed, so an input reached through a link elsewhere is
        // still found in the folder.
        return !real.empty() && real.compare(0, prefix.size(), prefix) == 0;
    });
}

wxString outputIsAnInput(const wxString& output, const SProductionInputs& inputs) {
    const SInputOfOutput input = inputOfOutput(output, inputs);
    if (input.kind == SInputOfOutput::kNone) return wxString();
    // Sounds and pictures get their own sentence and translation key for a project and for a
    // description; a project file in the inputs decides which.
    const bool ofProject = !inputs.project.empty();
    const struct {
        SInputOfOutput::Kind kind;
        const char *key, *english;
    } texts[] = {
        {SInputOfOutput::kProject, "med.produce.cli.isproject", "the output is the project file: %VALUE%"},
        {SInputOfOutput::kDescription, "med.produce.cli.isdescription", "the output is the description: %VALUE%"},
        {SInputOfOutput::kClip, "med.produce.cli.isclip", "the output is a clip of the project: %VALUE%"},
        {SInputOfOutput::kSound, ofProject ? "med.produce.cli.issound" : "med.produce.cli.isdescribedsound",
         ofProject ? "the output is a sound of the project: %VALUE%" : "the output is a sound of the description: %VALUE%"},
        {SInputOfOutput::kPicture, ofProject ? "med.produce.cli.ispicture" : "med.produce.cli.isdescribedpicture",
         ofProject ? "the output is a picture of the project: %VALUE%"
                   : "the output is a picture of the description: %VALUE%"},
    };
    for (const auto& text : texts)
        if (text.kind == input.kind) return commandLineText(text.key, text.english, input.file);
    return wxString();
}

namespace {

// Each group that is not empty under its sentence, one name a line, the groups a blank line apart.
wxString namedGroups(std::initializer_list<std::pair<const std::vector<wxString>&, wxString>> groups) {
    wxString text;
    for (const auto& [names, sentence] : groups) {
        if (names.empty()) continue;
        // The blank line goes before a group that follows another, so an empty group leaves no gap
        // and no groups at all give an empty text.
        if (!text.empty()) text += "\n\n";
        text += sentence + "\n";
        for (const wxString& name : names) text += "\n" + name;
    }
    return text;
}

}  // namespace

wxString describeMissingInputs(const SProductionInputs& inputs, const std::function<bool(const wxString&)>& givesSound) {
    std::vector<wxString> missing, silent;
    // Clips are not looked at here, just the pictures and sounds.
    for (const auto* files : {&inputs.pictures, &inputs.sounds})
        for (const wxString& file : *files)
            if (!wxFileName::FileExists(file)) missing.push_back(file);
    for (const wxString& sound : inputs.sounds)
        if (wxFileName::FileExists(sound) && !givesSound(sound)) silent.push_back(sound);
    return namedGroups({
        {missing, localizeWx("med.produce.description.filesmissing",
                             "Some files of the description were not found. The movie is made without them:")},
        {silent, localizeWx("med.produce.description.songsunreadable",
                            "Some music files of the description could not be read: they hold no sound the program "
                            "can play, or you may not read them. The movie is made without them:")},
    });
}

namespace {

// A filter's path that the renderer does not look up in its effect folders.
bool leavesEffectFolders(const std::string& src) {
    // Addresses beginning with "file:" are not reported here. An absolute path is, and so is one
    // with ".." as a whole part: "a/../b" counts, "a..b" does not.
    if (src.rfind("file:", 0) == 0) return false;
    if (src.empty() || src[0] == '/') return !src.empty();
    std::stringstream parts(src);
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "..") return true;
    return false;
}

void collectUnusable(const TiXmlElement& element, const std::function<bool(const wxString&)>& readsAsPicture,
                     std::vector<wxString>& pictures, std::vector<wxString>& effects) {
    // Goes one call deeper per level of the tree, so it counts on a text whose nesting was bounded
    // beforehand, as splitDescription does.
    const std::string name = element.Value();
    if (name == "filter")
        if (const char* src = element.Attribute("src"); src && leavesEffectFolders(src))
            effects.push_back(wxString::FromUTF8(src));
    if (name == "uri")
        if (const char* param = element.Attribute("name"); param && (std::string(param) == "first" || std::string(param) == "second"))
            if (const char* value = element.Attribute("value"); value && std::string(value).rfind("file://", 0) == 0) {
                // Just "first" and "second" of an "uri" element are tried as pictures. A picture
                // used several times is named once, while an effect is named for each filter that
                // uses it.
                const wxString path = uriTextToPath(wxString::FromUTF8(value));
                // What is not there is said with the missing files.
                if (wxFileName::Exists(path) && !readsAsPicture(path) &&
                    std::find(pictures.begin(), pictures.end(), path) == pictures.end())
                    pictures.push_back(path);
            }
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        collectUnusable(*child, readsAsPicture, pictures, effects);
}

}  // namespace

wxString describeUnusableDescriptionParts(const wxString& text, const std::function<bool(const wxString&)>& readsAsPicture) {
    TiXmlDocument document;
    document.Parse(text.utf8_str().data(), nullptr, TIXML_ENCODING_UTF8);
    std::vector<wxString> pictures, effects;
    if (const TiXmlElement* root = document.RootElement()) collectUnusable(*root, readsAsPicture, pictures, effects);
    return namedGroups({
        {pictures, localizeWx("med.produce.description.picturesunreadable",
                              "Some pictures of the description could not be read: they are no pictures, or you may "
                              "not read them. The movie is made without them:")},
        {effects, localizeWx("med.produce.description.effectsoutside",
                             "Some effects of the description name files outside the program's effect folders: those "
                             "files are not read, and an effect the program does not know by that name is left out:")},
    });
}

// The reason is set on failure alone. After a failed read the bytes may hold the part that did
// arrive, so callers must go by the result.
bool readDescriptionFile(const wxString& path, std::string& bytes, wxString& reason) {
    bytes.clear();
    const int fd = ::open(fileNameBytes(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = systemErrorText(errno);
        return false;
    }
    // Its text, tree and the encoder's copies take many times its size: bounded as a project is.
    const auto tooLarge = [&reason, fd] {
        // Closes the file as well, so the places that use it return its false directly and must
        // not close again.
        reason = localizeWx("med.produce.description.toolarge",
                            "The file is larger than the largest description the program reads, 64 MB.");
        ::close(fd);
        return false;
    };
    struct stat st {};
    // Refuses by the reported size before anything is read; the count in the loop also covers
    // input whose size is not known beforehand.
    if (::fstat(fd, &st) == 0 && uint64_t(st.st_size) > projectxml::kMaxProjectBytes) return tooLarge();
    // A file that grows while it is read is bounded all the same.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any byte came; the same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            reason = systemErrorText(errno);
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        // Tested before appending, so the text never grows past the limit; a file of exactly that
        // size is still accepted.
        if (bytes.size() + size_t(got) > projectxml::kMaxProjectBytes) {
            bytes.clear();
            return tooLarge();
        }
        bytes.append(buffer, size_t(got));
    }
    ::close(fd);
    return true;
}

// The parts are filled before the length is checked, so they are of use just when the result is
// true.
bool splitDescription(const wxString& text, SDescriptionParts& parts, wxString& error) {
    const wxScopedCharBuffer bytes = text.utf8_str();
    // The tree's reader recurses per level: a deep text is refused before it, as a project is.
    std::string said;
    if (!projectxml::isWellFormedWithinDepth(bytes.data(), bytes.length(), CSettingsReader::kMaxNesting, &said)) {
        error = "the description is no \"infile\" XML: " + wxString::FromUTF8(said);
        return false;
    }
    TiXmlDocument document;
    document.Parse(bytes.data(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.RootElement();
    if (document.Error() || !root || std::string(root->Value()) != "infile") {
        error = commandLineText("med.produce.cli.noinfile", "the description is no \"infile\" XML");
        return false;
    }
    const TiXmlElement* pictures = root->FirstChildElement("videotracklist");
    if (!pictures) {
        error = commandLineText("med.produce.cli.novideotracklist", "the description has no \"videotracklist\"");
        return false;
    }
    // Only the other kind of list is taken out; whatever else the root holds goes into both
    // documents.
    parts.video = printWithout(*root, {"audiotracklist"});
    const TiXmlElement* sounds = root->FirstChildElement("audiotracklist");
    // The longer list counts: 30 s of pictures under 45 s of sound make a movie of 45 s.
    parts.duration = std::max(durationOf(pictures), durationOf(sounds));
    if (soundsAtAll(sounds)) {
        parts.audio = printWithout(*root, {"videotracklist"});
    } else {
        // A show without sound, or with a sound list of no track that lasts, gets silence of its length, as a
        // project without music does: the muxer wants a sound track.
        TiXmlElement list("audiotracklist"), track("track"), silence("audio");
        list.SetAttribute("id", "audio");
        list.SetDoubleAttribute("duration", parts.duration);
        track.SetDoubleAttribute("start", 0);
        track.SetDoubleAttribute("duration", parts.duration);
        track.SetAttribute("index", 0);
        track.SetAttribute("enabled", 1);
        silence.SetDoubleAttribute("duration", parts.duration);
        silence.SetDoubleAttribute("starttime", 0);
        silence.SetDoubleAttribute("volumefactor", 1);
        silence.SetAttribute("src", "silent");
        // InsertEndChild stores a copy, so the silence must have all its attributes before it goes
        // into the track, and the track must be complete before it goes into the list.
        track.InsertEndChild(silence);
        list.InsertEndChild(track);
        // The old sound lists go too, so that the silent one is the only list of its name.
        parts.audio = printWithout(*root, {"videotracklist", "audiotracklist"}, &list);
    }
    // Written as a negation so that a NaN is refused along with 0 and negative lengths.
    if (!(parts.duration > 0)) {
        error = commandLineText("med.produce.cli.nolength", "the description's length is not above 0");
        return false;
    }
    // Its production would never end.
    if (parts.duration > CSettingsReader::kMaxSeconds) {
        error = commandLineText("med.produce.cli.toolong",
                                "the description's length of %VALUE% seconds is longer than the longest a movie may "
                                "run, 24 hours",
                                wxString::Format("%g", parts.duration));
        return false;
    }
    return true;
}

bool findFileProfile(profile::IMediaFormats* formats, const wxString& key, vesk::P<profile::IProfile>& profile,
                     vesk::P<profile::IMediaFormat>& format) {
    // A given key must match a profile's text id exactly, upper and lower case included. An empty
    // one takes the first mp4 profile of type 2 in a format of subtype 1. The order of the formats
    // therefore decides the default, and also which profile wins when an id occurs twice.
    const std::string wanted = key.utf8_string();
    for (int f = 0; formats && f < formats->getFormatCount(); ++f) {
        vesk::P<profile::IMediaFormat> candidate = formats->getFormat(f);
        // Disc formats make folders, not files.
        if (!candidate || candidate->getSubtype() == 3) continue;
        for (int p = 0; p < candidate->getProfileCount(); ++p) {
            vesk::P<profile::IProfile> each = candidate->getProfile(p);
            const bool chosen = wanted.empty() ? candidate->getSubtype() == 1 && each && each->getType() == 2 &&
                                                     each->getExtension() == "mp4"
                                               : each && each->getTextId() == wanted;
            if (chosen) {
                profile = each;
                format = candidate;
                return true;
            }
        }
    }
    // Both results are left as the caller set them when nothing fits.
    return false;
}

}  // namespace med
