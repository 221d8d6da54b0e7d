// Keeping the rows consistent after larger changes: subtitles and music cut at the end of the pictures,
// transparent credits within the pictures' time, the music list laid out, recordings found again.
#include <algorithm>

#include "med/project/KenBurnsParams.h"
#include "med/timeline/TrackListBox.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "med/timeline/TrackListBoxMusicItem.h"

namespace med {

void CTrackListBox::trimSubtitles(double t) {
    freeze();
    for (int i = m_subtitleRow->getItemCount() - 1; i >= 0; --i) {
        auto item = m_subtitleRow->getItem(i);
        if (item->getTo() <= t) continue;
        if (item->getFrom() >= t) removeItemAt(m_subtitleRowIndex, i);
        else item->setTo(t);
    }
    thaw();
}

void CTrackListBox::trimMusic(double t) {
    freeze();
    const int row = rowIndexOf(m_musicRow.get());
    for (int i = m_musicRow->getItemCount() - 1; i >= 0; --i) {
        auto item = m_musicRow->getItem(i);
        if (item->getTo() <= t) continue;
        if (item->getFrom() >= t) {
            removeItemAt(row, i);
        } else if (dynamic_cast<CTrackListBoxRecordingItem*>(item.get())) {
            const double d = item->getDuration();
            item->setTo(t);
            item->setFrom(std::max(0.0, t - d));
        } else {
            item->setTo(t);
        }
    }
    thaw();
}

void CTrackListBox::limitTransparentCredits() {
    freeze();
    const double p = getPictureTime();
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i) {
        auto item = m_pictureRow->getItem(i);
        if (!isCredits(item.get()) || creditsBackground(item.get()) != 3 || !(item->getDuration() > p)) continue;
        switch (creditsPosition(item.get())) {
            case 0: item->setTo(p); break;
            case 1: item->setFrom(item->getTo() - p); break;
            case 2:
                if (item->getTo() > p) item->setTo(p);
                break;
            default: break;
        }
    }
    thaw();
}

void CTrackListBox::distributeMusic(const CMusicManager& music, int repetitions) {
    const int row = rowIndexOf(m_musicRow.get());
    for (int i = m_musicRow->getItemCount() - 1; i >= 0; --i) {
        auto* item = m_musicRow->getItem(i).get();
        // Sound effects and recordings stay where the user put them.
        if (dynamic_cast<CTrackListBoxMusicEffectItem*>(item) || dynamic_cast<CTrackListBoxRecordingItem*>(item))
            continue;
        m_musicRow->removeItemAt(i);
    }
    (void)row;
    if (m_pictureRow->getItemCount() == 0) return;
    double end = m_pictureRow->getEndTime();
    double pos = 0;
    double openingLength = 0;
    if (!music.isMusicOnStartCredits())
        if (auto opening = getCreditsItemsByPosition(0); !opening.empty()) openingLength = opening.front()->getDuration();
    if (!music.isMusicOnEndCredits())
        if (auto closing = getCreditsItemsByPosition(1); !closing.empty()) end -= closing.front()->getDuration();
    for (int r = 0; r < repetitions; ++r)
        for (int k = 0; k < music.getCount(); ++k) {
            auto entry = music.getItem(k);
            const double d = entry->getDuration();
            double start;
            if (k == 0) {
                // Every repetition starts as the first: after the opening credits when no music may play there.
                if (music.isMusicOnStartCredits()) {
                    start = pos;
                } else {
                    start = pos + openingLength;
                    pos = start;
                }
            } else if (music.isCrossfade()) {
                start = pos - 2;
                pos = start;
            } else {
                start = pos;
            }
            double length = d;
            if (start + d > end) length = end - start;
            if (length > 0) {
                addMusic(entry, start, length);
                pos += d + 0.01;
            }
        }
}

void CTrackListBox::removeTransitions() {
    for (int i = m_pictureRow->getItemCount() - 1; i >= 0; --i)
        if (isTransition(m_pictureRow->getItem(i).get())) m_pictureRow->removeItemAt(i);
}

int CTrackListBox::resetKenBurns() {
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i)
        if (auto* picture = dynamic_cast<CTrackListBoxPictureItem*>(m_pictureRow->getItem(i).get()))
            if (auto params = vesk::dynamicCast<CKenBurnsParams>(picture->getKenBurnsParams()))
                if (params->getType() != kbet_custom) picture->setKenBurnsParams(nullptr);
    return m_pictureRow->getItemCount();
}

void CTrackListBox::removeRecordingsOfFile(const wxFileName& file) {
    const wxString name = file.GetFullName();
    for (int i = m_musicRow->getItemCount() - 1; i >= 0; --i) {
        auto item = m_musicRow->getItem(i);
        auto* recording = dynamic_cast<CTrackListBoxRecordingItem*>(item.get());
        if (!recording) continue;
        const wxString own = recording->getFile().GetFullName();
        if (own.length() == name.length() && own == name) m_musicRow->removeItem(item.get());
    }
}

void CTrackListBox::relocateRecordings(const wxFileName& projectFile) {
    // The recordings folder beside the project, named after it.
    const wxString folder = projectFile.GetPath() + wxFileName::GetPathSeparator() + projectFile.GetName();
    for (int i = 0; i < m_musicRow->getItemCount(); ++i) {
        auto* recording = dynamic_cast<CTrackListBoxRecordingItem*>(m_musicRow->getItem(i).get());
        if (!recording) continue;
        const wxFileName wanted(folder, recording->getFile().GetFullName());
        if (recording->getFile().GetFullPath() != wanted.GetFullPath()) recording->setFile(wanted);
    }
}

void CTrackListBox::clearMusicEditingMarks() {
    for (int i = 0; i < m_musicRow->getItemCount(); ++i)
        if (auto* music = dynamic_cast<CTrackListBoxMusicItem*>(m_musicRow->getItem(i).get())) music->setEditing(false);
}

void CTrackListBox::clearSubtitleEditingMarks() {
    for (int i = 0; i < m_subtitleRow->getItemCount(); ++i)
        if (auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(m_subtitleRow->getItem(i).get()))
            subtitle->setEditing(false);
}

void CTrackListBox::removeCaptions() {
    freeze();
    for (int i = m_subtitleRow->getItemCount() - 1; i >= 0; --i) {
        auto item = m_subtitleRow->getItem(i);
        auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(item.get());
        if (subtitle && subtitle->getSpecialUse() == 2) m_subtitleRow->removeItem(item.get());
    }
    thaw();
}

}  // namespace med
