// The window's produce commands: the produce wizard, then a video file through the encoder slave, or a
// disc folder through the disc production dialog (there is no drive engine to burn onto a disc).
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wupdlock.h>

#include "authed/data/Project.h"
#include "brm/discmenuxml/DiscMenu.h"
#include "med/controls/KeysKept.h"
#include "med/production/DiscContentProducers.h"
#include "med/production/EncodeStatusDialog.h"
#include "med/production/MoviediscEncodeStatusDialog.h"
#include "med/production/EncodeWizard.h"
#include "med/production/FileProduction.h"
#include "med/services/ErrorLogfileHandler.h"
#include "med/services/Helpers.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "med/production/MoviediscEncodeProcess.h"
#include "med/timeline/MovieDiscWriterBase.h"
#include "med/timeline/TracklistSlideshowXmlWriter.h"
#include "med/production/ProduceWorkflow.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/production/FinishedEncodingDialog.h"
#include "med/services/StartupHooks.h"
#include "mge/GraphBuilder.h"
#include "wxutil/LogManager.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// A function-local static is made on the first call, so a setter that runs early in start-up finds
// it ready. While it is empty, createEncodeWizard makes the built-in wizard.
CSlideshowDivadAvidavFrame::EncodeWizardFactory& wizardFactory() {
    static CSlideshowDivadAvidavFrame::EncodeWizardFactory factory;
    return factory;
}

// An empty hook is skipped; a filled one gets the disc dialog after it is made and before it runs.
CSlideshowDivadAvidavFrame::DiscDialogHook& discDialogHook() {
    static CSlideshowDivadAvidavFrame::DiscDialogHook hook;
    return hook;
}

// While this is empty, produce goes on with kFinishedNone after a successful file production. The
// start-up hook at the end fills it with the finished dialog.
CSlideshowDivadAvidavFrame::FinishedDialogRunner& finishedRunner() {
    static CSlideshowDivadAvidavFrame::FinishedDialogRunner runner;
    return runner;
}

// Restarts the autosave timer however produce ends, an error included.
struct SAutosaveRestart {
    CSlideshowDivadAvidavFrame& frame;
    // startAutosaveTimer reads the interval from the settings again, so an interval below one
    // minute leaves the timer stopped here too.
    ~SAutosaveRestart() { frame.startAutosaveTimer(); }
};

// Owns the wizard until produce ends, because the later steps still read its answers. It goes
// through its own destroy(), on early returns and exceptions alike.
struct SWizardHolder {
    IEncodeWizard* wizard;
    ~SWizardHolder() {
        if (wizard) wizard->destroy();
    }
};

// Disables the window for the scope; the keys go back where they were.
struct SDisabled {
    wxTopLevelWindow& window;
    CKeysKept keys;
    // The keys are noted before Disable, because a disabled window cannot keep the keyboard focus.
    // For the same reason the destructor enables the window before it gives them back.
    explicit SDisabled(wxTopLevelWindow& w) : window(w), keys(w) { window.Disable(); }
    ~SDisabled() {
        window.Enable();
        keys.giveBack();
    }
};

// The address of the first clip on the time line whose file has gone; it would be left black.
wxString firstMissingClip(CTrackListBox* trackList) {
    // Video clips in the picture row are what is looked at. A null track list or row gives the
    // empty string, which produce takes as nothing missing.
    const auto& row = trackList ? trackList->getPictureRow() : nullptr;
    for (int i = 0; row && i < row->getItemCount(); ++i)
        if (auto* clip = dynamic_cast<CTrackListBoxVideoClipItem*>(row->getItem(i).get()))
            if (!clip->getFileName().FileExists()) return wxutil::pathToURI(clip->getFileName().GetFullPath());
    return wxString();
}

}  // namespace

void CSlideshowDivadAvidavFrame::setEncodeWizardFactory(EncodeWizardFactory factory) {
    wizardFactory() = std::move(factory);
}

void CSlideshowDivadAvidavFrame::setDiscDialogHook(DiscDialogHook hook) { discDialogHook() = std::move(hook); }

void CSlideshowDivadAvidavFrame::setFinishedDialogRunner(FinishedDialogRunner runner) {
    finishedRunner() = std::move(runner);
}

// Tolerates a null track list or writer; the writer then stays as it was handed in.
void CSlideshowDivadAvidavFrame::writeTimeline(ITracklistWriter* writer) {
    if (m_trackList && writer) m_trackList->writeTracklist(writer);
}

// Gathers the files the project depends on from the saved project, the undo state and the preview
// description. createEncodeWizard needs them to guard the movie's target, showSaveProjectDialog to
// guard the project's own file name.
SProductionInputs CSlideshowDivadAvidavFrame::showInputs(double* duration) {
    SProductionInputs inputs;
    if (m_projectFile.IsOk() && !m_projectFile.GetFullName().empty()) inputs.project = m_projectFile.GetFullPath();
    // Every item's file, also those the movie leaves out (a clip shows black), as the editor holds them.
    if (m_trackList) addProjectTextInputs(writeUndoState(), inputs);
    if (vesk::P<ITracklistWriter> writer = createPreviewWriter()) {
        writeTimeline(writer.get());
        // One writer gives both the duration and the file list, so the time line is written once
        // for the two. Without a writer the caller's duration stays unchanged.
        if (duration) *duration = writer->getDuration();
        addDescriptionInputs(writer->getInfileXml(), inputs);
    }
    return inputs;
}

// showInputs fills the duration, so it has to run before the wizard is made with it. The caller
// must end the wizard with destroy().
IEncodeWizard* CSlideshowDivadAvidavFrame::createEncodeWizard(int kind) {
    double duration = 0;
    // The wizard refuses a target that the production reads: the saved project and the time line's media.
    SProductionInputs inputs = showInputs(&duration);
    IEncodeWizard* wizard =
        wizardFactory() ? wizardFactory()(this, kind, duration) : new CNewSlideshowEncodeWizard(this, duration);
    // A factory's wizard that is no CNewEncodeWizard gets no list of inputs.
    if (auto* own = dynamic_cast<CNewEncodeWizard*>(wizard)) own->setProductionInputs(std::move(inputs));
    return wizard;
}

void bindProduceCommands(CSlideshowDivadAvidavFrame& frame) {
    const struct {
        int id;
        const char* log;
        int kind;
    } commands[] = {{CSlideshowDivadAvidavFrame::kProduceId, "Create slideshow", 0},
                    {CSlideshowDivadAvidavFrame::kProduceFileId, "Produce to file", 1},
                    {CSlideshowDivadAvidavFrame::kProducePortalId, "Create for videoportal", 2},
                    {CSlideshowDivadAvidavFrame::kProduceDiscId, "Burn a disc", 3},
                    {CSlideshowDivadAvidavFrame::kProduceDeviceId, "Create for device", 4}};
    for (const auto& c : commands) {
        // The handler copies log and kind, as the command table is gone once this method returns.
        // The frame can be a reference, since the binding belongs to that same frame.
        const wxString log = c.log;
        const int kind = c.kind;
        frame.Bind(wxEVT_MENU, [&frame, log, kind](wxCommandEvent&) { frame.runProduceCommand(kind, log); }, c.id);
    }
    frame.Bind(wxEVT_BUTTON, [&frame](wxCommandEvent&) { frame.runProduceCommand(0, "Create slideshow"); },
               XRCID("DivadAvidavFooterPanel_EncodeButton"));
}

// Whatever produce throws ends here. By then its local holders have enabled the window, destroyed
// the dialogs and restarted the autosave timer, so the messages below open over a usable window.
void CSlideshowDivadAvidavFrame::runProduceCommand(int kind, const wxString& logText) {
    m_app->log(logText);
    try {
        produce(kind);
    } catch (...) {
        // The reason goes into the log and before the question, so that the user sees what failed. A
        // missing file or a helper's connection taken by another program is no fault of ours: its words
        // alone, without the problem report.
        wxString reason;
        bool fault = true;
        try {
            // Throwing the current exception again lets this one handler sort it by type. An
            // unknown type leaves the reason empty, and the bare question is shown.
            throw;
        } catch (const IError& error) {
            ErrorLogfileHandler::logMedError(error);
            // produce throws this code for a clip whose file has gone, so the user reads which
            // file it is and is not asked for a report.
            if (error.getCode() == CError::kFileNotFound) {
                reason = toWx(ErrorLogfileHandler::messageForMedError(&error));
                fault = false;
            } else if (error.getString()) {
                reason = wxString::FromUTF8(error.getString());
            }
        } catch (const vesk::CException& error) {
            ErrorLogfileHandler::logVeskError(error);
            reason = toWx(ErrorLogfileHandler::messageForVeskError(&error));
            // A vesk error that the handler has words for is the user's to solve. Without such
            // words its own text is shown and the report is offered.
            fault = reason.empty();
            if (fault) reason = toWx(error.getText());
        } catch (const std::exception& error) {
            ErrorLogfileHandler::logStdException(error);
            reason = wxString::FromUTF8(error.what());
        } catch (...) {
        }
        const wxString title = localizeWx("med.erroroccured.title", "An error occurred");
        if (!fault) {
            showProgramMessage(nullptr, reason, title, wxOK | wxICON_ERROR);
            return;
        }
        wxString question = localizeWx("med.Error.SendErrorReport", "An error occurred. Send a Problem Report to Tervalon?");
        if (!reason.empty()) question = reason + "\n\n" + question;
        const int answer = showProgramMessage(nullptr, question, title, wxYES_NO | wxICON_ERROR);
        if (answer == wxID_YES) m_app->sendProblemReport();
    }
}

// Gives the first credits item with the wanted position, or null. The picture row keeps its own
// hold on the item; the caller gets a further counted reference.
vesk::P<CTrackListBoxCreditsItem> CSlideshowDivadAvidavFrame::findCreditsItem(int position) {
    if (!m_trackList) return nullptr;
    // Credits items stand in the picture row; the credits row holds their subtitle twins.
    const auto& row = m_trackList->getPictureRow();
    for (int i = 0; row && i < row->getItemCount(); ++i) {
        auto* credits = dynamic_cast<CTrackListBoxCreditsItem*>(row->getItem(i).get());
        if (credits && credits->getCreditsResult() && credits->getCreditsResult()->getPosition() == position)
            return vesk::P<CTrackListBoxCreditsItem>::share(credits);
    }
    return nullptr;
}

// Writes the time line twice, each time through a fresh writer, because clearing tracks changes
// the writer: one text keeps the pictures, the other the sound. With preview true the waiting
// below is skipped.
void CSlideshowDivadAvidavFrame::writeProductionDescription(bool preview, wxString& videoText, wxString& audioText) {
    // A movie takes each photo's colour, shape and date from its thumbnail: those not yet drawn are made first.
    // Those asked for but never made too: the command line's window is never drawn, and its resolver has not
    // started.
    if (!preview && m_trackList) {
        m_trackList->requestWaitingThumbnails();
        // waitForThumbnails leaves the window disabled on success and enabled after an abort. The
        // noted state is put back either way; inside produce, under SDisabled, that means disabled
        // again.
        const bool enabled = IsEnabled();
        waitForThumbnails();
        Enable(enabled);
    }
    // A picture whose decoding failed becomes a dummy through a queued notice: the notices are taken now, so
    // that the movie is made without it and it is named first (the command line has no event loop that
    // would name it later).
    if (!preview && m_trackList) {
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
        reportFailedPictures();
    }
    vesk::P<ITracklistWriter> pictures = createPreviewWriter();
    writeTimeline(pictures.get());
    pictures->clearAudioTracks(true);
    videoText = pictures->getInfileXml();
    vesk::P<ITracklistWriter> sound = createPreviewWriter();
    writeTimeline(sound.get());
    sound->clearVideoTracks(true);
    // The credits items go to the sound writer, before its text is taken. Either may be null when
    // the time line has no such item.
    sound->setStreams(findCreditsItem(0), findCreditsItem(1));
    audioText = sound->getInfileXml();
}

// Unlike writeProductionDescription this gives one text with pictures and sound together. Audio
// tracks from the time line are cleared before the music manager writes its own.
wxString CSlideshowDivadAvidavFrame::writePreviewDescription(bool) {
    vesk::P<ITracklistWriter> writer = createPreviewWriter();
    writeTimeline(writer.get());
    if (m_musicManager && m_musicManager->getCount() > 0) {
        writer->clearAudioTracks(false);
        m_musicManager->writeTo(*writer);
    }
    if (getSettingsFlag()) {
        if (vesk::P<CPluginItem> fade = m_app->getPluginManager()->getSpecialItem(100)) {
            vesk::P<IExtraParams> params = fade->getParams();
            auto* values = vesk::castTo<CExtraParamsImpl>(params);
            vesk::P<CExtraParamsValue> value = values ? values->find("fadein") : nullptr;
            auto* fadeIn = vesk::castTo<CExtraParamsStringValue>(value);
            if (fadeIn) {
                // One value object serves both transitions, so its text is set right before each
                // addTransition and the order of these four calls matters. With a duration of 60
                // the second call gets 59.
                fadeIn->setText("true");
                writer->addTransition(fade, 0, 1, false, false, 100);
                fadeIn->setText("false");
                writer->addTransition(fade, writer->getDuration() - 1, 1.8, false, false, 100);
            }
        }
    }
    return writer->getXml();
}

// Runs the wizard, then one of two routes: the disc route returns by itself, the file route goes
// on to the finished dialog. Early exits rely on the local holders to undo what was begun.
void CSlideshowDivadAvidavFrame::produce(int kind) {
    stopAutosaveTimer();
    SAutosaveRestart restart{*this};
    if (m_preview) m_preview->stop();
    SWizardHolder holder{createEncodeWizard(kind)};
    IEncodeWizard& wizard = *holder.wizard;
    wizard.createPages();
    if (!wizard.runWizard()) return;
    // Missing media ends the run before anything is made, naming the file.
    if (const wxString missing = firstMissingClip(m_trackList); !missing.empty())
        throw CError(CError::kFileNotFound, missing);
    // Asked before any description or working folder is made, so Cancel can simply return.
    if (m_app->getPoorAudioDecoder() &&
        showProgramMessage(this,
                           localizeWx("med.CEncodeWizard.win7mp3warning.message",
                                      "Please note that your current audio codec could result in poor audio "
                                      "quality. For a better quality install another audio codec or refer to the "
                                      "support."),
                           localizeWx("med.CEncodeWizard.win7mp3warning.caption", "Poor audio decoder found"),
                           wxOK | wxCANCEL | wxICON_EXCLAMATION) == wxID_CANCEL)
        return;

    if (wizard.isDvd() || wizard.isBluray()) {
        // The holders in this block end in reverse order: first the dialog, then the working
        // folder, and last the window is enabled and gets its keys back.
        SDisabled disabled(*this);
        const wxString label = wizard.getDiscLabel();
        const bool menu = wizard.hasMenu();
        const bool pal = wizard.isPal();
        const bool bluray = wizard.isBluray();
        const bool bluray720 = wizard.isBluray720();
        const wxFileName work = m_app->getUniqueTempPath();
        // The working folder goes when it is empty, however the route ends.
        struct SWork {
            wxString path;
            ~SWork() {
                // Rmdir fails on a folder that still holds files, and that is meant to happen;
                // wxLogNull keeps wx from reporting it.
                wxLogNull quiet;
                if (wxFileName::DirExists(path)) wxFileName::Rmdir(path);
            }
        } workHolder{work.GetPath()};
        m_app->getSettings().lastDiscTitle = label;
        m_app->getSettings().lastAddMenuState = menu;
        wxString videoText, audioText;
        writeProductionDescription(false, videoText, audioText);
        const bool wide = m_app->getAspectMode() == 1;
        vesk::P<CMenuContentProducerBase> producer;
        if (menu)
            producer = vesk::create<CMenuContentProducer>(pal, bluray, bluray720, wide, videoText, audioText, work,
                                                          label);
        else
            producer = vesk::create<CNoMenuContentProducer>(pal, bluray, bluray720, wide, videoText, audioText);
        // A chapter for each slide, so that a player's chapter keys go from slide to slide.
        vesk::P<ITracklistWriter> slides = createPreviewWriter();
        writeTimeline(slides.get());
        // The chapters have to be set before produce() builds the content. A writer of another
        // type has no slide starts to give, and the call is left out.
        if (auto* starts = dynamic_cast<CTracklistSlideshowXmlWriter*>(slides.get()))
            producer->setChapters(starts->getSlideStarts());
        vesk::P<brm::discmenuxml::CContent> content = producer->produce();
        m_app->logInfo(wxString::Format("Disc content:\n%s\n", toWx(content->toXmlText())));
        auto* dialog = new CMoviediscEncodeStatusDialog(this);
        struct SDialog {
            CMoviediscEncodeStatusDialog* dialog;
            // A wx window is ended with Destroy, not delete, so that events still queued for it do
            // not reach freed memory.
            ~SDialog() { dialog->Destroy(); }
        } dialogHolder{dialog};
        if (discDialogHook()) discDialogHook()(*dialog);
        const bool written =
            wizard.isFolderOutput()
                ? dialog->run(wizard.getTargetFolder(), content.get(), bluray)
                : dialog->burnToDrive(wizard.getDriveIndex(), wizard.getWriteSpeed(), content.get(), label, bluray);
        if (!written)
            showProgramMessage(this,
                               localizeWx("med.CSlideshowDivadAvidavFrame.nodiscwritten.message",
                                          "No disc was written."),
                               localizeWx("med.CSlideshowDivadAvidavFrame.nodiscwritten.title", "Burn a disc"),
                               wxOK | wxICON_INFORMATION);
        return;
    }

    // ---- the file route
    vesk::P<profile::IProfile> profile = wizard.getProfile();
    vesk::P<profile::IMediaFormat> format = wizard.getFormat();
    vesk::P<CBitrateCalculatorResult> bitrate = wizard.getBitrateResult();
    // runProduceCommand treats this as a fault of the program and offers the problem report.
    if (!profile || !format || !bitrate) throw CError(CError::kInternal, "the produce wizard gave no profile");
    const wxString outputPath = wizard.getTargetFile();
    const double quality = wizard.getQuality();
    const bool upload = wizard.isPortalUpload();
    const wxString title = wizard.getPortalTitle(), description = wizard.getPortalDescription(),
                   keywords = wizard.getPortalKeywords();
    const int64_t estimatedSize = wizard.getEstimatedSize();
    const vesk::P<vesk::IURI> output = vesk::uriFromPath(fromWx(outputPath));

    auto* dialog = new CEncodeStatusDialog(this);
    struct SDialog {
        CEncodeStatusDialog* dialog;
        ~SDialog() { dialog->Destroy(); }
    } dialogHolder{dialog};
    const auto parameters = format->getParameters();
    dialog->setPortalUploaderKey(parameters ? wxString::FromUTF8(parameters->getString("portaluploaderkey", "")) : wxString());
    wxString uploadedUrl;
    // Declared outside the block, because the end of the block enables the window again before the
    // next steps are offered.
    bool produced = false;
    {
        SDisabled disabled(*this);
        // The flag outlives the placeholders: the user may have replaced or removed them since.
        if (m_app->getProjectHasMissingPictures() && m_trackList && m_trackList->countMissingPictures() > 0) {
            showProgramMessage(this,
                               localizeWx("med.missingPicture.createSlideshow.message",
                                          "The slideshow is produced without the missing images.\nThe dummy images "
                                          "will be ignored."),
                               localizeWx("med.missingPicture.saveProject.caption", "Missing images"),
                               wxOK | wxICON_INFORMATION);
            // Set before writeProductionDescription below, so that the descriptions are written
            // with the flag on.
            m_app->setMissingPicturesIgnored(true);
        }
        SVideoFileJob job;
        job.profile = profile;
        job.format = format;
        job.bitrate = bitrate;
        job.quality = quality;
        job.outputPath = outputPath;
        job.tempDir = m_app->getTempDir().GetPath();
        writeProductionDescription(false, job.videoText, job.audioText);
        job.filterDir = m_app->getFilterDir().GetPath();
        job.animationsDir = m_app->getAnimationsDir().GetPath();
        // The two production texts carry no duration back to this method, so a third writer, with
        // no tracks cleared, measures the time line.
        vesk::P<ITracklistWriter> measure = createPreviewWriter();
        writeTimeline(measure.get());
        job.duration = measure->getDuration();
        // The duration is captured when the lambda is made, so job.duration must be set first. The
        // plain dialog pointer holds because dialogHolder outlives the call to produceVideoFile.
        job.listener = [dialog, total = job.duration](bool twoPass) {
            return vesk::adopt<moviedisc::kmfstatus::IProcessListener>(
                new CMoviediscEncodeProcess(dialog, twoPass, total));
        };
        job.log = [this](const wxString& line) { m_app->logInfo(line); };
        produced = produceVideoFile(job, [&](mge::IGraphBuilder& builder, mge::IEncoder& encoder, bool twoPass,
                                             const vesk::P<vesk::IURI>& encoded) {
            return dialog->run(&builder, &encoder, output, estimatedSize, twoPass, upload, title, description,
                               keywords, encoded);
        });
        if (produced && upload) uploadedUrl = dialog->getUploadedVideoAddress();
    }
    if (!produced) return;
    const int action = finishedRunner() ? finishedRunner()(this, uploadedUrl) : kFinishedNone;
    if (action == kFinishedNewProject) {
        // A new project replaces the open one, so unsaved changes are asked about here.
        // showLoadProjectDialog asks by itself, after a file was chosen.
        if (mayDiscardChanges()) resetProject();
    } else if (action == kFinishedOpenProject) {
        showLoadProjectDialog();
    } else {
        openFinishedTarget(action, outputPath, uploadedUrl);
    }
}

}  // namespace med

namespace med {

namespace {

// The program's window offers the next steps through this dialog once a production succeeded.
const bool kFinishedDialogInstalled = (addStartupHook([](CDivadAvidavApp&) {
                                           // The comma expression registers the hook while static
                                           // objects are set up and then yields true. The runner
                                           // is set later, when the start-up hook is called; until
                                           // then produce uses kFinishedNone.
                                           CSlideshowDivadAvidavFrame::setFinishedDialogRunner(
                                               [](wxWindow* parent, const wxString& uploadedUrl) {
                                                   CFinishedEncodingDialog dialog(parent, uploadedUrl);
                                                   return dialog.runModal();
                                               });
                                       }),
                                       true);

}  // namespace

}  // namespace med
