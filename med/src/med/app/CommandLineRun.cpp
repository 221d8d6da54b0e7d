#include <cstdio>
#include <unistd.h>

#include <set>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "common/skin/SkinnedMessageDialog.h"
#include "med/app/Program.h"
#include "med/controls/ProgramMessage.h"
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

// The toolkit's log shows its errors, warnings and messages in a box of their own: here on the terminal, each
// text once (a picture read again for every size says the same each time).
class CTerminalLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Message && m_said.insert(text).second) printError(text);
    }

private:
    std::set<wxString> m_said;
};

// Nobody is there to answer a window: while it lives, every box and dialog the run would show, and every
// message of the toolkit's log, goes to the standard error stream instead, and a dialog is answered No or
// Cancel. Whether one of them told an error.
class CTerminalMessages : public wxModalDialogHook {
public:
    CTerminalMessages() {
        // The log stays the terminal's to the run's end: messages of workers reach it only when the main thread
        // flushes them, and the toolkit's own log would show them in a box then.
        delete wxLog::SetActiveTarget(new CTerminalLog());
        setMessageBoxHook([this](wxWindow*, const wxString& message, const wxString&, long style) {
            return told(message, style);
        });
        Register();
    }
    ~CTerminalMessages() override {
        Unregister();
        setMessageBoxHook(nullptr);
        wxLog::FlushActive();
    }
    bool errorShown() const { return m_error; }

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<common::skin::CSkinnedMessageDialog*>(dialog))
            return told(box->getMessageLabel()->GetLabel(), box->getStyle());
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            return told(box->GetMessage() + (box->GetExtendedMessage().empty() ? "" : "\n" + box->GetExtendedMessage()),
                        box->GetMessageDialogStyle());
        printError(dialog->GetTitle());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    int told(const wxString& message, long style) {
        printError(message);
        if (style & wxICON_ERROR) m_error = true;
        if (style & wxYES_NO) return wxID_NO;
        return (style & wxCANCEL) ? wxID_CANCEL : wxID_OK;
    }
    bool m_error = false;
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
        printError(commandLineText("med.produce.cli.nosuchfile", "no such file: %VALUE%", input));
        return kProduceBadRequest;
    }
    // Before any work: a target the run could not write, or the file named to be read. What that file names
    // is known once the program has read it as it reads it for the movie.
    SProductionInputs inputs;
    inputs.project = request.project;
    inputs.description = request.description;
    for (const wxString& refusal : {checkProduceTarget(request.output), outputIsAnInput(request.output, inputs)})
        if (!refusal.empty()) {
            printError(refusal);
            return kProduceBadRequest;
        }
    try {
        CTerminalMessages messages;
        vesk::getGlobal<vesk::gui::IImageManager>()->addLoader(vesk::create<vesk::gui::format::svg::CSvgLoader>());
        // A log of its own: an editor that runs at the same time keeps its "med.log".
        app.setLogManager(createLogManager(app.getTempFile("med-produce.log").GetFullPath(), "1.0.0.7 (1166)",
                                           "med-produce.log"));
        if (!app.onInit(!request.project.empty())) {
            printError(commandLineText("med.produce.cli.nostart", "the program could not start"));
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
            printError(request.profileKey.empty()
                           ? commandLineText("med.produce.cli.nohdprofile", "no HD MP4 profile")
                           : commandLineText("med.produce.cli.noprofile", "no file profile \"%VALUE%\"", request.profileKey));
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
            std::string bytes;
            wxString error;
            if (!readDescriptionFile(request.description, bytes, error)) {
                printError(request.description + ": " + error);
                return kProduceBadRequest;
            }
            SDescriptionParts parts;
            if (!splitDescription(wxString::FromUTF8(bytes), parts, error)) {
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
            window.frame = new CSlideshowEditorFrame(nullptr);
            if (!window.frame->hasPreview()) {
                printError(commandLineText("med.produce.cli.noeditor", "the editor could not start"));
                return kProduceFailed;
            }
            window.frame->openProjectFile(wxFileName(request.project), false, false);
            // An error while the project loads fails the run.
            if (messages.errorShown()) {
                printError(commandLineText("med.produce.cli.unreadable", "the project could not be read: %VALUE%",
                                           request.project));
                return kProduceFailed;
            }
            window.frame->writeProductionDescription(false, job.videoText, job.audioText);
            // The files of the project as the editor read it, whatever its encoding or form.
            inputs = window.frame->showInputs();
            inputs.project = request.project;
            vesk::P<ITracklistWriter> measure = window.frame->createPreviewWriter();
            window.frame->writeTimeline(measure.get());
            job.duration = measure->getDuration();
            if (!(job.duration > 0)) {
                printError(commandLineText("med.produce.cli.empty", "the project has nothing to produce: %VALUE%",
                                           request.project));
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
            printError(commandLineText("med.produce.cli.noqualities", "the profile has no qualities: %VALUE%",
                                       request.profileKey));
            return kProduceBadRequest;
        }
        addDescriptionInputs(job.videoText, inputs);
        addDescriptionInputs(job.audioText, inputs);
        const uint64_t needed = neededFreeSpace(estimatedFileSize(profile.get(), job.duration, job.quality,
                                                                  app.getVideoNorm(), app.getAspectMode()));
        for (const wxString& refusal : {outputIsAnInput(job.outputPath, inputs), checkFreeSpace(job.outputPath, needed)})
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
