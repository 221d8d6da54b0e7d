/*
 * Opens the chosen files on a worker thread in two passes: the first hands pictures and clips to
 * the window's adder, the second lays songs under what is then on the time line. Music comes last
 * because its start and length depend on the picture items. File checks and music analysis run on
 * the worker, while calls into the status window, track list and music list wait for the GUI
 * thread. A file that fails is noted by name and the loop goes on.
 */
#include "med/editor/FileAddThread.h"

#include <algorithm>

#include "med/services/Helpers.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/SlideshowTrackListBox.h"
#include "med/timeline/TrackListBoxItems.h"
#include "vesk/win32/MainThreadRunner.h"

namespace med {

namespace {

// Seconds between the starts asked for in one run, which keeps the files in order: with the
// insertion at 10, three pictures ask for 10, 10.002 and 10.004.
constexpr double kFileOffset = 0.002;
constexpr double kShortestMusic = 5.0;

// Ignores case, so "photo.JPG" matches both ".jpg" and "jpg"; a file without an extension matches
// nothing.
bool hasExtensionIn(const wxFileName& file, const wxArrayString& extensions) {
    const wxString extension = file.GetExt();
    // The lists may hold the extensions with their dot (".jpg") or without.
    for (const wxString& candidate : extensions)
        if (!extension.empty() && (candidate.StartsWith(".") ? candidate.Mid(1) : candidate).CmpNoCase(extension) == 0)
            return true;
    return false;
}

}  // namespace

// Call this on the GUI thread. The worker fills the failed list without a lock, so the caller may
// read it only once the done signal is set.
CFileAddThread::CFileAddThread(const vesk::P<vesk::ISignal>& done, PictureAdder window, CMoviediscStatusFrame* status,
                               const wxArrayString& files, const wxArrayString& pictureExtensions,
                               const wxArrayString& videoExtensions, const wxArrayString& audioExtensions,
                               double pictureDuration, double insertionTime, CTrackListBox* trackList,
                               const vesk::P<CMusicManager>& musicManager, std::vector<wxString>* failed)
    : wxThread(wxTHREAD_DETACHED),
      m_done(done),
      m_window(std::move(window)),
      m_status(status),
      m_pictureExtensions(pictureExtensions),
      m_videoExtensions(videoExtensions),
      m_audioExtensions(audioExtensions),
      m_pictureDuration(pictureDuration),
      m_files(files),
      m_insertionTime(insertionTime),
      m_trackList(trackList),
      m_musicManager(musicManager),
      m_failed(failed) {
    // Made here, on the GUI thread, so that the worker's calls find it.
    (void)vesk::getGlobal<vesk::win32::CMainThreadRunner>();
}

CFileAddThread::~CFileAddThread() = default;

// The return type is deduced, so this body must stand above its first use. Callers capture locals
// by reference, which works only because the call is waited for.
template <class F>
auto CFileAddThread::onGui(F&& call) {
    return vesk::getGlobal<vesk::win32::CMainThreadRunner>()->run(std::forward<F>(call));
}

// With a total of 60, a 30 s song at cursor 58 has 2 s left, so it moves back to 55 and lasts 5;
// at cursor 60 the result is false. With a total of 3 it starts at 0 and lasts 3.
bool CFileAddThread::placeMusic(double cursor, double length, double total, double& start, double& duration) {
    start = std::max(0.0, cursor);
    duration = length;
    if (start + duration > total) {
        duration = total - start;
        if (duration <= 0) return false;
        if (duration < kShortestMusic) {
            start = std::max(0.0, total - kShortestMusic);
            duration = total - start;
        }
    }
    return duration > 0;
}

wxThread::ExitCode CFileAddThread::Entry() {
    try {
        addAll();
    } catch (...) {
        // What was added stays; the GUI thread must not wait for ever.
    }
    // A try of its own, so that a failing layout cannot keep the signal below from being set.
    try {
        onGui([this] { m_trackList->updateLayout(); });
    } catch (...) {
    }
    vesk::P<vesk::ISignal> done = m_done;
    // Must stay the last step: from here on the caller may free the status window, track list and
    // failed list.
    done->set();
    return 0;
}

void CFileAddThread::addAll() {
    double offset = 0;
    double insertion = m_insertionTime;
    // Negative means the end of the time line, read once so that items added in this run do not
    // shift it.
    if (insertion < 0) insertion = onGui([this] { return m_trackList->getEndTime(); });
    const wxString title = localizeWx("med.openfiles.statustext", "Opening files...");
    size_t handled = 0;
    bool firstAudio = false;
    double cursor = 0;
    wxString firstPath;
    std::vector<size_t> deferred;
    const size_t count = m_files.size();
    for (int pass = 1; pass <= 2; ++pass) {
        if (pass == 2 && (deferred.empty() || handled >= count)) break;
        bool aborted = false;
        for (size_t i = 0; i < count && !aborted; ++i) {
            const wxFileName file(m_files[i]);
            const wxString name = file.GetFullName();
            aborted = onGui([&] {
                m_status->setProgress(int(i), int(count));
                m_status->setTitleText(title);
                m_status->setSecondStatusText(shownFileName(name));
                return m_status->isAborted();
            });
            if (aborted) break;
            const double start = insertion + offset;
            try {
                if (pass == 1) {
                    if (!hasExtensionIn(file, m_pictureExtensions) && !hasExtensionIn(file, m_videoExtensions)) {
                        // Waits for the second pass and uses up no offset, because continue skips
                        // the increment.
                        deferred.push_back(i);
                        continue;
                    }
                    const wxString path = file.GetFullPath();
                    const bool added = onGui([&] {
                        return m_window(path, m_pictureExtensions, m_videoExtensions, m_pictureDuration, start,
                                        m_status);
                    });
                    if (!added)
                        m_failed->push_back(name);
                    else if (firstPath.empty())
                        firstPath = path;
                    ++handled;
                } else {
                    if (std::find(deferred.begin(), deferred.end(), i) == deferred.end()) continue;
                    // A kind the window does not take (a clip under "All files") is named, not dropped.
                    if (!hasExtensionIn(file, m_audioExtensions)) {
                        m_failed->push_back(name);
                        continue;
                    }
                    if (handled < 1) firstAudio = true;
                    // No factor given: the item's analysis evens the song out, here off the GUI thread.
                    auto music = vesk::create<CMusicItem>(file, 0.0, -1.0);
                    // Building the item can take long, so an abort is asked for again before the
                    // song is laid.
                    aborted = onGui([this] { return m_status->isAborted(); });
                    if (aborted) break;
                    // A song without a length (an empty file) cannot be laid anywhere: named as failed.
                    if (!(music->getDuration() > 0)) {
                        m_failed->push_back(name);
                        continue;
                    }
                    const bool placed = onGui([&] {
                        if (m_trackList->countPictures() == 0) return false;
                        // Still 0 until a song is laid; later songs start where the last one
                        // ended.
                        if (cursor <= 0) {
                            double from = insertion + offset;
                            if (!firstAudio && !firstPath.empty()) {
                                // The relayout may have moved the picture from the start it asked
                                // for, so its item is looked up by path.
                                const auto shown = m_trackList->findVideoItemsByFile(firstPath);
                                if (!shown.empty()) from = shown.front()->getFrom();
                            }
                            cursor = from;
                        }
                        double at = 0, length = 0;
                        if (placeMusic(cursor, music->getDuration(), m_trackList->getEndTime(), at, length)) {
                            m_musicManager->addMusicItem(music);
                            m_trackList->addMusic(music, at, length);
                            cursor = at + length;
                        }
                        return true;
                    });
                    if (placed) ++handled;
                }
            } catch (...) {
                m_failed->push_back(name);
            }
            if (!aborted) offset += kFileOffset;
        }
        // Runs after an abort too, so that pictures already added are laid out; the second pass
        // then reads their new positions.
        if (pass == 1)
            onGui([this] {
                if (auto* slideshow = dynamic_cast<CSlideshowTrackListBox*>(m_trackList))
                    slideshow->relayoutStored(false, false);
            });
    }
}

}  // namespace med
