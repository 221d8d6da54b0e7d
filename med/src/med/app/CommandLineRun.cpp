#include <cstdio>
#include <unistd.h>

#include <wx/filename.h>

#include "med/app/Program.h"
#include "med/services/DivadAvidavApp.h"
#include "med/timeline/SettingsReader.h"
#include "med/services/Helpers.h"
#include "freeimage/FreeImageReader.h"
#include "med/production/EncodeStatusDialog.h"
#include "med/production/EncodeWizard.h"
#include "med/production/FileProduction.h"
#include "med/production/KeepAwake.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/project/ProjectParts.h"
#include "med/project/TracklistWriter.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/SvgLoader.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// Names in it may hold bytes that are not UTF-8: the terminal is given the text it can show.
void printError(const wxString& text) {
    std::fprintf(stderr, "frameloom: %s\n", shownFileName(text).utf8_str().data());
}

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
        std::fprintf(stderr, "\r%s\033[K", shownFileName(line).utf8_str().data());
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
    // Before any work: a target the run could not write, or that it would write over what it reads.
    SProductionInputs inputs;
    inputs.project = request.project;
    inputs.description = request.description;
    if (!request.project.empty()) addProjectInputs(request.project, inputs);
    for (const wxString& refusal : {checkProduceTarget(request.output), outputIsAnInput(request.output, inputs)})
        if (!refusal.empty()) {
            printError(refusal);
            return kProduceBadRequest;
        }
    try {
        vesk::getGlobal<vesk::gui::IImageManager>()->addLoader(vesk::create<vesk::gui::format::svg::CSvgLoader>());
        // A log of its own: an editor that runs at the same time keeps its "med.log".
        app.setLogManager(createLogManager(app.getTempFile("med-produce.log").GetFullPath(), "1.0.0.7 (1166)",
                                           "med-produce.log"));
        if (!app.onInit(!request.project.empty())) {
            printError("the program could not start");
            return kProduceFailed;
        }
        runStartupHooks(app);
        struct SEnd {
            ~SEnd() { runShutdownHooks(); }
        } end;
        app.loadSettings(CDivadAvidavApp::kSettingsKeyPath);
        if (const wxString notice = app.brokenSettingsNotice(); !notice.empty()) printError(notice);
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
        job.showsFirstPass = false;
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
            // The movie is made without what is not there or gives no sound, as a project's is: the user learns which.
            SProductionInputs described;
            addDescriptionInputs(parts.video, described);
            addDescriptionInputs(parts.audio, described);
            const wxString missing = describeMissingInputs(described, [](const wxString& sound) {
                try {
                    return vesk::create<CMusicItem>(wxFileName(sound), 0.0, 1.0)->hasDuration();
                } catch (...) {
                    return false;
                }
            });
            if (!missing.empty()) printError(missing);
            const wxString unusable = describeUnusableDescriptionParts(parts.video, [](const wxString& picture) {
                const std::string path = fileNameBytes(picture);
                return ::access(path.c_str(), R_OK) == 0 && freeimage::isPictureFile(path);
            });
            if (!unusable.empty()) printError(unusable);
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
        addDescriptionInputs(job.videoText, inputs);
        addDescriptionInputs(job.audioText, inputs);
        const uint64_t estimated =
            uint64_t(double(job.bitrate->getVideoBitrate() + job.bitrate->getAudioBitrate()) * 1000.0 / 8.0 *
                     job.duration);
        for (const wxString& refusal : {outputIsAnInput(job.outputPath, inputs), checkFreeSpace(job.outputPath, estimated)})
            if (!refusal.empty()) {
                printError(refusal);
                return kProduceBadRequest;
            }
        wxString replaceFailure;
        const bool made = produceVideoFile(job, [&](mge::IGraphBuilder& builder, mge::IEncoder& encoder, bool,
                                                    const vesk::P<vesk::IURI>& encoded) {
            const CKeepAwake awake;
            CCommandLineWork work;
            bool result = false;
            try {
                result = encoder.encode(&work);
            } catch (...) {
                builder.removeTemporaryFolders();
                throw;
            }
            builder.removeTemporaryFolders();
            if (result) {
                replaceFailure = replaceWithEncodedFile(uriTextToPath(toWx(encoded->toString())), job.outputPath);
                result = replaceFailure.empty();
            }
            return result;
        });
        if (!made) {
            printError("the file was not made: " + request.output +
                       (replaceFailure.empty() ? wxString() : ": " + replaceFailure));
            return kProduceFailed;
        }
        return kProduceMade;
    } catch (...) {
        const EscapedError error = describeCurrentException();
        wxString text = error.text;
        // The editor's boxes say nothing for some failures of the encoder; here the error's own text is all
        // the user gets.
        try {
            throw;
        } catch (const vesk::CException& e) {
            // A slave's failure names its file first.
            if (const wxString slave = slaveFailureMessage(e, request.output); !slave.empty())
                text = slave;
            else if (text.empty() && !e.getText().isNull() && !e.getText().isEmpty())
                text = "the file was not made: " + toWx(e.getText());
        } catch (...) {
        }
        printError(text.empty() ? wxString("the file was not made: an unknown error") : text);
        return kProduceFailed;
    }
}

}  // namespace med
