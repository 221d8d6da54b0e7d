#include "med/production/CommandLineProduction.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <tinyxml.h>
#include <wx/filename.h>

#include "med/app/DivadAvidavApp.h"
#include "med/production/FileProduction.h"
#include "med/app/Program.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/TracklistWriter.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/SvgLoader.h"

namespace med {

wxString produceUsage() {
    return "usage: frameloom -produce OUT (-open PROJECT | -description FILE) [-profile KEY] [-quality Q]";
}

bool wantsCommandLineHelp(const std::vector<wxString>& args) {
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
    findFileProfile(formats, wxString(), fallback, fallbackFormat);
    wxString keys;
    for (int f = 0; formats && f < formats->getFormatCount(); ++f) {
        vesk::P<profile::IMediaFormat> format = formats->getFormat(f);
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
    const double shown = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, std::max(duration, 0.0));
    const int percent = duration > 0 ? int(shown / duration * 100) : 0;
    wxString line = wxString::Format("producing %s: %d%% (%.1f of %.1f s)", wxFileName(output).GetFullName(), percent,
                                     shown, std::max(duration, 0.0));
    if (twoPass) line << wxString::Format(", pass %d of 2", pass);
    return line;
}

SProduceRequest parseProduceRequest(const std::vector<wxString>& args) {
    SProduceRequest request;
    for (const wxString& arg : args)
        if (arg.Lower() == "-produce") request.present = true;
    if (!request.present) return request;
    auto fail = [&request](const wxString& why) {
        if (request.error.empty()) request.error = why;
    };
    bool profileGiven = false, qualityGiven = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const wxString flag = args[i].Lower();
        wxString* slot = nullptr;
        if (flag == "-produce") slot = &request.output;
        else if (flag == "-open") slot = &request.project;
        else if (flag == "-description") slot = &request.description;
        else if (flag == "-profile") slot = &request.profileKey;
        else if (flag == "-quality") slot = nullptr;
        else {
            fail("unknown argument \"" + args[i] + "\"");
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            fail(args[i] + " needs a value");
            break;
        }
        const wxString value = args[++i];
        if (flag == "-quality") {
            double q = -1;
            // Always a dot, whatever the user's language.
            if (qualityGiven || !value.ToCDouble(&q) || !(q >= 0.0 && q <= 1.0))
                fail("-quality takes one number from 0 to 1, not \"" + value + "\"");
            request.quality = q;
            qualityGiven = true;
            continue;
        }
        const bool twice = flag == "-profile" ? profileGiven : !slot->empty();
        if (twice) fail(args[i - 1] + " is given twice");
        if (flag == "-profile") profileGiven = true;
        *slot = value;
    }
    if (request.project.empty() == request.description.empty())
        fail("give either -open PROJECT or -description FILE");
    return request;
}

namespace {

double durationOf(const TiXmlElement* list) {
    double value = 0;
    if (list) list->QueryDoubleAttribute("duration", &value);
    return value;
}

wxString printWithout(const TiXmlElement& root, const char* dropped) {
    TiXmlElement copy(root);
    while (TiXmlElement* list = copy.FirstChildElement(dropped)) copy.RemoveChild(list);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    copy.Accept(&printer);
    return wxString::FromUTF8(printer.CStr());
}

void printError(const wxString& text) { std::fprintf(stderr, "frameloom: %s\n", text.utf8_str().data()); }

class CCommandLineWork : public mge::IGraphWorkListener {
public:
    void onWork(mge::IEncoder*) override {}
    bool isAborted() override { return false; }
};

// The pictures' position, rewritten in one line of the terminal; nothing when the error stream is a file.
class CTerminalProgress : public vesk::CObject, public virtual moviedisc::kmfstatus::IProcessListener {
public:
    CTerminalProgress(const wxString& output, double duration, bool twoPass)
        : m_output(output), m_duration(duration), m_twoPass(twoPass) {}
    ~CTerminalProgress() override {
        if (m_shown) std::fputc('\n', stderr);
    }
    void onPosition(int, double seconds) override {
        // The position starts again at the second pass.
        if (m_twoPass && m_pass == 1 && seconds < m_last) m_pass = 2;
        m_last = seconds;
        const wxString line = progressLine(m_output, seconds, m_duration, m_pass, m_twoPass);
        if (line == m_lastLine) return;
        m_lastLine = line;
        std::fprintf(stderr, "\r%s\033[K", line.utf8_str().data());
        std::fflush(stderr);
        m_shown = true;
    }
    void onImage(moviedisc::kmfstatus::IImage*) override {}
    bool isAborted() override { return false; }

private:
    wxString m_output, m_lastLine;
    double m_duration = 0, m_last = 0;
    bool m_twoPass = false, m_shown = false;
    int m_pass = 1;
};

}  // namespace

bool splitDescription(const wxString& text, SDescriptionParts& parts, wxString& error) {
    TiXmlDocument document;
    document.Parse(text.utf8_str().data(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.RootElement();
    if (document.Error() || !root || std::string(root->Value()) != "infile") {
        error = "the description is no \"infile\" XML";
        return false;
    }
    const TiXmlElement* pictures = root->FirstChildElement("videotracklist");
    if (!pictures) {
        error = "the description has no \"videotracklist\"";
        return false;
    }
    parts.video = printWithout(*root, "audiotracklist");
    parts.audio = printWithout(*root, "videotracklist");
    parts.duration = std::max(durationOf(pictures), durationOf(root->FirstChildElement("audiotracklist")));
    if (!(parts.duration > 0)) {
        error = "the description's length is not above 0";
        return false;
    }
    return true;
}

bool findFileProfile(profile::IMediaFormats* formats, const wxString& key, vesk::P<profile::IProfile>& profile,
                     vesk::P<profile::IMediaFormat>& format) {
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
    return false;
}

int runCommandLineProduction(CDivadAvidavApp& app, const SProduceRequest& request) {
    if (!request.error.empty()) {
        printError(request.error);
        printError(produceUsage());
        return kProduceBadRequest;
    }
    const wxString input = request.project.empty() ? request.description : request.project;
    if (!wxFileName::FileExists(input)) {
        printError("no such file: " + input);
        return kProduceBadRequest;
    }
    try {
        vesk::getGlobal<vesk::gui::IImageManager>()->addLoader(vesk::create<vesk::gui::format::svg::CSvgLoader>());
        // A log of its own: an editor that runs at the same time keeps its "med.log".
        app.setLogManager(createLogManager(app.getTempFile("med-produce.log").GetFullPath(), "1.0.0.7 (1166)",
                                           "med-produce.log"));
        if (!app.onInit()) {
            printError("the program could not start");
            return kProduceFailed;
        }
        runStartupHooks(app);
        struct SEnd {
            ~SEnd() { runShutdownHooks(); }
        } end;
        app.loadSettings(CDivadAvidavApp::kSettingsKeyPath);
        app.loadEncodingProfiles();
        vesk::P<profile::IProfile> profile;
        vesk::P<profile::IMediaFormat> format;
        if (!findFileProfile(app.getMediaFormats().get(), request.profileKey, profile, format)) {
            printError(request.profileKey.empty() ? wxString("no HD MP4 profile")
                                                  : "no file profile \"" + request.profileKey + "\"");
            return kProduceBadRequest;
        }

        SVideoFileJob job;
        job.profile = profile;
        job.format = format;
        job.quality = request.quality;
        job.outputPath = wxFileName(request.output).GetAbsolutePath();
        job.tempDir = app.getTempDir().GetPath();
        job.filterDir = app.getFilterDir().GetPath();
        job.animationsDir = app.getAnimationsDir().GetPath();
        job.log = [&app](const wxString& line) { app.logInfo(line); };
        struct SFrame {
            CSlideshowEditorFrame* frame = nullptr;
            ~SFrame() {
                if (frame) frame->Destroy();
            }
        } window;
        if (!request.description.empty()) {
            std::ifstream in(request.description.utf8_string(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            SDescriptionParts parts;
            wxString error;
            if (!splitDescription(wxString::FromUTF8(bytes.str()), parts, error)) {
                printError(error);
                return kProduceBadRequest;
            }
            job.videoText = parts.video;
            job.audioText = parts.audio;
            job.duration = parts.duration;
        } else {
            // Nobody is there to answer a box: its text goes to the standard error stream, and an error
            // while the project loads fails the run.
            bool loadFailed = false;
            setMessageBoxHook([&loadFailed](wxWindow*, const wxString& message, const wxString&, long style) {
                printError(message);
                if (style & wxICON_ERROR) loadFailed = true;
                return (style & wxYES_NO) ? int(wxID_NO) : int(wxID_OK);
            });
            struct SHook {
                ~SHook() { setMessageBoxHook(nullptr); }
            } hook;
            window.frame = new CSlideshowEditorFrame(nullptr);
            if (!window.frame->hasPreview()) {
                printError("the editor could not start");
                return kProduceFailed;
            }
            window.frame->openProjectFile(wxFileName(request.project), false, false);
            if (loadFailed) {
                printError("the project could not be read: " + request.project);
                return kProduceFailed;
            }
            window.frame->writeProductionDescription(false, job.videoText, job.audioText);
            vesk::P<ITracklistWriter> measure = window.frame->createPreviewWriter();
            window.frame->writeTimeline(measure.get());
            job.duration = measure->getDuration();
            if (!(job.duration > 0)) {
                printError("the project has nothing to produce: " + request.project);
                return kProduceFailed;
            }
        }
        if (::isatty(STDERR_FILENO))
            job.listener = [&request, &job](bool twoPass) -> vesk::P<moviedisc::kmfstatus::IProcessListener> {
                return vesk::create<CTerminalProgress>(request.output, job.duration, twoPass);
            };
        job.bitrate = bitrateForQuality(profile.get(), job.duration, job.quality, app.getVideoNorm(),
                                        app.getAspectMode());
        if (!job.bitrate) {
            printError("the profile has no qualities: " + request.profileKey);
            return kProduceBadRequest;
        }
        const bool made = produceVideoFile(job, [](mge::IGraphBuilder& builder, mge::IEncoder& encoder, bool) {
            CCommandLineWork work;
            bool result = false;
            try {
                result = encoder.encode(&work);
            } catch (...) {
                builder.removeTemporaryFolders();
                throw;
            }
            builder.removeTemporaryFolders();
            return result;
        });
        if (!made) {
            printError("the file was not made: " + request.output);
            return kProduceFailed;
        }
        return kProduceMade;
    } catch (...) {
        const EscapedError error = describeCurrentException();
        wxString text = error.text;
        // The editor's boxes say nothing for some failures of the encoder; here the error's own text is all
        // the user gets.
        if (text.empty()) {
            try {
                throw;
            } catch (const vesk::CException& e) {
                if (!e.getText().isNull() && !e.getText().isEmpty())
                    text = "the file was not made: " + toWx(e.getText());
            } catch (...) {
            }
        }
        printError(text.empty() ? wxString("the file was not made: an unknown error") : text);
        return kProduceFailed;
    }
}

}  // namespace med
